#include "integrations/directory_http.h"

#include "foundation/http_options.h"

#include <QUrl>

namespace bvx
{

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
    TWebRequest w;
    w.URL = Request.URL;
    w.Post = Request.Method == "POST";
    w.PostData = Request.Body;
    w.PostContentType = Request.ContentType;
    w.Headers = Request.Headers;
    w.Proxy = ProgramProxy();
    w.CAFile = Request.CAFile;
    w.SecureOnly = true;
    // Answers are taken as they come: a redirect would carry the token elsewhere.
    w.MaxRedirects = 0;
    // Error answers carry what the callers decide on (Retry-After, the error code).
    w.FailOnHttpError = false;
    w.ConnectTimeout = 30;
    w.Abort = Request.Abort;
    const TWebResponse r = WebRequest(w);
    reply.Sent = r.Ok && r.Status != 0;
    reply.Status = r.Status;
    reply.Body = r.Data;
    reply.RetryAfter = r.Header("retry-after");
    reply.Error = r.Ok ? QString() : r.Error;
    return reply;
}

} // namespace bvx
