// Window commands found by their object name: the caption and key are given
// only where the action has none yet, and the handler is connected.
#pragma once

#include "mainwindow/frame/main_window.h"

#include <QAction>
#include <QKeySequence>
#include <QString>

#include <utility>

namespace bvx
{

template <class Handler>
QAction *ConnectNamedCommand(TqozMWnd4 &Wnd, const char *Name, const QString &Caption,
                             Handler &&Run, const QKeySequence &Key = {})
{
    QAction *a = Wnd.NamedAction(QLatin1String(Name));
    if (a->text().isEmpty())
        a->setText(Caption);
    if (a->shortcut().isEmpty() && !Key.isEmpty())
        a->setShortcut(Key);
    QObject::connect(a, &QAction::triggered, &Wnd, std::forward<Handler>(Run));
    return a;
}

} // namespace bvx
