#pragma once
// The tray area of the main window: the balloons of the tray icon (the
// program's notices, the first-start balloon and the notifications phrase
// macros ask for, each by name so that it can be replaced and closed) and the
// typing statistics. The window owns it and hands it what it needs of the
// program through the hooks below (tray_wiring.cpp); nothing here reaches the
// window itself.

#include "ui/dpi_icons.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

class QAction;
class QObject;
class QIcon;
class QMenu;
class QWidget;

namespace bvx
{

class TCustomTrayIconEx;
class TSettings;
class TMainFile;
class TQozData;
class TCustomQozData;
class TTrayHintDlg;
struct TTrayState;
struct TTypingStats;
class TExPopupMenu;
class TExMenuItem;
class TExCustomMenuItem;
class TCustomQozFolder;
class TMainFile;
enum class TMouseButton;

class TMainTray
{
public:
    TMainTray();
    ~TMainTray();

    // ------------------------------------------------------------ what the tray needs
    // The tray icon; null while there is none.
    std::function<TCustomTrayIconEx *()> Icon;
    // The window that was in front before the program's pop-up (0: none).
    std::function<quintptr()> WndBeforePopup;
    std::function<void(const QString &Text, int MsgType)> Log;
    // A notice of Kind is about to show: the expansion learns what a click on it does.
    std::function<void(int Kind)> NoticeShown;
    // The text of a macro notification run as a phrase is (its macros evaluated).
    std::function<QString(const QString &Text)> RunText;
    // What a click on the macro notification shown next runs.
    std::function<void(const QString &OnClick)> SetMacroClick;
    // The first-start balloon was shown: it is not shown again.
    std::function<void()> FirstStartShown;
    // The program's settings (the statistics switch).
    TSettings *Settings = nullptr;
    // The status line shows the savings: it is made again.
    std::function<void()> StatusChanged;
    // Whether changed counters may go into the settings file now (the
    // program is loaded and writes its settings).
    std::function<bool()> StatsStoreAllowed;
    // The expansion counts phrases and characters only while this is on.
    std::function<void(bool On)> ExpansionCountsStats;
    // The program window opens (false: the user may not open it).
    std::function<bool()> OpenMain;
    // The window the statistics window belongs to.
    std::function<QWidget *()> DialogParent;
    // The statistics window may change the global settings / reset the counters.
    std::function<bool()> CanConfigGlobal, CanResetStats;
    // The phrase files' execution counts in their databases are cleared.
    std::function<void()> DeleteDBStats;
    std::function<void(const QString &Topic)> Help;
    // A Yes/No question of the program's own (none: the window asks).
    std::function<std::function<bool(const QString &Question)>()> AskUser;
    // The program state the icon, its hint and its menu show.
    std::function<TMainFile *()> MainFile; // null while there are no phrase files
    std::function<bool()> Pasting, TmpDisabled, AppLoaded, Disabled, ElevatedFocused, RDPFocused,
        TargetAppAllowed, NoSettings;
    // The program in front as last seen.
    std::function<QString()> AppExe, AppTitle;
    // The target program is forgotten: allowed, without name or title, and
    // what is visible follows.
    std::function<void()> ClearTargetApplication;
    // The typing hook runs / its functions are switched on (-1) or off (0).
    std::function<bool()> HookRunning;
    std::function<void(int Active)> HookFunctionsActive;
    // An update waits to be installed / is available / its check shows its own notice.
    std::function<bool()> NeedInstallUpdate, UpdateAvailable, UpdateCheckMode;
    // The phrase of the pop-up that may not be used in the program in front.
    std::function<TQozData *()> IgnoredPhrase;
    std::function<TCustomQozData *()> LastExecuted;
    std::function<QAction *(const QString &Name)> NamedAction;
    // Everything is loaded for the first time: WMFirstReady follows.
    std::function<void()> PostFirstReady;
    std::function<void()> CheckForUpdates;
    // The scan of the cloud folders for shared phrase files (Manual: asked for).
    std::function<void(bool Manual)> StartCloudScan;
    // The next opening of the program window offers the first-start wizard again.
    std::function<void()> ResetFirstStartState;
    std::function<void()> ClosePopups;
    // What the icon's clicks do (tray_events.cpp).
    std::function<void()> IconDblClick;
    std::function<void(TMouseButton Button)> IconMouseDown;
    // What the icon's gestures and the tray pop-up need (tray_events.cpp).
    // The tray pop-up; null before the pop-ups are made.
    std::function<TExPopupMenu *()> TrayPopup;
    // The program window shows.
    std::function<bool()> WindowVisible;
    // The modifiers held at the press, the phrase the last balloon named.
    std::function<uint8_t()> ModifierState;
    std::function<TQozData *()> BalloonPhrase;
    std::function<void()> CancelPaste;
    std::function<void(TQozData *Phrase)> RunPhraseAgain;
    // The settings window (BubbleHelp: its help bubble, -1 none).
    std::function<void(int BubbleHelp)> OpenSettings;
    std::function<void()> ToggleDetection, EditPhrases;
    // A click on a balloon of the update check (Kind 31 to 35) / another balloon (its text).
    std::function<void(int Kind)> UpdateBalloonClick;
    std::function<void(const QString &Hint)> BalloonClick;
    // The tray menu opens: the phrase the last balloon named becomes the one it offers.
    std::function<void()> TrayMenuOpens;
    // The pop-up leaves out what the program in front may not use.
    std::function<bool()> FilterTrayPopup;
    // Hidden mode: the hint under the entries names the program the entry goes to.
    std::function<bool()> HiddenMode;
    // The tray pop-up opened / closed: the typed-text road and the entry menus follow.
    std::function<void()> TrayPopupOpened, TrayPopupClosed;
    // The tray pop-up's hotkey is a session hotkey (while the window is hidden).
    std::function<void(bool Grab)> GrabTrayHotkey;
    // Shift+Enter on an entry: its item is edited.
    std::function<void(TCustomQozData *Item)> EditPopupItem;
    // A folder dragged out of the pop-up becomes a floating toolbar at X, Y.
    std::function<void(TCustomQozFolder *Folder, int X, int Y)> FolderToToolbar;
    // "New phrase from the clipboard" into the main file.
    std::function<void()> NewPhraseFromClipboard;
    std::function<void(bool Enable)> EnableProgram;

