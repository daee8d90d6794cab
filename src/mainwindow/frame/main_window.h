#pragma once
// The main window: the hub that owns the program's services and the areas
// (src/mainwindow/README.md), starts them in a fixed order, receives every
// message of the hook library, of other processes and of the session, and
// ends everything in order.

#include "expansion/main_expansion.h"
#include "mainwindow/frame/window_options.h"
#include "mainwindow/frame/window_parts.h"
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/paths.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QRect>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;

namespace bvx
{

class TqozMWnd4 : public QMainWindow
{
    Q_OBJECT
    // They make the find box's list, the ribbon and the tree menus the window keeps.
    friend class TTreeCommands;
    friend class TWindowActionStates;
    // They make the window's file events, end its first start and hand on
    // what it forwards (Forward, fFileEvents, fStartingUp, fFirstStartPending,
    // fCmd, fAppTitle, fHooks, fEditPhrasesItem).
    friend class TFileCommands;
    friend class TWindowDialogs;
public:
    explicit TqozMWnd4(TMainWindowOptions Options, QWidget *Parent = nullptr);
    ~TqozMWnd4() override;

    // Start-up and shutdown.
    void FormCreate();
    void FormDestroy();
    bool StartupFailed() const { return fStartupFailed; }
    void WMWindowReady();

    // The window's handle for in-process messages.
    intptr_t Handle() const { return fHandle; }

    // Command line.
    void LoadCommandLine();
    void ProcCommandLine(const QString &Arg);
    const TCommandLine &CommandLine() const { return fCmd; }

    // Settings.
    TSettings &Settings() { return fSettings; }
    const TProgramPaths &Paths() const { return fPaths; }
    bool LoadSettings(bool FirstLoad, const QString &FileName, bool CheckFormat);
    void SaveSettings(const QString &FileName = QString(), bool Force = false);
    void SaveClientPwd();
    bool doNoSettings() const { return fNoSettings; }

    // The keyboard hook, the hotkey engine, the system hotkeys and the
    // window events (frame/window_hooks.h).
    TWindowHooks &Hooks() const { return *fHooks; }

    // Deferred work.
    void DelayTimerTimer();
    QStringList CheckIncompatibleApps(const QStringList &ExeNames) const;

    // Program window and notices.
    void ShowProgramWindow();
    void FocusStartFile();

    // The areas (src/mainwindow/README.md says what each owns).
    TMainTray &Tray() const { return *fMainTray; }
    TNewItems &NewItems() const { return *fNewItems; }
    // The learning engine and its dictionary (items/learning_wiring.cpp).
    TMainLearning &Learning() const { return *fLearning; }
    TPopupCommands &PopupCommands() const { return *fPopupCommands; }
    // The typed-text road's pop-ups (null: none).
    TRoadViews *RoadViews() const { return fViews.get(); }
    TDetailCommands &Detail() const { return *fDetail; }
    TMainStatusBar &StatusBar() const { return *fStatusBar; }
    TItemCommands &ItemCommands() const { return *fItemCommands; }
    TTreeCommands &TreeCommands() const { return *fTreeCommands; }
    TWindowActionStates &ActionStates() const { return *fActionStates; }
    TWindowLooks &Looks() const { return *fLooks; }
    TTargetWatch &Target() const { return *fTarget; }
    TStatsCommands &Stats() const { return *fStats; }
    THelpBubbles &HelpBubbles() const { return *fHelpBubbles; }
    // Imports, exports, conversions and generated documents (src/datatools/).
    TMainDataTools &DataTools() const { return *fDataTools; }
    // The user ended the program through Exit.
    bool ExitChosen() const { return fExitChosen; }
    TFileCommands &FileCommands() const { return *fFileCommands; }
    TWindowDialogs &Dialogs() const { return *fDialogs; }
    bool FirstStartPending() const { return fFirstStartPending; }

    // An update waits to be installed / is available (the updater sets them).
    void SetUpdateState(bool NeedInstall, bool Available) { fNeedInstallUpdate = NeedInstall, fUpdateAvailable = Available; }

    // The update area: checks, offers and the install step (services/main_updates.h).
    TMainUpdates &Updates() const { return *fUpdates; }
    // AI, web, mail, the directory sign-in and its account pop-up, the domain
    // watch (services/main_services.h).
    TMainServices &MainServices() const { return *fMainServices; }

    bool OpenMain();

    QDateTime NextUpdateCheck() const { return fNextUpdateCheck; }
    // The support page in the interface language.
    void SupportActExecute();
    // Shared-folder synchronisation and the cloud scan (files/cloud_sync.h).
    TCloudSyncCommands &CloudSync() const { return *fCloudSync; }
    // An import of a word processor's lists runs on (not cancelled).
    bool ImportGoOn() const { return fImportGoOn; }
    void DoLog(const QString &S, int MsgType = 0, bool AddTimeStamp = true);

