#pragma once
// The main window's context menus around the phrase trees and the commands
// they run: the tree menu (select all, colours, fitting the panels, the
// phrase file's password), the column menu of the phrase list's header,
// opening the addresses found in a phrase, and the lookups that find an item
// by autotext or by path and show it.
//
// The menus reach the trees only through TTreeMenusViews, which the main
// window implements; they never see the widgets.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace bvx
{

class TCustomQozData;
class TCustomQozFile;
class TQozFile;

// What the menus ask of the main window's trees.
class TTreeMenusViews
{
public:
    virtual ~TTreeMenusViews() = default;
    // Row items selected in the active tree, in their order.
    virtual QList<TCustomQozData *> SelectedItems() = 0;
    // The item of the last context click or the active tree's focused row.
    virtual TCustomQozData *GetCurrentData() = 0;
    // The item whose frame is shown (its edits are stored before it changes).
    virtual TCustomQozData *LastSelected() = 0;
    virtual void SaveCurrentData() = 0;
    // The frame of the shown item reads it again.
    virtual void UpdateCurrentData() = 0;
    virtual void SelectAllNodes() = 0;
    virtual void ResizeToFit() = 0;
    // Shows an item in its tree; false when no tree shows it.
    virtual bool SelectDataNode(TCustomQozData *Item, bool UpdateFocus, bool Force, bool FolderMode) = 0;
    // Expands an item's row in its tree.
    virtual void ExpandItem(TCustomQozData *Item) = 0;
    // The trees repaint the rows of the items (colours changed).
    virtual void RefreshRows() = 0;
    // "List subfolders" of the phrase list.
    virtual bool ListSubfolders() const = 0;
    virtual void SetListSubfolders(bool On) = 0;
    // Columns of the phrase list.
    virtual int ColumnCount() const = 0;
    virtual QString ColumnCaption(int Column) const = 0;
    virtual bool ColumnShown(int Column) const = 0;
    virtual void SetColumnShown(int Column, bool Shown) = 0;
    // Places a column right after another one (After 0: after Description).
    virtual void MoveColumnAfter(int Column, int After) = 0;
    // The settings are written (a password was set).
    virtual void SaveSettings() = 0;
};

// What the password dialog asks and answers.
struct TPasswordEdit {
    QString FileDescription;
    QString PathHint;            // the file's path, shortened
    bool DatabaseChoices = false; // "Check password on program start" / "… on view" offered
    // Answers.
    QString Password;
    bool OnStart = true, OnView = false, OnOpen = false, SavePassword = false;
};

// Which menu a right click on a row opens: the row's item decides.
enum TTreePopupKind : int {
    tpkTree = 0,     // folders, phrases, files
    tpkTrash = 1,    // the trash folder or an item in it
    tpkImported = 2, // an imported snippet
    tpkLink = 3,     // a link to another item
    tpkSpecial = 4,  // a special file (clipboard history, last used …) or one of its items
};
struct TTreePopupFacts {
    bool Special = false; // the item is or lies in a special file
    bool Trash = false;   // the item is the trash folder or lies in the trash
    bool Imported = false, Link = false;
};
TTreePopupKind TreePopupKind(const TTreePopupFacts &F);
TTreePopupFacts TreePopupFactsOf(TCustomQozData *Item);

class TTreeMenus : public QObject
{
    Q_OBJECT
public:
    explicit TTreeMenus(TTreeMenusViews &Views, QObject *Parent = nullptr);
    ~TTreeMenus() override;

    // The tree's context menu and the column menu of the phrase list's header.
    QMenu *TreePopup() const { return fTreePopup; }
    QMenu *ColPopup() const { return fColPopup; }
    // The menus of the other kinds of rows (TTreePopupKind).
    QMenu *TrashPopup() const { return fKindMenus[tpkTrash]; }
    QMenu *TEPopup() const { return fKindMenus[tpkImported]; }
    QMenu *LinkPopup() const { return fKindMenus[tpkLink]; }
    QMenu *ExFilePopup() const { return fKindMenus[tpkSpecial]; }
    QMenu *PopupOfKind(TTreePopupKind Kind) const { return fKindMenus[Kind]; }
    // The menu for the current item (the clicked row).
    QMenu *CurrentPopup() const;
    // Puts the window's item commands, found by their action names, into
    // the menus; the actions stay the window's (their states follow the
    // focused item there).
    void AttachActions(const std::function<QAction *(const QString &Name)> &Named);
    // Runs before a tree menu shows: the window's action states follow the
    // clicked row.
    std::function<void()> BeforePopup;
    // Shows the menu of the current item at a screen position (the trees'
    // right click).
    void PopupTreeMenu(const QPoint &Global);
    // Fills and shows the column menu at a screen position, opened on the
    // header's column Clicked.
    void PopupColumnMenu(const QPoint &Global, int Clicked = 0);
    // A column entry: shows or hides Column; a shown column goes right
    // after the one the menu was opened on. The Size column asks first
    // while contents are loaded on demand; false: left as it was.
    bool ColVisItem4Click(int Column, bool Show);
    int ClickedColumn = 0;
    // The column menu's entries follow the shown columns; the usage
    // columns ("Last used", "Times used", "All users count") are offered
    // only while statistics are kept.
    void UpdateColumnMenu();
    std::function<bool()> StatisticsOn;
    // The "All users count" column is shown: the listed folder's totals
    // are counted again.
    std::function<void()> UpdateAllUsersCounts;
    // Column 1 (Autotext) or 15 (Autotext settings) comes into view while
    // the other of the two is hidden, or column 2 (Hotkey) does: every
    // registered autotext or hotkey is copied into its item first, so the
    // cells show what the registry holds.
    std::function<void(int Column)> CopyTriggersToItems;

    QAction *SelectAllNodesAct() const { return fSelectAllAct; }
    QAction *ResizeToFitAct() const { return fResizeAct; }
    QAction *PassAct() const { return fPassAct; }
    QAction *ListSubfoldersToggleAct() const { return fListSubsAct; }
    // "List subfolders" switched from the menu.
    void ListSubfoldersToggleActExecute();
    QMenu *ColorMenu() const { return fColorMenu; }
    // "Merge": the selected phrases' texts joined into a new phrase.
    QMenu *MergeMenu() const { return fMergeMenu; }
    QAction *MergeUpAct() const { return fMergeUpAct; }
    // The merge entry at Position: 1 without delimiter, 2 to 5 a line break,
    // a tab, a space or a comma, 6 and later a delimiter the user types.
    void Custom2Click(int Position);
    // The one-line question for a delimiter; false: cancelled.
    std::function<bool(QString &Delimiter)> AskDelimiter;
    // Makes the merged phrase in Parent after After, selects it and lets the
    // user name it.
    std::function<void(TCustomQozData *Parent, TCustomQozData *After, const QString &Text)>
        AddMergedPhrase;

    // Outside answers: tests and the display-less run install their own.
    std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
    std::function<void(const QString &Caption, const QString &Text, bool Error)> Inform;
    // An OK/Cancel question; false: cancelled.
    std::function<bool(const QString &Caption, const QString &Text)> AskOkCancel;
    // Every phrase file is read again ("Refresh All").
    std::function<void()> RefreshAll;
    // The colour dialog: an invalid colour when cancelled.
    std::function<QColor(const QColor &Start)> PickColor;
    // The password of a protected file, asked with Prompt; false: cancelled.
    std::function<bool(const QString &Prompt, const QString &FileDesc, QString &Password)> AskPassword;
    // The "Set/Change Password" dialog; false: cancelled.
    std::function<bool(TPasswordEdit &Edit)> EditPassword;
    // Opens an address or file; ShowFolder: the file manager (Select: the file in it).
    std::function<bool(const QString &Target)> OpenTarget;
    std::function<bool(const QString &Path, bool Select)> ShowFolder;
    std::function<void(const QString &)> Log;

    // Colour commands: every selected row gets Color (0xRRGGBB, -1 none).
    void None1Click();
    void MoreItemClick();
    void ColorSelectItemColorChanged(int Color);
    // "&Password protection" on the file of the current item.
    void PassActExecute();

    // Lookups that show what they find.
    void SelectItemByAutotext(const QString &AText);
    void SelectItemByPath(const QString &AText);
    // Items of the main file found by their autotext (the lookup is the
    // expansion engine's; installed by the main window).
    std::function<QList<TCustomQozData *>(const QString &Autotext)> FindAutotext;
    std::function<TCustomQozData *(const QString &Path)> FindDataByPath;

    // Addresses found in the text of the item the data pop-up was opened on;
    // Kinds: 0 e-mail address, 1 web address, 2 file path, 3 folder path.
    QStringList URLList;
    QList<int> URLKinds;
    TCustomQozData *IgnoredPhrase = nullptr;
    // "Open domain" / "Open Email": the web site of an address's domain.
    void OpenPhraseDomainMenuClick(int Index);
    // "Open folder": the folder of the address.
    void OpenPhraseFolderMenuClick(int Index);
    // "Open" of Kind (0 e-mail, 1 web, 2 file, 3 folder).
    void OpenPhrasePathMenuClick(int Index, int Kind);

private:
    void ApplyColor(const QList<TCustomQozData *> &Items, int Color, bool AskSubfolders);
    void UpdateOwnEntries();
    bool Open(const QString &Target);

    TTreeMenusViews &fViews;
    QMenu *fTreePopup = nullptr;
    QMenu *fColPopup = nullptr;
    QMenu *fColorMenu = nullptr;
    QMenu *fMergeMenu = nullptr;
    QAction *fMergeUpAct = nullptr;
    QAction *fSelectAllAct = nullptr, *fResizeAct = nullptr, *fPassAct = nullptr, *fListSubsAct = nullptr;
    std::unique_ptr<QMenu> fOwnedTree, fOwnedCol;
    // The menu of each kind (the tree menu at tpkTree) and the ones owned here.
    QMenu *fKindMenus[5] = {};
    std::unique_ptr<QMenu> fOwnedKinds[5];
};

class TMainFile;

// The open phrase file of a storage kind (0 local, 1 network server, 2 online,
// 4 database) at Location, compared without case (databases by the part of
// the connection after the first "|"); null when none.
TCustomQozFile *FindFileByLocation(TMainFile &Main, const QString &Location, int FileType);

// The palette of the colour menus (0xRRGGBB).
const QList<int> &ColorPaletteEntries();

} // namespace bvx
