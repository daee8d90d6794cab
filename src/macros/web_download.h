#pragma once
// One web address fetched on a worker thread into a buffer, with the
// program's proxy and user agent, and the kind of document it turned out
// to be.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace bvx
{

// Largest body kept; more is cut and logged.
inline constexpr qint64 kMaxDownloadBody = qint64(64) << 20;

class TDownloadThread
{
public:
    // Starts at once. Page receives the body and must outlive the thread.
    // With UsePost the text after the first "?" of URL is posted as a form,
    // its lines joined by "&" as they stand, to the address before the "?".
    TDownloadThread(const QString &URL, QByteArray *Page, bool UsePost,
                    qint64 MaxBody = kMaxDownloadBody);
    ~TDownloadThread();
    TDownloadThread(const TDownloadThread &) = delete;
    TDownloadThread &operator=(const TDownloadThread &) = delete;

    bool Finished() const { return fFinished.load(); }
    void WaitFor();
    // Ends the transfer early; what arrived so far stays.
    void Abort() { fAbort = true; }

    // After the end: the extension for the reply's content type (".html",
    // ".xml", ".jpg", ".gif", ".png", ".bmp" or empty), the charset it
    // named, and the error that ended the request (empty when none).
    QString ContentExt() const { return fcType; }
    QString Charset() const { return fCharset; }
    QString Error() const { return fError; }

private:
    QByteArray fURL;
    bool fUsePostMethod = false;
    QByteArray *fPage = nullptr;
    QString fcType;
    QString fCharset;
    QString fError;
    qint64 fMaxBody = 0;
    std::atomic<bool> fAbort{false};
    std::atomic<bool> fFinished{false};
    std::thread fThread;
};

// The extension standing for a Content-Type header value.
QString ContentTypeExt(const QByteArray &ContentType);

// Fetches URL and gives its text, decoded by the reply's charset, else as
// UTF-8; a failed request gives what arrived (normally nothing). Events are
// processed while it waits; winding down the macro tasks ends the transfer.
// Error, when given, receives the error text.
QString DownloadText(const QString &URL, bool UsePost, QString *Error = nullptr);

} // namespace bvx
