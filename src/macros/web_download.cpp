#include "macros/web_download.h"

#include "foundation/logger.h"
#include "macros/macro_state.h"
#include "macros/wait_macros.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/web_download.h"

#include <QStringDecoder>

namespace bvx
{

QString ContentTypeExt(const QByteArray &ContentType)
{
    static const struct {
        const char *Type;
        const char *Ext;
    } kinds[] = {{"text/html", ".html"}, {"text/xml", ".xml"},  {"image/jpeg", ".jpg"},
                 {"image/gif", ".gif"},  {"image/png", ".png"}, {"image/x-ms-bmp", ".bmp"}};
    for (const auto &k : kinds)
        if (ContentType.contains(k.Type))
            return QString::fromLatin1(k.Ext);
    return QString();
}

TDownloadThread::TDownloadThread(const QString &URL, QByteArray *Page, bool UsePost, qint64 MaxBody)
    : fURL(URL.toUtf8()), fUsePostMethod(UsePost), fPage(Page), fMaxBody(MaxBody)
{
    THTTPRequest r;
    r.UserAgent = FileServices().UserAgent;
    r.MaxBody = fMaxBody;
    r.Abort = &fAbort;
    r.FailOnHttpError = false;
    QString url = URL;
    if (fUsePostMethod) {
        const qsizetype q = url.indexOf(u'?');
        if (q >= 0) {
            QString form = url.mid(q + 1);
            form.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
            r.PostData = form.split(u'\n').join(u'&').toUtf8();
            url.truncate(q);
        }
        r.Post = true;
    }
    r.URL = url;
    fThread = std::thread([this, r = std::move(r)] {
        const THTTPResult res = HTTPGet(r);
        fcType = ContentTypeExt(res.ContentType);
        const qsizetype cs = res.ContentType.indexOf("charset=");
        if (cs >= 0)
            fCharset = QString::fromLatin1(res.ContentType.mid(cs + 8).split(';').value(0).trimmed())
                           .remove(u'"');
        fError = res.Error;
        if (fPage)
            *fPage = res.Data;
        if (res.Truncated)
            Log.Add(QStringLiteral("Download cut at %1 bytes: %2").arg(fMaxBody).arg(r.URL));
        fFinished = true;
    });
}

TDownloadThread::~TDownloadThread()
{
    Abort();
    WaitFor();
}

void TDownloadThread::WaitFor()
{
    if (fThread.joinable())
        fThread.join();
}

QString DownloadText(const QString &URL, bool UsePost, QString *Error)
{
    QByteArray page;
    TDownloadThread t(URL, &page, UsePost);
    while (!t.Finished()) {
        if (MacroState().MacroTasksClosing)
            t.Abort();
        MacroClock().Pause(10);
    }
    t.WaitFor();
    if (Error)
        *Error = t.Error();
    if (!t.Charset().isEmpty()) {
        QStringDecoder dec(t.Charset().toLatin1().constData());
        if (dec.isValid())
            return dec.decode(page);
    }
    return QString::fromUtf8(page);
}

} // namespace bvx
