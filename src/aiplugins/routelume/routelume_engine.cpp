#include "aiplugins/routelume/routelume_engine.h"

#include "ai/contract/params_text.h"
#include "aiplugins/common/text_utils.h"

#include <algorithm>
#include <cstdio>

namespace bvx::plug
{

namespace
{

const u16 kDefaultModel = u"openai/gpt-5";

const char16_t *const kLanguageIDs =
    u"EN,FR,DE,IT,ES,ZH,JA,KO,PT,RU,AR,HE,HI,ID,TH,VI,TR,PL,CS,SK,HU,RO,BG,UK,BE,SR,HR,BS,ME,MK,SL,"
    u"SQ,EL,FI,ET,LV,"
    u"LT,DA,NO,SV,IS,FO,KL,GA,GD,CY,BR,CO,GV,LA,GRC,HE,ARAM,SYR,COP,GOT";
const char16_t *const kLanguageNames =
    u"English,French,German,Italian,Spanish,Chinese,Japanese,Korean,Portuguese,Russian,Arabic,"
    u"Hebrew,Hindi,"
    u"Indonesian,Thai,Vietnamese,Turkish,Polish,Czech,Slovak,Hungarian,Romanian,Bulgarian,"
    u"Ukrainian,Belarusian,"
    u"Serbian,Croatian,Bosnian,Montenegrin,Macedonian,Slovenian,Albanian,Greek,Finnish,Estonian,"
    u"Latvian,"
    u"Lithuanian,Danish,Norwegian,Swedish,Icelandic,Faroese,Greenlandic,Irish,Scottish "
    u"Gaelic,Welsh,Breton,"
    u"Cornish,Manx,Latin,Ancient Greek,Hebrew,Aramaic,Syriac,Coptic,Gothic";

bool Has(const TParamList &L, std::u16string_view Name)
{
    return IndexOfParam(L, Name) >= 0;
}

// The body as pure ASCII: characters below U+0020 and above U+007F as \u escapes.
std::string AsciiBody(const json &Body)
{
    const std::string s = Body.dump(-1, ' ', true);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[i + 1];
        const char *code = n == 'b'   ? "0008"
                           : n == 'f' ? "000c"
                           : n == 'n' ? "000a"
                           : n == 'r' ? "000d"
                           : n == 't' ? "0009"
                                      : nullptr;
        if (code) {
            out += "\\u";
            out += code;
        } else {
            out += s[i];
            out += n;
        }
        ++i;
    }
    return out;
}

bool ListContains(const u16 &List, std::u16string_view Item)
{
    for (const u16 &p : SplitText(List, u','))
        if (SameText(p, Item))
            return true;
    return false;
}

u16 JsonText(const json &J, const char *Key)
{
    const auto it = J.find(Key);
    return it != J.end() && it->is_string() ? FromUtf8(it->get<std::string>()) : u16();
}

double JsonFloat(const json &J)
{
    if (J.is_number())
        return J.get<double>();
    if (J.is_string()) {
        try {
            return std::stod(J.get<std::string>());
        } catch (...) {
        }
    }
    return 0;
}

// The reply's error text: "error"."message" without "<ctrl99>", else the reply.
u16 ReplyError(const std::string &Body)
{
    const json j = json::parse(Body, nullptr, false);
    if (j.is_object()) {
        const auto e = j.find("error");
        if (e != j.end() && e->is_object()) {
            const u16 m = Trim(ReplaceAll(JsonText(*e, "message"), u"<ctrl99>", u""));
            if (!m.empty())
                return m;
        }
    }
    return FromUtf8(Body);
}

} // namespace

