/*
 * Builds icon files in memory and checks how the icon code picks an image, refuses damaged data,
 * follows the theme and draws the result. MakeIco joins a directory and the image bytes from
 * EntryData into one file; the picking tests pass these bytes straight to PickIconImage, while
 * others store them through IconFolderScope in a temporary folder from which icons are loaded by
 * name. Each image is one flat colour, so a single pixel tells which entry was used. The icon
 * folder and the two theme flags are global, and the scope object resets them.
 */
#include "ui/dpi_icons.h"

#include "ui_test_support.h"

#include <QBuffer>
#include <QMovie>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// One image to build. bits goes into the directory only: the image data is 32-bit or PNG whatever
// it says, so the depth rules are tested through the directory value.
struct Entry {
    int size;
    int bits;
    QRgb colour;
    bool png = false;
};

// ICO and DIB numbers are stored low byte first: 300 is 0x012C and becomes 2C 01.
void Put16(QByteArray &a, int v)
{
    a.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &a, quint32 v)
{
    Put16(a, int(v & 0xFFFF));
    Put16(a, int(v >> 16));
}

// Image bytes of one entry: a 32-bit DIB (or PNG) filled with one colour.
QByteArray EntryData(const Entry &e)
{
    if (e.png) {
        QImage img(e.size, e.size, QImage::Format_ARGB32);
        img.fill(e.colour);
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return out;
    }
    QByteArray d;
    Put32(d, 40);
    Put32(d, quint32(e.size));
    // In an icon the header's height covers the colour rows and the mask rows together, so it is
    // twice the height of the picture.
    Put32(d, quint32(e.size * 2));
    Put16(d, 1);
    Put16(d, 32);
    Put32(d, 0);
    Put32(d, quint32(e.size * e.size * 4));
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, 0);
    // Written low byte first, each QRgb comes out as blue, green, red, alpha, the byte order of a
    // 32-bit DIB. The order of the rows does not matter, as they are alike.
    for (int i = 0; i < e.size * e.size; ++i)
        Put32(d, e.colour | 0xFF000000u);
    // The mask has one bit per pixel, with rows padded to 32 bits. For size 16 a row takes (47 /
    // 32) * 4 = 4 bytes, 64 in all; zero bits leave the pixels visible.
    d.append(QByteArray(((e.size + 31) / 32) * 4 * e.size, '\0'));
    return d;
}

QByteArray MakeIco(const QList<Entry> &entries)
{
    QByteArray head, body;
    Put16(head, 0);
    Put16(head, 1);
    Put16(head, int(entries.size()));
    // Image data starts after the 6-byte header and 16 bytes for each entry, so with two entries
    // the first offset is 38. Each later offset adds the length of the data before it.
    int offset = 6 + 16 * int(entries.size());
    for (const Entry &e : entries) {
        const QByteArray data = EntryData(e);
        // Width and height have one byte each, and the format writes 256 as 0.
        head.append(char(e.size >= 256 ? 0 : e.size)).append(char(e.size >= 256 ? 0 : e.size));
        head.append('\0').append('\0');
        Put16(head, 1);
        Put16(head, e.bits);
        Put32(head, quint32(data.size()));
        Put32(head, quint32(offset));
        offset += int(data.size());
        body += data;
    }
    return head + body;
}

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080;

// Icon files in a private folder for the time of a test.
struct IconFolderScope {
    QTemporaryDir dir;
    IconFolderScope() { SetIconFolder(dir.path()); }
    // Runs also when an ASSERT leaves the test early, so the next test finds the default folder
    // and both flags off. The temporary folder is deleted after this, when dir is destroyed.
    ~IconFolderScope()
    {
        SetIconFolder(QStringLiteral(":/icons"));
        DarkAppTheme = false;
        ThemedIcons = false;
    }
    void Add(const QString &name, const QByteArray &data) { bvx::test::WriteFile(dir, name, data); }
};

} // namespace

