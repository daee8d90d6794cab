// Extra buttons of the selected entry as the mouse meets them: where they
// stand, the colours they are painted in, the button the pointer chooses and
// the owner's report of a right click on one.

#include "popupmenu/menu_painting.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/graphics_colours.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace bvx {
namespace {

struct ButtonMenu {
    TQtPopupMenu popup;
    TExMenuItem *entry = nullptr;
    std::vector<int> reported; // OnExtraButtonClick values
    explicit ButtonMenu(bool contextButton = false)
    {
        popup.ShowContextButton = contextButton;
        for (const char *t : {"with buttons", "plain"}) {
            auto item = std::make_unique<TExMenuItem>();
            item->SetMenuText(QString::fromLatin1(t));
            popup.Items().InsertLast(std::move(item));
        }
        entry = static_cast<TExMenuItem *>(popup.Items().ChildMenu(0));
        entry->AddExtraButton(QStringLiteral("EN"), QStringLiteral("English"), 10);
        entry->AddExtraButton(QStringLiteral("DE"), QStringLiteral("German"), 20);
        entry->AddExtraButton(QStringLiteral("FR"), QStringLiteral("French"), 30);
        entry->OnExtraButtonClick = [this](TExCustomMenuItem *, int v) { reported.push_back(v); };
        popup.Popup(40, 40, 0, 0);
        QTest::qWaitForWindowExposed(popup.FormOf(&popup.Items()));
        popup.Items().SelectChild(0, false, false);
        QCoreApplication::processEvents();
    }
    TExForm *Form() { return popup.FormOf(&popup.Items()); }
    std::vector<QRect> Rects()
    {
        QRect area = popup.RowRect(entry);
        if (popup.ShowContextButton)
            area.setRight(ContextButtonRect(area).left() - 1);
        return ExtraButtonRects(area, *entry, popup.MenuFont());
    }
    void MoveTo(QPoint p)
    {
        QTest::mouseMove(Form(), p - QPoint(0, 1));
        QTest::mouseMove(Form(), p);
        QCoreApplication::processEvents();
    }
};

TEST(ExtraButtons, StandRightToLeftAndPaintInTheButtonColours)
{
    ButtonMenu m;
    const QRect row = m.popup.RowRect(m.entry);
    const std::vector<QRect> r = m.Rects();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].right(), row.right() - 6);
    EXPECT_EQ(r[1].right(), r[2].left() - 7);
    EXPECT_EQ(r[0].right(), r[1].left() - 7);
    for (const QRect &b : r)
        EXPECT_EQ(b.center().y(), row.center().y());

    const QImage &img = m.Form()->Buffer;
    const TMenuColours c = ResolveColours(m.popup, m.popup.Items());
    const TColor fill = RowFill(m.entry, c);
    const TColor other = AdjustBrightness(AdjustSaturation(c.BtnSelBack, -35), 25);
    struct Case {
        const char *name;
        QPoint at;
        TColor colour;
    } cases[] = {
        {"selected button", QPoint(r[0].left() + 1, r[0].top() + 1), c.BtnSelBack},
        {"other button", QPoint(r[2].left() + 1, r[2].top() + 1), other},
        {"strip before a button", QPoint(r[1].left() - 3, row.top() + 1),
         BlendColors(fill, c.SelBack, 0.5)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(FromQColor(img.pixelColor(k.at)), MenuRGB(k.colour));
    }
}

TEST(ExtraButtons, PointerChoosesAndRightClickReportsTheValue)
{
    ButtonMenu m;
    const std::vector<QRect> r = m.Rects();
    // The first move after opening only records the point.
    m.MoveTo(r[2].center());
    EXPECT_EQ(m.popup.Items().SelExtraButton(), 2);
    // Between two buttons the choice stays; left of all it is the first.
    m.MoveTo(QPoint(r[2].left() - 3, r[2].center().y()));
    EXPECT_EQ(m.popup.Items().SelExtraButton(), 2);
    m.MoveTo(QPoint(r[0].left() - 20, r[0].center().y()));
    EXPECT_EQ(m.popup.Items().SelExtraButton(), 0);

    std::vector<int> mouse;
    m.popup.PassThrough.OnExtraButtonMouse = [&](TExPopupMenu *, TExCustomMenuItem *item, int v) {
        EXPECT_EQ(item, m.entry);
        mouse.push_back(v);
    };
    m.MoveTo(r[1].center());
    QTest::mouseClick(m.Form(), Qt::RightButton, {}, r[1].center());
    EXPECT_EQ(mouse, std::vector<int>{20});
    EXPECT_TRUE(m.popup.IsVisible());

    // A left click executes with the chosen button reported first.
    bool ran = false;
    m.entry->OnClick = [&](TExCustomMenuItem *) { ran = true; };
    m.reported.clear();
    QTest::mouseClick(m.Form(), Qt::LeftButton, {}, r[1].center());
    QTRY_VERIFY(ran);
    ASSERT_FALSE(m.reported.empty());
    EXPECT_EQ(m.reported.front(), 20);
}

TEST(ExtraButtons, AContextButtonStandsRightOfThemAndItsClickCountsAsARightClick)
{
    ButtonMenu m(true);
    const QRect row = m.popup.RowRect(m.entry);
    const QRect ctx = ContextButtonRect(row);
    const std::vector<QRect> r = m.Rects();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(ctx.right(), row.right() - 2);
    EXPECT_EQ(r[2].right(), ctx.left() - 7);

    const TMenuColours c = ResolveColours(m.popup, m.popup.Items());
    const TColor fill = RowFill(m.entry, c);
    const QPoint corner = ctx.topLeft() + QPoint(1, 1);
    EXPECT_EQ(FromQColor(m.Form()->Buffer.pixelColor(corner)),
              MenuRGB(BlendColors(fill, c.SelBack, 0.5)));
    // Under the pointer it stands out more.
    m.MoveTo(ctx.center());
    EXPECT_EQ(FromQColor(m.Form()->Buffer.pixelColor(corner)),
              MenuRGB(BlendColors(fill, c.SelBack, 0.9)));
    if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty())
        m.Form()->grab().save(shots + QStringLiteral("/popup_context_button.png"));

    std::vector<TMenuMouseButton> pressed;
    bool ran = false;
    m.entry->OnMouse = [&](TExCustomMenuItem *, TMenuMouseButton b, int, int, int) {
        pressed.push_back(b);
        return b == mbRight;
    };
    m.entry->OnClick = [&](TExCustomMenuItem *) { ran = true; };
    QTest::mouseClick(m.Form(), Qt::LeftButton, {}, ctx.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, std::vector<TMenuMouseButton>{mbRight});
    EXPECT_FALSE(ran);
    // The rest of the row still executes it.
    pressed.clear();
    QTest::mouseClick(m.Form(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    QTRY_VERIFY(ran);
    EXPECT_EQ(pressed, std::vector<TMenuMouseButton>{mbLeft});
}

} // namespace
} // namespace bvx
