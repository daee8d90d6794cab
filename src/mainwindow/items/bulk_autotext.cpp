// Bulk changes of the selected items' texts. Autotexts: the trigger registry
// walks every autotext trigger and EnumModifyAutotext changes those whose
// item belongs to the selection (selected items, the contents of selected
// folders, with Recurse everything below them); the changed items are saved
// once at the end. Descriptions and phrase texts ("More functions": case,
// trimming, text added, characters cut, generated from another field,
// phrases deleted by length) are changed item by item through the data
// model, each selected node in one transaction per database.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/popups/popup_commands.h"

#include "dialogs/generate_text.h"
#include "dialogs/remove_by_length.h"
#include "macrodialogs/embed_sections.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_registry_sink.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

#include <map>
#include <memory>

#include <functional>
#include <tuple>

namespace bvx
{

namespace
{

// Blank means any code unit from 0 to 32: the space, tab, line breaks and the other control
// characters. A no-break space (160) is not blank, so trimming stops at it.
bool IsBlank(QChar C)
{
    return C.unicode() <= 32;
}

// A bulk autotext change walks every trigger of the registry: the window's
// events (the progress window, its Cancel) are handled a few dozen times a
// second, not once for each of tens of thousands of triggers; the clock is
// read every few triggers. Invalid outside a bulk change.
QElapsedTimer BulkEventsTimer;
// Runs on across bulk changes without a reset. That is harmless: only its remainder by 64 matters,
// and unsigned overflow wraps to 0, itself a multiple of 64.
unsigned BulkEventsCount = 0;
constexpr qint64 kBulkEventsMs = 20;
constexpr unsigned kBulkEventsEvery = 64;

// With the timer invalid the answer is true at once, so the first trigger of a bulk change lets
// the progress window appear; the caller then starts the timer. After that both tests must hold:
// if the 64th call comes after only 12 ms, the next chance is the 128th.
bool BulkEventsDue()
{
    if (!BulkEventsTimer.isValid())
        return true;
    return ++BulkEventsCount % kBulkEventsEvery == 0 && BulkEventsTimer.elapsed() >= kBulkEventsMs;
}

} // namespace

// Computes the new text without touching any item, so autotexts, descriptions and phrase texts
// share it. Changed says that the mode applied, not that the result differs: upper-casing "ABC"
// returns "ABC" with Changed true. A caller that must avoid needless writes compares the texts
// itself, as ChangeSelectedTexts does.
QString TItemCommands::ModifiedAutotext(const QString &Text, int Mode, const QString &DataStr,
                                    int DataInt, bool &Changed)
{
    Changed = true;
    switch (Mode) {
    case 0:
        return DataStr + Text;
    case 1:
        return Text + DataStr;
    case 2:
        // A cut as long as the text or longer is refused, so cutting never leaves an empty text.
        // With DataInt 2 "hello" becomes "llo" here and "hel" in mode 3; with DataInt 5 it stays
        // "hello" in both.
        if (DataInt >= Text.size()) {
            Changed = false;
            return Text;
        }
        return Text.mid(DataInt);
    case 3:
        if (DataInt >= Text.size()) {
            Changed = false;
            return Text;
        }
        return Text.left(Text.size() - DataInt);
    case 6:
        // Case mapping may change the length, as one letter can map to two ("ß" gives "SS"), so
        // don't rely on the old size afterwards.
        return Text.toUpper();
    case 7:
        return Text.toLower();
    case 8:
        return Text.isEmpty() ? Text : Text.left(1).toUpper() + Text.mid(1);
    case 9:
        return Text.isEmpty() ? Text : Text.left(1).toLower() + Text.mid(1);
    // Mode 10 trims both ends, 11 only the start and 12 only the end. For "  ab " in mode 10, from
    // stops at 2 and to at 4, which gives "ab".
    case 10:
    case 11:
    case 12: {
        qsizetype from = 0, to = Text.size();
        if (Mode != 12)
            while (from < to && IsBlank(Text[from]))
                ++from;
        // The bound is from, not 0: in a text of blanks only, the first loop has already moved
        // from up to to, this one ends at once and the result is empty.
        if (Mode != 11)
            while (to > from && IsBlank(Text[to - 1]))
                --to;
        return Text.mid(from, to - from);
    }
    default:
        // 4, 5, 13 and 14 keep the text.
        return Text;
    }
}

// Climbs from Item towards the root and marks nodes only on the way back, once Selected has been
// met. With A > B > C and A selected, a call for C marks A, B and C. A climb that passes the root
// returns false and leaves the set as it was.
bool TItemCommands::MarkAncestorsUpTo(TCustomQozData *Item, TCustomQozData *Selected)
{
    // Going past the root ends the recursion: Selected is not above the item asked about.
    if (!Item)
        return false;
    if (Item == Selected || MarkAncestorsUpTo(Item->ParentData(), Selected)) {
        fModifiedItems.insert(Item);
        return true;
    }
    return false;
}

// Decides whether a trigger's item belongs to the selection. Without Recurse that means a selected
// item or a direct child of a selected folder; with it, any depth below one. It also fills
// fModifiedItems as a cache, so the answer for a folder already marked on the way needs no second
// climb.
bool TItemCommands::IsItemAffected(TCustomQozData *Item, bool Recurse)
{
    // Catches the second and later autotexts of an item already changed, as well as folders marked
    // by MarkAncestorsUpTo. Those lie at or below a selected folder, so they are affected too.
    if (fModifiedItems.contains(Item))
        return true;
    for (TCustomQozData *sel : fBulkSelection) {
        if (sel == Item || sel == Item->ParentData())
            return true;
        // The parent was compared just above, so the climb starts at the grandparent. For A > B >
        // C > item with A selected, it starts at B and marks B and A.
        if (Recurse && Item->ParentData() &&
            MarkAncestorsUpTo(Item->ParentData()->ParentData(), sel))
            return true;
    }
    return false;
}

// Called by the registry for each autotext trigger during ModifySelectedAutotexts, which must have
// set fBulkSelection and emptied fModifiedItems before. It changes the trigger in memory and marks
// its item; nothing is saved here. Returns true when the trigger counts as changed.
bool TItemCommands::EnumModifyAutotext(TAutotextEvent *ATrigger, int Mode, const QString &ADataStr,
                                   int ADataInt, bool Recurse, bool &StopEnum)
{
    auto *item = dynamic_cast<TQozData *>(
        static_cast<TCustomQozData *>(ATrigger ? ATrigger->Data : nullptr));
    // The order of the tests matters: a null trigger gives a null item, which ends the condition
    // before ATrigger->Level is read. Triggers of another level than the item's current one are
    // left alone.
    if (!W.PhraseViews() || !item || !item->IsCurrentTriggerLevel(ATrigger->Level))
        return false;
    if (BulkEventsDue()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Started after the events are handled, so that the 20 ms count the work between two
        // rounds and not the time spent in them. The first start also makes the invalidated timer
        // valid.
        BulkEventsTimer.start();
    }
    if (W.StatusBar().ProgressCancelRequested) {
        // Stopping the enumeration undoes nothing: the triggers changed so far stay changed, and
        // ModifySelectedAutotexts still saves their items.
        StopEnum = true;
        return false;
    }
    if (!IsItemAffected(item, Recurse))
        return false;
    if (Mode == 14) {
        // The options being applied, else those of the nearest folder that has defaults.
        const TTriggerEvent *defs = fBulkAutotextDefs;
        // The search begins at the parent, so a folder's own defaults are not used for the
        // folder's own autotexts. It is skipped altogether when DoAutotextSettingsSelected has
        // supplied the options.
        for (TCustomQozData *n = item->ParentData(); n && !defs; n = n->ParentData())
            defs = EventMonitor().GetDefaultsForData(n);
        if (defs)
            ATrigger->AssignDefs(defs);
    } else {
        bool changed = false;
        const QString next = ModifiedAutotext(ATrigger->AValue, Mode, ADataStr, ADataInt, changed);
        if (!changed)
            return false;
        ATrigger->AValue = next;
    }
    // This flag is what tells a changed item from an ancestor that is in fModifiedItems only as a
    // mark. The saving loop skips nodes without it.
    item->SetTriggersModified(true);
    fModifiedItems.insert(item);
    return true;
}

// Runs one mode over the autotexts of the selection and returns the number of items saved, not of
// triggers: an item with three changed autotexts counts once. A negative Tree stands for the
// active tree. Errors are logged and not passed on, so callers can rely on getting control back
// after one.
int TItemCommands::ModifySelectedAutotexts(int Mode, const QString &DataStr, int DataInt, bool Recurse,
                                       int Tree)
{
    if (!W.PhraseViews() || !W.PhraseFiles())
        return 0;
    const QList<TCustomQozData *> selection = W.PhraseViews()->SelectedItems(
        Tree < 0 ? W.PhraseViews()->ActiveTree() : TPhraseViews::TTree(Tree));
    if (selection.isEmpty())
        return 0;
    QElapsedTimer timer;
    timer.start();
    // Edits still open in the detail area are stored first; otherwise the change would start from
    // the older texts.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    // The three steps from here are undone in reverse order at the end. There must be no return
    // between them, or the program would stay disabled and the file in its update state.
    W.SetTempDisabled(true);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), true, 0);
    // Set before the enumeration because IsItemAffected compares each trigger's item with this
    // list.
    fBulkSelection = selection;
    fModifiedItems.clear();
    BulkEventsTimer.invalidate();
    int count = 0;
    try {
        EventMonitor().ModifyEnumAutotextTriggers(
            [this](TAutotextEvent *T, TEnumModAtextMode M, const QString &S, int I, bool R,
                   bool &Stop) { return EnumModifyAutotext(T, M, S, I, R, Stop); },
            Mode, DataStr, DataInt, Recurse);
        // One transaction per database for the whole change: each row's own
        // commit (a write to the disk) would otherwise be most of the wait.
        // A failing row rolls every row of that database back.
        std::map<TDBQuery *, std::unique_ptr<sqlrows::TNodeTransaction>> transactions;
        // Ancestors marked on the way are no changed items of their own.
        for (TCustomQozData *d : std::as_const(fModifiedItems)) {
            auto *node = dynamic_cast<TQozData *>(d);
            if (node && node->TriggersModified()) {
                // Nodes outside a database need no transaction. The lookup comes before the
                // insertion because make_unique would construct a second transaction on the same
                // query before emplace could refuse the duplicate key.
                if (TDBQuery *q = node->IsSQL() ? node->NodeQuery() : nullptr;
                    q && !transactions.count(q))
                    transactions.emplace(q, std::make_unique<sqlrows::TNodeTransaction>(q, false));
                node->SaveMainSQL();
                ++count;
            }
        }
        // Reached only when every row was saved without an exception. The databases are committed
        // one after the other, so each is whole in itself but they do not form one common
        // transaction.
        for (auto &[q, tx] : transactions)
            tx->Commit();
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Autotext change failed: ") + QString::fromUtf8(e.what()), 8);
    }
    // The node pointers are valid only for this run; kept longer, they could point to items
    // deleted in the meantime.
    fBulkSelection.clear();
    fModifiedItems.clear();
    BulkEventsTimer.invalidate();
    W.StatusBar().StopWaitProgress();
    main.EndUpdate();
    W.SetTempDisabled(false);
    W.DoLog(QStringLiteral("Autotexts changed: %1 in %2 ms").arg(count).arg(timer.elapsed()), 0);
    return count;
}

