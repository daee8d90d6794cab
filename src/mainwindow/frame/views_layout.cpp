// The panels of the main window: the splitter between the folder tree and
// the phrase list and the one before the editor keep their minimum and
// locked widths, and the widths they leave are stored for the next start.
#include "mainwindow/frame/caption_button.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/items/paste_target_copy.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/window_layout.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/phrase_file.h"

#include "popupmenu/find_box.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>

#include <cmath>

namespace bvx
{

namespace
{

// Where the folder tree, the phrase list and the editor sit in the splitter
// (the result list shares it, hidden while the trees show).
struct TPanelIndexes {
    int Tree = -1, List = -1, Editor = -1;
    bool Valid() const { return Tree >= 0 && List >= 0 && Editor >= 0; }
};

TPanelIndexes IndexesOf(const TPhraseViews &V)
{
    QSplitter *s = V.Splitter();
    return {s->indexOf(V.DirTree()), s->indexOf(V.PhrasesTree()), s->indexOf(V.DetailArea())};
}

} // namespace

TSplitterInput TTreeCommands::SplitterInput() const
{
    TSplitterInput in;
    QSplitter *s = W.PhraseViews()->Splitter();
    const TPanelIndexes ix = IndexesOf(*W.PhraseViews());
    const QList<int> all = s->sizes();
    const QList<int> sizes = {all.value(ix.Tree), all.value(ix.List), all.value(ix.Editor)};
    in.TwoTrees = !W.PhraseViews()->PhrasesTree()->isHidden();
    in.Hidden = W.CommandLine().doHidden;
    const QString ui = QStringLiteral("UI");
    in.Lock1 = W.Settings().Int(ui, QStringLiteral("LockWidth1"));
    in.Lock2 = W.Settings().Int(ui, QStringLiteral("LockWidth2"));
    in.Lock3 = W.Settings().Int(ui, QStringLiteral("LockWidth3"));
    in.ClientWidth = s->width();
    in.Splitter1 = in.Splitter2 = in.Splitter3 = s->handleWidth();
    in.FolderTreeWidth = sizes.value(0);
    in.TreePanelWidth = in.TwoTrees ? sizes.value(0) + s->handleWidth() + sizes.value(1) : sizes.value(0);
    in.WindowWidth = W.width();
    return in;
}

void TTreeCommands::InstallSplitterLimits()
{
    QSplitter *s = W.PhraseViews()->Splitter();
    connect(s, &QSplitter::splitterMoved, this, [this, s](int, int Index) {
        if (fInSplitterFix)
            return;
        const TPanelLimits limits = PanelLimitsFor(W.logicalDpiX());
        const TSplitterInput in = SplitterInput();
        const TPanelIndexes ix = IndexesOf(*W.PhraseViews());
        if (!ix.Valid())
            return;
        QList<int> all = s->sizes();
        QList<int> sizes = {all[ix.Tree], all[ix.List], all[ix.Editor]};
        const int h = s->handleWidth();
        const int total = sizes[0] + sizes[1] + sizes[2];
        if (Index == ix.List && in.TwoTrees) {
            // Between the trees: the folder tree's width, the phrase list takes the rest of the panel.
            const int tree = FolderTreeSize(in, limits, sizes[0]);
            sizes[1] = std::max(0, in.TreePanelWidth - h - tree);
            sizes[0] = tree;
        } else {
            // Before the editor: the tree panel's width.
            const int panel = TreePanelSize(in, limits, in.TreePanelWidth);
            if (in.TwoTrees)
                sizes[1] = std::max(0, panel - h - sizes[0]);
            else
                sizes[0] = panel;
        }
        sizes[2] = std::max(0, total - sizes[0] - sizes[1]);
        QList<int> fixed = all;
        fixed[ix.Tree] = sizes[0];
        fixed[ix.List] = sizes[1];
        fixed[ix.Editor] = sizes[2];
        if (fixed != all) {
            fInSplitterFix = true;
            s->setSizes(fixed);
            fInSplitterFix = false;
        }
        StorePanelWidths();
    });
}

void TTreeCommands::StorePanelWidths()
{
    const TSplitterInput in = SplitterInput();
    const QString mw = QStringLiteral("Main Window");
    const int area = std::max(1, in.ClientWidth);
    W.Settings().SetValue(mw, QStringLiteral("MainSplitterWidth"), in.TreePanelWidth);
    if (in.TwoTrees) {
        W.Settings().SetValue(mw, QStringLiteral("TreeSplitterWidth"), in.FolderTreeWidth);
        W.Settings().SetValue(mw, QStringLiteral("MainSplitter2"), in.TreePanelWidth * 100.0 / area);
        W.Settings().SetValue(mw, QStringLiteral("TreeSplitter"),
                           in.FolderTreeWidth * 100.0 / std::max(1, in.TreePanelWidth));
    } else {
        W.Settings().SetValue(mw, QStringLiteral("MainSplitter"), in.TreePanelWidth * 100.0 / area);
    }
}

void TTreeCommands::ApplyPanelWidths(int Panel1, int LeftPanel)
{
    QSplitter *s = W.PhraseViews()->Splitter();
    const TPanelIndexes ix = IndexesOf(*W.PhraseViews());
    if (!ix.Valid() || Panel1 <= 0)
        return;
    QList<int> all = s->sizes();
    QList<int> sizes = {all[ix.Tree], all[ix.List], all[ix.Editor]};
    const int h = s->handleWidth();
    const int total = std::max(sizes[0] + sizes[1] + sizes[2], s->width() - 2 * h);
    // The stored widths within the limits the splitters keep.
    const TPanelLimits limits = PanelLimitsFor(W.logicalDpiX());
    TSplitterInput in = SplitterInput();
    if (!in.TwoTrees) {
        sizes[0] = TreePanelSize(in, limits, Panel1);
    } else {
        in.TreePanelWidth = std::max(Panel1, limits.MinFolderTree + h + limits.MinPhraseList);
        sizes[0] = FolderTreeSize(in, limits, LeftPanel);
        in.FolderTreeWidth = sizes[0];
        const int panel = TreePanelSize(in, limits, in.TreePanelWidth);
        sizes[1] = std::max(0, panel - h - sizes[0]);
    }
    sizes[2] = std::max(0, total - sizes[0] - sizes[1]);
    all[ix.Tree] = sizes[0];
    all[ix.List] = sizes[1];
    all[ix.Editor] = sizes[2];
    fInSplitterFix = true;
    s->setSizes(all);
    fInSplitterFix = false;
}

} // namespace bvx

