/*
 * Builds OpenAI REST requests, sends them with libcurl and reads the answers. The parameter
 * classes turn their fields into JSON; Execute picks one by request type, fills in a missing model
 * and passes the body to Send. Send and AfterExecute leave status, error text and body in members,
 * and the Get...Result methods parse that stored body on demand. The curl handle and these members
 * are shared with the thread of ExecuteAsync, so one object serves one request at a time and its
 * results are to be read after the request has ended.
 */
#include "ai/openai_client.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace bvx
{

using json = nlohmann::ordered_json;

namespace
{

constexpr long kConnectTimeoutMs = 1000;
// Limits the whole request, connecting included, because it is given to CURLOPT_TIMEOUT_MS; it is
// not a limit per read.
constexpr long kReadTimeoutMs = 120000;
constexpr const char *kUserAgent = "MorvaneMediaOpenAIClient";

std::string U8(const QString &S)
{
    return S.toStdString();
}

// Reading a null or a number as a string would throw in nlohmann::json, so anything but a string
// becomes empty. A chat message whose content is null therefore counts as an empty piece and does
// not end the reading.
QString FromJson(const json &V)
{
    return V.is_string() ? QString::fromStdString(V.get<std::string>()) : QString();
}

// libcurl may call this many times for one reply, so the data is appended. Returning anything but
// the full byte count would make libcurl abort the transfer.
size_t OnData(char *Ptr, size_t Size, size_t N, void *User)
{
    static_cast<QByteArray *>(User)->append(Ptr, qsizetype(Size * N));
    return Size * N;
}

void AddStops(json &Body, const QStringList &Stop)
{
    if (Stop.isEmpty())
        return;
    json a = json::array();
    for (const QString &s : Stop)
        a.push_back(U8(s));
    Body["stop"] = std::move(a);
}

// Fields already in Body win, so this has to run after the built-in ones are set. A user parameter
// "max_tokens" is dropped if the body has that field and used if it was left out. Values are
// written as JSON strings: 5 goes out as "5".
void AddUserParameters(json &Body, const QList<QPair<QString, QString>> &P)
{
    for (const auto &[name, value] : P)
        if (!Body.contains(U8(name)))
            Body[U8(name)] = U8(value);
}

// The first value of a name stays; adding the name again changes nothing.
void AddUniqueParameter(QList<QPair<QString, QString>> &P, const QString &Name,
                        const QString &Value)
{
    for (const auto &p : P)
        if (p.first == Name)
            return;
    P.append({Name, Value});
}

// Plain ASCII: everything above U+007F as \u escapes.
std::string Dump(const json &Body)
{
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default
    // handler would throw.
    return Body.dump(-1, ' ', true, json::error_handler_t::replace);
}

// The choices of an answer, each through Read, appended; a reading failure
// keeps what was collected.
template <class F>
QString CollectChoices(const QByteArray &Body, const char *Array, F Read, const QString &Sep)
{
    // Declared outside the try block so that the pieces read before a failure survive it.
    QString out;
    try {
        const json j = json::parse(Body.constData(), Body.constData() + Body.size());
        bool first = true;
        for (const json &c : j.at(Array)) {
            // Read may throw, so it runs before the separator is added; otherwise a failure would
            // leave a separator dangling at the end.
            const QString piece = Read(c);
            // A flag and not a test for empty text, so an empty first piece still gets its
            // separator: "" and "b" joined by a comma give ",b".
            if (!first)
                out += Sep;
            out += piece;
            first = false;
        }
    } catch (const std::exception &) {
    }
    return out;
}

} // namespace

// The position in this list is the engine number that OAIEngineModelID takes, and OAIModelNames
// runs parallel to it. Inserting an entry anywhere but at the end shifts the numbers after it, and
// both lists must change together.
const QStringList &OAIModelIDs()
{
    static const QStringList ids = {
        u"gpt-6.2-astra"_qs, u"gpt-6.2-sol"_qs,  u"gpt-6.1-sol"_qs,  u"gpt-6.1-terra"_qs,
        u"gpt-6-astra"_qs,   u"gpt-6-sol"_qs,    u"gpt-6-luna"_qs,   u"gpt-5.6-sol"_qs,
        u"gpt-5.6-terra"_qs, u"gpt-5.6-luna"_qs, u"gpt-5.5"_qs,      u"gpt-5.5-pro"_qs,
        u"gpt-5.4"_qs,       u"gpt-5.4-pro"_qs,  u"gpt-5.4-mini"_qs, u"gpt-5.4-nano"_qs,
        u"gpt-5.2"_qs,       u"gpt-5.1"_qs,      u"gpt-5"_qs,        u"gpt-5-mini"_qs,
        u"gpt-4o"_qs,        u"gpt-4o-mini"_qs,  u"gpt-4-turbo"_qs,  u"gpt-4"_qs};
    return ids;
}

const QStringList &OAIModelNames()
{
    static const QStringList names = {
        u"GPT 6.2 Astra"_qs, u"GPT 6.2 Sol"_qs,  u"GPT 6.1 Sol"_qs,  u"GPT 6.1 Terra"_qs,
        u"GPT 6 Astra"_qs,   u"GPT 6 Sol"_qs,    u"GPT 6 Luna"_qs,   u"GPT 5.6 Sol"_qs,
        u"GPT 5.6 Terra"_qs, u"GPT 5.6 Luna"_qs, u"GPT 5.5"_qs,      u"GPT 5.5 Pro"_qs,
        u"GPT 5.4"_qs,       u"GPT 5.4 Pro"_qs,  u"GPT 5.4 Mini"_qs, u"GPT 5.4 Nano"_qs,
        u"GPT 5.2"_qs,       u"GPT 5.1"_qs,      u"GPT 5"_qs,        u"GPT 5 Mini"_qs,
        u"GPT 4o"_qs,        u"GPT 4o Mini"_qs,  u"GPT 4 Turbo"_qs,  u"GPT 4"_qs};
    return names;
}

const QStringList &OAIFilePurposeNames()
{
    // Indexed by the numeric value of TFilePurpose when Send writes the upload form, so the order
    // must follow that enum.
    static const QStringList names = {u"edit"_qs, u"search"_qs, u"classification"_qs,
                                      u"finetune"_qs};
    return names;
}

// Makes a readable name for an id: "gpt-5.4-mini" becomes "gpt 5.4 mini", then "GPT 5.4 mini" and
// finally "GPT 5.4 Mini".
QString OAIModelDisplayName(const QString &Id)
{
    QString name = Id;
    name.replace(u'-', u' ');
    name.replace(u"gpt"_qs, u"GPT"_qs, Qt::CaseInsensitive);
    // Starts at 1 because each step looks at the character before it. The first letter is
    // therefore left as it is, and "o3-mini" becomes "o3 Mini".
    for (qsizetype i = 1; i < name.size(); ++i)
        if (name[i - 1] == u' ' && name[i].isLetter())
            name[i] = name[i].toUpper();
    return name;
}

// Throws for a number past the end of the list. Execute does not catch this, so a direct caller
// must, while ExecuteAsync reports it through OnError.
QString OAIEngineModelID(TOAIEngine Engine)
{
    if (Engine >= OAIModelIDs().size())
        throw std::out_of_range("model index");
    return OAIModelIDs()[Engine];
}

// Goes through the shortest decimal text of the float. Widening 0.1f directly gives about
// 0.10000000149, which would show up in the JSON; by way of "0.1" it becomes the double 0.1.
double OAIFloat(float V)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, V);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

