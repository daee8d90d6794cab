// Setting the local model up: the interpreter check, the model catalogue,
// the options form, the installation of the package into the engine's own
// virtual environment and the download and deletion of model files.
#include "aiplugins/common/http_request.h"
#include "aiplugins/common/text_utils.h"
#include "aiplugins/lanternai/lanternai_engine.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace bvx::plug
{

namespace
{

const TCatalogue &BuiltInCatalogue()
{
    static const TCatalogue list = {
        {"lanternai-falcon-newbpe-q4_0.gguf", u"Lanternai Falcon"},
        {"lanternai-13b-snoozy-q4_0.gguf", u"Snoozy"},
        {"mistral-7b-openorca.gguf2.Q4_0.gguf", u"Mistral OpenOrca"},
        {"orca-mini-3b-gguf2-q4_0.gguf", u"Mini Orca (Small)"},
        {"orca-2-7b.Q4_0.gguf", u"Orca 2 (Medium)"},
        {"orca-2-13b.Q4_0.gguf", u"Orca 2 (Full)"},
        {"wizardlm-13b-v1.2.Q4_0.gguf", u"Wizard v1.2"},
        {"nous-hermes-llama2-13b.Q4_0.gguf", u"Hermes"},
        {"mpt-7b-chat-newbpe-q4_0.gguf", u"MPT Chat"},
        {"replit-code-v1_5-3b-newbpe-q4_0.gguf", u"Replit"},
        {"starcoder-newbpe-q4_0.gguf", u"Starcoder"},
        {"rift-coder-v0-7b-q4_0.gguf", u"Rift coder"},
        {"all-MiniLM-L6-v2-f16.gguf", u"SBert"},
        {"em_german_mistral_v01.Q4_0.gguf", u"EM German Mistral"},
    };
    return list;
}

u16 Text(int Lang, const char16_t *En, const char16_t *De)
{
    return Lang == 7 ? De : En;
}

u16 NoModelText(int Lang)
{
    return Text(Lang,
                u"No language model has been selected.\r\rPlease select a language model from the "
                u"list or press "
                u"\"Cancel\".",
                u"Kein Sprachmodell wurde ausgewählt.\r\rBitte wählen Sie ein Sprachmodell aus der "
                u"Liste aus oder "
                u"wählen Sie \"Abbrechen\".");
}

std::string WithoutExtension(const std::string &File)
{
    const size_t dot = File.rfind('.');
    return dot == std::string::npos ? File : File.substr(0, dot);
}

} // namespace

std::shared_ptr<const TCatalogue> TLanternaiEngine::Catalogue() const
{
    std::lock_guard lock(fLock);
    return fCatalogue;
}

void TLanternaiEngine::SetCatalogue(TCatalogue List)
{
    auto list = std::make_shared<const TCatalogue>(std::move(List));
    std::lock_guard lock(fLock);
    fCatalogue = std::move(list);
}

// The published catalogue: a JSON array of objects with "filename" and
// "name". Entries whose file name is no plain model file name are skipped.
bool TLanternaiEngine::FetchCatalogue(TCatalogue &List)
{
    THttpRequest r;
    r.Url = fCatalogueUrl;
    r.CAFile = fCAFile;
    r.TimeoutMs = 60000;
    r.Abort = &fClosing;
    const THttpReply reply = HttpSend(r);
    if (!reply.Error.empty() || reply.Status >= 400)
        return false;
    const json j = json::parse(reply.Body, nullptr, false);
    if (!j.is_array())
        return false;
    for (const json &e : j) {
        if (!e.is_object())
            break;
        const std::string file = e.value("filename", std::string());
        if (!ValidModelFile(file))
            continue;
        List.push_back({file, FromUtf8(e.value("name", std::string()))});
    }
    return true;
}

void TLanternaiEngine::LoadCatalogue()
{
    TCatalogue list;
    FetchCatalogue(list);
    if (list.empty())
        list = BuiltInCatalogue();
    SetCatalogue(std::move(list));
    fModelsLoaded = true;
}

bool TLanternaiEngine::Init()
{
    if (!fSettingsError.empty()) {
        SetLastError(FromUtf8(fSettingsError));
        return false;
    }
    if (fModelsLoaded || fBackground.joinable())
        return true;
    fBackground = std::thread([this] {
        TCatalogue list;
        if (!FetchCatalogue(list) && list.empty())
            list = BuiltInCatalogue();
        if (fClosing)
            return;
        SetCatalogue(std::move(list));
        const std::string folder = GetModelFolder(true);
        {
            std::lock_guard lock(fLock);
            fLoadedModelPath = folder;
        }
        fModelsLoaded = true;
    });
    return true;
}

u16 TLanternaiEngine::DisplayName(const std::string &File) const
{
    for (const auto &e : *Catalogue())
        if (SameText(FromUtf8(e.File), FromUtf8(File)))
            return e.Name;
    return FromUtf8(WithoutExtension(File));
}

std::string TLanternaiEngine::FileOf(const u16 &Name) const
{
    for (const auto &e : *Catalogue())
        if (SameText(e.Name, Name))
            return e.File;
    return ToUtf8(Name) + ".gguf";
}

bool TLanternaiEngine::IsNeededAppInstalled(int ALang, u16 &InstURI, u16 &MsgText)
{
    InstURI = FromUtf8(fStoreLink);
    MsgText = Text(ALang,
                   u"This extension requires installation of the \"Python\" component.\r\rPress "
                   u"\"Next\" to open "
                   u"the page on installing the packages python3 and python3-venv.",
                   u"Diese Erweiterung erfordert die Komponente \"Python\".\r\rKlicken Sie "
                   u"\"Weiter\", um die Seite "
                   u"zur Installation der Pakete python3 und python3-venv zu öffnen.");
    {
        std::lock_guard lock(fLock);
        fCurJobName.clear();
    }
    const TRun r = RunProgram({fInterpreter, "-V"}, "");
    return !Trim(r.Output).empty();
}

bool TLanternaiEngine::IsConfigurable()
{
    const std::string folder = GetModelFolder(true);
    if (folder.empty())
        return false;
    for (const auto &e : *Catalogue())
        if (!FileExists(folder + e.File))
            return true;
    return false;
}

u16 TLanternaiEngine::GetOptsUI(int ALang)
{
    const std::string folder = GetModelFolder(true);
    if (!folder.empty()) {
        // Model files of the folder that the catalogue lacks join it.
        TCatalogue list = *Catalogue();
        for (const std::string &f : ModelFiles(folder)) {
            bool known = false;
            for (const auto &e : list)
                known = known || SameText(FromUtf8(e.File), FromUtf8(f));
            if (!known && ValidModelFile(f))
                list.push_back({f, FromUtf8(WithoutExtension(f))});
        }
        SetCatalogue(std::move(list));
    }
    const auto list = Catalogue();
    if (list->empty())
        return {};
    std::vector<u16> names, states;
    std::vector<std::string> shown;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto &e = (*list)[i];
        names.push_back(e.Name);
        const bool there = !folder.empty() && FileExists(folder + e.File);
        states.push_back(IntText(long(i)) + u"=" + (there ? u"1" : u"0"));
        shown.push_back(e.File);
    }
    {
        std::lock_guard lock(fLock);
        fShownInForm = std::move(shown);
    }
    const u16 title =
        Text(ALang, u"Select AI models to download and install.",
             u"Wählen Sie AI Modelle, die heruntergeladen und installiert werden sollen.");
    return u"<xml>\r <title>" + title + u"</title>\r <mslist id=\"1\" states=\"" +
           JoinText(states, u";") + u"\">" + JoinText(names, u";") + u"</mslist>\r</xml>";
}

