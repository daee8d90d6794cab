// Dropped and pasted data as another program offers it: the input under
// each format the paste reads (text, HTML, RTF, file lists), alone and all
// at once, read the way a drop and a paste read them.
#include "fuzz_target.h"

#include "foundation/clipboard.h"

#include <QMimeData>

using namespace bvx;

namespace
{

const char *const kFormats[] = {"text/plain;charset=utf-8", "text/html", "text/rtf",
                                "application/rtf", "text/uri-list",
                                "x-special/gnome-copied-files"};

void Read(const QMimeData &Mime)
{
    QString text, html, rtf;
    GetOleObjectFromClipboard(nullptr, &Mime, text, true, false, nullptr, html, rtf);
    ExtractHTMLBody(html);
    (void)FilesOf(Mime);
    (void)HasFiles(Mime);
}

} // namespace

BVX_FUZZ_TARGET
{
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QMimeData all;
    for (const char *f : kFormats) {
        QMimeData one;
        one.setData(QLatin1String(f), bytes);
        fuzz::Refusable([&] { Read(one); });
        all.setData(QLatin1String(f), bytes);
    }
    fuzz::Refusable([&] { Read(all); });
    return 0;
}