    // The end of the session, lock and unlock, the program's drive (frame/window_session.h).
    TWindowSession &Session() const { return *fWindowSession; }

    // Save actions: writes Data to Target through a temporary file in the
    // target folder renamed over it; the old file stays on failure.
    static bool SaveFileAs(const QByteArray &Data, const QString &Target, QString *Error);

    TMainExpansion &Expansion() { return *fExpansion; }
    bool AppLoaded() const { return fAppLoaded; }
    bool Closing() const { return fClosing; }
    int InitTimeLogged() const { return fInitTimeLogged; }

    // What the expansion handlers ask of the window (frame/window_sink.h).
    TWindowSink &Sink() const { return *fSink; }
    void PostToSelf(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
    // Adds a phrase file or database to the open files and stores the list.
    // True when the file was opened.
    bool OpenLocalPhraseFile(const QString &Path);
    void CloseMainWindow();
    // Loads the settings of another file; a balloon names it, a file that
    // cannot be loaded gives an error box.
    void ReloadSettings(const QString &FileName);
    void ProcInstanceCommand(const QString &Tail);
    void ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                          const QString &Value);
    void ExecCtrlCommand(const QString &Path);
    void OpenSettings(int BubbleHelp, int SwitchToTab);
    void SetTempDisabled(bool Value);
    bool IsTempDisabled() const { return fIsDisabled; }
    void ShowInfoMessage(const QString &Text);
    void ShowErrorMessage(const QString &Text);
    bool Confirm(const QString &Question);
    bool ConfirmWarning(const QString &Caption, const QString &Question);
    bool IsPasting() const { return fExpansion->Road().PasteCount > 0; }
    void EditPhrases();
    // The target window is the road's: one value for both.
    uint64_t WndBeforePopup() const { return fExpansion->Road().WndBeforePopup; }
    // Stores the target window and updates what is visible for its program.
    void SetWndBeforePopup(uint64_t Wnd);
    // The target program changed: which folders and phrases it sees.
    void UpdateAppVis(const QString &ExeName, const QString &ClassText, bool Force, TCustomQozData *Data,
                      const QString &Title);
    uint64_t ForegroundWindow() const;
    void ClearCaretRectCache() { fCaretRect = QRect(); }
    // The phrase-file manager; null before start-up and after the end.
    TPhraseFilesWiring *PhraseFiles() const { return fPhraseFiles.get(); }
    // The caret of the application typed in, as last found; empty when unknown.
    QRect CachedCaretRect() const { return fCaretRect; }
    // The typed-text road's ports and the macro engine's hooks (frame/road_ports.h).
    TWindowRoadPorts &RoadPorts() const { return *fRoadPorts; }
    // Language of the texts and the window's captions in it (frame/window_language.h).
    TWindowLanguage &Language() const { return *fLanguage; }

    // Outside answers the program would ask the user for; tests and the
    // display-less run install their own.
    std::function<bool(const QString &Question)> AskUser;
    // Errors; ShowInfo takes plain information (without it, ShowMessage
    // takes both; without either, a message box with the matching icon).
    std::function<void(const QString &Text)> ShowMessage;
    std::function<void(const QString &Text)> ShowInfo;

    // The folder tree, the phrase list and the detail area (phrase_views.h).
    TPhraseViews *PhraseViews() const { return fPhraseViews; }
    // The find box and its result list (find_box_wiring.cpp).
    TMainPopups *MainPopups() const { return fMainPopups; }
    // Frames of the current item: the window's editor frames unless another
    // host is installed (window_routines.cpp). Null: the window's.
    void SetFrameHost(TFrameHost *Host);
    TFrameHost *FrameHost() const;
    TEditorFrames *EditorFrames() const { return fEditorFrames; }
    // Shows the phrase of Id (a node id or "file guid|id") in the editor.
    void EditPhraseByID(const QString &Id);
    // Shows the item in the editor of the opened window.
    void EditPopupData(TCustomQozData *Item);
    // Expansion and the window's input off while a long change runs
    // (program_state.h); calls are paired.
    void EnableProgram(bool Enable, bool ShowNotice = false, const QString &NoticeText = {});
    TProgramState &ProgramState() { return *fProgramState; }
    // Minimising saves the files and hides to the tray; "Cancel changes"
    // asks first when files are modified: false when the user said No
    // (window_state.cpp).
    void ApplicationEventsMinimize();
    bool CancelActExecute();
    // A value another process of the user asks for (peer_messages.cpp).
    TRequestAnswer PeerRequest(quint32 Msg);
    // The sound of event Index when the settings ask for it.
    void PlayEventSound(int Index);
    TEventSounds &EventSounds() { return *fSounds; }