// Asks for consent to a bulk change and returns true only for Yes. The box for subfolders appears
// only when a selected folder has some; otherwise the plain question is asked and Recurse stays
// false. Callers must check the result before using Recurse, as it is also filled in when the
// answer is No.
bool TItemCommands::AskRecurse(bool &Recurse, int Tree)
{
    Recurse = false;
    if (!W.PhraseViews())
        return false;
    bool subFolders = false;
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(Tree < 0 ? W.PhraseViews()->ActiveTree()
                                                                  : TPhraseViews::TTree(Tree)))
        if (auto *f = d->AsFolder(); f && f->FolderCount() > 0)
            subFolders = true;
    TCheckBoxDlgResult answer;
    if (subFolders) {
        ShowCheckBoxDlgEx(&W, TranslateStrOr(840, "Question"),
                          TranslateStrOr(843, "Change the selected items?"),
                          TranslateStrOr(2371, "Include subfolders"), false,
                          DlgButtons({dbYes, dbNo}), dbNo, 0, 0, answer);
        Recurse = answer.Checked;
        return answer.ModalResult == mrYes;
    }
    // The second button, No, is the default, so pressing Enter by reflex changes nothing.
    return ShowMessageBox(&W, TranslateStrOr(843, "Change the selected items?"),
                          TranslateStrOr(840, "Question"),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Applies the options of one autotext row to the whole selection and returns the number of items
// changed. There are two ways: for RightAutoCharsMode 12 each item's autotexts are replaced by one
// made from its description, otherwise the existing autotexts keep their texts and only take over
// the options.
int TItemCommands::DoAutotextSettingsSelected(int Tree, const TAutotextEvent *Trigger)
{
    if (!W.PhraseViews() || !Trigger)
        return 0;
    // The row's trigger is made anew when its list is saved: a copy is applied.
    TAutotextEvent options;
    options.Assign(Trigger);
    bool recurse = false;
    if (!AskRecurse(recurse, Tree))
        return 0;
    int count = 0;
    if (options.RightAutoCharsMode == 12) {
        // DoZovizErivivazSelected does not store the open edits itself, while
        // ModifySelectedAutotexts does; hence the call in this branch only.
        if (W.FrameHost())
            W.FrameHost()->SaveCurrentData(false, false);
        count = DoZovizErivivazSelected(Tree, &options, recurse);
    } else {
        // Points to a local variable, so it must be set back to null before this method returns. A
        // later run in mode 14 without options of its own depends on that null to look up the
        // folder defaults.
        fBulkAutotextDefs = &options;
        count = ModifySelectedAutotexts(14, QString(), 0, recurse, Tree);
        fBulkAutotextDefs = nullptr;
    }
    if (W.StatusBar().ProgressCancelRequested)
        return count;
    // The shown item again, after the row that asked has finished.
    QTimer::singleShot(0, this, [this, Tree] {
        // This runs from the event loop after the method has returned, so the frame host, the
        // views and the current item are all looked up again instead of being captured.
        if (W.FrameHost() && W.PhraseViews())
            if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
                W.FrameHost()->LoadFrame(current, Tree);
    });
    W.DoLog(QStringLiteral("Autotext settings applied to %1 items").arg(count), 0);
    return count;
}

// Replaces the autotexts of each item at its current trigger level with a single one whose text is
// the item's description. Tree must name a real tree: unlike in ModifySelectedAutotexts, a
// negative value is not turned into the active one. Each item is saved as soon as it is changed,
// so a cancel keeps the finished ones.
int TItemCommands::DoZovizErivivazSelected(int Tree, const TAutotextEvent *Trigger, bool Recurse)
{
    if (!W.PhraseViews() || !W.PhraseFiles() || !Trigger)
        return 0;
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(TPhraseViews::TTree(Tree));
    // The options without the row's own texts: each item's autotext is its description.
    TriggerSettings defs = TTriggerRegistrySink::SettingsOf(Trigger);
    defs.AValue.clear();
    defs.AValue2.clear();
    W.SetTempDisabled(true);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), true, 0);
    int count = 0;
    // Handles one item and then what lies below it. The result false means that the whole walk has
    // to stop, and it is passed up through all levels. An item that can't be changed is merely
    // skipped; its children are still visited.
    std::function<bool(TCustomQozData *)> apply = [&](TCustomQozData *Item) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (W.StatusBar().ProgressCancelRequested)
            return false;
        if (auto *node = dynamic_cast<TQozData *>(Item);
            node && node->CheckCanChange(false, false)) {
            if (TriggerSink *sink = Services().triggers) {
                // Deleting must come before adding: it removes the autotexts of this level, and
                // would take the new one along if the order were swapped.
                sink->DeleteEvents(node, TriggerKind(etAutotext), node->CurrentTriggerLevel());
                node->AddAutotextTriggerWithDefs(node->Description(), defs, -1);
                node->SetTriggersModified(true);
                node->SaveMainSQL();
                ++count;
            }
        }
        // The children are visited only with Recurse; without it a selected folder gets a new
        // autotext for itself alone.
        if (auto *folder = Item->AsFolder(); folder && Recurse)
            for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData())
                if (!apply(c))
                    return false;
        return true;
    };
    try {
        for (TCustomQozData *d : selection)
            if (!apply(d))
                break;
    } catch (const std::exception &e) {
        // Catching here lets the three closing calls below run after an error as well.
        W.DoLog(QStringLiteral("Autotext change failed: ") + QString::fromUtf8(e.what()), 8);
    }
    W.StatusBar().StopWaitProgress();
    main.EndUpdate();
    W.SetTempDisabled(false);
    return count;
}

