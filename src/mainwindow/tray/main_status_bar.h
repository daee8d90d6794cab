#pragma once
// The status bar of the main window: the line about the focused item, the
// notices with their link, icon, progress bar and close button, the wait
// progress of long operations, and the editor's panels (character and word
// counts, spelling dictionary, zoom) while the phrase editor has the focus.
// The window owns it and hands it what it needs of the program through the
// hooks below (status_bar_wiring.cpp); nothing here reaches the window itself.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QSlider;
class QStatusBar;
class QToolButton;
class QWidget;

namespace bvx
{

class TSettings;
class TPhraseViews;
class TEditorFrames;
class TMainFile;
class TCustomQozData;
class TCustomQozFile;
struct TTypingStats;

class TMainStatusBar : public QObject
{
    Q_OBJECT
public:
    // Window: the window whose status bar this is (its looks, its place on
    // the screen, the parent of the bar's menu).
    explicit TMainStatusBar(QMainWindow *Window);

    // ------------------------------------------------------------ what the bar needs
    TSettings *Settings = nullptr;
    TPhraseViews *Views = nullptr;
    // The typing statistics, whose savings the line shows.
    const TTypingStats *Typing = nullptr;
    std::function<void(const QString &Text, int MsgType)> Log;
    std::function<TEditorFrames *()> EditorFrames;
    // The font bar: a focus there keeps the editor's panels.
    std::function<QWidget *()> FontBar;
    std::function<QAction *(const QString &Name)> NamedAction;
    std::function<QString()> UserDataFolder;
    std::function<TMainFile *()> MainFile;
    // The window is closing: the line stays as it is.
    std::function<bool()> Closing;
    // The update notice changed: the tray menu shows the update entry or not.
    std::function<void()> TrayMenuChanged;
    // The actions' states follow the end of a long operation.
    std::function<void()> MenuStatesChanged;
    // The file of the current pop-up level (the unopened database's notice).
    std::function<TCustomQozFile *()> CurLevelFile;
    // The file the sync notices refer to, whether its last run failed, the
    // summary of that run.
    std::function<TCustomQozData *()> LastSyncFile;
    std::function<bool()> LastSyncFailed;
    std::function<QString()> SyncSummary;
    // The update notice shows the check's own text while it runs.
    std::function<bool()> UpdateCheckMode;
    std::function<void(bool On)> SetUpdateCheckMode;
    std::function<QString()> UpdateStatusText;
    // The welcome notice was closed: it is not shown again.
    std::function<void()> FirstStartHintClosed;
    // The close button of a notice was clicked: WMNoticeDismissed follows
    // once the click is over.
    std::function<void()> PostNoticeDismissed;
    // The update notice was closed (the next check waits a week) / the
    // cloud-files notice was closed (the files found count as seen).
    std::function<void()> UpdateNoticeDismissed, CloudNoticeDismissed;
    // What the notices' clicks and links open.
    std::function<void()> CloudFound, Refresh, BackupFreeSpace, FirstStartWizard, CheckUpdates,
        Stats, ApplyLanguage;
    std::function<void(bool Manual)> UpdatesFound;
    std::function<void(const QString &Topic)> Help;
    std::function<void(TCustomQozData *File)> SyncLog, SyncUsers;
    // The item a link of the line names (null: none).
    std::function<TCustomQozData *(const QString &Anchor)> DataOfLink;

    // Makes the bar's line and its clicks.
    void Create();

    // ------------------------------------------------------------ notices
    void SetStatusBarHintMode(int Mode);
    int StatusBarHintMode() const { return fStatusBarHintMode; }
    bool UpdatePending() const { return fUpdatePending; }
    int StatusBarMode() const { return fStatusBarMode; }
    void ShowStatusNotice(int Color, const QString &Text, bool ShowProgress,
                          const QString &IconName, const QString &ButtonCaption);
    void ClearStatusExtras();
    void ResetStatusBar();
    void StatusNoticeCloseClick();
    void WMNoticeDismissed();
    // After a change of the look: a shown notice is shown again, else the
    // bar takes the window's colours and its panels and line are rebuilt.
    void RefreshStatusBar();

    // ------------------------------------------------------------ the editor's panels
    // The editor's panels (the zoom slider) while the phrase editor has the focus.
    void SetInEditMode(bool On);
    void UpdateStatusPanels();
    void ZoomTrackBarChange();
    void UpdateDictionaryPanel();
    // The spelling dictionaries found ("en_US"), sorted, and the one in use (-1: none).
    QStringList DictList;
    int fSelectedDict = -1;
    // A click on the dictionary panel: "Syntax check", then the dictionaries
    // from the last to the first; nothing without dictionaries.
    void ShowDictionaryPopup();
    QMenu *SyntaxPopup = nullptr;
    // The dictionary of DictList at Index is used from now on.
    void SelectDictionary(int Index);
    // "Syntax check": live spelling with the chosen dictionary (the first one
    // when none is chosen) on or off, kept as Edit/CheckSyntax.
    void SyntaxActExecute(bool On);
    QLabel *DictPanel = nullptr;
    // The character and word counts of the editor's text and selection.
    QLabel *TextCountPanel = nullptr;
    void FrameTextChange();
    void SyncZoomTrackBar(int Zoom);
    bool fInEditMode = false;

    // ------------------------------------------------------------ wait progress
    void StartWaitProgress(const QString &S, bool CanCancel, int MaxValue);
    void StartWaitProgressText(const QString &Text) { StartWaitProgress(Text, false, 0); }
    void StopWaitProgress();
    void UpdateWaitProgress(int AValue);
    void UpdateWaitText(const QString &Text);
    bool ProgressCancelRequested = false;
    // The Cancel of the progress notice: the long operations stop at their next look.
    void SetCancelRequested() { ProgressCancelRequested = true; }
    bool WaitWindowStarted = false;

    // ------------------------------------------------------------ the line
    void SetStatusString(const QString &S);
    QString StatusString() const { return fStatusString; }
    void SetStatusbarBarText(const QString &Html);
    QString StatusBarText() const;
    void StatusBarClick();
    void StatusBarAnchorClick(const QString &Anchor);
    void StatusBarMouseUp(QMouseEvent *E);
    void UpdateStatusBar();
    std::optional<QString> ItemStateText(TCustomQozData *Item) const;

private:
    QStatusBar *Bar() const;

    QMainWindow *fWindow;
    QLabel *fStatusLabel = nullptr, *NotifImg = nullptr, *ZoomTrackLbl = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QToolButton *CloseNotifStatusBtn = nullptr;
    QSlider *ZoomTrackBar = nullptr;
    int fStatusBarHintMode = 0, fStatusBarMode = 0;
    bool fUpdatePending = false, SkipStatusClick = false;
    QString fStatusString;
};

} // namespace bvx
