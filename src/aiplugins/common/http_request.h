#pragma once
// Web requests of the plug-in libraries over libcurl. Certificates are
// verified; plain http goes only to the loopback address.

#include <atomic>
#include <string>
#include <vector>

namespace bvx::plug
{

struct THttpRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::string> Headers;
    std::string Body;
    std::string UserAgent;
    std::string CAFile;
    long ConnectTimeoutMs = 5000;
    long TimeoutMs = 180000;
    // Set from another thread to end the request at once.
    const std::atomic<bool> *Abort = nullptr;
};

struct THttpReply {
    long Status = 0;
    std::string Body;
    // Why the request did not get a reply (empty when it did).
    std::string Error;
};

THttpReply HttpSend(const THttpRequest &Request);
// Whether Url may be sent: https, or http to 127.0.0.1, ::1 or localhost.
bool AllowedUrl(const std::string &Url);

} // namespace bvx::plug
