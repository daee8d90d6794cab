#include "ui/graphics_colours.h"

#include "foundation/errors.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bvx
{

namespace
{

// Round to nearest, ties to even.
int RoundEven(double x)
{
    return int(std::nearbyint(x));
}

int R(TColor c)
{
    return int(c & 0xFF);
}
int G(TColor c)
{
    return int((c >> 8) & 0xFF);
}
int B(TColor c)
{
    return int((c >> 16) & 0xFF);
}
TColor RGB(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

// Decodes Data strictly as Format; Qt's image allocation limit stays in force.
QImage Decode(const QByteArray &Data, const char *Format)
{
    QBuffer buffer;
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, Format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

const char *FormatOf(TGraphicClass Class)
{
    switch (Class) {
    case TGraphicClass::WICImage:
        return "TIFF";
    case TGraphicClass::Bitmap:
        return "BMP";
    case TGraphicClass::JPEG:
        return "JPEG";
    case TGraphicClass::PNG:
        return "PNG";
    case TGraphicClass::GIF:
        return "GIF";
    case TGraphicClass::Icon:
        return "ICO";
    default:
        return nullptr; // metafiles cannot be decoded here
    }
}

bool TryLoaders(const QByteArray &Data, std::initializer_list<TGraphicClass> Order,
                TGraphic &Graphic)
{
    for (TGraphicClass c : Order) {
        const char *format = FormatOf(c);
        if (!format)
            continue;
        QImage img = Decode(Data, format);
        if (!img.isNull()) {
            Graphic = {c, std::move(img)};
            return true;
        }
    }
    Graphic = {};
    return false;
}

} // namespace

TColor LinkColor = 0x663300;

TColor SystemColor(int PaletteRole)
{
    return clSystemColor | TColor(PaletteRole & 0xFF);
}

bool FindGraphicClass(const char *Buffer, TGraphicClass &GraphicClass, qint64 Size)
{
    GraphicClass = TGraphicClass::None;
    if (!Buffer || Size < 44)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(Buffer);
    auto u32 = [b](int at) {
        return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 |
               quint32(b[at + 3]) << 24;
    };
    if (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0)
        GraphicClass = TGraphicClass::WICImage;
    else if (b[0] == 'B' && b[1] == 'M')
        GraphicClass = TGraphicClass::Bitmap;
    else if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)
        GraphicClass = TGraphicClass::WICImage;
    else if (b[0] == 0xFF && b[1] == 0xD8)
        GraphicClass = TGraphicClass::JPEG;
    else if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        GraphicClass = TGraphicClass::PNG;
    else if (u32(0) == 0x9AC6CDD7u)
        GraphicClass = TGraphicClass::Metafile;
    else if (u32(0) == 1 && std::memcmp(b + 40, " EMF", 4) == 0)
        GraphicClass = TGraphicClass::Metafile;
    else if (std::memcmp(b, "GIF", 3) == 0)
        GraphicClass = TGraphicClass::GIF;
    else if (b[2] == 1 && b[3] == 0)
        GraphicClass = TGraphicClass::Icon;
    return GraphicClass != TGraphicClass::None;
}

bool LoadGraphicFromBuffer(const QByteArray &Stream, TGraphic &Graphic)
{
    Graphic = {};
    TGraphicClass c;
    if (Stream.isEmpty() || !FindGraphicClass(Stream.constData(), c, Stream.size()))
        return false;
    const char *format = FormatOf(c);
    if (!format)
        return false;
    QImage img = Decode(Stream, format);
    if (img.isNull())
        return false;
    Graphic = {c, std::move(img)};
    return true;
}

bool LoadGraphicFromFile(const QString &FileName, TGraphic &Graphic)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Graphic = {};
        return false;
    }
    return TryLoaders(f.readAll(),
                      {TGraphicClass::JPEG, TGraphicClass::GIF, TGraphicClass::Bitmap,
                       TGraphicClass::PNG, TGraphicClass::Metafile},
                      Graphic);
}

bool LoadGraphicFromStream(QIODevice &Stream, TGraphic &Graphic)
{
    const qint64 start = Stream.pos();
    const QByteArray data = Stream.readAll();
    if (!Stream.isSequential())
        Stream.seek(start);
    return TryLoaders(data,
                      {TGraphicClass::JPEG, TGraphicClass::PNG, TGraphicClass::GIF,
                       TGraphicClass::Bitmap, TGraphicClass::Metafile},
                      Graphic);
}

void StretchToBitmap32(QImage &Bitmap, int Width, int Height)
{
    if (Bitmap.isNull() || Width <= 0 || Height <= 0)
        return;
    QImage result(Width, Height, QImage::Format_ARGB32);
    if (result.isNull())
        return;
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, Width, Height), Bitmap);
    p.end();
    Bitmap = std::move(result);
}

