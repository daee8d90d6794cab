#pragma once
// What every web request of the program shares: the program-wide proxy
// state, filled from the settings on every load and read before every
// request, and the TLS and protocol rules of a libcurl handle.

#include <QString>

namespace bvx
{

struct THTTPProxy {
    QString Address; // empty: no proxy
    int Port = 0;
    QString User;
    QString Password;
};

// The proxy in force now; switching it off takes effect on the next request.
THTTPProxy ProgramProxy();
void SetProgramProxy(const THTTPProxy &Proxy);

// The desktop's proxy (the proxy mode "system"): the first of https_proxy,
// HTTPS_PROXY, http_proxy, HTTP_PROXY, all_proxy, ALL_PROXY that is set, as
// [scheme://][user[:password]@]host[:port]; none when unset or unreadable.
THTTPProxy SystemProxy();

// Whether URL is plain http to this computer (the only plain http allowed).
bool IsLoopbackHTTP(const QString &URL);

// Sets on a libcurl easy handle: http and https only (plain http only to
// loopback), TLS 1.2 or later with peer and host verified, CAFile when not
// empty, the proxy (basic authentication) or none. False, with Error, when
// the address may not be used.
bool SetCurlWebOptions(void *Curl, const QString &URL, const QString &CAFile, const THTTPProxy &Proxy,
                       QString &Error);

// Initialises libcurl once per process.
void CurlGlobalInit();

} // namespace bvx
