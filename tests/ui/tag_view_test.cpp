#include "ui/tag_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Width of a chip with a delete button, as the view measures it.
int ChipW(const TTagView &v, const QString &t)
{
    return std::min(120, v.fontMetrics().horizontalAdvance(t) + 32);
}

void Click(QWidget *w, const QPoint &at, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseClick(w, b, {}, at);
}

} // namespace

TEST(TagView, NormalRowWithMoreButton)
{
    TTagView v;
    const QStringList tags{QStringLiteral("alpha"), QStringLiteral("beta"),
                           QStringLiteral("gamma")};
    // Room for the add button and the first two chips, not for the third.
    const int two = 24 + 6 + ChipW(v, tags[0]) + 6 + ChipW(v, tags[1]) + 6;
    v.resize(two + v.fontMetrics().horizontalAdvance(QString(QChar(0x2026))) + 8, 21);
    v.SetTags(tags);
    v.show();
    v.grab();
    EXPECT_EQ(v.LastVisibleTag, 1);
    EXPECT_EQ(v.TagRects[0], QRect(30, 0, ChipW(v, tags[0]), 21));
    EXPECT_EQ(v.TagRects[1].left(), 30 + ChipW(v, tags[0]) + 6);
    EXPECT_EQ(v.MoreBtnRect.left(), two);
    EXPECT_EQ(v.VisibleTagsWidth(), v.MoreBtnRect.right() + 1);
    EXPECT_TRUE(v.TagRects[2].isNull()) << "a hidden chip is not painted without the pop-up";

    int moreClicks = 0;
    v.OnMoreButtonClick = [&] { ++moreClicks; };
    Click(&v, v.MoreBtnRect.center());
    EXPECT_EQ(moreClicks, 1);
    ASSERT_TRUE(v.MoreTagsFrm);
    EXPECT_TRUE(v.MoreTagsFrm->isVisible());
    EXPECT_EQ(v.MoreTagsFrm->width(), v.width());
    EXPECT_EQ(v.MoreTagsFrm->y(), v.mapToGlobal(QPoint(0, 0)).y() + 21);
    v.MoreTagsFrm->PaintBox->grab();
    EXPECT_EQ(v.TagRects[2].topLeft(), QPoint(0, 0)) << "painted on the pop-up";

    // Clicking the pop-up's chip selects it; closing drops that selection.
    Click(v.MoreTagsFrm->PaintBox, v.TagRects[2].adjusted(2, 2, -24, -2).center());
    EXPECT_EQ(v.GetSelectedTag(0), QStringLiteral("gamma"));

    // A press outside closes it; clicking "…" right after does not reopen it.
    QTest::mousePress(&v, Qt::LeftButton, {}, v.MoreBtnRect.center());
    QApplication::processEvents();
    EXPECT_FALSE(v.MoreTagsFrm);
    EXPECT_EQ(v.SelectedCount(), 0);
    QTest::mouseRelease(&v, Qt::LeftButton, {}, v.MoreBtnRect.center());
    EXPECT_FALSE(v.MoreTagsFrm);
    EXPECT_EQ(moreClicks, 2);
    v.MoreCloseTime -= 300;
    Click(&v, v.MoreBtnRect.center());
    EXPECT_TRUE(v.MoreTagsFrm);
}

TEST(TagView, LongTagIsCutAndHinted)
{
    TTagView v;
    const QString longTag = QString(40, QLatin1Char('W'));
    v.SetTags({longTag, QStringLiteral("x")});
    v.resize(400, 21);
    v.show();
    v.grab();
    EXPECT_EQ(v.TagRects[0].width(), 120);
    EXPECT_FALSE(v.TagFullCaption[0]);
    EXPECT_TRUE(v.TagFullCaption[1]);
    QTest::mouseMove(&v, v.TagRects[0].adjusted(2, 2, -24, -2).center());
    EXPECT_EQ(v.toolTip(), longTag);
    QTest::mouseMove(&v, v.TagRects[1].adjusted(2, 2, -24, -2).center());
    EXPECT_EQ(v.toolTip(), QString());
    QTest::mouseMove(&v, v.AddBtnRect.center());
    EXPECT_EQ(v.toolTip(), QStringLiteral("Add Tag"));
}

