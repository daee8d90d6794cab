/*
 * Answers prompts with a local model by writing a Python script for each request, running it and
 * taking what it prints as the answer. GenerateText handles a single prompt; a conversation is
 * collected by StartComplexAction, AddInput and AddSystemInput, in that order of start before
 * inputs, and run by ExecComplexAction, which TranslateText uses too. Both routes choose a model
 * folder and file, build the script with ModelScriptHead, PyLiteral and KeywordArguments, and hand
 * it to RunScript. The script's error output goes through HandleError, which keeps the last error
 * and reports progress. fLock guards the loaded model path, the job name and the progress title.
 */
#include "aiplugins/lanternai/lanternai_engine.h"

#include "ai/contract/params_text.h"
#include "aiplugins/common/text_utils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace bvx::plug
{

namespace
{

// Taken as the default model when it is in the folder, and listed first by SupportedModelIDs.
const std::string kPreferredModel = "lanternai-falcon-newbpe-q4_0.gguf";

// Tells a parameter that was given from one that is absent, so that KeywordArguments can leave the
// absent ones out of the call.
bool Has(const TParamList &L, std::u16string_view Name)
{
    return IndexOfParam(L, Name) >= 0;
}

// Gives a folder with forward slashes and one at the end, as in "a\b" to "a/b/", because file
// names are appended to it directly. An empty text stays empty, so that it still means "no
// folder".
std::string Slash(std::string S)
{
    std::replace(S.begin(), S.end(), '\\', '/');
    if (!S.empty() && S.back() != '/')
        S += '/';
    return S;
}

std::string HomeFolder()
{
    const char *h = std::getenv("HOME");
    return h ? h : "";
}

std::string ConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return x;
    return HomeFolder() + "/.config";
}

// The "modelPath" of section "General" of an INI file; empty on any error.
std::string IniModelPath(const std::string &File)
{
    std::ifstream in(File);
    std::string line, section;
    while (std::getline(in, line)) {
        // getline cuts at LF only, so a file with CRLF line ends would otherwise leave a CR at the
        // end of the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // For "[General]" the bracket is found at 8, so 7 characters from position 1 are
            // taken.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        // The key must match exactly, without blanks before the "=", and the first match in the
        // section wins.
        if (section == "General" && eq != std::string::npos && line.substr(0, eq) == "modelPath")
            return line.substr(eq + 1);
    }
    return {};
}

bool IsGguf(const std::string &Name)
{
    // The length test keeps out a file named just ".gguf". Upper and lower case are treated alike.
    return Name.size() > 5 && SameText(FromUtf8(Name.substr(Name.size() - 5)), u".gguf");
}

} // namespace

TLanternaiEngine::TLanternaiEngine()
{
    const json s = ReadSettingsFile(LibraryFolder(reinterpret_cast<const void *>(&IsGguf)),
                                    "lanternai.json", fSettingsError);
    fInterpreter = SettingStr(s, "Interpreter", "python3");
    fVenv = SettingStr(s, "VenvFolder", ConfigHome() + "/Brevantix/lanternai/venv");
    // The setting may be an array, whose elements other than strings are skipped, or a single
    // string. Without it the package name "lanternai" is used.
    if (const auto r = s.find("Requirement"); r != s.end() && r->is_array()) {
        for (const json &a : *r)
            if (a.is_string())
                fRequirement.push_back(a.get<std::string>());
    } else {
        fRequirement = {SettingStr(s, "Requirement", "lanternai")};
    }
    fRequirementsFile = SettingStr(s, "RequirementsFile", "");
    fCatalogueUrl = SettingStr(s, "CatalogueURL", "https://lanternai.io/models2.json");
    fCAFile = SettingStr(s, "CAFile", "");
    fRuntimeSettings =
        SettingStr(s, "RuntimeSettingsFile", ConfigHome() + "/lanternai/lanternai.ini");
    fDefaultModelFolder = SettingStr(s, "ModelFolder", UserDataHome() + "/lanternai/models/");
    fStoreLink = SettingStr(s, "StoreLink", "https://www.brevantix.com/docs");
    // Seconds in the settings, milliseconds in TRunOptions: 600 becomes 600000.
    fTimeLimitMs = SettingInt(s, "TimeLimitSeconds", 600) * 1000;
    if (!fSettingsError.empty())
        SetLastError(FromUtf8(fSettingsError));
}

