// Frame of the main window: its message table and the actions that reach
// parts of the program not built yet.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/data_tools_wiring.h"
#include "datatools/main_data_tools.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/frame/road_ports.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "macroforms/richtext/rich_form.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/file_events.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"

#include "ai/ai_macros.h"
#include "ai/register_plugin.h"
#include "integrations/document_builder.h"
#include "integrations/update_check.h"

#include "database/sql_stats_thread.h"

#include "macroforms/form_window.h"
#include "macrodialogs/macro_edit_frame.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/popups/popup_hotkey_notice.h"

#include "popupmenu/find_box.h"

#include "expansion/caret_thread.h"
#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"
#include "expansion/hotkey_system.h"
#include "foundation/logger.h"
#include "integrations/directory_signin.h"
#include "keyhook/hook_messages.h"
#include "keyhook/qozkey.h"
#include "platform/desktop/logind_session.h"
#include "platform/ipc/instance_channel.h"
#include "platform/ipc/named_objects.h"
#include "platform/ipc/window_messages.h"
#include "platform/x11/active_window_watch.h"
#include "settings/settings_file.h"
#include "editors/phrase_frame.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/frame/dialog_registry.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/frame/app_caption.h"
#include "phrasedata/services.h"
#include "mainwindow/frame/theme_watch.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/tray/tray_hint_dialog.h"
#include "popupmenu/main_popups.h"
#include "phrasefiles/main_file.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "ui/language.h"
#include "ui/network_watcher.h"
#include "ui/tray_icon.h"
#include "popupmenu/popup_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace bvx
{

TqozMWnd4::TqozMWnd4(TMainWindowOptions Options, QWidget *Parent)
    : QMainWindow(Parent), fOptions(std::move(Options))
{
    fSink = std::make_unique<TWindowSink>(*this);
    fNewItems = std::make_unique<TNewItems>(*this);
    // 16. The learning engine and its events.
    fLearning = std::make_unique<TMainLearning>(*this);
    fItemCommands = std::make_unique<TItemCommands>(*this);
    fPopupCommands = std::make_unique<TPopupCommands>(*this);
    fTreeCommands = std::make_unique<TTreeCommands>(*this);
    fActionStates = std::make_unique<TWindowActionStates>(*this);
    fLooks = std::make_unique<TWindowLooks>(*this);
    fTarget = std::make_unique<TTargetWatch>(*this);
    fStats = std::make_unique<TStatsCommands>(*this);
    fHelpBubbles = std::make_unique<THelpBubbles>(*this);
    fDetail = std::make_unique<TDetailCommands>(*this);
    fFileCommands = std::make_unique<TFileCommands>(*this);
    fWindowSession = std::make_unique<TWindowSession>(*this);
    fLanguage = std::make_unique<TWindowLanguage>(*this);
    fRoadPorts = std::make_unique<TWindowRoadPorts>(*this);
    fDialogs = std::make_unique<TWindowDialogs>(*this);
    fDataTools = std::make_unique<TMainDataTools>(TMainDataTools::THooks{[this] { return static_cast<QWidget *>(this); }});
    WireDataTools(*this);
    CreateTray();
    CreateServices();
    CreateCloudSync();
    setWindowTitle(QApplication::applicationDisplayName());
    setObjectName(QStringLiteral("TqozMWnd4"));
    fHandle = RegisterMessageWindow(this);
    fExpansion = std::make_unique<TMainExpansion>(*fSink);
    fHooks = std::make_unique<TWindowHooks>(*this);
    fExpansion->SetHotkeyEngine(&fHooks->HotkeyEngine());
    fExpansion->UpdateStatsChars = [this](int Count) { Tray().UpdateStatsChars(Count); };
    fExpansion->UpdateStatsPhrases = [this] { Tray().UpdateStatsPhrases(); };
    // The output macro's word-processor and PDF targets.
    fExpansion->ActivateWordDocument = [] { bvx::ActivateWordDocument(); };
    fExpansion->WriteWordDocument = WriteOutputDocument;
    // An output's text is learned where learning is allowed.
    fExpansion->LearningActiveInApp = [this](const QString &App) {
        return fLearning->Active() && !fLearning->InPasswordField() && fLearning->ActiveInApp(App, Target().AppTitle);
    };
    fExpansion->LearnTypedText = [this](AutoWordRec &Buffer) { fLearning->LearnTypedText(Buffer.Text, Buffer); };
    // In a password field no learned suggestion is offered.
    fExpansion->OfferWithheld = [this](const TQozData *Item) {
        return fLearning->InPasswordField() && fLearning->IsSuggestion(Item);
    };
    // Hotkey triggers of phrases enter the hotkey table as they register.
    EventMonitor().SetHotkeyEngine(&fHooks->HotkeyEngine());
    EventMonitor().OnEvents = [this](TEventMonitor *, const QList<TTriggerEvent *> &List) {
        fExpansion->IsDisabled = fIsDisabled;
        fExpansion->OnEvents(List);
    };
    fViews = fPopupCommands->MakeMainWindowViews();
    CreatePhraseViews();
    CreateStatusBar();
    for (QTimer *t : {&DelayTimer, &TrayTimer, &AppCaptionTimer, &WndTimer, &SkipTimer})
        t->setSingleShot(false);
    DelayTimer.setInterval(2000);
    DelayTimer.setSingleShot(true);
    TrayTimer.setInterval(1000);
    AppCaptionTimer.setInterval(500);
    WndTimer.setInterval(1000);
    connect(&DelayTimer, &QTimer::timeout, this, &TqozMWnd4::DelayTimerTimer);
    connect(&TrayTimer, &QTimer::timeout, this, &TqozMWnd4::TrayTimerTimer);
    connect(&AppCaptionTimer, &QTimer::timeout, fTarget.get(), &TTargetWatch::UpdateTargetWindow);
    fSettings.OnChanged = [this](const TSettingKey &K, const QVariant &Old, const QVariant &New) {
        ApplySettingChange(K, Old, New);
    };
}

TqozMWnd4::~TqozMWnd4()
{
    delete fPopupCommands->PreviewForm();
    fDetail->EndFrameFocusWatch();
    FormDestroy();
    // The phrase data asks the directory sign-in no more.
    fMainServices->EndDirectorySignIn();
    UnregisterDialogWindows();
    Target().RemoveTriggerEvents();
    RoadPorts().RemoveMacroStateHooks();
    Language().RemoveLanguageHooks();
    AIEngineMissingHook = nullptr;
    // The plug-in engines go before their libraries are unloaded.
    UnregisterAIPlugins();
    AIPluginLog() = nullptr;
    UnregisterMessageWindow(fHandle);
    // The files' triggers leave the registry after this window.
    EventMonitor().SetHotkeyEngine(nullptr);
    EventMonitor().OnEvents = nullptr;
    // The road's phrase lookups point into the phrase files, which go first.
    if (fExpansion)
        fExpansion->SetRoadPorts({});
    // The network files' answers and the search for servers end with the window.
    if (fFileCommands)
        fFileCommands->ReleaseNetworkEvents();
    // The views forget the files' nodes before the files go.
    if (fPhraseViews)
        fPhraseViews->SetMainFile(nullptr);
    if (fPhraseFiles) {
        fPhraseFiles->MainFile().Events.OnFreeData = nullptr;
        fPhraseFiles->MainFile().Events.OnLevelschanged = nullptr;
        fPhraseFiles->MainFile().Events.OnEndSave = nullptr;
        fPhraseFiles->MainFile().Events.OnEndLoad = nullptr;
    }
    // The editor lets go of its node before the files go.
    if (fEditorFrames)
        fEditorFrames->ClearFrameData();
}

bool TqozMWnd4::event(QEvent *E)
{
    if (E->type() == TWindowMessageEvent::EventType()) {
        auto *m = static_cast<TWindowMessageEvent *>(E);
        DispatchMessage(m->Msg, m->WParam, m->LParam, m->Result);
        return true;
    }
    return QMainWindow::event(E);
}

void TqozMWnd4::closeEvent(QCloseEvent *E)
{
    // Closing the program window hides it; the program lives in the tray.
    // The close the application sends when it is asked to quit (-shutdown,
    // SIGTERM, the end of the session) is no user's close: refusing it would
    // keep the program running.
    if (!fClosing && E->spontaneous() && fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("MinOnClose"))) {
        // The phrase being edited and the changed files are stored, as the
        // window's OK stores them.
        if (!PrepareHide())
            DoLog(QStringLiteral("Phrase files not saved on close"), 8);
        hide();
        E->ignore();
        return;
    }
    QMainWindow::closeEvent(E);
}

