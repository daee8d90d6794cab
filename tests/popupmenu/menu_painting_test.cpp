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
    return FromQColor(img.pixelColor(p));
}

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
    void Paint(bool inset)
    {
        const QFont font = QApplication::font("QMenu");
        const QFontMetrics fm(font);
        metrics.MenuTextHeight = fm.height();
        TLayoutInput in;
        in.AvailableHeight = 1000;
        layout = LayoutFromTop(root, metrics, in,
                               [&fm](const QString &s) { return fm.horizontalAdvance(s); });
        TPaintState s;
        s.SelFrameInset = inset;
        PaintLevel(buffer, root, layout, metrics, ResolveColours(menu, root), font, s);
    }
    // A point of a row left of its text.
    QPoint Left(int row, int dx) const
    {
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
        EXPECT_EQ(fill, BlendColors(back, MenuRGB(p.menu.SelBackColor), 0.5));
        if (!inset) {
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 1)), fill);
            EXPECT_EQ(Pixel(p.buffer, p.Left(1, 4)), fill);
        } else {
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
    EXPECT_EQ(Pixel(p.buffer, QPoint(sep.center().x(), sep.top() + (sep.height() - 1) / 2)),
              AdjustBrightness(own, -16));
    // The window frame is 26 darker.
    EXPECT_EQ(Pixel(p.buffer, QPoint(0, p.buffer.height() / 2)), AdjustBrightness(own, -26));
}

} // namespace
} // namespace bvx
