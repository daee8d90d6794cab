#pragma once
// Download of a web file on a worker thread, over libcurl.

#include "phrasefiles/file_hooks.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace bvx {

// The request goes through the program's proxy in force when it starts
// (ProgramProxy), as every web request does.
struct THTTPRequest {
    QString URL;
    QString UserAgent;
    QString CAFile;
    long ConnectTimeout = 30; // seconds
    long LowSpeedTime = 60;   // seconds below 1 byte/s before the transfer is abandoned
    long MaxRedirects = 2;
    // POST of PostData as application/x-www-form-urlencoded, sent as it is.
    bool Post = false;
    QByteArray PostData;
    // Bodies above this many bytes are cut there (0: no limit).
    qint64 MaxBody = 0;
    // Set by another thread to end the transfer.
    const std::atomic<bool> *Abort = nullptr;
    // Error statuses of the server end the transfer without the body.
    bool FailOnHttpError = true;
};

struct THTTPResult {
    bool Ok = false;
    bool ContentOK = false; // the final reply is not "text/html"
    QByteArray Data;
    QString Error;
    QByteArray ContentType; // of the final reply, lower case
    bool Truncated = false; // the body was cut at MaxBody
};

// Runs one GET (or POST) on the calling thread: redirects (at most MaxRedirects, never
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
