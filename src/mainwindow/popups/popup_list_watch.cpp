#include "mainwindow/popups/popup_list_watch.h"

#include "platform/ipc/window_messages.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace bvx
{

TPopupListWatch::TPopupListWatch(std::function<intptr_t()> ActiveHandle, QObject *Parent)
    : QObject(Parent), fActiveHandle(std::move(ActiveHandle))
{
    qApp->installEventFilter(this);
}

TPopupListWatch::~TPopupListWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TPopupListWatch::Send(uint32_t Msg)
{
    const intptr_t target = fActiveHandle ? fActiveHandle() : 0;
    if (target)
        SendWindowMessage(target, Msg, 0, 0);
}

bool TPopupListWatch::eventFilter(QObject *Watched, QEvent *E)
{
    if ((E->type() == QEvent::Show || E->type() == QEvent::Hide) && qobject_cast<QMenu *>(Watched)) {
        if (E->type() == QEvent::Show) {
            if (fOpen++ == 0)
                Send(WM_MENULOOPSTART);
        } else if (fOpen > 0) {
            Send(WM_MENUCLOSED);
            if (--fOpen == 0)
                Send(WM_MENULOOPEND);
        }
    }
    return false;
}

} // namespace bvx