TEST(TagView, DeletingAndSelecting)
{
    TTagView v;
    v.resize(600, 21);
    v.SetTags({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    v.show();
    v.grab();
    int changes = 0;
    v.OnChange = [&] { ++changes; };

    // The handler refuses: the tag stays.
    QStringList asked;
    bool allow = false;
    v.OnDeleteTag = [&](const QString &t, bool &can) {
        asked << t;
        can = allow;
    };
    Click(&v, v.TagDelRects[1].center());
    EXPECT_EQ(asked, QStringList{QStringLiteral("two")});
    EXPECT_EQ(v.Tags().size(), 3);
    allow = true;
    Click(&v, v.TagDelRects[1].center());
    EXPECT_EQ(v.Tags(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_EQ(changes, 1);

    // Press on one chip, release on another: nothing.
    v.grab();
    QTest::mousePress(&v, Qt::LeftButton, {}, v.TagRects[0].topLeft() + QPoint(3, 3));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, v.TagRects[1].topLeft() + QPoint(3, 3));
    EXPECT_EQ(v.SelectedCount(), 0);

    // Normal mode: one selected chip at most; a click elsewhere clears.
    Click(&v, v.TagRects[0].topLeft() + QPoint(3, 3));
    Click(&v, v.TagRects[1].topLeft() + QPoint(3, 3));
    EXPECT_EQ(v.SelectedCount(), 1);
    EXPECT_EQ(v.GetSelectedTag(0), QStringLiteral("three"));
    Click(&v, QPoint(590, 10));
    EXPECT_EQ(v.SelectedCount(), 0);
}

TEST(TagView, SelectModeWrapsAndSelectsSeveral)
{
    TTagView v;
    v.SetSelectMode(true);
    v.SetShowDeleteButton(false);
    QStringList tags;
    for (int i = 0; i < 12; ++i)
        tags << QStringLiteral("tag%1").arg(i);
    v.resize(150, 21);
    v.SetTags(tags);
    v.show();
    v.grab();
    EXPECT_EQ(v.LastVisibleTag, 11);
    EXPECT_TRUE(v.AddBtnRect.isNull());
    EXPECT_GT(v.TagRects[11].top(), 0) << "wrapped";
    EXPECT_EQ(v.height(), v.TagRects[11].top() + 21 + 6);
    EXPECT_EQ(v.NeededHeight(), v.height());
    for (const QRect &r : v.TagRects)
        EXPECT_LE(r.right(), 150 - 6);

    for (int i : {0, 3, 7})
        Click(&v, v.TagRects[size_t(i)].center());
    EXPECT_EQ(v.SelectedCount(), 3);
    // Selected chips are painted in the selection colour.
    const QImage shot = v.grab().toImage();
    EXPECT_EQ(shot.pixelColor(v.TagRects[3].left() + 2, v.TagRects[3].top() + 2),
              v.FTagSelectedColor);
    EXPECT_NE(shot.pixelColor(v.TagRects[4].left() + 2, v.TagRects[4].top() + 2),
              v.FTagSelectedColor);
    v.DeleteSelected();
    EXPECT_EQ(v.Tags().size(), 9);
    EXPECT_FALSE(v.Tags().contains(QStringLiteral("tag3")));
    EXPECT_EQ(v.SelectedCount(), 0);

    Click(&v, v.TagRects[0].center());
    v.RenameSelected(QStringLiteral("renamed"));
    EXPECT_EQ(v.Tags().front(), QStringLiteral("renamed"));
}

TEST(TagView, EmptyListShowsOnlyTheAddButton)
{
    TTagView v;
    v.resize(300, 21);
    v.show();
    const QImage shot = v.grab().toImage();
    EXPECT_EQ(v.VisibleTagsWidth(), 24);
    EXPECT_EQ(v.AddBtnRect, QRect(0, 0, 24, 21));
    EXPECT_TRUE(v.MoreBtnRect.isNull());
    const QColor back = v.palette().color(QPalette::Window);
    for (int x = 24; x < shot.width(); x += 7)
        for (int y = 0; y < shot.height(); y += 5)
            ASSERT_EQ(shot.pixelColor(x, y), back) << x << "," << y;
    v.SetAddButtonCaption(QStringLiteral("Add"));
    v.grab();
    EXPECT_EQ(v.VisibleTagsWidth(), v.fontMetrics().horizontalAdvance(QStringLiteral("Add")) + 32);

    int adds = 0;
    v.OnAddButtonClick = [&] { ++adds; };
    Click(&v, QPoint(5, 10));
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(v.AllTagsNeededWidth(0), v.VisibleTagsWidth());
}
