#pragma once
// The program's own OAuth 2.0 client for the directory sign-in: the
// authorization-code grant with PKCE (S256) through the system browser and
// a one-shot listener on 127.0.0.1, and the token and refresh grants as form
// POSTs. Tokens, the code and the client secret are never logged and never
// part of an error text.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace bvx
{

struct TOAuthSettings {
    QString AuthorizeURL; // https only
    QString TokenURL;     // https only
    QString ClientId;
    QString ClientSecret; // sent with the grants when not empty
    QString Scope;
    QString RedirectHost =
        QStringLiteral("localhost"); // in the redirect address; the listener is on 127.0.0.1
    int RedirectPort = 8080;         // 0: any free port
    // The program that opens the sign-in page; the address is its last argument.
    QString BrowserCommand = QStringLiteral("xdg-open");
    QString CAFile; // extra certificate authorities for the token address
    int SignInTimeoutMs = 5 * 60 * 1000;
};

// The token server's answer: the tokens, their lifetime in seconds (3600
// when it names none) and the error code of a refusal.
struct TTokenAnswer {
    QString Access, Refresh, Error;
    qint64 ExpiresIn = 3600;
};
// The longest lifetime taken from an answer: ten years.
constexpr qint64 kMaxTokenLifetime = 10LL * 366 * 24 * 3600;
TTokenAnswer ReadTokenAnswer(const QByteArray &Body);

class TOAuthClient : public QObject
{
    Q_OBJECT
public:
    explicit TOAuthClient(QObject *Parent = nullptr);
    ~TOAuthClient() override;

    void SetSettings(const TOAuthSettings &Settings);
    TOAuthSettings Settings() const;

    // Opens the sign-in page in the browser and waits for its one redirect;
    // the code it brings is exchanged for tokens at once. From any thread:
    // the work is done on the client's thread. Nothing happens while an
    // earlier sign-in still waits.
    void StartAuthorization();
    // Ends a waiting sign-in (from any thread).
    void CancelAuthorization();
    // Whether a sign-in waits for its redirect (the client's thread).
    bool Waiting() const;
    // The redirect address of the waiting sign-in.
    QString RedirectURL() const;

    // Opens URL with the browser command; false (said in LastError) when it did not start.
    bool OpenInBrowser(const QString &URL);

    // The grants, on the calling thread; true when a new access token came.
    bool GrantAuthToken();
    bool GrantRefresh();

    QString AuthCode() const;
    QString AccToken() const;
    QString RefreshToken() const;
    QDateTime ExpireDT() const;
    void SetAuthCode(const QString &Value);
    void SetAccToken(const QString &Value);
    void SetRefreshToken(const QString &Value);
    void SetExpireDT(const QDateTime &Value);
    // Empties code and tokens.
    void ClearTokens();
    // What the last failed step said (no secret in it).
    QString LastError() const;

    // The clock of ExpireDT.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Raised on the thread of the grant when a new access token came.
    std::function<void()> OnNewToken;
    // Progress and failures for the debug log, never with a secret.
    std::function<void(const QString &)> OnLog;

private:
    void StartOnOwnThread();
    void CancelOnOwnThread();
    void NewConnection();
    void HandleRedirect(QTcpSocket *Socket);
    void EndWaiting();
    bool Grant(const QByteArray &Form);
    void SetError(const QString &Text);
    void LogLine(const QString &Text) const;
    template <class T> T Get(const T &Field) const
    {
        std::lock_guard lock(fMutex);
        return Field;
    }
    template <class T> void Put(T &Field, const T &Value)
    {
        std::lock_guard lock(fMutex);
        Field = Value;
    }

    mutable std::mutex fMutex; // guards what the grants and readers share
    TOAuthSettings fSettings;
    QString fAuthCode, fAccToken, fRefreshToken, fLastError;
    QDateTime fExpireDT;
    QString fVerifier; // PKCE verifier of the code in fAuthCode, when this client asked for it
    QString fRedirectURL;

    // The waiting sign-in (client's thread only).
    std::unique_ptr<QTcpServer> fListener;
    std::unique_ptr<QTimer> fTimeout;
    QString fState, fPendingVerifier;
};

} // namespace bvx