void TqozMWnd4::DispatchMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam, intptr_t &Result)
{
    if (Msg == WM_HOOKINFO && WParam == HookInfoGrabRefused && PopupCommands().PopupHotkeyNotice())
        PopupCommands().PopupHotkeyNotice()->GrabRefused(TExShortcut(LParam));
    switch (Msg) {
    case WM_USEBLOCKEDPHRASE:
        ItemCommands().WMUseBlockedPhrase(reinterpret_cast<TCustomQozData *>(WParam));
        break;
    case WM_FILEERROR:
        FileCommands().WMFileError(WParam, LParam);
        break;
    case WM_SAVEASCURRENT:
        FileCommands().SaveAsActExecute();
        break;
    case WM_SHOWREQUEST:
        ShowProgramWindow();
        break;
    case WM_POSTPONEDCOMMAND:
        fExpansion->ProcessPostponed();
        break;
    case WM_HOTKEY:
        fExpansion->OnHotKey(TExShortcut(WParam), int(LParam));
        break;
    case WM_TERMINATEREQUEST:
        DoLog(QStringLiteral("Terminate requested"), 0);
        QCoreApplication::quit();
        break;
    case WM_HOOKFAILED:
        DoLog(QStringLiteral("Unable to set keyboard hook."), 8);
        if (ShowMessage)
            ShowMessage(QStringLiteral("Unable to set keyboard hook."));
        QCoreApplication::quit();
        break;
    case WM_HOOKREADY:
        DoLog(QStringLiteral("Hook Ready"), 3);
        if (Hooks().HookThreadId()) {
            PostHookThreadMessage(Hooks().HookThreadId(), WM_IGNORECAPS,
                                  fSettings.Bool(QStringLiteral("General"), QStringLiteral("IgnoreCaps")), 0);
            PostHookThreadMessage(Hooks().HookThreadId(), WM_BLOCKENTER,
                                  fSettings.Bool(QStringLiteral("Expert"), QStringLiteral("DoRouteEnter")), 0);
            // Switching the table on sends it; a table already on is sent again.
            if (fHooks->HotkeyEngine().Enabled() == !fIsDisabled)
                fHooks->HotkeyEngine().SendKeyTable();
            else
                fHooks->HotkeyEngine().SetEnabled(!fIsDisabled);
        }
        break;
    case WM_MACROVARIABLECHANGED:
        // The variable views refresh themselves when they are shown.
        break;
    case WM_SAVEONSHUTDOWN:
        Session().SaveOnShutdown();
        break;
    case WM_WTSSESSION_CHANGE:
        Session().WMSessionChange(WParam);
        break;
    case WM_WINDOWREADY:
        WMWindowReady();
        break;
    case WM_FIRSTREADY:
        Tray().WMFirstReady();
        break;
    case WM_NOTICEDISMISSED:
        StatusBar().WMNoticeDismissed();
        break;
    case WM_FITPANELS:
        DoLog(QStringLiteral("Fit panels: %1").arg(WParam), 0);
        if (WParam == 1 || WParam == 2 || WParam == 4)
            fPhraseViews->ResizeToFit();
        break;
    case WM_SKIPBALLOON: {
        QString text = AppLanguage().TranslateStr(784);
        Tray().ShowBubble(text.isEmpty() ? tr("The abbreviation was not expanded.") : text, 27,
                          false);
        break;
    }
    default:
        if (fUpdates->UpdateMessage(Msg, WParam, LParam))
            break;
        // Keys and clicks anywhere close the phrase hint of an open form.
        if (Msg == WM_HOOKCHAR || Msg == WM_HOOKKEYDOWN || Msg == WM_MOUSEHOOK)
            FormsUserInput();
        // Typed characters, keys and found phrases go to the typed-text road.
        fExpansion->IsDisabled = fIsDisabled;
        fExpansion->AppLoaded = fAppLoaded;
        if (!fExpansion->HookMessage(Msg, WParam, LParam, Result))
            Result = 0;
        break;
    }
}

