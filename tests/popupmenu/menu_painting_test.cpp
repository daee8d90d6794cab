// Pixels of painted menu levels against the colour rules: background,
// selection fill and inset frame, own entry colours, separators.

#include "popupmenu/menu_painting.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/graphics_colours.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace bvx {
namespace {

TColor Pixel(const QImage &img, QPoint p)
{
    // Converting to TColor lets pixels be compared directly with the colours the menu code
    // computes, whose lowest byte is red.
    return FromQColor(img.pixelColor(p));
}

// A level with "first" and "second", a separator and "third", which become rows 0 to 3. A test
// changes the entries, selection or images first and then calls Paint, since layout and buffer are
// made there and reflect the state at that moment.
struct Painted {
    TExPopupMenu menu;
    TExMenuItem &root = menu.Items();
    TLevelLayout layout;
    TMenuMetrics metrics;
    QImage buffer;
    Painted()
    {
        for (const char *t : {"first", "second"}) {
            auto item = std::make_unique<TExMenuItem>();
            item->SetMenuText(QString::fromLatin1(t));
            root.InsertLast(std::move(item));
        }
        root.InsertLast(std::make_unique<TExSplitter>());
        auto last = std::make_unique<TExMenuItem>();
        last->SetMenuText(QStringLiteral("third"));
        root.InsertLast(std::move(last));
        menu.Popup(0, 0, 0, 0);
    }
    TMenuImages images;
    void Paint(bool inset)
    {
        const QFont font = QApplication::font("QMenu");
        const QFontMetrics fm(font);
        // The real font is used here, so the text height has to be set before the layout: the row
        // rectangles come from it, and the pixels are looked up through those rectangles.
        metrics.MenuTextHeight = fm.height();
        TLayoutInput in;
        in.AvailableHeight = 1000;
        // A width of 0 lays the level out without a picture column, so the text starts further
        // left.
        in.ImageWidth = images.Assigned() ? images.Size.width() : 0;
        layout = LayoutFromTop(root, metrics, in,
                               [&fm](const QString &s) { return fm.horizontalAdvance(s); });
        TPaintState s;
        s.SelFrameInset = inset;
        s.Images = &images;
        PaintLevel(buffer, root, layout, metrics, ResolveColours(menu, root), font, s);
    }
    // A point of a row left of its text.
    QPoint Left(int row, int dx) const
    {
        // The vertical centre keeps the point clear of a selection frame's top and bottom edges,
        // so dx alone decides whether it meets the margin, the frame or the fill.
        const QRect r = layout.Rows[size_t(row)].Rect;
        return QPoint(r.left() + dx, r.center().y());
    }
};

TEST(MenuPainting, SelectionIsABlendFillOrAnInsetFrame)
{
    for (bool inset : {false, true}) {
        SCOPED_TRACE(inset ? "inset frame" : "plain fill");
        Painted p;
        p.root.SelectChild(1, false, false);
        p.Paint(inset);
        ASSERT_EQ(p.buffer.format(), QImage::Format_ARGB32_Premultiplied);
        const TMenuColours c = ResolveColours(p.menu, p.root);
        const TColor back = MenuRGB(clMenu);
        EXPECT_EQ(c.Back, back) << "the default BackColor is the menu palette's window colour";
        EXPECT_EQ(Pixel(p.buffer, p.Left(0, 4)), back) << "unselected row";
        const TColor fill = SelectionFill(back, c);
        // The fill is not SelBackColor itself but lies halfway between it and the background.
        EXPECT_EQ(fill, BlendColors(back, MenuRGB(p.menu.SelBackColor), 0.5));
        if (!inset) {
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 1)), fill);
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 4)), fill);
        } else {
            // With the inset frame, the pixel at 1 still shows the background, 2 is the frame line
            // and 4 is inside it. The plain fill already covers the pixel at 1.
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 1)), back) << "outside the frame";
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 2)),
                      BlendColors(fill, MenuRGB(p.menu.SelRectColor), 0.5));
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 4)), fill) << "inside the frame";
        }
    }
}

