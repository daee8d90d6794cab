/*
 * Runs blocking web transfers over libcurl and works out which proxy applies to them. WebRequest
 * refuses unsuitable addresses, sets up a fresh handle and gives its callbacks a TTransfer on its
 * own stack: OnHeader collects headers, OnData stores the body and OnProgress watches for an
 * abort. Once the transfer ends, what they gathered becomes the response. WebRequest does not
 * consult the stored proxy state; the caller fills in the request's proxy, for instance from
 * UpdateProxySettings. SetCurlWebOptions applies the shared TLS and proxy rules to a handle that
 * its caller owns and runs.
 */
#include "foundation/http_options.h"

#include "foundation/locked_value.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>
#include <proxy.h>

#include <mutex>

namespace bvx
{

namespace
{

// Mode and proxy are stored and copied as one value, so a reader cannot pair the mode of one
// settings load with the proxy of another.
struct TProxyState {
    int Mode = pmNoProxy;
    TProxySettings Configured;
};

TLockedValue<TProxyState> &ProxyState()
{
    static TLockedValue<TProxyState> p;
    return p;
}

// TLS 1.2 or later, peer and host verified, the CA file when given.
void SetTLSOptions(CURL *curl, const QByteArray &CAFile)
{
    // This sets the lowest version accepted, so newer ones remain possible. The long casts and L
    // suffixes matter because curl_easy_setopt is variadic and does not convert its arguments.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate name matches the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, CAFile.constData());
}

// The byte forms of a proxy, kept alive while the handle uses them.
struct TProxyBytes {
    QByteArray Address, User, Password;
    explicit TProxyBytes(const TProxySettings &p)
        : Address(p.Address.toUtf8()), User(p.User.toUtf8()), Password(p.Password.toUtf8())
    {
    }
};

// The proxy with its login, or none at all (also none of the environment).
void SetProxyOptions(CURL *curl, const TProxyBytes &p, int Port, TProxyAuth Auth)
{
    if (p.Address.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, p.Address.constData());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // Port 0 means not given and leaves the choice to libcurl.
    if (Port > 0)
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(Port));
    if (!p.User.isEmpty() && !p.Password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(Auth == TProxyAuth::Any ? CURLAUTH_ANY : CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, p.User.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, p.Password.constData());
    }
}

// State of a single transfer, shared by the callbacks. It holds plain pointers to the request and
// the response, so both must outlive curl_easy_perform.
struct TTransfer {
    const TWebRequest *Request = nullptr;
    TWebResponse *Response = nullptr;
    QList<std::pair<QByteArray, QByteArray>> Headers; // of the response being read
    bool HeadersCalled = false;
    bool WriteFailed = false;
    qint64 Received = 0;
    curl_off_t LastReported = -1;

    // Reached from the first body data and again from WebRequest after success, so a response
    // without a body is announced too. The flag is set before the callback runs and keeps it to
    // one call.
    void HeadersReady()
    {
        if (!HeadersCalled && Request->OnHeaders) {
            HeadersCalled = true;
            Request->OnHeaders();
        }
        HeadersCalled = true;
    }
};

// Takes one piece of the body. Any return value other than the size offered makes libcurl stop
// with CURLE_WRITE_ERROR, which serves both for a failed write and for a body cut at the limit.
size_t OnData(char *ptr, size_t size, size_t n, void *user)
{
    auto *t = static_cast<TTransfer *>(user);
    const qint64 len = qint64(size * n);
    t->HeadersReady();
    const qint64 max = t->Request->MaxBody;
    qint64 keep = len;
    // With MaxBody 1000, 900 bytes received and 300 arriving, 100 are kept and the body counts as
    // truncated. A body of exactly 1000 bytes is not.
    if (max > 0 && t->Received + len > max) {
        keep = max - t->Received;
        t->Response->Truncated = true;
    }
    if (QIODevice *out = t->Request->Output) {
        // A short write counts as a failure. WriteFailed lets WebRequest tell it from a deliberate
        // cut, as libcurl reports the same code for both.
        if (keep > 0 && out->write(ptr, keep) != keep) {
            t->WriteFailed = true;
            return 0;
        }
    } else if (keep > 0) {
        t->Response->Data.append(ptr, qsizetype(keep));
    }
    t->Received += keep;
    return t->Response->Truncated ? 0 : size * n; // 0 ends the transfer
}

// libcurl also calls this while no data flows, so an abort takes effect during a stall. A nonzero
// return ends the transfer as failed.
int OnProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<TTransfer *>(user);
    if (t->Request->Abort && t->Request->Abort->load())
        return 1;
    // Repeated calls with an unchanged count are not passed on. The total is 0 while libcurl does
    // not know the length.
    if (t->Request->OnProgress && dlnow > 0 && dlnow != t->LastReported) {
        t->LastReported = dlnow;
        t->Request->OnProgress(qint64(dlnow), qint64(dltotal));
    }
    return 0;
}