    // ------------------------------------------------------------ balloons
    // The program's notices, shown only when balloons are on unless forced;
    // none while the caret of the program in front is near the tray.
    void ShowBubble(const QString &Text, int Kind, bool Force);
    void ShowFirstStartBubble();
    void ShowMacroNotification(const QString &Params);
    void ShowMacroBalloon(const QString &Text, int Kind);
    void ShowNotification(const QString &Text, const QString &Title, int Timeout,
                          const QString &Name);
    // No name: the notice shown without one (ShowBubble's).
    void HideNotification(const QString &Name);
    void SetDoBubbles(bool Value) { fDoBubbles = Value; }
    int NotificationCounter() const { return fNotificationCounter; }
    // The kind of the notice shown last (what a click on it does).
    int BalloonKind() const { return fBalloonKind; }
    void SetBalloonKind(int Kind) { fBalloonKind = Kind; }
    bool IsCaretNearTray() const;

    // ------------------------------------------------------------ icon state and menu
    // The tray icon state and menu (tray_state.cpp).
    void UpdateTrayIcon();
    void UpdateTrayIconEvents(bool Normal);
    void UpdateTrayMenu();
    void UpdateHookActive();
    void ResetTargetApplication();
    bool IsAppAllowedGlobally(const QString &ExeName, const QString &Title) const;
    TTrayState CurrentTrayState() const;
    QString GetTrayHint() const;
    void WMFirstReady();
    // The blocked notice of the tray: on half a second after a blocked
    // phrase was chosen, then for five seconds.
    void SetBlockedMark(bool Start);
    void BlockedTimerTimer();
    QTimer BlockedTimer;
    bool ShowTempBlocked() const { return fShowTempBlocked; }
    // The hint window beside the tray icon: slides in, goes after 7 s, or
    // at once when "do not show again" is ticked (stored as the hint setting).
    void ShowTrayHint(const QString &Text);
    void HideTrayHint();
    void TrayHintTimerTimer();
    TTrayHintDlg *TrayHint() const { return fTrayHint.get(); }
    QTimer TrayHintTimer;
    // The first-start wizard at the next start and the tray hint again.
    void ResetFirstStart();
    TCustomTrayIconEx *TrayIcon() const { return Icon ? Icon() : nullptr; }
    QMenu *TrayRightPopup() const { return fTrayRightPopup.get(); }
    void SetTrayRightPopup(std::unique_ptr<QMenu> Menu);
    bool EverythingLoaded() const { return fEverythingLoaded; }
    // The state images of the icon, drawn from the program's icon.
    void LoadTrayIcons(const QIcon &Base);
    TImageList *TrayIcons() { return &fTrayIcons; }