void TqozMWnd4::ApplyRoadSettings()
{
    TRoadSettings &r = fExpansion->RoadSettings;
    const QString ex = QStringLiteral("Expert");
    r.GlobalPrefix = fSettings.Str(ex, QStringLiteral("GlobalPrefix"));
    fSentenceEnds = fSettings.Str(ex, QStringLiteral("SentenceDelimiters"));
    if (fPhraseViews)
        fPhraseViews->SetListSubfolders(fSettings.Bool(QStringLiteral("UI"), QStringLiteral("ListSubfolders")));
    r.KeyDelay = fSettings.Int(ex, QStringLiteral("KeyDelay"));
    r.MinRefineLength = fSettings.Int(ex, QStringLiteral("MinRefineLength"));
    r.UseClbFrom = fSettings.Int(ex, QStringLiteral("UseClbFrom"));
    r.FocusDelay = fSettings.Int(ex, QStringLiteral("FocusDelay"));
    r.PasteDelay = fSettings.Int(ex, QStringLiteral("GenPasteDelay"));
    r.BlockEnter = fSettings.Bool(ex, QStringLiteral("DoRouteEnter"));
    r.KeyByKeyPasteMethod = fSettings.Int(ex, QStringLiteral("KeyByKeyPasteMethod"));
    r.AutoCapsCount = fSettings.Int(ex, QStringLiteral("AutoCapsCount"));
    r.DoAutoCaps = fSettings.Bool(ex, QStringLiteral("DoAutoCaps"));
    r.UseOldParser = fSettings.Bool(ex, QStringLiteral("UseOldParser"));
    r.DoAutoSkip = fSettings.Bool(QStringLiteral("General"), QStringLiteral("AutoSkip"));
    r.AllowEmptyVars = fSettings.Bool(QStringLiteral("General"), QStringLiteral("AllowEmptyVars"));
    r.WatchClipboard = fSettings.Bool(ex, QStringLiteral("WatchClipboard"));
    r.RecurseAutotext = fCmd.doRecurseAutotext;
    r.MaxAutotextLength = fSettings.Int(QStringLiteral("Hidden"), QStringLiteral("MaxAutotextLength"));
    r.SkipLength = fSettings.Int(ex, QStringLiteral("SkipAtextThreshold"));
    r.GlobalTimingInterval = fSettings.Int(ex, QStringLiteral("GlobalTiming"));
    fExpansion->fDoStats = Tray().DoStatistics();
    fExpansion->SetAppMethods(fSettings.Str(ex, QStringLiteral("AppMethods")));
    if (fPhraseFiles)
        fPhraseFiles->ApplySettings(fSettings);
    ApplyPlacementSettings(fSettings);
}