namespace
{

// The plain text of a phrase in plain view; false for every other item.
bool PlainTextOf(TCustomQozData *Item, QString &Text)
{
    auto *phrase = dynamic_cast<TQozPhrase *>(Item);
    if (!phrase)
        return false;
    // Must come before the view mode and the text are read, since a database phrase may not have
    // been loaded yet.
    phrase->CheckSQLLoaded(true);
    // The callers that write back store plain text only, so a phrase in another view is left out
    // instead of being replaced by its bare text.
    if (phrase->ViewMode() != 0)
        return false;
    Text = phrase->GetPlainText(false);
    return true;
}

} // namespace

// The common walk for descriptions (AMode 0), phrase texts (1) and generated autotexts (2). Change
// receives the item and its old text and returns the new one, with its flag telling whether to
// store it. The return value counts the items changed. The other bulk changes of autotexts go
// through ModifySelectedAutotexts instead.
int TItemCommands::ChangeSelectedTexts(int AMode, bool Recurse, const TTextChange &Change)
{
    // Comes first, so that a locked selection is reported before anything is saved or the window
    // is disabled.
    if (SelectionLockedToldUser(Recurse))
        return 0;
    TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!current || !W.PhraseFiles())
        return 0;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    TMainFile &main = W.PhraseFiles()->MainFile();
    // From here on every path must reach EndBulkChange, or the window stays disabled. That is why
    // both the work and the recovery from an error catch their exceptions.
    BeginBulkChange(main);
    int count = 0;
    // The rows of one selected node go to a database in one transaction:
    // a node is changed whole or not at all, and the earlier ones stay.
    std::map<TDBQuery *, std::unique_ptr<sqlrows::TNodeTransaction>> transactions;
    // The database items changed for the node in progress.
    QList<TCustomQozData *> inProgress;
    // To be called before an item is altered: it opens the transaction that the item's rows will
    // belong to and notes the item for reloading after a failure. For an item outside a database
    // it does nothing.
    const auto hold = [&](TCustomQozData *Item) {
        if (TDBQuery *q = Item->IsSQL() ? Item->NodeQuery() : nullptr) {
            if (!transactions.count(q))
                transactions.emplace(q, std::make_unique<sqlrows::TNodeTransaction>(q, false));
            inProgress << Item;
        }
    };
    // One item's description (mode 0) or plain text (mode 1, plain phrases only).
    const auto change = [&](TCustomQozData *Item) {
        if (!Item->CheckCanChange(false, false))
            return;
        bool changed = false;
        if (AMode == 0) {
            const QString text = Change(Item, Item->Description(), changed);
            // The second test catches a mode that reports a change but yields the same text, such
            // as lower-casing "abc". Such items are neither written nor counted.
            if (!changed || text == Item->Description())
                return;
            hold(Item);
            Item->SetDescription(text);
        } else if (AMode == 2) {
            // A new autotext replaces those of the item's trigger level.
            auto *node = dynamic_cast<TQozData *>(Item);
            TriggerSink *sink = Services().triggers;
            if (!node || !sink)
                return;
            // The old text is passed as empty, because an item can have several autotexts and all
            // those of its level are replaced by the one result.
            const QString text = Change(Item, QString(), changed);
            // An empty result is not stored, as the existing autotexts would be deleted with
            // nothing to replace them.
            if (!changed || text.isEmpty())
                return;
            hold(Item);
            sink->DeleteEvents(node, TriggerKind(etAutotext), node->CurrentTriggerLevel());
            node->AddDefaultAutotextTriggerWithText(text);
            node->SetTriggersModified(true);
        } else {
            QString plain;
            if (!PlainTextOf(Item, plain))
                return;
            const QString text = Change(Item, plain, changed);
            if (!changed || text == plain)
                return;
            hold(Item);
            // The static_cast is sound because PlainTextOf returns true only for a TQozPhrase.
            static_cast<TQozPhrase *>(Item)->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        Item->SaveAllSQL(false);
        ++count;
    };
    // A folder's children, its sub-folders' only with Recurse; folders are
    // items of their own for descriptions.
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *Folder) {
        // A database folder's rows may not be read yet.
        Folder->CheckSQLLoaded(true);
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            TCustomQozFolder *sub = c->AsFolder();
            // Folders have a description and autotexts but no phrase text. Without Recurse a
            // sub-folder is still changed itself in modes 0 and 2; just its contents are left out.
            if (!sub || AMode != 1)
                change(c);
            if (sub && Recurse)
                walk(sub);
        }
    };
    try {
        for (TCustomQozData *d : selection) {
            if (TCustomQozFolder *folder = d->AsFolder()) {
                walk(folder);
                if (AMode != 1)
                    change(d);
            } else {
                change(d);
            }
            // Everything below one selected node has been saved by now, so its rows are made
            // permanent together. The transactions are closed before events are handled, and a
            // cancel takes effect only between two selected nodes: a large folder is always
            // finished first.
            for (auto &[q, tx] : transactions)
                tx->Commit();
            transactions.clear();
            inProgress.clear();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (W.StatusBar().ProgressCancelRequested)
                break;
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Text change failed: ") + QString::fromUtf8(e.what()), 8);
        // The node in progress is rolled back and its items are read again,
        // so that the tree shows what the database holds.
        try {
            // Rolling back and dropping the transactions comes before LoadSQL, so that the items
            // are read from the restored rows and not from the half-finished ones.
            for (auto &[q, tx] : transactions)
                tx->Rollback();
            transactions.clear();
            for (TCustomQozData *d : std::as_const(inProgress))
                d->LoadSQL();
        } catch (const std::exception &again) {
            // Rollback and reloading may throw as well. Without this inner catch the exception
            // would skip EndBulkChange.
            W.DoLog(QStringLiteral("Text change not taken back: ") + QString::fromUtf8(again.what()), 8);
        }
    }
    EndBulkChange(main, QStringLiteral("Texts changed: %1").arg(count));
    return count;
}

