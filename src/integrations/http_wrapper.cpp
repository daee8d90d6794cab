#include "integrations/http_wrapper.h"

#include "foundation/errors.h"
#include "foundation/locked_value.h"
#include "foundation/url_encoding.h"

#include <QBuffer>
#include <QFile>


namespace bvx
{

namespace
{

TLockedValue<TWebClientSettings> &ClientSettings()
{
    static TLockedValue<TWebClientSettings> s;
    return s;
}

bool IsFileURL(const QString &URL)
{
    return URL.left(8).compare(QLatin1String("file:///"), Qt::CaseInsensitive) == 0;
}

// Copies the local file of a file URL into Output.
void CopyLocalFile(const QString &URL, QIODevice &Output)
{
    const QString path = u'/' + URLDecode(URL.mid(8));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    QByteArray chunk;
    while (!f.atEnd()) {
        chunk = f.read(1 << 20);
        if (chunk.isEmpty() && f.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
        if (Output.write(chunk) != chunk.size())
            throw Error(QStringLiteral("Cannot write the data of \"%1\"").arg(path));
    }
}

// Characters up to U+0020 removed at both ends.
QString TrimmedURL(const QString &URL)
{
    qsizetype b = 0, e = URL.size();
    while (b < e && URL[b].unicode() <= 0x20)
        ++b;
    while (e > b && URL[e - 1].unicode() <= 0x20)
        --e;
    return URL.mid(b, e - b);
}

} // namespace

void SetWebClientSettings(const TWebClientSettings &Settings)
{
    ClientSettings().Set(Settings);
}

TWebClientSettings WebClientSettings()
{
    return ClientSettings().Get();
}

THTTPWrapper::THTTPWrapper(THTTPProgress Callback) : fCallback(std::move(Callback)), fProxy(UpdateProxySettings())
{
    const TWebClientSettings s = WebClientSettings();
    fCAFile = s.CAFile;
    fUserAgent = s.UserAgent;
}

THTTPWrapper::~THTTPWrapper()
{
    Report(kHTTPWrapperDone, 0);
}

void THTTPWrapper::Report(int Code, qint64 Value)
{
    if (!fCallback)
        return;
    // A failing callback does not stop the transfer.
    try {
        fCallback(this, Code, Value);
    } catch (...) {
    }
}

void THTTPWrapper::HTTPAdvancedAuthProxy()
{
    fUseProxy = true;
    fAuth = TProxyAuth::Any;
    fPragma = true;
}

void THTTPWrapper::HTTPBasicAuthProxy()
{
    fUseProxy = true;
    fAuth = TProxyAuth::Basic;
    fPragma = true;
}

void THTTPWrapper::HTTPNoProxy()
{
    fUseProxy = false;
}

void THTTPWrapper::SetServerLogin(const QString &User, const QString &Password)
{
    fServerUser = User;
    fServerPassword = Password;
}

TWebRequest THTTPWrapper::Prepared(const QString &URL)
{
    TWebRequest r;
    r.URL = URL;
    if (fUseProxy)
        r.Proxy = fProxy;
    r.ProxyAuth = fAuth;
    if (fPragma)
        r.Headers << QByteArrayLiteral("Pragma: no-cache");
    r.ServerUser = fServerUser;
    r.ServerPassword = fServerPassword;
    r.CAFile = fCAFile;
    r.UserAgent = fUserAgent;
    r.SecureOnly = fSecureOnly;
    return r;
}

void THTTPWrapper::Get(const QString &URL, QIODevice &Output)
{
    if (IsFileURL(URL)) {
        CopyLocalFile(URL, Output);
        return;
    }
    TWebRequest r = Prepared(URL);
    r.Output = &Output;
    r.OnHeaders = [this] { Report(kHTTPHeadersReady, 0); };
    r.OnProgress = [this](qint64 Received, qint64) { Report(kHTTPWork, Received / 1024); };
    fLast = WebRequest(r);
    if (!fLast.Ok)
        throw Error(fLast.Error);
}

bool THTTPWrapper::Post(const QString &URL, const QByteArray &Body)
{
    TWebRequest r = Prepared(URL);
    r.Post = true;
    r.PostData = Body;
    r.MaxBody = 1 << 20; // the answer is not read
    fLast = WebRequest(r);
    return fLast.Ok;
}

bool DownloadFile(const QString &URL, const QString &FileName, THTTPProgress Callback)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    THTTPWrapper http(std::move(Callback));
    const TProxySettings &p = http.Proxy();
    // The proxy modes to try, in order.
    std::vector<void (THTTPWrapper::*)()> modes;
    if (!p.Address.isEmpty()) {
        if (!p.User.isEmpty() && !p.Password.isEmpty())
            modes.push_back(&THTTPWrapper::HTTPAdvancedAuthProxy);
        modes.push_back(&THTTPWrapper::HTTPBasicAuthProxy);
    }
    modes.push_back(&THTTPWrapper::HTTPNoProxy);
    for (auto mode : modes) {
        // What a failed try wrote does not stay in front of the next one.
        if (!file.resize(0) || !file.seek(0))
            return false;
        (http.*mode)();
        try {
            http.Get(URL, file);
            return file.flush();
        } catch (const Error &) {
        }
    }
    return false;
}

void HTTPGetText(THTTPWrapper &HTTP, const QString &URL, QString &Text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HTTP.Get(TrimmedURL(URL), buffer);
    Text = QString::fromUtf8(buffer.data());
}

bool HTTPGetStream(THTTPWrapper &HTTP, const QString &URL, QByteArray &Data)
{
    QBuffer buffer(&Data);
    Data.clear();
    buffer.open(QIODevice::WriteOnly);
    try {
        HTTP.Get(TrimmedURL(URL), buffer);
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace bvx