TLanternaiEngine::~TLanternaiEngine()
{
    // The flag is raised before the join, since the destructor then waits for the thread to end.
    // The join can't be left out: destroying a joinable std::thread terminates the program.
    fClosing = true;
    if (fBackground.joinable())
        fBackground.join();
}

u16 TLanternaiEngine::EngineDescription(int ALang)
{
    return ALang == 7 ? u"Lanternai ist ein Open-Source-Software-Ökosystem, das es jedem "
                        u"ermöglicht, leistungsstarke und "
                        u"individuell angepasste große Sprachmodelle (LLMs) auf herkömmlicher "
                        u"Hardware zu trainieren und "
                        u"einzusetzen."
                      : u"Lanternai is an open-source software ecosystem that allows anyone to "
                        u"train and deploy powerful and "
                        u"customized large language models (LLMs) on everyday hardware.";
}

bool TLanternaiEngine::ValidModelFile(const std::string &Name)
{
    // No slash can match, so the name stays a plain file name when it is joined to a folder. The
    // pattern is compiled once, at the first call.
    static const std::regex re("^[A-Za-z0-9._-]+\\.gguf$");
    return std::regex_match(Name, re) && Name.find("..") == std::string::npos;
}

// Works on the UTF-8 bytes, one at a time, so an added backslash is never escaped again. CR LF and
// a lone CR both become \n, because a raw line end inside a single-quoted literal is a syntax
// error in Python. The text a'b followed by CR LF gives 'a\'b\n'. Bytes from 0x80 on pass
// unchanged, as Python 3 reads its source as UTF-8 by default.
std::string TLanternaiEngine::PyLiteral(const u16 &Text)
{
    std::string out = "'";
    const std::string s = ToUtf8(Text);
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = s[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\'')
            out += "\\'";
        else if (c == '\r') {
            out += "\\n";
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            // Other control characters take four characters, a tab for example \x09, which fits
            // the buffer with its closing null.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out + "'";
}

// Each argument starts with a comma, so the result can follow the prompt directly inside
// generate(...), and an empty result leaves a valid call. Parameters that are absent are not
// passed, which leaves their values to the Python package.
u16 TLanternaiEngine::KeywordArguments(const u16 &Params)
{
    const TParamList p = CreateParamList(Params);
    u16 out;
    const auto add = [&](const char16_t *Key, const u16 &Value) {
        out += u", " + u16(Key) + u"=" + Value;
    };
    if (Has(p, u"MaxTokens")) {
        const int m = GetParamInt(p, u"MaxTokens", 0);
        // MaxTokens of 1 or less adds no limit, and Length isn't consulted then either, as
        // MaxTokens goes first whenever it is present.
        if (m > 1)
            add(u"max_tokens", IntText(m));
    } else if (Has(p, u"Length")) {
        const int l = GetParamInt(p, u"Length", 0);
        // Counts 20 tokens for each unit of Length, so 10 gives 200. The long long factor keeps a
        // large Length from overflowing int.
        if (l > 0)
            add(u"max_tokens", IntText(20LL * l));
    }
    // An explicit Temperature goes before Variation, which is mapped the other way round: 100
    // gives 0, 65 gives 0.7 and 0 gives 2.
    if (Has(p, u"Temperature"))
        add(u"temp", FloatText(GetParamFloat(p, u"Temperature", 0.7)));
    else if (Has(p, u"Variation"))
        add(u"temp", FloatText(double(200 - 2 * GetParamInt(p, u"Variation", 100)) / 100));
    if (Has(p, u"Top_p"))
        add(u"top_p", FloatText(GetParamFloat(p, u"Top_p", 0.4)));
    if (Has(p, u"Top_k"))
        add(u"top_k", FloatText(GetParamFloat(p, u"Top_k", 40)));
    // Accuracy 80 gives (320 - 200) / 100 = 1.2, and 75 gives 1.
    if (Has(p, u"Accuracy"))
        add(u"repeat_penalty", FloatText(double(GetParamInt(p, u"Accuracy", 80) * 4 - 200) / 100));
    return out;
}

std::string TLanternaiEngine::VenvPython() const
{
    return fVenv + "/bin/python";
}

std::string TLanternaiEngine::Interpreter() const
{
    // Scripts run with the interpreter of the engine's own environment once
    // it has been set up.
    return FileExists(VenvPython()) ? VenvPython() : fInterpreter;
}

void TLanternaiEngine::SetProgressTitle(const u16 &Title)
{
    // HandleError reads the title during a run, through ProgressTitle, which returns a copy made
    // under the same lock.
    std::lock_guard lock(fLock);
    fProgressTitle = Title;
}

u16 TLanternaiEngine::ProgressTitle() const
{
    std::lock_guard lock(fLock);
    return fProgressTitle;
}

void TLanternaiEngine::HandleError(u16 &Pending, const u16 &Piece)
{
    // The last line written so far: progress bars end their states with CR,
    // lines end with LF. An unbuffered interpreter writes a line in several
    // pieces, so the unfinished line is carried over to the next piece.
    Pending += Piece;
    // s keeps the whole text before Pending is cut down to its unfinished line. After "a\nb"
    // Pending holds "b"; after "a\n" it is empty, while s still gives "a" as the last line.
    u16 s = Pending;
    if (const size_t lineStart = Pending.find_last_of(u"\r\n"); lineStart != u16::npos)
        Pending.erase(0, lineStart + 1);
    while (!s.empty() && s.back() < 0x21)
        s.pop_back();
    const size_t cut = s.find_last_of(u"\r\n");
    const u16 line = Trim(cut == u16::npos ? s : s.substr(cut + 1));
    if (line.empty())
        return;
    // Each non-blank line replaces the last error, so a script that ends with a Python traceback
    // leaves the exception's message there.
    SetLastError(line);
    // For "Loading: 45%|##" the text before the mark is "Loading: 45", and what follows its first
    // blank is "45". The search starts at 1 so that something stands before the mark.
    const size_t mark = line.find(u"%|", 1);
    if (mark == u16::npos || !HasProgress())
        return;
    u16 number = line.substr(0, mark);
    if (const size_t blank = number.find(u' '); blank != u16::npos)
        number = Trim(number.substr(blank + 1));
    int value = 0;
    // stoi throws for text that is no number or is out of range; such a line is reported as 0
    // percent.
    try {
        value = std::stoi(ToUtf8(number));
    } catch (...) {
        value = 0;
    }
    ReportProgress(value, 100, ProgressTitle());
}

TLanternaiEngine::TRun TLanternaiEngine::RunProgram(std::vector<std::string> Argv,
                                                    const std::string &JobName)
{
    TRun run;
    TRunOptions o;
    o.Argv = std::move(Argv);
    o.JobName = JobName;
    // The callbacks refer to locals of this function, which is possible because RunProcess returns
    // only after the program has ended.
    o.OnOutput = [&](const u16 &Piece) { run.Output += Piece; };
    u16 pending;
    o.OnError = [this, &pending](const u16 &Piece) { HandleError(pending, Piece); };
    const TRunResult r = RunProcess(o);
    run.Ok = r.Ok;
    // A plain exit-code message doesn't start with "[", so it isn't taken over and the more
    // telling last line from HandleError stays.
    if (!r.Ok && r.ErrorMessage.rfind("[", 0) == 0)
        SetLastError(FromUtf8(r.ErrorMessage));
    return run;
}

// With an empty JobName the run isn't registered and KillProcess can't end it; a TimeLimitMs of 0
// lets it run without limit. The private folder is a local declared before the run, so it exists
// until RunProcess has returned.
TLanternaiEngine::TRun TLanternaiEngine::RunScript(const std::string &Script,
                                                   const std::string &JobName, long TimeLimitMs)
{
    TRun run;
    // Each run has its own folder, so overlapping runs never share a script.
    TPrivateFolder folder;
    std::string error;
    if (!folder.WriteFile("script.py", Script, error)) {
        SetLastError(FromUtf8(error));
        return run;
    }
    TRunOptions o;
    o.Argv = {Interpreter(), folder.Path() + "/script.py"};
    o.JobName = JobName;
    o.TimeLimitMs = TimeLimitMs;
    o.OnOutput = [&](const u16 &Piece) { run.Output += Piece; };
    u16 pending;
    o.OnError = [this, &pending](const u16 &Piece) { HandleError(pending, Piece); };
    const TRunResult r = RunProcess(o);
    run.Ok = r.Ok;
    // Tested first because a run past its limit also has Ok false. A limit of 600000 ms is named
    // as 600 seconds.
    if (r.TimedOut)
        SetLastError(u"The local model did not answer within " + IntText(TimeLimitMs / 1000) +
                     u" seconds.");
    else if (!r.Ok && r.ErrorMessage.rfind("[", 0) == 0)
        SetLastError(FromUtf8(r.ErrorMessage));
    return run;
}

// Folder must end with a slash, since names are appended as they are. A folder that is empty or
// can't be opened gives an empty list.
std::vector<std::string> TLanternaiEngine::ModelFiles(const std::string &Folder) const
{
    std::vector<std::string> files;
    if (Folder.empty())
        return files;
    if (DIR *d = ::opendir(Folder.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (IsGguf(n) && FileExists(Folder + n))
                files.push_back(n);
        }
        ::closedir(d);
    }
    // readdir returns names in no fixed order; sorting makes the fallback in DefaultModelFile the
    // same from call to call.
    std::sort(files.begin(), files.end());
    return files;
}

// With UseKnown the loaded path goes first, then the runtime's INI file, then the configured
// folder, the last two only if they hold a model. Otherwise, or when none fits, a script asks the
// Python package, which costs an interpreter start on each call. An empty result means that no
// folder is known.
std::string TLanternaiEngine::GetModelFolder(bool UseKnown)
{
    if (UseKnown) {
        {
            // The lock covers only this read. Held further, it would block HandleError, which may
            // need it for the title while the script below runs.
            std::lock_guard lock(fLock);
            if (!fLoadedModelPath.empty())
                return fLoadedModelPath;
        }
        const std::string fromIni = IniModelPath(fRuntimeSettings);
        if (!fromIni.empty() && !ModelFiles(Slash(fromIni)).empty())
            return Slash(fromIni);
        const std::string def = Slash(fDefaultModelFolder);
        if (!ModelFiles(def).empty())
            return def;
    }
    // The runtime's own default folder.
    const TRun r = RunScript(
        "import lanternai.lanternai\nprint(lanternai.lanternai.DEFAULT_MODEL_DIRECTORY)\n", "");
    // A script that fails before printing leaves the output empty, and Slash is not needed for an
    // empty folder.
    const std::string folder = ToUtf8(Trim(r.Output));
    return folder.empty() ? std::string() : Slash(folder);
}

std::string TLanternaiEngine::DefaultModelFile(const std::string &Folder)
{
    if (!Folder.empty() && FileExists(Folder + kPreferredModel))
        return kPreferredModel;
    // Without the preferred file the first name in sorted order is taken; an empty text means the
    // folder has no model.
    const auto files = ModelFiles(Folder);
    return files.empty() ? std::string() : files.front();
}

std::string TLanternaiEngine::ChosenModel(const u16 &Params, const std::string &Folder)
{
    const std::string chosen = ToUtf8(GetParamStr(CreateParamList(Params), u"Model", u""));
    // A name that is no plain model file name, or not in the folder, gives
    // the default model.
    if (chosen.empty() || !ValidModelFile(chosen) || Folder.empty() || !FileExists(Folder + chosen))
        return DefaultModelFile(Folder);
    return chosen;
}

// For "a.gguf" in "/m/" the second line reads model = Lanternai(model_name='a.gguf',
// model_path='/m/', allow_download=False). With an empty Folder the path argument is left out.
// Both texts pass through PyLiteral, so quotes in a path don't end the literal.
std::string TLanternaiEngine::ModelScriptHead(const std::string &File, const std::string &Folder,
                                              bool Download) const
{
    std::string s = "from lanternai import Lanternai\nmodel = Lanternai(model_name=" +
                    PyLiteral(FromUtf8(File));
    if (!Folder.empty())
        s += ", model_path=" + PyLiteral(FromUtf8(Folder));
    s += Download ? ", allow_download=True)\n" : ", allow_download=False)\n";
    return s;
}

bool TLanternaiEngine::GenerateText(const u16 &S, const u16 &Params, u16 &OutStr)
{
    OutStr.clear();
    const std::string folder = GetModelFolder(true);
    const TParamList p = CreateParamList(Params);
    u16 prompt = S;
    const u16 instruction = Trim(GetParamStr(p, u"Instruction", u""));
    // "Summarize" is put before the text as "Summarize: "; an instruction that already ends with a
    // colon gets no second one.
    if (!instruction.empty())
        prompt = instruction + (EndsWith(instruction, u":") ? u"" : u": ") + S;
    std::string script = ModelScriptHead(ChosenModel(Params, folder), folder, false);
    // The lines after this one are indented by one blank each, because Python takes the
    // indentation as the body of the with block.
    script += "with model.chat_session(''):\n";
    script += " response = model.generate(" + PyLiteral(prompt) + ToUtf8(KeywordArguments(Params)) +
              ")\n";
    script += " print(response)\n";
    {
        // The lock is released before the run, which can last up to the time limit.
        std::lock_guard lock(fLock);
        fCurJobName = "EXEC_JOB";
    }
    const TRun r = RunScript(script, "EXEC_JOB", fTimeLimitMs);
    OutStr = Trim(r.Output);
    // Success is judged by the printed text, not by the run's Ok: a run without output fails, and
    // one that was cancelled after printing something still succeeds.
    return !OutStr.empty();
}

void TLanternaiEngine::StartComplexAction(const u16 &Params)
{
    const std::string folder = GetModelFolder(true);
    TComplex &c = ThreadComplex();
    // Drops the inputs of an earlier action, so this call must come before the first AddInput or
    // AddSystemInput. Parameters and model are fixed here, while the folder is looked up again
    // when the action is run.
    c.Inputs.clear();
    c.Params = KeywordArguments(Params);
    c.Model = FromUtf8(ChosenModel(Params, folder));
}

void TLanternaiEngine::AddInput(const u16 &S, const u16 &)
{
    // Inputs stay in the order of the calls; the flag separates them later. The parameters given
    // with a single input are not used.
    ThreadComplex().Inputs.push_back({S, false});
}
void TLanternaiEngine::AddSystemInput(const u16 &S, const u16 &)
{
    ThreadComplex().Inputs.push_back({S, true});
}

bool TLanternaiEngine::ExecComplexAction(u16 &OutStr)
{
    OutStr.clear();
    const std::string folder = GetModelFolder(true);
    // Works on a copy and leaves the collected inputs in place until the next StartComplexAction.
    const TComplex c = ThreadComplex();
    std::vector<u16> system;
    for (const TInput &i : c.Inputs)
        if (i.System)
            system.push_back(i.Text);
    std::string script = ModelScriptHead(ToUtf8(c.Model), folder, false);
    // All system texts are joined by line ends into the one session prompt, wherever they stood
    // among the inputs.
    script += "with model.chat_session(" + PyLiteral(JoinText(system, u"\n")) + "):\n";
    // Each other input becomes its own generate call, in order. With inputs A and B, response is
    // assigned twice and the print after them shows only the answer to B.
    for (const TInput &i : c.Inputs)
        if (!i.System)
            script += "  response = model.generate(" + PyLiteral(i.Text) + ToUtf8(c.Params) + ")\n";
    script += "  print(response)\n";
    {
        std::lock_guard lock(fLock);
        fCurJobName = "EXEC_JOB";
    }
    const TRun r = RunScript(script, "EXEC_JOB", fTimeLimitMs);
    OutStr = Trim(r.Output);
    return !OutStr.empty();
}

bool TLanternaiEngine::TranslateText(const u16 &S, const u16 &FromLang, const u16 &ToLang,
                                     const u16 &Params, u16 &OutStr)
{
    const u16 fromName = LanguageNameFromCode(FromLang), toName = LanguageNameFromCode(ToLang);
    // Half the number of UTF-16 units, kept between 500 and 2048: 600 units give 500, 3000 give
    // 1500 and 10000 give 2048.
    const int maxTokens = std::clamp(int(S.size() / 2), 500, 2048);
    const u16 model = GetParamStr(CreateParamList(Params), u"Model", FromUtf8(kPreferredModel));
    // Only the model is taken from Params. The fixed values turn into ", max_tokens=500, temp=0,
    // top_k=1" for a short text. Starting the action here discards inputs collected before through
    // the same state.
    StartComplexAction(u"Temperature=0\rTop_k=1\rMaxTokens=" + IntText(maxTokens) + u"\rModel=" +
                       model);
    AddSystemInput(u"You are a professional translator.", {});
    AddSystemInput(
        u"Output the translated version of the text without any explaination or other aditional "
        u"information.",
        {});
    AddSystemInput(u"When translating preserve xml tags, if any, at the according positions.", {});
    AddSystemInput(
        u"Output the resulting text without any explaination or other aditional information", {});
    AddInput(TranslationRequest(S, fromName, toName), {});
    OutStr.clear();
    return ExecComplexAction(OutStr);
}

bool TLanternaiEngine::CancelExecTask()
{
    // GenerateText and ExecComplexAction both run under this name. The call waits until the job's
    // processes are gone; its result is ignored, so cancelling with nothing running also returns
    // true.
    KillProcess("EXEC_JOB");
    return true;
}

bool TLanternaiEngine::CheckConnection()
{
    if (!fModelsLoaded)
        LoadCatalogue();
    // Passing false skips the known folders and asks the Python package itself, so true means that
    // the script ran and its default folder holds a model. IsConfigured comes here too and thus
    // starts an interpreter each time.
    const std::string folder = GetModelFolder(false);
    return !folder.empty() && !ModelFiles(folder).empty();
}

u16 TLanternaiEngine::SupportedModelIDs()
{
    const std::string folder = GetModelFolder(true);
    if (folder.empty())
        return {};
    std::vector<u16> ids;
    if (FileExists(folder + kPreferredModel))
        ids.push_back(FromUtf8(kPreferredModel));
    // The preferred model was already added in front, so it is skipped here to keep it from
    // appearing twice.
    for (const std::string &f : ModelFiles(folder))
        if (!SameText(FromUtf8(f), FromUtf8(kPreferredModel)))
            ids.push_back(FromUtf8(f));
    return JoinText(ids, u",");
}

u16 TLanternaiEngine::SupportedModelNames()
{
    std::vector<u16> names;
    const u16 ids = SupportedModelIDs();
    // SplitText gives one empty part for an empty text, which would produce a name without a
    // model.
    if (ids.empty())
        return {};
    // Names are made in the order of the IDs, so both lists match position by position.
    for (const u16 &id : SplitText(ids, u','))
        names.push_back(DisplayName(ToUtf8(id)));
    return JoinText(names, u",");
}

} // namespace bvx::plug