// Removes the autotexts of the current trigger level from the selected items and the contents of
// selected folders, and returns the number of items cleared. Every item is saved on its own, so an
// error or a cancel leaves the earlier ones cleared.
int TItemCommands::ClearSelectedAutotexts(bool Recurse)
{
    if (!W.PhraseViews() || !W.PhraseFiles())
        return 0;
    if (SelectionLockedToldUser(Recurse))
        return 0;
    TriggerSink *sink = Services().triggers;
    if (!sink || !W.PhraseViews()->GetCurrentData())
        return 0;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    TMainFile &main = W.PhraseFiles()->MainFile();
    BeginBulkChange(main);
    int count = 0;
    const auto clear = [&](TCustomQozData *Item) {
        auto *node = dynamic_cast<TQozData *>(Item);
        // Items without an autotext are left out, which saves a write for each and keeps the count
        // to the items that really lost something.
        if (!node || !node->CheckCanChange(false, false) || node->FirstAutotext().isEmpty())
            return;
        sink->DeleteEvents(node, TriggerKind(etAutotext), node->CurrentTriggerLevel());
        node->SetTriggersModified(true);
        node->SaveMainSQL();
        ++count;
    };
    // Autotexts are cleared below selected folders also in databases.
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *Folder) {
        Folder->CheckSQLLoaded(true);
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            clear(c);
            // A sub-folder's own autotexts are cleared in either case by the line above; Recurse
            // decides only about its contents.
            if (TCustomQozFolder *sub = c->AsFolder(); sub && Recurse)
                walk(sub);
        }
    };
    try {
        for (TCustomQozData *d : selection) {
            clear(d);
            if (TCustomQozFolder *folder = d->AsFolder())
                walk(folder);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (W.StatusBar().ProgressCancelRequested)
                break;
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Autotext removal failed: ") + QString::fromUtf8(e.what()), 8);
    }
    EndBulkChange(main, QStringLiteral("Autotexts removed from %1 items").arg(count));
    return count;
}

