#pragma once
// Download of a web file on a worker thread, over libcurl.

#include "phrasefiles/file_hooks.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <thread>

namespace bvx {

struct THTTPRequest {
    QString URL;
    TProxySettings Proxy;
    QString UserAgent;
    QString CAFile;
    long ConnectTimeout = 30; // seconds
    long LowSpeedTime = 60;   // seconds below 1 byte/s before the transfer is abandoned
    long MaxRedirects = 2;
};

struct THTTPResult {
    bool Ok = false;
    bool ContentOK = false; // the final reply is not "text/html"
    QByteArray Data;
    QString Error;
};

// Runs one GET on the calling thread: redirects (at most MaxRedirects, never
// from https to http), cookies on, TLS 1.2 or later with peer and host
// verification, basic proxy authentication, the given user agent.
THTTPResult HTTPGet(const THTTPRequest &request);

class THTTPThread {
public:
    // `done` runs on the worker thread with the result.
    THTTPThread(THTTPRequest request, std::function<void(const THTTPResult &)> done);
    ~THTTPThread();
    void Start();
    void Wait();

private:
    THTTPRequest fRequest;
    std::function<void(const THTTPResult &)> fDone;
    std::thread fThread;
};

} // namespace bvx