void TqozMWnd4::WMWindowReady()
{
    ApplyRoadSettings();
    fAppLoaded = true;
    Stats().InitSQLStatsServer();
    UpdateAppCaption(*this);
    // Queries in the find box once the interface is loaded.
    if (fMainPopups)
        fMainPopups->SetQueryLanguageEnabled(true);
    Tray().UpdateHookActive();
    Tray().UpdateTrayMenu();
    Tray().UpdateTrayIcon();
    ShowWindowWithoutTray();
    DoLog(QStringLiteral("Main window ready"), 0);
    fStartingUp = false;
    ActionStates().UpdateMenuStatesFocused();
    // The editor's zoom is one value of the program, kept in the settings.
    if (fEditorFrames) {
        TPhraseFrame *frame = fEditorFrames->PhraseFrame();
        frame->SetZoom(fSettings.Int(QStringLiteral("Edit"), QStringLiteral("ZoomValue")));
        frame->OnZoomChanged = [this](int Zoom) {
            EditorZoom() = Zoom;
            fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("ZoomValue"), Zoom);
            StatusBar().SyncZoomTrackBar(Zoom);
        };
        // The rulers: one switch of the program, kept in the settings.
        QAction *rulers = NamedAction(QStringLiteral("RulersAct"));
        rulers->setChecked(fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoRulers")));
        frame->SetDoRulers(rulers->isChecked());
        connect(rulers, &QAction::toggled, this, [this, frame](bool On) {
            fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("DoRulers"), On);
            frame->SetDoRulers(On);
            DoLog(QStringLiteral("Editor rulers: ") +
                      (On ? QStringLiteral("on") : QStringLiteral("off")),
                  0);
        });
        // Formatted clipboard text goes into a plain phrase plain unless the
        // user chose to keep its formatting.
        frame->DefaultPastePlain = [this] {
            return !fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoLastUsedFormat")) &&
                   fSettings.Int(QStringLiteral("Edit"), QStringLiteral("LastFormat")) == 0;
        };
        frame->PasteFormattedFromNowOn = [this] {
            fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("DoLastUsedFormat"), false);
            fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("LastFormat"), 1);
        };
        // The chosen dictionary; the marks only while "Syntax check" is on.
        QAction *syntax = NamedAction(QStringLiteral("SyntaxAct"));
        syntax->setCheckable(true);
        syntax->setChecked(fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("CheckSyntax")));
        connect(syntax, &QAction::triggered, this,
                [this](bool On) { StatusBar().SyntaxActExecute(On); });
        if (syntax->isChecked())
            fEditorFrames->SetSpelling(fSettings.Str(QStringLiteral("Edit"), QStringLiteral("SelectedDict")),
                                       fPaths.UserDataFolder, true);
    }
    if (!fCmd.EditPhraseOnStart.isEmpty()) {
        const QString id = fCmd.EditPhraseOnStart;
        fCmd.EditPhraseOnStart.clear();
        EditPhraseByID(id);
    }
}

