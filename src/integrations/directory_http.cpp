#include "integrations/directory_http.h"

#include "foundation/http_options.h"

#include <QUrl>

#include <curl/curl.h>

namespace bvx
{

namespace
{

struct TTransfer {
    QByteArray Body;
    QByteArray RetryAfter;
    const std::atomic<bool> *Abort = nullptr;
};

size_t OnBody(char *Data, size_t Size, size_t Count, void *User)
{
    auto *t = static_cast<TTransfer *>(User);
    t->Body.append(Data, qsizetype(Size * Count));
    return Size * Count;
}

size_t OnHeader(char *Data, size_t Size, size_t Count, void *User)
{
    auto *t = static_cast<TTransfer *>(User);
    const QByteArray line(Data, qsizetype(Size * Count));
    if (line.startsWith("HTTP/"))
        t->RetryAfter.clear(); // a new reply
    else if (line.toLower().startsWith("retry-after:"))
        t->RetryAfter = line.mid(12).trimmed();
    return Size * Count;
}

int OnProgress(void *User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<TTransfer *>(User);
    return t->Abort && t->Abort->load() ? 1 : 0;
}

} // namespace

bool IsSecureURL(const QString &URL)
{
    const QUrl u(URL);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

TDirectoryReply DirectoryRequest(const TDirectoryRequest &Request)
{
    TDirectoryReply reply;
    if (!IsSecureURL(Request.URL)) {
        reply.Error = QStringLiteral("Only secure web addresses are allowed");
        return reply;
    }
    CurlGlobalInit();
    CURL *curl = curl_easy_init();
    if (!curl) {
        reply.Error = QStringLiteral("no web client");
        return reply;
    }
    QString error;
    if (!SetCurlWebOptions(curl, Request.URL, Request.CAFile, ProgramProxy(), error)) {
        curl_easy_cleanup(curl);
        reply.Error = error;
        return reply;
    }
    TTransfer t;
    t.Abort = Request.Abort;
    curl_slist *headers = nullptr;
    for (const QByteArray &h : Request.Headers)
        headers = curl_slist_append(headers, h.constData());
    if (Request.Method == "POST") {
        headers = curl_slist_append(headers, ("Content-Type: " + Request.ContentType).constData());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, Request.Body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // Answers are taken as they come: a redirect would carry the token elsewhere.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        reply.Sent = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
        reply.Body = std::move(t.Body);
        reply.RetryAfter = t.RetryAfter;
    } else {
        reply.Error = QString::fromUtf8(curl_easy_strerror(rc));
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

} // namespace bvx
