#include "phrasefiles/web_download.h"

namespace bvx {

THTTPResult HTTPGet(const THTTPRequest &request)
{
    TWebRequest r;
    r.URL = request.URL;
    r.Post = request.Post;
    r.PostData = request.PostData;
    r.Proxy = ProgramProxy();
    // A proxy is asked for a fresh copy, not its cached one.
    if (!r.Proxy.Address.isEmpty())
        r.Headers << QByteArrayLiteral("Pragma: no-cache");
    r.UserAgent = request.UserAgent;
    r.CAFile = request.CAFile;
    r.ConnectTimeout = request.ConnectTimeout;
    r.LowSpeedTime = request.LowSpeedTime;
    r.MaxRedirects = request.MaxRedirects;
    r.FailOnHttpError = request.FailOnHttpError;
    r.MaxBody = request.MaxBody;
    r.Abort = request.Abort;
    TWebResponse w = WebRequest(r);
    THTTPResult result;
    result.Ok = w.Ok;
    result.Error = std::move(w.Error);
    result.ContentType = std::move(w.ContentType);
    result.Truncated = w.Truncated;
    if (w.Ok) {
        result.ContentOK = !result.ContentType.contains("text/html");
        result.Data = std::move(w.Data);
    }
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