void TqozMWnd4::PostToSelf(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    PostWindowMessage(fHandle, Msg, WParam, LParam);
}

void TqozMWnd4::Forward(const QString &Action)
{
    fForwarded << Action;
    if (fForwarded.size() > 100)
        fForwarded.removeFirst();
    DoLog(Action, 0);
}

bool TqozMWnd4::OpenLocalPhraseFile(const QString &Path)
{
    if (!QFileInfo(Path).isFile()) {
        DoLog(QStringLiteral("Phrase file not found: ") + Path, 8);
        return false;
    }
    if (!FileCommands().CheckFileCanOpen(Path, 0, false))
        return false;
    if (!fPhraseFiles || !fPhraseFiles->OpenLocalPhraseFile(Path))
        return false;
    // The settings keep the list of open files.
    SaveSettings();
    return true;
}

void TqozMWnd4::EditPhrases()
{
    ShowProgramWindow();
    FileCommands().CheckBackupDiskSpace();
}
void TqozMWnd4::EditPopupData(TCustomQozData *Item)
{
    if (!Item)
        return;
    DoLog(QStringLiteral("Edit phrase: ") + Item->Description(), 0);
    ShowProgramWindow();
    if (fEditorFrames)
        fEditorFrames->EditItem(Item);
}
void TqozMWnd4::EditPhraseByID(const QString &Id)
{
    TCustomQozData *node = fPhraseFiles && !Id.isEmpty() ? fPhraseFiles->MainFile().FindDataByPath(Id, true) : nullptr;
    if (!node || node->IsFileNode()) {
        DoLog(QStringLiteral("No phrase to edit: ") + Id, 0);
        return;
    }
    EditPopupData(node);
}
void TqozMWnd4::CloseMainWindow()
{
    // Phrases run in the last moment still join the tasks and last-used items.
    NewItems().FlushLastUsed(true);
    fClosing = true;
    close();
    QCoreApplication::quit();
}