namespace
{

void MakeRound(QImage &Picture, QRgb Outer)
{
    if (Picture.isNull())
        return;
    QImage result = Picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(Picture.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(0, 0, mask.width() - 1, mask.height() - 1));
    p.end();
    for (int x = 0; x < result.width(); ++x)
        for (int y = 0; y < result.height(); ++y)
            if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                result.setPixel(x, y, Outer);
    Picture = std::move(result);
}

} // namespace

void MakeRoundGraphic(QImage &Graphic, TColor OuterColor)
{
    MakeRound(Graphic, ToQColor(OuterColor).rgb());
}

void MakeRoundBitmapAlpha(QImage &Bitmap)
{
    MakeRound(Bitmap, qRgb(255, 255, 255));
}

TColor ColorToRGB(TColor Color)
{
    if ((Color & 0xFF000000) == clSystemColor) {
        const int role = int(Color & 0xFF);
        if (role >= QPalette::NColorRoles)
            return 0;
        const QColor c = QApplication::palette().color(QPalette::ColorRole(role));
        return RGB(c.red(), c.green(), c.blue());
    }
    return Color & 0xFFFFFF;
}

QColor ToQColor(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    return QColor(R(c), G(c), B(c));
}

TColor FromQColor(const QColor &Color)
{
    return RGB(Color.red(), Color.green(), Color.blue());
}

TColor SwapRedBlue(TColor Color)
{
    return RGB(B(Color), G(Color), R(Color));
}

int ColorToHtmlRGB(TColor Color)
{
    return int(SwapRedBlue(ColorToRGB(Color)));
}

TColor BlendColors(TColor Color1, TColor Color2, double Weight)
{
    const TColor a = ColorToRGB(Color1), b = ColorToRGB(Color2);
    auto mix = [Weight](int x, int y) { return RoundEven(Weight * y + (1 - Weight) * x); };
    return RGB(mix(R(a), R(b)), mix(G(a), G(b)), mix(B(a), B(b)));
}

int ColorLuminance(TColor Color)
{
    return (R(Color) * 77 + G(Color) * 151 + B(Color) * 28) >> 8;
}

TColor ContrastTextColor(TColor Color)
{
    return ColorLuminance(ColorToRGB(Color)) < 128 ? 0xFFFFFF : 0;
}

void RGBToHSV(TColor Color, int &H, int &S, int &V)
{
    const TColor c = ColorToRGB(Color);
    const int r = R(c), g = G(c), b = B(c);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    V = mx;
    S = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    if (S == 0) {
        H = 0;
    } else {
        const double d = mx - mn;
        const double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        double h;
        if (r == mx)
            h = bc - gc;
        else if (g != mx)
            h = gc + 4 - rc;
        else
            h = rc + 2 - bc;
        h *= 60;
        if (h < 0)
            h += 360;
        H = RoundEven(h) % 360;
    }
    S = RoundEven(S * 100 / 255.0);
    V = RoundEven(V * 100 / 255.0);
}

TColor HSVToRGB(int H, int S, int V)
{
    if (H < 0 || H >= 360 || S < 0 || S > 100 || V < 0 || V > 100)
        throw ERangeError(QStringLiteral("HSV value out of range"));
    const int s = RoundEven(S * 255 / 100.0), v = RoundEven(V * 255 / 100.0);
    if (s == 0)
        return RGB(v, v, v);
    const int sector = (H * 6) / 360, rest = (H * 6) % 360;
    const int p = RoundEven((255 - s) * v / 255.0);
    const int q = RoundEven((255 - rest * s / 360.0) * v / 255.0);
    const int t = RoundEven(v * (255 - (360 - rest) * s / 360.0) / 255.0);
    switch (sector) {
    case 0:
        return RGB(v, t, p);
    case 1:
        return RGB(q, v, p);
    case 2:
        return RGB(p, v, t);
    case 3:
        return RGB(p, q, v);
    case 4:
        return RGB(t, p, v);
    default:
        return RGB(v, p, q);
    }
}

TColor AdjustBrightness(TColor Color, int Delta)
{
    int h, s, v;
    RGBToHSV(Color, h, s, v);
    return HSVToRGB(h, s, std::clamp(v + Delta, 0, 100));
}

TColor AdjustSaturation(TColor Color, int Delta)
{
    int h, s, v;
    RGBToHSV(Color, h, s, v);
    s += Delta;
    if (s < 0)
        return AdjustBrightness(HSVToRGB(h, 0, v), -s);
    if (s > 100)
        return AdjustBrightness(HSVToRGB(h, 100, v), -(s - 100));
    return HSVToRGB(h, s, v);
}

TColor MidToneColor(TColor Color)
{
    int h, s, v;
    RGBToHSV(Color, h, s, v);
    return HSVToRGB(h, s, int(std::floor(v * 40 / 100.0 + 40)));
}

} // namespace bvx
