// The find box of the main window, its options menu, the result list, the
// count bubble and the info label of background counts.
#include "popupmenu/find_box.h"

#include "database/db_connection.h"
#include "expansion/event_monitor.h"
#include "popupmenu/background_search.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "ui/input_dialogs.h"
#include "ui/search_edit.h"
#include "ui/tag_view.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTreeView>
#include <QUuid>

#include <algorithm>

namespace bvx
{

// Fields added to the current search from the info label or its menu. A non-zero mask also tells
// SearchDelayTimerTimer that the same search is being widened, not replaced.
TQozSearchTypes TMainPopups::ExtraSearchTypes = 0;
// Holds the bit of field 3 while the query starts with #, so tags are searched even when their
// menu item is unchecked.
TQozSearchTypes TMainPopups::TagSearchFlag = 0;
// Fields in which background counts found hits, as a bit mask; the count below is the sum over
// files and fields. ProcBackgroundSearch resets both.
TQozSearchTypes TMainPopups::BackgroundFoundTypes = 0;
int TMainPopups::BackgroundFoundCount = 0;

// ---------------------------------------------------------------- result list

int TSearchResultModel::rowCount(const QModelIndex &Parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return Parent.isValid() ? 0 : int(fItems.size());
}

int TSearchResultModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 2;
}

QVariant TSearchResultModel::data(const QModelIndex &Index, int Role) const
{
    // value() gives null for a row outside the list, such as -1 from an invalid index.
    TCustomQozData *d = fItems.value(Index.row());
    if (!d)
        return {};
    // The RowRole hook is asked first and can replace the result for any role; an invalid variant
    // falls through to the defaults below.
    if (RowRole) {
        const QVariant v = RowRole(d, Index.column(), Role);
        if (v.isValid())
            return v;
    }
    if (Role != Qt::DisplayRole)
        return {};
    if (Index.column() == 0)
        return d->NonEmptyDescription();
    return d->GetDataPath(QStringLiteral(" \u00bb "), false);
}