namespace bvx
{

void TTreeCommands::SetSplitViewMode(int Mode)
{
    const bool one = Mode == 0;
    // The result list gives way to the trees first.
    if (W.MainPopups() && W.MainPopups()->ListVisible())
        W.MainPopups()->FindClearBtnClick();
    fSplitViewMode = one ? 0 : 1;
    W.PhraseViews()->SetOneTree(one);
    W.NamedAction(QStringLiteral("OneTreeAct"))->setChecked(one);
    W.NamedAction(QStringLiteral("TwoTreesAct"))->setChecked(!one);
    // Subfolders are listed only where a phrase list shows; the captions follow.
    UpdateTreeViewMode();
    // A switch the user makes is written at once (the stored settings chose
    // the view at the start, so they already hold it then).
    if (W.Settings().Int(QStringLiteral("UI"), QStringLiteral("TreeViewMode")) != fSplitViewMode) {
        W.Settings().SetValue(QStringLiteral("UI"), QStringLiteral("TreeViewMode"), fSplitViewMode);
        W.SaveSettings();
    }
    // The stored proportions of the view.
    if (W.isVisible()) {
        const QString mw = QStringLiteral("Main Window");
        const int area = W.PhraseViews()->Splitter()->width();
        if (one) {
            ApplyPanelWidths(int(std::ceil(area * W.Settings().Float(mw, QStringLiteral("MainSplitter")) / 100.0)), 0);
        } else {
            const int panel = int(std::ceil(area * W.Settings().Float(mw, QStringLiteral("MainSplitter2")) / 100.0));
            ApplyPanelWidths(panel, int(std::ceil(panel * W.Settings().Float(mw, QStringLiteral("TreeSplitter")) / 100.0)));
        }
    }
    W.DoLog(one ? QStringLiteral("Tree view: one tree") : QStringLiteral("Tree view: two trees"), 0);
    W.ActionStates().UpdateMenuStatesFocused();
}

void TTreeCommands::OneTreeActExecute()
{
    // "1 Tree" while one tree shows: two trees.
    SetSplitViewMode(fSplitViewMode == 0 ? 1 : 0);
}

void TTreeCommands::TwoTreesActExecute()
{
    SetSplitViewMode(fSplitViewMode == 1 ? 0 : 1);
}

void TTreeCommands::CreateViewCommands()
{
    connect(W.NamedAction(QStringLiteral("OneTreeAct")), &QAction::triggered, this, [this] { OneTreeActExecute(); });
    connect(W.NamedAction(QStringLiteral("TwoTreesAct")), &QAction::triggered, this, [this] { TwoTreesActExecute(); });
    W.NamedAction(QStringLiteral("OneTreeAct"))->setChecked(fSplitViewMode == 0);
    W.NamedAction(QStringLiteral("TwoTreesAct"))->setChecked(fSplitViewMode == 1);
    CreateSortCommands();
    CreateFormKeys();
    InstallSplitterClicks();
    new TCaptionButton(W);
    // The focused item's file is the one whose levels the window offers.
    connect(W.PhraseViews(), &TPhraseViews::CurrentItemChanged, this, [this](TCustomQozData *Item) {
        TCustomQozFile *file = nullptr;
        if (Item)
            file = Item->IsFileNode() && Item->DataType() != dtMainFile ? static_cast<TCustomQozFile *>(Item)
                                                                       : Item->ParentFile();
        SetCurLevelFile(file);
        QueueSelectionCounts(int(W.PhraseViews()->LastFocusTree));
    });
    for (TPhraseTreeView *tree : {W.PhraseViews()->DirTree(), W.PhraseViews()->PhrasesTree()})
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, tree] { QueueSelectionCounts(tree == W.PhraseViews()->DirTree() ? 0 : 1); });
    InstallPasteTargetCopy(W);
    W.PhraseViews()->ConflictingTool = [this] { return W.FileCommands().CheckConflictingTools(); };
    connect(W.NamedAction(QStringLiteral("WrapAct")), &QAction::triggered, this, [this] { W.Detail().WrapActExecute(); });
    connect(W.NamedAction(QStringLiteral("CharsAct")), &QAction::triggered, this, [this] { W.Detail().CharsActExecute(); });
    connect(W.NamedAction(QStringLiteral("SetHintAct")), &QAction::triggered, this, [this] { W.Detail().SetHintActExecute(); });
    UpdateTreeViewMode();
}

} // namespace bvx

