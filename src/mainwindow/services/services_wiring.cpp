// The services areas of the main window, made with the window and handed
// what they need of the program: the settings, the folders, the tray that
// shows their notices and the window's state that the tray menu and the
// status bar show of them.
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/services/main_updates.h"

namespace bvx
{

void TqozMWnd4::CreateServices()
{
    fUpdates = std::make_unique<TMainUpdates>(fSettings, fPaths, fCmd);
    TMainUpdates &u = *fUpdates;
    u.Handle = [this] { return fHandle; };
    u.DialogParent = [this]() -> QWidget * { return this; };
    u.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    u.Tray = [this]() -> TMainTray & { return Tray(); };
    u.NeedInstallUpdate = [this] { return fNeedInstallUpdate; };
    u.UpdateAvailable = [this] { return fUpdateAvailable; };
    u.StatusCheckMode = [this] { return fUpdateStatusCheckMode; };
    u.SetUpdateState = [this](bool NeedInstall, bool Available) {
        SetUpdateState(NeedInstall, Available);
    };
    u.ShowCheckNotice = [this](const QString &Text) {
        fUpdateStatusCheckMode = true;
        fUpdateStatusText = Text;
        SetStatusBarHintMode(10);
    };
    u.UpdateTrayMenu = [this] { UpdateTrayMenu(); };
    u.UpdateCaption = [this] { UpdateAppCaption(*this); };
    u.SaveSettings = [this] { SaveSettings(); };
    u.CloseWindow = [this] { CloseMainWindow(); };
}

} // namespace bvx
