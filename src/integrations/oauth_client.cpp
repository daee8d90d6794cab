/*
 * Signs a user in through the browser and turns the result into tokens. A start opens a local
 * listener, sends the browser to the sign-in page and waits; the redirect that comes back carries
 * a code, which the token server exchanges for an access token and possibly a refresh token. The
 * waiting state (listener, timer, state, pending verifier) belongs to the client's thread and has
 * no lock, while settings, code, tokens and last error are shared between threads under one mutex.
 * That mutex is not recursive, so callbacks for logging and new tokens run after it is released.
 */
#include "integrations/oauth_client.h"

#include "integrations/directory_http.h"
#include "platform/desktop/launcher.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <openssl/rand.h>

namespace bvx
{

namespace
{

// Random bytes for the PKCE verifier and the state, base64url without padding.
QString RandomToken(int Bytes)
{
    // Whole groups of three bytes become four characters: 24 bytes give 32 characters and 48 bytes
    // give 64, within the 43 to 128 that PKCE allows for a verifier.
    QByteArray b(Bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), Bytes) != 1)
        return {};
    // An empty result means that the random source failed; the caller has to check for it.
    return QString::fromLatin1(
        b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 form of PKCE: the sign-in page sees this hash, and the verifier itself is first sent
// with the token request. A SHA-256 hash of 32 bytes gives 43 characters.
QString Challenge(const QString &Verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Leaves letters, digits, "-", ".", "_" and "~" as they are; a space becomes %20 and "+" becomes
// %2B, so a value cannot break the form or query it is put into.
QByteArray FormValue(const QString &S)
{
    return QUrl::toPercentEncoding(S);
}

// Appends to what is there, so calls build "a=1&b=2" in call order. Name is written unencoded and
// must therefore need no encoding.
void AddField(QByteArray &Form, const char *Name, const QString &Value)
{
    if (!Form.isEmpty())
        Form += '&';
    Form += Name;
    Form += '=';
    Form += FormValue(Value);
}

// Text is escaped for HTML, while Status goes into the status line as given. Content-Length counts
// the bytes of the UTF-8 body, not its characters, so the body is built first.
QByteArray Page(const char *Status, const QString &Text)
{
    const QByteArray body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Brevantix</title></head>"
        "<body><p>" +
        Text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    return QByteArray("HTTP/1.1 ") + Status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
           "close\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A request head larger than this is no browser's redirect.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

} // namespace

TOAuthClient::TOAuthClient(QObject *Parent) : QObject(Parent) {}

// Defined here because the header only forward-declares the server and timer classes, and a
// unique_ptr needs the complete type to delete its object.
TOAuthClient::~TOAuthClient() = default;

void TOAuthClient::SetSettings(const TOAuthSettings &Settings)
{
    Put(fSettings, Settings);
}
TOAuthSettings TOAuthClient::Settings() const
{
    return Get(fSettings);
}
QString TOAuthClient::AuthCode() const
{
    return Get(fAuthCode);
}
QString TOAuthClient::AccToken() const
{
    return Get(fAccToken);
}
QString TOAuthClient::RefreshToken() const
{
    return Get(fRefreshToken);
}
QDateTime TOAuthClient::ExpireDT() const
{
    return Get(fExpireDT);
}
void TOAuthClient::SetAccToken(const QString &Value)
{
    Put(fAccToken, Value);
}
void TOAuthClient::SetRefreshToken(const QString &Value)
{
    Put(fRefreshToken, Value);
}
void TOAuthClient::SetExpireDT(const QDateTime &Value)
{
    Put(fExpireDT, Value);
}
QString TOAuthClient::LastError() const
{
    return Get(fLastError);
}
QString TOAuthClient::RedirectURL() const
{
    return Get(fRedirectURL);
}

void TOAuthClient::SetAuthCode(const QString &Value)
{
    std::lock_guard lock(fMutex);
    fAuthCode = Value;
    fVerifier.clear(); // a code from elsewhere has no verifier of ours
}

void TOAuthClient::ClearTokens()
{
    std::lock_guard lock(fMutex);
    fAuthCode.clear();
    fAccToken.clear();
    fRefreshToken.clear();
    fVerifier.clear();
}

// The lock ends before the logging, since OnLog may ask for LastError, which takes the same mutex.
void TOAuthClient::SetError(const QString &Text)
{
    {
        std::lock_guard lock(fMutex);
        fLastError = Text;
    }
    LogLine(QStringLiteral("Sign-in: ") + Text);
}

void TOAuthClient::LogLine(const QString &Text) const
{
    if (OnLog)
        OnLog(Text);
}

bool TOAuthClient::Waiting() const
{
    return fListener != nullptr;
}

// From another thread the call only queues the work and returns at once, so a failure shows up
// later in LastError. The client's thread must run an event loop for it to happen.
void TOAuthClient::StartAuthorization()
{
    if (QThread::currentThread() == thread())
        StartOnOwnThread();
    else
        QMetaObject::invokeMethod(
            this, [this] { StartOnOwnThread(); }, Qt::QueuedConnection);
}

void TOAuthClient::CancelAuthorization()
{
    if (QThread::currentThread() == thread())
        CancelOnOwnThread();
    else
        QMetaObject::invokeMethod(
            this, [this] { CancelOnOwnThread(); }, Qt::QueuedConnection);
}

void TOAuthClient::CancelOnOwnThread()
{
    if (fListener)
        LogLine(QStringLiteral("Sign-in: waiting sign-in ended"));
    EndWaiting();
}

// Safe to call in a half-started state, as each member is tested first. fRedirectURL stays,
// because the code exchange that follows must name the same address.
void TOAuthClient::EndWaiting()
{
    if (fListener)
        fListener->close();
    // Deleted later: this may run inside one of the listener's own signals.
    if (fListener)
        fListener.release()->deleteLater();
    // The timer's own timeout handler also comes through here, so it too is deleted later.
    if (fTimeout)
        fTimeout.release()->deleteLater();
    fState.clear();
    fPendingVerifier.clear();
}

void TOAuthClient::StartOnOwnThread()
{
    if (fListener)
        return; // the page of the waiting sign-in is open already
    const TOAuthSettings s = Settings();
    if (!IsSecureURL(s.AuthorizeURL) || !IsSecureURL(s.TokenURL)) {
        SetError(QStringLiteral("the sign-in addresses must be https addresses"));
        return;
    }
    // Both values are made anew for each sign-in. The state ties the redirect to this sign-in, the
    // verifier ties the code to this client.
    fState = RandomToken(24);
    fPendingVerifier = RandomToken(48);
    if (fState.isEmpty() || fPendingVerifier.isEmpty()) {
        SetError(QStringLiteral("no random numbers for the sign-in"));
        EndWaiting();
        return;
    }
    fListener = std::make_unique<QTcpServer>();
    // The port is clamped before the cast, so 70000 becomes 65535 and -1 becomes 0, which lets the
    // system choose a free port.
    if (!fListener->listen(QHostAddress::LocalHost, quint16(qBound(0, s.RedirectPort, 65535)))) {
        SetError(QStringLiteral("cannot listen on port %1: %2")
                     .arg(s.RedirectPort)
                     .arg(fListener->errorString()));
        EndWaiting();
        return;
    }
    connect(fListener.get(), &QTcpServer::newConnection, this, &TOAuthClient::NewConnection);
    const QString redirect =
        QStringLiteral("http://%1:%2/callback").arg(s.RedirectHost).arg(fListener->serverPort());
    {
        std::lock_guard lock(fMutex);
        fRedirectURL = redirect;
    }
    fTimeout = std::make_unique<QTimer>();
    fTimeout->setSingleShot(true);
    connect(fTimeout.get(), &QTimer::timeout, this, [this] {
        SetError(QStringLiteral("no answer from the browser in time"));
        EndWaiting();
    });
    fTimeout->start(s.SignInTimeoutMs);

    QUrl url(s.AuthorizeURL);
    // Starts from the query already in the configured address, so parameters given there are kept.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("client_id"), s.ClientId);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    q.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("query"));
    q.addQueryItem(QStringLiteral("scope"), s.Scope);
    q.addQueryItem(QStringLiteral("state"), fState);
    q.addQueryItem(QStringLiteral("code_challenge"), Challenge(fPendingVerifier));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Encoded fully: a "+" or "&" in a value must reach the server as itself.
    QString query;
    // A scope "a b+c" goes out as "a%20b%2Bc".
    for (const auto &[k, v] : q.queryItems(QUrl::FullyDecoded))
        query += (query.isEmpty() ? QString() : QStringLiteral("&")) +
                 QString::fromLatin1(FormValue(k)) + u'=' + QString::fromLatin1(FormValue(v));
    url.setQuery(query, QUrl::StrictMode);

    // OpenInBrowser has already set the error; what is left is to close the listener and stop the
    // timer.
    if (!OpenInBrowser(url.toString(QUrl::FullyEncoded))) {
        EndWaiting();
        return;
    }
    LogLine(QStringLiteral("Sign-in page opened; waiting for the browser on port %1")
                .arg(fListener->serverPort()));
}

bool TOAuthClient::OpenInBrowser(const QString &URL)
{
    // The browser command is a program and its fixed arguments, never a shell line.
    QStringList command = SplitCommandLine(Settings().BrowserCommand);
    if (command.isEmpty()) {
        SetError(QStringLiteral("no browser command"));
        return false;
    }
    const QString program = command.takeFirst();
    if (!desktop::SpawnDetached(program, command << URL).Started()) {
        SetError(QStringLiteral("the browser did not start (%1)").arg(program));
        return false;
    }
    return true;
}

void TOAuthClient::NewConnection()
{
    // One signal can stand for several connections, so the queue is emptied here.
    while (fListener && fListener->hasPendingConnections()) {
        QTcpSocket *socket = fListener->nextPendingConnection();
        // The answer page outlives the listener, which goes with the redirect.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Runs once per arriving piece of data, so one request may enter the handler several
        // times.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { HandleRedirect(socket); });
    }
}

// Collects the request head in a property of the socket until the blank line arrives, then checks
// path and state before it touches the waiting sign-in. Each refusal closes just that connection.
void TOAuthClient::HandleRedirect(QTcpSocket *Socket)
{
    QByteArray head = Socket->property("bvxHead").toByteArray() + Socket->readAll();
    if (head.size() > kMaxRequestHead) {
        Socket->write(
            Page("431 Request Header Fields Too Large", QStringLiteral("Request refused.")));
        Socket->disconnectFromHost();
        return;
    }
    if (!head.contains("\r\n\r\n")) {
        Socket->setProperty("bvxHead", head);
        return;
    }
    Socket->setProperty("bvxHead", QByteArray());
    // "GET /callback?code=a&state=b HTTP/1.1" splits into three parts; the middle one gets a
    // made-up host so that QUrl can separate path and query.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target =
        requestLine.size() == 3 && requestLine[0] == "GET"
            ? QUrl(QStringLiteral("http://localhost") + QString::fromLatin1(requestLine[1]))
            : QUrl();
    // Browsers also ask for things like an icon; those get a 404 and the sign-in goes on waiting.
    if (!target.isValid() || target.path() != QLatin1String("/callback")) {
        Socket->write(Page("404 Not Found", QStringLiteral("Not found.")));
        Socket->disconnectFromHost();
        return;
    }
    const QUrlQuery q(target);
    // Only the redirect of this sign-in counts; anything else leaves it waiting.
    if (fState.isEmpty() ||
        q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != fState) {
        LogLine(QStringLiteral("Sign-in: a redirect with a foreign state was refused"));
        Socket->write(Page("400 Bad Request",
                           QStringLiteral("This sign-in answer does not belong to Brevantix.")));
        Socket->disconnectFromHost();
        return;
    }
    const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString error = q.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    // Copied first, because EndWaiting clears it.
    const QString verifier = fPendingVerifier;
    EndWaiting(); // one redirect per sign-in
    if (code.isEmpty()) {
        SetError(QStringLiteral("the sign-in was not completed") +
                 (error.isEmpty() ? QString() : QStringLiteral(" (") + error.left(100) + u')'));
        Socket->write(Page(
            "200 OK", QStringLiteral("The sign-in was not completed. You can close this page.")));
        Socket->disconnectFromHost();
        return;
    }
    {
        // Code and verifier change under one lock, so a grant on another thread cannot pair a new
        // code with an old verifier.
        std::lock_guard lock(fMutex);
        fAuthCode = code;
        fVerifier = verifier;
        fAccToken.clear();
    }
    LogLine(QStringLiteral("Sign-in: code received"));
    // The exchange runs before the page is written, so that the page can tell its result; the
    // browser waits meanwhile.
    const bool ok = GrantAuthToken();
    Socket->write(Page(
        "200 OK", ok ? QStringLiteral("You are signed in to Brevantix. You can close this page.")
                     : QStringLiteral("The sign-in failed. You can close this page.")));
    Socket->disconnectFromHost();
}

bool TOAuthClient::GrantAuthToken()
{
    QByteArray form;
    QString verifier, redirect;
    TOAuthSettings s;
    {
        // Reads the fields directly, as the getters would lock the same mutex again. The block
        // ends before Grant, which locks for itself.
        std::lock_guard lock(fMutex);
        s = fSettings;
        AddField(form, "grant_type", QStringLiteral("authorization_code"));
        AddField(form, "code", fAuthCode);
        verifier = fVerifier;
        redirect =
            fRedirectURL.isEmpty()
                ? QStringLiteral("http://%1:%2/callback").arg(s.RedirectHost).arg(s.RedirectPort)
                : fRedirectURL;
    }
    AddField(form, "redirect_uri", redirect);
    if (!verifier.isEmpty())
        AddField(form, "code_verifier", verifier);
    return Grant(form);
}

bool TOAuthClient::GrantRefresh()
{
    QByteArray form;
    {
        std::lock_guard lock(fMutex);
        AddField(form, "grant_type", QStringLiteral("refresh_token"));
        AddField(form, "refresh_token", fRefreshToken);
    }
    return Grant(form);
}

TTokenAnswer ReadTokenAnswer(const QByteArray &Body)
{
    TTokenAnswer a;
    // Parsing without exceptions: broken JSON gives a value that is no object, and the caller gets
    // empty tokens.
    const auto json = nlohmann::json::parse(Body.constData(), Body.constData() + Body.size(), nullptr, false);
    if (!json.is_object())
        return a;
    // A missing field and one that is not a string both read as empty, since get would throw on
    // the wrong type.
    const auto text = [&](const char *Name) {
        const auto it = json.find(Name);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
    };
    a.Access = text("access_token");
    a.Refresh = text("refresh_token");
    a.Error = text("error");
    const auto e = json.find("expires_in");
    if (e != json.end()) {
        // A lifetime beyond any real token's is taken as the longest one, so
        // that the date it gives stays a date; text that is no number is 0.
        if (e->is_number_unsigned())
            a.ExpiresIn = e->get<quint64>() > quint64(kMaxTokenLifetime) ? kMaxTokenLifetime
                                                                          : qint64(e->get<quint64>());
        else if (e->is_number_integer())
            a.ExpiresIn = std::clamp<qint64>(e->get<qint64>(), 0, kMaxTokenLifetime);
        else if (e->is_string())
            a.ExpiresIn = std::clamp<qint64>(QString::fromStdString(e->get<std::string>()).toLongLong(), 0,
                                             kMaxTokenLifetime);
    }
    return a;
}

// Shared end of both grants: adds the client's fields, posts the form and stores the answer. On
// failure the stored tokens stay as they were and LastError tells why.
bool TOAuthClient::Grant(const QByteArray &Fields)
{
    const TOAuthSettings s = Settings();
    QByteArray form = Fields;
    AddField(form, "client_id", s.ClientId);
    if (!s.ClientSecret.isEmpty())
        AddField(form, "client_secret", s.ClientSecret);
    AddField(form, "scope", s.Scope);
    if (!IsSecureURL(s.TokenURL)) {
        SetError(QStringLiteral("the token address must be an https address"));
        return false;
    }
    TDirectoryRequest r;
    r.Method = "POST";
    r.URL = s.TokenURL;
    r.ContentType = "application/x-www-form-urlencoded";
    r.Body = form;
    r.Headers << "Accept: application/json";
    r.CAFile = s.CAFile;
    const TDirectoryReply reply = DirectoryRequest(r);
    form.fill('\0');
    if (!reply.Sent) {
        SetError(QStringLiteral("token request failed: ") + reply.Error);
        return false;
    }
    const TTokenAnswer answer = ReadTokenAnswer(reply.Body);
    // A success status without an access token counts as a refusal too.
    if (!reply.Success() || answer.Access.isEmpty()) {
        // The server's error code only: its description may quote what was sent.
        SetError(QStringLiteral("token request refused: HTTP %1%2")
                     .arg(reply.Status)
                     .arg(answer.Error.isEmpty() ? QString() : QStringLiteral(" ") + answer.Error.left(100)));
        return false;
    }
    const QString &access = answer.Access, &refresh = answer.Refresh;
    const qint64 expiresIn = answer.ExpiresIn;
    {
        std::lock_guard lock(fMutex);
        fAccToken = access;
        // A server may leave out the refresh token when the old one stays valid, so an empty one
        // must not overwrite it.
        if (!refresh.isEmpty())
            fRefreshToken = refresh;
        // With 3600 seconds, a grant at 12:00 expires at 13:00. Now runs under the lock, so a
        // replacement clock must not call the client's getters.
        fExpireDT = Now().addSecs(expiresIn);
        fLastError.clear();
    }
    LogLine(QStringLiteral("Sign-in: new access token"));
    // Called without the lock and after the fields are set, so the handler can read the new
    // tokens.
    if (OnNewToken)
        OnNewToken();
    return true;
}

} // namespace bvx