TEST(MenuPainting, OwnMenuColourDerivesTheSelection)
{
    Painted p;
    const TColor own = 0x80C0F0;
    // Once a level has its own colour, the selection is derived from that and no longer from the
    // menu's SelBackColor and SelRectColor.
    p.root.MenuColor = own;
    p.root.SelectChild(0, false, false);
    p.Paint(true);
    const TColor selBack = AdjustBrightness(own, -30), selRect = AdjustBrightness(own, -50);
    const TColor fill = BlendColors(own, selBack, 0.5);
    EXPECT_EQ(Pixel(p.buffer, p.Left(1, 4)), own);
    EXPECT_EQ(Pixel(p.buffer, p.Left(0, 4)), fill);
    EXPECT_EQ(Pixel(p.buffer, p.Left(0, 2)), BlendColors(fill, selRect, 0.5));
    // The separator line is 16 darker than the own colour.
    const QRect sep = p.layout.Rows[2].Rect;
    // The line is one pixel in the middle of the separator row: at a height of 5 px the offset is
    // (5 - 1) / 2 = 2, the third pixel row.
    EXPECT_EQ(Pixel(p.buffer, QPoint(sep.center().x(), sep.top() + (sep.height() - 1) / 2)),
              AdjustBrightness(own, -16));
    // The window frame is 26 darker.
    EXPECT_EQ(Pixel(p.buffer, QPoint(0, p.buffer.height() / 2)), AdjustBrightness(own, -26));
}

// Pictures stand in a column of their own left of the text, with a line
// beside it on every row; a disabled entry's picture is grey and faded.
TEST(MenuPainting, PicturesStandInTheirColumnLeftOfTheText)
{
    Painted plain;
    plain.Paint(false);
    Painted p;
    p.images.Size = QSize(16, 16);
    p.images.Image = [](int index, bool) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        // Red is given for index 1 and blue for any other, so a wrong index passed on by the
        // painting shows up as a wrong colour.
        img.fill(index == 1 ? Qt::red : Qt::blue);
        return img;
    };
    auto *first = static_cast<TExMenuItem *>(p.root.ChildMenu(0));
    auto *second = static_cast<TExMenuItem *>(p.root.ChildMenu(1));
    first->ImageIndex = 1;
    second->ImageIndex = 1;
    second->Enabled = false;
    p.Paint(false);
    const TMenuColours c = ResolveColours(p.menu, p.root);
    const TColor back = MenuRGB(clMenu), red = 0x0000FF;
    // The first column of ink right of X in a row.
    const auto ink = [&](const Painted &q, int row, int from) {
        // Scans column by column, so the result is the leftmost differing pixel whatever its
        // height. The outermost pixel rows are skipped, and -1 means that nothing but background
        // was found.
        const QRect r = q.layout.Rows[size_t(row)].Rect;
        for (int x = r.left() + from; x < r.right(); ++x)
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                if (Pixel(q.buffer, QPoint(x, y)) != back)
                    return x - r.left();
        return -1;
    };
    // The picture starts at 3 and is 16 wide, and the line stands at 3 + 16 + 4 = 23. The scan
    // begins at 24 so that it finds the text and not the line. The text moves by 16 + 7 = 23 px. A
    // row without any ink cannot pass, as -1 is not -1 + 23.
    EXPECT_EQ(ink(p, 3, 3 + 16 + 4 + 1), ink(plain, 3, 1) + 16 + 7)
        << "the text moves right of the picture column";
    // 3 + 8 is the middle of the 16 px picture.
    EXPECT_EQ(Pixel(p.buffer, p.Left(0, 3 + 8)), red);
    const TColor faded = Pixel(p.buffer, p.Left(1, 3 + 8));
    EXPECT_NE(faded, red);
    EXPECT_NE(faded, back);
    // Compares the red and green bytes; a difference of 1 is allowed for rounding in the blend.
    EXPECT_LE(std::abs(int(faded & 0xFF) - int((faded >> 8) & 0xFF)), 1)
        << "grey over a grey menu stays grey";
    EXPECT_EQ(Pixel(p.buffer, p.Left(3, 3 + 8)), back) << "an entry without a picture";
    // Row 2 is left out because it is the separator. Row 3 has no picture but must still show the
    // line, so that it runs on beside each entry.
    for (int row : {0, 1, 3})
        EXPECT_EQ(Pixel(p.buffer, p.Left(row, 3 + 16 + 4)), c.Separator) << row;
    EXPECT_NE(Pixel(plain.buffer, plain.Left(0, 3 + 16 + 4)), c.Separator)
        << "no line without pictures";
}

} // namespace
} // namespace bvx
