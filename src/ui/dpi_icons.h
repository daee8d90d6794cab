#pragma once
// Icons chosen by screen resolution and theme from the icon files the program
// carries (":/icons/<NAME>.ico", one image per pixel size), and the
// resolution of a control's screen.
//
// DPI values are device dots per inch (logical DPI x device pixel ratio), so
// icon sizes are device pixels; pixmaps carry the ratio and are never scaled
// twice.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSlider>

class QMovie;

namespace bvx
{

// The program shows its dark look / single icons follow it (both are needed).
extern bool DarkAppTheme;
extern bool ThemedIcons;

// Folder the icon files are read from (":/icons" unless replaced).
void SetIconFolder(const QString &Folder);
QString IconFolder();

int PrevDPIStep(int DPI);
int IconSizeForDPI(int DPI, bool Large);
// The largest listed size below Size; 0 when none.
int NextSmallerIconSize(int Size);
QImage::Format BitCountToPixelFormat(int BitCount);

// One image of an icon file (bytes of a whole .ico): the exact size and depth,
// else the size at the best lower depth, else the nearest size. Null when the
// data is not a sound icon file or holds no image.
QImage PickIconImage(const QByteArray &IcoData, int Size, int BitCount);
// The same from the program's icon named ResName. Without its file, the
// image of the icon-theme name that stands in for it (ThemeIconImage).
QImage LoadResIcon(const QString &ResName, int Size, int BitCount);

// The program's own icon, drawn for it, in every size desktops ask for.
QIcon ProgramIcon();
// The program's logo for a pop-up menu's title bar (84 x 14 pixels at 96
// dpi), drawn at Scale times that size with Scale as its device pixel ratio.
QImage PopupLogo(int Scale);
// The freedesktop icon-theme name standing in for an icon of the program's
// icon files ("brevantix" for the program's own icon); empty when none.
QString ThemeIconName(const QString &ResName);
// That icon at Size pixels from the desktop's icon theme (Adwaita where the
// desktop names none), the program's icon when the theme lacks it; null
// for names without a stand-in.
QImage ThemeIconImage(const QString &ResName, int Size);

// A list of same-sized images; a missing icon adds an empty image, so
// positions stay equal to the icon numbers.
class TImageList
{
public:
    void Clear() { fImages.clear(); }
    void SetSize(int Width, int Height) { fWidth = Width, fHeight = Height; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    void Add(const QImage &Image) { fImages << Image; }
    int Count() const { return int(fImages.size()); }
    const QImage &Image(int Index) const { return fImages[Index]; }
    QIcon Icon(int Index) const;

private:
    QList<QImage> fImages;
    int fWidth = 16;
    int fHeight = 16;
};

// "%s" of a name format replaced by the theme prefix ("DARK_" when
// ThemedIcons and DarkAppTheme).
QString ThemedIconName(const QString &NameFmt);

void FillImageListFromRes(TImageList &ImageList, const QString &BaseName, int Count, int BitCount,
                          bool UseDark, int Size);
void FillImageListForDPI(TImageList &ImageList, const QString &BaseName, int Count, int BitCount,
                         bool UseDark, bool Large, int DPI);
void AddResIconToImageList(TImageList &ImageList, const QString &NameFmt, int DPI, int BitCount,
                           bool Large);
bool LoadResIconForDPI(QIcon &Icon, const QString &NameFmt, int DPI, int BitCount, bool Large);
bool LoadResBitmap(QPixmap &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large);
bool LoadResBitmapScaled(QPixmap &Bitmap, const QString &NameFmt, int PPI, int BitCount,
                         int Size96);
bool LoadResPicture(QImage &Picture, const QString &NameFmt, int DPI, int BitCount, bool Large);
// A ribbon glyph: an icon of the themed image.
bool LoadResSmartGlyph(QIcon &Glyph, const QString &NameFmt, int DPI, int BitCount, bool Large);
bool DrawResIconToBitmap(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large);
// As DrawResIconToBitmap; then pixel (0, 0) gives the transparent colour.
void DrawResIconToBitmapKeyed(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount,
                              bool Large);
// Two frames side by side: the icon and its "_DISABLED" variant.
void LoadResGlyphPair(QImage &Bitmap, const QString &NameFmt, int DPI, int BitCount, bool Large);
// Animated GIF "<name>_<size>.gif" at the DPI's size or the next smaller one.
bool LoadResAnimation(QMovie &Picture, const QString &NameFmt, int DPI, bool Large);

// The window of a control is scaled with its screen (always, here).
bool IsParentFormScaled(const QWidget *Control);
// Device dots per inch of the control's screen.
int GetControlPPI(const QWidget *Control);
double GetControlScaleFactor(const QWidget *Control);

// Track bar whose thumb length follows the window's scaling.
class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    using QSlider::QSlider;
    int ThumbLength() const { return fThumbLength; }
    void SetThumbLength(int Value);
    // The window was scaled by M / D.
    void ChangeScale(int M, int D);

private:
    int fThumbLength = 20;
};

} // namespace bvx
