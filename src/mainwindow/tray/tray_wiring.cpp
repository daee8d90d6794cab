// The tray area of the main window, made with the window and handed what it
// needs of the program: the tray icon, the log, the expansion that learns
// what a click on a notice does and counts the typing, the settings.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"

#include "keyhook/qozkey.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/tray/tray_events.h"
#include "expansion/output_ports.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/language.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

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
    t.StatsStoreAllowed = [this] { return fAppLoaded && !fNoSettings; };
    t.StatusChanged = [this] { StatusBar().UpdateStatusBar(); };
    t.ExpansionCountsStats = [this](bool On) {
        if (fExpansion)
            fExpansion->fDoStats = On;
    };
    t.OpenMain = [this] { return OpenMain(); };
    t.DialogParent = [this]() -> QWidget * { return this; };
    t.CanConfigGlobal = [this] { return !fNoSettings; };
    t.CanResetStats = [this] { return fCmd.doCanResetStats; };
    // The stored usage statistics of every open file, in the list's order.
    t.DeleteDBStats = [this] {
        if (!fPhraseFiles)
            return;
        for (TCustomQozFile *f : fPhraseFiles->MainFile().Files()) {
            auto *file = dynamic_cast<TQozFile *>(f);
            if (!file)
                continue;
            try {
                file->ResetStats();
            } catch (const std::exception &e) {
                DoLog(QStringLiteral("Statistics not deleted: ") + QString::fromUtf8(e.what()), 8);
            }
        }
        DoLog(QStringLiteral("Stored statistics deleted"), 0);
    };
    t.Help = [this](const QString &Topic) { HelpKeyword(Topic); };
    t.AskUser = [this] { return AskUser; };
    t.MainFile = [this]() -> TMainFile * {
        return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr;
    };
    t.Pasting = [this] { return IsPasting(); };
    t.TmpDisabled = [this] { return fProgramState && fProgramState->isTmpDisabled(); };
    t.AppLoaded = [this] { return fAppLoaded; };
    t.Disabled = [this] { return fIsDisabled; };
    t.ElevatedFocused = [this] { return Target().ElevatedAppFocused; };
    t.RDPFocused = [this] { return Target().RDPFocused; };
    t.TargetAppAllowed = [this] { return Target().TargetAppAllowed; };
    t.NoSettings = [this] { return fNoSettings; };
    t.AppExe = [this] { return Target().AppExe; };
    t.AppTitle = [this] { return Target().AppTitle; };
    t.ClearTargetApplication = [this] {
        Target().TargetAppAllowed = true;
        Target().AppExe.clear();
        Target().AppTitle.clear();
        Target().UpdateTargetWindow();
    };
    t.HookRunning = [this] { return Hooks().HookThreadId() != 0; };
    t.HookFunctionsActive = [](int Active) { SetHookFunctionsActive(Active); };
    t.NeedInstallUpdate = [this] { return fNeedInstallUpdate; };
    t.UpdateAvailable = [this] { return fUpdateAvailable; };
    t.UpdateCheckMode = [this] { return fUpdateStatusCheckMode; };
    t.IgnoredPhrase = [this]() -> TQozData * {
        return fExpansion ? fExpansion->Road().IgnoredPhrase : nullptr;
    };
    t.LastExecuted = [this] { return NewItems().LastExecuted(); };
    t.NamedAction = [this](const QString &Name) { return NamedAction(Name); };
    t.PostFirstReady = [this] { PostToSelf(WM_FIRSTREADY); };
    t.CheckForUpdates = [this] { Updates().CheckForUpdates(); };
    t.StartCloudScan = [this](bool Manual) { CloudSync().StartDropBoxScan(Manual); };
    t.ResetFirstStartState = [this] {
        fCmd.doFirstStart = true;
        fFirstStartPending = true;
        fCmd.doFirstStartHint = false;
    };
    t.ClosePopups = [this] { ClosePopups(); };
    t.IconDblClick = [this] { Tray().TrayIconDblClick(); };
    t.IconMouseDown = [this](TMouseButton Button) { Tray().TrayIconMouseDown(Button); };
    t.TrayPopup = [this] { return PopupCommands().TrayPopup(); };
    t.WindowVisible = [this] { return isVisible(); };
    t.ModifierState = [this]() -> uint8_t {
        return fExpansion ? fExpansion->Road().ModifierState : 0;
    };
    t.BalloonPhrase = [this]() -> TQozData * {
        return fExpansion ? fExpansion->Road().BalloonPhrase : nullptr;
    };
    t.CancelPaste = [this] { Sink().SetPasteCanceled(true); };
    t.RunPhraseAgain = [this](TQozData *Phrase) { ItemCommands().RunPhraseAgain(Phrase); };
    t.OpenSettings = [this](int BubbleHelp) {
        Sink().ForgetBalloonPhrase();
        OpenSettings(BubbleHelp, -1);
    };
    t.ToggleDetection = [this] { SetTempDisabled(!fIsDisabled); };
    t.EditPhrases = [this] {
        Forward(QStringLiteral("EditPhrasesCallback"));
        ShowProgramWindow();
    };
    t.UpdateBalloonClick = [this](int Kind) { Updates().UpdateBalloonClick(Kind); };
    t.BalloonClick = [this](const QString &Hint) { fExpansion->ProcBalloonClick(Hint); };
    t.TrayMenuOpens = [this] {
        TTypedRoad &road = fExpansion->Road();
        if (road.BalloonPhrase && road.ExecCount != fIgnoredAtExec) {
            road.IgnoredPhrase = road.BalloonPhrase;
            fIgnoredAtExec = road.ExecCount;
        }
    };
    t.FilterTrayPopup = [this] { return PopupCommands().FilterTrayPopup(); };
    t.HiddenMode = [this] { return fCmd.doHidden; };
    t.TrayPopupOpened = [this] {
        TTypedRoad &road = fExpansion->Road();
        road.LastPopup = 2;
        road.HotkeyPopup = road.AutotextExec = false;
        fExpansion->ExecutionContext.LastPostfix.clear();
    };
    t.TrayPopupClosed = [this] {
        PopupCommands().LastContextItem = nullptr;
        PopupCommands().LastToolPopup = nullptr;
    };
    t.GrabTrayHotkey = [this](bool Grab) { Hooks().GrabTrayHotkey(Grab); };
    t.EditPopupItem = [this](TCustomQozData *Item) {
        PopupCommands().LastPopupPhrase = Item;
        PopupCommands().EditDataMenuClick();
    };
    t.FolderToToolbar = [this](TCustomQozFolder *Folder, int X, int Y) {
        if (fViews)
            fViews->HidePopupMenus();
        PopupCommands().ShowFolderToolbar(Folder, X, 0, Y);
    };
    t.NewPhraseFromClipboard = [this] {
        if (fPhraseFiles)
            NewItems().NewPhraseFromSelection(nullptr, &fPhraseFiles->MainFile());
    };
    t.EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
}