double OAITwoDecimals(float V)
{
    // From the float's shortest decimal, so that 0.29 stays 0.29.
    const double d = OAIFloat(V) * 100.0;
    // Cuts toward zero and does not round: 0.567 gives 0.56 and -0.567 gives -0.56. The tiny
    // offset makes up for binary error, since 0.29 * 100 is 28.999999999999996 and would otherwise
    // be cut to 28.
    return std::trunc(d + (d >= 0 ? 1e-9 : -1e-9)) / 100.0;
}

// Drops one empty item at the end, so "a,b," gives a and b, while "a,," still keeps one empty item
// after a. An empty text gives an empty list.
QStringList SplitAtSeparator(const QString &S, QChar Sep)
{
    QStringList items = S.split(Sep);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

// Clears the whole conversation, images and other roles included, so call it before SetImageData
// and AddMessage.
void TChatCompletions::SetUserMessage(const QString &Value)
{
    fMessages.clear();
    AddMessage(Value, u"user"_qs, u"text"_qs);
}

QString TChatCompletions::UserMessage() const
{
    for (const TChatMessage &m : fMessages)
        if (m.Role == u"user" && m.ContentType == u"text")
            return m.Content;
    return {};
}

// Appends and does not replace. ImageData returns the first image, but CreateChat sends each one
// that was added.
void TChatCompletions::SetImageData(const QString &Value)
{
    AddMessage(Value, u"user"_qs, u"image_url"_qs);
}

QString TChatCompletions::ImageData() const
{
    for (const TChatMessage &m : fMessages)
        if (m.Role == u"user" && m.ContentType == u"image_url")
            return m.Content;
    return {};
}

void TChatCompletions::AddMessage(const QString &Value, const QString &Role, const QString &AType)
{
    fMessages.append({Role, Value, AType});
}

void TChatCompletions::AddStringParameter(const QString &Name, const QString &Value)
{
    AddUniqueParameter(fUserParameters, Name, Value);
}

// Builds the chat body. The order of steps decides who wins: user parameters cannot replace the
// fields set before them, but the fields set after them overwrite a user parameter of the same
// name.
void TChatCompletions::CreateChat(std::string &ABody) const
{
    json b = json::object();
    b["model"] = U8(Engine);
    if (MaxTokens > 0)
        b["max_tokens"] = MaxTokens;
    // Models whose id starts with "o", such as "o3-mini", get neither of these two fields; "gpt-5"
    // gets both.
    if (!Engine.startsWith(u'o')) {
        b["top_p"] = OAIFloat(TopP);
        b["frequency_penalty"] = OAITwoDecimals(FrequencyPenalty);
    }
    AddUserParameters(b, fUserParameters);
    if (!User.isEmpty())
        b["user"] = U8(User);
    AddStops(b, Stop);
    json messages = json::array();
    // Without an image each message keeps its own role. With one, all messages become parts of a
    // single user message and their roles are not sent: a system text, a question and a picture
    // turn into three parts in that order.
    if (ImageData().isEmpty()) {
        for (const TChatMessage &m : fMessages)
            messages.push_back(json{{"role", U8(m.Role)}, {"content", U8(m.Content)}});
    } else {
        json parts = json::array();
        for (const TChatMessage &m : fMessages) {
            // Image content has to be bare Base64, because the data URL prefix is put in front of
            // it here.
            if (m.ContentType == u"text")
                parts.push_back(json{{"type", "text"}, {"text", U8(m.Content)}});
            else if (m.ContentType == u"image_url")
                parts.push_back(json{{"type", "image_url"},
                                     {"image_url",
                                      {{"url", "data:image/jpeg;base64," + U8(m.Content)},
                                       {"detail", ImageDetailHigh ? "high" : "low"}}}});
            else
                parts.push_back(json{{"type", U8(m.ContentType)}});
        }
        messages.push_back(json{{"role", "user"}, {"content", std::move(parts)}});
    }
    b["messages"] = std::move(messages);
    // One completion is the service's default, so the field is sent only for another number.
    if (NumberOfCompletions != 1)
        b["n"] = NumberOfCompletions;
    // Negative means off; 0 is a real setting and is sent.
    if (LogProbabilities >= 0)
        b["logprobs"] = LogProbabilities;
    ABody = Dump(b);
}

void TCompletions::AddStringParameter(const QString &Name, const QString &Value)
{
    AddUniqueParameter(fUserParameters, Name, Value);
}

// Unlike the chat body this one contains temperature, max_tokens and the other sampling fields in
// every case, so user parameters of those names have no effect.
void TCompletions::CreateCompletion(std::string &ABody) const
{
    json b = json::object();
    b["model"] = U8(Engine);
    b["prompt"] = U8(Prompt);
    b["temperature"] = OAITwoDecimals(SamplingTemperature);
    b["max_tokens"] = MaxTokens;
    b["top_p"] = OAIFloat(TopP);
    b["frequency_penalty"] = OAITwoDecimals(FrequencyPenalty);
    b["presence_penalty"] = OAITwoDecimals(PresencePenalty);
    AddUserParameters(b, fUserParameters);
    if (!User.isEmpty())
        b["user"] = U8(User);
    AddStops(b, Stop);
    if (NumberOfCompletions != 1)
        b["n"] = NumberOfCompletions;
    if (LogProbabilities >= 0)
        b["logprobs"] = LogProbabilities;
    ABody = Dump(b);
}

void TEdits::AddStringParameter(const QString &Name, const QString &Value)
{
    AddUniqueParameter(fUserParameters, Name, Value);
}

void TEdits::CreateEdit(std::string &ABody) const
{
    json b = json::object();
    b["model"] = U8(Engine);
    // An empty input is left out of the body, not sent as an empty string.
    if (!Input.isEmpty())
        b["input"] = U8(Input);
    b["instruction"] = U8(Instruction);
    b["temperature"] = OAITwoDecimals(SamplingTemperature);
    b["top_p"] = OAIFloat(TopP);
    AddUserParameters(b, fUserParameters);
    if (NumberOfCompletions != 1)
        b["n"] = NumberOfCompletions;
    ABody = Dump(b);
}

void TImageGenerator::CreateImageGen(std::string &ABody) const
{
    json b = json::object();
    b["model"] = U8(Engine);
    // Asks for the picture inside the reply; GetImageChoicesResult reads just the b64_json field
    // and would find nothing in a reply with links.
    b["response_format"] = "b64_json";
    b["prompt"] = U8(Promt);
    if (ImageDetailHigh)
        b["quality"] = "hd";
    if (!Style.isEmpty())
        b["style"] = U8(Style);
    // Width 1024 and height 512 give "1024x512".
    b["size"] = U8(QStringLiteral("%1x%2").arg(Width).arg(Height));
    b["n"] = NumberOfImages;
    if (!User.isEmpty())
        b["user"] = U8(User);
    ABody = Dump(b);
}

TOpenAI::TOpenAI(const QString &AAPIKey) : fAPIKey(AAPIKey)
{
    CurlGlobalInit();
    // May return null. The constructor does not report that; Send does, when a request is made.
    fCurl = curl_easy_init();
    SetRequestType(TOAIRequests::orNone);
}

TOpenAI::~TOpenAI()
{
    // The worker uses this object and its curl handle, so it has to end before the handle is
    // freed. Destroying a thread that is still joinable would also terminate the program. The wait
    // can last as long as the running request.
    if (fAsync.joinable())
        fAsync.join();
    if (fCurl)
        curl_easy_cleanup(static_cast<CURL *>(fCurl));
}

// Derives the base address from fRoot at the time of the call, so it has to be called again after
// the root changes.
void TOpenAI::SetRequestType(TOAIRequests Value)
{
    fRequestType = Value;
    if (Value == TOAIRequests::orChat)
        fBaseAddress = fRoot + u"/v1/chat"_qs;
    else if (Value == TOAIRequests::orImgGen || Value == TOAIRequests::orImgEdit)
        fBaseAddress = fRoot + u"/v1/images"_qs;
    else
        fBaseAddress = fRoot + u"/v1"_qs;
}

void TOpenAI::SetOrganization(const QString &Value)
{
    fOrganization.clear();
    // The value becomes part of a header line, where a line break would end that line early;
    // control characters are therefore left out, and "org\r\n" becomes "org".
    for (const QChar c : Value)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            fOrganization += c;
    fOrganization = fOrganization.trimmed();
}

bool TOpenAI::IsKnownModel(const QString &AModel)
{
    return OAIModelIDs().contains(AModel, Qt::CaseInsensitive);
}

void TOpenAI::Execute()
{
    // Reset first, so that the status of an earlier request cannot make its old body readable as
    // the result of this one.
    fStatusCode = 0;
    // Checked before OnRequestStart, so a type that Execute does not handle causes no callbacks
    // and no traffic. GetEngines and Upload leave such a type behind, so set the type again before
    // the next Execute.
    switch (fRequestType) {
    case TOAIRequests::orChat:
    case TOAIRequests::orCompletions:
    case TOAIRequests::orEdits:
    case TOAIRequests::orImgGen:
    case TOAIRequests::orImgEdit:
        break;
    default:
        return; // no request of this kind
    }
    // Runs before the body is built, so changes the handler makes to the parameters still go into
    // this request.
    if (OnRequestStart)
        OnRequestStart(*this);
    std::string body;
    QString resource;
    switch (fRequestType) {
    case TOAIRequests::orChat:
        // The model is written into the chat parameters and stays there, so a later change of the
        // engine number has no effect until that field is emptied.
        if (fChat.Engine.isEmpty())
            fChat.Engine = OAIEngineModelID(Engine);
        fChat.CreateChat(body);
        resource = u"completions"_qs;
        break;
    case TOAIRequests::orCompletions:
        if (fCompletions.Engine.isEmpty())
            fCompletions.Engine = OAIEngineModelID(Engine);
        fCompletions.CreateCompletion(body);
        resource = u"completions"_qs;
        break;
    case TOAIRequests::orEdits:
        if (fEdits.Engine.isEmpty())
            fEdits.Engine = OAIEngineModelID(Engine);
        fEdits.CreateEdit(body);
        resource = u"edits"_qs;
        break;
    case TOAIRequests::orImgGen:
        if (fImgGen.Engine.isEmpty())
            fImgGen.Engine = OAIEngineModelID(Engine);
        fImgGen.CreateImageGen(body);
        resource = u"generations"_qs;
        break;
    default:
        break;
    }
    // The edit has no JSON body: Send builds its form directly from the fImgGen fields.
    if (fRequestType == TOAIRequests::orImgEdit) {
        SetRequestType(TOAIRequests::orImgEdit);
        Send("POST", fRoot + u"/v1/images/edits"_qs, std::string(), TBody::ImageEdit);
    } else {
        // Computes the base address anew, since the handler above may have changed the root.
        SetRequestType(fRequestType);
        Send("POST", fBaseAddress + u'/' + resource, body, TBody::Json);
    }
    // Also called after a failed request; the handler has to look at the status or the error text.
    if (OnRequestDone)
        OnRequestDone(*this);
}

// Runs Execute on a worker thread, first blocking until an earlier run has ended. OnError is
// called for exceptions only: a refused connection or an HTTP error ends normally and shows up in
// the status and error text. OnRequestStart and OnRequestDone run on the worker thread.
void TOpenAI::ExecuteAsync(std::function<void(const QString &Message)> OnError,
                           std::function<void()> OnEnd)
{
    if (fAsync.joinable())
        fAsync.join();
    fAsync = std::thread([this, OnError = std::move(OnError), OnEnd = std::move(OnEnd)] {
        QString message;
        bool failed = false;
        try {
            Execute();
        } catch (const std::exception &E) {
            failed = true;
            message = QString::fromUtf8(E.what());
        } catch (...) {
            failed = true;
            message = u"Request failed"_qs;
        }
        // Captures copies and not this, because the queued call may run after the client has been
        // destroyed.
        const auto report = [OnError, OnEnd, failed, message] {
            if (failed && OnError)
                OnError(message);
            if (OnEnd)
                OnEnd();
        };
        // With an application object the report is queued and runs in that object's thread once
        // its event loop gets to it. Without one it runs directly on the worker.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
        else
            report();
    });
}

// Leaves the request type at orEngines, for which GetResult gives an empty text; the ids are read
// with GetNewModelsResult.
void TOpenAI::GetEngines()
{
    SetRequestType(TOAIRequests::orEngines);
    fStatusCode = 0;
    if (OnRequestStart)
        OnRequestStart(*this);
    // Again: the start may have moved the endpoint.
    SetRequestType(TOAIRequests::orEngines);
    Send("GET", fBaseAddress + u"/models"_qs, std::string(), TBody::Json);
    if (OnRequestDone)
        OnRequestDone(*this);
}

bool TOpenAI::Upload(const QString &FileName, TFilePurpose Purpose)
{
    fStatusCode = 0;
    fFile = TFileDescription{0, FileName, Purpose};
    QFile f(FileName);
    // An unreadable file ends the upload before any callback, with the status at 0.
    if (!f.open(QIODevice::ReadOnly)) {
        fErrorMessage = u"Cannot read %1"_qs.arg(QFileInfo(FileName).fileName());
        return false;
    }
    fUploadData = f.readAll();
    SetRequestType(TOAIRequests::orFiles);
    if (OnRequestStart)
        OnRequestStart(*this);
    // Again: the start may have moved the endpoint.
    SetRequestType(TOAIRequests::orFiles);
    Send("POST", fBaseAddress + u"/files"_qs, std::string(), TBody::Upload);
    // Send has handed a copy to the form, so the file need not stay in memory.
    fUploadData.clear();
    if (!IsError()) {
        try {
            const json j = json::parse(fBodyContent.constData(),
                                       fBodyContent.constData() + fBodyContent.size());
            if (j.is_object() && j.contains("id") && j["id"].is_number_integer())
                fFile.Id = j["id"].get<int>();
        } catch (const std::exception &) {
        }
    }
    if (OnRequestDone)
        OnRequestDone(*this);
    return !IsError();
}

namespace
{

// The text without the stop words, its line breaks as LF, runs of blank lines
// as one and no blank lines at its ends.
QString CleanedResult(QString Text, const QStringList &Stop)
{
    // Stop words go first, anywhere in the text, so a line that held nothing else counts as blank
    // below.
    for (const QString &w : Stop)
        if (!w.isEmpty())
            Text.remove(w);
    // The two-character breaks stand first in the pattern so that a pair counts as one break. This
    // matters because the result getters write LF followed by CR: "a\n\rb" becomes two lines, not
    // three.
    static const QRegularExpression breaks(u"\\r\\n|\\n\\r|\\r|\\n"_qs);
    Text.replace(breaks, u"\n"_qs);
    QStringList lines = Text.split(u'\n');
    QStringList kept;
    bool blank = false;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty()) {
            // Only remembers the gap; the blank line is written when another text line follows.
            // Gaps at the start and the end thus vanish: "", "a", "", "", "b", "" becomes "a", "",
            // "b".
            blank = !kept.isEmpty();
            continue;
        }
        if (blank)
            kept << QString();
        blank = false;
        kept << line;
    }
    return kept.join(u'\n');
}

} // namespace

