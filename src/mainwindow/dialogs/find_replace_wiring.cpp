// The main window's side of find and replace: the command, the window made
// once, and the match shown in (and replaced through) the detail frame.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/dialogs/window_dialogs.h"

#include "editors/phrase_frame.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/find_replace_form.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/find_box.h"
#include "popupmenu/phrase_search.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QTextEdit>

namespace bvx
{

namespace
{

// The trees show the items' names as they are now.
void RepaintTrees(TPhraseViews *Views, QWidget *List)
{
    if (!Views)
        return;
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(Views->DirTree()),
                                 static_cast<QAbstractItemView *>(Views->PhrasesTree()),
                                 qobject_cast<QAbstractItemView *>(List)})
        if (v)
            v->viewport()->update();
}

// The view whose selected row shows the current item (the result list,
// the phrase list or the folder tree).
QWidget *CurrentItemView(TPhraseViews *Views, QWidget *List)
{
    switch (Views->ActiveTree()) {
    case TPhraseViews::ttListTree:
        return List;
    case TPhraseViews::ttPhrasesTree:
        return Views->PhrasesTree();
    default:
        return Views->DirTree();
    }
}

// The item the control holding the match's mark shows now (null: none).
TCustomQozData *MatchControlItem(const TEditorFrames *Frames, TPhraseViews *Views)
{
    QObject *c = SearchState().MatchControl.data();
    if (!c || !Frames)
        return nullptr;
    if (c == Frames->TriggersFrame())
        return Frames->TriggersData();
    TPhraseFrame *f = Frames->PhraseFrame();
    if (f && (c == f->DescEdit || c == f->RichMemo))
        return f->curData;
    // A row: the item selected in its view.
    if (Views && qobject_cast<QAbstractItemView *>(c))
        return Views->GetCurrentData();
    return nullptr;
}

} // namespace

void TWindowDialogs::CreateFindReplace()
{
    ConnectNamedCommand(W, "FindRepAct", QStringLiteral("Find && &Replace"),
                        [this] { FindRepActExecute(); });
}

void TWindowDialogs::ShowFindReplace(TCustomQozData *Item)
{
    if (!fFindRepForm) {
        TFindRepForm::TPorts p;
        p.ProcSearchResult = [this](TCustomQozData *R) { ProcSearchResult(R); };
        p.ProcReplaceSearchResult = [this](const QString &T, quint16 K) {
            return ProcReplaceSearchResult(T, K);
        };
        p.SaveCurrentData = [this] {
            if (TFrameHost *h = W.FrameHost())
                h->SaveCurrentData(false, false);
        };
        p.BeginUpdate = [this] {
            if (W.PhraseFiles())
                W.PhraseFiles()->MainFile().BeginUpdate();
        };
        p.EndUpdate = [this] {
            if (W.PhraseFiles())
                W.PhraseFiles()->MainFile().EndUpdate();
        };
        // The shown item comes back as it is stored now.
        p.UpdateCurrentData = [this] {
            TFrameHost *h = W.FrameHost();
            if (h && W.PhraseViews())
                if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
                    h->LoadFrame(current, int(W.PhraseViews()->ActiveTree()));
            RepaintTrees(W.PhraseViews(), W.MainPopups() ? W.MainPopups()->ListTree : nullptr);
        };
        p.GatherLockedSubTreeIDs = [this](TCustomQozData *D, std::map<QString, bool> &Ids) {
            if (!W.ItemMoves())
                return;
            QHash<QString, bool> locked;
            try {
                W.ItemMoves()->GatherLockedIDs(D, &locked, nullptr);
            } catch (const std::exception &e) {
                W.DoLog(QStringLiteral("Locked items not read: ") + QString::fromUtf8(e.what()), 8);
            }
            for (auto it = locked.cbegin(); it != locked.cend(); ++it)
                Ids[it.key()] = it.value();
        };
        p.ClipboardHistory = [this]() -> TCustomQozData * {
            return W.PhraseFiles() ? W.PhraseFiles()->MainFile().ClipboardCache() : nullptr;
        };
        p.StoreSize = [this](int Width, int H) {
            W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("FindDlgWidth"), Width);
            W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("FindDlgHeight"), H);
        };
        p.Log = [this](const QString &S, int Type) { W.DoLog(S, Type); };
        p.Ask = [this](const QString &Caption, const QString &Text) {
            return ShowMessageBox(fFindRepForm, Text, Caption,
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        };
        p.Inform = [this](const QString &Caption, const QString &Text) {
            ShowMessageBox(fFindRepForm, Text, Caption, MB_OK | MB_ICONINFORMATION);
        };
        p.Help = [this] { W.HelpKeyword(QStringLiteral("search")); };
        fFindRepForm = new TFindRepForm(&W, std::move(p));
    }
    if (!Item && W.PhraseViews())
        Item = W.PhraseViews()->GetCurrentData();
    if (!Item || fFindRepForm->isVisible())
        return;
    fFindRepForm->RegExCheck->show();
    fFindRepForm->curData = Item;
    fFindRepForm->MLWidth =
        W.Settings().Int(QStringLiteral("Dialogs"), QStringLiteral("FindDlgWidth"));
    fFindRepForm->MLHeight =
        W.Settings().Int(QStringLiteral("Dialogs"), QStringLiteral("FindDlgHeight"));
    W.DoLog(QStringLiteral("Find and replace in ") + Item->NonEmptyDescription(), 3);
    fFindRepForm->show();
    fFindRepForm->raise();
    fFindRepForm->activateWindow();
}

