/*
 * Checks how image data is recognised by its first bytes, loaded and reshaped, and how colours are
 * converted. Encode produces small real images for the loading tests, while Padded lengthens a
 * bare signature so that it can be recognised but not decoded. TColor values hold red in the
 * lowest byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of HTML and QRgb; the expected
 * numbers depend on this.
 */
#include "ui/graphics_colours.h"

#include "foundation/errors.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QPalette>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QByteArray Encode(const char *format, QSize size = QSize(8, 8))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&b, format)) << format;
    return out;
}

// Recognition needs at least 44 bytes, so a short signature is filled up to 64.
QByteArray Padded(QByteArray head)
{
    head.append(QByteArray(64 - head.size(), 'x'));
    return head;
}

} // namespace

TEST(GraphicClass, RecognisedByFirstBytes)
{
    // An enhanced metafile has record type 1 at its start and a mark at bytes 40 to 43. That mark
    // ends exactly at the 44 bytes which recognition requires.
    QByteArray emf(64, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    // Only the type field in bytes 2 and 3 says icon; the filler around it shows that nothing else
    // is needed.
    QByteArray icon(64, 'z');
    icon[2] = 1;
    icon[3] = 0;
    // Signatures that contain a zero byte are given with their length, because a QByteArray made
    // from a plain literal stops at the first zero.
    const std::pair<QByteArray, TGraphicClass> cases[] = {
        {Padded(QByteArray("II\x2a\x00", 4)), TGraphicClass::WICImage},
        {Padded("BM"), TGraphicClass::Bitmap},
        {Padded(QByteArray("MM\x00\x2a", 4)), TGraphicClass::WICImage},
        {Padded("\xFF\xD8"), TGraphicClass::JPEG},
        {Padded("\x89PNG\r\n\x1a\n"), TGraphicClass::PNG},
        {Padded("\xD7\xCD\xC6\x9A"), TGraphicClass::Metafile},
        {emf, TGraphicClass::Metafile},
        {Padded("GIF89a"), TGraphicClass::GIF},
        {icon, TGraphicClass::Icon},
    };
    for (const auto &[data, expected] : cases) {
        TGraphicClass c;
        EXPECT_TRUE(FindGraphicClass(data.constData(), c, data.size()));
        EXPECT_EQ(c, expected) << data.left(4).toHex().constData();
    }
    // Starts from a real class to show that a failed search resets it to None.
    TGraphicClass c = TGraphicClass::PNG;
    const QByteArray text = Padded("hello");
    EXPECT_FALSE(FindGraphicClass(text.constData(), c, text.size()));
    EXPECT_EQ(c, TGraphicClass::None);
}

TEST(GraphicClass, NeedsFortyFourBytes)
{
    const QByteArray png = Encode("PNG");
    ASSERT_GE(png.size(), 44);
    TGraphicClass c;
    EXPECT_FALSE(FindGraphicClass(png.constData(), c, 43));
    EXPECT_TRUE(FindGraphicClass(png.constData(), c, 44));
    EXPECT_EQ(c, TGraphicClass::PNG);
}

TEST(GraphicLoading, BuffersFilesAndStreams)
{
    const std::pair<const char *, TGraphicClass> formats[] = {{"PNG", TGraphicClass::PNG},
                                                              {"BMP", TGraphicClass::Bitmap},
                                                              {"JPEG", TGraphicClass::JPEG},
                                                              {"TIFF", TGraphicClass::WICImage},
                                                              {"ICO", TGraphicClass::Icon}};
    for (const auto &[format, cls] : formats) {
        TGraphic g;
        EXPECT_TRUE(LoadGraphicFromBuffer(Encode(format), g)) << format;
        EXPECT_EQ(g.Class, cls) << format;
        EXPECT_EQ(g.Image.size(), QSize(8, 8)) << format;
    }

    QTemporaryDir dir;
    // The neutral file extension gives no hint, so the class has to come from the content.
    const QString pngFile = bvx::test::WriteFile(dir, QStringLiteral("pic.dat"), Encode("PNG"));
    TGraphic g;
    ASSERT_TRUE(LoadGraphicFromFile(pngFile, g));
    EXPECT_EQ(g.Class, TGraphicClass::PNG);
    const QString bmpFile = bvx::test::WriteFile(dir, QStringLiteral("pic2.dat"), Encode("BMP"));
    ASSERT_TRUE(LoadGraphicFromFile(bmpFile, g));
    EXPECT_EQ(g.Class, TGraphicClass::Bitmap);
    // g still holds the bitmap from the previous load, and a failure must clear it.
    EXPECT_FALSE(LoadGraphicFromFile(dir.filePath(QStringLiteral("missing")), g));
    EXPECT_TRUE(g.IsNone());

    QByteArray prefixed = "junk" + Encode("PNG");
    QBuffer stream(&prefixed);
    stream.open(QIODevice::ReadOnly);
    // Loading has to start at the current position, behind the four extra bytes, and afterwards
    // put the stream back there rather than at 0.
    stream.seek(4);
    ASSERT_TRUE(LoadGraphicFromStream(stream, g));
    EXPECT_EQ(g.Class, TGraphicClass::PNG);
    EXPECT_EQ(stream.pos(), 4);
}

TEST(GraphicLoading, BadDataAnswersFalse)
{
    QByteArray metafile = Padded("\xD7\xCD\xC6\x9A");
    // 60 bytes are enough to recognise a PNG but not to decode it.
    QByteArray cutPng = Encode("PNG", QSize(64, 64)).left(60);
    QByteArray hugePng = Encode("PNG");
    // Width and height fields claiming 60000 x 60000 pixels.
    hugePng.replace(16, 8, QByteArray("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
    for (const QByteArray &data : {QByteArray(), metafile, cutPng, hugePng}) {
        TGraphic g;
        // Starts from a set class, so a value left over after the failure would be noticed.
        g.Class = TGraphicClass::PNG;
        EXPECT_FALSE(LoadGraphicFromBuffer(data, g)) << data.size();
        EXPECT_TRUE(g.IsNone());
        EXPECT_TRUE(g.Image.isNull());
    }
}

TEST(GraphicShapes, RoundAndStretched)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    MakeRoundGraphic(img, 0xFF0000); // blue outside
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
    QImage alpha(20, 20, QImage::Format_RGB32);
    alpha.fill(Qt::red);
    // No colour is passed here, and the corners come out white.
    MakeRoundBitmapAlpha(alpha);
    EXPECT_EQ(alpha.pixel(19, 0), qRgb(255, 255, 255));

    StretchToBitmap32(img, 40, 10);
    EXPECT_EQ(img.size(), QSize(40, 10));
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    // A width of 0 is ignored and the image keeps its size.
    StretchToBitmap32(img, 0, 10);
    EXPECT_EQ(img.size(), QSize(40, 10));
    QImage none;
    StretchToBitmap32(none, 5, 5);
    EXPECT_TRUE(none.isNull());
}

TEST(Colours, ChannelArithmetic)
{
    // The top byte is dropped and the outer two of the remaining bytes change places: 12 34 56
    // becomes 56 34 12.
    EXPECT_EQ(SwapRedBlue(0xAA123456), 0x563412u);
    EXPECT_EQ(ColorToHtmlRGB(0x0000FF), 0xFF0000);
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 0.5), 0x808080u); // 127.5 rounds to even 128
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0.0), 0x0000FFu);
    EXPECT_EQ(ColorLuminance(0xFFFFFF), 255);
    EXPECT_EQ(ContrastTextColor(0x00FFFF), 0u);        // yellow: black text
    EXPECT_EQ(ContrastTextColor(0x800000), 0xFFFFFFu); // dark blue: white text
    const QColor window = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(ColorToRGB(SystemColor(QPalette::Window)), FromQColor(window));
}

