// The tree menus and their item commands (renaming a row, going to a
// link's item, a special file's "clear on exit"), the browse history's back
// and forward, and the counts of the selection.
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/items/new_items.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"

#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/password_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/launcher.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace bvx
{

TTreeCommands::TTreeCommands(TqozMWnd4 &Window) : W(Window) {}

TTreeCommands::~TTreeCommands() = default;

namespace
{

// The phrases "Open in tab" acts on: the selected rows of the active tree
// (else its current row), a link row standing for its target.
QList<TCustomQozData *> TabPhrases(TPhraseViews &Views)
{
    // SelectedItems is asked first and the current row only fills in when nothing is selected, so
    // a current row outside the selection is left out.
    QList<TCustomQozData *> rows = Views.SelectedItems(Views.ActiveTree());
    if (rows.isEmpty() && Views.GetCurrentData())
        rows << Views.GetCurrentData();
    QList<TCustomQozData *> phrases;
    // Folders, and links whose LinkData is null, drop out, and a phrase reached twice is kept
    // once. Selected rows of phrase A, a link to A and a folder give just A. The order of the rows
    // is kept, so first() is the first selected phrase.
    for (TCustomQozData *row : rows) {
        TCustomQozData *shown = row && row->IsLink() ? row->LinkData() : row;
        if (shown && shown->DataType() == dtPhrase && !phrases.contains(shown))
            phrases << shown;
    }
    return phrases;
}

// Opens each phrase in a tab of the editor; while another frame is shown the
// first phrase is shown first.
void OpenPhrasesInTabs(TPhraseViews &Views, TPhraseFrame &Frame,
                       const QList<TCustomQozData *> &Phrases)
{
    if (Phrases.isEmpty())
        return;
    // Selecting the phrase is what can bring the editor frame up. Whether it is hidden is
    // therefore asked again below, and no tab is added if it still is.
    if (Frame.isHidden() || !Frame.curData)
        Views.SelectDataNode(Phrases.first(), true, true, false);
    if (Frame.isHidden())
        return;
    // All tabs are added before DoPhraseTabsChange runs, once for the whole list. The Alt+click
    // handler in CreateTreeMenus keeps the same order for its single phrase.
    for (TCustomQozData *p : Phrases)
        Frame.AddTabData(p, false, true);
    Frame.DoPhraseTabsChange(true);
}

// The mouse on a tree's rows beyond what the view does itself: Alt with a
// left click, and a left double click (on a row or on empty space).
class TTreeMouseFilter : public QObject
{
public:
    // The tree is the filter's parent, so the filter is deleted with it, and CreateTreeMenus gets
    // the tree back through parent(). The filter sits on the viewport because an item view
    // receives its mouse events there, and indexAt expects viewport coordinates.
    explicit TTreeMouseFilter(QTreeView *Tree)
        : QObject(Tree), fTree(Tree), fViewport(Tree->viewport())
    {
        fViewport->installEventFilter(this);
    }
    // Called when the left button is released over a row with Alt alone held. The view still gets
    // that release afterwards. May stay unset.
    std::function<void(const QModelIndex &)> AltClick;
    // After the release that ends a double click (invalid: on empty space).
    std::function<void(const QModelIndex &)> DoubleClick;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override
    {
        // Only the mouse: other events also come while the tree is destroyed.
        const QEvent::Type type = E->type();
        // fForwarding lets the release that is sent again below pass straight through to the view.
        // Without it that event would enter this filter again while the double click is still
        // pending, and recurse.
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
             type != QEvent::MouseButtonDblClick) ||
            Watched != fViewport || fForwarding)
            return false;
        auto *m = static_cast<QMouseEvent *>(E);
        // Qt sends press, release, double click, release, so the press of the double click itself
        // comes before the flag is set. A press that finds the flag set starts a new gesture, and
        // the waiting double click is dropped.
        if (type == QEvent::MouseButtonPress) {
            fDoublePending = false;
            return false;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        const QModelIndex at = fTree->indexAt(m->position().toPoint());
        // Other modifier bits, such as the keypad's, are masked out so that the exact comparisons
        // below hold. Alt with Shift matches neither gesture.
        const Qt::KeyboardModifiers mods =
            m->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        if (type == QEvent::MouseButtonDblClick) {
            // Handled once the release after it has done what the view does
            // (it selects the row pressed again); a release that never comes
            // is not waited for long.
            fDoublePending = DoubleClick && mods == Qt::NoModifier;
            // The index is persistent because the release may change the model before the handler
            // runs. fDoubleOnRow keeps what the index alone can't tell later: an invalid one may
            // mean empty space or a row that has gone.
            fDoubleAt = at;
            fDoubleOnRow = at.isValid();
            // The release and this timer both lead to RunDoubleClick, and whichever comes first
            // clears the flag, so the other finds nothing to do. With the filter as context, the
            // timer is dropped when the tree is destroyed.
            if (fDoublePending)
                QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] {
                    if (fDoublePending)
                        RunDoubleClick();
                });
            return false;
        }
        if (fDoublePending) {
            // sendEvent returns only after the view has handled the release, so the handler sees
            // the selection and current row that the view leaves. Returning true then keeps the
            // original event from reaching the view a second time.
            fForwarding = true;
            QCoreApplication::sendEvent(Watched, E);
            fForwarding = false;
            RunDoubleClick();
            return true;
        }
        if (AltClick && mods == Qt::AltModifier && at.isValid())
            AltClick(at);
        return false;
    }