void TWindowDialogs::ProcSearchResult(TCustomQozData *R)
{
    // A match the frame cannot show keeps no control of an earlier one.
    SearchState().MatchControl = nullptr;
    if (!R || !W.PhraseViews())
        return;
    if (R != W.PhraseViews()->LastSelected) {
        W.PhraseViews()->SelectDataNode(R, true, true, false);
        // The editor shows R afresh (after another item, when the user went there).
        SearchState().FreshStart = true;
    }
    if (!W.EditorFrames())
        return;
    TPhraseFrame *frame = W.EditorFrames()->PhraseFrame();
    const int kind = R->DataType();
    if (kind == dtSeparator || kind == dtDynamicFolder)
        return;
    if (!frame || !frame->isVisible() || !frame->isEnabled()) {
        // A folder or a file: the trigger list under the editor holds its
        // autotexts and hotkeys, its row in the tree its description.
        TTriggersFrame *triggers = W.EditorFrames()->TriggersFrame();
        if (!triggers || !triggers->isVisible() || W.EditorFrames()->TriggersData() != R)
            triggers = nullptr;
        QWidget *row = W.PhraseViews()->GetCurrentData() == R
                           ? CurrentItemView(W.PhraseViews(),
                                             W.MainPopups() ? W.MainPopups()->ListTree : nullptr)
                           : nullptr;
        ShowSearchMatch(nullptr, nullptr, triggers, row);
        W.DoLog(QStringLiteral("Search match: %1 at %2 (no editor)")
                    .arg(R->NonEmptyDescription())
                    .arg(SearchState().MatchPos),
                3);
        return;
    }
    // The description's old selection goes; the editor keeps its place, from
    // which the next match in the same text is looked for.
    if (frame->DescEdit) {
        frame->DescEdit->deselect();
        frame->DescEdit->setCursorPosition(0);
    }
    QTextEdit *rich = kind == dtPhrase || kind == dtTEData ? frame->RichMemo : nullptr;
    TTriggersFrame *triggers =
        kind == dtTEGroup || kind == dtTEData ? nullptr : W.EditorFrames()->TriggersFrame();
    ShowSearchMatch(frame->DescEdit, rich, triggers);
    W.DoLog(QStringLiteral("Search match: %1 at %2")
                .arg(R->NonEmptyDescription())
                .arg(SearchState().MatchPos),
            3);
}

bool TWindowDialogs::ProcReplaceSearchResult(const QString &AText, quint16 AKey)
{
    // The item as it was named before the change.
    TCustomQozData *d = SearchState().MatchControl ? SearchState().CurrentData : nullptr;
    // The user went to another item: the control holding the mark shows
    // that one now, and the replacement would change it.
    if (d && MatchControlItem(W.EditorFrames(), W.PhraseViews()) != d) {
        W.DoLog(QStringLiteral("Search match shown again: ") + d->NonEmptyDescription(), 3);
        return false;
    }
    const QString name = d ? d->NonEmptyDescription() : QString();
    ReplaceSearchMatch(AText, AKey);
    if (d)
        W.DoLog(QStringLiteral("Search match replaced: ") + name, 3);
    if (TFrameHost *h = W.FrameHost())
        h->SaveCurrentData(false, false);
    RepaintTrees(W.PhraseViews(), W.MainPopups() ? W.MainPopups()->ListTree : nullptr);
    return true;
}

} // namespace bvx