// A change of many items: the window waits with its progress, the trees
// take the whole change at its end.
void TItemCommands::BeginBulkChange(TMainFile &Main)
{
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), false, 0);
    W.EnableProgram(false);
    Main.BeginUpdate();
}

// Undoes BeginBulkChange in reverse order. The trees take over the changes while the window is
// still disabled, so the user can't act on outdated nodes, and the detail area is loaded last,
// from the final state.
void TItemCommands::EndBulkChange(TMainFile &Main, const QString &Log)
{
    Main.EndUpdate();
    W.EnableProgram(true);
    W.StatusBar().StopWaitProgress();
    W.DoLog(Log, 0);
    ShowCurrentItemAgain();
}

// The detail area shows the current item as it is now.
void TItemCommands::ShowCurrentItemAgain()
{
    if (W.FrameHost() && W.PhraseViews())
        if (TCustomQozData *shown = W.PhraseViews()->GetCurrentData())
            W.FrameHost()->LoadFrame(shown, int(W.PhraseViews()->ActiveTree()));
}

// One change of the texts (field AMode: description, text or autotext) in
// the mode the autotext modifier knows, with the question of the sub-folders.
void TItemCommands::ChangeSelectedTextsInMode(int AMode, int Mode)
{
    bool recurse = false;
    if (!AskRecurse(recurse))
        return;
    // Autotexts are held by the triggers and not by a text field of the item, so they take the way
    // through the registry.
    if (AMode == 2) {
        ModifySelectedAutotexts(Mode, QString(), 0, recurse);
        return;
    }
    ChangeSelectedTexts(AMode, recurse, [Mode](TCustomQozData *, const QString &S, bool &Changed) {
        return ModifiedAutotext(S, Mode, {}, 0, Changed);
    });
}

void TItemCommands::DoCaseText(int AMode, bool DoUpper, bool DoFirst)
{
    // The four combinations are: whole text upper 6, whole text lower 7, first letter upper 8,
    // first letter lower 9.
    ChangeSelectedTextsInMode(AMode, DoUpper ? (DoFirst ? 8 : 6) : (DoFirst ? 9 : 7));
}

void TItemCommands::DoTrimText(int AMode, int TrimMode)
{
    // TrimMode 1 strips the start, 2 the end, and any other value both ends.
    ChangeSelectedTextsInMode(AMode, TrimMode == 1 ? 11 : TrimMode == 2 ? 12 : 10);
}

