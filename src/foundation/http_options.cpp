#include "foundation/http_options.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace bvx
{

namespace
{

std::mutex &ProxyMutex()
{
    static std::mutex m;
    return m;
}

THTTPProxy &ProxyState()
{
    static THTTPProxy p;
    return p;
}

} // namespace

THTTPProxy ProgramProxy()
{
    std::lock_guard lock(ProxyMutex());
    return ProxyState();
}

void SetProgramProxy(const THTTPProxy &Proxy)
{
    std::lock_guard lock(ProxyMutex());
    ProxyState() = Proxy;
}

THTTPProxy SystemProxy()
{
    THTTPProxy p;
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        if (!value.contains(QLatin1String("://")))
            value.prepend(QLatin1String("http://"));
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return p;
        p.Address = url.host();
        p.Port = url.port(80);
        p.User = url.userName(QUrl::FullyDecoded);
        p.Password = url.password(QUrl::FullyDecoded);
        return p;
    }
    return p;
}

void CurlGlobalInit()
{
    static std::once_flag once;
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

bool SetCurlWebOptions(void *Handle, const QString &URL, const QString &CAFile, const THTTPProxy &Proxy,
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
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, CAFile.toLocal8Bit().constData());
    if (!Proxy.Address.isEmpty() && !IsLoopbackHTTP(URL)) {
        curl_easy_setopt(curl, CURLOPT_PROXY, Proxy.Address.toUtf8().constData());
        if (Proxy.Port > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(Proxy.Port));
        if (!Proxy.User.isEmpty() && !Proxy.Password.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, Proxy.User.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, Proxy.Password.toUtf8().constData());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    return true;
}

} // namespace bvx