QVariant TSearchResultModel::headerData(int Section, Qt::Orientation O, int Role) const
{
    if (O != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    return Section == 0 ? QStringLiteral("Description") : QStringLiteral("Folder");
}

void TSearchResultModel::SetItems(const QList<TCustomQozData *> &Items)
{
    // A reset makes the view forget its current row, so whoever fills the list has to choose one
    // again, as ShowResults does.
    beginResetModel();
    fItems = Items;
    endResetModel();
}

void TSearchResultModel::RemoveItem(TCustomQozData *Item)
{
    // RowOf is negative for an item that is not listed; NodeFreed relies on that, as it passes any
    // node that goes away.
    const int row = RowOf(Item);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    fItems.removeAt(row);
    endRemoveRows();
}

// ---------------------------------------------------------------- find box

namespace
{

// The fields in the order of the options menu and of the info label.
constexpr int kLabelOrder[] = {1, 5, 2, 3, 4};
// Text ids of the fields' names.
int FieldTextId(int Field)
{
    // Field 6 has no entry here and yields 0, which makes FieldName use the caption of the menu
    // item.
    switch (Field) {
    case 1: return 2;
    case 5: return 3;
    case 2: return 4;
    case 3: return 6;
    case 4: return 7;
    default: return 0;
    }
}

} // namespace

TMainPopups::TMainPopups(QWidget *Parent, TPorts Ports) : QObject(Parent), fPorts(std::move(Ports))
{
    SearchBar = new QWidget(Parent);
    SearchBar->setObjectName(QStringLiteral("SearchBar"));
    auto *bar = new QHBoxLayout(SearchBar);
    bar->setContentsMargins(4, 2, 4, 2);
    FindEdit = new TSearchEdit(SearchBar);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->SetSearchHint(fPorts.Text ? fPorts.Text(2950) : QString());
    if (FindEdit->SearchHint().isEmpty() || FindEdit->SearchHint().startsWith(u'T'))
        FindEdit->SetSearchHint(QStringLiteral("Search"));
    FindEdit->setMinimumWidth(220);
    bar->addWidget(FindEdit, 1);
    SearchInfoLbl = new QLabel(SearchBar);
    SearchInfoLbl->setObjectName(QStringLiteral("SearchInfoLbl"));
    SearchInfoLbl->setTextFormat(Qt::RichText);
    SearchInfoLbl->hide();
    bar->addWidget(SearchInfoLbl);
    SearchBubble = new QLabel(Parent);
    SearchBubble->setObjectName(QStringLiteral("SearchBubble"));
    SearchBubble->setFrameShape(QFrame::Box);
    SearchBubble->setAutoFillBackground(true);
    SearchBubble->setMargin(4);
    SearchBubble->hide();

    SearchPopup = new QMenu(Parent);
    auto add = [this](const QString &Text) {
        QAction *a = SearchPopup->addAction(Text);
        a->setCheckable(true);
        return a;
    };
    DescCheck = add(QStringLiteral("Description"));
    TextCheck = add(QStringLiteral("Phrase text"));
    AutoCheck = add(QStringLiteral("Autotext"));
    TagsCheck = add(QStringLiteral("Tags"));
    CommentsCheck = add(QStringLiteral("Comments"));
    ShortCheck = add(QStringLiteral("Hotkey"));
    SearchPopup->addSeparator();
    CaseCheck = add(QStringLiteral("Match case"));
    WordCheck = add(QStringLiteral("Match whole word"));
    ExactCheck = add(QStringLiteral("Exact"));
    RegExCheck = add(QStringLiteral("RegEx"));
    SearchPopup->addSeparator();
    ClbCheck = add(QStringLiteral("Include Clipboard Cache"));
    SelCheck = add(QStringLiteral("Search in selected folder only"));
    DescCheck->setChecked(true);
    // QAction::triggered comes from a user's choice and not from setChecked, so code that sets the
    // check marks starts no search by itself.
    for (QAction *a : {DescCheck, TextCheck, AutoCheck, TagsCheck, CommentsCheck})
        connect(a, &QAction::triggered, this, [this, a] { DescCheckClick(a); });
    connect(ShortCheck, &QAction::triggered, this, [this] { ShortCheckClick(); });
    for (QAction *a : {CaseCheck, WordCheck, ExactCheck, RegExCheck})
        connect(a, &QAction::triggered, this, [this] { CaseCheckClick(); });
    for (QAction *a : {ClbCheck, SelCheck})
        connect(a, &QAction::triggered, this, [this] { SearchDelayTimerTimer(); });

    ExtraSearchPopup = new QMenu(Parent);
    ExtraSearchPopup->setObjectName(QStringLiteral("ExtraSearchPopup"));
    for (int f : kLabelOrder) {
        QAction *a = ExtraSearchPopup->addAction(FieldName(f));
        // ExtraSearchPopupPopup subtracts 4380 again to get the field back, so the two places must
        // agree: field 5 is stored as 4385.
        a->setCheckable(true);
        // The field is the entry's number above 4380.
        a->setData(4380 + f);
        connect(a, &QAction::triggered, this, [this, f] { ExtraSearchItemClick(f); });
    }
    connect(ExtraSearchPopup, &QMenu::aboutToShow, this, [this] { ExtraSearchPopupPopup(); });

    ListTree = new QTreeView(Parent);
    ListTree->setObjectName(QStringLiteral("ListTree"));
    ListModel = new TSearchResultModel(ListTree);
    ListModel->RowRole = fPorts.RowRole;
    ListTree->setModel(ListModel);
    ListTree->setRootIsDecorated(false);
    ListTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListTree->setUniformRowHeights(true);
    ListTree->header()->setStretchLastSection(true);
    ListTree->hide();
    // selectionModel() belongs to the model set above; connecting before setModel would attach to
    // nothing useful.
    connect(ListTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ListCurrentChanged(); });
    connect(ListTree, &QAbstractItemView::doubleClicked, this, [this] { ListTreeDblClick(); });
    ListTree->installEventFilter(this);
    FindEdit->Edit->installEventFilter(this);

    // Single shot and restarted by each change, so a search runs one second after the last
    // keystroke rather than once per keystroke.
    SearchDelayTimer.setInterval(1000);
    SearchDelayTimer.setSingleShot(true);
    SearchFocusTimer.setInterval(100);
    SearchFocusTimer.setSingleShot(true);
    connect(&SearchDelayTimer, &QTimer::timeout, this, [this] { SearchDelayTimerTimer(); });
    connect(&SearchFocusTimer, &QTimer::timeout, this, [this] { SearchFocusTimerTimer(); });
    connect(SearchInfoLbl, &QLabel::linkActivated, this, [this](const QString &A) {
        SearchInfoLblAnchorClick(A, QApplication::keyboardModifiers());
    });
    FindEdit->OnChange = [this] { FindEditChange(); };
    FindEdit->OnEnter = [this] { HotkeyFindEditEnter(); };
    FindEdit->OnExit = [this] { FindEditExit(); };
    FindEdit->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers M) { FindEditKeyDown(Key, M); };
    // The order of the tests matters. The info button wins over the modifiers, then Ctrl alone on
    // another button runs the find and replace action (Ctrl+Shift does not match), and only then
    // do the search and cancel buttons get their plain meaning. A right click on cancel opens the
    // options; other clicks on it clear the search.
    FindEdit->OnSearchButtonMouseUp = [this](TSearchButton B, Qt::MouseButton Btn,
                                             Qt::KeyboardModifiers Mods, QPoint At, bool &Handled) {
        if (FindEdit->EditorReadOnly())
            return;
        if (B == sbtnInfo) {
            Handled = true;
            ExtraSearchPopup->popup(FindEdit->mapToGlobal(At));
        } else if ((Mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                            Qt::MetaModifier)) == Qt::ControlModifier) {
            Handled = true;
            if (fPorts.FindRepActExecute)
                fPorts.FindRepActExecute();
        } else if (B == sbtnSearch || (B == sbtnCancel && Btn == Qt::RightButton)) {
            Handled = true;
            SearchPopup->popup(FindEdit->mapToGlobal(At));
        } else if (B == sbtnCancel) {
            Handled = true;
            FindClearBtnClick();
        }
    };
    // Only Description is checked at this point, so the chosen fields start as the bit of field 1.
    FieldsToState();
    // ProcBackgroundSearch starts counts through this function object and skips them when it is
    // empty.
    StartBackgroundCount = [this](TCustomQozData *F, const QString &Id, const QString &Text,
                                  TQozSearchTypes Fields, bool C, bool E, bool M) {
        StartCount(F, Id, Text, Fields, C, E, M);
    };
}

TMainPopups::~TMainPopups()
{
    // Comes first: the running counts hold callbacks that use this object.
    StopSearchThreads();
    // The edit is a child of Parent's widgets and can outlive this object, so its change handler
    // must no longer lead back here.
    if (FindEdit)
        FindEdit->OnChange = nullptr;
    ResetSearch();
    // The search state is not owned by this object and stays after it, so its node pointers are
    // cleared.
    SearchState().SearchRoot = SearchState().SearchStart = nullptr;
}

