// The panels of the main window: the splitter between the folder tree and
// the phrase list and the one before the editor keep their minimum and
// locked widths, and the widths they leave are stored for the next start.
#include "mainwindow/main_window.h"
#include "mainwindow/phrase_views.h"
#include "mainwindow/window_layout.h"

#include <QScreen>
#include <QSplitter>

namespace bvx
{

// Reads the splitter and the settings anew on each call, so code that has changed the sizes must
// call it again. With both trees shown TreePanelWidth includes the handle between them: sizes 200
// and 150 with a 5 pixel handle give 355.
TSplitterInput TqozMWnd4::SplitterInput() const
{
    TSplitterInput in;
    QSplitter *s = fPhraseViews->Splitter();
    const QList<int> sizes = s->sizes();
    in.TwoTrees = !fPhraseViews->PhrasesTree()->isHidden();
    in.Hidden = fCmd.doHidden;
    const QString ui = QStringLiteral("UI");
    in.Lock1 = fSettings.Int(ui, QStringLiteral("LockWidth1"));
    in.Lock2 = fSettings.Int(ui, QStringLiteral("LockWidth2"));
    in.Lock3 = fSettings.Int(ui, QStringLiteral("LockWidth3"));
    in.ClientWidth = s->width();
    in.Splitter1 = in.Splitter2 = in.Splitter3 = s->handleWidth();
    in.FolderTreeWidth = sizes.value(0);
    in.TreePanelWidth = in.TwoTrees ? sizes.value(0) + s->handleWidth() + sizes.value(1) : sizes.value(0);
    in.WindowWidth = width();
    return in;
}

void TqozMWnd4::InstallSplitterLimits()
{
    QSplitter *s = fPhraseViews->Splitter();
    connect(s, &QSplitter::splitterMoved, this, [this, s](int, int Index) {
        // The flag is set while setSizes runs below, so a move signalled meanwhile is neither
        // corrected nor stored.
        if (fInSplitterFix)
            return;
        const TPanelLimits limits = PanelLimitsFor(logicalDpiX());
        const TSplitterInput in = SplitterInput();
        QList<int> sizes = s->sizes();
        if (sizes.size() != 3)
            return;
        const int h = s->handleWidth();
        // The sum leaves out the handles. It is held constant, so the editor takes up what the
        // panels gain or lose.
        const int total = sizes[0] + sizes[1] + sizes[2];
        if (Index == 1 && in.TwoTrees) {
            // Between the trees: the folder tree's width, the phrase list takes the rest of the panel.
            const int tree = FolderTreeSize(in, limits, sizes[0]);
            // The panel keeps its outer width: 405 with a 5 pixel handle and a tree of 180 leaves
            // 220 for the list.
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
        if (sizes != s->sizes()) {
            fInSplitterFix = true;
            s->setSizes(sizes);
            fInSplitterFix = false;
        }
        // Comes after the correction because the widths are read from the splitter again; before
        // it, widths beyond the limits would be stored.
        StorePanelWidths();
    });
}

void TqozMWnd4::StorePanelWidths()
{
    const TSplitterInput in = SplitterInput();
    const QString mw = QStringLiteral("Main Window");
    const int area = std::max(1, in.ClientWidth);
    // The pixel width is shared by both modes, but the percentage has a key for each, so neither
    // mode overwrites the other's. A panel of 300 in an area of 1000 is stored as 30.
    fSettings.SetValue(mw, QStringLiteral("MainSplitterWidth"), in.TreePanelWidth);
    if (in.TwoTrees) {
        fSettings.SetValue(mw, QStringLiteral("TreeSplitterWidth"), in.FolderTreeWidth);
        fSettings.SetValue(mw, QStringLiteral("MainSplitter2"), in.TreePanelWidth * 100.0 / area);
        fSettings.SetValue(mw, QStringLiteral("TreeSplitter"),
                           in.FolderTreeWidth * 100.0 / std::max(1, in.TreePanelWidth));
    } else {
        fSettings.SetValue(mw, QStringLiteral("MainSplitter"), in.TreePanelWidth * 100.0 / area);
    }
}

// Panel1 is the whole tree panel with its handle, LeftPanel the folder tree inside it: 445 and 180
// with a 5 pixel handle give sizes 180 and 260. No limits are applied and nothing is stored here.
void TqozMWnd4::ApplyPanelWidths(int Panel1, int LeftPanel)
{
    QSplitter *s = fPhraseViews->Splitter();
    QList<int> sizes = s->sizes();
    if (sizes.size() != 3 || Panel1 <= 0)
        return;
    const int h = s->handleWidth();
    // The larger value counts, so sizes that do not yet fill the splitter still leave the editor
    // its full share.
    const int total = std::max(sizes[0] + sizes[1] + sizes[2], s->width() - 2 * h);
    if (fPhraseViews->PhrasesTree()->isHidden()) {
        sizes[0] = Panel1;
    } else {
        sizes[0] = std::min(LeftPanel, std::max(0, Panel1 - h));
        sizes[1] = std::max(0, Panel1 - h - sizes[0]);
    }
    sizes[2] = std::max(0, total - sizes[0] - sizes[1]);
    fInSplitterFix = true;
    s->setSizes(sizes);
    fInSplitterFix = false;
}

} // namespace bvx