TEST(IconSizes, ByResolution)
{
    // Sizes grow from 16 (small) and 32 (large) at 96 dpi: 120 dpi gives 16 * 120 / 96 = 20. At
    // 300 dpi the plain result would be 50, but 48 is expected, and 72 dpi does not go below the
    // size for 96.
    const std::tuple<int, bool, int> sizes[] = {
        {96, false, 16}, {120, false, 20}, {144, true, 48}, {192, false, 32},
        {240, true, 80}, {300, false, 48}, {72, true, 32}};
    for (auto [dpi, large, px] : sizes)
        EXPECT_EQ(IconSizeForDPI(dpi, large), px) << dpi << large;
    // The answer is strictly smaller than the argument: 17 gives 16, but 16 has nothing below it
    // and gives 0.
    const std::pair<int, int> smaller[] = {{256, 128}, {17, 16}, {16, 0}, {100, 96}, {1000, 256}};
    for (auto [size, next] : smaller)
        EXPECT_EQ(NextSmallerIconSize(size), next) << size;
    // A density that is itself a step goes one down, as 144 does to 120; only 96 stays where it
    // is.
    const std::pair<int, int> steps[] = {{96, 96}, {121, 120}, {144, 120}, {192, 144}, {500, 288}};
    for (auto [dpi, step] : steps)
        EXPECT_EQ(PrevDPIStep(dpi), step) << dpi;
    EXPECT_EQ(BitCountToPixelFormat(7), QImage::Format_RGB888);
    EXPECT_EQ(BitCountToPixelFormat(32), QImage::Format_ARGB32_Premultiplied);
}

TEST(IconPick, SizeAndDepthRules)
{
    struct Case {
        const char *name;
        QList<Entry> entries;
        int size, bits;
        int wantSize;
        QRgb wantColour;
    };
    // In the first two cases 36 is 4 away from both 32 and 40, so the order in the file decides.
    // For 24 bits among depths 4, 8 and 32 the 8-bit image wins, as the highest depth not above
    // the one wanted; where only 32-bit images exist, one of them is taken. For size 60, 64 is 4
    // away and 16 is 44 away.
    const Case cases[] = {
        {"equal distance keeps the earlier (32 first)",
         {{32, 32, kRed}, {40, 32, kGreen}},
         36,
         32,
         32,
         kRed},
        {"equal distance keeps the earlier (40 first)",
         {{40, 32, kGreen}, {32, 32, kRed}},
         36,
         32,
         40,
         kGreen},
        {"24 bits from 32-bit images",
         {{16, 32, kRed}, {48, 32, kBlue}, {32, 32, kGreen}},
         48,
         24,
         48,
         kBlue},
        {"exact depth", {{16, 8, kGrey}, {16, 32, kRed}}, 16, 32, 16, kRed},
        {"best lower depth", {{16, 4, kGreen}, {16, 32, kRed}, {16, 8, kGrey}}, 16, 24, 16, kGrey},
        {"nearest size", {{16, 32, kRed}, {64, 32, kBlue}}, 60, 32, 64, kBlue},
        {"256 stored as PNG", {{128, 32, kRed}, {256, 32, kBlue, true}}, 256, 32, 256, kBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = PickIconImage(MakeIco(c.entries), c.size, c.bits);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), c.wantSize);
        // Setting the alpha bits on both sides limits the comparison to the colour.
        EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2) | 0xFF000000u, c.wantColour);
    }
}

TEST(IconPick, DamagedFilesGiveNoIcon)
{
    // Each damaged copy differs from this file in one place. The image count is at byte 4 of the
    // header; in the entry that follows, the depth is at byte 6, the data size at 8 and the offset
    // at 12.
    const QByteArray good = MakeIco({{16, 32, kRed}});
    QByteArray manyImages = good;
    // A directory of 300 entries alone would take 6 + 300 * 16 = 4806 bytes, and the file has
    // 1150.
    qToLittleEndian<quint16>(300, manyImages.data() + 4);
    QByteArray offsetOutside = good;
    qToLittleEndian<quint32>(quint32(good.size()), offsetOutside.data() + 6 + 12);
    QByteArray sizeOutside = good;
    // Added to the offset 22 in 32 bits, this size wraps round to 6 and would seem to lie inside
    // the file, so the case catches a range check that overflows.
    qToLittleEndian<quint32>(0xFFFFFFF0u, sizeOutside.data() + 6 + 8);
    QByteArray hugeDepth = good;
    qToLittleEndian<quint16>(256, hugeDepth.data() + 6 + 6);
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},           {"header only", good.left(6)},
        {"directory cut", good.left(14)},  {"300 images", manyImages},
        {"offset outside", offsetOutside}, {"size outside", sizeOutside},
        {"depth above 255", hugeDepth},
    };
    for (const auto &[name, data] : cases)
        EXPECT_TRUE(PickIconImage(data, 16, 32).isNull()) << name;
    EXPECT_FALSE(PickIconImage(good, 16, 32).isNull());
}