TEST(Colours, HsvModel)
{
    struct Case {
        TColor colour;
        int h, s, v;
    };
    // Hue is in degrees, saturation and value in percent. Grey 0x80 is 128 of 255, or 50 percent;
    // on the way back 50 percent is 127.5, which has to become 128 again for the round trip to
    // hold.
    const Case cases[] = {
        {0x0000FF, 0, 100, 100},   {0x808080, 0, 0, 50}, {0x00FF00, 120, 100, 100},
        {0xFF0000, 240, 100, 100}, {0x000000, 0, 0, 0},  {0xFF00FF, 300, 100, 100},
    };
    for (const Case &c : cases) {
        int h, s, v;
        RGBToHSV(c.colour, h, s, v);
        EXPECT_EQ(std::tie(h, s, v), std::tie(c.h, c.s, c.v)) << std::hex << c.colour;
        EXPECT_EQ(HSVToRGB(c.h, c.s, c.v), c.colour) << std::hex << c.colour;
    }
    // Each call has one argument just outside its range; 360 is refused rather than treated as 0.
    EXPECT_THROW(HSVToRGB(360, 0, 0), ERangeError);
    EXPECT_THROW(HSVToRGB(0, 101, 0), ERangeError);
    EXPECT_THROW(HSVToRGB(0, 0, -1), ERangeError);
}

TEST(Colours, SaturationBrightnessAndMidTones)
{
    int h, s, v;
    const TColor pale = HSVToRGB(200, 10, 50);
    RGBToHSV(pale, h, s, v);
    ASSERT_EQ(s, 10);
    // The value is read back instead of assumed to be 50, since a trip through 8-bit channels can
    // shift it.
    const int v0 = v;
    // 10 - 30 is 20 below zero, so the saturation stops at 0 and the remaining 20 is added to the
    // brightness.
    RGBToHSV(AdjustSaturation(pale, -30), h, s, v);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, v0 + 20);

    // The opposite case: 90 + 30 exceeds 100 by 20, so the saturation stops at 100 and the
    // brightness falls from 60 to 40.
    RGBToHSV(AdjustSaturation(HSVToRGB(10, 90, 60), 30), h, s, v);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(v, 40);

    // White is already at full brightness, so the increase is cut off at 100.
    RGBToHSV(AdjustBrightness(0xFFFFFF, 10), h, s, v);
    EXPECT_EQ(v, 100);

    // Both extremes are drawn inwards: black rises to 40 and white falls to 80.
    RGBToHSV(MidToneColor(0x000000), h, s, v);
    EXPECT_EQ(v, 40);
    RGBToHSV(MidToneColor(0xFFFFFF), h, s, v);
    EXPECT_EQ(v, 80);
}