TRoutelumeAIEngine::TRoutelumeAIEngine()
{
    const json s = ReadSettingsFile(LibraryFolder(reinterpret_cast<const void *>(&ListContains)),
                                    "routelume.json", fSettingsError);
    fRoot = SettingStr(s, "Root", "https://routelume.ai/api/v1");
    while (!fRoot.empty() && fRoot.back() == '/')
        fRoot.pop_back();
    fCAFile = SettingStr(s, "CAFile", "");
    fUserAgent = SettingStr(s, "UserAgent", "MorvaneMediaAIClient");
    fConnectMs = SettingInt(s, "ConnectTimeoutMs", 5000);
    fReadMs = SettingInt(s, "ReadTimeoutMs", 180000);
    if (!fSettingsError.empty())
        SetLastError(FromUtf8(fSettingsError));
}

TRoutelumeAIEngine::~TRoutelumeAIEngine()
{
    // The background model load ends before the engine goes.
    fClosing = true;
    CancelExecTask();
    if (fBackground.joinable())
        fBackground.join();
}

u16 TRoutelumeAIEngine::EngineProviderWebURL()
{
    return u"https://routelume.ai";
}
u16 TRoutelumeAIEngine::EngineProviderHelpURL()
{
    return u"https://routelume.ai/docs";
}

u16 TRoutelumeAIEngine::EngineDescription(int ALang)
{
    return ALang == 7 ? u"Dieses Plugin basiert auf dem Anbieter Routelume."
                      : u"This Plugin relies on Routelume large language model provider.";
}

THttpRequest TRoutelumeAIEngine::Prepared(const std::string &Method,
                                          const std::string &Resource) const
{
    THttpRequest r;
    r.Method = Method;
    r.Url = fRoot + "/" + Resource;
    r.UserAgent = fUserAgent;
    r.CAFile = fCAFile;
    r.ConnectTimeoutMs = fConnectMs;
    r.TimeoutMs = fReadMs;
    r.Headers = {"Authorization: Bearer " + ToUtf8(APIKey()), "Accept: application/json",
                 "Accept-Charset: UTF-8", "Content-Type: application/json"};
    return r;
}

THttpReply TRoutelumeAIEngine::Send(THttpRequest Request)
{
    std::atomic<bool> abort{fClosing.load()};
    {
        std::lock_guard lock(fCancelLock);
        fRunning.insert(&abort);
        // A cancel of the whole engine that came before the request was listed.
        if (fClosing)
            abort = true;
    }
    Request.Abort = &abort;
    THttpReply reply = HttpSend(Request);
    {
        std::lock_guard lock(fCancelLock);
        fRunning.erase(&abort);
    }
    return reply;
}

bool TRoutelumeAIEngine::CancelExecTask()
{
    std::lock_guard lock(fCancelLock);
    for (std::atomic<bool> *a : fRunning)
        *a = true;
    return true;
}

std::shared_ptr<const TRoutelumeModels> TRoutelumeAIEngine::Models() const
{
    std::lock_guard lock(fModelLock);
    return fModels;
}

TRoutelumeModels TRoutelumeAIEngine::ParseModels(const std::string &Body)
{
    TRoutelumeModels list;
    const json j = json::parse(Body, nullptr, false);
    if (!j.is_object())
        return list;
    const auto data = j.find("data");
    if (data == j.end() || !data->is_array())
        return list;
    for (const json &m : *data) {
        if (!m.is_object())
            break;
        TRoutelumeModel e;
        e.Id = JsonText(m, "id");
        e.Name = JsonText(m, "name");
        e.Description = JsonText(m, "description");
        const auto join = [](const json &A) {
            std::vector<u16> parts;
            if (A.is_array())
                for (const json &x : A)
                    if (x.is_string())
                        parts.push_back(FromUtf8(x.get<std::string>()));
            return JoinText(parts, u",");
        };
        if (const auto a = m.find("architecture"); a != m.end() && a->is_object()) {
            if (const auto in = a->find("input_modalities"); in != a->end())
                e.InputModalities = join(*in);
            if (const auto out = a->find("output_modalities"); out != a->end())
                e.OutputModalities = join(*out);
        }
        std::vector<u16> settings{u"Model"};
        if (const auto p = m.find("supported_parameters"); p != m.end() && p->is_array()) {
            for (const json &x : *p) {
                if (!x.is_string())
                    continue;
                const u16 name = FromUtf8(x.get<std::string>());
                if (SameText(name, u"temperature"))
                    settings.push_back(u"Variation");
                else if (SameText(name, u"max_tokens"))
                    settings.push_back(u"Length");
                else if (SameText(name, u"presence_penalty"))
                    settings.push_back(u"Accuracy");
            }
        }
        std::sort(settings.begin(), settings.end(),
                  [](const u16 &A, const u16 &B) { return Lower(A) < Lower(B); });
        settings.erase(std::unique(settings.begin(), settings.end(),
                                   [](const u16 &A, const u16 &B) { return SameText(A, B); }),
                       settings.end());
        e.Settings = JoinText(settings, u",");
        list.push_back(std::move(e));
    }
    return list;
}

