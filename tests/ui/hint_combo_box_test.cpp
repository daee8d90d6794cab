#include "ui/hint_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

void MoveOver(QWidget *w, QPoint local)
{
    const QPoint global = w->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

TEST(HintComboBox, EntryHintsShowOncePerEntry)
{
    TComboBox combo;
    combo.addItems({QStringLiteral("Inbox"), QStringLiteral("Work"), QStringLiteral("Home")});
    combo.show();
    TComboItemHint hint;
    std::vector<int> indexes;
    combo.OnDropItemMouseMove = [&](QObject *, int index, QPoint) {
        indexes.push_back(index);
        if (index < 0x10000)
            hint.DoActivateHint(QStringLiteral("combo%1").arg(index),
                                QStringLiteral("Folder %1").arg(index));
        else
            hint.HideHint();
    };
    EXPECT_EQ(combo.ListViewport(), nullptr) << "found when it drops down";
    combo.showPopup();
    QWidget *list = combo.ListViewport();
    ASSERT_NE(list, nullptr);
    // Points near the left end of the entries: the list may be narrower
    // than the entries' rectangles.
    const QPoint first(4, combo.view()->visualRect(combo.model()->index(0, 0)).center().y());
    const QPoint second(4, combo.view()->visualRect(combo.model()->index(1, 0)).center().y());

    MoveOver(list, first);
    ASSERT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.text(), QStringLiteral("Folder 0"));
    const QPoint shownAt = hint.pos();
    EXPECT_EQ(shownAt, list->mapToGlobal(first) + QPoint(16, 16));
    // Within the same entry: not shown again where the pointer is now.
    MoveOver(list, first + QPoint(5, 0));
    EXPECT_EQ(hint.pos(), shownAt);
    // The next entry replaces it.
    MoveOver(list, second);
    EXPECT_EQ(hint.text(), QStringLiteral("Folder 1"));
    EXPECT_NE(hint.pos(), shownAt);
    EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1}));

    // Below the list (the list holds the pointer while it is open): the
    // nearest entry with 0x10000 added.
    MoveOver(list, QPoint(4, list->height() + 3));
    ASSERT_EQ(indexes.size(), 4u);
    EXPECT_GE(indexes.back(), 0x10000);
    EXPECT_EQ(indexes.back() & 0xFFFF, 2);
    EXPECT_FALSE(hint.isVisible());
    combo.hidePopup();
}

TEST(HintComboBox, SimpleStyleTracksNothing)
{
    TComboBox combo;
    combo.SetSimpleStyle(true);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.show();
    combo.showPopup();
    EXPECT_EQ(combo.ListViewport(), nullptr);
}