bool TLanternaiEngine::SetOptsValues(const u16 &Value)
{
    std::vector<std::string> selected;
    for (u16 item : SplitText(Value, u'|')) {
        if (item.size() >= 2 && item.front() == u'"' && item.back() == u'"')
            item = item.substr(1, item.size() - 2);
        const size_t eq = item.find(u'=');
        if (eq == u16::npos || Trim(item.substr(0, eq)) != u"1")
            continue;
        const u16 value = item.substr(eq + 1);
        if (value.empty())
            break;
        for (const u16 &name : SplitText(value, u';')) {
            const std::string file = FileOf(name);
            if (ValidModelFile(file))
                selected.push_back(file);
        }
    }
    std::lock_guard lock(fLock);
    fSelectedModels = std::move(selected);
    return true;
}

bool TLanternaiEngine::ConfigurePython()
{
    bool result = false;
    fConfigCanceled = false;
    const int lang = DisplayLanguage();
    {
        std::lock_guard lock(fLock);
        fCurJobName.clear();
    }
    ReportProgress(0, 0, Text(lang, u"Preparing…", u"Vorbereitung…"));
    const auto setJob = [this](const std::string &Name) {
        std::lock_guard lock(fLock);
        fCurJobName = Name;
    };
    // The package goes into the engine's own environment, never with raised
    // rights and never into the system's Python.
    setJob("PYTHON_JOB");
    if (!FileExists(VenvPython())) {
        const TRun venv = RunProgram({fInterpreter, "-m", "venv", fVenv}, "PYTHON_JOB");
        if (!venv.Ok || fConfigCanceled) {
            setJob("");
            return false;
        }
    }
    std::vector<std::string> pip = {VenvPython(), "-m", "pip", "install",
                                    "--disable-pip-version-check"};
    if (!fRequirementsFile.empty()) {
        std::ifstream in(fRequirementsFile);
        std::stringstream ss;
        ss << in.rdbuf();
        // A requirements file with pinned hashes is installed only as pinned.
        if (ss.str().find("--hash=") != std::string::npos)
            pip.push_back("--require-hashes");
        pip.push_back("-r");
        pip.push_back(fRequirementsFile);
    } else {
        pip.insert(pip.end(), fRequirement.begin(), fRequirement.end());
    }
    const TRun install = RunProgram(pip, "PYTHON_JOB");
    setJob("");
    if (!install.Ok || fConfigCanceled)
        return false;
    result = true;

    const std::string folder = GetModelFolder(true);
    std::vector<std::string> selected, shown;
    {
        std::lock_guard lock(fLock);
        selected = fSelectedModels;
        shown = fShownInForm;
        fCurModelFolder = folder;
    }
    if (selected.empty()) {
        // An empty choice deletes nothing.
        ReportProgress(0, 0, {});
        SetLastError(NoModelText(lang));
        return false;
    }
    if (!folder.empty() && ::access(folder.c_str(), F_OK) == 0) {
        // Only models the user unticked in the form shown are deleted.
        for (const auto &e : *Catalogue()) {
            const bool chosen =
                std::find(selected.begin(), selected.end(), e.File) != selected.end();
            const bool offered = std::find(shown.begin(), shown.end(), e.File) != shown.end();
            if (chosen || !offered || !ValidModelFile(e.File) || !FileExists(folder + e.File))
                continue;
            ReportProgress(0, 0, Text(lang, u"Deleting…", u"Lösche…"));
            if (::unlink((folder + e.File).c_str()) != 0)
                break;
        }
    }
    for (const std::string &file : selected) {
        if (fConfigCanceled)
            break;
        if (!folder.empty() && FileExists(folder + file))
            continue;
        SetProgressTitle(FormatS(Text(lang, u"Downloading %s…", u"Lade %s…"), DisplayName(file)));
        setJob(file);
        const TRun r = RunScript(ModelScriptHead(file, folder, true), file);
        setJob("");
        // A download cancelled before its job could be killed leaves no part behind either.
        if (fConfigCanceled && !folder.empty())
            ::unlink((folder + file).c_str());
        result = r.Ok && !fConfigCanceled;
        if (!result)
            break;
    }
    return result;
}

bool TLanternaiEngine::CancelConfigurationTask()
{
    fConfigCanceled = true;
    std::string job, folder;
    {
        std::lock_guard lock(fLock);
        job = fCurJobName;
        folder = fCurModelFolder;
    }
    if (job.empty())
        return true;
    // The job's group has ended when this returns: no process still writes
    // the partial file deleted next.
    KillProcess(job);
    if (job != "PYTHON_JOB" && ValidModelFile(job) && !folder.empty())
        ::unlink((folder + job).c_str());
    return true;
}

} // namespace bvx::plug