bool TRoutelumeAIEngine::LoadModels(bool Force)
{
    if (fModelsLoaded && !Force)
        return true;
    SetLastError({});
    const THttpReply r = Send(Prepared("GET", "models"));
    bool ok = false;
    if (!r.Error.empty()) {
        SetLastError(FromUtf8(r.Error));
    } else if (r.Status >= 400) {
        SetLastError(u"HTTP " + IntText(r.Status) + u": " + ReplyError(r.Body));
    } else if (!r.Body.empty()) {
        auto list = std::make_shared<const TRoutelumeModels>(ParseModels(r.Body));
        std::lock_guard lock(fModelLock);
        fModels = std::move(list);
        ok = true;
    }
    fModelsLoaded = ok;
    return ok;
}

bool TRoutelumeAIEngine::Init()
{
    if (!fSettingsError.empty()) {
        SetLastError(FromUtf8(fSettingsError));
        return false;
    }
    if (fModelsLoaded || fBackground.joinable())
        return true;
    // The model list arrives in the background; its errors are not reported.
    fBackground = std::thread([this] {
        const THttpReply r = Send(Prepared("GET", "models"));
        if (!r.Error.empty() || r.Status >= 400 || r.Body.empty() || fClosing)
            return;
        auto list = std::make_shared<const TRoutelumeModels>(ParseModels(r.Body));
        if (list->empty())
            return;
        {
            std::lock_guard lock(fModelLock);
            fModels = std::move(list);
        }
        fModelsLoaded = true;
    });
    return true;
}

u16 TRoutelumeAIEngine::SupportedModelIDs()
{
    std::vector<u16> ids;
    for (const auto &m : *Models())
        ids.push_back(m.Id);
    return JoinText(ids, u",");
}

u16 TRoutelumeAIEngine::SupportedModelNames()
{
    std::vector<u16> names;
    for (const auto &m : *Models())
        names.push_back(m.Name);
    return JoinText(names, u",");
}

u16 TRoutelumeAIEngine::SupportedSettings(const u16 &AModel)
{
    for (const auto &m : *Models())
        if (SameText(m.Id, AModel))
            return m.Settings.empty() ? u16(u"Model") : m.Settings;
    return u"Model";
}

u16 TRoutelumeAIEngine::SupportedImageModelIDs()
{
    std::vector<u16> ids;
    for (const auto &m : *Models())
        if (ListContains(m.OutputModalities, u"image"))
            ids.push_back(m.Id);
    return JoinText(ids, u",");
}

u16 TRoutelumeAIEngine::SupportedImageModelNames()
{
    std::vector<u16> names;
    for (const auto &m : *Models())
        if (ListContains(m.OutputModalities, u"image"))
            names.push_back(m.Name);
    return JoinText(names, u",");
}

bool TRoutelumeAIEngine::SupportsVision(const u16 &AModel)
{
    for (const auto &m : *Models())
        if (SameText(m.Id, AModel))
            return ListContains(m.InputModalities, u"image");
    return false;
}

u16 TRoutelumeAIEngine::SupportedLanguageIDs()
{
    return kLanguageIDs;
}
u16 TRoutelumeAIEngine::SupportedLanguageNames()
{
    return kLanguageNames;
}

