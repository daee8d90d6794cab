#pragma once
// Recognising and loading pictures, round pictures, and colour arithmetic in
// the HSV model.
//
// Colours are 32-bit values with red in the lowest byte, then green and blue
// (TColor). A value with the top byte 0xFF names a system colour; it is
// resolved to RGB through the application palette.

#include <QByteArray>
#include <QColor>
#include <QImage>

class QIODevice;

namespace bvx
{

using TColor = quint32;

// System colours (top byte 0xFF, the palette role in the low byte).
constexpr TColor clSystemColor = 0xFF000000;
TColor SystemColor(int PaletteRole);

// The program's link colour; the main window sets it with the theme.
extern TColor LinkColor;

enum class TGraphicClass { None, WICImage, Bitmap, JPEG, PNG, Metafile, GIF, Icon };

// A decoded picture and the class that decoded it.
struct TGraphic {
    TGraphicClass Class = TGraphicClass::None;
    QImage Image;
    bool IsNone() const { return Class == TGraphicClass::None; }
};

// Class from the first bytes; false (and None) below 44 bytes or when unknown.
bool FindGraphicClass(const char *Buffer, TGraphicClass &GraphicClass, qint64 Size);
bool LoadGraphicFromBuffer(const QByteArray &Stream, TGraphic &Graphic);
// Tries the JPEG, GIF, bitmap, PNG and metafile loaders in turn.
bool LoadGraphicFromFile(const QString &FileName, TGraphic &Graphic);
// Tries JPEG, PNG, GIF, bitmap and metafile, each from the device's position.
bool LoadGraphicFromStream(QIODevice &Stream, TGraphic &Graphic);

void StretchToBitmap32(QImage &Bitmap, int Width, int Height);
// The picture inside the ellipse that fills it, OuterColor outside.
void MakeRoundGraphic(QImage &Graphic, TColor OuterColor);
void MakeRoundBitmapAlpha(QImage &Bitmap);

TColor ColorToRGB(TColor Color);
QColor ToQColor(TColor Color);
TColor FromQColor(const QColor &Color);
TColor SwapRedBlue(TColor Color);
int ColorToHtmlRGB(TColor Color);
TColor BlendColors(TColor Color1, TColor Color2, double Weight);
int ColorLuminance(TColor Color);
TColor ContrastTextColor(TColor Color);
void RGBToHSV(TColor Color, int &H, int &S, int &V);
TColor HSVToRGB(int H, int S, int V);
TColor AdjustBrightness(TColor Color, int Delta);
TColor AdjustSaturation(TColor Color, int Delta);
TColor MidToneColor(TColor Color);

} // namespace bvx
