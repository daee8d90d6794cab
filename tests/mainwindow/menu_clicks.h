#pragma once
// A right click on a tree row and a click on a menu entry, as the user does
// them in an offscreen window.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace bvx::test
{

// The menu that opens on a right click on a row of a view.
inline QMenu *RightClick(QTreeView *View, const QModelIndex &Index)
{
    const QPoint at = View->visualRect(Index).center();
    QTest::mousePress(View->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(View->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, View->viewport()->mapToGlobal(at));
    QApplication::sendEvent(View->viewport(), &e);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Clicks the entry of Menu whose action is named Name; a sub-menu opens.
inline void ClickEntry(QMenu *Menu, const QString &Name)
{
    ASSERT_TRUE(Menu);
    QAction *a = Menu->findChild<QAction *>(Name);
    if (!a)
        for (QAction *x : Menu->actions())
            if (x->objectName() == Name)
                a = x;
    ASSERT_TRUE(a) << Name.toStdString();
    if (a->menu()) {
        // A sub-menu opens with the arrow key on its entry.
        Menu->setActiveAction(a);
        QTest::keyClick(Menu, Qt::Key_Right);
    } else {
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(a).center());
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace bvx::test