TEST(IconThemes, SingleIconsNeedThemedIconsListsFollowUseDark)
{
    IconFolderScope icons;
    icons.Add(QStringLiteral("MENU_ICON_1.ico"), MakeIco({{16, 32, kRed}}));
    icons.Add(QStringLiteral("MENU_ICON_DARK_1.ico"), MakeIco({{16, 32, kBlue}}));
    icons.Add(QStringLiteral("MENU_ICON_0.ico"), MakeIco({{16, 32, kRed}, {20, 32, kRed}}));
    icons.Add(QStringLiteral("MENU_ICON_DARK_0.ico"), MakeIco({{16, 32, kBlue}}));
    DarkAppTheme = true;
    ThemedIcons = false;
    QPixmap single;
    // DarkAppTheme alone does not change a single icon: %s is left empty and the red MENU_ICON_1
    // is loaded. Once ThemedIcons is on as well, the same pattern finds the blue one.
    ASSERT_TRUE(LoadResBitmap(single, QStringLiteral("MENU_ICON_%s1"), 96, 32, false));
    EXPECT_EQ(single.toImage().pixel(8, 8) | 0xFF000000u, kRed);

    TImageList list;
    // The list is told by its own argument to use dark images, so it gets the blue ones while
    // ThemedIcons is still off.
    FillImageListFromRes(list, QStringLiteral("MENU_ICON_"), 3, 32, true, 16);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Image(0).pixel(8, 8) | 0xFF000000u, kBlue);
    EXPECT_EQ(list.Image(1).pixel(8, 8) | 0xFF000000u, kBlue);
    EXPECT_TRUE(list.Image(2).isNull()); // missing icon keeps its place
    EXPECT_TRUE(list.Icon(2).isNull());

    ThemedIcons = true;
    QIcon icon;
    ASSERT_TRUE(LoadResIconForDPI(icon, QStringLiteral("MENU_ICON_%s1"), 96, 32, false));
    EXPECT_EQ(icon.pixmap(16).toImage().pixel(8, 8) | 0xFF000000u, kBlue);

    // 120 dpi calls for 16 * 120 / 96 = 20 pixels, a size that MENU_ICON_0 contains.
    FillImageListForDPI(list, QStringLiteral("MENU_ICON_"), 1, 32, false, false, 120);
    EXPECT_EQ(list.Width(), 20);
    EXPECT_EQ(list.Image(0).width(), 20);
    // A failed load also empties the icon passed in, which still held the blue image.
    EXPECT_FALSE(LoadResIconForDPI(icon, QStringLiteral("NO_SUCH_%s1"), 96, 32, false));
    EXPECT_TRUE(icon.isNull());
}

