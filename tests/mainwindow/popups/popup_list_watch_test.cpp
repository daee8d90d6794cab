// The program's active window hears of menu loops: start, each closed menu,
// end; without an active window nothing is sent and the menu still works.
#include "mainwindow/popups/popup_list_watch.h"

#include "platform/ipc/window_messages.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class TReceiver : public QObject
{
public:
    bool event(QEvent *E) override
    {
        if (E->type() == TWindowMessageEvent::EventType()) {
            Got << static_cast<TWindowMessageEvent *>(E)->Msg;
            return true;
        }
        return QObject::event(E);
    }
    QList<uint32_t> Got;
};

void OpenAndClose(QWidget &Form, bool Submenu)
{
    QMenu menu(&Form);
    QAction *hit = menu.addAction(QStringLiteral("Item"));
    QMenu *sub = Submenu ? menu.addMenu(QStringLiteral("More")) : nullptr;
    if (sub)
        sub->addAction(QStringLiteral("Inner"));
    bool triggered = false;
    QObject::connect(hit, &QAction::triggered, [&] { triggered = true; });
    menu.popup(Form.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    if (sub) {
        sub->popup(Form.mapToGlobal(QPoint(60, 20)));
        QApplication::processEvents();
        sub->hide();
        QApplication::processEvents();
    }
    hit->trigger();
    menu.hide();
    QApplication::processEvents();
    EXPECT_TRUE(triggered);
}

} // namespace

TEST(PopupListWatch, MenuLoopsReachTheActiveWindowInOrder)
{
    TReceiver receiver;
    const intptr_t handle = RegisterMessageWindow(&receiver);
    QWidget form;
    form.resize(200, 200);
    form.show();
    bool active = true;
    TPopupListWatch watch([&] { return active ? handle : 0; });
    OpenAndClose(form, false);
    EXPECT_EQ(receiver.Got, (QList<uint32_t>{WM_MENULOOPSTART, WM_MENUCLOSED, WM_MENULOOPEND}));
    // A submenu closes inside the same loop.
    receiver.Got.clear();
    OpenAndClose(form, true);
    EXPECT_EQ(receiver.Got,
              (QList<uint32_t>{WM_MENULOOPSTART, WM_MENUCLOSED, WM_MENUCLOSED, WM_MENULOOPEND}));
    // No active window: nothing is sent, the menu still works.
    receiver.Got.clear();
    active = false;
    OpenAndClose(form, false);
    EXPECT_TRUE(receiver.Got.isEmpty());
    EXPECT_EQ(watch.OpenMenus(), 0);
    UnregisterMessageWindow(handle);
}
