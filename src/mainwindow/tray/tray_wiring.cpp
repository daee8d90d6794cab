// The tray area of the main window, made with the window and handed what it
// needs of the program: the tray icon, the log, the expansion that learns
// what a click on a notice does and counts the typing, the settings.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"

namespace bvx
{

void TqozMWnd4::CreateTray()
{
    fMainTray = std::make_unique<TMainTray>();
    // Made with the tray, wired with the window's bar (status_bar_wiring.cpp).
    fStatusBar = std::make_unique<TMainStatusBar>(this);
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
    t.Settings = &fSettings;
    t.TrayHintText = [this] { return GetTrayHint(); };
    t.StatusChanged = [this] { StatusBar().UpdateStatusBar(); };
    t.ExpansionCountsStats = [this](bool On) {
        if (fExpansion)
            fExpansion->fDoStats = On;
    };
    t.OpenMain = [this] { return OpenMain(); };
    t.DialogParent = [this]() -> QWidget * { return this; };
    t.CanConfigGlobal = [this] { return !fNoSettings; };
    t.CanResetStats = [this] { return fCmd.doCanResetStats; };
    t.DeleteDBStats = [this] { Forward(QStringLiteral("DeleteDBStats")); };
    t.Help = [this](const QString &Topic) { HelpKeyword(Topic); };
    t.AskUser = [this] { return AskUser; };
}

} // namespace bvx