private:
    // The flag is cleared before the handler is called, since a handler that opens a dialog runs
    // an event loop in which the timer could fire. A double click on a row that has since been
    // removed is dropped; its invalid index would otherwise count as empty space and start a new
    // phrase in the phrase list.
    void RunDoubleClick()
    {
        fDoublePending = false;
        if (!fDoubleOnRow || fDoubleAt.isValid())
            DoubleClick(fDoubleAt);
    }
    QTreeView *fTree;
    QObject *fViewport;
    bool fForwarding = false, fDoublePending = false, fDoubleOnRow = false;
    QPersistentModelIndex fDoubleAt;
};

} // namespace

void TTreeCommands::CreateTreeMenus()
{
    // PhraseViews must exist before this runs: it is dereferenced here without a test. The access
    // object comes first because the menus are built on a reference to it, so it has to live as
    // long as they do.
    W.fMenuAccess = std::make_unique<TPhraseViewsMenuAccess>(*W.PhraseViews());
    W.fMenuAccess->OnSaveSettings = [this] { W.SaveSettings(); };
    W.fMenuAccess->OnListSubfolders = [this](bool On) {
        W.Settings().SetValue(QStringLiteral("UI"), QStringLiteral("ListSubfolders"), On);
        UpdateTreeViewMode();
    };
    W.fTreeMenus = std::make_unique<TTreeMenus>(*W.fMenuAccess, &W);
    TTreeMenus &m = *W.fTreeMenus;
    m.Log = [this](const QString &Text) { W.DoLog(Text, 0); };
    m.AskYesNo = [this](const QString &, const QString &Text) { return W.Confirm(Text); };
    m.AskOkCancel = [this](const QString &Caption, const QString &Text) {
        return ShowMessageBox(&W, Text, Caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
    m.RefreshAll = [this] { RefreshAllActExecute(); };
    m.StatisticsOn = [this] { return W.Tray().DoStatistics(); };
    m.UpdateAllUsersCounts = [this] {
        TCustomQozData *listed = W.PhraseViews() ? W.PhraseViews()->ListModel().Folder() : nullptr;
        if (TCustomQozFolder *folder = listed && listed->IsFolder() ? listed->AsFolder() : nullptr)
            folder->UpdateTotalStats(true);
    };
    m.CopyTriggersToItems = [this](int Column) {
        // The registry holds the triggers; the items carry the copies the
        // cells show.
        TEventMonitor &monitor = EventMonitor();
        // Triggers without an item, and types other than autotext and hotkey, are passed over. The
        // rest go through OnEventChanged one by one.
        const auto copy = [this](TTriggerEvent *T) {
            if (T && T->Data && (T->AType == etAutotext || T->AType == etHotkey))
                W.Expansion().OnEventChanged(T);
        };
        // Column 2 walks the hotkey triggers, every other value the autotext ones.
        if (Column == 2)
            monitor.EnumHotkeyTriggers(copy);
        else
            monitor.EnumAutotextTriggers(copy);
    };
    m.AddMergedPhrase = [this](TCustomQozData *Parent, TCustomQozData *After, const QString &Text) {
        W.NewItems().AddMergedPhrase(Parent, After, Text);
    };
    // The return value decides, not the text: getText gives an empty string on Cancel, which
    // overwrites Delimiter too, while an empty text with true is an answer the user confirmed.
    // AskPassword works the same way.
    m.AskDelimiter = [this](QString &Delimiter) {
        bool ok = false;
        Delimiter = QInputDialog::getText(&W, AppLanguage().TranslateStr(2448),
                                          AppLanguage().TranslateStr(2449), QLineEdit::Normal,
                                          QString(), &ok);
        return ok;
    };
    m.Inform = [this](const QString &, const QString &Text, bool Error) {
        W.DoLog(Text, Error ? 1 : 0);
        if (Error)
            W.ShowErrorMessage(Text);
        else
            W.ShowInfoMessage(Text);
    };
    m.OpenTarget = [](const QString &Target) { return desktop::OpenWithDesktop(Target).Started(); };
    m.ShowFolder = [](const QString &Path, bool Select) { return desktop::ShowInFileManager(Path, Select); };
    m.AskPassword = [this](const QString &Prompt, const QString &FileDesc, QString &Password) {
        bool ok = false;
        Password = QInputDialog::getText(&W, FileDesc, Prompt, QLineEdit::Password, QString(), &ok);
        return ok;
    };
    // Store runs only after the dialog is accepted; on Cancel the caller gets false.
    m.EditPassword = [this](TPasswordEdit &Edit) {
        TPassEditDlg dlg(&W);
        dlg.Load(Edit);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        dlg.Store(Edit);
        return true;
    };
    m.FindAutotext = [this](const QString &AText) {
        return W.PhraseFiles() ? W.PhraseFiles()->NodesWithAutotext(AText) : QList<TCustomQozData *>{};
    };
    m.FindDataByPath = [this](const QString &Path) -> TCustomQozData * {
        TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
        return main ? main->FindDataByPath(Path, false) : nullptr;
    };
    // The trees' shortcuts work while a tree has the focus.
    for (QWidget *tree : {static_cast<QWidget *>(W.PhraseViews()->DirTree()),
                          static_cast<QWidget *>(W.PhraseViews()->PhrasesTree())})
        tree->addAction(m.SelectAllNodesAct());
    connect(W.PhraseViews(), &TPhraseViews::TreeMenuRequested, this,
            [this](TPhraseViews::TTree, const QPoint &Global) { W.fTreeMenus->PopupTreeMenu(Global); });
    connect(W.PhraseViews(), &TPhraseViews::HeaderMenuRequested, this,
            [this](const QPoint &Global) {
                // The menu position is global and is mapped to the header first. logicalIndexAt
                // gives the model's column even when the user has moved columns, and -1 beyond the
                // last one.
                QHeaderView *h = W.PhraseViews()->PhrasesTree()->header();
                W.fTreeMenus->PopupColumnMenu(Global, h->logicalIndexAt(h->mapFromGlobal(Global)));
            });
    // The menu of the clicked row; its entries are the window's actions, in
    // the states of that row.
    // "Open in tab": shown for a phrase or several, not for the one shown
    // alone while the editor has tabs.
    QAction *inTab = W.NamedAction(QStringLiteral("OpenInTabAct"));
    inTab->setText(TranslateStrOr(3711, "Open in tab"));
    // The phrases are collected anew when the command runs, not kept from BeforePopup, so the
    // action doesn't depend on the menu having been opened.
    connect(inTab, &QAction::triggered, this, [this] {
        const QList<TCustomQozData *> phrases = TabPhrases(*W.PhraseViews());
        QStringList names;
        for (TCustomQozData *p : phrases)
            names << p->NonEmptyDescription();
        W.DoLog(QStringLiteral("Open in tab: ") + names.join(QStringLiteral(", ")), 3);
        OpenPhrasesInTabs(*W.PhraseViews(), *W.EditorFrames()->PhraseFrame(), phrases);
    });
    m.BeforePopup = [this, inTab] {
        W.ActionStates().UpdateMenuStatesFocused();
        TPhraseViews &v = *W.PhraseViews();
        TPhraseFrame &frame = *W.EditorFrames()->PhraseFrame();
        TCustomQozData *cur = v.GetCurrentData();
        const QList<TCustomQozData *> rows = v.SelectedItems(v.ActiveTree());
        const QList<TCustomQozData *> phrases = TabPhrases(v);
        // No selected row counts as one too, because TabPhrases then falls back to the current
        // row.
        const bool one = rows.size() <= 1;
        // A current folder doesn't hide the entry when several phrases are selected with it: a
        // folder and two phrases show it, a folder and one phrase don't.
        bool shown = cur && !phrases.isEmpty() &&
                     (cur->DataType() == dtPhrase || cur->IsLink() || phrases.size() > 1);
        // The row itself is compared with LastSelected, not a link's target, so a link to the
        // phrase being shown can still offer the entry.
        if (cur && one && cur == v.LastSelected && frame.TabsCount() > 0)
            shown = false;
        inTab->setVisible(shown);
        // The caption is set at each popup because one action serves both texts. For a link the
        // tab looked for is its target's, as phrases holds targets.
        inTab->setText(one && !phrases.isEmpty() && frame.TabExists(phrases.first())
                           ? TranslateStrOr(3715, "Show its tab")
                           : TranslateStrOr(3711, "Open in tab"));
    };
    auto *dirMouse = new TTreeMouseFilter(W.PhraseViews()->DirTree());
    auto *listMouse = new TTreeMouseFilter(W.PhraseViews()->PhrasesTree());
    // The tree is captured when the handler is made, since both filters share this code and each
    // must ask the model of its own tree.
    for (TTreeMouseFilter *filter : {dirMouse, listMouse})
        filter->AltClick = [this, tree = static_cast<QTreeView *>(filter->parent())](
                               const QModelIndex &At) {
            TPhraseFrame &frame = *W.EditorFrames()->PhraseFrame();
            // Unlike the menu command, which selects the first phrase to bring the frame up,
            // Alt+click does nothing while the editor frame is hidden.
            if (frame.isHidden())
                return;
            TCustomQozData *row = tree == W.PhraseViews()->DirTree()
                                      ? W.PhraseViews()->DirModel().ShownAt(At)
                                      : W.PhraseViews()->ListModel().ShownAt(At);
            if (row && row->DataType() == dtPhrase) {
                W.DoLog(QStringLiteral("Open in tab: ") + row->NonEmptyDescription(), 3);
                frame.AddTabData(row, false, true);
                frame.DoPhraseTabsChange(true);
            }
        };
    // Double clicks: on the phrase list's empty space a new phrase; on one of
    // its rows while subfolders are listed, that listing ends; on a link in
    // the folder tree, its item.
    listMouse->DoubleClick = [this](const QModelIndex &At) {
        TFolderContentsModel &list = W.PhraseViews()->ListModel();
        if (!At.isValid()) {
            // Going through the action ties the double click to the same enabled state as the
            // command itself.
            QAction *add = W.NamedAction(QStringLiteral("NewPhraseAct"));
            if (add->isEnabled())
                add->trigger();
            return;
        }
        TCustomQozData *shown = list.ShownAt(At);
        // The command is a toggle, so ListSubfolders is tested first; without that a double click
        // would also turn the listing on. The row leading up and folder rows are left out.
        if (!list.IsUp(At) && shown && !shown->IsFolder() && W.PhraseViews()->ListSubfolders())
            W.fTreeMenus->ListSubfoldersToggleActExecute();
    };
    dirMouse->DoubleClick = [this](const QModelIndex &At) {
        // At only tells whether a row was hit. The item is the tree's current one, which the
        // release has already set to the clicked row.
        TCustomQozData *row =
            At.isValid() ? W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree) : nullptr;
        if (row && row->IsLink())
            JumpToLinkItemActExecute();
    };
    m.AttachActions([this](const QString &Name) { return W.NamedAction(Name); });
    W.ItemCommands().AttachAccessTest(m.TreePopup());
    connect(W.NamedAction(QStringLiteral("RenameAct")), &QAction::triggered, this, &TTreeCommands::RenameActExecute);
    connect(W.NamedAction(QStringLiteral("JumpToLinkItemAct")), &QAction::triggered, this,
            &TTreeCommands::JumpToLinkItemActExecute);
    connect(W.NamedAction(QStringLiteral("ClearItem")), &QAction::triggered, this, &TTreeCommands::ClearItemClick);
    // The clicked row counts while the menu's command runs, then the focused one again.
    for (int kind = tpkTree; kind <= tpkSpecial; ++kind)
        connect(m.PopupOfKind(TTreePopupKind(kind)), &QMenu::aboutToHide, this, [this] {
            // A QMenu hides before the chosen action triggers. Clearing ContextFocus at once would
            // make the command act on the focused tree instead of the clicked row, so it waits for
            // the next turn of the event loop.
            QTimer::singleShot(0, this, [this] {
                if (W.PhraseViews())
                    W.PhraseViews()->ContextFocus = nullptr;
            });
        });
}

// The third tree kind, ttListTree, has no view to edit here and gives false, as does an item
// without a row in the asked tree's model. True means the row was found and the view was asked to
// edit it.
bool TTreeCommands::EditRowName(TCustomQozData *Item, int Tree)
{
    if (!Item || !W.PhraseViews() || (Tree != TPhraseViews::ttDirTree && Tree != TPhraseViews::ttPhrasesTree))
        return false;
    TPhraseTreeView *view = Tree == TPhraseViews::ttDirTree ? W.PhraseViews()->DirTree() : W.PhraseViews()->PhrasesTree();
    const QModelIndex index = Tree == TPhraseViews::ttDirTree ? W.PhraseViews()->DirModel().IndexOfNode(Item)
                                                              : W.PhraseViews()->ListModel().IndexOfNode(Item);
    if (!index.isValid())
        return false;
    view->setFocus();
    view->scrollTo(index);
    // The row alone selected, whatever keys are still down: the view's own
    // setCurrentIndex reads the held modifiers, and the Ctrl of Ctrl+N would
    // toggle the new row out of the selection, leaving Delete nothing to act on.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->edit(index);
    return true;
}

void TTreeCommands::RenameActExecute()
{
    if (!W.PhraseViews())
        return;
    // The item and the tree are both read from the active tree, so the name is edited in the tree
    // the command was given in.
    TCustomQozData *item = W.PhraseViews()->GetCurrentData();
    if (!item || !item->CheckCanChangeLink())
        return;
    EditRowName(item, int(W.PhraseViews()->ActiveTree()));
}

void TTreeCommands::JumpToLinkItemActExecute()
{
    TCustomQozData *link = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    // A link whose LinkData is null ends here, with nothing selected or logged.
    TCustomQozData *target = link && link->IsLink() ? link->LinkData() : nullptr;
    if (!target)
        return;
    // A negative result means the target could not be selected, so only a jump that took place is
    // logged.
    if (W.PhraseViews()->SelectDataNode(target, true, true, false) >= 0)
        W.DoLog(QStringLiteral("Jumped to the linked item: ") + target->GetDataPath(QStringLiteral("/"), false), 0);
}

void TTreeCommands::ClearItemClick(bool Checked)
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    // The current item may be the file itself or something inside it, so its parent file is tried
    // second. dynamic_cast gives null for a null item, and for other kinds of files the command
    // does nothing.
    auto *x = dynamic_cast<TExtendedFile *>(item);
    if (!x && item)
        x = dynamic_cast<TExtendedFile *>(item->ParentFile());
    if (!x)
        return;
    x->SetClearOnExit(Checked);
    W.DoLog(QStringLiteral("Clear on exit %1: %2")
              .arg(Checked ? QStringLiteral("on") : QStringLiteral("off"), x->NonEmptyDescription()),
          0);
}

