/*
 * Replaces the context menu of the attached views with the first menu that is a direct child of
 * FWebBrowser. Attach installs this object as event filter, and eventFilter turns context menu
 * events into ShowContextMenu.
 */
#include "ui/browser_host.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>

namespace bvx
{

TDocHostUIHandler::TDocHostUIHandler(QObject *Parent) : QObject(Parent) {}

void TDocHostUIHandler::Attach(QWidget *View)
{
    if (!View)
        return;
    View->installEventFilter(this);
    // A scroll area receives mouse and context menu events on its viewport, so a filter on the
    // area alone would miss them.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(View))
        area->viewport()->installEventFilter(this);
    // A view that stands in for another (a web view's focus proxy) gets the clicks.
    if (QWidget *proxy = View->focusProxy())
        proxy->installEventFilter(this);
}

void TDocHostUIHandler::Detach(QWidget *View)
{
    if (!View)
        return;
    View->removeEventFilter(this);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(View))
        area->viewport()->removeEventFilter(this);
    if (QWidget *proxy = View->focusProxy())
        proxy->removeEventFilter(this);
}

QMenu *TDocHostUIHandler::BrowserMenu() const
{
    return FWebBrowser ? FWebBrowser->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool TDocHostUIHandler::ShowContextMenu(const QPoint &GlobalPos)
{
    if (QMenu *menu = BrowserMenu())
        menu->popup(GlobalPos);
    // Reports the event as handled even when there is no menu, which keeps the view's own menu
    // from appearing.
    return true;
}

bool TDocHostUIHandler::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::ContextMenu)
        return ShowContextMenu(static_cast<QContextMenuEvent *>(Event)->globalPos());
    return QObject::eventFilter(Watched, Event);
}

} // namespace bvx
