/*
 * Shrinks large picture files by re-encoding them with fewer pixels. LoadReducedPicture reads and
 * decodes the file, asks ReducedPictureSize for the target and encodes again only if that differs
 * from the present size.
 */
#include "editors/reduced_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace bvx
{

QSize ReducedPictureSize(const QSize &Size, qint64 FileSize)
{
    if (FileSize <= kReducePictureAbove || Size.isEmpty())
        return Size;
    // A file of 1024000 bytes gives 0.5; from 2048000 bytes on the factor stays at 0.25.
    const double f = std::max(0.25, double(kReducePictureAbove) / double(FileSize));
    const double w = Size.width(), h = Size.height();
    // Rounded to the nearest, halves to the even one.
    QSize out;
    if (h < w) {
        const double nw = std::nearbyint(w * f);
        // The second side follows from the rounded first: 2000 x 1000 at 0.5 gives 1000, then 1000
        // / 2 = 500.
        out = QSize(int(nw), int(std::nearbyint(nw / (w / h))));
    } else {
        const double nh = std::nearbyint(h * f);
        out = QSize(int(std::nearbyint(nh / (h / w))), int(nh));
    }
    // A picture narrower or lower than the new size stays as it is.
    return Size.width() < out.width() || Size.height() < out.height() ? Size : out;
}

TLoadedPicture LoadReducedPicture(const QString &FileName, qint64 FileSize)
{
    TLoadedPicture p;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    p.Data = f.readAll();
    QBuffer in(&p.Data);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    p.Format = QString::fromLatin1(reader.format()).toLower();
    if (p.Format == u"jpg")
        p.Format = QStringLiteral("jpeg");
    if (!reader.read(&p.Image)) {
        // Also drops the bytes and format already filled in.
        p = {};
        return p;
    }
    const QSize size = ReducedPictureSize(p.Image.size(), FileSize);
    if (size == p.Image.size())
        return p;
    const bool png = p.Format == u"png";
    // The size already keeps the ratio, apart from rounding.
    const QImage scaled =
        p.Image.convertToFormat(png ? QImage::Format_ARGB32 : QImage::Format_RGB888)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // If encoding fails, p still holds the picture as read; its three fields change together only
    // afterwards.
    if (!scaled.save(&buf, png ? "PNG" : "JPEG"))
        return p;
    p.Image = scaled;
    p.Data = out;
    p.Format = png ? QStringLiteral("png") : QStringLiteral("jpeg");
    return p;
}

} // namespace bvx
