#pragma once
// The main window: the hub that owns the program's services, starts them in
// a fixed order, receives every message of the hook library, of other
// processes and of the session, and ends everything in order.
//
// Areas (one source file each): frame and messages (main_window.cpp),
// start-up (startup.cpp), hooks and window events (hooks.cpp), deferred work
// (deferred.cpp), shutdown (shutdown.cpp), program window and notices
// (program_window.cpp), command line (command_line.cpp), session
// (session.cpp), settings and save actions (save_actions.cpp), folders
// (paths.cpp).

#include "expansion/main_expansion.h"
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/outside_requests.h"
#include "mainwindow/frame/paths.h"
#include "mainwindow/ribbon/small_commands.h"
#include "mainwindow/frame/theme.h"
#include "platform/ipc/message_numbers.h"
#include "settings/settings.h"
#include "ui/dpi_icons.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QRect>
#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QMouseEvent;
class QProgressBar;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QFontComboBox;
class QComboBox;

namespace bvx
{

class TCustomTrayIconEx;
class TMainTray;
struct TTypingStats;
class TTrayHintDlg;
class TMainStatusBar;
class THKEngine;
class TCaretThread;
class THookLibraryPoster;
class TX11SystemHotkeys;
class TInstanceServer;
class TNamedEvent;
class TMainServices;
class TMainUpdates;
class TWaitThread;
class TLogindSession;
class TPhraseFilesWiring;
class TCloudSyncCommands;
class TFileCommands;
class TWindowDialogs;
class TExPopupMenu;
class TExCustomMenuItem;
class TExMenuItem;
class TQozLevel;
class TCustomQozFile;
class TCustomQozFolder;
class TPhraseViews;
class TMainPopups;
class TFrameHost;
class TSettingsForm;
struct TSettingsHost;
class TEditorFrames;
class TPhraseFrame;
class TRichForm;
class TProgramState;
struct TRequestAnswer;

class TEventSounds;
class TThemeWatch;
class TTreeMenus;
class TRibbon;
class TPopupHotkeyNotice;
class TSQLStatsThread;
class ISQLStatsOwner;
struct TSplitterInput;
enum class TMouseButton;
class TPhraseViewsMenuAccess;
class TItemMoves;
class TNewPhraseDesc;
class THiddenDlg;
class TCommentsList;
class TCommentMemo;
class TAutotextEvent;
class TExtendedFile;
class TTriggerEvent;
class TTriggersFrame;
class TFindRepForm;
class TCustomQozFolder;
class TQozFile;
class TFileEvents;
class TLevelsDlg;
class TQozPhrase;
namespace x11
{
class TActiveWindowWatch;
struct TActiveWindowInfo;
} // namespace x11

// What the program gives the main window to start with.
struct TMainWindowOptions {
    QStringList Args;            // argv[1..]
    QString ProgramFolder;       // folder of the executable
    QString SocketPath;          // where other processes reach it; empty: none
    int Removable = -1;          // program folder on a removable drive (-1: look)
    bool ShowErrors = true;      // message boxes for fatal start-up errors
    QString LoginBusAddress;     // bus of the login manager; empty: the system bus
    // The desktop program shows its window when no system tray can hold its
    // icon; a window made for a test shows only when the test says so.
    bool ShowWithoutTray = false;
};

// The main window fits a panel to its content (wParam: which panel).
constexpr uint32_t WM_FITPANELS = WM_USER + 39;
// The user wants a phrase blocked in the program in front used there (wParam: the item).
constexpr uint32_t WM_USEBLOCKEDPHRASE = WM_USER + 500;

class TqozMWnd4 : public QMainWindow, public TMainWindowSink
{
    Q_OBJECT
    // They make the window's file events, end its first start and hand on
    // what it forwards (Forward, fFileEvents, fStartingUp, fFirstStartPending,
    // fCmd, fAppTitle, fHotkeyEngine, fEditPhrasesItem).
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

    // Hooks.
    // System hotkeys on the display and the hotkey names of its layout.
    void InstallHotkeySystem();
    void InitKeyboardHook();
    void RemoveKeyboardHook();
    void InstallWinEventHooks();
    void RemoveWinEventHooks();
    uint32_t HookThreadId() const { return fHookThreadId; }

    // Deferred work.
    void DelayTimerTimer();
    QStringList CheckIncompatibleApps(const QStringList &ExeNames) const;

    // Program window and notices.
    void ShowProgramWindow();
    void FocusStartFile();

    // The tray area (tray/main_tray.h): the icon, its state, hint, menu,
    // gestures and pop-up, its balloons, the typing statistics.
    TMainTray &Tray() const { return *fMainTray; }
    // The status bar and its notices, the wait progress and the editor's
    // panels (tray/main_status_bar.h).
    TMainStatusBar &StatusBar() const { return *fStatusBar; }
    // The phrase-file commands: open, new, save, close, backups, levels,
    // the formatting scan, file servers and the checks (files/file_commands.h).
    TFileCommands &FileCommands() const { return *fFileCommands; }
    // Find and replace, the first start and the settings window (dialogs/window_dialogs.h).
    TWindowDialogs &Dialogs() const { return *fDialogs; }
    bool FirstStartPending() const { return fFirstStartPending; }

    TPopupHotkeyNotice *PopupHotkeyNotice() const { return fPopupHotkeyNotice.get(); }
    // An update waits to be installed / is available (the updater sets them).
    void SetUpdateState(bool NeedInstall, bool Available) { fNeedInstallUpdate = NeedInstall, fUpdateAvailable = Available; }

    // The update area: checks, offers and the install step (services/main_updates.h).
    TMainUpdates &Updates() const { return *fUpdates; }
    // AI, web, mail, the directory sign-in and its account pop-up, the domain
    // watch (services/main_services.h).
    TMainServices &MainServices() const { return *fMainServices; }

    bool OpenMain() override;

    QDateTime NextUpdateCheck() const { return fNextUpdateCheck; }
    // The support page in the interface language.
    void SupportActExecute();
    // Shared-folder synchronisation and the cloud scan (files/cloud_sync.h).
    TCloudSyncCommands &CloudSync() const { return *fCloudSync; }
    // The statistics writer (with the statistics database setting) and the
    // entries of what is done with items.
    void InitSQLStatsServer();
    void DeInitSQLStatsServer(bool ShuttingDown);
    void SQLUpdateStats(TCustomQozData *AData, int Action, int ActionData = 0, const QString &ActionDataStr = {},
                        int ActionData2 = 0, const QString &ActionDataStr2 = {});
    TSQLStatsThread *StatsWriter() const { return StatsSQLConnection.get(); }
    bool SQLStatsConnected = false;
    QString TargetAppExe() const { return fAppExe; }
    void DoLog(const QString &S, int MsgType = 0, bool AddTimeStamp = true);

    // Session.
    bool WMQueryEndSession();
    void SaveOnShutdown();
    void SessionLockChanged(bool Locked);
    // WM_WTSSESSION_CHANGE: a change of the login session.
    void WMSessionChange(uintptr_t Event);
    void ProgramDriveRemoved();
    bool SessionEnding() const { return fOsShutDown; }
    bool ShutdownInhibited() const;

    // Save actions: writes Data to Target through a temporary file in the
    // target folder renamed over it; the old file stays on failure.
    static bool SaveFileAs(const QByteArray &Data, const QString &Target, QString *Error);

    TMainExpansion &Expansion() { return *fExpansion; }
    bool AppLoaded() const { return fAppLoaded; }
    bool Closing() const { return fClosing; }
    int InitTimeLogged() const { return fInitTimeLogged; }

