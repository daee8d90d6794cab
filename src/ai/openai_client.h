#pragma once
// The client of the OpenAI-style web API: four request-body builders and a
// synchronous client that sends one request of the chosen kind on the
// calling thread and keeps its answer until the next request.

#include "foundation/http_options.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <thread>

namespace bvx
{

enum class TOAIRequests : unsigned char {
    orNone,
    rAuth,
    orEngines,
    orCompletions,
    orChat,
    orImgGen,
    orImgEdit,
    orSearch,
    rClassifications,
    orEdits,
    orFiles,
    orFinetunes
};

using TOAIEngine = unsigned char;

// What an uploaded file is for; its wire text is in OAIFilePurposeNames.
enum class TFilePurpose : unsigned char { fpEdit, fpSearch, fpClassification, fpFineTune };
const QStringList &OAIFilePurposeNames();

struct TFileDescription {
    int Id = 0;
    QString Filename;
    TFilePurpose Purpose = TFilePurpose::fpEdit;
};

// The known chat models (same index in both).
const QStringList &OAIModelIDs();
const QStringList &OAIModelNames();
QString OAIEngineModelID(TOAIEngine Engine);
// The display name of a model id: "-" becomes a blank, "gpt" in any case
// "GPT", and every letter after a blank is upper-cased.
QString OAIModelDisplayName(const QString &Id);

struct TChatMessage {
    QString Role;
    QString Content;
    QString ContentType;
};

// A float of a builder as the body sends it: its shortest decimal, or that
// truncated to two decimals.
double OAIFloat(float V);
double OAITwoDecimals(float V);

class TChatCompletions
{
public:
    QString Engine;
    int MaxTokens = 0;
    float SamplingTemperature = 0.5f; // kept, never sent
    float TopP = 1.0f;
    int NumberOfCompletions = 1;
    QStringList Stop;
    float FrequencyPenalty = 0;
    float PresencePenalty = 0; // kept, never sent
    int LogProbabilities = -1;
    QString User;
    bool ImageDetailHigh = true;

    void SetUserMessage(const QString &Value);
    QString UserMessage() const;
    void SetImageData(const QString &Value);
    QString ImageData() const;
    void AddMessage(const QString &Value, const QString &Role, const QString &AType);
    void ResetMessages() { fMessages.clear(); }
    const QList<TChatMessage> &Messages() const { return fMessages; }
    void SetMessages(QList<TChatMessage> M) { fMessages = std::move(M); }
    void AddStringParameter(const QString &Name, const QString &Value);
    void CreateChat(std::string &ABody) const;

private:
    QList<TChatMessage> fMessages;
    QList<QPair<QString, QString>> fUserParameters;
};

class TCompletions
{
public:
    QString Engine;
    QString Prompt;
    int MaxTokens = 16;
    float SamplingTemperature = 0.5f;
    float TopP = 1.0f;
    int NumberOfCompletions = 1;
    int LogProbabilities = -1;
    QStringList Stop;
    float FrequencyPenalty = 0;
    float PresencePenalty = 0;
    QString User;

    void AddStringParameter(const QString &Name, const QString &Value);
    void CreateCompletion(std::string &ABody) const;

private:
    QList<QPair<QString, QString>> fUserParameters;
};

class TEdits
{
public:
    QString Engine;
    QString Input;
    QString Instruction;
    float SamplingTemperature = 0.5f;
    float TopP = 1.0f;
    int NumberOfCompletions = 1;

    void AddStringParameter(const QString &Name, const QString &Value);
    void CreateEdit(std::string &ABody) const;

private:
    QList<QPair<QString, QString>> fUserParameters;
};

class TImageGenerator
{
public:
    QString Engine;
    QString Promt;
    int NumberOfImages = 1;
    bool ImageDetailHigh = true;
    QString Style = QStringLiteral("natural");
    int Width = 1024;
    int Height = 1024;
    QString User;
    QString Image; // Base64 of the source image of an edit
    QString Mask;

    void CreateImageGen(std::string &ABody) const;
};

// Splits S at every Sep; no item for an empty S nor for an empty last piece.
QStringList SplitAtSeparator(const QString &S, QChar Sep);

class TOpenAI
{
public:
    explicit TOpenAI(const QString &AAPIKey = QString());
    ~TOpenAI();
    TOpenAI(const TOpenAI &) = delete;
    TOpenAI &operator=(const TOpenAI &) = delete;

