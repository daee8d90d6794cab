#include "aiplugins/common/http_request.h"

#include <curl/curl.h>

#include <memory>

namespace bvx::plug
{

namespace
{

size_t Collect(char *Data, size_t Size, size_t Count, void *User)
{
    static_cast<std::string *>(User)->append(Data, Size * Count);
    return Size * Count;
}

int Progress(void *User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *abort = static_cast<const std::atomic<bool> *>(User);
    return abort && abort->load() ? 1 : 0;
}

} // namespace

bool AllowedUrl(const std::string &Url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, Url.c_str(), 0) != CURLUE_OK)
        return false;
    char *scheme = nullptr, *host = nullptr;
    curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
    const std::string s = scheme ? scheme : "", h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (s == "https")
        return true;
    return s == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]" || h == "::1");
}

THttpReply HttpSend(const THttpRequest &Request)
{
    THttpReply reply;
    if (!AllowedUrl(Request.Url)) {
        reply.Error = "Address refused (https only, or http to this computer): " + Request.Url;
        return reply;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), curl_easy_cleanup);
    if (!c) {
        reply.Error = "The web client cannot be started";
        return reply;
    }
    CURL *h = c.get();
    curl_easy_setopt(h, CURLOPT_URL, Request.Url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Request.ConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Request.TimeoutMs);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!Request.CAFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, Request.CAFile.c_str());
    if (!Request.UserAgent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, Request.UserAgent.c_str());
    curl_slist *headers = nullptr;
    for (const std::string &line : Request.Headers)
        headers = curl_slist_append(headers, line.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (Request.Method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, Request.Body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size()));
    } else if (Request.Method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, Request.Method.c_str());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(Request.Abort));
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        reply.Error = rc == CURLE_ABORTED_BY_CALLBACK
                          ? std::string("The request was cancelled")
                          : std::string(*err ? err : curl_easy_strerror(rc));
        return reply;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.Status);
    return reply;
}

} // namespace bvx::plug
