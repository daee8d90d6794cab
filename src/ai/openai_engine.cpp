/*
 * Turns parameter strings into requests for one shared web client and hands back the text or image
 * it answers. A request method parses its parameters, takes fLock, picks the request kind, fills
 * the matching builder, executes and reads the answer with the getter of that kind. Settings wait
 * under fConfigLock until the client's start hook copies them in, and the done hook copies error
 * and status back under the same lock. Dialogs of several messages are gathered per thread under
 * fComplexLock before they need the client. Where locks nest, fLock is the outer one; keep that
 * order to avoid deadlocks.
 */
#include "ai/openai_engine.h"

#include <QStringList>

#include <cmath>

namespace bvx
{

namespace
{

// Stands in wherever a request has no model of its own, and in a dialog also for a model the
// client's table does not know.
const QString kDefaultModel = QStringLiteral("gpt-6.1-sol");

// One table serves the prompt wording and both language lists, so adding a row here changes all
// three together.
struct TLanguage {
    const char16_t *Code;
    const char16_t *Name;
};

// Chinese is offered twice; the traditional script has a code of its own.
constexpr TLanguage kLanguages[] = {
    {u"EN", u"English"},
    {u"ES", u"Spanish"},
    {u"FR", u"French"},
    {u"DE", u"German"},
    {u"ZH", u"Chinese (Simplified)"},
    {u"ZH-HANT", u"Chinese (Traditional)"},
    {u"JA", u"Japanese"},
    {u"KO", u"Korean"},
    {u"RU", u"Russian"},
    {u"IT", u"Italian"},
    {u"PT", u"Portuguese"},
    {u"NL", u"Dutch"},
    {u"AR", u"Arabic"},
    {u"HI", u"Hindi"},
    {u"BN", u"Bengali"},
    {u"UR", u"Urdu"},
    {u"TR", u"Turkish"},
    {u"VI", u"Vietnamese"},
    {u"ID", u"Indonesian"},
    {u"TH", u"Thai"},
    {u"EL", u"Greek"},
    {u"HE", u"Hebrew"},
    {u"PL", u"Polish"},
    {u"RO", u"Romanian"},
    {u"CS", u"Czech"},
    {u"HU", u"Hungarian"},
    {u"SV", u"Swedish"},
    {u"DA", u"Danish"},
    {u"NO", u"Norwegian"},
    {u"FI", u"Finnish"},
    {u"MS", u"Malay"},
    {u"TL", u"Filipino"},
    {u"SW", u"Swahili"},
    {u"UK", u"Ukrainian"},
    {u"BG", u"Bulgarian"},
    {u"HR", u"Croatian"},
    {u"SR", u"Serbian"},
    {u"SL", u"Slovenian"},
    {u"SK", u"Slovak"},
    {u"LT", u"Lithuanian"},
    {u"LV", u"Latvian"},
    {u"ET", u"Estonian"},
    {u"MK", u"Macedonian"},
    {u"SQ", u"Albanian"},
    {u"MT", u"Maltese"},
    {u"IS", u"Icelandic"},
    {u"CY", u"Welsh"},
    {u"GA", u"Irish"},
    {u"GD", u"Scots Gaelic"},
    {u"EU", u"Basque"},
    {u"CA", u"Catalan"},
};

// The English name of a code for a prompt: the standard's, else this engine's own.
QString PromptLanguageName(const QString &Code)
{
    // The shared lookup goes first, so a row of kLanguages decides the name only for a code that
    // lookup leaves empty.
    QString name = LanguageNameFromCode(Code);
    if (!name.isEmpty())
        return name;
    for (const TLanguage &l : kLanguages)
        if (Code.compare(QString::fromUtf16(l.Code), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(l.Name);
    // An empty name tells TranslateText that the language is unknown.
    return {};
}

// Ceiling of a value computed in binary floats: 95.000000000000001 is 95.
int Ceil(long double V)
{
    // The small offset is taken off before rounding up: 5.05 still gives 6, while a 5 that came
    // out a hair too large stays 5.
    return int(std::ceil(V - 1e-9L));
}
int RoundEven(long double V)
{
    return int(std::nearbyint(V));
}

// The whole string must be a number that fits an int; an empty, malformed or overflowing field
// gives Default.
int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int v = S.toInt(&ok);
    return ok ? v : Default;
}

} // namespace

// NameTag is not touched, so FromString and AssignTextPreset, which both start here, leave a
// preset's tag as it was.
void OpenAIPreset::SetDefaults()
{
    Description.clear();
    Instruction.clear();
    MaxTokens = 100;
    Temperature = 1;
    Top_p = 1;
    Presence_Penalty = 0;
    Frequency_Penalty = 0;
    Stop.clear();
    Model = kDefaultModel;
    ForceCompletions = false;
}

// Copies the request settings only; NameTag, Description and Instruction stay those of the target.
void OpenAIPreset::Assign(const OpenAIPreset &From)
{
    MaxTokens = From.MaxTokens;
    Temperature = From.Temperature;
    Top_p = From.Top_p;
    Presence_Penalty = From.Presence_Penalty;
    Frequency_Penalty = From.Frequency_Penalty;
    Stop = From.Stop;
    Model = From.Model;
    ForceCompletions = From.ForceCompletions;
}

// Reads the fields in the order ToString writes them, with the fractions stored as whole
// hundredths: "Fix|Correct it|100|70|100||m" gives 100 tokens, Temperature 0.7, Top_p 1, no stop
// words and model "m". With fewer than seven fields the defaults stay; the last three fields are
// optional, so shorter strings still load.
void OpenAIPreset::FromString(const QString &S)
{
    SetDefaults();
    const QStringList f = S.split(u'|');
    if (f.size() < 7)
        return;
    Description = f[0];
    // Unescaping must come after the split, or a pipe inside the instruction would count as a
    // field separator.
    Instruction = UnescapePipes(f[1]);
    MaxTokens = IntOr(f[2], 24);
    Temperature = IntOr(f[3], 1) / 100.0L;
    Top_p = IntOr(f[4], 1) / 100.0L;
    Stop = f[5];
    Model = f[6];
    if (f.size() >= 8)
        Presence_Penalty = IntOr(f[7], 0) / 100.0L;
    if (f.size() >= 9)
        Frequency_Penalty = IntOr(f[8], 0) / 100.0L;
    if (f.size() >= 10)
        ForceCompletions = IntOr(f[9], 0) != 0;
}

// The field order is the storage format and must match the indexes in FromString. A pipe in the
// description becomes a blank, because only the instruction is unescaped on reading. NameTag is
// not part of the string.
QString OpenAIPreset::ToString() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
        .arg(Description.trimmed().replace(u'|', u' '), EscapePipes(Instruction.trimmed()))
        .arg(MaxTokens)
        .arg(RoundEven(Temperature * 100))
        .arg(RoundEven(Top_p * 100))
        .arg(Stop, Model)
        .arg(RoundEven(Presence_Penalty * 100))
        .arg(RoundEven(Frequency_Penalty * 100))
        .arg(BoolToInt(ForceCompletions));
}

AITextPreset OpenAIPreset::AITextPreset() const
{
    // The qualified name is needed, since inside this class the plain name means the method
    // itself.
    bvx::AITextPreset r;
    r.NameTag = NameTag;
    r.Description = Description;
    r.Instruction = Instruction;
    r.Model = Model;
    // One unit of Len is 20 tokens, rounded up and capped: 100 tokens give 5, 101 give 6, anything
    // above 2000 gives 100. Without a positive limit Len keeps its own default.
    if (MaxTokens > 0)
        r.Len = qMin(Ceil(MaxTokens / 20.0L), 100);
    // Maps a penalty of -2 to 2 onto 0 to 100 and takes the higher of the two: presence 0 gives
    // 50, frequency 1 gives 75, so Accuracy is 75.
    r.Accuracy = qMax(Ceil((Presence_Penalty + 2) * 10 / 40 * 100),
                      Ceil((Frequency_Penalty + 2) * 10 / 40 * 100));
    // A lower input gives a higher result, so the smaller of Temperature and Top_p decides: both
    // at 1 give 95, and either at 0 gives 100.
    r.Variation =
        qMax(Ceil((200 - Temperature * 10) / 200 * 100), Ceil((200 - Top_p * 10) / 200 * 100));
    return r;
}

// Top_p, Frequency_Penalty, Stop and ForceCompletions have no source in the text preset and end at
// their defaults; NameTag is not taken over.
void OpenAIPreset::AssignTextPreset(const bvx::AITextPreset &From)
{
    SetDefaults();
    Description = From.Description;
    Instruction = From.Instruction;
    MaxTokens = From.Len * 20;
    Temperature = (200 - 2 * (long double)From.Variation) / 100;
    // The reverse of the Accuracy formula, applied to presence alone: 75 gives 1, 50 gives 0, 0
    // gives -2.
    Presence_Penalty = From.Accuracy * 4 / 100.0L - 2;
    Model = From.Model;
}

TOpenAIEngine::TOpenAIEngine()
{
    SetClientName(QStringLiteral("Brevantix"));
    // Every request the client sends takes the settings in force when it
    // starts and leaves its error and status as the engine's last error.
    fOpenAI.OnRequestStart = [this](TOpenAI &) { ConnectionSettings(); };
    // The hooks run inside Execute and GetEngines, while the calling method holds fLock, so they
    // may take fConfigLock but must not ask for fLock again. They also hold this, which ties them
    // to the engine's address.
    fOpenAI.OnRequestDone = [this](TOpenAI &) { KeepError(); };
}

// Like the other setters it only stores the value, so it can be called while a request runs
// without touching the client; the next request picks it up in ConnectionSettings.
void TOpenAIEngine::SetRoot(const QString &Root)
{
    std::lock_guard lock(fConfigLock);
    fRoot = Root;
}

void TOpenAIEngine::SetCAFile(const QString &File)
{
    std::lock_guard lock(fConfigLock);
    fCAFile = File;
}

void TOpenAIEngine::SetOrganization(const QString &Value)
{
    std::lock_guard lock(fConfigLock);
    fOrganization = Value;
}

// Wraps the inherited setter because ConnectionSettings reads the key under this lock, possibly on
// another thread.
void TOpenAIEngine::SetAPIKey(const QString &Value)
{
    std::lock_guard lock(fConfigLock);
    TAIEngine::SetAPIKey(Value);
}

void TOpenAIEngine::SetConnectionSettings(const QString &AProxyAddr, int AProxyPort, const QString &AProxyUsr,
                                          const QString &AProxyPass, const QString &AUserAgent)
{
    std::lock_guard lock(fConfigLock);
    TAIEngine::SetConnectionSettings(AProxyAddr, AProxyPort, AProxyUsr, AProxyPass, AUserAgent);
}

bool TOpenAIEngine::IsConfigured()
{
    std::lock_guard lock(fConfigLock);
    return TAIEngine::IsConfigured();
}

QString TOpenAIEngine::EngineProviderHelpURL()
{
    return QStringLiteral("https://platform.openai.com/docs");
}
QString TOpenAIEngine::EngineProviderWebURL()
{
    return QStringLiteral("https://openai.com");
}

QString TOpenAIEngine::GetLastEngineError()
{
    std::lock_guard lock(fConfigLock);
    return fLastError;
}

// Text and code are read under separate locks; they belong to the same request as long as none
// finishes between the two calls.
int TOpenAIEngine::GetLastEngineErrorCode()
{
    std::lock_guard lock(fConfigLock);
    return fLastErrorCode;
}

// Copies the settings in one locked step, so a request sees no half-changed set.
void TOpenAIEngine::ConnectionSettings()
{
    {
        std::lock_guard lock(fConfigLock);
        fOpenAI.SetEndpoint(fRoot);
        fOpenAI.SetCAFile(fCAFile);
        fOpenAI.SetUserAgent(fUserAgent);
        fOpenAI.SetAPIKey(fAPIKey);
        fOpenAI.SetOrganization(fOrganization);
    }
    // Called after the inner block has released fConfigLock, so the program's proxy lookup does
    // not run with it held.
    fOpenAI.SetProxy(ProgramProxy());
}

// Copies after successes too, so an old error is replaced by the next answered request. The copy
// lets the error getters work without waiting for fLock, which is held for the whole length of a
// request.
void TOpenAIEngine::KeepError()
{
    std::lock_guard lock(fConfigLock);
    fLastError = fOpenAI.ErrorMessage();
    fLastErrorCode = fOpenAI.StatusCode();
}

// Assigning a fresh object returns every field to its initial value, the message list and added
// parameters included. The caller must hold fLock.
void TOpenAIEngine::ResetChat()
{
    TChatCompletions &c = fOpenAI.Chat();
    const TChatCompletions fresh;
    c = fresh;
}

// Asks for the model list as the test. On failure the new models found earlier are kept; on
// success they are replaced, even by an empty list.
bool TOpenAIEngine::CheckConnection()
{
    std::lock_guard lock(fLock);
    fOpenAI.GetEngines();
    if (fOpenAI.IsError())
        return false;
    QStringList ids;
    fOpenAI.GetNewModelsResult(ids);
    // A lock of its own lets NewModels answer while a long request still holds fLock.
    std::lock_guard models(fModelsLock);
    NewModelsAr = ids;
    return true;
}

QStringList TOpenAIEngine::NewModels() const
{
    std::lock_guard models(fModelsLock);
    return NewModelsAr;
}

namespace
{

// The preset of a parameter list in the engine's own form, with the
// engine's own parameters over it.
OpenAIPreset ParamsPreset(const TParamList &List)
{
    AITextPreset text;
    PresetFromParamList(List, text);
    OpenAIPreset p;
    p.AssignTextPreset(text);
    // The values converted from the general text preset serve as defaults here: a Len of 5 gives
    // 100 tokens unless the list has its own MaxTokens.
    p.MaxTokens = GetParamInt(List, u"MaxTokens", p.MaxTokens);
    p.Temperature = GetParamFloat(List, u"Temperature", double(p.Temperature));
    p.Top_p = GetParamFloat(List, u"Top_p", double(p.Top_p));
    p.Presence_Penalty = GetParamFloat(List, u"Presence_Penalty", double(p.Presence_Penalty));
    p.Frequency_Penalty = GetParamFloat(List, u"Frequency_Penalty", double(p.Frequency_Penalty));
    p.Stop = GetParamStr(List, QStringLiteral("Stop"), p.Stop);
    return p;
}

// Joins with a colon unless the instruction ends in one: "Summarize" and "abc" give "Summarize:
// abc". With an empty S the result ends in a blank, which the callers trim off.
QString ComposePrompt(const OpenAIPreset &P, const QString &S)
{
    if (P.Instruction.isEmpty())
        return S;
    QString i = P.Instruction.trimmed();
    if (!i.isEmpty() && !i.endsWith(u':') && !S.isEmpty())
        i += u':';
    return i + u' ' + S;
}

} // namespace

bool TOpenAIEngine::GenerateText(const QString &S, const QString &Params, QString &OutStr)
{
    const TParamList list = CreateParamList(Params);
    const OpenAIPreset p = ParamsPreset(list);
    // Taken after the parameters are parsed, so that work does not hold up other requests.
    std::lock_guard lock(fLock);
    // The four fractions share one type, so the compiler would not notice a swap; frequency comes
    // before presence, and Top_p before Temperature.
    return TextRequest(ComposePrompt(p, S), p.MaxTokens, p.Stop, p.Frequency_Penalty,
                       p.Presence_Penalty, p.Model, p.Top_p, p.Temperature, OutStr);
}

// Sends one prompt as a chat for a model in the client's table and as a plain completion for any
// other. The caller must hold fLock, since the builders and the answer belong to the shared
// client.
bool TOpenAIEngine::TextRequest(QString Prompt, int MaxTokens, const QString &Stop,
                                long double Frequency, long double Presence, QString Model,
                                long double TopP, long double Temperature, QString &Answer)
{
    Prompt = Prompt.trimmed();
    // Nothing is sent for a blank prompt, so the last error stays that of the request before.
    if (Prompt.isEmpty()) {
        Answer.clear();
        return false;
    }
    if (Model.isEmpty())
        Model = kDefaultModel;
    if (TOpenAI::IsKnownModel(Model)) {
        fOpenAI.SetRequestType(TOAIRequests::orChat);
        TChatCompletions &c = fOpenAI.Chat();
        c.MaxTokens = 0;
        c.SamplingTemperature = float(Temperature);
        c.TopP = float(TopP);
        c.FrequencyPenalty = float(Frequency);
        c.PresencePenalty = float(Presence);
        // "a;b" gives two stop words, "a;" one, and an empty string none.
        c.Stop = SplitAtSeparator(Stop, u';');
        c.SetUserMessage(Prompt);
        c.User = ClientName();
        c.Engine = Model;
        fOpenAI.Execute();
        fOpenAI.GetChatChoicesResult(Answer);
    } else {
        fOpenAI.SetRequestType(TOAIRequests::orCompletions);
        TCompletions &c = fOpenAI.Completions();
        // Without a limit, two thirds of the prompt's characters are used, dividing first: 300
        // give 200, and 100 give 33 * 2 = 66.
        c.MaxTokens = MaxTokens > 0 ? MaxTokens : int(Prompt.size() / 3 * 2);
        c.SamplingTemperature = float(Temperature);
        c.TopP = float(TopP);
        c.FrequencyPenalty = float(Frequency);
        c.PresencePenalty = float(Presence);
        c.Stop = SplitAtSeparator(Stop, u';');
        c.Prompt = Prompt;
        c.User = ClientName();
        c.Engine = Model;
        fOpenAI.Execute();
        fOpenAI.GetChoicesResult(Answer);
    }
    return Done(Answer);
}

// Opens a dialog for the calling thread, so AddInput, AddSystemInput and ExecComplexAction must
// follow on that same thread. A dialog the thread had not yet sent is replaced together with its
// messages. Nothing is sent here.
void TOpenAIEngine::StartComplexAction(const QString &Params)
{
    const TParamList list = CreateParamList(Params);
    const OpenAIPreset p = ParamsPreset(list);
    TComplexAction a;
    TChatCompletions &c = a.Settings;
    c.User = ClientName();
    c.MaxTokens = 0;
    c.SamplingTemperature = float(p.Temperature);
    c.TopP = float(p.Top_p);
    c.PresencePenalty = float(p.Presence_Penalty);
    c.FrequencyPenalty = float(p.Frequency_Penalty);
    c.Stop = SplitAtSeparator(p.Stop, u';');
    c.ImageDetailHigh = GetParamInt(list, u"Detail", 1) != 0;
    const QString model = GetParamStr(list, QStringLiteral("Model"), p.Model);
    // A dialog goes out as a chat in every case, so a model outside the table is replaced rather
    // than sent as a completion.
    c.Engine = TOpenAI::IsKnownModel(model) ? model : kDefaultModel;
    std::lock_guard lock(fComplexLock);
    fComplex[std::this_thread::get_id()] = std::move(a);
}

void TOpenAIEngine::AddInput(const QString &S, const QString &Params)
{
    if (S.isEmpty())
        return;
    const TParamList list = CreateParamList(Params);
    std::lock_guard lock(fComplexLock);
    // The index operator creates the entry if StartComplexAction was not called; its engine is
    // then empty and gets filled in by ExecComplexAction. Messages keep the order of the calls.
    fComplex[std::this_thread::get_id()].Messages.append(
        {GetParamStr(list, QStringLiteral("role"), QStringLiteral("user")), S,
         GetParamStr(list, QStringLiteral("type"), QStringLiteral("text"))});
}

// The role is fixed here; a "role" in Params has no effect, unlike in AddInput.
void TOpenAIEngine::AddSystemInput(const QString &S, const QString &Params)
{
    if (S.isEmpty())
        return;
    const TParamList list = CreateParamList(Params);
    std::lock_guard lock(fComplexLock);
    fComplex[std::this_thread::get_id()].Messages.append(
        {QStringLiteral("system"), S,
         GetParamStr(list, QStringLiteral("type"), QStringLiteral("text"))});
}

// Removes the thread's dialog before sending, so the next one starts empty even when this request
// fails.
bool TOpenAIEngine::ExecComplexAction(QString &OutStr)
{
    TComplexAction a;
    {
        // The inner block frees fComplexLock before fLock is waited for; otherwise one slow
        // request would stop other threads from gathering their messages.
        std::lock_guard lock(fComplexLock);
        auto it = fComplex.find(std::this_thread::get_id());
        if (it != fComplex.end()) {
            a = std::move(it->second);
            fComplex.erase(it);
        }
    }
    std::lock_guard lock(fLock);
    fOpenAI.SetRequestType(TOAIRequests::orChat);
    if (a.Settings.Engine.isEmpty())
        a.Settings.Engine = kDefaultModel;
    a.Settings.SetMessages(a.Messages);
    // Replaces the whole builder, so nothing of an earlier chat carries over. The messages must
    // already be in the settings by now.
    fOpenAI.Chat() = a.Settings;
    fOpenAI.Execute();
    fOpenAI.GetResult(OutStr);
    return Done(OutStr);
}

QString TOpenAIEngine::SupportedLanguageIDs()
{
    QStringList l;
    for (const TLanguage &x : kLanguages)
        l << QString::fromUtf16(x.Code);
    return l.join(u',');
}

// Follows the same table order as SupportedLanguageIDs, so the nth name belongs to the nth code. A
// comma inside a name would break that pairing.
QString TOpenAIEngine::SupportedLanguageNames()
{
    QStringList l;
    for (const TLanguage &x : kLanguages)
        l << QString::fromUtf16(x.Name);
    return l.join(u',');
}

bool TOpenAIEngine::TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                                  const QString &Params, QString &OutStr)
{
    const QString from = PromptLanguageName(FromLang);
    const QString to = PromptLanguageName(ToLang);
    const TParamList list = CreateParamList(Params);
    std::lock_guard lock(fLock);
    // The builder keeps its fields between requests; without this reset, stop words or penalties
    // of an earlier chat would affect the translation.
    ResetChat();
    fOpenAI.SetRequestType(TOAIRequests::orChat);
    TChatCompletions &c = fOpenAI.Chat();
    c.Engine = GetParamStr(list, QStringLiteral("Model"), kDefaultModel);
    c.User = ClientName();
    c.ResetMessages();
    const auto system = [&c](const QString &Text) { c.AddMessage(Text, u"system"_qs, u"text"_qs); };
    system(u"You are a professional translator"_qs);
    system(u"When translating preserve xml tags, if any, at the according positions in the "
           u"translation and do "
           "not translate xml tags and attributes."_qs);
    // The optional rules are added before the user message, so the model reads all instructions
    // ahead of the text.
    const QString ignoreTags = GetParamStr(list, QStringLiteral("IgnoreTags"), QString());
    if (!ignoreTags.isEmpty())
        system(u"Do not translate text between the following tags: %1"_qs.arg(ignoreTags));
    const QString dict = GetParamStr(list, QStringLiteral("GlosarryDict"), QString());
    if (!dict.isEmpty())
        system(u"If a word is present in the following comma separated list, then take the "
               u"translation value "
               "from the list: %1"_qs.arg(QString(dict).replace(u';', u'\r')));
    system(u"Output the resulting text without any explaination or other aditional information"_qs);
    // An unknown source language selects the wording without it. The texts go into one arg call,
    // which fills all places in a single pass, so a "%1" inside S stays as written.
    if (!from.isEmpty())
        c.AddMessage(u"Translate the following text from %1 to %2: %3"_qs.arg(from, to, S),
                     u"user"_qs, u"text"_qs);
    else
        c.AddMessage(u"Translate the following text into %1: %2"_qs.arg(to, S), u"user"_qs,
                     u"text"_qs);
    fOpenAI.Execute();
    fOpenAI.GetChatChoicesResult(OutStr);
    return Done(OutStr);
}

