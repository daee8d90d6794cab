// Bulk changes of the selected items' texts. Autotexts: the trigger registry
// walks every autotext trigger and EnumModifyAutotext changes those whose
// item belongs to the selection (selected items, the contents of selected
// folders, with Recurse everything below them); the changed items are saved
// once at the end. Descriptions and phrase texts are trimmed item by item
// through the data model.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/tray/main_status_bar.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_registry_sink.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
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
#include <QTimer>

#include <map>
#include <memory>

#include <functional>
#include <tuple>

namespace bvx
{

namespace
{

bool IsBlank(QChar C)
{
    return C.unicode() <= 32;
}

// A bulk autotext change walks every trigger of the registry: the window's
// events (the progress window, its Cancel) are handled a few dozen times a
// second, not once for each of tens of thousands of triggers; the clock is
// read every few triggers. Invalid outside a bulk change.
QElapsedTimer BulkEventsTimer;
unsigned BulkEventsCount = 0;
constexpr qint64 kBulkEventsMs = 20;
constexpr unsigned kBulkEventsEvery = 64;

bool BulkEventsDue()
{
    if (!BulkEventsTimer.isValid())
        return true;
    return ++BulkEventsCount % kBulkEventsEvery == 0 && BulkEventsTimer.elapsed() >= kBulkEventsMs;
}

} // namespace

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
        return Text.toUpper();
    case 7:
        return Text.toLower();
    case 8:
        return Text.isEmpty() ? Text : Text.left(1).toUpper() + Text.mid(1);
    case 9:
        return Text.isEmpty() ? Text : Text.left(1).toLower() + Text.mid(1);
    case 10:
    case 11:
    case 12: {
        qsizetype from = 0, to = Text.size();
        if (Mode != 12)
            while (from < to && IsBlank(Text[from]))
                ++from;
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

bool TItemCommands::MarkAncestorsUpTo(TCustomQozData *Item, TCustomQozData *Selected)
{
    if (!Item)
        return false;
    if (Item == Selected || MarkAncestorsUpTo(Item->ParentData(), Selected)) {
        fModifiedItems.insert(Item);
        return true;
    }
    return false;
}

bool TItemCommands::IsItemAffected(TCustomQozData *Item, bool Recurse)
{
    if (fModifiedItems.contains(Item))
        return true;
    for (TCustomQozData *sel : fBulkSelection) {
        if (sel == Item || sel == Item->ParentData())
            return true;
        if (Recurse && Item->ParentData() &&
            MarkAncestorsUpTo(Item->ParentData()->ParentData(), sel))
            return true;
    }
    return false;
}

bool TItemCommands::EnumModifyAutotext(TAutotextEvent *ATrigger, int Mode, const QString &ADataStr,
                                   int ADataInt, bool Recurse, bool &StopEnum)
{
    auto *item = dynamic_cast<TQozData *>(
        static_cast<TCustomQozData *>(ATrigger ? ATrigger->Data : nullptr));
    if (!W.PhraseViews() || !item || !item->IsCurrentTriggerLevel(ATrigger->Level))
        return false;
    if (BulkEventsDue()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        BulkEventsTimer.start();
    }
    if (W.StatusBar().ProgressCancelRequested) {
        StopEnum = true;
        return false;
    }
    if (!IsItemAffected(item, Recurse))
        return false;
    if (Mode == 14) {
        // The options being applied, else those of the nearest folder that has defaults.
        const TTriggerEvent *defs = fBulkAutotextDefs;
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
    item->SetTriggersModified(true);
    fModifiedItems.insert(item);
    return true;
}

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
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    W.SetTempDisabled(true);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), true, 0);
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
                if (TDBQuery *q = node->IsSQL() ? node->NodeQuery() : nullptr;
                    q && !transactions.count(q))
                    transactions.emplace(q, std::make_unique<sqlrows::TNodeTransaction>(q, false));
                node->SaveMainSQL();
                ++count;
            }
        }
        for (auto &[q, tx] : transactions)
            tx->Commit();
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Autotext change failed: ") + QString::fromUtf8(e.what()), 8);
    }
    fBulkSelection.clear();
    fModifiedItems.clear();
    BulkEventsTimer.invalidate();
    W.StatusBar().StopWaitProgress();
    main.EndUpdate();
    W.SetTempDisabled(false);
    W.DoLog(QStringLiteral("Autotexts changed: %1 in %2 ms").arg(count).arg(timer.elapsed()), 0);
    return count;
}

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
    return ShowMessageBox(&W, TranslateStrOr(843, "Change the selected items?"),
                          TranslateStrOr(840, "Question"),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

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
        if (W.FrameHost())
            W.FrameHost()->SaveCurrentData(false, false);
        count = DoZovizErivivazSelected(Tree, &options, recurse);
    } else {
        fBulkAutotextDefs = &options;
        count = ModifySelectedAutotexts(14, QString(), 0, recurse, Tree);
        fBulkAutotextDefs = nullptr;
    }
    if (W.StatusBar().ProgressCancelRequested)
        return count;
    // The shown item again, after the row that asked has finished.
    QTimer::singleShot(0, this, [this, Tree] {
        if (W.FrameHost() && W.PhraseViews())
            if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
                W.FrameHost()->LoadFrame(current, Tree);
    });
    W.DoLog(QStringLiteral("Autotext settings applied to %1 items").arg(count), 0);
    return count;
}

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
    std::function<bool(TCustomQozData *)> apply = [&](TCustomQozData *Item) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (W.StatusBar().ProgressCancelRequested)
            return false;
        if (auto *node = dynamic_cast<TQozData *>(Item);
            node && node->CheckCanChange(false, false)) {
            if (TriggerSink *sink = Services().triggers) {
                sink->DeleteEvents(node, TriggerKind(etAutotext), node->CurrentTriggerLevel());
                node->AddAutotextTriggerWithDefs(node->Description(), defs, -1);
                node->SetTriggersModified(true);
                node->SaveMainSQL();
                ++count;
            }
        }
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
        W.DoLog(QStringLiteral("Autotext change failed: ") + QString::fromUtf8(e.what()), 8);
    }
    W.StatusBar().StopWaitProgress();
    main.EndUpdate();
    W.SetTempDisabled(false);
    return count;
}