// Maps a field number to its menu item. The numbers do not follow the menu order: Phrase text is
// second in the menu but field 5. Outside 1 to 6 the result is null, which FieldName checks for.
QAction *TMainPopups::FieldItem(int Field) const
{
    switch (Field) {
    case 1: return DescCheck;
    case 2: return AutoCheck;
    case 3: return TagsCheck;
    case 4: return CommentsCheck;
    case 5: return TextCheck;
    case 6: return ShortCheck;
    default: return nullptr;
    }
}

QString TMainPopups::FieldName(int Field) const
{
    const int id = FieldTextId(Field);
    QString s = fPorts.Text && id ? fPorts.Text(id) : QString();
    // A text that is absent comes back empty or as T and its id, such as T2 for field 1; the menu
    // caption is used then. A field with no item gives an empty name.
    if (s.isEmpty() || s == QStringLiteral("T%1").arg(id))
        s = FieldItem(Field) ? FieldItem(Field)->text() : QString();
    return s;
}

void TMainPopups::FieldsToState()
{
    // With Description and Tags checked the result has bits 1 and 3. If Hotkey is checked too, it
    // has bits 6 and 3.
    TQozSearchTypes t = 0;
    for (int f : {1, 2, 5})
        if (FieldItem(f)->isChecked())
            t |= SearchTypeBit(f);
    // The hotkey field replaces the text fields; tags and comments add to it.
    if (ShortCheck->isChecked())
        t = SearchTypeBit(6);
    for (int f : {3, 4})
        if (FieldItem(f)->isChecked())
            t |= SearchTypeBit(f);
    CurrentSearchType = t;
}

// Returning true consumes the event. The drag and drop events of the edit end here, so the edit's
// own drop handling does not insert text.
bool TMainPopups::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == ListTree && E->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(E)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListTreeDblClick();
            return true;
        }
    }
    if (FindEdit && Watched == FindEdit->Edit) {
        switch (E->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            FindEditDragOver(static_cast<QDragMoveEvent *>(E));
            return true;
        case QEvent::Drop:
            FindEditDragDrop(static_cast<QDropEvent *>(E));
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, E);
}

void TMainPopups::ListTreeDblClick()
{
    // Read before the list is emptied below, since the current index is lost with the rows.
    TCustomQozData *d = ListModel->Item(ListTree->currentIndex().row());
    if (!fListShown)
        return;
    // The trees come back in place of the list, which is emptied.
    fListShown = false;
    SetFindAll(false, 0);
    ListModel->SetItems({});
    if (fPorts.ShowList)
        fPorts.ShowList(false);
    // Done even when no item is current, so options set for a one-off search by SearchForField do
    // not outlive its result list.
    RestorePrevSearchOptions();
    if (!d)
        return;
    if (fPorts.Log)
        fPorts.Log(QStringLiteral("Search result opened: ") + d->GetDataPath(QStringLiteral("/"), false) +
                   u'/' + d->NonEmptyDescription());
    // Last, after ShowList(false) has brought back the trees in which the node is selected.
    if (fPorts.SelectDataNode)
        fPorts.SelectDataNode(d);
}

void TMainPopups::FindEditChange()
{
    SearchDelayTimer.stop();
    SearchDelayTimer.start();
    // Makes the next run a new search: it gets a new id, and counts still running for the old id
    // are told to stop when they report.
    ExtraSearchTypes = 0;
    TagSearchFlag = 0;
}

void TMainPopups::HotkeyFindEditEnter()
{
    // Coming back to the edit repeats a search only when there is something to search for and its
    // list is not on screen.
    if ((!FindEdit->Text().isEmpty() || FindEdit->Hotkey()) && !fListShown)
        SearchDelayTimer.start();
}

void TMainPopups::FindEditExit() {}

void TMainPopups::FindClearBtnClick()
{
    if (FindEdit->Text().isEmpty() && !FindEdit->Hotkey())
        return;
    FindEdit->SetText(QString());
    FindEdit->SetHotkey(0);
    // Runs at once instead of after the delay; with neither text nor hotkey it drops the results
    // and closes the list.
    SearchDelayTimerTimer();
}

// Passes the movement keys on to the result list while the focus stays in the edit, so the user
// can type and browse together. Key arrives either as a Qt key or as one of the codes 38, 40, 33
// and 34.
void TMainPopups::FindEditKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (!fListShown)
        return;
    int qtKey = 0;
    switch (Key) {
    case Qt::Key_Up: case 38: qtKey = Qt::Key_Up; break;
    case Qt::Key_Down: case 40: qtKey = Qt::Key_Down; break;
    case Qt::Key_PageUp: case 33: qtKey = Qt::Key_PageUp; break;
    case Qt::Key_PageDown: case 34: qtKey = Qt::Key_PageDown; break;
    // Enter opens the list's current item, as it does in the list.
    case Qt::Key_Return: case Qt::Key_Enter:
        // With no current row there is nothing to open, so Enter is left to the edit.
        if (!ListTree->currentIndex().isValid())
            return;
        qtKey = Key;
        break;
    default: return;
    }
    // sendEvent is synchronous, which allows events on the stack. An Enter press reaches
    // eventFilter and opens the item there.
    QKeyEvent press(QEvent::KeyPress, qtKey, Shift);
    QApplication::sendEvent(ListTree, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Shift);
    QApplication::sendEvent(ListTree, &release);
    // Zero tells the caller that the key has been used up; on the early returns above it is left
    // as it was.
    Key = 0;
}