    // ------------------------------------------------------------ gestures and the tray pop-up
    // Tray icon gestures and the tray pop-up (tray_events.cpp).
    void TrayIconMouseDown(TMouseButton Button);
    void TrayIconMouseTimerTimer();
    void TrayIconDblClick();
    void TrayIconBalloonClick();
    void TrayRightPopupPopup();
    void TrayPopupBeforePopup();
    void TrayPopupPopup();
    void TrayPopupHide();
    void TrayPopupKeyDown(uint16_t &Key, uint8_t Shift);
    // A folder's sub-menu opens: its insert entry gets its caption.
    void TrayPopupSubMenuPopup(TExMenuItem *Item);
    // An entry of the tray or caret pop-up was dragged out of the menu to
    // (X, Y): a folder becomes a floating toolbar there.
    void TrayPopupDragEnd(TExCustomMenuItem *Item, int &DragType, int X, int Y);
    // The tray pop-up of the main file's first level at the mouse.
    void ShowTrayPopup();
    void ShowTrayPopup(int X, int Y, const QList<TCustomQozData *> &Items);
    // The fixed entries under the tray pop-up's phrases: a new phrase from
    // the selection, and a reload of write-blocked files.
    void ShowTrayPopupItems(bool NewPhraseItem, bool ExtraItem);
    TExMenuItem *NewPhraseMenu = nullptr;
    TExMenuItem *TryReloadMenu = nullptr;
    void TryReloadMenuClick();
    // Quick search of both pop-ups: a tag search matches the items whose
    // tags hold the text; a link is left out beside its own target.
    bool TrayPopupQuickSearchCompareTag(TExCustomMenuItem *Item, const QString &AText);
    bool TrayPopupQuickSearchFilter(TExMenuItem *Level, TExCustomMenuItem *Item);
    QString LastPopupQSTag;
    QList<TCustomQozData *> PopupQSTagDataList;
    const QTimer &TrayMouseTimer() const { return TrayIconMouseTimer; }

    // ------------------------------------------------------------ typing statistics
    // The counters, what they saved, their window (typing_stats_updates.cpp).
    TTypingStats &TypingStats() { return *fStats; }
    void UpdateStats();
    void UpdateStatsChars(int CharCount);
    void UpdateStatsPhrases();
    void ResetStats();
    void SetDoStatistics(bool Value);
    bool DoStatistics() const;
    void StatsActExecute();

private:
    // Writes the counters a moment after their last change (when allowed).
    void StoreStatsSoon();
    std::unique_ptr<TTypingStats> fStats;
    TImageList fTrayIcons;
    std::unique_ptr<QMenu> fTrayRightPopup;
    std::unique_ptr<TTrayHintDlg> fTrayHint;
    bool fEverythingLoaded = false;
    bool fBlockedMark = false, fShowTempBlocked = false;
    // A single click waits this long for a double click.
    QTimer TrayIconMouseTimer;
    // Work posted from a pop-up entry's click runs after the click.
    std::unique_ptr<QObject> fPostTarget;
    bool fDoBubbles = true;
    int fBalloonKind = 0, fNotificationCounter = 0;
};

} // namespace bvx