void TItemCommands::DoCaseText(int AMode, bool DoUpper, bool DoFirst)
{
    // Descriptions and phrase texts belong to the data tools.
    if (AMode != 2) {
        W.Forward(QStringLiteral("DoCaseText %1").arg(AMode));
        return;
    }
    bool recurse = false;
    if (!AskRecurse(recurse))
        return;
    ModifySelectedAutotexts(DoUpper ? (DoFirst ? 8 : 6) : (DoFirst ? 9 : 7), QString(), 0, recurse);
}

void TItemCommands::DoTrimText(int AMode, int TrimMode)
{
    const int mode = TrimMode == 1 ? 11 : TrimMode == 2 ? 12 : 10;
    bool recurse = false;
    if (!AskRecurse(recurse))
        return;
    if (AMode == 2) {
        ModifySelectedAutotexts(mode, QString(), 0, recurse);
        return;
    }
    if (CheckSelectionTreeLocked(recurse)) {
        W.ShowErrorMessage(TranslateStrOr(
            4493, "Some of these items are locked by other users or may not be changed "
                  "by you: nothing was changed."));
        return;
    }
    TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!current || !W.PhraseFiles())
        return;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    const QList<TCustomQozData *> selection =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    TMainFile &main = W.PhraseFiles()->MainFile();
    W.StatusBar().StartWaitProgress(TranslateStrOr(2949, "Please wait..."), false, 0);
    W.EnableProgram(false);
    main.BeginUpdate();
    int count = 0;
    // One item's description (mode 0) or plain text (mode 1, plain phrases only).
    const auto trim = [&](TCustomQozData *Item) {
        if (!Item->CheckCanChange(false, false))
            return;
        bool changed = false;
        if (AMode == 0) {
            const QString text = ModifiedAutotext(Item->Description(), mode, {}, 0, changed);
            if (text == Item->Description())
                return;
            Item->SetDescription(text);
        } else {
            auto *phrase = dynamic_cast<TQozPhrase *>(Item);
            if (!phrase)
                return;
            phrase->CheckSQLLoaded(true);
            if (phrase->ViewMode() != 0)
                return;
            const QString plain = phrase->GetPlainText(false);
            const QString text = ModifiedAutotext(plain, mode, {}, 0, changed);
            if (text == plain)
                return;
            phrase->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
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
            if (!sub || AMode == 0)
                trim(c);
            if (sub && recurse)
                walk(sub);
        }
    };
    try {
        for (TCustomQozData *d : selection) {
            if (TCustomQozFolder *folder = d->AsFolder()) {
                walk(folder);
                if (AMode == 0)
                    trim(d);
            } else {
                trim(d);
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (W.StatusBar().ProgressCancelRequested)
                break;
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Trim failed: ") + QString::fromUtf8(e.what()), 8);
    }
    main.EndUpdate();
    W.EnableProgram(true);
    W.StatusBar().StopWaitProgress();
    W.DoLog(QStringLiteral("Texts trimmed: %1").arg(count), 0);
    if (W.FrameHost() && W.PhraseViews())
        if (TCustomQozData *shown = W.PhraseViews()->GetCurrentData())
            W.FrameHost()->LoadFrame(shown, int(W.PhraseViews()->ActiveTree()));
}

void TItemCommands::CreateBulkAutotextActions()
{
    struct TDef {
        const char *Name;
        const char *Caption;
        std::function<void()> Run;
    };
    const TDef defs[] = {
        {"ExtFirstUp2", "Set first letter to UPPERCASE", [this] { DoCaseText(2, true, true); }},
        {"ExtUp2", "Set to UPPERCASE", [this] { DoCaseText(2, true, false); }},
        {"ExtFirstLow2", "Set first letter to lowercase", [this] { DoCaseText(2, false, true); }},
        {"ExtLow2", "Set to lowercase", [this] { DoCaseText(2, false, false); }},
        {"ExtTrimLeft2", "Strip leading spaces", [this] { DoTrimText(2, 1); }},
        {"ExtTrimRight2", "Strip trailing spaces", [this] { DoTrimText(2, 2); }},
    };
    QMenu *menu =
        W.TreeMenus() ? W.TreeMenus()->TreePopup()->addMenu(TranslateStrOr(3990, "Autotexts")) : nullptr;
    if (menu)
        menu->setObjectName(QStringLiteral("AutotextBulkMenu"));
    for (const TDef &d : defs) {
        QAction *a = ConnectNamedCommand(W, d.Name, QString::fromUtf8(d.Caption), d.Run);
        if (menu)
            menu->addAction(a);
    }
    // The trims of descriptions and phrase texts; the group is the last
    // digit of the entry's name.
    struct TGroup {
        int Mode;
        int Caption;
        const char *English;
        const char *Menu;
    };
    for (const TGroup &g : {TGroup{0, 245, "Description", "DescriptionBulkMenu"},
                            TGroup{1, 221, "Phrase text", "PhraseTextBulkMenu"}}) {
        QMenu *groupMenu =
            W.TreeMenus() ? W.TreeMenus()->TreePopup()->addMenu(TranslateStrOr(g.Caption, g.English))
                       : nullptr;
        if (groupMenu)
            groupMenu->setObjectName(QLatin1String(g.Menu));
        for (const auto &[name, caption, trimMode] :
             {std::tuple{"ExtTrimLeft", 223, 1}, std::tuple{"ExtTrimRight", 222, 2}}) {
            const QString full = QLatin1String(name) + QString::number(g.Mode);
            QAction *a = ConnectNamedCommand(
                W, full.toLatin1().constData(),
                TranslateStrOr(caption,
                               trimMode == 1 ? "Strip leading spaces" : "Strip trailing spaces"),
                [this, full, trimMode] {
                    const QChar digit = full.back();
                    DoTrimText(digit.isDigit() ? digit.digitValue() : 0, trimMode);
                });
            if (groupMenu)
                groupMenu->addAction(a);
        }
    }
}

} // namespace bvx
