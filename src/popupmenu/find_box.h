#pragma once
// The main window's find box: typing searches the open phrase files a
// moment later in the fields chosen in the options menu; one match is
// selected in the trees, several are listed in the flat result list with a
// bubble that tells how many. An info label offers links to fields in which
// the background counts found matches.

#include "popupmenu/phrase_search.h"

#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QTreeView;
class QWidget;

namespace bvx
{

class TBackgroundSearchThread;
class TCustomQozData;
class TSearchEdit;

// The flat list of search results: description and path of each item; the
// window gives each row the picture, colours, style and hint of its trees.
class TSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation O, int Role) const override;
    void SetItems(const QList<TCustomQozData *> &Items);
    // A freed item leaves the list.
    void RemoveItem(TCustomQozData *Item);
    TCustomQozData *Item(int Row) const { return fItems.value(Row); }
    int RowOf(TCustomQozData *Item) const { return int(fItems.indexOf(Item)); }
    const QList<TCustomQozData *> &Items() const { return fItems; }
    // The value of a role of an item's row in a column; an invalid value
    // leaves the list's own (the description and the path).
    std::function<QVariant(TCustomQozData *, int, int)> RowRole;

private:
    QList<TCustomQozData *> fItems;
};

class TMainPopups : public QObject
{
    Q_OBJECT
public:
    // What the find box needs of the main window.
    struct TPorts
    {
        std::function<TCustomQozData *()> MainFile;
        // The folder of the focused node of the active tree (or null).
        std::function<TCustomQozData *()> SelectedFolder;
        std::function<void(TCustomQozData *)> SelectDataNode;
        // The result list replaces the trees (true) or gives way to them.
        std::function<void(bool)> ShowList;
        std::function<void()> SaveCurrentData;
        // The frame shows the item chosen in the result list.
        std::function<void(TCustomQozData *)> ShowItem;
        std::function<void(const QString &)> SetHighlightText;
        std::function<QString(int)> Text; // language texts by id
        std::function<void(const QString &)> Log;
        // The stored search fields changed ("Search"/"SearchWhere").
        std::function<void(const QString &)> StoreSearchWhere;
        std::function<int()> MinCharSearch;
        std::function<int()> SearchThresold;
        // The item the window shows (the result list starts on it).
        std::function<TCustomQozData *()> LastSelected;
        // The look of a result row as the trees show its item (may be empty).
        std::function<QVariant(TCustomQozData *, int, int)> RowRole;
        // Ctrl and a click on the search button: the find-and-replace window.
        std::function<void()> FindRepActExecute;
    };

    explicit TMainPopups(QWidget *Parent, TPorts Ports);
    ~TMainPopups() override;

    QWidget *SearchBar = nullptr;
    TSearchEdit *FindEdit = nullptr;
    QLabel *SearchInfoLbl = nullptr;
    QLabel *SearchBubble = nullptr;
    QMenu *SearchPopup = nullptr;
    // The find box's info button opens it: one entry per field in which the
    // background counts found matches, checked while the field is searched;
    // a click adds the field to the search (or takes it out again).
    QMenu *ExtraSearchPopup = nullptr;
    QAction *DescCheck = nullptr, *AutoCheck = nullptr, *TagsCheck = nullptr,
            *CommentsCheck = nullptr, *TextCheck = nullptr, *ShortCheck = nullptr;
    QAction *CaseCheck = nullptr, *WordCheck = nullptr, *ExactCheck = nullptr,
            *RegExCheck = nullptr, *ClbCheck = nullptr, *SelCheck = nullptr;
    QTreeView *ListTree = nullptr;
    TSearchResultModel *ListModel = nullptr;
    QTimer SearchDelayTimer, SearchFocusTimer;

    TQozSearchTypes CurrentSearchType = SearchTypeBit(1);
    bool CurrentSearchCase = false, CurrentWholeWords = false, CurrentExact = false,
         CurrentRegEx = false, CurrentSearchClb = false, CurrentSearchSel = false;
    bool fCurrentFindAll = false;
    bool fCustomSearchMode = false;
    // The options a SearchFor command replaced, given back when the list
    // view is left unless the user changed options meanwhile.
    bool SearchOptionsModified = false;
    TQozSearchTypes PrevSearchType = SearchTypeBit(1);
    bool PrevSearchCase = false, PrevWholeWords = false, PrevExact = false;
    bool ListVisible() const { return fListShown; }
    // While the list shows: the row of AData is selected and its item shown
    // (nothing when no row shows it); false when the list is not shown.
    bool SelectListNode(TCustomQozData *AData);
    // While the list shows: its selection is cleared and the detail area
    // shows nothing; false when the list is not shown.
    bool FocusVisibleList();

