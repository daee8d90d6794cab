/*
 * Builds the folder tree, the phrase list and the detail area in one splitter under a bar of
 * captions, and ties each tree to its model, selection model and callbacks. The trees raise flags
 * while the base class handles a key or a press, so code that runs on a change of the current row
 * can tell that the user caused it. Layout changes reach PlaceTreeLabels through an event filter
 * that queues one call for a whole batch of events. A context click is remembered with its tree
 * and goes before that tree's current row in GetCurrentData. SetMainFile drops the selection and
 * the history before the folder tree gets its new root.
 */
#include "mainwindow/trees/phrase_views.h"

#include "mainwindow/frame/panel_fit.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "ui/tree_routines.h"

#include <QAction>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <numeric>

namespace bvx
{

namespace
{
// Turns a length meant for 96 dpi into the widget's own pixels: 80 becomes 100 at 120 dpi. A
// resolution of 0 counts as 96, which leaves the length unchanged.
int Scaled(const QWidget *W, int Px)
{
    const qreal dpi = W->logicalDpiX();
    return qRound(Px * (dpi > 0 ? dpi : 96.0) / 96.0);
}
} // namespace

// ---------------------------------------------------------------- selection among siblings

void TSiblingSelectionModel::select(const QItemSelection &Selection,
                                    QItemSelectionModel::SelectionFlags Command)
{
    // An empty selection has no first range to take a level from; it goes straight on, so that a
    // plain Clear still works.
    if (Selection.isEmpty()) {
        QItemSelectionModel::select(Selection, Command);
        return;
    }
    // The level is the one already selected unless the selection starts anew.
    QModelIndex level = Selection.first().parent();
    if (!(Command & QItemSelectionModel::Clear) && !selectedIndexes().isEmpty())
        level = selectedIndexes().first().parent();
    // Ranges under another parent are dropped. With rows of one folder selected, a Ctrl click on a
    // row in another folder leaves this list empty, and the selection stays as it was.
    QItemSelection kept;
    for (const QItemSelectionRange &r : Selection)
        if (r.parent() == level)
            kept.append(r);
    QItemSelectionModel::select(kept, Command);
}

// ---------------------------------------------------------------- tree view

bool TPhraseTreeView::InIndentation(const QPoint &Pos, QModelIndex *Index) const
{
    const QModelIndex i = indexAt(Pos);
    if (!i.isValid())
        return false;
    // Filled in whenever a row lies at Pos, even if the answer is then false; left untouched where
    // there is no row.
    if (Index)
        *Index = i;
    // The label with its picture starts at the row's visual rectangle.
    return Pos.x() < visualRect(i).left();
}

// OnKey comes first and can swallow the key, in which case the flags are never raised. They span
// just the base class call, because the view changes its current row, and signals it, inside that
// call.
void TPhraseTreeView::keyPressEvent(QKeyEvent *E)
{
    if (OnKey && OnKey(E))
        return;
    const bool plain = !(E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    // Page Up and Page Down count as arrow keys too. Only Shift and Ctrl rule the flag out, so Alt
    // with an arrow still sets it.
    ArrowKey = plain && (E->key() == Qt::Key_Up || E->key() == Qt::Key_Down ||
                         E->key() == Qt::Key_PageUp || E->key() == Qt::Key_PageDown);
    InKey = true;
    QTreeView::keyPressEvent(E);
    InKey = ArrowKey = false;
}

void TPhraseTreeView::mousePressEvent(QMouseEvent *E)
{
    if (OnMousePress && OnMousePress(E))
        return;
    // Covers the press alone: a change of the current row that comes with the release finds the
    // flag down again.
    InMouse = true;
    QTreeView::mousePressEvent(E);
    InMouse = false;
}

void TPhraseTreeView::mouseReleaseEvent(QMouseEvent *E)
{
    // The view finishes the release first, since it may still change the selection; the callback
    // then sees the final state and cannot veto it.
    QTreeView::mouseReleaseEvent(E);
    if (OnMouseRelease)
        OnMouseRelease(E);
}

void TPhraseTreeView::drawRow(QPainter *Painter, const QStyleOptionViewItem &Option,
                              const QModelIndex &Index) const
{
    QTreeView::drawRow(Painter, Option, Index);
    // A separator is a grey line across the row.
    if (Index.data(TreeImageIndexRole).toInt() != 94)
        return;
    // Counts the ancestors of the row: 0 for a top-level row, 1 for its children.
    int level = 0;
    for (QModelIndex p = Index.parent(); p.isValid(); p = p.parent())
        ++level;
    const qreal dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const auto px = [dpi](int v) { return qRound(v * dpi / 96.0); };
    // indentation() is already in device pixels and so is not scaled again. At 96 dpi with an
    // indentation of 16, a row of level 1 starts its line at left + 6 + 32 + 16, that is left +
    // 54.
    const int x1 = Option.rect.left() + px(6) + (level + 1) * indentation() + px(16);
    const int x2 = viewport()->width() - px(16);
    const int y = Option.rect.top() + Option.rect.height() / 2;
    // The same painter goes on to draw the rows that follow, so the grey pen must not stay set.
    Painter->save();
    Painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    Painter->drawLine(x1, y, x2, y);
    Painter->restore();
}

// ---------------------------------------------------------------- the three views

TPhraseViews::TPhraseViews(QWidget *Parent)
    : QWidget(Parent), fDirModel(new TPhraseTreeModel(this)), fListModel(new TFolderContentsModel(this))
{
    setObjectName(QStringLiteral("PhraseViews"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The captions sit in a bar of their own, each over its panel.
    fLabelBar = new QWidget(this);
    fLabelBar->setObjectName(QStringLiteral("TreeLabelBar"));
    // The bar has no layout; PlaceTreeLabels sets the geometry of both labels by hand to match the
    // panels.
    fDirLbl = new QLabel(fLabelBar);
    fDirLbl->setObjectName(QStringLiteral("DirLbl"));
    fPhrasesLbl = new QLabel(fLabelBar);
    fPhrasesLbl->setObjectName(QStringLiteral("PhrasesLbl"));
    // Plain text keeps characters such as angle brackets in a caption from being read as markup.
    for (QLabel *l : {fDirLbl, fPhrasesLbl})
        l->setTextFormat(Qt::PlainText);
    fLabelBar->setFixedHeight(fDirLbl->sizeHint().height() + Scaled(this, 4));
    layout->addWidget(fLabelBar);
    fSplitter = new TViewSplitter(Qt::Horizontal, this);
    layout->addWidget(fSplitter);
    connect(fSplitter, &QSplitter::splitterMoved, this, [this] { PlaceTreeLabels(); });
    // Installed before the panels are created, so that the ChildAdded event of each one reaches
    // eventFilter, which then watches that panel as well.
    fSplitter->installEventFilter(this);

    fDirTree = new TPhraseTreeView(fSplitter);
    fDirTree->setObjectName(QStringLiteral("DirTree"));
    fDirTree->setModel(fDirModel);
    // Must follow setModel, which gives the view a fresh default selection model and would replace
    // this one. The folder model is handed the selection model further down, once it is final.
    fDirTree->setSelectionModel(new TSiblingSelectionModel(fDirModel, fDirTree));
    fDirTree->setHeaderHidden(true);
    fDirTree->setIndentation(Scaled(this, 16));
    fDirTree->setUniformRowHeights(true);
    fDirTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fDirTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    fDirTree->setContextMenuPolicy(Qt::CustomContextMenu);
    fDirModel->SetSelectionModel(fDirTree->selectionModel());

    fPhrasesTree = new TPhraseTreeView(fSplitter);
    fPhrasesTree->setObjectName(QStringLiteral("PhrasesTree"));
    fPhrasesTree->setModel(fListModel);
    fPhrasesTree->setSelectionModel(new TSiblingSelectionModel(fListModel, fPhrasesTree));
    fPhrasesTree->setRootIsDecorated(false);
    fPhrasesTree->setUniformRowHeights(true);
    fPhrasesTree->setAllColumnsShowFocus(true);
    fPhrasesTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // As in the folder tree: renaming starts with F2 or the rename command,
    // not with another click on the selected row, so the keys that follow
    // such a click (Delete above all) act on the item, not on its name.
    fPhrasesTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    fPhrasesTree->setContextMenuPolicy(Qt::CustomContextMenu);
    fListModel->SetSelectionModel(fPhrasesTree->selectionModel());
    QHeaderView *header = fPhrasesTree->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setFirstSectionMovable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // Column 0 takes whatever width the others leave, which is why the last section does not
    // stretch and the loop below sets widths only from column 1 on.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 0; c < PhraseColumnCount; ++c)
        fPhrasesTree->setColumnHidden(c, !PhraseColumnShownAtFirst(c));
    header->setMinimumSectionSize(Scaled(this, 7));
    for (int c = 1; c < PhraseColumnCount; ++c)
        header->resizeSection(c, Scaled(this, c == 1 || c == 2 ? 80 : 70));

    fDetail = new QWidget(fSplitter);
    fDetail->setObjectName(QStringLiteral("DetailArea"));
    fDetailLayout = new QVBoxLayout(fDetail);
    fDetailLayout->setContentsMargins(0, 0, 0, 0);
    // Fixes the order as folder tree 0, phrase list 1, detail area 2. The stretch factors,
    // ResizeToFit and resizeEvent address the panels by these positions.
    fSplitter->addWidget(fDirTree);
    fSplitter->addWidget(fPhrasesTree);
    fSplitter->addWidget(fDetail);
    // With factor 0 the folder tree keeps its width when the window grows, and the other two share
    // the gain.
    fSplitter->setStretchFactor(0, 0);
    fSplitter->setStretchFactor(1, 1);
    fSplitter->setStretchFactor(2, 1);
    fSplitter->setSizes({Scaled(this, 220), Scaled(this, 420), Scaled(this, 316)});

    SelDelayTimer.setSingleShot(true);
    SelDelayTimer.setInterval(200);
    // fPendingTree is read when the timer fires, not when it is started. Restarting the timer
    // within the 200 ms puts the change off, so a quick run of restarts ends in one
    // DoChangeSelection.
    connect(&SelDelayTimer, &QTimer::timeout, this, [this] { DoChangeSelection(fPendingTree); });

    fDirModel->OnSetExpanded = [this](const QModelIndex &I, bool Expanded, bool Recursive) {
        if (Expanded && Recursive)
            fDirTree->expandRecursively(I);
        else if (Expanded)
            fDirTree->expand(I);
        else if (Recursive) {
            // Collapses the children before their parent, so no descendant is still expanded when
            // the row is opened again. It is a std::function because the lambda calls itself; it
            // runs only inside this block, so capturing by reference holds.
            const std::function<void(const QModelIndex &)> collapse = [&](const QModelIndex &P) {
                for (int r = 0; r < fDirModel->rowCount(P); ++r)
                    collapse(fDirModel->index(r, 0, P));
                fDirTree->collapse(P);
            };
            collapse(I);
        } else
            fDirTree->collapse(I);
    };
    // expand and collapse called from OnSetExpanded emit these signals as well, so SetRowExpanded
    // must cope with a state the model itself asked for.
    connect(fDirTree, &QTreeView::expanded, this, [this](const QModelIndex &I) { fDirModel->SetRowExpanded(I, true); });
    connect(fDirTree, &QTreeView::collapsed, this, [this](const QModelIndex &I) { fDirModel->SetRowExpanded(I, false); });
    connect(header, &QHeaderView::sectionClicked, this, &TPhraseViews::PhrasesHeaderClick);
    connect(header, &QHeaderView::sectionDoubleClicked, this, [this](int Column) {
        // The signal carries only the column, so the x position is taken from where the mouse is
        // now, in header coordinates.
        PhrasesHeaderDblClick(Column, fPhrasesTree->header()->mapFromGlobal(QCursor::pos()).x());
    });
    ConnectTree(fDirTree, ttDirTree);
    ConnectTree(fPhrasesTree, ttPhrasesTree);
    fResizeToFitAct = new QAction(this);
    fResizeToFitAct->setObjectName(QStringLiteral("ResizeToFitAct"));
    const QString fitText = TranslateStr(2307);
    fResizeToFitAct->setText(fitText.isEmpty() ? QStringLiteral("Resize to fit") : fitText);
    connect(fResizeToFitAct, &QAction::triggered, this, &TPhraseViews::ResizeToFit);
    addAction(fResizeToFitAct);
    // Reloads the frame only if the renamed item is the one shown. The host is tested on each call
    // because it is null until SetFrameHost has been called.
    const auto renamed = [this](TCustomQozData *Item) {
        if (fHost && Item == LastSelected)
            fHost->LoadFrame(Item, int(ActiveTree()));
    };
    fDirModel->OnRenamed = renamed;
    fListModel->OnRenamed = renamed;
    // Context menus: the clicked row is the one the commands act on.
    for (TTree t : {ttDirTree, ttPhrasesTree}) {
        TPhraseTreeView *v = View(t);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v, t](const QPoint &Pos) {
            // Stored before the signal goes out, so that whoever builds the menu already gets the
            // clicked row from GetCurrentData, even if another row is the current one.
            ContextTree = t;
            ContextFocus = RowItemOf(t, v->indexAt(Pos));
            LastFocusTree = t;
            // Pos is relative to the viewport, not to the tree widget, and so has to be mapped
            // from there.
            emit TreeMenuRequested(t, v->viewport()->mapToGlobal(Pos));
        });
    }
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &Pos) { emit HeaderMenuRequested(header->mapToGlobal(Pos)); });
}