// Gets one header line per call, not zero-terminated, hence the explicit length. "Retry-After:
// 120" is stored as "retry-after" and "120"; the blank line that ends the headers has no colon and
// is skipped.
size_t OnHeader(char *ptr, size_t size, size_t n, void *user)
{
    auto *t = static_cast<TTransfer *>(user);
    const QByteArray line = QByteArray(ptr, qsizetype(size * n)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->Headers.clear(); // a new response (after a redirect or a proxy's answer)
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->Headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // Returning less than the full size would abort the transfer.
    return size * n;
}

} // namespace

void SetProxyState(int Mode, const TProxySettings &Configured)
{
    ProxyState().Set({Mode, Configured});
}

int ProxyStateMode()
{
    return ProxyState().Get().Mode;
}

TProxySettings UpdateProxySettings()
{
    // Works on a copy, so the lock is not held during the desktop lookup, which is repeated on
    // every call in system mode.
    const TProxyState s = ProxyState().Get();
    TProxySettings p;
    switch (s.Mode) {
    case pmNoProxy:
        p.Port = 80;
        break;
    case pmSystem:
        GetSystemProxy(p.Address, p.Port, p.User, p.Password);
        break;
    // Any mode other than the two above, unknown numbers included, uses the configured proxy.
    default:
        p = s.Configured;
        break;
    }
    return p;
}

TProxySettings ProgramProxy()
{
    return UpdateProxySettings();
}

void ParseProxyServerText(const QString &Text, QString &Host, int &Port)
{
    QString kept = Text;
    // "http=" does not match inside "https=", so that entry is passed over. From
    // "https=b:2;http=a:3128;" the text kept is "a:3128".
    if (const qsizetype at = Text.indexOf(QLatin1String("http="), 0, Qt::CaseInsensitive); at >= 0) {
        kept = Text.mid(at + 5);
        if (const qsizetype semi = kept.indexOf(u';'); semi >= 0)
            kept.truncate(semi);
    }
    // The default parses as a number, so a text without a colon keeps its host with port 0, while
    // "proxy:abc" fails below and clears both.
    QString portText = QStringLiteral("0");
    Host = kept;
    if (const qsizetype colon = kept.indexOf(u':'); colon >= 0) {
        portText = kept.mid(colon + 1);
        Host = kept.left(colon);
    }
    bool ok = false;
    Port = portText.toInt(&ok);
    if (!ok) {
        Host.clear();
        Port = 0;
    }
}

void GetSystemProxy(QString &Host, int &Port, QString &User, QString &Password)
{
    Host.clear();
    User.clear();
    Password.clear();
    Port = 0;
    QString entry; // host:port of the first proxy libproxy names
    if (pxProxyFactory *factory = px_proxy_factory_new()) {
        if (char **proxies = px_proxy_factory_get_proxies(factory, "http://proxy-lookup.invalid/")) {
            // Only the first proxy offered is considered. A direct connection leaves the entry
            // empty, and the cleared results stand.
            if (proxies[0]) {
                const QString first = QString::fromUtf8(proxies[0]);
                if (!first.startsWith(QLatin1String("direct://"), Qt::CaseInsensitive)) {
                    const QUrl url(first);
                    // QUrl reports -1 for a missing port; the entry is then the host alone and the
                    // parsed port is 0.
                    if (url.isValid() && !url.host().isEmpty())
                        entry = url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
                }
            }
            px_proxy_factory_free_proxies(proxies);
        }
        px_proxy_factory_free(factory);
    } else {
        // The environment is read here only when libproxy gives no factory, not when it finds no
        // proxy. A login found there is not passed on.
        const TProxySettings env = SystemProxy();
        if (!env.Address.isEmpty())
            entry = env.Address + u':' + QString::number(env.Port);
    }
    if (!entry.isEmpty())
        ParseProxyServerText(QStringLiteral("http=") + entry + u';', Host, Port);
}

// The first variable that is not blank decides. If it cannot be read, the result is no proxy, and
// later variables are not tried.
TProxySettings SystemProxy()
{
    TProxySettings p;
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        // Without a scheme, the host in "proxy:3128" would be taken for one.
        if (!value.contains(QLatin1String("://")))
            value.prepend(QLatin1String("http://"));
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return p;
        p.Address = url.host();
        p.Port = url.port(80);
        // Percent-encoding is undone because libcurl takes the login as plain text in its own
        // options: "a%40b" becomes "a@b".
        p.User = url.userName(QUrl::FullyDecoded);
        p.Password = url.password(QUrl::FullyDecoded);
        return p;
    }
    return p;
}

QString MaskURLCredentials(const QString &Text)
{
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/@\\s]+@"));
    QString s = Text;
    return s.replace(userInfo, QStringLiteral("\\1***@"));
}