    // Window commands (window_commands.cpp). "Save": with Ctrl the files are
    // saved and the window stays, without it the window hides to the tray.
    void OkBtnClick(bool CtrlHeld);
    // Settings and edits saved, locks released, changes accepted; false when
    // the files could not all be saved.
    bool PrepareHide();
    // The window's shortcuts off while a text field has the focus, back on
    // when a tree has it or the window shows.
    void EnableActionHotkeys(bool Value);
    bool ActionHotkeysEnabled() const { return fActionHotkeysEnabled; }
    QList<QAction *> ActionList() const;
    // The window's action of that object name, made on first use: the menus,
    // the ribbon and the command handlers all reach one action by its name.
    QAction *NamedAction(const QString &Name);
    QAction *BackAct() const { return fBackAct; }
    QAction *FwdAct() const { return fFwdAct; }
    // The documentation page of a topic (empty: the start page).
    void HelpKeyword(const QString &Topic);
    void RDPItemClick() { HelpKeyword(QStringLiteral("rdp")); }
    // Opens an address; tests install their own. Empty: the desktop's handler.
    std::function<void(const QString &Url)> OpenUrl;
    // Simple ↔ expert; false when the user kept the simple mode.
    bool SwitchSimpleMode();
    void ClosePopups();
    // Every open dialog of the program is cancelled or closed.
    void CloseAllModals();
    // The text of an error report: the exception, the system and the file.
    QString GenerateErrorLog(const QString &Exception) const;

    // The characters that end a sentence (typed-text learning).
    const QString &SentenceEnds() const { return fSentenceEnds; }
    // "Detect typing in current application" on the program in front:
    // Checked, it moves to the declined global list; else to the allowed one.
    void EnAtextAppMenuClick(bool Checked);

    bool MultidlgShown = false;
    TRibbon *Ribbon() const { return fRibbon; }

    // The context menus of the trees and the phrase list's header.
    TTreeMenus *TreeMenus() const { return fTreeMenus.get(); }
    // Delete, trash, restore, cut, copy and paste of tree items (item_moves.h).
    TItemMoves *ItemMoves() const { return fItemMoves.get(); }

    // The load and save counters and notices of the phrase files (files/file_events.h).
    TFileEvents &FileEvents() const { return *fFileEvents; }


    // The last actions that reached parts of the program not built yet
    // ("ExecPhraseByID 123", ...), newest last; kept for the log.
    const QStringList &ForwardedActions() const { return fForwarded; }

protected:
    bool event(QEvent *E) override;
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    void closeEvent(QCloseEvent *E) override;
    void changeEvent(QEvent *E) override;

private:
    void DispatchMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam, intptr_t &Result);
    void Forward(const QString &Action);
    void ShowTrayIcon();
    // True when the icon shows (a desktop without a tray refuses it).
    bool TrayIconShown() const;
    bool TryShowTrayIcon();
    // Without a system tray the window is the only way in: it is shown at start.
    void ShowWindowWithoutTray();
    void TrayTimerTimer();
    void ApplySettingChange(const TSettingKey &Key, const QVariant &Old, const QVariant &New);
    void ApplyCommandLineToSettings();
    void LogInitTime();
    void LoadPlugins();
    TSettingsContext MakeSettingsContext() const;
    // Copies the settings the typed-text road reads.
    void ApplyRoadSettings();
    // The three views in the window's centre (window_routines.cpp).
    void CreatePhraseViews();
    void CreateItemMoves();
    void CreateWindowActions();
    void CreateTrayMenu();
    bool TempDisabledNow() const;
    void CreateStatusBar();
    // Makes the tray area and hands it what it needs of the program (tray_wiring.cpp).
    void CreateTray();
    // The data tools' document exports and entry imports: their hooks and
    // commands (data_tools_wiring.cpp).
    void WireDocumentTools();

