// The program window, short notices and the log.
#include "mainwindow/main_window.h"

#include "foundation/logger.h"
#include "mainwindow/program_tray.h"

#include <QApplication>

namespace bvx
{

void TqozMWnd4::DoLog(const QString &S, int MsgType, bool AddTimeStamp)
{
    if (!bvx::Log.Active())
        return;
    bvx::Log.Add(S, AddTimeStamp, MsgType);
}

void TqozMWnd4::ShowProgramWindow()
{
    DoLog(QStringLiteral("Show program window"), 0);
    if (!fProgramWindowShown) {
        fProgramWindowShown = true;
        const int w = fSettings.Int(QStringLiteral("Main Window"), QStringLiteral("Width"));
        const int h = fSettings.Int(QStringLiteral("Main Window"), QStringLiteral("Height"));
        resize(std::max(755, w > 0 ? w : 994), std::max(570, h > 0 ? h : 700));
        if (fSettings.Bool(QStringLiteral("Main Window"), QStringLiteral("Maximized")))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TqozMWnd4::ShowNotification(const QString &Text, const QString &Title, int Timeout, const QString &Name)
{
    (void)Name;
    if (!fTray || Text.isEmpty())
        return;
    fTray->Balloon(Title.isEmpty() ? QApplication::applicationDisplayName() : Title, Text, Timeout);
}

} // namespace bvx