void CurlGlobalInit()
{
    static std::once_flag once;
    // libcurl needs its global set-up before other use; threads arriving together wait here until
    // it is finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHTTP(const QString &URL)
{
    const QUrl u(URL);
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = u.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// Relies on the stored names being lower case, as OnHeader makes them. The first of several equal
// headers wins, and an empty value looks the same as a missing one.
QByteArray TWebResponse::Header(const QByteArray &Name) const
{
    const QByteArray key = Name.toLower();
    for (const auto &[n, v] : Headers)
        if (n == key)
            return v;
    return {};
}

// Blocks until the transfer ends, and the callbacks of the request run on the calling thread. Both
// early returns come before anything needs freeing.
TWebResponse WebRequest(const TWebRequest &Request)
{
    CurlGlobalInit();
    TWebResponse result;
    const bool https = Request.URL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const bool http = Request.URL.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    if (!https && !(http && (!Request.SecureOnly || IsLoopbackHTTP(Request.URL)))) {
        result.Error = QStringLiteral("Only secure web addresses are allowed");
        return result;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.Error = QStringLiteral("HTTP client cannot be created");
        return result;
    }
    TTransfer t;
    t.Request = &Request;
    t.Response = &result;
    // Reserves at most 1 MiB (1 << 20), so a high limit does not claim that much memory up front.
    if (Request.MaxBody > 0 && !Request.Output)
        result.Data.reserve(qsizetype(qMin<qint64>(Request.MaxBody, 1 << 20)));
    // Starts empty so that the error branch can tell whether libcurl wrote a message.
    char errorText[CURL_ERROR_SIZE] = {0};
    const QByteArray url = Request.URL.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for timeouts, which would be unsound with requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // With MaxRedirects 0 a redirect is returned as the final response instead of failing as one
    // too many.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, Request.MaxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, Request.MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never continues over plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https || Request.SecureOnly ? "https" : "http,https");
    const QByteArray caFile = Request.CAFile.toLocal8Bit();
    SetTLSOptions(curl, caFile);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, Request.ConnectTimeout);
    // Together with the next option this ends stalled transfers. There is no limit on total time,
    // so a slow but steady download may run on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Request.LowSpeedTime);
    // When this is off, a 404 still ends with Ok true, and the caller has to look at Status.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, Request.FailOnHttpError ? 1L : 0L);
    struct curl_slist *headers = nullptr;
    // curl_slist_append copies each line, so temporary strings are fine, but the list itself must
    // last until the transfer is over.
    for (const QByteArray &h : Request.Headers)
        headers = curl_slist_append(headers, h.constData());
    if (Request.Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the body, so
        // PostData must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(Request.PostData.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, Request.PostData.constData());
        if (!Request.PostContentType.isEmpty())
            headers = curl_slist_append(headers, ("Content-Type: " + Request.PostContentType).constData());
    }
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const QByteArray serverUser = Request.ServerUser.toUtf8(), serverPassword = Request.ServerPassword.toUtf8();
    if (!serverUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, serverUser.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, serverPassword.constData());
    }
    // Progress calls are off by default; without this line neither Abort nor OnProgress would
    // work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    const QByteArray agent = Request.UserAgent.toUtf8();
    if (!agent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    const TProxyBytes proxy(Request.Proxy);
    SetProxyOptions(curl, proxy, Request.Proxy.Port, Request.ProxyAuth);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    const CURLcode code = curl_easy_perform(curl);
    // Read even after a failure, so a request refused with 404 still reports its status. It must
    // come before the handle is cleaned up.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
    // Has to precede the next line, because Header searches the headers of the result.
    result.Headers = std::move(t.Headers);
    result.ContentType = result.Header("content-type").toLower();
    // A body cut at MaxBody is a success although libcurl reports a write error, unless the output
    // device failed as well.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && result.Truncated && !t.WriteFailed)) {
        result.Ok = true;
        t.HeadersReady();
    } else {
        // A failed write gets its own text, since libcurl would only report that the callback
        // stopped the transfer.
        const QString detail = t.WriteFailed ? QStringLiteral("The downloaded data cannot be written")
                                             : QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        result.Error = MaskURLCredentials(detail);
    }
    curl_easy_cleanup(curl);
    // Freed after the handle, which refers to the list until its cleanup.
    curl_slist_free_all(headers);
    return result;
}

// Only sets options; running and freeing the handle stay with the caller. The address is checked
// first, so a refusal leaves the handle untouched, and Error is written only then.
bool SetCurlWebOptions(void *Handle, const QString &URL, const QString &CAFile, const TProxySettings &Proxy,
                       QString &Error)
{
    CURL *curl = static_cast<CURL *>(Handle);
    const bool https = URL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!https && !IsLoopbackHTTP(URL)) {
        Error = QStringLiteral("Only secure web addresses are allowed");
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, URL.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    SetTLSOptions(curl, CAFile.toLocal8Bit());
    // libcurl copies the option strings, so these may go when the call ends.
    const TProxyBytes proxy(IsLoopbackHTTP(URL) ? TProxySettings() : Proxy);
    // For plain http to this computer the address is empty, and SetProxyOptions returns before it
    // looks at the port.
    SetProxyOptions(curl, proxy, Proxy.Port, TProxyAuth::Basic);
    return true;
}

} // namespace bvx
