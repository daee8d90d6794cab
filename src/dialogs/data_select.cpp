/*
 * Lets the user pick one item from a tree of phrase data, with a search box that swaps the tree
 * for a flat list of matches. SetRootData stores the limits, and EnsureTree later builds the
 * source model once, together with fSourceOrder, the flat list that a search walks. Typing
 * restarts a timer; when it fires, the text is parsed and ApplyFilter or RemoveFilter decides
 * which of the two trees is visible. The selection methods read the visible tree, and UpdateOK
 * ties the OK button to its focused row. RunPicker wraps a modal run and carries the search
 * history from one dialog to the next.
 */
#include "dialogs/data_select.h"

#include "foundation/text_chars.h"
#include "foundation/text_scanning.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/tree_icons.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/search_edit.h"
#include "ui/tree_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace bvx
{

namespace
{

// Set only on rows that show a link's target, and holds the link node itself. A plain row, or a
// link whose target is missing, has no value under this role.
constexpr int LinkRole = Qt::UserRole + 1;

TCustomQozData *ItemData(const QModelIndex &Index)
{
    return static_cast<TCustomQozData *>(const_cast<void *>(TreeNodeData(Index)));
}

TCustomQozData *ItemData(const QStandardItem *Item)
{
    return Item ? ItemData(Item->index()) : nullptr;
}

// Word boundary test for whole-word searches. A null character counts as a separator too.
bool IsSeparatorChar(QChar C)
{
    static const QString separators = QStringLiteral(" \t\n\r\"'<{[(>}]).,?!:;|");
    return C.unicode() == 0 || separators.contains(C);
}

bool IsPhrase(TCustomQozData *Data)
{
    return dynamic_cast<TCustomQozPhrase *>(Data) != nullptr;
}

// Either the view mode or the icon index is enough. Null, or data that is not a TQozPhrase, gives
// false because the cast yields null.
bool IsEmbeddedFilePhrase(TCustomQozData *Data)
{
    auto *p = dynamic_cast<TQozPhrase *>(Data);
    return p && (p->ViewMode() == 6 || p->IconIndex() == 133);
}

// Rows get their pictures only when they are drawn, so a large tree is
// built without them.
class TPickerImages : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Called for each row as it is painted or measured, so the picture is looked up afresh and can
    // follow the expanded state of a folder. Without an installed image function, or with a null
    // icon, the row keeps the plain style option.
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const auto &images = DataSelectImages();
        if (!images)
            return;
        const auto *tree = qobject_cast<const QTreeView *>(Option->widget);
        // An unset LinkRole converts to a null pointer, which stands for a row that is not a link.
        auto *link = static_cast<TCustomQozData *>(Index.data(LinkRole).value<void *>());
        const QIcon icon = images(PickerImageIndex(ItemData(Index), link, tree && tree->isExpanded(Index)));
        if (icon.isNull())
            return;
        Option->icon = icon;
        Option->features |= QStyleOptionViewItem::HasDecoration;
        if (tree && tree->iconSize().isValid())
            Option->decorationSize = tree->iconSize();
    }
};

} // namespace

std::function<QIcon(int Index)> &DataSelectImages()
{
    static std::function<QIcon(int)> images;
    return images;
}

// Splits the typed text into flags and the text to look for. For example, inv stays a plain
// search, "inv searches for inv at the start, and "inv" searches for it as a whole word. An
// upper-case letter, as in Inv, makes the search case-sensitive.
TPickerSearch ParsePickerSearch(const QString &Raw)
{
    TPickerSearch s;
    s.Text = Raw;
    // A single character is taken literally: a lone quote searches for a quote, and a lone capital
    // does not turn on case sensitivity. This also keeps one quote from counting as both the
    // opening and the closing one.
    if (Raw.size() < 2)
        return s;
    const QChar quote = QLatin1Char('"');
    s.MustStart = Raw.startsWith(quote);
    s.WholeWord = s.MustStart && Raw.size() > 1 && Raw.endsWith(quote);
    if (s.WholeWord)
        s.Text = Raw.mid(1, Raw.size() - 2);
    else if (s.MustStart)
        s.Text = Raw.mid(1);
    s.CaseSensitive = HasUpperCaseChar(s.Text);
    return s;
}