    // Sink of the expansion handlers (see expansion/main_expansion.h).
    bool PhraseManagerExists() const override { return fPhraseManagerReady; }
    void Log(const QString &Text, int MsgType = 0) override { DoLog(Text, MsgType); }
    void PostToSelf(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0) override;
    void ImportFile(const QString &Path) override;
    void OpenPhraseFile(const QString &Path) override;
    // Adds a phrase file or database to the open files and stores the list.
    // True when the file was opened.
    bool OpenLocalPhraseFile(const QString &Path);
    void AppendNewPhrase(const QString &Text) override;
    void ExecPhraseByID(const QString &Id) override;
    void CloseMainWindow() override;
    void ReloadSettings() override;
    // Loads the settings of another file; a balloon names it, a file that
    // cannot be loaded gives an error box.
    void ReloadSettings(const QString &FileName);
    void ExportCommand(const QString &Command) override;
    void ProcInstanceCommand(const QString &Tail) override;
    void AddNewPhrase(const QString &Text, const QString &Description) override;
    QString TempFolder() const override { return fPaths.TempFolder; }
    void ExecText(const QString &Text, bool Literal) override;
    void ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                          const QString &Value) override;
    void ExecCtrlCommand(const QString &Path) override;
    void OpenSettings(int BubbleHelp, int SwitchToTab) override;
    void ForgetBalloonPhrase() override { fExpansion->Road().BalloonPhrase = nullptr; }
    void SetTempDisabled(bool Value) override;
    bool IsTempDisabled() const override { return fIsDisabled; }
    void ShowInfoMessage(const QString &Text) override;
    void ShowErrorMessage(const QString &Text);
    bool Confirm(const QString &Question) override;
    bool ConfirmWarning(const QString &Caption, const QString &Question) override;
    void SetMailDataAvailable(bool Value) override { fMailDataAvailable = Value; }
    bool IsPasting() const override { return fExpansion->Road().PasteCount > 0; }
    bool AppReady() const override { return fAppLoaded; }
    // A request to cancel while no paste runs is ignored.
    void SetPasteCanceled(bool Value) override
    {
        if (!Value || IsPasting())
            fExpansion->Road().PasteCanceled = Value;
    }
    void RefreshTrayIcon() override;
    void CopyTextToClipboard(const QString &Text) override;
    void RunWindowCommand(const QString &Name) override;
    void NewPhraseFromSelection() override;
    void EditPhrases() override;
    void OpenSettingsWindow() override;
    void FlushClipboardCache() override;
    void ShowTrayPopup() override;
    void StartTimedDisable() override;
    void StartSkipWait(TExShortcut Code, uint32_t ActionsAtPress) override;
    void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers) override
    {
        fExpansion->ProcBufferKey(Key, IsChar, Modifiers);
    }
    // The target window is the road's: one value for both.
    uint64_t WndBeforePopup() const override { return fExpansion->Road().WndBeforePopup; }
    // Stores the target window and updates what is visible for its program.
    void SetWndBeforePopup(uint64_t Wnd) override;
    // The target program changed: which folders and phrases it sees.
    void UpdateAppVis(const QString &ExeName, const QString &ClassText, bool Force, TCustomQozData *Data,
                      const QString &Title);
    uint64_t ForegroundWindow() const override;
    void ClearCaretRectCache() override { fCaretRect = QRect(); }
    // The phrase-file manager; null before start-up and after the end.
    TPhraseFilesWiring *PhraseFiles() const { return fPhraseFiles.get(); }
    // The caret of the application typed in, as last found; empty when unknown.
    QRect CachedCaretRect() const { return fCaretRect; }
    void RestartAppCaptionTimer(bool Start) override;

    // Pop-ups and content levels (popups.cpp).
    void PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                       const QString &AppExe, int PositionMode) override;
    // Shows Menu at X, Y with the items of List (one folder: its own menu).
    void PopupDataList(int X, int Y, TExPopupMenu *Menu, const QList<TCustomQozData *> &List,
                       const QString &Application, const QString &WndTitle, int ShowMode);
    void ClosePopupMenu();
    // The caret pop-up closes after this long without navigation.
    void PopupHideTimerTimer();
    const QTimer &CursorPopupHideTimer() const { return PopupHideTimer; }
    // Entries a pop-up level needs before typing searches it.
    int PopupSearchCount() const { return fPopupSearchCount; }
    void SetPopupSearchCount(int Value);
    // The caret pop-up's numbered quick keys from the settings.
    void UpdatePopupQuickKeys();
    // The caret pop-up's placement from the settings: the position mode
    // (0 automatic, 1 below, 2 above, 3 at the pointer, 5 fixed) and the
    // fixed point.
    void UpdatePopupPosition();
    // The "Position" entries of a pop-up entry's menu (tags 3480 to 3485):
    // the new position mode; "Fixed" keeps the point the pop-up opened at.
    // "Tray" (3484) is no choice here.
    void Fixed1Click(int Tag);
    // "More...": the pop-ups close and the settings open.
    void PopupSettingsItemClick();
    // The pop-ups' quick-search options (section "General", PopupSearch…):
    // both pop-ups take them (inline: matches may begin inside the text),
    // then the floating toolbars (UpdateToolbarQSSettings).
    void ApplyPopupSearchSettings();
    void UpdateToolbarQSSettings();
    // The pop-ups' title bars (Popup/ShowPopupTitle): on, every level of
    // the tray pop-up and of a caret pop-up shown for a hotkey has one;
    // off, the tray pop-up's root only and the caret pop-up none. The writer
    // stores it; the pop-ups and the toolbars' quick search follow
    // (ApplyShowPopupTitle).
    bool ShowPopupTitle() const;
    void SetShowPopupTitle(bool Value);
    void ApplyShowPopupTitle();
    // Option entries of the pop-ups' menus, each inverting its option:
    // "Match case", "Quick Jump", "Include sub-folders", "Search in phrase
    // contents", "Match the whole text" (inline search).
    void qsCaseItemClick();
    void qsQuickJumpItemClick();
    void qsRecurseItemClick();
    void qsTextItemClick();
    void qsInlineItemClick();
    // The quick-search options menu of a pop-up's search: its check marks
    // follow the options; CursorPopupQsBtnClick opens it at a screen point.
    void qsPopupPopup();
    void CursorPopupQsBtnClick(int X, int Y);
    QMenu *qsPopup();
    // "Filter tray menu from program-restricted phrases": the tray pop-up
    // leaves out what the program in front may not use.
    void FilterTrayItemClick();
    bool FilterTrayPopup() const;
    // "Revert to default size": the toolbar the entry menu came from, or
    // else the pop-ups, lose their item limit and take the default width.
    void ResetPopupSize();
    static constexpr int kDefaultMaxPopupWidth = 400;
    void SetLevelsOfHotkey(TExShortcut Code) override;
    void FocusPopupQuickSearch() override;
    void EditPopupData(TCustomQozData *Item) override;
    // Help bubbles beside a node or a detail frame, while this window is in front.
    void ShowDataHint(TCustomQozData *AData, const QString &Text);
    void ShowNodeHint(TCustomQozData *Item, int Kind) override;
    void ShowTriggersHint() override;
    // What balloon clicks open (help_bubbles.cpp).
    TCustomQozData *LastSelectedItem() const override;
    bool SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile) override;
    TCustomQozData *LastSentencesFile() const override;
    void OpenWebPage(const QString &Url) override;
    void SetCurrentLevel(TQozLevel *Level, bool RebuildRibbon);
    void PopupItemClick(TExPopupMenu *Sender, TCustomQozData *Data, TExCustomMenuItem *Item);
    // The context menu of a pop-up entry (popup_item_menu.cpp); X, Y on the screen.
    void PopupItemRightClick(TExPopupMenu *Sender, TExCustomMenuItem *Item, int X, int Y, int Shift,
                             TCustomQozData *Data);
    QMenu *DataPopup() const { return fDataPopup.get(); }
    // The item and entry of the last entry context menu, and its pop-up.
    TCustomQozData *LastPopupPhrase = nullptr;
    TExMenuItem *LastContextItem = nullptr;
    TExPopupMenu *LastToolPopup = nullptr;
    // The finished content of an item on the clipboard (content_output.cpp).
    void CopyDataToClipboard(TCustomQozData *Item, bool WithFormat);
    // Dragging a phrase or variable out of the caret or tray pop-up: its
    // finished text goes to the drop target, rendered when the target asks.
    struct TDragText {
        QString Plain, RTF, HTML;
        bool Done = false; // false: a form was cancelled, nothing goes
    };
    bool CursorPopupDragStart(TExCustomMenuItem *Item);
    std::unique_ptr<QMimeData> DragMimeData(TCustomQozData *Item);
    TDragText RenderDragText();
    TCustomQozData *DragLaterData = nullptr;
    // The item a copy leaves to be opened for editing.
    TCustomQozData *EditAfterCopy() const { return fEditAfterCopy; }
    // A right click on an entry's extra (content-level) button: the menu
    // "Output phrase", "Switch", "Configure hotkey to show buttons", "Always
    // show buttons" opens at the screen point for that entry's item and level
    // (popup_button_menus.cpp).
    void CursorPopupExtraButtonMouse(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Value,
                                     int X, int Y);
    QMenu *ExtraButtonPopup() const { return fExtraButtonPopup.get(); }
    int LastPopupLID = 0;
    void ExecPhraseExtraItemClick();
    void SetExtraBtnLevelItemClick();
    void ExtraBtnHkItemClick();
    void ShowExtraBtnsItemClick();
    // A right click on a scroll button: the menu that takes back the height
    // or width given by hand (of the toolbar clicked, else of the pop-ups).
    void CursorPopupUpDownMouse(TExPopupMenu *Sender, int X, int Y);
    QMenu *UpDownPopup() const { return fUpDownPopup.get(); }
    TExPopupMenu *UpDownContextPopup = nullptr;
    // A right click on an entry's preview: the preview's menu at the screen
    // point (its confirmation-hotkey entry only over the preview's title).
    void CursorPopupHintMouseUp(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Button, int X,
                                int Y, bool OnTitle);
    QMenu *HintPopup() const { return fHintPopup.get(); }
    // "Set custom preview text": the pop-ups close, the hint of the item
    // clicked is edited.
    void CustomHintItemClick();
    void ConfirmHkItemClick();
    // The preview's edit button: the hint of its item is edited.
    void CursorPopupHintEditClick(TExCustomMenuItem *Item);
    void MaxHeightItemClick();
    void MaxWidthItemClick();
    // "Collapse/Expand" of a toolbar's own entry menu: the toolbar folds to
    // its title bar or opens again.
    void CollapseExpandItemClick();
    // "Show as floating toolbar" of an entry menu: the folder (a phrase's
    // own folder) is shown as a floating toolbar, or its toolbar closes.
    void FloatDataMenuClick();
    // The pin of a pop-up level's title bar: the level's folder (for the tray
    // pop-up's level without one the first phrase file) becomes a floating
    // toolbar where the level's window is, or its toolbar closes.
    void CursorPopupPinClick(TExCustomMenuItem *Sender);
    // The user moved the caret pop-up (by a separator): asked, it opens at
    // that point from now on (position mode 5); else a fixed place is given up.
    void CursorPopupPopupMove();
    // A folder as a floating toolbar at a screen point (W: its width, 0 the
    // folder's own); refused with a balloon where it may not be used.
    void ShowFolderToolbar(TCustomQozFolder *Folder, int X, int W, int Y);
    // Opens Folder's floating toolbar clear of those shown, on the screen in front.
    void ShowFolderToolbarAtFreePlace(TCustomQozFolder *Folder);
    TExPopupMenu *CursorPopup() const { return fCursorPopup.get(); }
    TExPopupMenu *TrayPopup() const { return fTrayPopup.get(); }
    // The choice of an insert reference among several phrases or a folder's
    // items: a pop-up of the entries at the caret, waited for; nil with
    // Cancelled when the user closed it (phrase_choice_menu.cpp).
    TCustomQozData *ChoosePhraseFromMenu(const QList<TCustomQozData *> &Entries, bool &Cancelled);
    const QList<TCustomQozData *> &PopupDataItems() const { return fPopupDataList; }
    THKEngine &HotkeyEngine() { return *fHotkeyEngine; }
    // Fired triggers and the target application (fired_triggers.cpp): the
    // registry's notifications go to the expansion methods; a new target
    // application updates what is visible in it and, a second later, the
    // window triggers; clipboard changes reach the clipboard triggers.
    void InstallTriggerEvents();
    void InstallClipboardViewer();
    void RemoveTriggerEvents();
    void UpdateTargetWindow();
    void DelayWndEventTimerTimer();
    void ClipboardChanged();
    // The typed-text road's ports over the program and the macro engine's
    // hooks into it (road_ports.cpp).
    void InstallRoadPorts();
    void InstallMacroStateHooks();
    void InstallFormHooks();
    // The macro menus' and parameter dialogs' view of the files and the window.
    void InstallMacroMenuHooks();
    void InstallMacroDialogHooks();
    void InstallDesktopMacroPorts();
    void RemoveMacroStateHooks();
    // Language of the texts (language_wiring.cpp): the language data beside
    // the program, loaded while the window is created; the language that the
    // settings choose, applied at every load and change of Dialogs/Language.
    void LoadLanguageData();
    void RemoveLanguageHooks();
    void ApplyLanguage();
    // Every caption of the window and its actions in the current language
    // (translation.cpp); IsDefLang: the desktop's language is meant.
    void TranslateUI(bool IsDefLang);
    // The language follows the desktop's (Dialogs/Language 0).
    bool DefaultLanguage() const { return fDefaultLanguage; }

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
    // Reads the current item's phrase file again (a modified local file
    // asks first); false when nothing was read.
    bool RefreshActExecute();
    void RefreshAllActExecute();
    // Frames of the current item: the window's editor frames unless another
    // host is installed (window_routines.cpp). Null: the window's.
    void SetFrameHost(TFrameHost *Host);
    TFrameHost *FrameHost() const;
    TEditorFrames *EditorFrames() const { return fEditorFrames; }
    // Shows the phrase of Id (a node id or "file guid|id") in the editor.
    void EditPhraseByID(const QString &Id);
    // Expansion and the window's input off while a long change runs
    // (program_state.h); calls are paired.
    void EnableProgram(bool Enable, bool ShowNotice = false, const QString &NoticeText = {});
    TProgramState &ProgramState() { return *fProgramState; }
    // Minimising saves the files and hides to the tray; "Cancel changes"
    // asks first when files are modified: false when the user said No
    // (window_state.cpp).
    void ApplicationEventsMinimize();
    bool CancelActExecute();
    // The desktop turned light or dark: the stored look follows it when
    // the theme follows the desktop, and the window takes it.
    void DoThemeChanged(bool AppsLight, bool SystemLight);
    // The light or dark look (theme.cpp): style, palette, theme colours,
    // tree and label colours, the ribbon's scheme and icons, the account
    // button and the pop-up colours, from Dialogs/AppsLight.
    void ApplySkin();
    void UpdateAzureButton();
    void UpdatePopupColors();
    // The colour a caret pop-up column without one shows.
    TColor NearestPopupBackground(int Column) const;
    TColor NearestPopupHighlight(int Column) const;
    // The signed-in directory user (none installed: not signed in).
    std::function<TAccountState()> AccountState;
    bool AppsLight = true;
    QString GoodColorStr = QStringLiteral("green"), BadColorStr = QStringLiteral("red");
    TColor BackCtrlColor = 0xFFFFFF, TextCtrlColor = 0, NormalColor = 0;
    QToolButton *AzureAccountBtn = nullptr;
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
    void BackActExecute();
    void FwdActExecute();
    void UpdateHistoryActions();
    QAction *BackAct() const { return fBackAct; }
    QAction *FwdAct() const { return fFwdAct; }
    // The documentation page of a topic (empty: the start page).
    void HelpKeyword(const QString &Topic);
    void RDPItemClick() { HelpKeyword(QStringLiteral("rdp")); }
    // Opens an address; tests install their own. Empty: the desktop's handler.
    std::function<void(const QString &Url)> OpenUrl;
    // Simple ↔ expert; false when the user kept the simple mode.
    bool SwitchSimpleMode();
    // Simple mode (General/SimpleMode): the detail frames and the new-phrase
    // window leave their details out; "Expert Mode" is checked when it is off.
    bool SimpleMode() const;
    void SetSimpleMode(bool Value);
    void UpdateDetailsVisibility();
    // A changed mode, however it was set: check mark, details, frame, counts.
    void SimpleModeChanged();
    void CreateModeCommands();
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
    // The lists as the application dialog shows them; false: cancelled.
    // Without a dialog installed the lists are taken as they are.
    std::function<bool(QString &Allowed, QString &Declined, const QString &Exe, const QString &Title)>
        EditAppLists;

    // Action states for the focused item (action_states.cpp): every state,
    // caption and tag of the window's actions for the item of Node in Tree
    // (0 folder tree, 1 phrase list, 2 result list; Node null: nothing focused).
    void UpdateMenuStates(int Tree, TCustomQozData *Node);
    void UpdateMenuStatesFocused();
    void UpdateClipboardActions();
    void UpdateTrashColumns();
    // The ribbon groups for the focused item (Mode: the editor's view mode, 255 none).
    void UpdateRibbonBars(int Mode);
    void UpdateRibbonBarsNoEditor() { UpdateRibbonBars(255); }
    // Around the editor's view mode (tree_labels.cpp): the font-size actions,
    // "Full macros" and the plain-paste caption, then the ribbon groups.
    void UpdatePhrasePopup(int Mode, TCustomQozData *AData);
    // Which trees show and the captions over them, for the list or tree
    // view in one or two trees; the folder caption names the current level.
    void UpdateTreeViewMode();
    void UpdateDirLabel();
    // The file whose levels the window offers (the focused item's file).
    void SetCurLevelFile(TCustomQozFile *File);
    TCustomQozFile *CurLevelFile() const { return fCurLevelFile; }
    // The levels menu: the levels of every file with more than one.
    void UpdateLevelsMenu();
    // The ribbon's "Edit history" sub-menu: one entry per item of the browse
    // history, rebuilt each time it opens (trees/history_menu.cpp).
    void UpdateHistoryMenu();

    // The counts of the selection of Tree (0 folder tree, 1 phrase list).
    void UpdateSelectionCounts(int Tree);
    // The same once the current burst of selection changes is over: a delete
    // of many rows changes the selection once per row, and each count walks
    // the whole selection.
    void QueueSelectionCounts(int Tree);
    const TSelectionCounts &SelectionCounts() const { return fSelection; }
    // The output target of the shown item was changed in its frame.
    bool GetCurrentPasteTargetChanged() const;
    // A node leaves the folder tree's selection: while the shown item's
    // output target is changed in its frame, the node's item takes that
    // target and its parameters and is saved.
    void ProcSetPasteTargetSelected(TCustomQozData *Node);
    bool MultidlgShown = false;
    // "Word wrap": the editor wraps at its width, or shows its horizontal bar.
    void WrapActExecute();
    void ApplyWordWrap(bool On);
    bool doWrap = true;
    // Entries of a word processor's lists becoming phrases of Folder: an
    // AutoCorrect pair (the name the autotext, the value the text; "*"
    // values and names with "|" are skipped) and an AutoText entry. Each
    // answers whether the import goes on.
    bool AddAutoCorrectPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder);
    bool AddAutoTextPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder);
    // Asks whether the word processor's own AutoCorrect goes off (stored).
    bool AskDisableAutoCorrect();
    // "Special characters": the editor shows blanks, tabs and paragraph ends.
    void CharsActExecute();
    void ApplyShowChars(bool On);
    bool doShowChars = false;
    // A trigger row's autotext options become its folder's defaults, when
    // the user says so in the defaults dialog (for the folder's items and,
    // chosen there, those of its subfolders too).
    void SetAutotextDefs(TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *Event);
    // "Set hint": the hint of the current item in an input window, stored on OK.
    void SetHintActExecute();
    void EditDataHint(TCustomQozData *Data);
    TRibbon *Ribbon() const { return fRibbon; }
    // The stored widths of the tree panel and the folder tree on the splitter.
    void ApplyPanelWidths(int Panel1, int LeftPanel);
    // One tree (Mode 0) or two trees side by side (1), stored as UI/TreeViewMode
    // (views_layout.cpp); "1 Tree" and "2 Trees" switch to their view, or
    // back to the other when it shows already.
    void SetSplitViewMode(int Mode);
    int SplitViewMode() const { return fSplitViewMode; }
    void OneTreeActExecute();
    void TwoTreesActExecute();
    // The sort menu (sort_commands.cpp): the selected folders, or the
    // selected item's folder, take the order of the menu item Sender.
    void SortAscActExecute(QAction *Sender);
    QList<TCustomQozFolder *> SortTargets() const;
    // Keys of the window (form_keys.cpp): Escape clears the search, else
    // saves and closes or, set to cancel, discards the changes; true when
    // the key was used.
    bool TntFormKeyDown(int Key);
    bool TriggerControlFocused(bool AllowToolPopup) const;
    void GiveHotkeyToFocusedControl(TExShortcut Code);
    // The flat list (search results) is shown in place of the trees.
    bool ListViewMode() const;

    // The context menus of the trees and the phrase list's header.
    TTreeMenus *TreeMenus() const { return fTreeMenus.get(); }
    // Delete, trash, restore, cut, copy and paste of tree items (item_moves.h).
    TItemMoves *ItemMoves() const { return fItemMoves.get(); }

    // The load and save counters and notices of the phrase files (files/file_events.h).
    TFileEvents &FileEvents() const { return *fFileEvents; }

    // New items (new_items.cpp). The place of a new item: into the current
    // folder, else right after the current item; the item's name is then
    // edited in its row.
    void CreateNewItemActions();
    TCustomQozData *NewItemPlace(bool CtrlRule, TCustomQozData *&After);
    TCustomQozData *CreateNewPhrase(TCustomQozData *Item);
    // A phrase of Text made in Parent after After (merged phrases), selected
    // with its name being edited.
    TCustomQozData *AddMergedPhrase(TCustomQozData *Parent, TCustomQozData *After, const QString &Text);
    TCustomQozData *AddNewFolder(TCustomQozData *Place, TCustomQozData *After);
    void NewPhraseActExecute();
    void NewRTFPhraseActExecute();
    void NewHTMLPhraseActExecute();
    void NewBmpPhraseActExecute();
    void NewFilePhraseActExecute();
    void NewFolderActExecute();
    void NewFolderParentActExecute();
    void NewTemplateFolderActExecute();
    // "From template" (items/templates_menu.cpp): its menu lists the phrases
    // of the template folders; a choice makes a phrase of the template's text.
    void CreateTemplatesMenu();
    void UpdateTemplatesMenu();
    TCustomQozData *NewPhraseFromTemplate(TQozPhrase *Template);
    void NewDynFolderActExecute();
    void NewSepActExecute();
    void NewVarActExecute();
    // Links to the selected items, right after the first of them.
    void NewPhraseLinkActExecute();
    // Links of many items of a database in one pass (db_links.cpp): of Items,
    // else of the selection of Tree; into TargetFolder, else each beside its
    // target; after After, else where the first target of a folder stood.
    // The count made; a failing statement throws after the clean-up.
    int CreateLinksSQL(TQozFile *File, int Tree, TCustomQozData *After, TCustomQozData *TargetFolder,
                       const QList<TCustomQozData *> *Items);
    // A phrase of captured content in Folder (a file or folder; the main
    // file: the last chosen target) after After (null: its default place).
    void AddNewPhrase(TCustomQozData *Folder, TCustomQozData *After, const QString &Description,
                      const QString &PlainText, const QByteArray &RichText, const QString &HTMLText,
                      const QString &PictureExt, const QByteArray *PictureStream, const QByteArray *OLEStream);
    // The recent target folders as stored (unique paths, one a line) and
    // back; paths that no longer resolve are skipped.
    static void DataListToPaths(const QList<TCustomQozData *> &List, QString &Text);
    void PathsToDataList(const QString &Text, QList<TCustomQozData *> &List);
    // The link macro of a web address.
    static void GetURLMacro(const QString &Text, QString &Macro);
    // The shared description dialog of new phrases, made on first use
    // (ProcNewPhraseDescReady makes it once, with the mode's details, translated).
    TNewPhraseDesc *NewPhraseDescDialog();
    void ProcNewPhraseDescReady();
    // Item properties (item_properties.cpp): the properties window of the
    // current item; OK stores the folder options it offers.
    void CreateItemPropertyActions();
    void FolderPropsActExecute();
    void FillProperties(THiddenDlg &Dlg, TCustomQozData *Item);
    // The history and comments window of the selected item; a version picked
    // there is shown in the editor and taken after OK and the question.
    void HistoryActExecute();
    // A version (-1: the current one) of Item focused in that window.
    void DoHistoryChange(TCustomQozData *Item, const QString &User, int HistoryID);
    // Hidden mode: whether the named user, groups and domain may read
    // (Sender "CanReadItem") or change the focused folder of the folder tree.
    void CanWriteItemClick(const QString &Sender);
    // Hidden mode: a copy without key of the database of the shown item's
    // phrase file, beside it and readable by the owner alone.
    void DecryptActExecute();
    // Puts the entries of that test and "Decrypt" into the tree menu (hidden mode only).
    void AttachAccessTest(QMenu *Tree);
    // The editor's zoom: one step bigger, smaller, or back to none.
    void FontBiggerActExecute();
    void FontSmallerActExecute();
    void FontDefaultActExecute();
    void StepEditorZoom(int Step);
    // The comment panel (comments_panel.cpp): the comments and versions of
    // the current database item, shown while "Comments" is on.
    void CreateCommentsPanel();
    void LoadCommentsFor(TCustomQozData *Item);
    void AddCommentActExecute();
    void HideCommentMemo();
    void SaveComBtnClick();
    // The comment search: the box's text filters the list 500 ms after the
    // last change (ComFilter); a search without results keeps no filter.
    void ComSearchDelayTimerTimer();
    // Escape while an older version of the shown item is loaded: the editor
    // goes back to the current version, whose entry is focused.
    void LeaveHistoryView();
    QWidget *ComPanel = nullptr;
    QLineEdit *ComFindEdit = nullptr;
    QTimer *ComSearchDelayTimer = nullptr;
    QString ComFilter;
    TCommentsList *CommentsList = nullptr;
    TCommentMemo *ComMemo = nullptr;
    QPushButton *AddComPaintBox = nullptr;
    // The comments list's menu: "Delete", "Previous version", "Next version"
    // (ComPopupPopup enables them for the focused entry).
    QMenu *ComPopup = nullptr;
    void ComPopupPopup();
    // Bulk autotext changes (bulk_autotext.cpp): the registry's walk over
    // every autotext trigger changes those of the selected items (Recurse:
    // also below selected folders); the count of changed items.
    // Tree: the tree whose selection is changed (the active one below 0).
    int ModifySelectedAutotexts(int Mode, const QString &DataStr, int DataInt, bool Recurse,
                                int Tree = -1);
    bool EnumModifyAutotext(TAutotextEvent *ATrigger, int Mode, const QString &ADataStr, int ADataInt,
                            bool Recurse, bool &StopEnum);
    bool IsItemAffected(TCustomQozData *Item, bool Recurse);
    bool MarkAncestorsUpTo(TCustomQozData *Item, TCustomQozData *Selected);
    // The text a mode makes of an autotext; Changed false when it stays.
    static QString ModifiedAutotext(const QString &Text, int Mode, const QString &DataStr, int DataInt,
                                    bool &Changed);
    // Case and trimming of the selected items' texts (AMode 2: autotexts).
    void DoCaseText(int AMode, bool DoUpper, bool DoFirst);
    void DoTrimText(int AMode, int TrimMode);
    bool AskRecurse(bool &Recurse, int Tree = -1);
    void CreateBulkAutotextActions();
    // An autotext trigger's options to the autotexts of Tree's selected
    // items, after the question (with subfolders where the selection has
    // some); the count of changed items. In the state that stands for the
    // phrase start, each item gets one autotext of its description instead.
    int DoAutotextSettingsSelected(int Tree, const TAutotextEvent *Trigger);
    int DoZovizErivivazSelected(int Tree, const TAutotextEvent *Trigger, bool Recurse);
    // Tags added or removed in the phrase frame reach the other selected
    // phrases after the multiple-edit confirmation (frame_changes.cpp).
    void CreateFrameChangeHandlers();
    void FrameAddTags(TCustomQozData *Data, const QStringList &Tags);
    void FrameDeleteTag(TCustomQozData *Data, const QString &Tag);
    QList<TQozPhrase *> OtherSelectedPhrases(TCustomQozData *FrameItem) const;
    bool ConfirmMultipleEdit();
    // An autotext option changed in the detail frame of ChangeData (the
    // shown item): the other selected items, or the contents of a selected
    // folder by the answers, get the same option and are saved. The
    // Sender's name says which option, its "checked" or "currentIndex"
    // property the value. CanReset false: refused, nothing changed.
    void FrameCheckBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset);
    void FrameComboBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset);
    void FrameCustomCharsChange(QObject *Sender, const QString &NewChars, bool &CanReset);
    // NewInterval below 0: the interval stays.
    void FrameTimingChange(QObject *Sender, int NewInterval, int NewType, bool &CanReset);
    // The focus entered or left a control of the detail frames.
    void FrameCtrlEnter(QObject *Sender);
    void FrameCtrlExit(QObject *Sender, QWidget *Now);
    // The common course of the option handlers: ItemChange for each target
    // item, TriggerChange for each of its autotexts; the changed items.
    QList<TQozData *> ApplyFrameChange(QObject *Sender, TCustomQozData *FrameItem, bool NeedChildren,
                                       bool StopOnContentsNo, const std::function<void(TQozData *)> &ItemChange,
                                       const std::function<void(TAutotextEvent *)> &TriggerChange,
                                       bool &CanReset, const bool *PresetContents = nullptr,
                                       const bool *PresetSubFolders = nullptr);
    // "Paste with delimiter" of a clipboard-history folder: its phrases as
    // insert macros joined by the delimiter of the clicked entry.
    void OutputFolderWithDelimiter(TExPopupMenu *Menu, TCustomQozFolder *Folder, TExCustomMenuItem *Item);
    QString DelimitedFolderText(TCustomQozData *Folder, const QString &Delimiter);
    // The phrases of Items as insert macros joined by Delimiter (each gets a
    // hidden abbreviation when it has none).
    QString DelimitedItemsText(const QList<TCustomQozData *> &Items, const QString &Delimiter);
    // The delimiter of a menu's output entry: 0 none, 1 to 4 Enter, Tab,
    // blank, comma, 5 and later asked; false: the question was cancelled.
    bool MenuDelimiter(int Position, QString &Delimiter);
    // The text goes as a phrase to the window typed in before the pop-up.
    void OutputDelimitedText(uint64_t Target, const QString &Text);
    // "Output from this item with delimiter" of an entry's menu: the entry's
    // phrase and those before it, from the entry up to the first.
    void Custom1Click(int Position);
    void ConnectItemEditingEvents();
    // Template phrases a new phrase may be poured into.
    QList<TQozPhrase *> UsableTemplates() const;
    // A phrase that opens or inserts FileName (Content: its text, empty: the
    // macro a drop of the file gets).
    void DoAppendNewPhrase(const QString &FileName, TCustomQozData *TargetFile, TCustomQozData *After,
                           const QString &Content = QString());
    // A file handed over by a second start ("-addrun=", "-addfolder=",
    // "-embfile=", items/handed_files.cpp): after a Yes that names it, a
    // phrase that opens (Embed: embeds) it in the current folder.
    void AddHandedFile(const QString &FileName, bool Embed);
    // The macro of a file: opening it (a folder, dictionary, program, web
    // shortcut or document), inserting it, and the one a drop of it gets.
    static QString GetOpenFileMacro(const QString &FileName);
    static QString GetInsertFileMacro(const QString &FileName);
    static QString GetDropFileMacro(const QString &FileName);
    // A file dropped on the phrase editor goes into the phrase shown: a
    // folder as the macro that opens it, a web shortcut as its address, a
    // picture by the picture size rule, anything else as its text.
    bool InsertDroppedFile(const QString &FileName);
    // Files dropped on a folder of the trees that are no phrase archives:
    // each becomes a phrase in Folder after After, in drop order. Pictures,
    // text, formatted text and web pages ask once how to take them (their
    // content, the embedded file, a macro inserting or opening the file),
    // an answer kept for their extension or for all files of the drop;
    // anything else becomes a phrase that opens the file. The new phrases.
    // The Format commands of the trees' menu over the selected phrases:
    // plain text after a question, formatted text without one; Mode is the
    // view mode the phrases get (0 plain, 1 formatted). The count changed.
    void CreateFormatCommands();
    // "Set paste target": the output target of the current item by the target dialog.
    void CreatePasteTargetCommand();
    void PasteTargetItemClick();
    void FormatPlainItemClick();
    void FormatRTFItemClick();
    QList<TQozPhrase *> SelectedPhrasesForFormat() const;
    int ChangePhraseFormats(const QList<TQozPhrase *> &Phrases, int Mode);
    // "Change formatting": fonts and sizes of the selected formatted phrases
    // replaced as the font dialog says, into the folders' phrases (their
    // subfolders too when the dialog's box is ticked); nothing changes when
    // an item there may not be changed. The count of changed phrases.
    int ChangeFormatActExecute();
    // Whether a selected item, or one it holds (directly, or anywhere below
    // it with WholeSubTree), may not be changed (locked or without rights).
    bool CheckSelectionTreeLocked(bool WholeSubTree) const;
    static bool IsPhraseFileExt(const QString &Ext);
    static bool IsForeignSnippetExt(const QString &Ext);
    // A migration package: the extension ".qozmigration" (any case).
    static bool IsMigrationFile(const QString &FileName);
    // A settings file: named "config.xml" (any case) or of the extension ".pcf".
    static bool IsSettingsFile(const QString &FileName);
    QList<TCustomQozData *> ProcDroppedFiles(const QStringList &Files, TCustomQozFolder *Folder,
                                             TCustomQozData *After);
    // The phrase one dropped file gets by Action (0 the embedded file, 1
    // the macro inserting it, 2 the macro opening it, 7 its content).
    TCustomQozData *AddDroppedFilePhrase(const QString &FileName, int Action,
                                         TCustomQozFolder *Folder, TCustomQozData *After);
    // The answer about oversized pictures that serves the rest of one drop (0 none yet).
    int fDropPictureAnswer = 0;
    // A phrase of what is selected in the window that had the focus, made in
    // Parent (the main file: the last chosen target); with nothing selected
    // the new-phrase wizard starts there (editor_routines.cpp).
    void NewPhraseFromSelection(QObject *Menu, TCustomQozData *Parent);
    // A phrase of its own: in Folder, in a phrase's folder, else in the main phrase file.
    void NewPhraseWizard(TCustomQozData *Folder) override;
    // Runs a phrase into a preview window of its own, which takes the output
    // like the window in front would (phrase_preview.cpp).
    void DoShowPhrasePreview(TCustomQozData *AData);
    void OnPreviewOK();
    void OnPreviewClose();
    // Phrase files are being loaded or saved.
    bool GetDataBusy() const;
    // The phrase "Edit phrases" opens: the last one made from outside content.
    TCustomQozData *EditPhrasesItem() const { return fEditPhrasesItem; }
    // Modifier flag byte of the keys held (tests set their own).
    std::function<uint8_t()> KeyFlags;
    // The file chosen for a picture (Kind 1), an embedded file (2) or a cloud
    // phrase index (3); empty: cancelled.
    std::function<QString(int Kind)> PickFile;
    static constexpr int maxDescLength = 50;
    // Captured content (captured_phrases.cpp): the clipboard's new content
    // becomes the first item of the clipboard history.
    void DoAddClipboardItem();
    // Counts a new clipboard item for the automatic collection; the count
    // of the setting opens the history as a floating toolbar.
    void AutoCollectClipboard(TExtendedFile *History);
    // True when ForData lies in a database phrase file and it or a folder
    // below it is hidden from the signed-in user (never for the root user).
    bool HasNoReadPermsissions(TCustomQozData *ForData);
    static constexpr qint64 kMaxClipboardItemSize = 10485760;
    // A phrase was run: it is remembered for "Repeat last output", joins the
    // desktop's task list and gets a link in the last-used items.
    void DoAddLastUsed(TCustomQozData *Phrase);
    // The same for a phrase the expansion ran: it is remembered at once, and
    // the settings and the link (which write files) follow once no output has
    // run for kLastUsedQuietMs, so that they never hold up an output or the
    // next expansion. FlushLastUsed writes what waits (Force: even while an
    // output runs, at the end).
    void QueueLastUsed(TCustomQozData *Phrase);
    void FlushLastUsed(bool Force);
    static constexpr int kLastUsedQuietMs = 1000;
    // Learned texts (captured_phrases.cpp) in the special file of last
    // sentences: a typed sentence, a word sequence, a correction the user
    // made often enough (Typed becomes Correct).
    void DoAddLastSentence(const QString &Text);
    void DoAddAnySentence(const QString &Text);
    void DoAddLastWords(const QString &Text);
    void DoAddAutoCorrect(const QString &Correct, const QString &Typed);
    // Neither text starts with the other (no case, invariant).
    static bool IsNeitherPrefix(const QString &A, const QString &B);
    // NewList's entries appended to the "|" list Autotext unless there; the
    // count of changes (each entry there, and one for any appended).
    static int MergeAutotextList(const QString &Autotext, const QString &NewList, QString &Result);
    // The 1-based start of Entry as a whole entry of List; -1 none.
    static int FindPipeListEntry(const QString &List, const QString &Entry);
    // A direct phrase of Folder equal in every value given.
    static bool FolderHasEqualPhrase(TCustomQozData *Folder, const QString *Desc, const QString *PlainText,
                                     const QByteArray *RichText, const QString *HTMLText);
    bool IsSentenceStart(const QString &Text) const;
    // The learned-texts folder of Tag (0 sentences, 1 words, 2 corrections), made on first use.
    TCustomQozFolder *LearnedFolder(int Tag);
    static bool FolderHasLinkTo(TCustomQozData *Folder, TCustomQozData *Item);
    TCustomQozData *LastExecuted() const { return fLastExecuted; }

    // Item commands (item_commands.cpp): "Active" on the selected folders, a
    // special file's feature on or off, the last output run again, the
    // clipboard history emptied or shown.
    void CreateItemCommandActions();
    void ActiveActExecute();
    void Active1Click();
    void RepeatLastOutputActExecute();
    // Phrase runs again from a command: the abbreviation typed for it the
    // last time is not removed again; the window before the pop-up comes first.
    void RunPhraseAgain(TQozData *Phrase);
    void ClearClbItemClick();
    // "Full macros": the editor shows macros as their plain code, or not.
    void FullMacrosActExecute();
    void ClbCacheConfigItemClick();
    // Application restrictions (app_restrictions.cpp): the lists of the
    // selected items edited in the application dialog (EditAppLists) or
    // cleared; several items take them by the way ChooseMultAppsEdit picks.
    void AppToggleActExecute();
    void AppRestrictionsActExecute();
    void AppNoneActExecute();
    // Pop-up and tray commands on the pop-up's context phrase: its lists
    // edited with the program in front offered, or that program moved
    // between its declined and allowed lists (Checked: declined).
    void EditDataAppsMenuClick();
    void PhraseInAppMenuClick(bool Checked);
    // WM_USEBLOCKEDPHRASE: the user wants the blocked phrase Item here.
    void WMUseBlockedPhrase(TCustomQozData *Item);
    // The error report: the debug log attached to a mail for the address
    // Hidden/BugReportAddress, shown in the mail program before it goes.
    // Every failure on the way is swallowed.
    void SendBugReport();
    // At the end of a debug run the user ended through Exit after errors
    // were logged: offers the error report (or, with the hidden options,
    // points at the log).
    void OfferBugReport();
    void FrameAppsChange(QObject *Sender, const QString &NewAllowedApps, const QString &NewDeclinedApps,
                         bool &CanReset);
    struct TMultAppsChoice {
        int Mode = 1; // 0 clone, 1 merge, 2 only the changes
        bool SubItems = true, SubFolders = false;
    };
    // False: cancelled. Without one installed the preselected way is taken.
    std::function<bool(TMultAppsChoice &Choice, bool HasChildren, bool HasSubFolders)> ChooseMultAppsEdit;

    // The ribbon's font bar (font_bar.cpp): it shows the style at the
    // editor's caret and gives the editor's selection the chosen font, size
    // and colours while the editor is being edited.
    void CreateFontBar();
    void FrameStyleChange(const QFont &NewFont, const QColor &Color, const QColor &BackColor, int ScriptType);
    void FontBarItemChange();
    void FontSizeBarItemChange();
    void FontColorItemColorChanged(const QColor &Color);
    void FontHighlightColorItemColorChanged(const QColor &Color);
    QFontComboBox *FontBarItem = nullptr;
    QComboBox *FontSizeBarItem = nullptr;
    QToolButton *FontColorItem = nullptr, *FontHighlightColorItem = nullptr;
    bool SkipFontChange = false;
    QList<QColor> FCustomColors;
    // The colour chosen for the text (Highlight: its background); tests install their own.
    std::function<QColor(const QColor &Start, bool Highlight)> PickFontColor;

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
    TQozData *FirstSelectedTriggerItem() const;
    bool EditItemAppLists(TQozData *Item, QString &Allowed, QString &Declined, const QString &Exe,
                          const QString &Title);
    void SetItemAppLists(TQozData *Item, const QString &Allowed, const QString &Declined);
    void FinishAppCommand();
    void SetSelectionAppLists(bool Edit);
    TPhraseFrame *FontBarTarget() const;
    void ShareCustomColors();
    void ApplyFontBarColor(const QColor &Color, bool Highlight);
    QWidget *fFontBarGroup = nullptr;
    QColor fFontColor, fHighlightColor;
    bool LearnedFileReady();
    bool LearningAllowedHere();
    TQozPhrase *AddLearnedPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Text,
                                 const QString &Autotext, int Mode, bool Append);
    void Forward(const QString &Action);
    uint8_t NewItemKeyFlags() const;
    void FinishNewItem(TCustomQozData *Item, bool Rename);
    TCustomQozData *NewKindAtPlace(bool CtrlRule, quint8 Kind, const QString &Description);
    TCustomQozData *DefaultNewPhraseFolder();
    void ShowTrayIcon();
    // True when the icon shows (a desktop without a tray refuses it).
    bool TrayIconShown() const;
    bool TryShowTrayIcon();
    // Without a system tray the window is the only way in: it is shown at start.
    void ShowWindowWithoutTray();
    void TrayTimerTimer();
    // The tray pop-up hotkey is a session hotkey while the window is hidden.
    void GrabTrayHotkey(bool Grab);
    void OnActiveWindow(const x11::TActiveWindowInfo &Info);
    void ApplySettingChange(const TSettingKey &Key, const QVariant &Old, const QVariant &New);
    void ApplyCommandLineToSettings();
    void LogInitTime();
    void RunPendingActions();
    void LoadPlugins();
    TSettingsContext MakeSettingsContext() const;
    // Copies the settings the typed-text road reads.
    void ApplyRoadSettings();
    std::unique_ptr<TRoadViews> MakeMainWindowViews();
    // The three views in the window's centre (window_routines.cpp).
    void CreatePhraseViews();
    void CreateFindBox();
    // The stored search fields, applied at the end of each settings load.
    void ApplySearchSettings();
    // "Refresh" (F5) and "Refresh All" (Shift+F5) (refresh_actions.cpp).
    void CreateRefreshActions();
    void CreateTreeMenus();
    // Item commands of the tree menus: the current row's name is edited in
    // place, a link's item is shown, a special file's "clear on exit".
    void RenameActExecute();
    void JumpToLinkItemActExecute();
    void ClearItemClick(bool Checked);
    // Opens the name of Item's row in Tree for editing; false when no row shows it.
    bool EditRowName(TCustomQozData *Item, int Tree);
    void CreateItemMoves();
    void CreateWindowActions();
    // The actions of the catalogue and the ribbon over them (action_states.cpp).
    void CreateActionCatalogue();
    // Panels and splitters (views_layout.cpp).
    void CreateViewCommands();
    void CreateFormKeys();
    // A double click on a splitter posts WM_FITPANELS (1 the tree panel, 2
    // the folder tree, 4 the result list in one-tree view); Ctrl+click fits both.
    void InstallSplitterClicks();
    void CreateSortCommands();
    void InstallSplitterLimits();
    void StorePanelWidths();
    TSplitterInput SplitterInput() const;
    void CreatePopupMenus();
    void ConnectPhraseMenus();
    void DisconnectPhraseMenus();
    QPoint PopupPosition(int PositionMode) const;
    bool FillDataMenu(TExPopupMenu *Menu, QList<TCustomQozData *> List, const QString &Application,
                      const QString &WndTitle);