    TMainWindowOptions fOptions;
    intptr_t fHandle = 0;
    TProgramPaths fPaths;
    // The update area; freed after the tray it posts notices to.
    std::unique_ptr<TMainUpdates> fUpdates;
    // Makes the services areas and hands them what they need (services_wiring.cpp).
    void CreateServices();
    // Declared first so that they are freed last: the parts freed before them may still
    // post a notice or count a phrase.
    std::unique_ptr<TDetailCommands> fDetail; // the hooks of the tray and status bar reach it
    std::unique_ptr<TMainTray> fMainTray;
    std::unique_ptr<TNewItems> fNewItems;
    std::unique_ptr<TMainLearning> fLearning;
    std::unique_ptr<TMainStatusBar> fStatusBar;
    std::unique_ptr<TItemCommands> fItemCommands;
    friend class TItemCommands; // the item "Edit phrases" opens, Forward
    std::unique_ptr<TTreeCommands> fTreeCommands;
    std::unique_ptr<TWindowActionStates> fActionStates;
    std::unique_ptr<TWindowLooks> fLooks;
    std::unique_ptr<TTargetWatch> fTarget;
    std::unique_ptr<THelpBubbles> fHelpBubbles;
    std::unique_ptr<TFileCommands> fFileCommands;
    std::unique_ptr<TWindowDialogs> fDialogs;
    // The session, the language and the road's ports; their hooks are
    // removed in the destructor, they outlive the parts below.
    std::unique_ptr<TWindowSession> fWindowSession;
    friend class TWindowSession;
    std::unique_ptr<TWindowLanguage> fLanguage;
    std::unique_ptr<TWindowRoadPorts> fRoadPorts;
    friend class TWindowRoadPorts;
    TCommandLine fCmd;
    TSettings fSettings;
    // The expansion's view of the window; made first, freed after the expansion.
    std::unique_ptr<TWindowSink> fSink;
    friend class TWindowSink;
    std::unique_ptr<TMainExpansion> fExpansion;
    std::unique_ptr<TPhraseFilesWiring> fPhraseFiles; // phrase-file manager (phrase_files_wiring.cpp)
    // The shared-folder synchronisation (cloud_sync_wiring.cpp).
    std::unique_ptr<TCloudSyncCommands> fCloudSync;
    std::unique_ptr<TFileEvents> fFileEvents;
    void CreateCloudSync();
    // AI, web, mail, the directory sign-in and the domain watch (services_wiring.cpp).
    std::unique_ptr<TMainServices> fMainServices;
    // The hook library's poster, the hotkey engine, the system hotkeys and the window events.
    std::unique_ptr<TWindowHooks> fHooks;
    friend class TWindowHooks;
    std::unique_ptr<TInstanceServer> fServer;
    std::unique_ptr<TNamedEvent> fRunEvent;
    std::unique_ptr<TWaitThread> fQuitWait; // another process asks the program to end
    std::unique_ptr<TCustomTrayIconEx> fTray;
    // The pop-ups, their menus and their output; freed before the phrase
    // files and the expansion they show and run.
    std::unique_ptr<TPopupCommands> fPopupCommands;
    friend class TPopupCommands; // a toolbar shown makes the target program looked at again
    std::unique_ptr<TRoadViews> fViews; // the road's pop-ups are the caret pop-up
    TPhraseViews *fPhraseViews = nullptr;       // child widget: outlives the phrase files
    TMainPopups *fMainPopups = nullptr;         // child of the views
    std::unique_ptr<TFrameHost> fOwnFrameHost;  // the editor frames (fEditorFrames)
    TEditorFrames *fEditorFrames = nullptr;
    TFrameHost *fFrameHost = nullptr;
    std::unique_ptr<TProgramState> fProgramState;
    std::unique_ptr<TEventSounds> fSounds;
    std::unique_ptr<TPhraseViewsMenuAccess> fMenuAccess;
    std::unique_ptr<TTreeMenus> fTreeMenus;
    std::unique_ptr<TItemMoves> fItemMoves;
    TRibbon *fRibbon = nullptr;
    bool fImportGoOn = true; // an import runs on until it is cancelled
    QAction *fBackAct = nullptr, *fFwdAct = nullptr, *fSaveAct = nullptr, *fHelpAct = nullptr;
    bool fActionHotkeysEnabled = false;
    QString fSentenceEnds;
    std::vector<std::pair<QPointer<QAction>, QKeySequence>> fActionHotkeys;
    QRect fCaretRect;
    QTimer DelayTimer, TrayTimer, AppCaptionTimer, WndTimer, SkipTimer, DriveTimer;
    QString fAppMount;
    QElapsedTimer fStartTick;
    QStringList fForwarded;
    QStringList fPluginsLoaded;
    bool fAppLoaded = false, fClosing = false;
    bool fExitChosen = false; // the user ended the program through Exit
    bool fIsDisabled = false, fPhraseManagerReady = false, fStartupFailed = false;
    bool fNoSettings = false, fMailDataAvailable = false, fDestroyed = false;
    bool fProgramWindowShown = false;
    // A new user's first start: the wizard is offered at the first opening.
    bool fFirstStartPending = false;
    // Until the window is ready, questions wait for the running program.
    bool fStartingUp = true;
    int fInitTimeLogged = 0;
    QString fClientPassword;

    bool fNeedInstallUpdate = false, fUpdateAvailable = false, fUpdateStatusCheckMode = false;
    int fIgnoredAtExec = -1;
    // Balloons.
    QString fUpdateStatusText;
    QDateTime fNextUpdateCheck, fLastUpdateCheck;
    // Declared last so that the statistics writer ends first.
    std::unique_ptr<TStatsCommands> fStats;
    std::unique_ptr<TMainDataTools> fDataTools;
};

} // namespace bvx