bool MatchPickerText(const QString &Description, const TPickerSearch &Search)
{
    const QString &t = Search.Text;
    // Two quotes with nothing between them parse to a whole-word search for empty text. It matches
    // no item, so the result list is empty instead of showing everything.
    if (t.isEmpty())
        return false;
    if (!Search.WholeWord) {
        if (Search.CaseSensitive) {
            const qsizetype p = Description.indexOf(t);
            return Search.MustStart ? p == 0 : p >= 0;
        }
        // Positions from PosTextNoEsc are read as 1-based here, with 0 for no match, unlike the
        // 0-based indexOf above. That is why a start match is 1 in this branch and 0 in the other.
        const int p = PosTextNoEsc(t, Description);
        return Search.MustStart ? p == 1 : p > 0;
    }
    const Qt::CaseSensitivity cs = Search.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A hit inside a longer word must not end the search. Looking for cat in "concat cat", the hit
    // at 3 fails because n precedes it; the search goes on from 4 and finds the hit at 7, which
    // has a space before it and the end of the text after it.
    for (qsizetype p = Description.indexOf(t, 0, cs); p >= 0;
         p = Description.indexOf(t, p + 1, cs)) {
        const qsizetype end = p + t.size();
        const bool before = p == 0 || IsSeparatorChar(Description.at(p - 1));
        const bool after = end >= Description.size() || IsSeparatorChar(Description.at(end));
        if (before && after)
            return true;
    }
    return false;
}

QStringList &PickerSearchHistory()
{
    static QStringList history;
    return history;
}

// ---- TDataSelectDlg ------------------------------------------------------

TDataSelectDlg::TDataSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DataSelectDlg"));
    setWindowTitle(AppLanguage().GetCaption(2795, QStringLiteral("Select item")));
    auto *layout = new QVBoxLayout(this);
    const int m8 = ScaleFor96(8, this);
    layout->setContentsMargins(m8, m8, m8, m8);
    FindEdit = new TSearchEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->SetSearchHint(AppLanguage().GetCaption(2337, QStringLiteral("Search")));
    layout->addWidget(FindEdit);
    fSourceModel = new QStandardItemModel(this);
    fFilterModel = new QStandardItemModel(this);
    SourceTree = new QTreeView(this);
    SourceTree->setObjectName(QStringLiteral("SourceTree"));
    FilterTree = new QTreeView(this);
    FilterTree->setObjectName(QStringLiteral("FilterTree"));
    FilterTree->setRootIsDecorated(false);
    // The event filter goes on both the tree and its viewport, because key presses arrive at the
    // tree while wheel and tooltip events arrive at the viewport. eventFilter tells them apart by
    // the watched object.
    for (QTreeView *t : {SourceTree, FilterTree}) {
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setUniformRowHeights(true);
        t->installEventFilter(this);
        t->viewport()->installEventFilter(this);
        t->setItemDelegate(new TPickerImages(t));
        layout->addWidget(t, 1);
    }
    SourceTree->setModel(fSourceModel);
    FilterTree->setModel(fFilterModel);
    FilterTree->hide();
    ExtraCheck = new QCheckBox(QStringLiteral("Copy instead of move"), this);
    ExtraCheck->setObjectName(QStringLiteral("ExtraCheck"));
    ExtraCheck->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(ExtraCheck);
    row->addStretch();
    OKBtn = new QPushButton(DlgButtonCaptions[3], this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(DlgButtonCaptions[4], this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    layout->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OKBtn->isEnabled())
            done(mrOk);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Single shot with a restart on each change, so the search runs once the text has been left
    // alone for half a second.
    DelayTimer.setInterval(500);
    DelayTimer.setSingleShot(true);
    connect(&DelayTimer, &QTimer::timeout, this, &TDataSelectDlg::DelayTimerTimer);
    FindEdit->OnChange = [this] { FindEditChange(); };
    // Keys pressed in the search box that act on the dialog. Each handled branch sets Key to 0 to
    // mark it as used up.
    FindEdit->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Down || Key == Qt::Key_PageDown) {
            FocusResults();
            Key = 0;
        } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // While the drop-down list is open, Enter must not close the dialog.
            if (!FindEdit->DropDownShowing() && OKBtn->isEnabled())
                done(mrOk);
            Key = 0;
        } else if (Key == Qt::Key_Escape) {
            // Escape works in two steps: with a search entered it clears the search and brings the
            // full tree back, and only without one does it cancel the dialog.
            if (fFiltered) {
                FindEdit->SetText(QString());
                // Stopped after SetText, because a change notice would start the timer again and
                // run a needless search later.
                DelayTimer.stop();
                fFiltered = false;
                RemoveFilter();
            } else {
                done(mrCancel);
            }
            Key = 0;
        }
    };
    for (QTreeView *t : {SourceTree, FilterTree}) {
        connect(t, &QTreeView::doubleClicked, this, [this, t](const QModelIndex &i) {
            // Read before anything else, since ShowInSourceTree clears the filter model and the
            // index is then no longer valid.
            TCustomQozData *d = ItemData(i);
            // A double click on a result does not choose it but shows it at its place in the full
            // tree. In the source tree only phrases are chosen this way; a double click on a
            // folder is left to the tree, which opens or closes it.
            if (t == FilterTree) {
                ShowInSourceTree(d);
            } else if (IsPhrase(d) && OKBtn->isEnabled()) {
                done(mrOk);
            }
        });
    }
    resize(ScaleFor96(400, this), ScaleFor96(480, this));
}