// The sign of Position chooses the action: 0 removes the autotexts altogether, a positive value
// cuts characters from the start and a negative one from the end. Its size has no meaning; the
// number of characters is asked for.
void TItemCommands::DoDeleteText(int AMode, int Position)
{
    if (Position == 0) {
        // Clearing is offered for autotexts only.
        if (AMode != 2)
            return;
        bool recurse = false;
        if (AskRecurse(recurse))
            ClearSelectedAutotexts(recurse);
        return;
    }
    bool ok = false;
    const int count = InputExBox(TranslateStrOr(845, "Delete characters"),
                                 TranslateStrOr(842, "Number of characters to delete:"),
                                 QStringLiteral("5"))
                          .trimmed()
                          .toInt(&ok);
    // Empty input, input that is not a whole number and one too large for an int all leave ok
    // false; zero and negative numbers fail the second test.
    if (!ok || count < 1)
        return;
    // With a count of 5, "hello world" becomes " world" in mode 2 and "hello " in mode 3. Texts of
    // five characters or fewer stay as they are.
    const int mode = Position > 0 ? 2 : 3;
    bool recurse = false;
    if (!AskRecurse(recurse))
        return;
    if (AMode == 2) {
        ModifySelectedAutotexts(mode, QString(), count, recurse);
        return;
    }
    ChangeSelectedTexts(AMode, recurse, [mode, count](TCustomQozData *, const QString &S, bool &Changed) {
        return ModifiedAutotext(S, mode, {}, count, Changed);
    });
}

void TItemCommands::DoInsertText(int AMode, int Position)
{
    const QString text = InputExBox(TranslateStrOr(280, "Text to insert"),
                                    TranslateStrOr(280, "Text to insert"), QString());
    if (text.isEmpty())
        return;
    // A NUL ends a text in the database and in the trigger registry.
    if (text.contains(QChar(0))) {
        W.ShowErrorMessage(TranslateStrOr(6051, "The text to insert holds a character that can't be stored."));
        return;
    }
    // A positive Position puts the text in front (mode 0), any other behind (mode 1). The input is
    // used untrimmed, so leading and trailing spaces typed by the user are inserted too.
    const int mode = Position > 0 ? 0 : 1;
    bool recurse = false;
    if (!AskRecurse(recurse))
        return;
    // Started after the last question, so that the logged time covers the change and not the
    // user's thinking.
    QElapsedTimer timer;
    timer.start();
    if (AMode == 2)
        ModifySelectedAutotexts(mode, text, 0, recurse);
    else
        ChangeSelectedTexts(AMode, recurse, [mode, text](TCustomQozData *, const QString &S, bool &Changed) {
            return ModifiedAutotext(S, mode, text, 0, Changed);
        });
    W.DoLog(QStringLiteral("Insert Text Time: %1 ms").arg(timer.elapsed()), 0);
}

// Deletes the phrases whose description (AMode 0) or plain text (AMode 1) has a length within the
// limits, both included. With limits 1 and 3, "abc" goes while "abcd" and an empty text stay.
// Lengths are QString sizes, so a character outside the basic plane counts as two.
int TItemCommands::DoDeletePhraseLengthMinMax(int AMode)
{
    if (AMode != 0 && AMode != 1)
        return 0;
    TRemPhDlg dlg(&W);
    if (RunModal(dlg) != mrOk)
        return 0;
    const int from = dlg.FromEdit->value(), end = dlg.EndEdit->value();
    // A lower limit of at least 1 also protects phrases that have no text or could not be
    // measured, because their lengths 0 and -1 then lie outside every permitted range.
    if (from < 1 || from > end) {
        W.ShowErrorMessage(
            TranslateStrOr(6052, "The lower limit must be at least 1 and not above the upper limit."));
        return 0;
    }
    bool recurse = false;
    if (!AskRecurse(recurse))
        return 0;
    if (SelectionLockedToldUser(recurse))
        return 0;
    if (!W.PhraseViews() || !W.PhraseViews()->GetCurrentData() || !W.PhraseFiles())
        return 0;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    // The phrases go after the walk, so that it never meets a freed node.
    QList<TCustomQozData *> doomed;
    const auto measure = [&](TCustomQozData *Item) {
        if (Item->DataType() != dtPhrase || !Item->CheckCanChange(false, false))
            return;
        // Stays -1 for a phrase that is not in plain view, which keeps it from being deleted by a
        // length nobody measured.
        qsizetype length = -1;
        if (AMode == 0) {
            length = Item->Description().size();
        } else {
            QString plain;
            if (PlainTextOf(Item, plain))
                length = plain.size();
        }
        if (length >= from && length <= end)
            doomed << Item;
    };
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *Folder) {
        Folder->CheckSQLLoaded(true);
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            if (TCustomQozFolder *sub = c->AsFolder()) {
                // Without Recurse the contents of a sub-folder are not measured. Folders
                // themselves are never collected, only phrases.
                if (recurse)
                    walk(sub);
            } else {
                measure(c);
            }
        }
    };
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    for (TCustomQozData *d : selection) {
        if (TCustomQozFolder *folder = d->AsFolder())
            walk(folder);
        else
            measure(d);
    }
    TMainFile &main = W.PhraseFiles()->MainFile();
    BeginBulkChange(main);
    int count = 0;
    try {
        for (TCustomQozData *d : std::as_const(doomed)) {
            if (!doomed.contains(d))
                continue;
            d->Delete(false);
            ++count;
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Deleting by length failed: ") + QString::fromUtf8(e.what()), 8);
    }
    EndBulkChange(main, QStringLiteral("Phrases deleted by length: %1").arg(count));
    return count;
}

