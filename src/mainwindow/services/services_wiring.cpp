// The services areas of the main window, made with the window and handed
// what they need of the program: the settings, the folders, the tray that
// shows their notices and the window's state that the tray menu and the
// status bar show of them.
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/main_updates.h"

#include "dialogs/settings_window.h"

#include <QCursor>
#include <QToolButton>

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
        StatusBar().SetStatusBarHintMode(10);
    };
    u.UpdateTrayMenu = [this] { Tray().UpdateTrayMenu(); };
    u.UpdateCaption = [this] { UpdateAppCaption(*this); };
    u.SaveSettings = [this] { SaveSettings(); };
    u.CloseWindow = [this] { CloseMainWindow(); };
    u.SettingsCheckEnded = [this](int Error) {
        TSettingsForm *form = Dialogs().SettingsForm();
        if (!form || !form->isVisible())
            return false;
        form->UpdateCheckEnded(Error);
        return true;
    };

    fMainServices = std::make_unique<TMainServices>(fSettings);
    TMainServices &s = *fMainServices;
    s.DialogParent = [this]() -> QWidget * { return this; };
    s.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    s.MainFile = [this]() -> TMainFile * {
        return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr;
    };
    s.MailItem = [this]() -> const TMailItemData * {
        return fExpansion ? &fExpansion->MailItem() : nullptr;
    };
    s.UpdateStatsChars = [this](int Count) { Tray().UpdateStatsChars(Count); };
    s.UpdateAzureButton = [this] { Looks().UpdateAzureButton(); };
    s.AccountPopupAt = [this] {
        QToolButton *button = Looks().AzureAccountBtn;
        return button ? button->mapToGlobal(button->rect().bottomRight()) : QCursor::pos();
    };
    s.SetAccountState = [this](const std::function<TAccountState()> &State) {
        Looks().AccountState = State;
    };
    s.AccountState = [this] { return Looks().AccountState ? Looks().AccountState() : TAccountState(); };
    s.RefreshAll = [this] { TreeCommands().RefreshAllActExecute(); };
    s.AppLoaded = [this] { return fAppLoaded; };
    s.NoSettings = [this] { return fNoSettings; };
}

} // namespace bvx