public:
    // Adds the phrases and folders of List to the top of Menu (items it
    // shows already and items inside another listed one are left out; with
    // SkipSameText also phrases of a text it shows). A lone phrase counts
    // as used with ActionData; with CountChars a phrase's entry removes its
    // abbreviation and the delimiter (right-boundary mode 12). A lone
    // folder into an empty menu makes the menu that folder's.
    void AddDataToPopup(TExPopupMenu *Menu, QList<TCustomQozData *> List, bool SkipSameText, bool CountChars,
                        int Tag, const QString &WndTitle, int ActionData);
    // A child entry of MenuItem shows Data, or for a plain-text phrase its text.
    static bool IsInMenu(TCustomQozData *Data, const TExMenuItem *MenuItem);

private:
    // Text with its form asked and macros evaluated; false: the form was cancelled.
    bool FinishedText(TCustomQozData *Item, QString Text, QString &Result);
    // A phrase's finished text with the formatting it keeps (RTF and HTML of
    // a formatted phrase); false: the form was cancelled.
    bool FinishedFormatted(TQozPhrase *Phrase, TDragText &Out);
    void CursorPopupBeforePopup();
    void CursorPopupPopup();
    void CursorPopupHide(int Reason);
    // The caret pop-up shows for typed text: it never has the focus, and the
    // keys it needs are held in the hook while it is open.
    bool CursorPopupTypingMode() const;
    // The typed search of the caret pop-up found Found entries: one phrase
    // left gives the arrow keys back to the application, more take them.
    void CursorPopupSearchResult(bool Found);
    void CursorPopupSubMenuPopup(TExMenuItem *Level);
    // Alt+Enter in a pop-up shown for a hotkey opens the selected entry's
    // item for editing; the key goes no further.
    void CursorPopupKeyDown(uint16_t &Key, TShiftState Shift);
    // What the pop-ups' extended search reads of an entry: a phrase's plain
    // text, a variable's value.
    static QString CursorPopupQuickSearch(TExCustomMenuItem *Item);
    // A link of an item's path (its unique path): that folder is shown in the
    // main window; a path that names no item does nothing.
    void CursorPopupLinkClick(const QString &Anchor);
    // The preview's close button: the pop-ups close, the preview settings open.
    void CursorPopupHintCloseClick();
    TCustomQozData *DataOfLink(const QString &Anchor) const;
    void CreateTrayMenu();
    bool TempDisabledNow() const;
    void CreateStatusBar();
    // Makes the tray area and hands it what it needs of the program (tray_wiring.cpp).
    void CreateTray();

    TMainWindowOptions fOptions;
    intptr_t fHandle = 0;
    TProgramPaths fPaths;
    // The update area; freed after the tray it posts notices to.
    std::unique_ptr<TMainUpdates> fUpdates;
    // Makes the services areas and hands them what they need (services_wiring.cpp).
    void CreateServices();
    // Declared first so that they are freed last: the parts freed before them may still
    // post a notice or count a phrase.
    std::unique_ptr<TMainTray> fMainTray;
    std::unique_ptr<TMainStatusBar> fStatusBar;
    std::unique_ptr<TFileCommands> fFileCommands;
    std::unique_ptr<TWindowDialogs> fDialogs;
    TCommandLine fCmd;
    TSettings fSettings;
    std::unique_ptr<TMainExpansion> fExpansion;
    // The phrase preview window (freed by the next preview and at the end).
    QPointer<TRichForm> fPreviewForm;
    std::unique_ptr<TPhraseFilesWiring> fPhraseFiles; // phrase-file manager (phrase_files_wiring.cpp)
    // The shared-folder synchronisation (cloud_sync_wiring.cpp).
    std::unique_ptr<TCloudSyncCommands> fCloudSync;
    std::unique_ptr<TFileEvents> fFileEvents;
    void CreateCloudSync();
    // AI, web, mail, the directory sign-in and the domain watch (services_wiring.cpp).
    std::unique_ptr<TMainServices> fMainServices;
    std::unique_ptr<THookLibraryPoster> fPoster;
    std::unique_ptr<THKEngine> fHotkeyEngine;
    std::unique_ptr<TInstanceServer> fServer;
    std::unique_ptr<TNamedEvent> fRunEvent;
    std::unique_ptr<TWaitThread> fQuitWait; // another process asks the program to end
    std::unique_ptr<TCustomTrayIconEx> fTray;
    std::unique_ptr<TExPopupMenu> fCursorPopup, fTrayPopup;
    std::unique_ptr<QMenu> fDataPopup;
    QAction *EditDataMenu = nullptr, *CopyDataMenu = nullptr, *CopyDataNoFormatMenu = nullptr,
            *DataPasteMenu = nullptr, *PasteDataNoFormatMenu = nullptr, *EditDataAppsMenu = nullptr,
            *ShowPreviewItem = nullptr;
    // Menu-level entries: quick-search options, position, tray filter, settings.
    QAction *qsInlineItem2 = nullptr, *qsCaseItem2 = nullptr, *qsRecurseItem2 = nullptr,
            *qsQuickJumpItem2 = nullptr, *qsTextItem2 = nullptr, *FilterTrayItem = nullptr,
            *PopupSettingsItem = nullptr, *Reverttodefault2 = nullptr, *ClbCacheConfigItem = nullptr,
            *ClearClbItem = nullptr;
    QMenu *PosItem = nullptr, *DelimPasteItem = nullptr, *PasteLevelsItem = nullptr;
    // A toolbar's fold, the folder as toolbar, the extra buttons always shown.
    QAction *CollapseExpandItem = nullptr, *FloatDataMenu = nullptr, *ShowExtraBtnsItem2 = nullptr;
    std::unique_ptr<QMenu> fExtraButtonPopup, fUpDownPopup, fHintPopup;
    QAction *CustomHintItem = nullptr, *ConfirmHkItem = nullptr;
    QAction *ExecPhraseExtraItem = nullptr, *SetExtraBtnLevelItem = nullptr,
            *ExtraBtnHkItem = nullptr, *ShowExtraBtnsItem = nullptr, *MaxHeightItem = nullptr,
            *MaxWidthItem = nullptr, *UpDownSettingsItem = nullptr;
    void CreateButtonMenus();
    // The level of the context item's file with the identifier LID (nil: none).
    TQozLevel *ExtraButtonLevel(int LID) const;
    // A toolbar pop-up that still shows a folder's toolbar (nil once closed).
    TExPopupMenu *LiveToolbar(TExPopupMenu *Menu) const;
    // The addresses found in the entry's phrase: an entry each for e-mail,
    // web, file and folder addresses and for copying one; with several
    // addresses of a kind its sub-menu lists them.
    enum { kLinkMail, kLinkWeb, kLinkFile, kLinkFolder, kLinkCopy, kLinkSlots };
    QAction *fLinkItems[kLinkSlots] = {};
    QMenu *fLinkMenus[kLinkSlots] = {};
    void FillLinkItems(TCustomQozData *Data);
    std::unique_ptr<QMenu> fQsPopup;
    void TogglePopupSearchOption(const char *Name);
    void CreateDataPopup();
    void EditDataMenuClick();
    void CopyDataMenuClick();
    void CopyDataNoFormatMenuClick();
    void DataPasteMenuClick();
    // "Paste without formatting": the entry's phrase goes out as plain text.
    void PasteDataNoFormatMenuClick();
    void ShowPreviewItemClick();
    // The address with index Tag in the found addresses opened as Kind
    // (0 e-mail, 1 web, 2 file, 3 folder), or put on the clipboard.
    void OpenLinkMenuClick(int Tag, int Kind);
    void CopyPathMenuClick(int Tag);
    std::unique_ptr<TRoadViews> fViews; // the road's pop-ups are the caret pop-up
    TPhraseViews *fPhraseViews = nullptr;       // child widget: outlives the phrase files
    TMainPopups *fMainPopups = nullptr;         // child of the views
    std::unique_ptr<TFrameHost> fOwnFrameHost;  // the editor frames (fEditorFrames)
    TEditorFrames *fEditorFrames = nullptr;
    TFrameHost *fFrameHost = nullptr;
    // The detail frames' focus watch; it ends first with the window.
    std::unique_ptr<QObject> fFrameFocusFilter;
    std::unique_ptr<TProgramState> fProgramState;
    std::unique_ptr<TEventSounds> fSounds;
    std::unique_ptr<TThemeWatch> fThemeWatch;
    std::unique_ptr<TPhraseViewsMenuAccess> fMenuAccess;
    std::unique_ptr<TTreeMenus> fTreeMenus;
    std::unique_ptr<TItemMoves> fItemMoves;
    TRibbon *fRibbon = nullptr;
    bool fInSplitterFix = false;
    int fSplitViewMode = 1;
    TCustomQozFile *fCurLevelFile = nullptr;
    TSelectionCounts fSelection;
    int fQueuedCountsTree = -1; // the tree of a queued count, -1 none
    bool fImportGoOn = true; // an import runs on until it is cancelled
    bool fDefLang = true;
    QAction *fBackAct = nullptr, *fFwdAct = nullptr, *fSaveAct = nullptr, *fHelpAct = nullptr;
    bool fActionHotkeysEnabled = false;
    QString fSentenceEnds;
    std::vector<std::pair<QPointer<QAction>, QKeySequence>> fActionHotkeys;
    QList<TCustomQozData *> fPopupDataList;
    TCustomQozData *fEditAfterCopy = nullptr;
    int fPopupListMode = 0; // 1 the caret pop-up lists fPopupDataList
    QString fAppExe, fAppTitle, fAppClass; // the target program as last seen
    std::unique_ptr<x11::TActiveWindowWatch> fWindowWatch;
    std::unique_ptr<TCaretThread> fCaretThread;
    QRect fCaretRect;
    std::unique_ptr<TX11SystemHotkeys> fSystemHotkeys;
    uint16_t fGrabbedTrayHotkey = 0;
    std::unique_ptr<TLogindSession> fSession;
    QTimer DelayTimer, TrayTimer, AppCaptionTimer, WndTimer, SkipTimer, DriveTimer;
    QTimer DelayWndEventTimer;
    QTimer PopupHideTimer;
    int fPopupSearchCount = 2;
    QString fAppMount;
    QElapsedTimer fStartTick;
    QStringList fForwarded;
    TCustomQozData *fEditPhrasesItem = nullptr, *fLastExecuted = nullptr;
    // Clipboard items added one after another (automatic collection) and
    // the monotonic time in ms of the last one.
    int AutoClipCount = 0;
    qint64 LastClipTime = 0;
    QSet<TCustomQozData *> fModifiedItems; // a bulk autotext change's items
    QList<TCustomQozData *> fBulkSelection;
    // The options a bulk change gives every autotext of the selection.
    const TAutotextEvent *fBulkAutotextDefs = nullptr;
    std::shared_ptr<TNewPhraseDesc> fNewPhraseDesc; // a window of its own, without owner
    QList<TCustomQozData *> fLastUsedQueue;
    QTimer fLastUsedTimer;
    QStringList fPluginsLoaded;
    uint32_t fHookThreadId = 0;
    bool fAppLoaded = false, fClosing = false, fDriveRemoved = false, fOsShutDown = false;
    bool fExitChosen = false; // the user ended the program through Exit
    bool fIsDisabled = false, fPhraseManagerReady = false, fStartupFailed = false;
    bool fNoSettings = false, fMailDataAvailable = false, fDestroyed = false;
    bool fProgramWindowShown = false;
    // A new user's first start: the wizard is offered at the first opening.
    bool fFirstStartPending = false;
    // Until the window is ready, questions wait for the running program.
    bool fStartingUp = true;
    bool fDefaultLanguage = true, fLanguageApplied = false;
    int fInitTimeLogged = 0;
    QString fClientPassword;

    bool fTargetAppAllowed = true;
    std::unique_ptr<TPopupHotkeyNotice> fPopupHotkeyNotice; // the pop-up hotkey shown, a taken one told
    void InstallPopupHotkeyNotice();
    bool fElevatedAppFocused = false, fRDPFocused = false;
    bool fNeedInstallUpdate = false, fUpdateAvailable = false, fUpdateStatusCheckMode = false;
    int fIgnoredAtExec = -1;
    // Balloons.
    // The way the last dropped file was taken (a drop's "for all" answer).
    int fLastDDAct = 7;
    QString fUpdateStatusText;
    QDateTime fNextUpdateCheck, fLastUpdateCheck;
    std::unique_ptr<ISQLStatsOwner> fStatsOwner;
    std::unique_ptr<TSQLStatsThread> StatsSQLConnection;
    bool fStatsShuttingDown = false;
};

} // namespace bvx