TDataSelectDlg::~TDataSelectDlg() = default;

// Only stores the settings. EnsureTree builds the tree a single time, so this has to be called
// before the first showing or search; later calls change the selection mode and the limits but not
// the rows.
void TDataSelectDlg::SetRootData(TCustomQozData *ARootData, TCustomQozData *ASelData,
                                 TAllowedType AllowedType, bool ASkipExtFiles, bool ASkipReadOnly,
                                 bool ASkipTemplates, bool AllowMultiSelect)
{
    RootData = ARootData;
    SelData = ASelData;
    fAllowedType = AllowedType;
    SkipExtFiles = ASkipExtFiles;
    SkipReadOnly = ASkipReadOnly;
    SkipTemplates = ASkipTemplates;
    const auto mode =
        AllowMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    SourceTree->setSelectionMode(mode);
    FilterTree->setSelectionMode(mode);
}

// Decides what gets into the tree, which is wider than what may be chosen: folders stay for the
// variable and embedded file kinds because they lead to the items. AddNode stops at an item left
// out here, so everything below it is missing as well.
bool TDataSelectDlg::LeftOut(TCustomQozData *Data) const
{
    if (!Data || Data->DataType() == dtMainFile)
        return true;
    const bool folder = Data->IsFolder();
    if (fAllowedType == atFolders && !folder)
        return true;
    if (SkipExtFiles && Data->DataType() == dtExtendedFile)
        return true;
    // A dynamic folder counts as read-only here even when CheckCanChange allows changes.
    if (SkipReadOnly &&
        (!Data->CheckCanChange(false, false) || Data->DataType() == dtDynamicFolder))
        return true;
    if (SkipTemplates && folder && Data->IsTemplate())
        return true;
    if (Data->IsTrashFolder())
        return true;
    if (!dynamic_cast<TQozData *>(Data))
        return true; // separators
    // Folders without a fitting item pass this test too; RemoveEmptyFolders takes them out once
    // the tree is complete.
    if (fAllowedType == atVariables && !folder && Data->DataType() != dtVariable)
        return true;
    if (fAllowedType == atEmbeddedFiles && !folder && !IsEmbeddedFilePhrase(Data))
        return true;
    return false;
}

// Adds an item and then its children, depth first, so fSourceOrder lists a folder before its
// contents, in the order the rows appear on screen.
void TDataSelectDlg::AddNode(TCustomQozData *Data, QStandardItem *Parent)
{
    // The main file is never shown; its files become the top-level nodes.
    if (Data->DataType() == dtMainFile) {
        if (TCustomQozFolder *f = Data->AsFolder())
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                AddNode(c, Parent);
        return;
    }
    if (LeftOut(Data))
        return;
    // A link shows its target, or itself when the target is missing.
    TCustomQozData *shown = Data;
    if (Data->IsLink())
        if (TCustomQozData *target = Data->LinkData())
            shown = target;
    auto *item = new QStandardItem(shown->Description());
    // The row's main data is the shown item, so choosing a link row yields the link's target.
    item->setData(TreeNodeDataValue(shown), TreeNodeDataRole);
    if (shown != Data)
        item->setData(TreeNodeDataValue(Data), LinkRole);
    item->setEditable(false);
    Parent->appendRow(item);
    // First the item whose description is searched, then the node it came from; the two differ
    // only for a link with a target.
    fSourceOrder.emplace_back(shown, Data);
    // Several rows can fit, such as an item and a link to it; the last one added is selected.
    if (Data == SelData || shown == SelData)
        fSelItem = item;
    // A link to a folder stays without children. Following it would repeat the target's contents,
    // and a link to one of its own parent folders would recurse without end.
    if (shown == Data)
        if (TCustomQozFolder *f = Data->AsFolder())
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                AddNode(c, item);
}