QString TOpenAIEngine::SupportedModelIDs()
{
    // The table's models come first and those found by CheckConnection after them;
    // SupportedModelNames builds its list in the same order, so entries pair up by position.
    return (OAIModelIDs() + NewModels()).join(u',');
}
QString TOpenAIEngine::SupportedModelNames()
{
    // A copy, because the function returns a reference to the shared table, which must not grow.
    QStringList names = OAIModelNames();
    for (const QString &id : NewModels())
        names << OAIModelDisplayName(id);
    return names.join(u',');
}

// The test is on a lower-case first letter: "o1" offers the model alone, other ids the two sliders
// as well.
QString TOpenAIEngine::SupportedSettings(const QString &AModel)
{
    return AModel.startsWith(u'o') ? QStringLiteral("Model")
                                   : QStringLiteral("Accuracy,Variation,Model");
}

// Here the token limit of the preset is passed on, unlike in the chat branch of TextRequest, and
// the request goes to kDefaultModel.
bool TOpenAIEngine::GenerateTextFromImage(const QString &S, const QString &Params,
                                          const QString &Img, QString &OutStr)
{
    const TParamList list = CreateParamList(Params);
    const OpenAIPreset p = ParamsPreset(list);
    const bool detail = GetParamBool(list, u"Detail", true);
    const QString prompt = ComposePrompt(p, S).trimmed();
    if (prompt.isEmpty()) {
        OutStr.clear();
        return false;
    }
    std::lock_guard lock(fLock);
    fOpenAI.SetRequestType(TOAIRequests::orChat);
    TChatCompletions &c = fOpenAI.Chat();
    c.MaxTokens = p.MaxTokens;
    c.SamplingTemperature = float(p.Temperature);
    c.TopP = float(p.Top_p);
    c.FrequencyPenalty = float(p.Frequency_Penalty);
    c.PresencePenalty = float(p.Presence_Penalty);
    c.Stop = SplitAtSeparator(p.Stop, u';');
    c.SetUserMessage(prompt);
    c.SetImageData(Img);
    c.ImageDetailHigh = detail;
    c.User = ClientName();
    c.Engine = kDefaultModel;
    fOpenAI.Execute();
    fOpenAI.GetChatChoicesResult(OutStr);
    return Done(OutStr);
}

