// Rows of the search result list dragged onto its folder rows, on the real
// window over a phrase file: a real drag needs the display's drag loop.
#include "editors/phrase_frame.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/items/item_moves.h"
#include "popupmenu/find_box.h"
#include "popupmenu/phrase_search.h"
#include "ui/search_edit.h"
#include "mainwindow/window_looks_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

QString Shots()
{
    return qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
}

// Presses on Item's row of the result list and moves the pointer down past
// the drag distance. While a drag of the list runs, During is called inside
// it and the drag ends without its own drop; true when a drag ran.
bool DragListRow(TMainPopups &Box, TCustomQozData *Item, const std::function<void(QDrag &)> &During)
{
    QWidget *port = Box.ListTree->viewport();
    const QPoint at =
        Box.ListTree->visualRect(Box.ListModel->index(Box.ListModel->RowOf(Item), 0)).center();
    // The real pointer stays off the window: only the events below reach the list.
    QCursor::setPos(1275, 1020);
    bool ran = false;
    QTimer::singleShot(0, port, [&] {
        if (auto *drag = port->findChild<QDrag *>()) {
            ran = true;
            During(*drag);
            QDrag::cancel();
        }
    });
    QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(port, &press);
    const QPoint to = at + QPoint(0, QApplication::startDragDistance() + 2);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(port, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(port, &release);
    test::SettleEvents();
    return ran;
}

// A drag move over a point of the list; the action it was accepted with
// (IgnoreAction: refused).
Qt::DropAction DragOverList(TMainPopups &Box, const QMimeData *Data, const QPoint &At,
                            Qt::KeyboardModifiers Keys)
{
    QDragEnterEvent enter(At, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Data,
                          Qt::LeftButton, Keys);
    QApplication::sendEvent(Box.ListTree->viewport(), &enter);
    QDragMoveEvent move(At, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Data, Qt::LeftButton,
                        Keys);
    QApplication::sendEvent(Box.ListTree->viewport(), &move);
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

// A drop there after the drag has come in; the action it was taken with.
Qt::DropAction DropOnList(TMainPopups &Box, const QMimeData *Data, const QPoint &At,
                          Qt::KeyboardModifiers Keys)
{
    DragOverList(Box, Data, At, Keys);
    QDropEvent drop(At, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Data, Qt::LeftButton,
                    Keys);
    QApplication::sendEvent(Box.ListTree->viewport(), &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QRect ListRow(TMainPopups &Box, TCustomQozData *Item)
{
    return Box.ListTree->visualRect(Box.ListModel->index(Box.ListModel->RowOf(Item), 0));
}

} // namespace

TEST_F(WindowLooksOnScreen, RowsOfTheResultListAreDraggedOntoItsFolderRows)
{
    TMainPopups &box = *fWnd->MainPopups();
    TPhraseViews &v = *fWnd->PhraseViews();
    TPhraseFrame &frame = *fWnd->EditorFrames()->PhraseFrame();
    TCustomQozData *replies = test::AddItem(fFile, dtFolder, "Replies");
    TCustomQozData *dear = fPhrases[0], *bye = fPhrases[1], *cheers = fPhrases[2];
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    Select(dear);
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    for (TCustomQozData *d : {dear, bye, cheers, replies, fFolder})
        ASSERT_GE(box.ListModel->RowOf(d), 0) << d->Description().toStdString();
    ASSERT_FALSE(v.OneTree());
    ASSERT_TRUE(fWnd->ItemMoves()->ListTreeDragAllowed());
    const auto click = [&](TCustomQozData *Item) {
        QTest::mouseClick(box.ListTree->viewport(), Qt::LeftButton, {},
                          ListRow(box, Item).center());
        test::SettleEvents();
    };
    click(dear);
    ASSERT_EQ(v.LastSelected, dear);

    // What the list accepts where, with which keys.
    struct TOver {
        const char *Name;
        TCustomQozData *Row;
        int Dy; // from the row's centre
        Qt::KeyboardModifiers Keys;
        Qt::DropAction Action;
    };
    const TOver overs[] = {
        {"a folder row moves", replies, 0, {}, Qt::MoveAction},
        {"with Ctrl a copy", replies, 0, Qt::ControlModifier, Qt::CopyAction},
        {"with Alt a link", replies, 0, Qt::AltModifier, Qt::LinkAction},
        {"with Ctrl+Shift a link", replies, 0, Qt::ControlModifier | Qt::ShiftModifier,
         Qt::LinkAction},
        {"the edge between two rows is no folder", replies, -1000, {}, Qt::IgnoreAction},
        {"a phrase row takes nothing", bye, 0, {}, Qt::IgnoreAction},
        {"its own folder takes it to its end", fFolder, 0, {}, Qt::MoveAction},
    };
    const bool ran = DragListRow(box, dear, [&](QDrag &Drag) {
        const QMimeData *data = Drag.mimeData();
        for (const TOver &o : overs) {
            const QRect r = ListRow(box, o.Row);
            const QPoint at =
                o.Dy == -1000 ? QPoint(r.center().x(), r.top()) : r.center() + QPoint(0, o.Dy);
            EXPECT_EQ(DragOverList(box, data, at, o.Keys), o.Action) << o.Name;
        }
        // Resting on the row of "Bye" for a second shows it; the list keeps its choice.
        DragOverList(box, data, ListRow(box, bye).center(), {});
        QTest::qWait(1400);
        EXPECT_EQ(v.LastSelected, bye);
        EXPECT_EQ(frame.curData, bye);
        EXPECT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), dear);
        fWnd->grab().save(Shots() + QStringLiteral("/brevantix_result_list_drag_rest.png"));
        // Dropped onto "Replies" without keys.
        EXPECT_EQ(DropOnList(box, data, ListRow(box, replies).center(), {}), Qt::MoveAction);
    });
    ASSERT_TRUE(ran) << "no drag started from the list";
    test::SettleEvents();
    EXPECT_EQ(dear->ParentData(), replies);
    EXPECT_EQ(Children(fFolder), (QStringList{QStringLiteral("Bye"), QStringLiteral("cheers")}));
    EXPECT_TRUE(box.ListVisible()) << "the list stays after the drop";
    EXPECT_GE(box.ListModel->RowOf(dear), 0);
    EXPECT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), dear);

    // With Ctrl a copy, and the list searches again: the copy is a result too.
    click(cheers);
    ASSERT_TRUE(DragListRow(box, cheers, [&](QDrag &Drag) {
        EXPECT_EQ(
            DropOnList(box, Drag.mimeData(), ListRow(box, replies).center(), Qt::ControlModifier),
            Qt::CopyAction);
    }));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    EXPECT_EQ(Children(replies), (QStringList{QStringLiteral("dear"), QStringLiteral("cheers")}));
    EXPECT_EQ(cheers->ParentData(), fFolder);
    int cheersRows = 0;
    for (TCustomQozData *d : box.ListModel->Items())
        cheersRows += d->Description() == QStringLiteral("cheers");
    EXPECT_EQ(cheersRows, 2);
    fWnd->grab().save(Shots() + QStringLiteral("/brevantix_result_list_dropped.png"));

    // A drag that rests on a row and ends without a drop: the list chooses
    // the row of the item then shown.
    click(cheers);
    ASSERT_TRUE(DragListRow(box, cheers, [&](QDrag &Drag) {
        DragOverList(box, Drag.mimeData(), ListRow(box, bye).center(), {});
        QTest::qWait(1400);
    }));
    EXPECT_EQ(v.LastSelected, bye);
    EXPECT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), bye);

    // In one-tree view the list's rows are not dragged.
    fWnd->TreeCommands().SetSplitViewMode(0);
    test::SettleEvents();
    ASSERT_TRUE(v.OneTree());
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    EXPECT_FALSE(fWnd->ItemMoves()->ListTreeDragAllowed());
    click(bye);
    EXPECT_FALSE(DragListRow(box, bye, [](QDrag &) {}));
}
