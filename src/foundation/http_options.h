#pragma once
// The one HTTP client core of the program, over libcurl, and what every web
// request shares: the program-wide proxy state (filled from the settings on
// every load, read before every request), the TLS rules (TLS 1.2 or later,
// peer and host verified, an optional CA file) and log-safe addresses.
//
// WebRequest runs one GET or POST on the calling thread, into memory or into
// a device, with extra headers, a progress callback, the final status code
// and the final response's headers (for example Retry-After).

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>

class QIODevice;

namespace bvx
{

struct TProxySettings {
    QString Address; // empty: no proxy
    int Port = 0;
    QString User;
    QString Password;
};

// Proxy modes of the settings (General/DoProxy).
enum TProxyMode { pmNoProxy = 0, pmConfigured = 1, pmSystem = 2 };

// Stores the proxy mode and the configured proxy; guarded by a mutex, so
// worker threads may read while the main thread loads the settings.
void SetProxyState(int Mode, const TProxySettings &Configured);
int ProxyStateMode();
// The proxy in force now by the stored mode: none (port 80) for mode 0, the
// desktop's (GetSystemProxy, no login) for mode 2, the configured one else.
TProxySettings UpdateProxySettings();
// The same; the name the text engines use.
TProxySettings ProgramProxy();

// The desktop's proxy for plain web addresses, asked of libproxy and read
// from its "http=host:port;…" form (ParseProxyServerText). Host empty and
// port 0 when there is none. User and Password are always cleared.
void GetSystemProxy(QString &Host, int &Port, QString &User, QString &Password);
// Reads a proxy list such as "http=proxy:3128;https=…" or "proxy:8080": the
// http entry when there is one, host before the first ":", port behind it;
// no ":" gives port 0; a port that is no number gives no host and port 0.
void ParseProxyServerText(const QString &Text, QString &Host, int &Port);
// The proxy of the environment variables (https_proxy, HTTPS_PROXY,
// http_proxy, HTTP_PROXY, all_proxy, ALL_PROXY, the first set) as
// [scheme://][user[:password]@]host[:port]; none when unset or unreadable.
TProxySettings SystemProxy();

// Whether URL is plain http to this computer.
bool IsLoopbackHTTP(const QString &URL);

// A web address with "user:password@" replaced by "***@" for log lines and
// error texts.
QString MaskURLCredentials(const QString &Text);

// How the proxy login is offered: pre-emptive Basic, or any scheme the proxy
// asks for (NTLM, Digest, Negotiate, Basic) once it challenges.
enum class TProxyAuth { Basic, Any };

struct TWebRequest {
    QString URL;
    bool Post = false;
    QByteArray PostData;                  // sent as it is
    QByteArray PostContentType;           // empty: application/x-www-form-urlencoded
    QList<QByteArray> Headers;            // extra "Name: value" lines
    // Address empty: no proxy at all, not even one of the environment.
    TProxySettings Proxy;
    TProxyAuth ProxyAuth = TProxyAuth::Basic; // the login is used only when user and password are set
    QString ServerUser, ServerPassword;   // pre-emptive Basic to the server, when the user is set
    QString UserAgent;
    QString CAFile;                       // certificate bundle; empty: the system store
    // Plain http only to this computer (what may carry secrets).
    bool SecureOnly = false;
    long ConnectTimeout = 30;             // seconds
    long LowSpeedTime = 60;               // seconds below 1 byte/s before the transfer is abandoned
    long MaxRedirects = 5;                // never from https to http
    bool FailOnHttpError = true;          // a status of 400 or more fails the request
    qint64 MaxBody = 0;                   // bodies above this many bytes are cut there (0: no limit)
    QIODevice *Output = nullptr;          // the body goes there instead of TWebResponse::Data
    const std::atomic<bool> *Abort = nullptr; // set by another thread to end the transfer
    std::function<void()> OnHeaders;      // once, when the final response's body begins or ends
    std::function<void(qint64 Received, qint64 Total)> OnProgress; // when more bytes came in
};

struct TWebResponse {
    bool Ok = false;
    long Status = 0;          // of the final response; 0 when none came
    QByteArray Data;          // the body, unless it went to Output
    QString Error;            // credentials masked
    QByteArray ContentType;   // of the final response, lower case
    bool Truncated = false;   // the body was cut at MaxBody
    QList<std::pair<QByteArray, QByteArray>> Headers; // of the final response, names lower case
    // The value of a header of the final response, empty when missing.
    QByteArray Header(const QByteArray &Name) const;
};

TWebResponse WebRequest(const TWebRequest &Request);

// Sets on a libcurl easy handle: http and https only (plain http only to
// loopback), TLS 1.2 or later with peer and host verified, CAFile when not
// empty, the proxy (basic authentication) or none; no proxy for loopback.
// False, with Error, when the address may not be used.
bool SetCurlWebOptions(void *Curl, const QString &URL, const QString &CAFile, const TProxySettings &Proxy,
                       QString &Error);

// Initialises libcurl once per process.
void CurlGlobalInit();

} // namespace bvx