// A positive Size wins and gives a square: 512 means 512 by 512. Otherwise each side defaults to
// 1024, and one side below 1 takes the other's value: SizeW 0 with SizeH 768 gives 768 by 768.
void TOpenAIEngine::ImageSize(const TParamList &List, int &W, int &H) const
{
    const int size = GetParamInt(List, u"Size", 0);
    if (size > 0) {
        W = H = size;
    } else {
        W = GetParamInt(List, u"SizeW", 1024);
        H = GetParamInt(List, u"SizeH", 1024);
    }
    if (W < 1)
        W = H;
    else if (H < 1)
        H = W;
}

bool TOpenAIEngine::GenerateImage(const QString &S, const QString &Params, QString &OutImg)
{
    return ImageRequest(S, Params, nullptr, OutImg);
}

// OrigImg and OutImg must be different strings, since OutImg is cleared before the source is read.
bool TOpenAIEngine::EditImage(const QString &S, const QString &Params, const QString &OrigImg,
                              QString &OutImg)
{
    return ImageRequest(S, Params, &OrigImg, OutImg);
}

// A null OrigImg means a new image, otherwise an edit; the pointer decides the request kind, the
// default model and the getter, which have to agree.
bool TOpenAIEngine::ImageRequest(const QString &S, const QString &Params, const QString *OrigImg,
                                 QString &OutImg)
{
    const TParamList list = CreateParamList(Params);
    const QString prompt = S.trimmed();
    OutImg.clear();
    if (prompt.isEmpty())
        return false;
    std::lock_guard lock(fLock);
    fOpenAI.SetRequestType(OrigImg ? TOAIRequests::orImgEdit : TOAIRequests::orImgGen);
    TImageGenerator &g = fOpenAI.ImgGen();
    g.Promt = prompt;
    if (OrigImg) {
        g.Image = *OrigImg;
        // The image builder lives on between requests, so a mask left in it would be applied to
        // this edit.
        g.Mask.clear();
    }
    g.ImageDetailHigh = GetParamBool(list, u"Detail", true);
    g.Style = GetParamStr(list, QStringLiteral("Style"), QStringLiteral("natural"));
    ImageSize(list, g.Width, g.Height);
    g.User = ClientName();
    g.Engine =
        GetParamStr(list, QStringLiteral("Model"), OrigImg ? u"dall-e-2"_qs : u"dall-e-3"_qs);
    fOpenAI.Execute();
    if (OrigImg)
        fOpenAI.GetEditImageChoicesResult(OutImg);
    else
        fOpenAI.GetImageChoicesResult(OutImg);
    return Done(OutImg);
}

} // namespace bvx