TCustomQozData *TPhraseViews::GetCurrentData(int Tree) const
{
    const TTree t = Tree < 0 ? ActiveTree() : TTree(Tree);
    // The context row counts for its own tree only: after a right click in the phrase list, asking
    // for the folder tree still gives that tree's current row.
    if (t == ContextTree && ContextFocus)
        return ContextFocus;
    return RowItemOf(t, View(t)->currentIndex());
}

QList<TCustomQozData *> TPhraseViews::SelectedItems(TTree Tree) const
{
    QModelIndexList rows = View(Tree)->selectionModel()->selectedRows();
    // selectedRows gives no promised order. Comparing row numbers alone is enough because
    // TSiblingSelectionModel keeps the selection under one parent.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    QList<TCustomQozData *> items;
    // Rows without an item and rows marked with UpEntryRole are left out, so the result can be
    // shorter than the selection, or empty.
    for (const QModelIndex &i : rows)
        if (TCustomQozData *d = RowItemOf(Tree, i); d && !i.data(UpEntryRole).toBool())
            items << d;
    return items;
}

TPhraseViews::~TPhraseViews()
{
    // The splitter and its panels are destroyed by the QWidget destructor, after the members of
    // this class are gone; taking the filter off first keeps their last events away from here.
    // Removing it from a child that never had it does nothing.
    SelDelayTimer.stop();
    fSplitter->removeEventFilter(this);
    for (QObject *c : fSplitter->children())
        c->removeEventFilter(this);
}

