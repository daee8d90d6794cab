#pragma once
// The program's settings window: a navigation tree on the left selects one of
// the pages stacked on the right; OK, Cancel, Help and a tools menu (defaults,
// import and export of settings) sit below.
//
// The window stores nothing itself. Its pages are built by page groups (see
// settings_page_group.h), each in its own file: a group creates the controls
// of its pages, copies the values of the settings into them (Load) and back
// (Save), resets its pages to their defaults and checks what was typed before
// OK saves anything. The owner (the main window) passes what the pages reach
// outside the window through TSettingsHost.

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace bvx
{

class TSettings;
class TSettingsPageGroup;

// The pages in the order of the page control.
enum TSettingsPageIndex : int {
    spFeatures,
    spHotkeys,
    spDialogs,
    spSounds,
    spSync,
    spTranslate,
    spNetwork,
    spPopup,
    spPopupColors,
    spPopupHotkeys,
    spQuickSearch,
    spAutolearnExpert,
    spExpert,
    spExpertOutput,
    spDelays,
    spExpertMisc,
    spAIText,
    spHidden,
    spAIPresets,
    spGlossaries,
    spAICustom,
    spTransIgnore,
    spTransPrompt,
    spPageCount
};

struct TSettingsPageInfo {
    const char *Name;        // object name of the page ("FeaturesTab")
    int TitleText;           // text number of the title (the page's tag)
    const char *HelpKeyword; // help topic; empty: none
};
// Name, title and help topic of every page, indexed by TSettingsPageIndex.
const std::array<TSettingsPageInfo, spPageCount> &SettingsPageTable();

// Modal results beyond OK (1) and Cancel (2): the settings were copied back
// and the clipboard-cache (4) or last-used-phrases (5) folder is to be opened.
enum : int { srOpenClipCache = 4, srOpenLastUsed = 5 };

// What the pages reach outside the window. Everything is optional: a missing
// hook does nothing (or answers false / 0).
struct TSettingsHost {
    TSettings *Settings = nullptr;

    // Running context.
    bool Portable = false;       // no start-up group
    bool Tallowpen = false;      // the reduced edition
    bool AdminMode = false;      // started with -root
    bool GlobalConfig = false;   // a shared global configuration is in force
    bool ShowHidden = false;     // the tools button's body opens its menu too
    QString ProgramPath;         // the executable the autostart entry starts
    QString ProgramVersion;      // for the caption
    QString UserDataFolder;      // with trailing "/"
    QString ProgramFolder;       // with trailing "/"
    QString UserStartupFolder;   // ~/.config/autostart/
    QString CommonStartupFolder; // /etc/xdg/autostart/
    int UILanguageId = 0;        // the desktop's language number

    // Main-window operations that act at once.
    std::function<void()> ResetFirstStart;
    std::function<void()> ResetCloudSync;
    std::function<void()> DeleteDBStats;
    std::function<int()> NetworkCount;
    // The clipboard cache and the last-used phrases folder.
    std::function<bool()> ClipCacheOn, LastUsedOn;
    std::function<void(bool On)> SetClipCacheOn, SetLastUsedOn;
    // The theme combo changed (0 automatic, 1 light, 2 dark).
    std::function<void(int Index)> ThemeChanged;
    // Reads a settings file into the settings (and applies it: language,
    // hotkeys); false when it does not parse.
    std::function<bool(const QString &FileName)> ImportSettings;
    // Writes the whole settings document to a file; false when that failed.
    std::function<bool(const QString &FileName)> ExportSettings;
    // A program-wide hotkey is registered elsewhere (another program or
    // another command of this one): its owner's name, else empty.
    std::function<QString(int Code, const QString &Setting)> HotkeyTakenBy;
    // Updates.
    std::function<bool()> UpdatesEnabled;
    std::function<int()> UpdateState; // 0 none, 1/2 last check's result, 3 ready to install
    std::function<bool(bool Automatic, bool ShowMessages, bool Local)> GetUpdates;
    std::function<void(const QString &Url)> OpenUrl;
    std::function<QString()> DownloadUrl;
    // Shows a file selected in the file manager.
    std::function<void(const QString &Path)> ShowInFileManager;
    // The pop-ups lose their item limit and take the default width (written at once).
    std::function<void()> ResetPopupSize;
    // Num Lock's state and switching it on (unset: the X server's keyboard).
    std::function<bool()> NumLockOn;
    std::function<void()> TurnNumLockOn;
    // The global application lists in the application dialog; false: cancelled.
    std::function<bool(QString &Allowed, QString &Declined)> EditAppLists;
    // Learned data of a kind (0 words, 1 sentences, 2 corrections) exists.
    std::function<bool(int Kind)> LearnedHasEntries;
    // A mail account for the outbox method exists.
    std::function<bool()> MailAccountExists;
    // The formatting scan of the phrase files (the debug tools).
    std::function<void()> ScanPhrases;
    bool ShowDebug = false;
    // Tree nodes that depend on the AI and translation engines.
    std::function<bool()> TextEngineHasCustomInstructions;
    std::function<bool()> TranslateEngineHasIgnoredWords;
    std::function<bool()> TranslateEngineHasGlossaries;
};

class TSettingsForm : public QDialog
{
    Q_OBJECT
public:
    // Builds the frame, its 23 pages and every page group of the program.
    explicit TSettingsForm(TSettingsHost Host, QWidget *Parent = nullptr);
    // Builds the frame with the given page groups only (tests).
    TSettingsForm(TSettingsHost Host, std::vector<std::unique_ptr<TSettingsPageGroup>> Groups,
                  QWidget *Parent = nullptr);
    ~TSettingsForm() override;

    TSettingsHost &Host() { return fHost; }
    TSettings &Settings() const;

    // The page widget of a page index, and the other way round (-1: none).
    QWidget *Page(int Index) const;
    int PageIndex(const QWidget *Page) const;
    // The layout that page groups add their group boxes to.
    QBoxLayout *PageLayout(int Index) const;
    int ActivePage() const;

    // Copies every value into the controls / back.
    void LoadSettings();
    void SaveSettings();
    void Translate();
    // Selects the page shown next: 0 features, 5 translation, 6 expert, 11 and
    // 12 auto-learn, 15 AI presets, 16 AI text, 17 quick search, 18 the hidden
    // page; any other number keeps the page.
    void SetSwitchToTabIndex(int Value);
    int SwitchToTab = -1; // page to show next, -1: the tree's remembered node
    // Prepares the help balloon shown when the window next becomes active.
    void PrepareBubbleHelp(int BubbleHelp, int ATab);
    // Selects SwitchToTab and shows the pending balloon.
    void ShowHelpHint();
    void ShowPendingBubble();

    // Selects the node carrying the page (nothing when the page has no node).
    void SelectPage(int Index);
    // Selects the node with that pre-order number (negative: 0).
    void SelectPageByIndex(int NodeIndex);
    void BuildOptionsTree();
    // Pre-order number of the selected node (-1: none).
    int SelectedNodeIndex() const;
    // Pages with a node, in pre-order.
    std::vector<int> TreePages() const;

    // Tools menu entries and buttons.
    void DefItemClick();
    void ImpItemClick();
    void ExpItemClick();
    void OkBtnClick();
    // Saves and closes with srOpenClipCache / srOpenLastUsed.
    void CloseWithFolder(int Result);
    // Resets one page to its defaults (OptsLoading set by the caller).
    void ResetPage(int Index);
    // The update check started from the window ended (Error -1) or failed
    // (see TSettingsPageGroup::UpdateCheckEnded); the pages show it.
    void UpdateCheckEnded(int Error);

    // File dialogs of the import and export; tests replace it. Save: a save
    // dialog. Empty: cancelled.
    std::function<QString(bool Save, const QString &Dir, const QString &Filter)> ChooseSettingsFile;

    // State shared with the page groups.
    bool OptsLoading = false;
    bool SkipCheck = false;
    bool SkipLang = false;
    bool BuildingOptions = false;
    bool ColorsChanged = false;
    int oldUpdIndex = 0;
    QPointer<QWidget> BubbleCtrl;
    int BubbleTextInd = -1;

    QTreeWidget *OptionsTree = nullptr;
    QStackedWidget *OptPageControl = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *ToolsBtn = nullptr;
    QMenu *ToolsPopup = nullptr;
    QAction *DefItem = nullptr, *ImpItem = nullptr, *ExpItem = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
    QTimer BubbleTimer;

    // Called after every page's PageShown and on every show (groups' own
    // arrangement runs through their PageShown).
    void PageShown(int Index);

protected:
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    bool event(QEvent *E) override;

private:
    void CreateFrame();
    void CreateGroups(std::vector<std::unique_ptr<TSettingsPageGroup>> Groups);
    void TreeSelectionChanged(QTreeWidgetItem *Current, QTreeWidgetItem *Previous);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, int Page);
    TSettingsPageGroup *OwnerOf(int Page) const;
    QString SettingsFileFolder() const;
    void UpdateCaption();

    TSettingsHost fHost;
    std::vector<QWidget *> fPages;
    std::vector<std::unique_ptr<TSettingsPageGroup>> fGroups;
};

} // namespace bvx