// Works from the bottom up: a folder is judged after its subfolders were cleaned, so a folder
// holding nothing but empty folders goes too. Rows are visited from last to first, so a removal
// does not shift those still to come.
void TDataSelectDlg::RemoveEmptyFolders(QStandardItem *Parent)
{
    for (int r = Parent->rowCount() - 1; r >= 0; --r) {
        QStandardItem *child = Parent->child(r);
        TCustomQozData *d = ItemData(child);
        if (!d || !d->IsFolder())
            continue;
        RemoveEmptyFolders(child);
        if (child->rowCount() == 0) {
            // removeRow deletes the item, so the pointer kept for the initial selection must be
            // dropped with it.
            if (fSelItem == child)
                fSelItem = nullptr;
            Parent->removeRow(r);
        }
    }
}

// Builds the source tree on the first call and does nothing afterwards. It is reached from the
// first showing or from a search that comes earlier, whichever is first.
void TDataSelectDlg::EnsureTree()
{
    if (!FirstActivate)
        return;
    // Cleared before the work starts, so a repeated call returns at once.
    FirstActivate = false;
    CancelBtn->setEnabled(false);
    fSourceModel->clear();
    fSourceOrder.clear();
    fSelItem = nullptr;
    if (RootData) {
        QStandardItem *root = fSourceModel->invisibleRootItem();
        // When the root itself may not be shown, its children become the top-level rows; AddNode
        // would otherwise drop the whole tree along with the root.
        if (RootData->DataType() == dtMainFile || LeftOut(RootData)) {
            if (TCustomQozFolder *f = RootData->AsFolder())
                for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                    AddNode(c, root);
        } else {
            AddNode(RootData, root);
        }
        // For any item or for folders, an empty folder can itself be the choice, so it stays. For
        // the other kinds it would only be a dead end.
        if (fAllowedType == atPhrases || fAllowedType == atVariables ||
            fAllowedType == atEmbeddedFiles) {
            RemoveEmptyFolders(root);
            // The order list keeps only what stayed in the tree.
            std::vector<std::pair<TCustomQozData *, TCustomQozData *>> kept;
            // Rebuilds the pairs from the remaining rows in the same parent-first order. Without
            // this, a search would still list folders that were removed from the tree.
            std::function<void(QStandardItem *)> walk = [&](QStandardItem *p) {
                for (int r = 0; r < p->rowCount(); ++r) {
                    QStandardItem *c = p->child(r);
                    const QVariant link = c->data(LinkRole);
                    kept.emplace_back(ItemData(c),
                                      link.isValid()
                                          ? static_cast<TCustomQozData *>(
                                                link.value<void *>())
                                          : ItemData(c));
                    walk(c);
                }
            };
            walk(root);
            fSourceOrder.swap(kept);
        }
    }
    // OK follows the current row, not the set of selected rows, as SelectedData does.
    connect(SourceTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataSelectDlg::UpdateOK, Qt::UniqueConnection);
    if (fSelItem) {
        SelectTreeNode(SourceTree, fSelItem->index(), true);
    } else if (fSourceModel->rowCount() > 0) {
        SelectTreeNode(SourceTree, fSourceModel->index(0, 0), false);
    }
    ExpandTreeToDepth(SourceTree, 5);
    // Done after expanding, which moves rows and would push the current one out of view again.
    if (SourceTree->currentIndex().isValid())
        SourceTree->scrollTo(SourceTree->currentIndex());
    CancelBtn->setEnabled(true);
    UpdateOK();
}

void TDataSelectDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FindEdit->SetFocus();
    // Queued, so the build starts from the event loop after the show event has been handled. If a
    // search has built the tree by then, EnsureTree returns without doing it twice.
    if (FirstActivate)
        QMetaObject::invokeMethod(this, &TDataSelectDlg::EnsureTree, Qt::QueuedConnection);
}

// The final test behind the OK button. The tree may hold rows that fail it, such as folders in a
// phrase picker; they can be focused but not chosen. Unreadable items are refused for every kind.
bool TDataSelectDlg::IsAcceptable(TCustomQozData *Data) const
{
    if (!Data || !Data->CheckCanRead())
        return false;
    switch (fAllowedType) {
    case atAny:
        return true;
    case atFolders:
        return Data->IsFolder();
    case atPhrases:
        return IsPhrase(Data);
    case atVariables:
        return Data->DataType() == dtVariable;
    case atEmbeddedFiles:
        return IsEmbeddedFilePhrase(Data);
    }
    return false;
}

QTreeView *TDataSelectDlg::VisibleTree() const
{
    // isHidden reports only an explicit hide, so this gives the right tree even before the dialog
    // is on screen, when isVisible would be false for both.
    return FilterTree->isHidden() ? SourceTree : FilterTree;
}

void TDataSelectDlg::UpdateOK()
{
    OKBtn->setEnabled(IsAcceptable(SelectedData()));
}

// Goes by the current row, so it gives one item even under multiple selection; SelectedDataAtIndex
// serves the selected set.
TCustomQozData *TDataSelectDlg::SelectedData() const
{
    return ItemData(VisibleTree()->currentIndex());
}

int TDataSelectDlg::SelectedCount() const
{
    return int(VisibleTree()->selectionModel()->selectedRows().size());
}

// selectedRows promises no order, so the rows are sorted by their path of row numbers from the
// top. The second child of the third top-level row has the path {2, 1}, which sorts after its
// parent {2} and before {3}. An index out of range gives null.
TCustomQozData *TDataSelectDlg::SelectedDataAtIndex(int Index) const
{
    QModelIndexList rows = VisibleTree()->selectionModel()->selectedRows();
    // In tree order: by the rows' positions from the top.
    QTreeView *t = VisibleTree();
    std::sort(rows.begin(), rows.end(), [t](const QModelIndex &a, const QModelIndex &b) {
        QModelIndex x = a, y = b;
        QList<int> pa, pb;
        for (; x.isValid(); x = x.parent())
            pa.prepend(x.row());
        for (; y.isValid(); y = y.parent())
            pb.prepend(y.row());
        Q_UNUSED(t);
        return pa < pb;
    });
    return Index >= 0 && Index < rows.size() ? ItemData(rows.at(Index)) : nullptr;
}

int TDataSelectDlg::ResultCount() const
{
    return fFilterModel->rowCount();
}

void TDataSelectDlg::FindEditChange()
{
    DelayTimer.stop();
    // Set at once, while the list itself follows only after the delay. Escape pressed in between
    // therefore already clears the text instead of closing the dialog.
    fFiltered = !FindEdit->Text().isEmpty();
    DelayTimer.start();
}

void TDataSelectDlg::DelayTimerTimer()
{
    // Needed when this is called directly, so that a pending timer does not run the same search
    // again.
    DelayTimer.stop();
    const TPickerSearch s = ParsePickerSearch(FindEdit->Text());
    // The earlier results were found under other rules and cannot be narrowed. Going from "ab" to
    // "abC" without quotes, for instance, turns on case sensitivity; clearing OldFilter forces a
    // full walk.
    if (s.MustStart != fSearch.MustStart || s.WholeWord != fSearch.WholeWord ||
        s.CaseSensitive != fSearch.CaseSensitive)
        OldFilter.clear();
    fSearch = s;
    if (fFiltered)
        ApplyFilter(s.Text);
    else
        RemoveFilter();
}