bool TOpenAI::SaveToFile(const QString &FileName) const
{
    QString text;
    GetResult(text);
    const QStringList &stop = fRequestType == TOAIRequests::orChat          ? fChat.Stop
                              : fRequestType == TOAIRequests::orCompletions ? fCompletions.Stop
                                                                            : QStringList();
    text = CleanedResult(text, stop);
    // Without text nothing is written, and an existing file stays as it was.
    if (text.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // keeps the old file and makes commit return false.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

// Performs one request and leaves the outcome in the members. The early exits set only the error
// text; the status then remains at the 0 the callers stored beforehand.
void TOpenAI::Send(const char *Method, const QString &URL, const std::string &Body, TBody Kind)
{
    CURL *curl = static_cast<CURL *>(fCurl);
    if (!curl) {
        fErrorMessage = u"HTTP client cannot be created"_qs;
        return;
    }
    // Clears the options of the previous request but keeps open connections for reuse. It must
    // come before SetCurlWebOptions, whose settings it would wipe.
    curl_easy_reset(curl);
    QString error;
    // Every request, the image edit included, goes through the proxy in force.
    if (!SetCurlWebOptions(curl, URL, fCAFile, fProxy, error)) {
        fErrorMessage = error;
        return;
    }
    // Zeroed so that the code below can tell whether libcurl wrote a detailed message.
    char errorText[CURL_ERROR_SIZE] = {0};
    QByteArray content;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &content);
    curl_slist *headers = nullptr;
    const std::string auth = "Authorization: Bearer " + fAPIKey.toStdString();
    headers = curl_slist_append(headers, auth.c_str());
    const std::string organization = "OpenAI-Organization: " + fOrganization.toStdString();
    if (!fOrganization.isEmpty())
        headers = curl_slist_append(headers, organization.c_str());
    curl_mime *mime = nullptr;
    if (Kind == TBody::Upload) {
        mime = curl_mime_init(curl);
        curl_mimepart *p = curl_mime_addpart(mime);
        curl_mime_name(p, "purpose");
        const QByteArray purpose = OAIFilePurposeNames().value(int(fFile.Purpose)).toUtf8();
        curl_mime_data(p, purpose.constData(), size_t(purpose.size()));
        p = curl_mime_addpart(mime);
        curl_mime_name(p, "file");
        // Only the bare file name goes into the form, not the local path.
        const QByteArray name = QFileInfo(fFile.Filename).fileName().toUtf8();
        curl_mime_filename(p, name.constData());
        curl_mime_data(p, fUploadData.constData(), size_t(fUploadData.size()));
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    }
    if (Kind == TBody::ImageEdit) {
        mime = curl_mime_init(curl);
        const auto field = [&](const char *Name, const QString &Value) {
            curl_mimepart *p = curl_mime_addpart(mime);
            curl_mime_name(p, Name);
            const QByteArray v = Value.toUtf8();
            curl_mime_data(p, v.constData(), size_t(v.size()));
        };
        const auto file = [&](const char *Name, const char *FileName, const QString &Base64) {
            // The image fields hold Base64 text, while the form carries raw bytes. An empty or
            // undecodable value adds no part at all, which is how a missing mask is left out.
            const QByteArray bytes = QByteArray::fromBase64(Base64.toLatin1());
            if (bytes.isEmpty())
                return;
            curl_mimepart *p = curl_mime_addpart(mime);
            curl_mime_name(p, Name);
            curl_mime_filename(p, FileName);
            curl_mime_type(p, "image/png");
            curl_mime_data(p, bytes.constData(), size_t(bytes.size()));
        };
        field("prompt", fImgGen.Promt);
        field("size", QStringLiteral("%1x%2").arg(fImgGen.Width).arg(fImgGen.Height));
        field("n", QString::number(fImgGen.NumberOfImages));
        file("image", "input.png", fImgGen.Image);
        file("mask", "mask.png", fImgGen.Mask);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else {
        // The upload passes through here as well, because this branch belongs to the image edit
        // test alone. agent may go out of scope before the request, since libcurl copies string
        // options.
        const QByteArray agent = fUserAgent.isEmpty() ? QByteArray(kUserAgent) : fUserAgent.toUtf8();
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kReadTimeoutMs);
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Accept-Charset: UTF-8");
        if (Kind == TBody::Upload) {
            // The form sets its own content type.
        } else if (qstrcmp(Method, "POST") == 0) {
            headers = curl_slist_append(headers, "Content-Type: application/json");
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // Has to be set before CURLOPT_COPYPOSTFIELDS, which copies as many bytes as this
            // says; without it libcurl would measure the text with strlen.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(Body.size()));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, Body.c_str());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // Read before the reset below, which clears the information about the transfer.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not copy the header list or the form, so both may be freed only after the
    // transfer.
    curl_slist_free_all(headers);
    if (mime)
        curl_mime_free(mime);
    // Nothing of the request (the key among it) stays in the handle.
    curl_easy_reset(curl);
    if (code != CURLE_OK) {
        // The buffer has details of this failure; the general text for the code is used if it is
        // empty.
        fErrorMessage = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        fStatusCode = int(status);
        return;
    }
    // Any status but 200 empties the body, so no earlier picture can be read as this result.
    if (Kind == TBody::ImageEdit) {
        fStatusCode = int(status);
        fBodyContent = status == 200 ? content : QByteArray();
        return;
    }
    AfterExecute(status, content);
}

// On an error status the previous body stays in fBodyContent. ReadChoices and GetNewModelsResult
// therefore test the status before they parse it.
void TOpenAI::AfterExecute(long Status, const QByteArray &Content)
{
    fStatusCode = int(Status);
    if (Status == 200 || Status == 201) {
        fErrorMessage.clear();
        fBodyContent = Content;
    } else {
        fErrorMessage = OAIErrorText(Content);
    }
}

// Takes error.message from a JSON reply, so {"error":{"message":"Bad size"}} gives "Bad size". If
// the reply is no JSON, or the message is absent or empty, the whole reply is returned, so that a
// proxy's HTML page still tells something.
QString OAIErrorText(const QByteArray &Content)
{
    QString text;
    try {
        const json j = json::parse(Content.constData(), Content.constData() + Content.size());
        text = FromJson(j.at("error").at("message"));
    } catch (const std::exception &) {
    }
    text = text.remove(u"<ctrl99>"_qs).trimmed();
    return text.isEmpty() ? QString::fromUtf8(Content) : text;
}

void TOpenAI::GetResult(QString &Text) const
{
    switch (fRequestType) {
    case TOAIRequests::orImgGen:
        GetImageChoicesResult(Text);
        break;
    case TOAIRequests::orChat:
        GetChatChoicesResult(Text);
        break;
    case TOAIRequests::orEngines:
        // A model list has no text form.
        Text.clear();
        break;
    default:
        GetChoicesResult(Text);
        break;
    }
}

namespace
{
// Puts CR after LF, in this order: "a\nb" becomes "a\n\rb".
QString WithLfCr(QString S)
{
    return S.replace(u'\n', u"\n\r"_qs);
}
} // namespace

template <class F>
void TOpenAI::ReadChoices(QString &Text, const char *Array, F Read, const QString &Sep) const
{
    // Cleared before the status test, so a failed request gives an empty text and not the caller's
    // old one.
    Text.clear();
    if (fStatusCode == 200 || fStatusCode == 201)
        Text = CollectChoices(fBodyContent, Array, Read, Sep);
}

void TOpenAI::GetChatChoicesResult(QString &Text) const
{
    ReadChoices(
        Text, "choices",
        [](const json &c) { return WithLfCr(FromJson(c.at("message").at("content"))); }, QString());
}

void TOpenAI::GetChoicesResult(QString &Text) const
{
    ReadChoices(
        Text, "choices", [](const json &c) { return WithLfCr(FromJson(c.at("text"))); }, QString());
}

void TOpenAI::GetImageChoicesResult(QString &Text) const
{
    ReadChoices(
        Text, "data", [](const json &c) { return FromJson(c.at("b64_json")); }, QString());
}

// Lists the models the service offers beyond the built-in ones, in the order of the reply. If the
// reply has "gpt-5" once and "x-1" twice, the result is just "x-1".
void TOpenAI::GetNewModelsResult(QStringList &Ids) const
{
    Ids.clear();
    if (fStatusCode != 200 && fStatusCode != 201)
        return;
    try {
        const json j =
            json::parse(fBodyContent.constData(), fBodyContent.constData() + fBodyContent.size());
        for (const json &m : j.at("data")) {
            // An entry that is no object or has no id gives an empty id and is skipped, where at()
            // would throw and lose the whole list.
            const QString id =
                m.is_object() && m.contains("id") ? FromJson(m.at("id")).trimmed() : QString();
            // A comma would split the id in the joined lists.
            if (!id.isEmpty() && !id.contains(u',') && !IsKnownModel(id) && !Ids.contains(id))
                Ids << id;
        }
    } catch (const std::exception &) {
        // Gives all or nothing, unlike CollectChoices, which keeps the pieces read before a
        // failure.
        Ids.clear();
    }
}

// Returns links, not image data, with a CR between them when there are several.
void TOpenAI::GetEditImageChoicesResult(QString &Text) const
{
    ReadChoices(
        Text, "data", [](const json &c) { return FromJson(c.at("url")); }, u"\r"_qs);
}

} // namespace bvx