    // The service root, "https://host" without a trailing "/".
    void SetEndpoint(const QString &Root) { fRoot = Root; }
    QString Endpoint() const { return fRoot; }
    // Sent as the organization header when not empty; line breaks and other
    // control characters are dropped, so it stays one header.
    void SetOrganization(const QString &Value);
    QString Organization() const { return fOrganization; }
    void SetCAFile(const QString &File) { fCAFile = File; }
    // The user agent sent; empty: the client's own.
    void SetUserAgent(const QString &Value) { fUserAgent = Value; }
    void SetProxy(const TProxySettings &Proxy) { fProxy = Proxy; }
    void SetRequestType(TOAIRequests Value);
    TOAIRequests RequestType() const { return fRequestType; }
    void SetAPIKey(const QString &Value) { fAPIKey = Value; }
    bool HasAPIKey() const { return !fAPIKey.isEmpty(); }
    // The address requests of the current kind go to.
    QString BaseAddress() const { return fBaseAddress; }

    static bool IsKnownModel(const QString &AModel);

    void Execute();
    // Execute on a thread of its own. OnError gets the message of an
    // exception that ends it; OnEnd runs in every case, after OnError. Both
    // are called on the main thread. A request still running is waited for
    // first; the client must not be used until OnEnd ran.
    void ExecuteAsync(std::function<void(const QString &Message)> OnError,
                      std::function<void()> OnEnd);
    void GetEngines();
    // Sends a file as multipart form with its purpose; the answer is read as
    // for the JSON requests. The description of the file sent is kept.
    bool Upload(const QString &FileName, TFilePurpose Purpose);
    const TFileDescription &FileDescription() const { return fFile; }
    // Writes the answer of the current kind to FileName as UTF-8: without the
    // stop words of its request, runs of blank lines as one, no blank lines
    // at its ends. False when there is no answer or the file cannot be written.
    bool SaveToFile(const QString &FileName) const;
    void GetResult(QString &Text) const;
    void GetChatChoicesResult(QString &Text) const;
    void GetChoicesResult(QString &Text) const;
    void GetImageChoicesResult(QString &Text) const;
    void GetEditImageChoicesResult(QString &Text) const;
    // After GetEngines: the ids of the model list that the table lacks, in
    // the service's order, each once; empty unless the request succeeded.
    void GetNewModelsResult(QStringList &Ids) const;

    bool IsError() const
    {
        return !fErrorMessage.isEmpty() || (fStatusCode != 200 && fStatusCode != 201);
    }
    QString ErrorMessage() const { return fErrorMessage; }
    int StatusCode() const { return fStatusCode; }
    QByteArray BodyContent() const { return fBodyContent; }
    // Takes the server's answer to the current request: its status and body
    // (an error answer gives the message the user sees).
    void AfterExecute(long Status, const QByteArray &Content);

    TChatCompletions &Chat() { return fChat; }
    TCompletions &Completions() { return fCompletions; }
    TEdits &Edits() { return fEdits; }
    TImageGenerator &ImgGen() { return fImgGen; }
    TOAIEngine Engine = 0;

    // Raised on the requesting thread before a request is prepared and after
    // its answer was read; a kind that sends nothing raises neither.
    std::function<void(TOpenAI &Sender)> OnRequestStart;
    std::function<void(TOpenAI &Sender)> OnRequestDone;

private:
    enum class TBody { Json, ImageEdit, Upload };
    void Send(const char *Method, const QString &URL, const std::string &Body, TBody Kind);
    // The pieces of the answer's Array read by Read, joined by Sep; empty
    // unless the request succeeded.
    template <class F>
    void ReadChoices(QString &Text, const char *Array, F Read, const QString &Sep) const;

    void *fCurl = nullptr;
    QString fRoot = QStringLiteral("https://api.openai.com");
    QString fOrganization;
    QString fCAFile;
    QString fUserAgent;
    TProxySettings fProxy;
    QString fBaseAddress;
    QString fErrorMessage;
    QByteArray fBodyContent;
    TOAIRequests fRequestType = TOAIRequests::orNone;
    QString fAPIKey;
    int fStatusCode = 0;
    TChatCompletions fChat;
    TCompletions fCompletions;
    TEdits fEdits;
    TImageGenerator fImgGen;
    TFileDescription fFile;
    QByteArray fUploadData;
    std::thread fAsync;
};

// The error text of a failed reply: the service's "error"/"message" without
// "<ctrl99>" markers, else the whole content.
QString OAIErrorText(const QByteArray &Content);

} // namespace bvx
