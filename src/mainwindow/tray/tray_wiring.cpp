// The tray area of the main window, made with the window and handed what it
// needs of the program: the tray icon, the log, the expansion that learns
// what a click on a notice does, the first-start setting.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"

namespace bvx
{

void TqozMWnd4::CreateTray()
{
    fStats = std::make_unique<TTypingStats>();
    fMainTray = std::make_unique<TMainTray>();
    TMainTray &t = *fMainTray;
    t.Icon = [this] { return fTray.get(); };
    t.WndBeforePopup = [this] { return quintptr(WndBeforePopup()); };
    t.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    t.NoticeShown = [this](int Kind) { fExpansion->BalloonKind = Kind; };
    t.RunText = [this](const QString &Text) {
        QString out;
        fExpansion->InsertPhrase(nullptr, 0, Text, -1, nullptr, QString(), false, false, QString(),
                                 QString(), false, false, out);
        return out;
    };
    t.SetMacroClick = [this](const QString &OnClick) {
        fExpansion->MacroNotificationClick = OnClick;
    };
    t.FirstStartShown = [this] {
        fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("FirstStart"), false);
    };
}

} // namespace bvx