void TPhraseViews::ResizeToFit()
{
    const qreal dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    TPanelFitInput in;
    in.Scale = dpi / 96.0;
    in.ClientWidth = fSplitter->width();
    in.Splitter1 = in.Splitter2 = fSplitter->handleWidth();
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // whole window is not shown.
    in.TwoTrees = !fPhrasesTree->isHidden() && !fDirTree->isHidden();
    in.FolderNeed = GetTreeMaxColumnWidth(fDirTree, 0, false) + fDirTree->indentation() + 27;
    in.PhraseNeed = AutoFitTreeColumns(fPhrasesTree, false, true) + 27;
    const TPanelFit fit = FitPanels(in);
    QList<int> sizes = fSplitter->sizes();
    // The detail area gets what the trees leave of the present total: of 956, a Folder of 300 and
    // a Phrase of 400 leave 256. If the trees need more than the total, it gets 0 rather than a
    // negative size.
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (in.TwoTrees)
        sizes = {fit.Folder, fit.Phrase, std::max(0, total - fit.Folder - fit.Phrase)};
    else
        sizes = {fit.Folder, 0, std::max(0, total - fit.Folder)};
    fSplitter->setSizes(sizes);
}

void TPhraseViews::ClearPanelMaxWidths()
{
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning no limit. The casts give the list one
    // element type.
    for (QWidget *w : {static_cast<QWidget *>(fDirTree), static_cast<QWidget *>(fPhrasesTree), fDetail})
        w->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TPhraseViews::PlaceTreeLabels()
{
    // Lowered first, so that a layout event arriving from here on can queue another call.
    fLabelsQueued = false;
    QWidget *first = nullptr;
    for (int i = 0; i < fSplitter->count() && !first; ++i)
        if (!fSplitter->widget(i)->isHidden())
            first = fSplitter->widget(i);
    // With both trees hidden the detail area comes first, and then neither caption is shown.
    if (first == fDetail)
        first = nullptr;
    const int pad = Scaled(this, 4);
    const auto place = [&](QLabel *Label, QWidget *Over) {
        Label->setVisible(Over != nullptr);
        if (!Over)
            return;
        // The panel's position is taken relative to this widget and then to the bar. At 96 dpi a
        // panel at x 220 that is 420 wide gets a label at 224 with a width of 416.
        const QPoint at = Over->mapTo(this, QPoint(0, 0)) - fLabelBar->pos();
        Label->setGeometry(at.x() + pad, 0, std::max(0, Over->width() - pad), fLabelBar->height());
    };
    place(fDirLbl, first);
    // When the phrase list is itself the first panel, fDirLbl already stands over it; a second
    // caption would cover the first.
    place(fPhrasesLbl, fPhrasesTree->isHidden() || first == fPhrasesTree ? nullptr : fPhrasesTree);
}

bool TPhraseViews::eventFilter(QObject *Watched, QEvent *E)
{
    // A panel added, moved, sized, shown or hidden: the captions follow once
    // the splitter has laid its panels out.
    const QEvent::Type t = E->type();
    // Also catches panels put into the splitter later on, not just those made by the constructor.
    if (Watched == fSplitter && t == QEvent::ChildAdded)
        if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(E)->child()))
            w->installEventFilter(this);
    if ((t == QEvent::Resize || t == QEvent::Move || t == QEvent::ShowToParent || t == QEvent::HideToParent ||
         t == QEvent::LayoutRequest) &&
        !fLabelsQueued) {
        // One layout pass sends many such events; the flag lets the first of them queue the call
        // and the rest pass.
        fLabelsQueued = true;
        QMetaObject::invokeMethod(this, &TPhraseViews::PlaceTreeLabels, Qt::QueuedConnection);
    }
    // The base class answers false, so the event still reaches the widget it was meant for.
    return QWidget::eventFilter(Watched, E);
}

