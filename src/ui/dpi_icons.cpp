#include "ui/dpi_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <cstdlib>
#include <functional>

namespace bvx
{

bool DarkAppTheme = false;
bool ThemedIcons = false;

namespace
{

QString &Folder()
{
    static QString folder = QStringLiteral(":/icons");
    return folder;
}

constexpr int kSizes[] = {0, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 256};

quint16 U16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

void SetIconFolder(const QString &NewFolder)
{
    Folder() = NewFolder;
}

QString IconFolder()
{
    return Folder();
}

int PrevDPIStep(int DPI)
{
    if (DPI <= 120)
        return 96;
    if (DPI <= 144)
        return 120;
    if (DPI <= 192)
        return 144;
    if (DPI <= 240)
        return 192;
    if (DPI <= 288)
        return 240;
    return 288;
}

int IconSizeForDPI(int DPI, bool Large)
{
    int size;
    if (DPI <= 96)
        size = 16;
    else if (DPI <= 120)
        size = 20;
    else if (DPI <= 144)
        size = 24;
    else if (DPI <= 192)
        size = 32;
    else if (DPI <= 240)
        size = 40;
    else
        size = 48;
    return Large ? size * 2 : size;
}

int NextSmallerIconSize(int Size)
{
    int best = 0;
    for (int s : kSizes)
        if (s < Size)
            best = s;
    return best;
}

QImage::Format BitCountToPixelFormat(int BitCount)
{
    switch (BitCount) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 32:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_RGB888;
    }
}

namespace
{

// Entry to take from a directory of Count entries; -1 when none.
int ChooseEntry(const uchar *Dir, int Count, int Size, int BitCount)
{
    int exact = -1, bestDepth = -1, bestDepthBits = -1, nearest = -1;
    int nearestDistance = 0;
    for (int i = 0; i < Count; ++i) {
        const uchar *e = Dir + i * 16;
        const int height = e[1] == 0 ? 256 : e[1];
        const int bits = U16(e + 6);
        if (bits > 255)
            return -1;
        if (height == Size && bits == BitCount) {
            exact = i;
            break;
        }
        if (height == Size && bits <= BitCount && bits > bestDepthBits) {
            bestDepth = i;
            bestDepthBits = bits;
        }
        const int distance = std::abs(Size - height);
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return exact >= 0 ? exact : (bestDepth >= 0 ? bestDepth : nearest);
}

// A one-image icon file around Entry; Fill copies the image bytes behind it.
QImage DecodeOne(const uchar *Entry, quint32 Bytes, const std::function<bool(char *)> &Fill)
{
    QByteArray one(22 + qsizetype(Bytes), Qt::Uninitialized);
    auto *o = reinterpret_cast<uchar *>(one.data());
    memset(o, 0, 6);
    qToLittleEndian<quint16>(1, o + 2);
    qToLittleEndian<quint16>(1, o + 4);
    memcpy(o + 6, Entry, 16);
    qToLittleEndian<quint32>(22, o + 6 + 12);
    if (!Fill(one.data() + 22))
        return {};
    const QByteArrayView image = QByteArrayView(one).sliced(22);
    if (image.startsWith("\x89PNG\r\n\x1a\n"))
        return QImage::fromData(image, "PNG");
    return QImage::fromData(one, "ICO");
}

bool DirectoryFits(int Count, qint64 Size)
{
    // Outside data: the directory and every image must lie inside the file.
    return Count > 0 && Count <= 256 && 6 + qint64(Count) * 16 <= Size;
}

bool ImageFits(const uchar *Entry, qint64 Size)
{
    const quint32 bytes = U32(Entry + 8), offset = U32(Entry + 12);
    return bytes > 0 && offset <= quint64(Size) && bytes <= quint64(Size) - offset;
}

} // namespace

QImage PickIconImage(const QByteArray &IcoData, int Size, int BitCount)
{
    const auto *data = reinterpret_cast<const uchar *>(IcoData.constData());
    const qint64 size = IcoData.size();
    if (size < 6 || !DirectoryFits(U16(data + 4), size))
        return {};
    const int chosen = ChooseEntry(data + 6, U16(data + 4), Size, BitCount);
    if (chosen < 0)
        return {};
    const uchar *e = data + 6 + chosen * 16;
    if (!ImageFits(e, size))
        return {};
    return DecodeOne(e, U32(e + 8), [&](char *to) {
        memcpy(to, data + U32(e + 12), U32(e + 8));
        return true;
    });
}

QImage LoadResIcon(const QString &ResName, int Size, int BitCount)
{
    QFile f(Folder() + QLatin1Char('/') + ResName + QStringLiteral(".ico"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ThemeIconImage(ResName, Size);
    // The directory, then only the chosen image's bytes.
    const qint64 size = f.size();
    uchar head[6 + 256 * 16];
    if (f.read(reinterpret_cast<char *>(head), 6) != 6)
        return {};
    const int count = U16(head + 4);
    if (!DirectoryFits(count, size) ||
        f.read(reinterpret_cast<char *>(head + 6), count * 16) != count * 16)
        return {};
    const int chosen = ChooseEntry(head + 6, count, Size, BitCount);
    if (chosen < 0)
        return {};
    const uchar *e = head + 6 + chosen * 16;
    if (!ImageFits(e, size))
        return {};
    const quint32 bytes = U32(e + 8);
    return DecodeOne(e, bytes, [&](char *to) {
        return f.seek(U32(e + 12)) && f.read(to, bytes) == qint64(bytes);
    });
}

QIcon TImageList::Icon(int Index) const
{
    if (Index < 0 || Index >= Count() || fImages[Index].isNull())
        return {};
    return QIcon(QPixmap::fromImage(fImages[Index]));
}

QString ThemedIconName(const QString &NameFmt)
{
    QString name = NameFmt;
    name.replace(QLatin1String("%s"),
                 ThemedIcons && DarkAppTheme ? QStringLiteral("DARK_") : QString());
    return name;
}

void FillImageListFromRes(TImageList &ImageList, const QString &BaseName, int Count, int BitCount,
                          bool UseDark, int Size)
{
    ImageList.Clear();
    ImageList.SetSize(Size, Size);
    const QString prefix =
        BaseName + (UseDark && DarkAppTheme ? QStringLiteral("DARK_") : QString());
    for (int i = 0; i < Count; ++i)
        ImageList.Add(LoadResIcon(prefix + QString::number(i), Size, BitCount));
}

void FillImageListForDPI(TImageList &ImageList, const QString &BaseName, int Count, int BitCount,
                         bool UseDark, bool Large, int DPI)
{
    FillImageListFromRes(ImageList, BaseName, Count, BitCount, UseDark, IconSizeForDPI(DPI, Large));
}

void AddResIconToImageList(TImageList &ImageList, const QString &NameFmt, int DPI, int BitCount,
                           bool Large)
{
    ImageList.Add(LoadResIcon(ThemedIconName(NameFmt), IconSizeForDPI(DPI, Large), BitCount));
}

namespace
{

QImage Themed(const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    return LoadResIcon(ThemedIconName(NameFmt), IconSizeForDPI(DPI, Large), BitCount);
}

} // namespace

bool LoadResIconForDPI(QIcon &Icon, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const QImage img = Themed(NameFmt, DPI, BitCount, Large);
    Icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    return !img.isNull();
}

bool LoadResBitmap(QPixmap &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const QImage img = Themed(NameFmt, DPI, BitCount, Large);
    if (img.isNull())
        return false;
    Bitmap = QPixmap::fromImage(img);
    return true;
}

bool LoadResBitmapScaled(QPixmap &Bitmap, const QString &NameFmt, int PPI, int BitCount, int Size96)
{
    const int size = int(qint64(Size96) * PPI / 96);
    const QImage img = LoadResIcon(ThemedIconName(NameFmt), size, BitCount);
    if (img.isNull())
        return false;
    Bitmap = QPixmap::fromImage(img);
    return true;
}

bool LoadResPicture(QImage &Picture, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const QImage img = Themed(NameFmt, DPI, BitCount, Large);
    if (img.isNull())
        return false;
    Picture = img;
    return true;
}

bool LoadResSmartGlyph(QIcon &Glyph, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const QImage img = Themed(NameFmt, DPI, BitCount, Large);
    if (img.isNull())
        return false;
    Glyph = QIcon(QPixmap::fromImage(img));
    return true;
}

bool DrawResIconToBitmap(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const int size = IconSizeForDPI(DPI, Large);
    const QImage img = LoadResIcon(ThemedIconName(NameFmt), size, BitCount);
    if (img.isNull())
        return false;
    Bitmap = QImage(size, size, BitCountToPixelFormat(BitCount));
    Bitmap.fill(Qt::transparent);
    QPainter p(&Bitmap);
    p.drawImage(0, 0, img);
    return true;
}

namespace
{

// Every pixel of the colour at (0, 0) becomes transparent.
void KeyTopLeft(QImage &Bitmap)
{
    if (Bitmap.isNull())
        return;
    Bitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = Bitmap.pixel(0, 0);
    for (int y = 0; y < Bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(Bitmap.scanLine(y));
        for (int x = 0; x < Bitmap.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
}

} // namespace

void DrawResIconToBitmapKeyed(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount,
                              bool Large)
{
    DrawResIconToBitmap(Bitmap, NameFmt, DPI, BitCount, Large);
    KeyTopLeft(Bitmap);
}

void LoadResGlyphPair(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large)
{
    const int size = IconSizeForDPI(DPI, Large);
    const QString name = ThemedIconName(NameFmt);
    Bitmap = QImage(size * 2, size, BitCountToPixelFormat(BitCount));
    Bitmap.fill(Qt::transparent);
    QPainter p(&Bitmap);
    const QImage normal = LoadResIcon(name, size, BitCount);
    if (!normal.isNull())
        p.drawImage(0, 0, normal);
    const QImage disabled = LoadResIcon(name + QStringLiteral("_DISABLED"), size, BitCount);
    if (!disabled.isNull())
        p.drawImage(Bitmap.width() / 2, 0, disabled);
    p.end();
    KeyTopLeft(Bitmap);
}

bool LoadResAnimation(QMovie &Picture, const QString &NameFmt, int DPI, bool Large)
{
    const QString name = ThemedIconName(NameFmt);
    for (int size = IconSizeForDPI(DPI, Large); size > 0; size = NextSmallerIconSize(size)) {
        const QString path = Folder() + QLatin1Char('/') + name + QLatin1Char('_') +
                             QString::number(size) + QStringLiteral(".gif");
        if (QFile::exists(path)) {
            Picture.setFileName(path);
            return true;
        }
    }
    return false;
}

bool IsParentFormScaled(const QWidget *Control)
{
    return Control && Control->window();
}

int GetControlPPI(const QWidget *Control)
{
    const QScreen *screen =
        Control && Control->screen() ? Control->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
}

double GetControlScaleFactor(const QWidget *Control)
{
    const double f = GetControlPPI(Control) / 96.0;
    return f == 0 ? 1.0 : f;
}

void TTrackBar::SetThumbLength(int Value)
{
    fThumbLength = Value;
    updateGeometry();
}

void TTrackBar::ChangeScale(int M, int D)
{
    if (D != 0)
        SetThumbLength(int(qint64(fThumbLength) * M / D));
}

} // namespace bvx
