// The ordered end of the main window.
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/main_updates.h"

#include "integrations/update_check.h"
#include "integrations/mail_config.h"

#include "mainwindow/detail/edit_store.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasefiles/main_file.h"
#include "ui/network_watcher.h"
#include "ui/session_notification.h"
#include "ui/tray_icon.h"

#include "foundation/logger.h"
#include "platform/desktop/logind_session.h"
#include "platform/ipc/instance_channel.h"
#include "platform/ipc/named_objects.h"
#include "expansion/hotkey_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace bvx
{

void TqozMWnd4::FormDestroy()
{
    if (fDestroyed)
        return;
    fDestroyed = true;
    ClearMailConfig();
    QElapsedTimer tick;
    tick.start();
    // Phrases run in the last moment still join the tasks and last-used items.
    NewItems().FlushLastUsed(true);
    // The editor's last edits reach the phrase files before the program ends.
    try {
        if (fFrameHost)
            fFrameHost->SaveCurrentData(false, true);
        StopEditStore(this);
        if (fPhraseFiles && !Session().SessionEnding() && fPhraseFiles->MainFile().AnyFileModified(true) &&
            !fPhraseFiles->MainFile().AcceptChanges())
            DoLog(QStringLiteral("Phrase files not saved at the end"), 8);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Phrase files not saved at the end: ") + QString::fromUtf8(e.what()), 8);
    }
    SaveSettings();
    // The learned dictionary is written when it changed.
    if (fLearning && !fLearning->SaveDictionary())
        DoLog(QStringLiteral("Learned dictionary not saved at the end"), 8);
    fClosing = true;
    // A cloud-folder scan still walking ends first; what it finds is dropped.
    fCloudSync->EndDropBoxScan();
    fAppLoaded = false;
    fQuitWait.reset();
    if (fRunEvent) {
        fRunEvent->SetEvent();
        fRunEvent.reset();
    }
    DoLog(QStringLiteral("Closing..."), 0);
    try {
        for (QTimer *t : {&DelayTimer, &TrayTimer, &AppCaptionTimer, &WndTimer, &SkipTimer, &DriveTimer})
            t->stop();
        fIsDisabled = true;
        fSettings.SetValue(QStringLiteral("Network"), QStringLiteral("WaitThreadsTerminate"), false);
        fMainServices->StopDomainWatcher();
        Stats().DeInitSQLStatsServer(true);
        Session().End();
        if (fServer)
            fServer->Close();
        DoLog(QStringLiteral("Freeing resources"), 0);
        DoLog(QStringLiteral("Freeing resources done"), 0);
        Hooks().GrabTrayHotkey(false);
        Hooks().RemoveHotkeySystem();
        Hooks().RemoveWinEventHooks();
        Hooks().RemoveKeyboardHook();
        PopupCommands().DisconnectPhraseMenus();
        for (TExPopupMenu *m : {PopupCommands().CursorPopup(), PopupCommands().TrayPopup()})
            if (m)
                m->HideMenu(hrProgram);
    } catch (const std::exception &e) {
        DoLog(QString::fromUtf8(e.what()) + QStringLiteral("\r\nErrorCode: #15"), 8);
    }
    fUpdates->EndCheck();
    // This program's temporary folder goes (a running program's stays), and
    // the update folder unless an update waits in it.
    RemoveTempFolders(fPaths);
    const QString update = fPaths.DoPortable ? QString() : fPaths.UpdateFolder;
    for (const QString &folder : {fPaths.TempFolder, update})
        if (!folder.isEmpty() && QDir(folder).exists() &&
            !(fUpdates->KeepUpdateFolder() && folder == update) &&
            !QDir(folder).removeRecursively())
            DoLog(QStringLiteral("Could not delete %1\r\nErrorCode: #16").arg(folder), 8);
    DoLog(QStringLiteral("Close time: %1ms").arg(tick.elapsed()), 0);
    Stats().OfferBugReport();
    if (fTray)
        fTray->SetVisible(false);
    fTray.reset();
}

} // namespace bvx