TEST(IconDrawing, BitmapsGlyphPairsAndAnimations)
{
    IconFolderScope icons;
    icons.Add(QStringLiteral("BUTTON_ICON_2.ico"), MakeIco({{16, 32, kRed}}));
    icons.Add(QStringLiteral("BUTTON_ICON_2_DISABLED.ico"), MakeIco({{16, 32, kGrey}}));
    static const char gif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
        "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
        "D\x01\x00;";
    // The array ends with the literal's terminating zero, which is not part of the GIF, hence the
    // minus one.
    icons.Add(QStringLiteral("AJAXLOADER_16.gif"), QByteArray(gif, sizeof(gif) - 1));

    QImage pair;
    // The normal image fills the left half and the disabled one the right, so two 16-pixel images
    // give a width of 32. The left half is all key colour and turns transparent; x 20 lies in the
    // grey half.
    LoadResGlyphPair(pair, QStringLiteral("BUTTON_ICON_%s2"), 96, 32, false);
    EXPECT_EQ(pair.size(), QSize(32, 16));
    EXPECT_EQ(qAlpha(pair.pixel(4, 4)), 0); // the colour at (0, 0) is the key
    EXPECT_EQ(pair.pixel(20, 4) | 0xFF000000u, kGrey);

    QImage keyed;
    DrawResIconToBitmapKeyed(keyed, QStringLiteral("BUTTON_ICON_%s2"), 96, 32, false);
    EXPECT_EQ(keyed.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(keyed.pixel(8, 8)), 0); // all red: the key colour

    QMovie movie;
    // 144 dpi would call for 24 pixels, but the folder has only the 16-pixel animation, and that
    // one has to be used.
    ASSERT_TRUE(LoadResAnimation(movie, QStringLiteral("AJAXLOADER"), 144, false));
    EXPECT_TRUE(movie.fileName().endsWith(QStringLiteral("AJAXLOADER_16.gif")));
    EXPECT_TRUE(movie.isValid());
    QMovie none;
    EXPECT_FALSE(LoadResAnimation(none, QStringLiteral("SPINNER"), 144, false));
    EXPECT_TRUE(none.fileName().isEmpty());
}

TEST(IconDrawing, TrackBarScalesItsThumb)
{
    TTrackBar bar;
    bar.SetThumbLength(20);
    // The thumb is scaled by the quotient of the arguments, 20 * 3 / 2 = 30. A divisor of 0 leaves
    // it as it is.
    bar.ChangeScale(3, 2);
    EXPECT_EQ(bar.ThumbLength(), 30);
    bar.ChangeScale(1, 0);
    EXPECT_EQ(bar.ThumbLength(), 30);
    EXPECT_GE(GetControlPPI(&bar), 1);
    EXPECT_GT(GetControlScaleFactor(&bar), 0.0);
}

TEST(IconThemes, IconsWithoutTheirFileComeFromTheProgramIconOrTheIconTheme)
{
    IconFolderScope icons; // no icon files at all, as the program ships
    // An empty theme name means that there is no replacement. Parts such as DARK, BLACK or
    // DISABLED in the icon name do not prevent a match.
    const struct {
        const char *Name;
        const char *Theme;
    } names[] = {
        {"TRAY_ICON_3", "brevantix"},          {"TRAY_ICON_BLACK_1", "brevantix"},
        {"BUTTON_ICON_DARK_18", "list-add"},   {"BUTTON_ICON_2_DISABLED", "document-open"},
        {"BUTTON_ICON_19", "list-remove"},     {"MENU_ICON_17", "mail-message-new"},
        {"MENU_ICON_2", ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(ThemeIconName(QLatin1String(n.Name)), QLatin1String(n.Theme)) << n.Name;

    // The notification-area images are the program's own drawing.
    // Compared premultiplied: a pixmap may hold the image premultiplied, and
    // the nearly transparent edge pixels do not survive the way back exactly.
    const QImage own = QImage(QStringLiteral(BVX_DATA_DIR "/icons/hicolor/32x32/apps/brevantix.png"))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(own.isNull());
    const QImage tray =
        LoadResIcon(QStringLiteral("TRAY_ICON_0"), 32, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(tray.size(), QSize(32, 32));
    for (const QPoint at : {QPoint(16, 8), QPoint(8, 24), QPoint(2, 2)})
        EXPECT_EQ(tray.pixel(at), own.pixel(at)) << at.x() << "," << at.y();
    // An action icon comes from the icon theme at the size asked for.
    const QImage add = LoadResIcon(QStringLiteral("BUTTON_ICON_18"), 24, 32);
    ASSERT_EQ(add.size(), QSize(24, 24));
    // Counts the pixels that are not fully transparent, because an empty image of the right size
    // would pass the size check too.
    int drawn = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            drawn += qAlpha(add.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 10);
    // Rules out that the program's own icon was returned in place of the one from the theme.
    EXPECT_NE(add.convertToFormat(QImage::Format_ARGB32), ProgramIcon().pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32));
    // A name without a stand-in still gives no image.
    EXPECT_TRUE(LoadResIcon(QStringLiteral("MENU_ICON_2"), 16, 32).isNull());
    // The program's icon holds every size the desktop asks for.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(ProgramIcon().pixmap(size).size(), QSize(size, size)) << size;
}