void TPhraseViews::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    PlaceTreeLabels();
    // The phrase list keeps a locked width while both trees are shown.
    if (fLockWidth > 0 && !fDirTree->isHidden() && !fPhrasesTree->isHidden()) {
        QList<int> sizes = fSplitter->sizes();
        // Position 1 is sure to be the phrase list only with the three usual panels, so with any
        // other number the lock is not applied. A lock of 420 turns 220, 500, 280 into 220, 420,
        // 360; the folder tree keeps its width, and the list gets less than the lock if too little
        // room is left.
        if (sizes.size() == 3 && sizes[1] != fLockWidth) {
            const int total = sizes[0] + sizes[1] + sizes[2];
            sizes[1] = std::min(fLockWidth, std::max(0, total - sizes[0]));
            sizes[2] = std::max(0, total - sizes[0] - sizes[1]);
            fSplitter->setSizes(sizes);
        }
    }
}

void TPhraseViews::DockFrame(QWidget *Frame)
{
    // A frame already docked is not added to the layout again, so repeated calls for the same
    // frame are harmless.
    if (Frame && Frame->parentWidget() != fDetail)
        fDetailLayout->addWidget(Frame);
}

void TPhraseViews::SetMainFile(TCustomQozData *Main)
{
    // A selection change still waiting would act on items of the old main file.
    SelDelayTimer.stop();
    fInChange = true;
    LastSelected = DragSelected = PrevFolder = LastWorkData = nullptr;
    fHistory.clear();
    // Together with the empty list, -1 makes both CanGoBack and CanGoForward false.
    fHistoryPos = -1;
    Sort = TPhraseSortState();
    // The list lets go of its folder before the folder tree changes its root. fInChange is up
    // during both calls, as they can move the current row without the user.
    fListModel->SetFolder(nullptr);
    fDirModel->SetMainFile(Main);
    fInChange = false;
}