    // Process-wide values of the find box.
    static TQozSearchTypes ExtraSearchTypes, TagSearchFlag, BackgroundFoundTypes;
    static int BackgroundFoundCount;

    void SearchDelayTimerTimer();
    void FindEditChange();
    void FindClearBtnClick();
    void HotkeyFindEditEnter();
    void FindEditExit();
    // Up, Down, Page Up and Page Down go on to the result list.
    void FindEditKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // A field's item of the options menu was clicked (its mark already
    // inverted): a text field excludes the hotkey.
    void DescCheckClick(QAction *Item);
    // "Hotkey" was clicked: it excludes description, phrase text and autotext.
    void ShortCheckClick();
    // One of the matching options was clicked.
    void CaseCheckClick();
    // Rebuilds CurrentSearchType and the options' enabled states from the
    // items, follows the hotkey field with the box's hotkey mode, stores the
    // field choice and searches again when the box holds a search.
    void UpdateSearchView();
    // Leaving the list view: the options before a SearchFor command return.
    void RestorePrevSearchOptions();
    // A double click or Enter in the result list: the trees come back with
    // the list's current item selected.
    void ListTreeDblClick();
    void SearchForDescription(const QString &S);
    void SearchForAutotext(const QString &S);
    void SearchForTag(const QString &S);
    // Drops on the find box: only a tag chip is taken, and searched for as a tag.
    void FindEditDragOver(QDragMoveEvent *E);
    void FindEditDragDrop(QDropEvent *E);
    void SearchBubbleClose();
    void SearchInfoLblAnchorClick(const QString &Anchor, Qt::KeyboardModifiers Mods);
    void SearchFocusTimerTimer();
    void ExtraSearchPopupPopup();
    void ExtraSearchItemClick(int Field);
    // A background count; Stop answers whether the thread should end.
    void BackgroundSearchCallback(TCustomQozData *InFile, const QString &SearchID,
                                  TSearchType SearchType, int Count, bool &Stop);
    void UpdateSearchInfoLbl();
    // The result-count balloon's text for Count results.
    QString SearchBubbleText(int Count) const;
    // The rows of the result list: links through their targets, each item
    // once, in compare-path order ignoring case.
    static QList<TCustomQozData *> SearchListItems(const std::vector<TCustomQozData *> &Found);
    // Leaves search mode: the trees come back, the results go.
    void ClearSearchSel();
    // The results of the last search come back in place of the trees when
    // it found more than one item; false when there is nothing to show.
    bool ShowLastResults();
    // The stored field choice: each non-zero digit position checks its
    // field; other text checks only the description.
    void ApplySearchWhere(const QString &Stored);
    QString SearchWhereText() const;
    // An item is freed: the results and the search forget it.
    void NodeFreed(TCustomQozData *Node);
    void SetQueryLanguageEnabled(bool On) { SearchState().QueryLanguageEnabled = On; }

    // Counts, in the background, the matches of the fields not searched:
    // one count per phrase file (and the clipboard cache when included).
    void ProcBackgroundSearch(const QString &ASearchString, TQozSearchTypes ASearchTypes,
                              bool ACaseSensitive, bool AExactMatch, bool AMustStart);
    // Starts the count of Fields in one file (a file without a database
    // counts nothing).
    std::function<void(TCustomQozData *InFile, const QString &SearchID, const QString &Text,
                       TQozSearchTypes Fields, bool CaseSensitive, bool ExactMatch,
                       bool MustStart)>
        StartBackgroundCount;

    // Running count threads (tests look at them).
    int SearchThreadCount() const { return int(fThreads.size()); }
    void StopSearchThreads();

private:
    struct TRunningCount
    {
        TCustomQozData *File; // identity only; the thread never reads it
        std::unique_ptr<TBackgroundSearchThread> Thread;
    };
    void StartCount(TCustomQozData *InFile, const QString &SearchID, const QString &Text,
                    TQozSearchTypes Fields, bool CaseSensitive, bool ExactMatch, bool MustStart);
    void SetFindAll(bool Value, int Count);
    void ShowResults();
    void FieldsToState();
    bool eventFilter(QObject *Watched, QEvent *E) override;
    QAction *FieldItem(int Field) const;
    QString FieldName(int Field) const;
    void ListCurrentChanged();
    void SearchForField(int Field, const QString &S);
    TPorts fPorts;
    bool fListShown = false;
    bool fUpdatingFields = false;
    std::vector<TRunningCount> fThreads;
};

} // namespace bvx