namespace bvx
{

void TViewSplitterHandle::paintEvent(QPaintEvent *)
{
    // No background; a line in the active border colour down the middle.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Active, QPalette::Mid));
    if (orientation() == Qt::Horizontal)
        p.drawLine(width() / 2, 0, width() / 2, height());
    else
        p.drawLine(0, height() / 2, width(), height() / 2);
}

void TViewSplitterHandle::mouseDoubleClickEvent(QMouseEvent *E)
{
    auto *s = qobject_cast<TViewSplitter *>(splitter());
    if (s && s->OnHandleDoubleClick && E->button() == Qt::LeftButton) {
        s->OnHandleDoubleClick(s->indexOf(this));
        return;
    }
    QSplitterHandle::mouseDoubleClickEvent(E);
}

void TViewSplitterHandle::mousePressEvent(QMouseEvent *E)
{
    auto *s = qobject_cast<TViewSplitter *>(splitter());
    if (s && s->OnHandleCtrlClick && E->button() == Qt::LeftButton && E->modifiers() == Qt::ControlModifier) {
        s->OnHandleCtrlClick(s->indexOf(this));
        return;
    }
    QSplitterHandle::mousePressEvent(E);
}

void TTreeCommands::InstallSplitterClicks()
{
    TViewSplitter *s = W.PhraseViews()->Splitter();
    // The splitter before the editor fits the tree panel (4: the result list
    // in one-tree view), the one between the trees the folder tree.
    s->OnHandleDoubleClick = [this, s](int Index) {
        const TPanelIndexes ix = IndexesOf(*W.PhraseViews());
        uintptr_t what = 0;
        if (Index == ix.List && !W.PhraseViews()->PhrasesTree()->isHidden())
            what = 2;
        else if (Index == ix.Editor || Index == s->indexOf(W.PhraseViews()->DetailArea()))
            what = W.PhraseViews()->OneTree() && W.ActionStates().ListViewMode() ? 4 : 1;
        if (what)
            W.PostToSelf(WM_FITPANELS, what, 0);
    };
    s->OnHandleCtrlClick = [this](int) { W.PhraseViews()->ResizeToFit(); };
}

} // namespace bvx