// Fills the chosen field of the selected items from their description or phrase text. Returns true
// once the change has been run, even if no item was altered, and false if the user backed out or
// the choices were not usable.
bool TItemCommands::DoGenerateText(int AMode)
{
    if (AMode < 0 || AMode > 2 || !W.PhraseViews())
        return false;
    TGenAtextDlg dlg(&W);
    AppLanguage().Translate(&dlg);
    if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
        dlg.CurrentDescription = current->Description();
    dlg.SetMode(AMode);
    if (RunModal(dlg) != mrOk)
        return false;
    const int first = dlg.FirstChars(), last = dlg.LastChars(), source = dlg.Source();
    const int wordMode = dlg.WordMode(), placement = dlg.Placement();
    bool recurse = false;
    if (!AskRecurse(recurse))
        return false;
    // A negative choice, or no characters wanted from either end, gives nothing to generate. First
    // 3 and last 0 is enough to go on.
    if (wordMode < 0 || source < 0 || first + last <= 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    // Captures by value the choices read from the dialog above. Target is the item's old text, and
    // empty when autotexts are generated.
    ChangeSelectedTexts(AMode, recurse, [=](TCustomQozData *Item, const QString &Target, bool &Changed) {
        Changed = false;
        QString from;
        if (source == 0) {
            // The source may be the very field being changed; it is read before the new text is
            // stored, so each item works from its old value.
            from = Item->Description();
        } else if (auto *phrase = dynamic_cast<TQozPhrase *>(Item)) {
            // The source is only read, so unlike in PlainTextOf a phrase in any view will do. An
            // item that is no phrase leaves the source empty and is passed over.
            phrase->CheckSQLLoaded(true);
            from = phrase->GetPlainText(false);
        }
        // Nothing is made of an empty source.
        if (from.isEmpty())
            return Target;
        const QString made = GenerateAutotext(from, Target, first, last, wordMode, placement, false);
        Changed = made != Target;
        return made;
    });
    W.DoLog(QStringLiteral("GenText Time: %1 ms").arg(timer.elapsed()), 0);
    return true;
}

// Builds the menu once and hooks it into the tree's popup menu. W.TreeMenus() must exist by then,
// or the entries are created without being attached there. The action named ExtendedFunctionsItem
// is used without a null test, so it must be available, while DelDuplicatesAct may be missing.
void TItemCommands::CreateBulkAutotextActions()
{
    // "More functions": one group per text field; the group of an entry is
    // the last digit of its name.
    auto *more = new QMenu(&W);
    more->setObjectName(QStringLiteral("ExtendedFunctionsMenu"));
    QAction *item = W.NamedAction(QStringLiteral("ExtendedFunctionsItem"));
    item->setText(TranslateStrOr(265, "More functions"));
    item->setMenu(more);
    if (QAction *dups = W.NamedAction(QStringLiteral("DelDuplicatesAct")))
        more->addAction(dups);
    // One row describes a command for up to three text fields. Caption is indexed by the same mode
    // that Run receives, so its order must match that of the groups below.
    struct TEntry {
        const char *Name;
        int Caption[3];
        const char *English;
        // Mode (0 description, 1 phrase text, 2 autotext) to the call.
        std::function<void(TItemCommands *, int)> Run;
        bool NotForAutotext = false;
        bool AutotextOnly = false;
    };
    const TEntry entries[] = {
        {"ExtInsBefore", {246, 270, 239}, "Insert chars before each text",
         [](TItemCommands *C, int M) { C->DoInsertText(M, 1); }},
        {"ExtInsAfter", {247, 271, 240}, "Insert chars after each text",
         [](TItemCommands *C, int M) { C->DoInsertText(M, -1); }},
        {"ExtTrimRight", {222, 222, 276}, "Strip trailing spaces",
         [](TItemCommands *C, int M) { C->DoTrimText(M, 2); }},
        {"ExtTrimLeft", {223, 223, 277}, "Strip leading spaces",
         [](TItemCommands *C, int M) { C->DoTrimText(M, 1); }},
        {"ExtFirstUp", {224, 224, 278}, "Set first letter to UPPERCASE",
         [](TItemCommands *C, int M) { C->DoCaseText(M, true, true); }},
        {"ExtFirstLow", {225, 225, 279}, "Set first letter to lowercase",
         [](TItemCommands *C, int M) { C->DoCaseText(M, false, true); }},
        {"ExtUp", {218, 218, 218}, "Set to UPPERCASE",
         [](TItemCommands *C, int M) { C->DoCaseText(M, true, false); }},
        {"ExtLow", {219, 219, 219}, "Set to lowercase",
         [](TItemCommands *C, int M) { C->DoCaseText(M, false, false); }},
        {"ExtDelFirst", {226, 226, 226}, "Delete x first characters",
         [](TItemCommands *C, int M) { C->DoDeleteText(M, 1); }},
        {"ExtDelLast", {320, 320, 320}, "Delete x last characters",
         [](TItemCommands *C, int M) { C->DoDeleteText(M, -1); }},
        {"ExtClear", {220, 220, 220}, "Delete Autotext definitions",
         [](TItemCommands *C, int M) { C->DoDeleteText(M, 0); }, false, true},
        {"ExtGen", {275, 217, 274}, "Generate text",
         [](TItemCommands *C, int M) { C->DoGenerateText(M); }},
        {"ExtDelPhMax", {321, 323, 325}, "Delete phrases by length",
         [](TItemCommands *C, int M) { C->DoDeletePhraseLengthMinMax(M); }, true},
    };
    struct TGroup {
        int Caption;
        const char *English;
        const char *Menu;
    };
    const TGroup groups[] = {{245, "Description", "DescriptionBulkMenu"},
                             {221, "Phrase text", "PhraseTextBulkMenu"},
                             {273, "Autotext", "AutotextBulkMenu"}};
    // The index serves as group, caption column and name suffix at once, and later as AMode of the
    // called method. Reordering the groups would therefore send commands to the wrong field. Each
    // group gets 12 of the 13 entries.
    for (int mode = 0; mode < 3; ++mode) {
        QMenu *groupMenu = more->addMenu(TranslateStrOr(groups[mode].Caption, groups[mode].English));
        groupMenu->setObjectName(QLatin1String(groups[mode].Menu));
        for (const TEntry &e : entries) {
            if ((mode == 2 && e.NotForAutotext) || (mode != 2 && e.AutotextOnly))
                continue;
            const QString full = QLatin1String(e.Name) + QString::number(mode);
            // Copied because the table is a local array that no longer exists when the user picks
            // the command.
            const auto run = e.Run;
            QAction *a = ConnectNamedCommand(W, full.toLatin1().constData(),
                                             TranslateStrOr(e.Caption[mode], e.English), [this, full, run] {
                                                 // The mode is read back from the name: "ExtUp2"
                                                 // gives 2 and so upper-cases the autotexts.
                                                 const QChar digit = full.back();
                                                 run(this, digit.isDigit() ? digit.digitValue() : 0);
                                             });
            groupMenu->addAction(a);
        }
    }
    // "Translate": the selection into the current level.
    QAction *translate = W.NamedAction(QStringLiteral("TranslateItem"));
    translate->setText(TranslateStrOr(3746, "Translate"));
    connect(translate, &QAction::triggered, this, [this] { TranslateToLevel(nullptr); });
    if (W.TreeMenus()) {
        W.TreeMenus()->TreePopup()->addAction(item);
        W.TreeMenus()->TreePopup()->addAction(translate);
        W.PopupCommands().AttachPhraseLevelsMenu(W.TreeMenus()->TreePopup());
    }
    // The entries the keyboard walks, in their order, for the debug log.
    QList<QMenu *> menus = more->findChildren<QMenu *>();
    // findChildren returns the group menus below more but not more itself, so it is added by hand.
    menus.prepend(more);
    for (QMenu *m : std::as_const(menus))
        connect(m, &QMenu::aboutToShow, this, [this, m] {
            QStringList entries;
            // Read each time the menu opens, so that the log reflects which entries are visible
            // and enabled at that moment. The ampersands marking the shortcut letters are dropped.
            for (QAction *a : m->actions())
                if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                    entries << QString(a->text()).remove(u'&');
            W.DoLog(QStringLiteral("Menu %1: %2").arg(m->objectName(), entries.join(QStringLiteral(" | "))), 3);
        });
    ConnectNamedCommand(W, "TemplateFolderAct", TranslateStrOr(6053, "Template folder"),
                        [this] { TemplateFolderActExecute(); });
    W.NamedAction(QStringLiteral("TemplateFolderAct"))->setCheckable(true);
    ConnectNamedCommand(W, "TextAddAct", TranslateStrOr(3455, "Add text"), [this] { TextAddActExecute(); });
}

// Switches the template mark of the current folder and stores it at once. While the contents of
// sub-folders are listed, the folder is taken from the directory tree, and that listing is then
// turned off.
void TItemCommands::TemplateFolderActExecute()
{
    if (!W.PhraseViews())
        return;
    TPhraseViews &views = *W.PhraseViews();
    TCustomQozData *item = nullptr;
    if (views.ListSubfolders()) {
        // The item is fetched before the listing is switched off, so that the change of view can't
        // influence which folder is meant.
        item = views.GetCurrentData(int(TPhraseViews::ttDirTree));
        views.SetListSubfolders(false);
    } else {
        item = views.GetCurrentData();
    }
    TCustomQozFolder *folder = item ? item->AsFolder() : nullptr;
    if (!folder || !folder->CheckCanChange(false, false))
        return;
    folder->SetTemplate(!folder->Template());
    folder->SaveAllSQL(false);
    // The check mark is set from the folder's stored state, not from the click, so that the two
    // agree.
    W.NamedAction(QStringLiteral("TemplateFolderAct"))->setChecked(folder->Template());
    W.ActionStates().UpdateMenuStatesFocused();
}

// Edits the embed parameters of folders. The dialog starts with those of the current folder, and
// on OK its result overwrites the parameters of every selected folder that can be changed; other
// selected items are passed over.
void TItemCommands::TextAddActExecute()
{
    if (!W.PhraseViews())
        return;
    TCustomQozData *current = W.PhraseViews()->GetCurrentData();
    TCustomQozFolder *folder = current ? current->AsFolder() : nullptr;
    if (!folder)
        return;
    TEmbedDlg dlg(&W);
    dlg.setProperty("Tag", 3455);
    dlg.setWindowTitle(TranslateStrOr(3455, "Add text"));
    AppLanguage().Translate(&dlg);
    dlg.Frame->SetParameters(folder->EmbedParams());
    if (RunModal(dlg) != mrOk)
        return;
    // Stored only after OK, so cancelling the dialog has no side effect, and before the parameters
    // are set, so that a later save of the open frame doesn't work on older data.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    const QString params = dlg.Frame->GetParameters();
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()))
        if (TCustomQozFolder *f = d->AsFolder(); f && f->CheckCanChange(false, false)) {
            f->SetEmbedParams(params);
            f->SaveAllSQL(false);
        }
    // The shown item may be one of the folders just changed, so its frame is loaded anew.
    ShowCurrentItemAgain();
}

} // namespace bvx