// Fills the flat result list and puts it in place of the tree.
void TDataSelectDlg::ApplyFilter(const QString &Text)
{
    // A search may run before the queued build; without the tree, fSourceOrder would be empty and
    // nothing would be found.
    EnsureTree();
    SourceTree->hide();
    FilterTree->show();
    TPickerSearch search = fSearch;
    search.Text = Text;
    // OldFilter is empty after RemoveFilter and after a change of the search flags, so both lead
    // to the full walk below.
    if (!OldFilter.isEmpty() && Text.startsWith(OldFilter, Qt::CaseInsensitive)) {
        // Narrowing: only the earlier results can still match.
        for (int r = fFilterModel->rowCount() - 1; r >= 0; --r) {
            TCustomQozData *d = ItemData(fFilterModel->index(r, 0));
            if (!d || !MatchPickerText(d->Description(), search))
                fFilterModel->removeRow(r);
        }
    } else {
        fFilterModel->clear();
        QList<QStandardItem *> rows;
        for (const auto &[shown, node] : fSourceOrder) {
            if (!dynamic_cast<TQozData *>(shown) || !MatchPickerText(shown->Description(), search))
                continue;
            auto *item = new QStandardItem(shown->Description());
            item->setData(TreeNodeDataValue(shown), TreeNodeDataRole);
            if (node != shown)
                item->setData(TreeNodeDataValue(node), LinkRole);
            item->setEditable(false);
            rows << item;
        }
        for (QStandardItem *i : rows)
            fFilterModel->appendRow(i);
    }
    OldFilter = Text;
    FindEdit->SetHasResults(fFilterModel->rowCount() > 0);
    // This runs for every search; UniqueConnection keeps UpdateOK from being connected again each
    // time.
    connect(FilterTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataSelectDlg::UpdateOK, Qt::UniqueConnection);
    // Makes the first result current, so Enter in the search box can take it without a visit to
    // the list.
    if (!FilterTree->currentIndex().isValid() && fFilterModel->rowCount() > 0)
        FilterTree->setCurrentIndex(fFilterModel->index(0, 0));
    UpdateOK();
}

// Returns to the full tree, whose own current row and expanded folders were kept while it was
// hidden. The search text and fFiltered are left to the caller.
void TDataSelectDlg::RemoveFilter()
{
    OldFilter.clear();
    fFilterModel->clear();
    FilterTree->hide();
    SourceTree->show();
    FindEdit->SetHasResults(false);
    UpdateOK();
}

void TDataSelectDlg::FocusResults()
{
    QTreeView *t = VisibleTree();
    if (t->model()->rowCount() == 0)
        return;
    QModelIndex target = t->model()->index(0, 0);
    // The first result is normally current already, so Down from the search box moves on to the
    // second one. In the source tree an existing current row is kept.
    if (t == FilterTree && t->model()->rowCount() > 1 && t->currentIndex() == target)
        target = t->model()->index(1, 0);
    if (t == FilterTree || !t->currentIndex().isValid())
        t->setCurrentIndex(target);
    t->setFocus();
}

