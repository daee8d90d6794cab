// Help bubbles the main window shows beside a tree node or at the trigger
// list of the shown item; only while the window is in front.
#include "mainwindow/frame/help_bubbles.h"

#include "mainwindow/frame/main_window.h"

#include "editors/phrase_frame.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/launcher.h"
#include "ui/balloons.h"
#include "ui/language.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

namespace bvx
{

// The node of Item selected in its tree, its text part on the screen; empty
// when the window is not in front or the item has no node.
static QRect NodeRect(TqozMWnd4 &W, TPhraseViews *Views, TCustomQozData *Item)
{
    if (!Views || !Item || !W.isVisible() || !QApplication::activeWindow())
        return {};
    const int tree = Views->SelectDataNode(Item, false, true, false);
    if (tree < 0)
        return {};
    QTreeView *view = tree == TPhraseViews::ttPhrasesTree ? static_cast<QTreeView *>(Views->PhrasesTree())
                                                          : static_cast<QTreeView *>(Views->DirTree());
    QRect r = view->visualRect(view->currentIndex());
    if (r.isEmpty())
        return {};
    r.setRight(std::min(r.right(), view->viewport()->width() - 1));
    return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
}

THelpBubbles::THelpBubbles(TqozMWnd4 &Window) : W(Window) {}

void THelpBubbles::ShowDataHint(TCustomQozData *AData, const QString &Text)
{
    const QRect r = NodeRect(W, W.PhraseViews(), AData);
    if (r.isEmpty())
        return;
    W.DoLog(QStringLiteral("Help bubble at ") + AData->Description(), 3);
    ShowHelpBubbleAt(r, Text, false, bpNone, false, -1);
}

void THelpBubbles::ShowNodeHint(TCustomQozData *Item, int Kind)
{
    switch (Kind) {
    case 0:
        ShowDataHint(Item, AppTextOr(2211, "Here it is."));
        break;
    case 3: {
        const QRect r = NodeRect(W, W.PhraseViews(), Item);
        if (!r.isEmpty())
            ShowHelpBubbleAt(r, AppTextOr(2825, "This phrase is inserted as soon as you type its autotext."), true,
                             bpNone, false, 44);
        break;
    }
    case 1: {
        // The first step of the new-phrase wizard, at the new phrase's node,
        // while the editor shows that phrase; its Next goes on in the editor.
        TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
        if (!frame || !frame->isVisible() || frame->curData != Item)
            break;
        const QRect r = NodeRect(W, W.PhraseViews(), Item);
        if (r.isEmpty())
            break;
        QPointer<TPhraseFrame> guarded(frame);
        frame->SetWizardStep(0);
        ShowWizardBubbleAt(r, frame,
                           AppTextOr(2212,
                                     "Here is your new phrase. Type its name here, then click Next "
                                     "to see where its text goes."),
                           bpBottomLeft, false, 0, 3, [guarded](int Step) {
                               if (guarded)
                                   guarded->NewPhraseWizStep(Step);
                           });
        if (auto *bubble = qobject_cast<TBubbleWizForm *>(CurrentBubble.data());
            bubble && bubble->fWizardCtrl == frame) {
            const QPoint next = bubble->NextBtn->mapToGlobal(bubble->NextBtn->rect().center());
            W.DoLog(QStringLiteral("New phrase wizard step 0 at its node, next at %1,%2")
                        .arg(next.x())
                        .arg(next.y()),
                    0);
        }
        break;
    }
    default:
        break;
    }
}

void THelpBubbles::ShowTriggersHint()
{
    TTriggersFrame *triggers = W.EditorFrames() ? W.EditorFrames()->TriggersFrame() : nullptr;
    if (!triggers || !triggers->isVisible() || !QApplication::activeWindow())
        return;
    const bool simple = W.Settings().Bool(QStringLiteral("General"), QStringLiteral("SimpleMode"));
    W.DoLog(QStringLiteral("Help bubble at the trigger list"), 3);
    ShowHelpBubble(triggers,
                   simple ? AppTextOr(2846, "Type the abbreviation here that inserts this phrase.")
                          : AppTextOr(2845, "The triggers of this phrase: its autotext, hotkeys and other events. "
                                       "Whether an autotext waits for a delimiter or is skipped is set here."),
                   true, true, 41);
}

TCustomQozData *THelpBubbles::LastSelectedItem() const
{
    return W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
}

bool THelpBubbles::SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile)
{
    TPhraseViews *views = W.PhraseViews();
    if (!Item || !views || !W.OpenMain())
        return false;
    views->SelectDataNode(Item, true, true, true);
    W.DoLog(QStringLiteral("Balloon item selected: ") + Item->NonEmptyDescription(), 3);
    // The clipboard history and the last used items say what their list is for.
    auto *special = dynamic_cast<TExtendedFile *>(Item);
    if (PointOutSpecialFile && special && (special->ExType() == etClipboard || special->ExType() == etLastUsed) &&
        views->LastSelected == Item)
        ShowDataHint(Item, AppTextOr(2446, "This list fills itself as you work: pick an entry to use it again."));
    return true;
}

TCustomQozData *THelpBubbles::LastSentencesFile() const
{
    TPhraseFilesWiring *files = W.PhraseFiles();
    if (!files || !files->MainFile().LastSentenceActive())
        return nullptr;
    return files->MainFile().LastSentenceFolder();
}

void THelpBubbles::OpenWebPage(const QString &Url)
{
    W.DoLog(QStringLiteral("Web page: ") + Url, 0);
    if (W.OpenUrl)
        W.OpenUrl(Url);
    else
        desktop::OpenWithDesktop(Url);
}

} // namespace bvx