json TRoutelumeAIEngine::RequestBody(const u16 &Params) const
{
    const TParamList p = CreateParamList(Params);
    json body;
    u16 model = GetParamStr(p, u"Model", kDefaultModel);
    bool listed = false;
    for (const auto &m : *Models())
        listed = listed || m.Id == model;
    body["model"] = ToUtf8(listed ? model : kDefaultModel);
    if (Has(p, u"Temperature"))
        body["temperature"] = GetParamFloat(p, u"Temperature", 0.7);
    else if (Has(p, u"Variation"))
        body["temperature"] = GetParamFloat(p, u"Variation", 70) / 100;
    if (Has(p, u"Top_p"))
        body["top_p"] = GetParamFloat(p, u"Top_p", 0.4);
    if (Has(p, u"Top_k"))
        body["top_k"] = GetParamFloat(p, u"Top_k", 40);
    if (Has(p, u"Accuracy"))
        body["presence_penalty"] = double(GetParamInt(p, u"Accuracy", 80) * 4 - 200) / 100;
    if (Has(p, u"MaxTokens")) {
        body["max_tokens"] = GetParamInt(p, u"MaxTokens", 4096);
    } else if (Has(p, u"Length")) {
        const int l = GetParamInt(p, u"Length", 0);
        if (l > 0)
            body["max_tokens"] = std::min(80 * l, 8192);
    }
    body["stream"] = false;
    return body;
}

u16 TRoutelumeAIEngine::StripCodeFences(u16 S)
{
    const u16 fence = u"```";
    for (;;) {
        const size_t p = S.find(fence);
        if (p == u16::npos)
            return S;
        const size_t close = S.find(u"\n\r```", p + 2);
        if (close == u16::npos)
            return S;
        S.erase(close, 5);
        const size_t eol = S.find(u"\n\r", p);
        if (eol != u16::npos)
            S.erase(p, eol + 2 - p);
        else
            S.erase(p, 3);
    }
}

bool TRoutelumeAIEngine::RunChat(const json &Body, u16 &OutStr)
{
    OutStr.clear();
    SetLastError({});
    THttpRequest req = Prepared("POST", "chat/completions");
    req.Body = AsciiBody(Body);
    const THttpReply r = Send(req);
    u16 error;
    if (!r.Error.empty())
        error = FromUtf8(r.Error);
    else if (r.Status >= 400)
        error = u"HTTP " + IntText(r.Status) + u": " + ReplyError(r.Body);
    u16 answer;
    if (error.empty()) {
        const json j = json::parse(r.Body, nullptr, false);
        if (j.is_object()) {
            const auto choices = j.find("choices");
            if (choices != j.end() && choices->is_array()) {
                for (const json &c : *choices) {
                    if (!c.is_object())
                        break;
                    const auto m = c.find("message");
                    if (m == c.end() || !m->is_object())
                        continue;
                    answer += StripCodeFences(ReplaceAll(JsonText(*m, "content"), u"\n", u"\n\r"));
                }
            }
        }
        if (answer.empty())
            error = r.Body.empty() ? u16(u"The service sent an empty answer") : ReplyError(r.Body);
    }
    SetLastError(error);
    OutStr = answer;
    return !answer.empty() && error.empty();
}

bool TRoutelumeAIEngine::GenerateText(const u16 &S, const u16 &Params, u16 &OutStr)
{
    OutStr.clear();
    if (!fModelsLoaded)
        LoadModels(false);
    json body = RequestBody(Params);
    const TParamList p = CreateParamList(Params);
    u16 prompt = S;
    const u16 instruction = Trim(GetParamStr(p, u"Instruction", u""));
    if (!instruction.empty())
        prompt = instruction + (EndsWith(instruction, u":") ? u"" : u": ") + S;
    body["messages"] = json::array({{{"role", "user"}, {"content", ToUtf8(prompt)}}});
    return RunChat(body, OutStr);
}

void TRoutelumeAIEngine::StartComplexAction(const u16 &Params)
{
    TComplex &c = ThreadComplex();
    c.Inputs.clear();
    c.Params = Params;
}