bool TMainPopups::ShowLastResults()
{
    // The found items stay in the search state when ListTreeDblClick empties the model, so the
    // list can be built again. Fewer than two results never had a list.
    if (fListShown || SearchState().ResultSet.size() < 2)
        return false;
    // fCurrentFindAll is off once ListTreeDblClick has opened an item, so ShowResults then shows
    // no bubble and starts no focus timer, and the list keeps the focus given below.
    ShowResults();
    ListTree->setFocus();
    if (fPorts.Log)
        fPorts.Log(QStringLiteral("Result list shown again: %1 items").arg(ListModel->rowCount()));
    return true;
}

void TMainPopups::ClearSearchSel()
{
    ResetSearch();
    SetFindAll(false, 0);
    ListModel->SetItems({});
    // ShowList is called only when the state changes; a list that is already hidden is not hidden
    // again.
    if (fListShown) {
        fListShown = false;
        if (fPorts.ShowList)
            fPorts.ShowList(false);
    }
}

QString TMainPopups::SearchBubbleText(int Count) const
{
    // The fields searched: the chosen ones, those added from the info label
    // and those the query names.
    const TQozSearchTypes fields = ExtraSearchTypes | CurrentSearchType | TagSearchFlag;
    QStringList names;
    // The hotkey field stands alone in the text, even when tags or comments are searched with it.
    if (fields & SearchTypeBit(6)) {
        names << (fPorts.Text && !fPorts.Text(1).isEmpty() ? fPorts.Text(1) : ShortCheck->text());
    } else {
        for (int f : kLabelOrder)
            if (fields & SearchTypeBit(f))
                names << FieldName(f);
    }
    QString text = fPorts.Text ? fPorts.Text(2945) : QString();
    // The text may use either %d and %s or %1 and %2; one without a place for the number is
    // replaced as a whole.
    if (!text.contains(QLatin1String("%d")) && !text.contains(QLatin1String("%1")))
        text = QStringLiteral("%1 items found in %2");
    // Both styles become %1 and %2, so arg() can fill them: 12 hits in the description give "12
    // items found in Description" with the default text.
    text.replace(QLatin1String("%d"), QLatin1String("%1")).replace(QLatin1String("%s"), QLatin1String("%2"));
    return text.arg(Count).arg(JoinStrings(names, QStringLiteral(", "), LastItemSeparator));
}

// Prepares the bubble's text and size but does not show it. ShowResults does that, because the
// position depends on the visible list.
void TMainPopups::SetFindAll(bool Value, int Count)
{
    fCurrentFindAll = Value;
    if (!Value) {
        SearchBubble->hide();
        return;
    }
    SearchBubble->setText(SearchBubbleText(Count));
    SearchBubble->adjustSize();
}

QList<TCustomQozData *> TMainPopups::SearchListItems(const std::vector<TCustomQozData *> &Found)
{
    QList<TCustomQozData *> items;
    QSet<TCustomQozData *> seen;
    for (TCustomQozData *d : Found) {
        // A link is listed through its target, once.
        TCustomQozData *target = d->IsLink() && d->CachedLinkData() ? d->CachedLinkData() : d;
        if (!seen.contains(target)) {
            seen.insert(target);
            items << target;
        }
    }
    // By compare path, ignoring case; keys taken once.
    std::vector<std::pair<QString, TCustomQozData *>> keyed;
    keyed.reserve(size_t(items.size()));
    for (TCustomQozData *d : items)
        keyed.emplace_back(d->GetComparePath(), d);
    // Stable, so items whose paths differ only in case keep the order in which they were found.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &A, const auto &B) {
        return QString::compare(A.first, B.first, Qt::CaseInsensitive) < 0;
    });
    items.clear();
    for (const auto &k : keyed)
        items << k.second;
    return items;
}