bool TqozMWnd4::TempDisabledNow() const
{
    return fProgramState && fProgramState->isTmpDisabled();
}

bool TqozMWnd4::OpenMain()
{
    if (!isVisible())
        EditPhrases();
    QCoreApplication::processEvents();
    BringActiveFormForward(this);
    return isVisible();
}

void TqozMWnd4::CreateTrayMenu()
{
    Tray().SetTrayRightPopup(std::make_unique<QMenu>());
    QMenu *menu = Tray().TrayRightPopup();
    menu->setObjectName(QStringLiteral("TrayRightPopup"));
    const auto &lang = AppLanguage();
    const auto add = [&](const char *Name, int TextId, const QString &Fallback) {
        QAction *a = NamedAction(QLatin1String(Name));
        const QString t = TextId ? lang.TranslateStr(TextId) : QString();
        a->setText(t.isEmpty() ? Fallback : t);
        menu->addAction(a);
        return a;
    };
    QAction *open = add("OpenMainWndMenu", 0, tr("&Open program window"));
    connect(open, &QAction::triggered, this, [this] { ShowProgramWindow(); });
    QAction *pending = add("UpdatePendingItem", 3512, tr("Update available"));
    connect(pending, &QAction::triggered, this, [this] { Updates().UpdatePendingItemClick(); });
    QAction *admin = add("AdminItem", 0, tr("Run as administrator"));
    admin->setVisible(false);
    QAction *rdp = add("RDPItem", 0, tr("Install Brevantix on the guest"));
    rdp->setVisible(false);
    connect(rdp, &QAction::triggered, this, [this] { RDPItemClick(); });
    menu->addSeparator();
    QAction *activate = add("ActivateMenu", 0, tr("Detect typing"));
    connect(activate, &QAction::triggered, this, [this](bool) { SetTempDisabled(!fIsDisabled); });
    QAction *enApp = add("EnAtextAppMenu", 679, tr("Detect typing in %1").arg(Target().AppExe));
    connect(enApp, &QAction::triggered, this,
            [this](bool Checked) { EnAtextAppMenuClick(!Checked); });
    QAction *inApp = add("PhraseInAppMenu", 685, QString());
    inApp->setVisible(false);
    // Connected with the item commands; shown while they can act.
    add("RepeatLastOutputAct", 4425, tr("Repeat last output"));
    add("ClearClbItem", 428, tr("Clear clipboard cache"));
    add("ClbCacheConfigItem", 2099, tr("Configure Clipboard Cache"));
    // The levels of the files with more than one (shown while there are some).
    TreeCommands().UpdateLevelsMenu();
    add("LevelsMenu", 0, tr("&Levels"));
    menu->addSeparator();
    QAction *settings = add("SettingsMenu", 0, tr("&Settings"));
    connect(settings, &QAction::triggered, this, [this] { OpenSettings(-1, -1); });
    QAction *exit = add("ExitMenu", 714, tr("E&xit"));
    connect(exit, &QAction::triggered, this, [this] {
        fExitChosen = true;
        CloseMainWindow();
    });
    connect(menu, &QMenu::aboutToShow, this, [this] { Tray().TrayRightPopupPopup(); });
}

} // namespace bvx