void TRoutelumeAIEngine::AddInput(const u16 &S, const u16 &)
{
    ThreadComplex().Inputs.push_back({Trim(S), false});
}

void TRoutelumeAIEngine::AddSystemInput(const u16 &S, const u16 &)
{
    ThreadComplex().Inputs.push_back({Trim(S), true});
}

bool TRoutelumeAIEngine::ExecComplexAction(u16 &OutStr)
{
    OutStr.clear();
    if (!fModelsLoaded)
        LoadModels(false);
    const TComplex c = ThreadComplex();
    json body = RequestBody(c.Params);
    json messages = json::array();
    for (const TInput &i : c.Inputs)
        messages.push_back({{"role", i.System ? "system" : "user"}, {"content", ToUtf8(i.Text)}});
    body["messages"] = std::move(messages);
    return RunChat(body, OutStr);
}

bool TRoutelumeAIEngine::TranslateText(const u16 &S, const u16 &FromLang, const u16 &ToLang,
                                       const u16 &Params, u16 &OutStr)
{
    const u16 fromName = LanguageNameFromCode(FromLang), toName = LanguageNameFromCode(ToLang);
    const TParamList p = CreateParamList(Params);
    const int maxTokens = std::clamp(int(S.size() / 2), 500, 2048);
    const u16 model = GetParamStr(p, u"Model", kDefaultModel);
    StartComplexAction(u"Temperature=0\rTop_k=1\rMaxTokens=" + IntText(maxTokens) + u"\rModel=" +
                       model);
    AddSystemInput(u"You are a professional translator.", {});
    AddSystemInput(u"When translating preserve xml tags, if any, at the according positions.", {});
    AddSystemInput(
        u"Output the resulting text without any explaination or other aditional information", {});
    const u16 ignore = GetParamStr(p, u"IgnoreTags", u"");
    if (!ignore.empty())
        AddSystemInput(FormatS(u"Do not translate text between the following tags: %s", ignore),
                       {});
    const u16 dict = GetParamStr(p, u"GlosarryDict", u"");
    if (!dict.empty())
        AddSystemInput(
            FormatS(u"If a word is present in the following comma separated list, then take the "
                    u"translation value from the list: %s",
                    ReplaceAll(dict, u";", u"\r")),
            {});
    AddInput(TranslationRequest(S, fromName, toName), {});
    OutStr.clear();
    return ExecComplexAction(OutStr);
}

bool TRoutelumeAIEngine::Credits(double &Balance)
{
    Balance = 0;
    SetLastError({});
    const THttpReply r = Send(Prepared("GET", "credits"));
    if (!r.Error.empty()) {
        SetLastError(FromUtf8(r.Error));
        return false;
    }
    double total = 0, used = 0;
    const json j = json::parse(r.Body, nullptr, false);
    if (j.is_object()) {
        if (const auto d = j.find("data"); d != j.end() && d->is_object()) {
            if (const auto t = d->find("total_credits"); t != d->end())
                total = JsonFloat(*t);
            if (const auto u = d->find("total_usage"); u != d->end())
                used = JsonFloat(*u);
        }
    }
    if (total == 0) {
        SetLastError(r.Status >= 400 ? u"HTTP " + IntText(r.Status) + u": " + ReplyError(r.Body)
                                     : ReplyError(r.Body));
        return false;
    }
    Balance = total - used;
    return true;
}

u16 TRoutelumeAIEngine::EngineUsageStats(int ALang)
{
    double balance = 0;
    if (!Credits(balance))
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", balance);
    // The credits reply names no currency.
    const u16 currency;
    return FormatSS(ALang == 7 ? u"Verbliebener Balance: %s %s" : u"Balance left: %s %s",
                    FromUtf8(buf), currency);
}

bool TRoutelumeAIEngine::CheckConnection()
{
    double balance = 0;
    if (!Credits(balance))
        return false;
    LoadModels(true);
    return true;
}

} // namespace bvx::plug