void TTreeCommands::UpdateHistoryActions()
{
    // Calls that come before the actions or the views exist are ignored. FwdAct is taken to exist
    // whenever BackAct does.
    if (!W.BackAct() || !W.PhraseViews())
        return;
    W.BackAct()->setEnabled(W.PhraseViews()->CanGoBack());
    W.FwdAct()->setEnabled(W.PhraseViews()->CanGoForward());
}

void TTreeCommands::BackActExecute()
{
    if (W.PhraseViews())
        W.PhraseViews()->GoBack();
    // Either step can change both states: going back makes going forward possible and may reach
    // the start of the history.
    UpdateHistoryActions();
}

void TTreeCommands::FwdActExecute()
{
    if (W.PhraseViews())
        W.PhraseViews()->GoForward();
    UpdateHistoryActions();
}

void TTreeCommands::UpdateSelectionCounts(int Tree)
{
    if (!W.PhraseViews())
        return;
    // Values outside the range are brought to the nearest tree, -1 to 0 and 5 to 2. For ttListTree
    // the selection is counted as empty.
    const auto tree = TPhraseViews::TTree(std::clamp(Tree, 0, 2));
    const QList<TCustomQozData *> selected =
        tree == TPhraseViews::ttListTree ? QList<TCustomQozData *>() : W.PhraseViews()->SelectedItems(tree);
    // The right to change comes from LastSelected, not from the rows counted. When that is null or
    // no TQozData, it is passed on as false.
    auto *last = dynamic_cast<TQozData *>(W.PhraseViews()->LastSelected);
    fSelection = CountSelection(selected, int(selected.size()), last && last->CheckCanChange(false, false));
    W.MultidlgShown = false;
    if (W.EditorFrames())
        W.EditorFrames()->UpdateTriggersEdit(selected.size() > 1);
}

// Calls made before the timer fires share it, and the last tree wins: calls with 0, 1 and 1 give
// one count, of tree 1.
void TTreeCommands::QueueSelectionCounts(int Tree)
{
    const bool queued = fQueuedCountsTree >= 0;
    fQueuedCountsTree = Tree;
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        const int tree = fQueuedCountsTree;
        // The field is reset before counting, so a selection change made during the count queues a
        // new one instead of being taken for part of this burst.
        fQueuedCountsTree = -1;
        if (tree >= 0)
            UpdateSelectionCounts(tree);
    });
}

} // namespace bvx