void TMainPopups::ShowResults()
{
    // The item shown before stays selected when it is among the results,
    // else the first result is.
    TCustomQozData *anchor = fPorts.LastSelected ? fPorts.LastSelected() : nullptr;
    ListModel->SetItems(SearchListItems(SearchState().ResultList));
    if (!fListShown) {
        fListShown = true;
        if (fPorts.ShowList)
            fPorts.ShowList(true);
    }
    if (ListModel->rowCount() > 0) {
        // RowOf is negative when the anchor is not among the results; max turns that into row 0.
        const int row = std::max(0, ListModel->RowOf(anchor));
        ListTree->selectionModel()->setCurrentIndex(ListModel->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The list must be visible for its size to mean anything here. With a list 400 wide and a
    // bubble 150 wide, x is 400 - 150 - 8 = 242; in a list that is too narrow it is 0.
    if (fCurrentFindAll && ListTree->isVisible()) {
        // The bubble sits at the bottom of the list, above its rows.
        QWidget *host = SearchBubble->parentWidget();
        const QPoint at = ListTree->mapTo(
            host, QPoint(std::max(0, ListTree->width() - SearchBubble->width() - 8),
                         std::max(0, ListTree->height() - SearchBubble->height() - 8)));
        SearchBubble->move(at);
        SearchBubble->show();
        SearchBubble->raise();
        if (fPorts.Log)
            fPorts.Log(QStringLiteral("Search bubble: ") + SearchBubble->text());
        // Returns the focus to the edit shortly after the list has appeared, so typing can go on.
        SearchFocusTimer.start();
    }
}

// Runs the search, whether the delay has passed or a caller wants it now. It chooses the root and
// the mode, searches, then shows a list for several hits or selects the node for one or none, and
// finally updates the edit and the highlighting.
void TMainPopups::SearchDelayTimerTimer()
{
    // Also called directly, when the timer may still be pending; without this the same search
    // would run a second time.
    SearchDelayTimer.stop();
    if (fPorts.SaveCurrentData)
        fPorts.SaveCurrentData();
    TSearchState &st = SearchState();
    // A widened search keeps its id, so background counts still on their way are accepted and the
    // info label stays.
    if (ExtraSearchTypes == 0) {
        st.CurrentSearchID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        SearchInfoLbl->hide();
        FindEdit->SetShowInfoButton(false);
    }
    const QString text = FindEdit->Text();
    if (text.isEmpty() && !FindEdit->HotkeyMode())
        fCustomSearchMode = false;
    FieldsToState();
    // In this mode the results already in the search state are shown and no search is run.
    // Emptying the text ends the mode, and so does an empty result set.
    if (fCustomSearchMode) {
        if (!st.ResultSet.empty()) {
            SetFindAll(true, int(st.ResultSet.size()));
            ShowResults();
        } else {
            fCustomSearchMode = false;
            ClearSearchSel();
        }
        return;
    }
    CurrentSearchClb = ClbCheck->isChecked();
    CurrentSearchSel = SelCheck->isChecked();
    TCustomQozData *main = fPorts.MainFile ? fPorts.MainFile() : nullptr;
    TCustomQozData *root = main;
    // Without a selected folder the search falls back to the whole main file.
    if (CurrentSearchSel && fPorts.SelectedFolder)
        if (TCustomQozData *f = fPorts.SelectedFolder())
            root = f;
    bool searched = false, found = false;
    if (!root) {
        ClearSearchSel();
    } else if (FindEdit->HotkeyMode()) {
        // The text options have no meaning for a key combination, so they are switched off for
        // this search.
        CurrentSearchCase = CurrentWholeWords = CurrentExact = CurrentRegEx = false;
        if (FindEdit->Hotkey()) {
            searched = true;
            found = StartSearch(QString(), FindEdit->Hotkey(), root, CurrentSearchType,
                                CurrentSearchClb, CurrentSearchSel, false, false, false, false,
                                false, true, true, false);
        } else {
            ClearSearchSel();
        }
    } else {
        CurrentSearchCase = CaseCheck->isChecked();
        CurrentWholeWords = WordCheck->isChecked();
        CurrentExact = ExactCheck->isChecked();
        CurrentRegEx = RegExCheck->isChecked();
        const int minChars = fPorts.MinCharSearch ? fPorts.MinCharSearch() : 1;
        const int threshold = fPorts.SearchThresold ? fPorts.SearchThresold() : 100;
        const int total = main && main->IsFolder() ? main->AsFolder()->TotalCount() : 0;
        // Short texts are held back only in large collections. With a minimum of 3 and a threshold
        // of 100, "ab" is searched among 80 items; among 5000 it is not, and the old results are
        // cleared.
        if (!text.isEmpty() && (text.size() >= minChars || total <= threshold)) {
            TagSearchFlag = text.startsWith(u'#') ? SearchTypeBit(3) : 0;
            searched = true;
            found = StartSearch(text, 0, root, ExtraSearchTypes | CurrentSearchType | TagSearchFlag,
                                CurrentSearchClb, CurrentSearchSel, CurrentRegEx, CurrentWholeWords,
                                CurrentSearchCase, CurrentExact, false, true, true, false);
            // Only texts that found something enter the history.
            if (found)
                FindEdit->AddHistory();
        } else {
            ClearSearchSel();
        }
    }
    if (searched) {
        const int count = int(st.ResultSet.size());
        // One hit needs no list: the flag is set from two results on.
        SetFindAll(count > 1, count);
        if (fPorts.Log)
            fPorts.Log(QStringLiteral("Search: \"%1\" found %2").arg(text).arg(count));
        if (!fCurrentFindAll) {
            if (fListShown) {
                fListShown = false;
                ListModel->SetItems({});
                if (fPorts.ShowList)
                    fPorts.ShowList(false);
            }
            if (fPorts.SelectDataNode)
                fPorts.SelectDataNode(st.CurrentData);
        } else {
            ShowResults();
        }
        // Only for a new text search. ProcBackgroundSearch resets ExtraSearchTypes, so calling it
        // for a widened search would throw away the fields just added.
        if (!FindEdit->HotkeyMode() && ExtraSearchTypes == 0)
            ProcBackgroundSearch(text, TagSearchFlag | CurrentSearchType, CurrentSearchCase,
                                 CurrentExact, false);
    }
    // When nothing was searched the edit is told that there are results, so an empty or too short
    // text does not look like a failed search.
    FindEdit->SetHasResults(!searched || found);
    st.HighlightText = found ? text : QString();
    if (fPorts.SetHighlightText)
        fPorts.SetHighlightText(st.HighlightText);
}

// The result tells whether the list is on screen, not whether the item is in it: an item that is
// not listed changes nothing and still gives true.
bool TMainPopups::SelectListNode(TCustomQozData *AData)
{
    if (!fListShown)
        return false;
    const int row = ListModel->RowOf(AData);
    if (row >= 0) {
        const QModelIndex index = ListModel->index(row, 0);
        ListTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        ListTree->scrollTo(index);
        // The row may have been current already: the item is shown anyway.
        if (fPorts.ShowItem)
            fPorts.ShowItem(AData);
    }
    return true;
}

bool TMainPopups::FocusVisibleList()
{
    if (!fListShown)
        return false;
    // Clearing the current row does not blank the display, since ListCurrentChanged ignores a
    // missing item; the explicit null below does.
    ListTree->selectionModel()->clear();
    if (fPorts.ShowItem)
        fPorts.ShowItem(nullptr);
    return true;
}

void TMainPopups::ListCurrentChanged()
{
    TCustomQozData *d = ListModel->Item(ListTree->currentIndex().row());
    // The current row also becomes invalid when the list is emptied; the item on display then
    // stays.
    if (d && fPorts.ShowItem)
        fPorts.ShowItem(d);
}

void TMainPopups::DescCheckClick(QAction *Item)
{
    if (fUpdatingFields)
        return;
    // Hotkey cannot be combined with the text fields, and checking any field here, tags and
    // comments included, switches it off. Unchecking a field leaves it alone.
    if (Item && Item->isChecked())
        ShortCheck->setChecked(false);
    SearchOptionsModified = true;
    UpdateSearchView();
}

void TMainPopups::ShortCheckClick()
{
    if (fUpdatingFields)
        return;
    // Tags and Comments keep their marks, as FieldsToState adds them to the hotkey field.
    if (ShortCheck->isChecked())
        for (QAction *a : {DescCheck, TextCheck, AutoCheck})
            a->setChecked(false);
    SearchOptionsModified = true;
    UpdateSearchView();
}

void TMainPopups::CaseCheckClick()
{
    SearchOptionsModified = true;
    UpdateSearchView();
}

// Brings the edit, the state and the menu in line after the options changed, stores the choice and
// starts the delay for a new search if there is something to search for.
void TMainPopups::UpdateSearchView()
{
    FindEdit->SetHotkeyMode(ShortCheck->isChecked());
    FieldsToState();
    // A search needs at least one field, so unchecking the last one brings Description back. This
    // happens before the choice is stored.
    if (!CurrentSearchType) {
        DescCheck->setChecked(true);
        CurrentSearchType = SearchTypeBit(1);
    }
    // False only when the hotkey is the sole field; with tags added the text options stay
    // available. A regular expression rules out whole word and exact.
    const bool text = CurrentSearchType != SearchTypeBit(6);
    CaseCheck->setEnabled(text);
    RegExCheck->setEnabled(text);
    WordCheck->setEnabled(text && !RegExCheck->isChecked());
    ExactCheck->setEnabled(text && !RegExCheck->isChecked());
    if (fPorts.StoreSearchWhere)
        fPorts.StoreSearchWhere(SearchWhereText());
    if (!FindEdit->Text().isEmpty() || FindEdit->Hotkey())
        FindEditChange();
}

void TMainPopups::RestorePrevSearchOptions()
{
    // Options the user has changed since SearchForField count as a deliberate choice and are not
    // overwritten.
    if (SearchOptionsModified)
        return;
    // While this is set, the handlers of the field items return at once, so the marks set below
    // are not taken for the user's clicks.
    fUpdatingFields = true;
    CurrentSearchType = PrevSearchType;
    if (PrevSearchType & SearchTypeBit(6)) {
        ShortCheck->setChecked(true);
        for (QAction *a : {DescCheck, TextCheck, AutoCheck})
            a->setChecked(false);
    } else {
        ShortCheck->setChecked(false);
        for (int f : {1, 5, 2, 3, 4})
            FieldItem(f)->setChecked(PrevSearchType & SearchTypeBit(f));
    }
    CaseCheck->setChecked(PrevSearchCase);
    WordCheck->setChecked(PrevWholeWords);
    ExactCheck->setChecked(PrevExact);
    fUpdatingFields = false;
}

void TMainPopups::ApplySearchWhere(const QString &Stored)
{
    fUpdatingFields = true;
    bool ok = false;
    const qint64 n = Stored.toLongLong(&ok);
    // A text that is not a number, or has only zeros, gives Description alone. "100010" checks
    // fields 1 and 5; fields beyond the end of a shorter text are unchecked.
    if (!ok || n == 0) {
        for (int f = 1; f <= 6; ++f)
            FieldItem(f)->setChecked(f == 1);
    } else {
        // Character k of the text stands for field k; a non-zero digit checks it.
        for (int f = 1; f <= 6; ++f)
            FieldItem(f)->setChecked(f <= Stored.size() && Stored.at(f - 1).isDigit() &&
                                     Stored.at(f - 1) != u'0');
    }
    fUpdatingFields = false;
    FieldsToState();
}

QString TMainPopups::SearchWhereText() const
{
    QString s;
    // Writes the form that ApplySearchWhere reads: Description and Tags give "101000".
    for (int f = 1; f <= 6; ++f)
        s += FieldItem(f)->isChecked() ? u'1' : u'0';
    return s;
}

// Searches one field for S with the other options out of the way. The user's choice is kept in the
// Prev members until RestorePrevSearchOptions; an empty S changes nothing.
void TMainPopups::SearchForField(int Field, const QString &S)
{
    if (S.isEmpty())
        return;
    // Must precede the changes below, or the temporary options would be the ones restored later.
    PrevSearchType = CurrentSearchType;
    PrevSearchCase = CaseCheck->isChecked();
    PrevWholeWords = WordCheck->isChecked();
    PrevExact = ExactCheck->isChecked();
    fUpdatingFields = true;
    for (int f : {1, 2, 3})
        FieldItem(f)->setChecked(f == Field);
    ShortCheck->setChecked(false);
    TextCheck->setChecked(false);
    CaseCheck->setChecked(false);
    ExactCheck->setChecked(false);
    // Only an autotext is looked for as a whole word.
    WordCheck->setChecked(Field == 2);
    fUpdatingFields = false;
    FindEdit->SetHotkeyMode(false);
    FindEdit->SetText(S);
    // Called after SetText, because it starts the search delay only when the edit has something in
    // it.
    UpdateSearchView();
    // These changes are not the user's; a flag left set would stop RestorePrevSearchOptions from
    // undoing them.
    SearchOptionsModified = false;
}

void TMainPopups::SearchForDescription(const QString &S) { SearchForField(1, S); }
void TMainPopups::SearchForAutotext(const QString &S) { SearchForField(2, S); }
void TMainPopups::SearchForTag(const QString &S) { SearchForField(3, S); }

void TMainPopups::FindEditDragOver(QDragMoveEvent *E)
{
    // Only drags that start in a tag view are taken; any other source is refused.
    if (qobject_cast<TTagView *>(E->source()))
        E->acceptProposedAction();
    else
        E->ignore();
}

void TMainPopups::FindEditDragDrop(QDropEvent *E)
{
    auto *view = qobject_cast<TTagView *>(E->source());
    if (!view) {
        E->ignore();
        return;
    }
    E->acceptProposedAction();
    // A negative index means that no tag is under the mouse, and the drop then starts no search.
    if (view->MouseOnTag() >= 0)
        SearchForTag(view->Tags().value(view->MouseOnTag()));
}

void TMainPopups::SearchBubbleClose()
{
    SearchState().HighlightText.clear();
    if (fPorts.SetHighlightText)
        fPorts.SetHighlightText(QString());
    FindEdit->SetText(QString());
    FindEdit->SetHotkey(0);
    SearchBubble->hide();
    FindEdit->SetFocus();
}

void TMainPopups::SearchInfoLblAnchorClick(const QString &Anchor, Qt::KeyboardModifiers Mods)
{
    bool ok = false;
    int field = Anchor.toInt(&ok);
    // The anchor is the field number that UpdateSearchInfoLbl wrote into the link; anything
    // unusable falls back to field 1.
    if (!ok || field < 1 || field > 6)
        field = 1;
    // A plain click adds the field to this search only. With Ctrl the field's menu item is
    // toggled, which changes the stored choice as well.
    if (!(Mods & Qt::ControlModifier)) {
        ExtraSearchTypes |= SearchTypeBit(field);
        // The background counts cover whole files, so the widened search must not be limited to a
        // folder, or it could miss the hits the label announces.
        SelCheck->setChecked(false);
    } else {
        // As if the field's item were clicked.
        QAction *item = FieldItem(field);
        item->setChecked(!item->isChecked());
        // setChecked does not emit triggered, so the handler is called by hand. With a text in the
        // edit it also clears the extra fields, which makes the run below a new search.
        if (field == 6)
            ShortCheckClick();
        else
            DescCheckClick(item);
    }
    UpdateSearchInfoLbl();
    SearchDelayTimerTimer();
}

void TMainPopups::ExtraSearchPopupPopup()
{
    const TQozSearchTypes chosen = ExtraSearchTypes | CurrentSearchType;
    for (QAction *a : ExtraSearchPopup->actions()) {
        // Undoes the offset given in the constructor: 4383 is field 3.
        const int field = a->data().toInt() - 4380;
        if (field < 1 || field > 5)
            continue;
        a->setText(FieldName(field));
        // Only fields with background hits are offered; the names are fetched anew on each
        // opening.
        a->setVisible(BackgroundFoundTypes & SearchTypeBit(field));
        a->setChecked(chosen & SearchTypeBit(field));
    }
}

void TMainPopups::ExtraSearchItemClick(int Field)
{
    if (Field < 1 || Field > 5)
        return;
    if (ExtraSearchTypes & SearchTypeBit(Field)) {
        // When the last added field is removed the mask is 0, so the run below counts as a new
        // search, with a new id and new background counts.
        ExtraSearchTypes &= TQozSearchTypes(~SearchTypeBit(Field));
    } else {
        // As the info label's link: the field joins the search over all files.
        ExtraSearchTypes |= SearchTypeBit(Field);
        SelCheck->setChecked(false);
    }
    UpdateSearchInfoLbl();
    SearchDelayTimerTimer();
}

void TMainPopups::SearchFocusTimerTimer()
{
    SearchFocusTimer.stop();
    FindEdit->SetFocus();
}

void TMainPopups::BackgroundSearchCallback(TCustomQozData *, const QString &SearchID,
                                           TSearchType SearchType, int Count, bool &Stop)
{
    // A count for an earlier search is dropped, and Stop ends the run that sent it.
    if (SearchID != SearchState().CurrentSearchID) {
        Stop = true;
        return;
    }
    BackgroundFoundTypes |= SearchTypeBit(SearchType);
    // Summed over files and fields, while the mask above notes a field once however many files
    // report it.
    BackgroundFoundCount += Count;
    UpdateSearchInfoLbl();
    SearchFocusTimer.start();
}

void TMainPopups::UpdateSearchInfoLbl()
{
    QStringList links;
    for (int f : kLabelOrder)
        if ((BackgroundFoundTypes & SearchTypeBit(f)) && !(ExtraSearchTypes & SearchTypeBit(f)))
            links << QStringLiteral("<a href=\"%1\">%2</a>").arg(f).arg(FieldName(f).toHtmlEscaped());
    // The info button offers the fields with hits while there are any.
    FindEdit->SetShowInfoButton(BackgroundFoundTypes != 0);
    if (links.isEmpty()) {
        SearchInfoLbl->hide();
        return;
    }
    QString text = fPorts.Text ? fPorts.Text(4380) : QString();
    if (!text.contains(QLatin1String("%s")))
        text = QStringLiteral("Also found in: %s");
    SearchInfoLbl->setText(text.replace(QLatin1String("%s"), links.join(QStringLiteral(", "))));
    SearchInfoLbl->show();
}

void TMainPopups::ProcBackgroundSearch(const QString &ASearchString, TQozSearchTypes ASearchTypes,
                                       bool ACaseSensitive, bool AExactMatch, bool AMustStart)
{
    ExtraSearchTypes = 0;
    BackgroundFoundTypes = 0;
    BackgroundFoundCount = 0;
    TQozSearchTypes fields = 0;
    // Takes the fields that were not searched: after a search in 1 and 3 these are 2, 4 and 5. The
    // hotkey field is outside the range and is not counted.
    for (int f = 1; f <= 5; ++f)
        if (!(ASearchTypes & SearchTypeBit(f)))
            fields |= SearchTypeBit(f);
    TCustomQozData *main = fPorts.MainFile ? fPorts.MainFile() : nullptr;
    if (!fields || !main || !main->IsFolder() || !StartBackgroundCount)
        return;
    // Also ends when no field is left, which happens after the first file if only autotext was to
    // be counted.
    for (TCustomQozData *f = main->AsFolder()->FirstChild(); f && fields; f = f->NextData()) {
        const bool ordinary = f->DataType() == dtFile;
        auto *file = dynamic_cast<TCustomQozFile *>(f);
        const bool clipboard = f->DataType() == dtExtendedFile && file && file->ExType() == 0;
        // The clipboard file takes part only when the search itself included it.
        if (!ordinary && !(clipboard && CurrentSearchClb))
            continue;
        StartBackgroundCount(f, SearchState().CurrentSearchID, ASearchString, fields,
                             ACaseSensitive, AExactMatch, AMustStart);
        // The trigger registry spans every file: autotexts are counted once.
        fields &= ~SearchTypeBit(2);
    }
}

void TMainPopups::StopSearchThreads()
{
    fThreads.clear(); // each stops and joins
}

void TMainPopups::StartCount(TCustomQozData *InFile, const QString &SearchID, const QString &,
                             TQozSearchTypes Fields, bool CaseSensitive, bool, bool)
{
    // Finished counts are removed here, when new ones start; a finished thread joins without a
    // noticeable wait.
    std::erase_if(fThreads, [](const TRunningCount &R) { return R.Thread->Finished(); });
    auto *file = dynamic_cast<TCustomQozFile *>(InFile);
    TDBQuery *q = file ? file->Query() : nullptr;
    // A file without a database counts nothing.
    if (!q || !q->Connection())
        return;
    const bool firebird = q->DriverType() == dtFirebird;
    std::vector<TBackgroundSearchThread::TCount> counts = TBackgroundSearchThread::BuildCounts(
        Fields, InFile->CurrentLevelID(), CaseSensitive, firebird);
    const bool autotext = Fields & SearchTypeBit(2);
    // Autotext alone is reason enough to start, even without a database statement.
    if (counts.empty() && !autotext)
        return;
    // Runs on this object's thread. The file is identified by its GUID, so no node pointer has to
    // survive until the report arrives.
    auto report = [this](const QString &GUID, const QString &Id, TSearchType Type, int Count,
                         bool &Stop) {
        // The file is looked up again: it may have been closed meanwhile.
        TCustomQozData *main = fPorts.MainFile ? fPorts.MainFile() : nullptr;
        TCustomQozData *in = nullptr;
        for (TCustomQozData *d = main ? main->AsFolder()->FirstChild() : nullptr; d && !in;
             d = d->NextData())
            if (auto *f = dynamic_cast<TCustomQozFile *>(d); f && f->GetFileGUID() == GUID)
                in = d;
        if (!in) {
            Stop = true;
            return;
        }
        BackgroundSearchCallback(in, Id, Type, Count, Stop);
    };
    auto countAutotext = [] {
        TEventMonitor *registry = SearchTriggerRegistry();
        if (!registry)
            return 0;
        // The stepping position of the current search stays where it was.
        TSearchState &s = SearchState();
        const int textPos = s.TextPos, matchPos = s.MatchPos, len = s.SearchLen;
        const int n = registry->FindAutotext(
            [&s](const QString &Autotext, bool) {
                // Matching starts at the first character of each autotext, whatever position the
                // previous one left behind.
                s.TextPos = 1;
                return MatchSearchText(Autotext, false);
            },
            false);
        s.TextPos = textPos;
        s.MatchPos = matchPos;
        s.SearchLen = len;
        return n;
    };
    // A local SQLite file holds its database exclusively: it counts on its
    // own connection, on this thread; servers get a connection per count.
    if (q->DriverType() == dtSQLite)
        fThreads.push_back({InFile, std::make_unique<TBackgroundSearchThread>(
                                        SearchID, file->GetFileGUID(), q->Connection(),
                                        std::move(counts), autotext, this, report, countAutotext)});
    else
        fThreads.push_back({InFile, std::make_unique<TBackgroundSearchThread>(
                                        SearchID, file->GetFileGUID(), q->Connection()->Params(),
                                        std::move(counts), autotext, this, report, countAutotext)});
}

void TMainPopups::NodeFreed(TCustomQozData *Node)
{
    // A closed file's counts stop first.
    std::erase_if(fThreads, [Node](const TRunningCount &R) { return R.File == Node; });
    TSearchState &s = SearchState();
    // The model, the set and the list hold plain pointers to the node, so it has to leave all
    // three.
    ListModel->RemoveItem(Node);
    s.ResultSet.erase(Node);
    std::erase(s.ResultList, Node);
    // If any of the three is the freed node, they are cleared together, so no later step starts
    // from a mix of valid and dangling pointers.
    if (s.SearchRoot == Node || s.SearchStart == Node || s.CurrentData == Node) {
        s.SearchRoot = s.SearchStart = nullptr;
        s.CurrentData = nullptr;
    }
}

} // namespace bvx
