#pragma once
// Web requests with the program's proxy modes: a download object with a
// progress callback, downloads that fall back from one proxy mode to the
// next, and plain GETs for text and memory. Everything runs on the calling
// thread over the web core of foundation/http_options.h.

#include "foundation/http_options.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace bvx
{

class THTTPWrapper;

// Progress codes; they equal the main window's message numbers so that a
// callback may post them on unchanged.
constexpr int kHTTPWork = 1084;         // Value: whole kilobytes received so far
constexpr int kHTTPHeadersReady = 1085; // Value 0
constexpr int kHTTPWrapperDone = 1086;  // Value 0, when the wrapper goes

using THTTPProgress = std::function<void(THTTPWrapper *HTTP, int Code, qint64 Value)>;

class THTTPWrapper
{
public:
    // Takes the program's proxy in force now (UpdateProxySettings) and the
    // program's CA file and user agent; starts without a proxy.
    explicit THTTPWrapper(THTTPProgress Callback = {});
    ~THTTPWrapper();
    THTTPWrapper(const THTTPWrapper &) = delete;
    THTTPWrapper &operator=(const THTTPWrapper &) = delete;

    // Through the proxy; its login is offered for whatever scheme the proxy
    // asks for; "Pragma: no-cache".
    void HTTPAdvancedAuthProxy();
    // Through the proxy; its login (when user and password are both set) is
    // sent as Basic without waiting for a challenge; "Pragma: no-cache".
    void HTTPBasicAuthProxy();
    // Straight to the server, not even through a proxy of the environment.
    void HTTPNoProxy();

    // GET of URL into Output; "file:///path" reads the local file (the path
    // URL-decoded). Throws Error on a failure (status, connection, file).
    void Get(const QString &URL, QIODevice &Output);
    // POST of Body (form-encoded); the answer is discarded. True when the
    // server answered with a success status.
    bool Post(const QString &URL, const QByteArray &Body);

    // Basic login to the server itself, sent without waiting for a challenge.
    void SetServerLogin(const QString &User, const QString &Password);
    // Plain http only to this computer.
    void SetSecureOnly(bool On) { fSecureOnly = On; }
    // The proxy this wrapper took at its creation.
    const TProxySettings &Proxy() const { return fProxy; }
    // Status and headers of the last request.
    const TWebResponse &LastResponse() const { return fLast; }

private:
    TWebRequest Prepared(const QString &URL);
    void Report(int Code, qint64 Value);

    THTTPProgress fCallback;
    TProxySettings fProxy;
    QString fCAFile, fUserAgent;
    bool fUseProxy = false;
    TProxyAuth fAuth = TProxyAuth::Basic;
    bool fPragma = false;
    bool fSecureOnly = false;
    QString fServerUser, fServerPassword;
    TWebResponse fLast;
};

// Downloads URL into FileName (created or emptied) with the proxy
// fall-backs: with a proxy host and its login, advanced then basic then no
// proxy; with a proxy host only, basic then no proxy; without, one try. The
// file is emptied before each try and stays in place on False.
bool DownloadFile(const QString &URL, const QString &FileName, THTTPProgress Callback = {});

// GET of the trimmed URL as UTF-8 text on a caller's wrapper; throws Error.
void HTTPGetText(THTTPWrapper &HTTP, const QString &URL, QString &Text);
// GET of the trimmed URL into Data; false on any failure.
bool HTTPGetStream(THTTPWrapper &HTTP, const QString &URL, QByteArray &Data);

// The program's CA file and user agent for the web requests, set by the main
// window on every settings load.
struct TWebClientSettings {
    QString CAFile;    // empty: the system store
    QString UserAgent;
};
void SetWebClientSettings(const TWebClientSettings &Settings);
TWebClientSettings WebClientSettings();

} // namespace bvx