void TPhraseViews::SetLook(const TRowLook &Look)
{
    fDirModel->SetLook(Look);
    fListModel->SetLook(Look);
}

// Any value but ttDirTree, ttListTree included, gives the phrase list. Model chooses in the same
// way, so an index from the view fits the model it is looked up in.
TPhraseTreeView *TPhraseViews::View(TTree Tree) const
{
    return Tree == ttDirTree ? fDirTree : fPhrasesTree;
}

TCustomQozData *TPhraseViews::RowItemOf(TTree Tree, const QModelIndex &Index) const
{
    return Model(Tree)->RowItemAt(Index);
}

TCustomQozData *TPhraseViews::ShownOf(TTree Tree, const QModelIndex &Index) const
{
    return Model(Tree)->ShownAt(Index);
}

TNodeTreeModel *TPhraseViews::Model(TTree Tree) const
{
    return Tree == ttDirTree ? static_cast<TNodeTreeModel *>(fDirModel) : fListModel;
}

TPhraseViews::TTree TPhraseViews::ActiveTree() const
{
    if (fPhrasesTree->hasFocus())
        return ttPhrasesTree;
    if (fDirTree->hasFocus())
        return ttDirTree;
    // Reached when the focus is elsewhere, for example in the detail area or in the editor opened
    // for renaming a row, which takes the focus from the tree itself.
    return LastFocusTree;
}

void TPhraseViews::FocusActiveTree()
{
    TPhraseTreeView *view = View(ActiveTree());
    // A hidden widget would not take the focus now, so the folder tree stands in for it.
    if (view->isHidden())
        view = fDirTree;
    view->setFocus(Qt::OtherFocusReason);
}

} // namespace bvx
