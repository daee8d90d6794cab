#include "phrasefiles/web_download.h"

#include "phrasefiles/file_texts.h"

#include <curl/curl.h>

#include <mutex>

namespace bvx {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    QByteArray data;
    QByteArray contentType; // of the last response
    qint64 maxBody = 0;
    bool truncated = false;
    const std::atomic<bool> *abort = nullptr;
};

size_t OnData(char *ptr, size_t size, size_t n, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qsizetype len = qsizetype(size * n);
    if (t->maxBody > 0 && t->data.size() + len > t->maxBody) {
        t->data.append(ptr, qsizetype(t->maxBody - t->data.size()));
        t->truncated = true;
        return 0; // ends the transfer
    }
    t->data.append(ptr, len);
    return size * n;
}

int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->abort && t->abort->load() ? 1 : 0;
}

size_t OnHeader(char *ptr, size_t size, size_t n, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const QByteArray line(ptr, qsizetype(size * n));
    if (line.startsWith("HTTP/"))
        t->contentType.clear(); // a new response (after a redirect)
    else if (line.toLower().startsWith("content-type:"))
        t->contentType = line.mid(13).trimmed().toLower();
    return size * n;
}

} // namespace

THTTPResult HTTPGet(const THTTPRequest &request)
{
    GlobalInit();
    THTTPResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.Error = QStringLiteral("HTTP client cannot be created");
        return result;
    }
    Transfer t;
    t.maxBody = request.MaxBody;
    t.abort = request.Abort;
    if (request.MaxBody > 0)
        t.data.reserve(qsizetype(qMin<qint64>(request.MaxBody, 1 << 20)));
    char errorText[CURL_ERROR_SIZE] = {0};
    const QByteArray url = request.URL.toUtf8();
    const bool https = request.URL.left(5).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure download never continues over plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = request.CAFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.ConnectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.LowSpeedTime);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, request.FailOnHttpError ? 1L : 0L);
    if (request.Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.PostData.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.PostData.constData());
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    struct curl_slist *headers = nullptr;
    const QByteArray agent = request.UserAgent.toUtf8();
    if (!agent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    const QByteArray proxy = request.Proxy.Address.toUtf8();
    const QByteArray proxyUser = request.Proxy.User.toUtf8();
    const QByteArray proxyPass = request.Proxy.Password.toUtf8();
    if (!proxy.isEmpty()) {
        headers = curl_slist_append(headers, "Pragma: no-cache");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        if (request.Proxy.Port > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(request.Proxy.Port));
        if (!proxyUser.isEmpty() && !proxyPass.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    const CURLcode code = curl_easy_perform(curl);
    result.ContentType = t.contentType;
    result.Truncated = t.truncated;
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && t.truncated)) {
        result.Ok = true;
        result.ContentOK = !t.contentType.contains("text/html");
        result.Data = std::move(t.data);
    } else {
        const QString detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        result.Error = MaskURLCredentials(detail);
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return result;
}

THTTPThread::THTTPThread(THTTPRequest request, std::function<void(const THTTPResult &)> done)
    : fRequest(std::move(request)), fDone(std::move(done))
{
}

THTTPThread::~THTTPThread()
{
    Wait();
}

void THTTPThread::Start()
{
    fThread = std::thread([this] {
        const THTTPResult r = HTTPGet(fRequest);
        if (fDone)
            fDone(r);
    });
}

void THTTPThread::Wait()
{
    if (fThread.joinable())
        fThread.join();
}

} // namespace bvx
