#pragma once
// Pictures put into phrases from files: a picture file above the size limit
// is reduced before it goes in, so that phrase files stay small.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace bvx
{

// Picture files of more bytes than this are reduced.
constexpr qint64 kReducePictureAbove = 512000;

// A picture read from a file: the image, its encoded bytes and their format
// ("png", "jpeg", or the file's own kind when it was not re-encoded).
struct TLoadedPicture {
    QImage Image;
    QByteArray Data;
    QString Format;
    bool IsNull() const { return Image.isNull(); }
};

// The size a picture of FileSize bytes is reduced to: factor limit / file
// size, at least 0.25, applied to the longer side and the other side by the
// picture's ratio (halves rounded to even); Size itself when nothing shrinks.
QSize ReducedPictureSize(const QSize &Size, qint64 FileSize);

// The picture of FileName (FileSize its size in bytes). Above the limit it is
// drawn at the reduced size and encoded anew: as PNG for a PNG source (with
// its alpha channel), as JPEG for any other. Files within the limit, and
// pictures that would not shrink, are returned as read. A file that cannot
// be read as a picture gives a null picture.
TLoadedPicture LoadReducedPicture(const QString &FileName, qint64 FileSize);

} // namespace bvx