void TDataSelectDlg::ShowInSourceTree(TCustomQozData *Data)
{
    // The search is fully ended first: the source tree must be the visible one before UpdateOK
    // reads the selection, and a timer still running would bring the filter back or repeat its
    // removal.
    FindEdit->SetText(QString());
    DelayTimer.stop();
    fFiltered = false;
    RemoveFilter();
    SelectTreeNodeByData(SourceTree, Data, true);
    // Deeper nodes: search the whole model.
    if (ItemData(SourceTree->currentIndex()) != Data) {
        const QModelIndexList found = fSourceModel->match(
            fSourceModel->index(0, 0), TreeNodeDataRole, TreeNodeDataValue(Data), 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            SelectTreeNode(SourceTree, found.first(), true);
    }
    SourceTree->setFocus();
    UpdateOK();
}

bool TDataSelectDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    for (QTreeView *t : {SourceTree, FilterTree}) {
        // The wheel scrolls the tree under the pointer, where the focus may be.
        if (Watched == t->viewport() && Event->type() == QEvent::Wheel) {
            ScrollByWheelLines(t, static_cast<QWheelEvent *>(Event));
            return true;
        }
        if (Watched == t->viewport() && Event->type() == QEvent::ToolTip) {
            auto *h = static_cast<QHelpEvent *>(Event);
            const QModelIndex i = t->indexAt(h->pos());
            // Over an empty area there is no item, and the event goes on to the normal handling.
            if (TCustomQozData *d = ItemData(i)) {
                QString path = d->GetFullDataPath(QStringLiteral(" \u00bb "), false);
                QToolTip::showText(h->globalPos(), PadForAmpersands(path), t->viewport());
                return true;
            }
        }
        if (Watched == t && Event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(Event);
            const bool ctrlShift = (k->modifiers() & Qt::ControlModifier) &&
                                   (k->modifiers() & Qt::ShiftModifier);
            if (ctrlShift && k->key() == Qt::Key_Right) {
                t->expandAll();
                return true;
            }
            if (ctrlShift && k->key() == Qt::Key_Left) {
                CollapseTreeToFocused(t);
                return true;
            }
            // Up on the first row leads back to the search box. In an empty tree both indexes are
            // invalid and therefore equal, so it works there too.
            if (k->key() == Qt::Key_Up && t->currentIndex() == t->model()->index(0, 0)) {
                FindEdit->SetFocus();
                return true;
            }
            // Consumed even while OK is disabled; passed on, it could reach QDialog, which clicks
            // its default button on Enter.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                if (OKBtn->isEnabled())
                    done(mrOk);
                return true;
            }
            // Unlike in the search box, Escape in a tree closes the dialog even while a filter is
            // on.
            if (k->key() == Qt::Key_Escape) {
                done(mrCancel);
                return true;
            }
            const QString text = k->text();
            // Typing in the full tree starts a new search with that character, replacing the old
            // text. The result list keeps its normal key handling, and Ctrl or Alt combinations
            // are not taken as text.
            if (t == SourceTree && !text.isEmpty() && text.at(0).isPrint() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                FindEdit->SetText(text);
                FindEdit->SetFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- routines ------------------------------------------------------------

namespace
{

// Shared run of both pickers. A null ExtraCaption leaves the box hidden, an empty one shows it
// with its standard caption. Gives null unless the dialog ends with OK.
TCustomQozData *RunPicker(const QString &Caption, const QString *ExtraCaption, bool *Copy,
                          TCustomQozData *ARootData, TCustomQozData *ASelData,
                          TAllowedType AllowedType, bool ASkipExtFiles, bool ASkipReadOnly,
                          bool ASkipTemplates)
{
    // Reset first, so the caller reads false after Cancel.
    if (Copy)
        *Copy = false;
    TCustomQozData *result = nullptr;
    RunInDialogFrame([&] {
        TDataSelectDlg dlg;
        AppLanguage().Translate(&dlg);
        if (!Caption.isEmpty())
            dlg.setWindowTitle(Caption);
        dlg.FindEdit->SetHistory(PickerSearchHistory());
        if (ExtraCaption) {
            dlg.ExtraCheck->show();
            if (!ExtraCaption->isEmpty())
                dlg.ExtraCheck->setText(*ExtraCaption);
        }
        dlg.SetRootData(ARootData, ASelData, AllowedType, ASkipExtFiles, ASkipReadOnly,
                        ASkipTemplates, false);
        if (RunModal(dlg) == mrOk) {
            dlg.FindEdit->AddHistory();
            // Read while the dialog still exists, as it comes from the tree's current row. The
            // pointer refers to the phrase data, not to the dialog's own items.
            result = dlg.SelectedData();
            if (Copy)
                *Copy = dlg.ExtraCheck->isChecked();
        }
        // Copied back after Cancel as well, though only OK adds the current search to it.
        PickerSearchHistory() = dlg.FindEdit->History();
    });
    return result;
}

} // namespace

TCustomQozData *SelectData(const QString &Caption, TCustomQozData *ARootData,
                           TCustomQozData *ASelData, TAllowedType AllowedType, bool ASkipExtFiles,
                           bool ASkipReadOnly, bool ASkipTemplates)
{
    return RunPicker(Caption, nullptr, nullptr, ARootData, ASelData, AllowedType, ASkipExtFiles,
                     ASkipReadOnly, ASkipTemplates);
}

TCustomQozData *SelectTargetData(const QString &Caption, const QString &ExtraCaption, bool &Copy,
                                 TCustomQozData *ARootData, TCustomQozData *ASelData,
                                 TAllowedType AllowedType, bool ASkipExtFiles, bool ASkipReadOnly,
                                 bool ASkipTemplates)
{
    return RunPicker(Caption, &ExtraCaption, &Copy, ARootData, ASelData, AllowedType,
                     ASkipExtFiles, ASkipReadOnly, ASkipTemplates);
}

} // namespace bvx
