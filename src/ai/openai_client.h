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

#include <string>

namespace bvx
{

enum class TOAIRequests : unsigned char {
    orNone, rAuth, orEngines, orCompletions, orChat, orImgGen, orImgEdit, orSearch, rClassifications, orEdits,
    orFiles, orFinetunes
};

using TOAIEngine = unsigned char;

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
    void SetRoot(const QString &Root) { fRoot = Root; }
    QString Root() const { return fRoot; }
    void SetCAFile(const QString &File) { fCAFile = File; }
    void SetProxy(const TProxySettings &Proxy) { fProxy = Proxy; }
    void SetRequestType(TOAIRequests Value);
    TOAIRequests RequestType() const { return fRequestType; }
    void SetAPIKey(const QString &Value) { fAPIKey = Value; }
    bool HasAPIKey() const { return !fAPIKey.isEmpty(); }
    // The address requests of the current kind go to.
    QString BaseAddress() const { return fBaseAddress; }

    static bool IsKnownModel(const QString &AModel);

    void Execute();
    void GetEngines();
    void GetResult(QString &Text) const;
    void GetChatChoicesResult(QString &Text) const;
    void GetChoicesResult(QString &Text) const;
    void GetImageChoicesResult(QString &Text) const;
    void GetEditImageChoicesResult(QString &Text) const;
    // After GetEngines: the ids of the model list that the table lacks, in
    // the service's order, each once; empty unless the request succeeded.
    void GetNewModelsResult(QStringList &Ids) const;

    bool IsError() const { return !fErrorMessage.isEmpty() || (fStatusCode != 200 && fStatusCode != 201); }
    QString ErrorMessage() const { return fErrorMessage; }
    int StatusCode() const { return fStatusCode; }
    QByteArray BodyContent() const { return fBodyContent; }

    TChatCompletions &Chat() { return fChat; }
    TCompletions &Completions() { return fCompletions; }
    TImageGenerator &ImgGen() { return fImgGen; }
    TOAIEngine Engine = 0;

private:
    void Send(const char *Method, const QString &URL, const std::string &Body, bool Multipart);
    void AfterExecute(long Status, const QByteArray &Content);
    // The pieces of the answer's Array read by Read, joined by Sep; empty
    // unless the request succeeded.
    template <class F> void ReadChoices(QString &Text, const char *Array, F Read, const QString &Sep) const;

    void *fCurl = nullptr;
    QString fRoot = QStringLiteral("https://api.openai.com");
    QString fCAFile;
    TProxySettings fProxy;
    QString fBaseAddress;
    QString fErrorMessage;
    QByteArray fBodyContent;
    TOAIRequests fRequestType = TOAIRequests::orNone;
    QString fAPIKey;
    int fStatusCode = 0;
    TChatCompletions fChat;
    TCompletions fCompletions;
    TImageGenerator fImgGen;
};

// The error text of a failed reply: the service's "error"/"message" without
// "<ctrl99>" markers, else the whole content.
QString OAIErrorText(const QByteArray &Content);

} // namespace bvx
