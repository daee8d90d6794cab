#include "mainwindow/frame/window_place.h"

#include "settings/settings.h"

#include <QEvent>
#include <QWidget>

namespace bvx
{

void StoreWindowGeometry(TSettings &S, const QWidget &Window)
{
    const QString mw = QStringLiteral("Main Window");
    const bool maximized = Window.isMaximized();
    // The place it comes back to from maximised (or minimised) is the one kept.
    const QRect r =
        (maximized || Window.isMinimized()) ? Window.normalGeometry() : Window.geometry();
    S.SetValue(mw, QStringLiteral("Maximized"), maximized);
    if (r.isValid()) {
        S.SetValue(mw, QStringLiteral("Left"), r.left());
        S.SetValue(mw, QStringLiteral("Top"), r.top());
        S.SetValue(mw, QStringLiteral("Width"), r.width());
        S.SetValue(mw, QStringLiteral("Height"), r.height());
    }
    // The stored place holds for the screen it was measured on.
    S.SetValue(mw, QStringLiteral("LastDPI"), S.Context().PixelsPerInch);
}

TWindowPlaceKeeper::TWindowPlaceKeeper(QWidget *Window, std::function<void()> Save, int PauseMs)
    : QObject(Window), fWindow(Window), fSave(std::move(Save))
{
    fPause.setSingleShot(true);
    fPause.setInterval(PauseMs);
    connect(&fPause, &QTimer::timeout, this, [this] {
        if (!fStopped && fSave)
            fSave();
    });
    Window->installEventFilter(this);
}

void TWindowPlaceKeeper::Changed()
{
    if (!fStopped)
        fPause.start();
}

bool TWindowPlaceKeeper::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == fWindow && fWindow->isVisible() &&
        (E->type() == QEvent::Move || E->type() == QEvent::Resize ||
         E->type() == QEvent::WindowStateChange))
        Changed();
    return QObject::eventFilter(Watched, E);
}

} // namespace bvx