void TqozMWnd4::SetTempDisabled(bool Value)
{
    fIsDisabled = Value;
    fHooks->HotkeyEngine().SetDisabledDataState(Value ? hdsSet : hdsNone);
    Tray().UpdateTrayMenu();
    Tray().UpdateTrayIcon();
    Tray().UpdateHookActive();
    DoLog(Value ? QStringLiteral("Typing detection off") : QStringLiteral("Typing detection on"), 0);
}

namespace
{
// Shown as plain text: outside input never becomes markup.
void PlainMessageBox(QMessageBox::Icon Icon, const QString &Text)
{
    QMessageBox box(Icon, QApplication::applicationDisplayName(), Text);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void TqozMWnd4::ShowInfoMessage(const QString &Text)
{
    if (ShowInfo)
        ShowInfo(Text);
    else if (ShowMessage)
        ShowMessage(Text);
    else
        PlainMessageBox(QMessageBox::Information, Text);
}

void TqozMWnd4::ShowErrorMessage(const QString &Text)
{
    if (ShowMessage)
        ShowMessage(Text);
    else
        PlainMessageBox(QMessageBox::Critical, Text);
}

bool TqozMWnd4::Confirm(const QString &Question)
{
    if (AskUser)
        return AskUser(Question);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), Question,
                    QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

bool TqozMWnd4::ConfirmWarning(const QString &Caption, const QString &Question)
{
    if (AskUser)
        return AskUser(Question);
    QMessageBox box(QMessageBox::Warning, Caption, Question, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

uint64_t TqozMWnd4::ForegroundWindow() const
{
    return Hooks().WindowWatch() ? Hooks().WindowWatch()->Current().Wnd : 0;
}

void TqozMWnd4::ApplySettingChange(const TSettingKey &Key, const QVariant &Old, const QVariant &New)
{
    const QString &s = Key.Section;
    const QString &n = Key.Name;
    const int on = New.toBool() ? -1 : 0;
    ApplyRoadSettings();
    if (fLearning)
        fLearning->ApplySettingChange(Key);
    TMainExpansion::TProgramHotkeys &h = fExpansion->Hotkeys;
    if (s == QLatin1String("Auto")) {
        if (n == QLatin1String("DoFirstCaps"))
            SetAutoFirstCaps(on);
        else if (n == QLatin1String("FixDoubleCaps"))
            SetAutoFixDoubleCaps(on);
        else if (n == QLatin1String("FixAllCaps2"))
            SetAutoFixAllCaps(on);
        return;
    }
    if (s == QLatin1String("Expert") && n == QLatin1String("DoACC")) {
        if (Hooks().CaretThread())
            Hooks().CaretThread()->SetTracking(New.toBool());
        return;
    }
    if (s == QLatin1String("Expert") && n == QLatin1String("DoRouteEnter")) {
        if (Hooks().HookThreadId())
            PostHookThreadMessage(Hooks().HookThreadId(), WM_BLOCKENTER, New.toBool(), 0);
        return;
    }
    if (s == QLatin1String("Dialogs") && n == QLatin1String("AppsLight")) {
        Looks().ApplySkin();
        return;
    }
    if (s == QLatin1String("Dialogs") && n == QLatin1String("Language")) {
        Language().ApplyLanguage();
        return;
    }
    if (s == QLatin1String("Popup") && n == QLatin1String("ExtraButtonsKey")) {
        h.ExtraButtons = TExShortcut(New.toInt());
        return;
    }
    if (s == QLatin1String("Popup") && n == QLatin1String("ShowPopupTitle")) {
        PopupCommands().ApplyShowPopupTitle();
        return;
    }
    if (s == QLatin1String("Popup")) {
        for (TExPopupMenu *m : {PopupCommands().CursorPopup(), PopupCommands().TrayPopup()})
            if (m)
                ApplyPopupSetting(*m, n, New);
        if (n.endsWith(QLatin1String("Color")) || n.endsWith(QLatin1String("ColorSelected")))
            Looks().UpdatePopupColors();
        return;
    }
    if (s != QLatin1String("General"))
        return;
    if (n == QLatin1String("SimpleMode")) {
        Detail().SimpleModeChanged();
        return;
    }
    if (n == QLatin1String("SQLStatsDatabase")) {
        Stats().DeInitSQLStatsServer(false);
        Stats().InitSQLStatsServer();
        return;
    }
    if (n == QLatin1String("PopupMaxItems")) {
        // The tray pop-up takes its own limit again each time it opens.
        for (TExPopupMenu *m : {PopupCommands().CursorPopup(), PopupCommands().TrayPopup()})
            if (m)
                m->MaxItems = std::max(0, New.toInt());
        return;
    }
    if (n.startsWith(QLatin1String("PopupSearch"))) {
        PopupCommands().ApplyPopupSearchSettings();
        return;
    }
    if (n == QLatin1String("PopupShortcutType") || n == QLatin1String("PopupModifier")) {
        PopupCommands().UpdatePopupQuickKeys();
        return;
    }
    if (n == QLatin1String("PopupPositionMode") || n == QLatin1String("PopupFixedPositionX") ||
        n == QLatin1String("PopupFixedPositionY")) {
        PopupCommands().UpdatePopupPosition();
        return;
    }
    if (n == QLatin1String("IgnoreCaps")) {
        if (Hooks().HookThreadId())
            PostHookThreadMessage(Hooks().HookThreadId(), WM_IGNORECAPS, New.toBool(), 0);
        return;
    }
    if (n == QLatin1String("StartWithDebug") && New.toBool() && !bvx::Log.Active()) {
        bvx::Log.SetFileName(fPaths.DebugFolder + QStringLiteral("/Debug_Brevantix.txt"));
        bvx::Log.SetActive(true);
        return;
    }
    // Program hotkeys: the old code leaves the hotkey table, the new one enters.
    struct THot {
        const char *Name;
        TExShortcut *Field;
    } hot[] = {{"NewPhraseShortcut", &h.NewPhrase},   {"LastUsedShortcut", &h.LastUsed},
               {"OpenSetShortcut", &h.OpenSettings},  {"EnDisAppShortcut", &h.EnDis},
               {"TrayPopupShortcut", &h.TrayPopup},   {"ClearClbCacheHotkey", &h.ClearClbCache},
               {"QuickSearchShortcut", &h.QuickSearch}};
    for (const THot &x : hot) {
        if (n != QLatin1String(x.Name))
            continue;
        const TExShortcut oldCode = TExShortcut(Old.toInt()), newCode = TExShortcut(New.toInt());
        if (n != QLatin1String("QuickSearchShortcut")) {
            if (oldCode)
                fHooks->HotkeyEngine().hke_UnregisterHotkey(oldCode, nullptr);
            if (newCode)
                fHooks->HotkeyEngine().hke_RegisterHotkey(newCode, nullptr);
        }
        *x.Field = newCode;
        if (n == QLatin1String("TrayPopupShortcut") && fAppLoaded)
            Hooks().GrabTrayHotkey(!isVisible());
        return;
    }
    if (n == QLatin1String("SkipHotkey") || n == QLatin1String("SkipHotkeyCount")) {
        if (h.Skip)
            fHooks->HotkeyEngine().hke_UnregisterHotkey(h.Skip, nullptr);
        h.Skip = TExShortcut(fSettings.Int(QStringLiteral("General"), QStringLiteral("SkipHotkey")));
        h.SkipCount = fSettings.Int(QStringLiteral("General"), QStringLiteral("SkipHotkeyCount"));
        if (h.Skip)
            fHooks->HotkeyEngine().hke_RegisterHotkey(h.Skip, nullptr, h.SkipCount, true);
        return;
    }
    if (n == QLatin1String("ExecKey")) {
        // Caps Lock as execute key goes through the hotkey table, others through the pop-ups.
        constexpr int kCapsLock = 20;
        if ((h.Exec & 0xFF) == kCapsLock)
            fHooks->HotkeyEngine().hke_UnregisterHotkey(h.Exec, nullptr);
        h.Exec = TExShortcut(New.toInt());
        if ((h.Exec & 0xFF) == kCapsLock)
            fHooks->HotkeyEngine().hke_RegisterHotkey(h.Exec, nullptr);
    }
}

} // namespace bvx
