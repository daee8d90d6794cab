// Clean-ups of the selected folders: duplicate phrases go into the trash
// once their triggers are merged into the phrase that stays, and global
// variables that nothing uses are deleted.
#include "mainwindow/items/item_moves.h"
#include "editors/gvar_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "mainwindow/dialogs/global_vars_dialog.h"
#include "ui/dialog_windows.h"

#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPair>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bvx
{

namespace
{

TQozFile *PhraseFileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return dynamic_cast<TQozFile *>(Item);
    return dynamic_cast<TQozFile *>(Item->ParentFile());
}

// Pictures, documents and embedded files are never taken for duplicates.
bool ComparableContent(TQozPhrase *P)
{
    const int mode = P->StoredViewMode();
    return mode != 2 && mode != 4 && mode != 6 && !P->HasOLE();
}

} // namespace

bool TItemMoves::IsDuplicatePhrase(TQozPhrase *Kept, TQozPhrase *Other)
{
    if (!Kept || !Other || Kept == Other || !ComparableContent(Kept) || !ComparableContent(Other))
        return false;
    if (Kept->IsSQL())
        Kept->CheckSQLLoaded(true);
    if (Other->IsSQL())
        Other->CheckSQLLoaded(true);
    return Kept->GetPlainText(false) == Other->GetPlainText(false) && Kept->RichText() == Other->RichText() &&
           Kept->HTMLText() == Other->HTMLText() && Kept->SameOptions(Other);
}

namespace
{

bool IsSpecialFileNode(const TCustomQozData *D)
{
    return D && D->DataType() == dtExtendedFile;
}

// Phrases with equal texts share a key; SameOptions decides among them.
QString ContentKey(TQozPhrase *P)
{
    if (P->IsSQL())
        P->CheckSQLLoaded(true);
    return P->GetPlainText(false) + QChar(0x1f) + QString::fromLatin1(P->RichText().toHex()) + QChar(0x1f) +
           P->HTMLText();
}

} // namespace

int TItemMoves::DeleteDuplicatePhrases(TCustomQozFolder *Folder, TCustomQozFolder *Excluded, bool Tidy,
                                       bool SameFolderOnly, bool Recurse, TCustomQozFolder *Root)
{
    if (!Folder || IsSpecialFileNode(Folder) || IsSpecialFileNode(Folder->ParentFile()))
        return 0;
    if (!Root)
        Root = MainFile ? dynamic_cast<TCustomQozFolder *>(MainFile()) : nullptr;
    TCustomQozFolder *scope = SameFolderOnly || !Root ? Folder : Root;
    QElapsedTimer tick;
    tick.start();
    if (EnableProgram)
        EnableProgram(false);
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (main)
        main->BeginUpdate();
    // Every comparable phrase of the scope by its texts, with its place in
    // tree order. Trash folders, special files and (unless the scope is one
    // folder) the excluded folder hold no candidates.
    QHash<QString, QList<TQozPhrase *>> byContent;
    QHash<TCustomQozData *, int> order;
    int next = 0;
    std::function<void(TCustomQozFolder *)> index = [&](TCustomQozFolder *F) {
        if (F->IsSQL())
            F->CheckSQLLoaded(false);
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData()) {
            if (TCustomQozFolder *sub = c->AsFolder()) {
                if (!sub->IsTrashFolder() && !IsSpecialFileNode(sub) && (SameFolderOnly ? Recurse : sub != Excluded))
                    index(sub);
            } else if (auto *p = dynamic_cast<TQozPhrase *>(c); p && ComparableContent(p)) {
                order.insert(p, next++);
                byContent[ContentKey(p)] << p;
            }
        }
    };
    index(scope);
    QSet<TCustomQozData *> gone;
    // The first phrase before P in tree order that equals it; nil: none.
    const auto earlierCopy = [&](TQozPhrase *P) -> TQozPhrase * {
        const auto at = order.constFind(P);
        if (at == order.constEnd())
            return nullptr;
        for (TQozPhrase *c : byContent.value(ContentKey(P))) {
            if (order.value(c) >= *at)
                break;
            if (gone.contains(c) || (SameFolderOnly && c->ParentData() != P->ParentData()))
                continue;
            if (IsDuplicatePhrase(c, P))
                return c;
        }
        return nullptr;
    };
    int removed = 0;
    bool cancelled = false;
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *F) {
        TCustomQozData *prev = nullptr;
        for (TCustomQozData *c = F->LastChild(); c && !cancelled; c = prev) {
            prev = c->PrevData();
            if (TCustomQozFolder *sub = c->AsFolder()) {
                if (!Recurse || sub->IsTrashFolder() || IsSpecialFileNode(sub) || !sub->FirstChild())
                    continue;
                walk(sub);
                if (!sub->FirstChild() && MoveItemToTrash(sub))
                    gone.insert(sub);
            } else if (auto *p = dynamic_cast<TQozPhrase *>(c)) {
                if (TQozPhrase *kept = earlierCopy(p); kept && p->CheckCanMove()) {
                    if ((Tidy || SameFolderOnly) && kept->MergeTriggersWithData(p) > 0) {
                        ++DupMerged;
                        if (Tidy)
                            DupMerged += RemoveDuplicateAutotexts(kept);
                        kept->SaveMainSQL();
                    }
                    if (MoveItemToTrash(p)) {
                        gone.insert(p);
                        ++removed;
                        ++DupRemoved;
                    }
                } else if (Tidy && RemoveDuplicateAutotexts(p) > 0) {
                    p->SaveMainSQL();
                }
            }
            if (UpdateWaitProgress)
                UpdateWaitProgress(1);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cancelled = ProgressCancelled && ProgressCancelled();
        }
    };
    walk(Folder);
    if (main)
        main->EndUpdate();
    DoLog(QStringLiteral("Optimizing finished in %1 ms").arg(tick.elapsed()), 0);
    if (EnableProgram)
        EnableProgram(true);
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    return removed;
}

int TItemMoves::RemoveDuplicateAutotexts(TQozData *Item)
{
    QStringList entries = Item->Autotext().split(u'|');
    int dropped = 0;
    for (int i = int(entries.size()) - 1; i > 0; --i)
        if (entries.indexOf(entries.at(i)) < i) {
            entries.removeAt(i);
            ++dropped;
        }
    if (dropped)
        Item->SetAutotext(entries.join(u'|'));
    return dropped;
}

void TItemMoves::DeleteFolderDuplicates(TCustomQozFolder *Folder, bool Subfolders)
{
    QElapsedTimer tick;
    tick.start();
    TQozFile *file = PhraseFileOf(Folder);
    if (!file || file->DataType() == dtExtendedFile)
        return;
    std::vector<TQozPhrase *> phrases;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        if (TCustomQozFolder *sub = c->AsFolder()) {
            if (Subfolders && !sub->IsTrashFolder() && !sub->IsInTrash())
                DeleteFolderDuplicates(sub, true);
        } else if (auto *p = dynamic_cast<TQozPhrase *>(c)) {
            phrases.push_back(p);
        }
    }
    // A local file keeps the first of equal phrases, a database the oldest row.
    if (Folder->IsSQL())
        std::stable_sort(phrases.begin(), phrases.end(),
                         [](TQozPhrase *A, TQozPhrase *B) { return A->ID() < B->ID(); });
    std::vector<bool> gone(phrases.size(), false);
    for (size_t i = 0; i < phrases.size(); ++i) {
        if (gone[i])
            continue;
        TQozPhrase *kept = phrases[i];
        bool merged = false;
        for (size_t j = i + 1; j < phrases.size(); ++j) {
            TQozPhrase *other = phrases[j];
            if (gone[j] || !IsDuplicatePhrase(kept, other) || !other->CheckCanMove())
                continue;
            // The triggers of the one that goes stay with the one that is kept.
            if (const int n = kept->MergeTriggersWithData(other)) {
                DupMerged += n;
                merged = true;
            }
            if (MoveItemToTrash(other)) {
                ++DupRemoved;
                gone[j] = true;
            }
        }
        if (const int n = RemoveDuplicateAutotexts(kept)) {
            DupMerged += n;
            merged = true;
        }
        if (merged)
            kept->SaveMainSQL();
        if (UpdateWaitProgress)
            UpdateWaitProgress(int(i) + 1);
    }
    DoLog(QStringLiteral("Duplicates search finished in %1 ms").arg(tick.elapsed()), 0);
}

void TItemMoves::DeleteFolderDuplicatesSQL(TCustomQozFolder *Folder, bool Subfolders)
{
    QElapsedTimer tick;
    tick.start();
    TQozFile *file = PhraseFileOf(Folder);
    TCustomQozFolder *trash = file ? file->GetTrashFolder() : nullptr;
    TDBQuery *q = file ? file->Query2() : nullptr;
    if (!file || !q || file->DataType() == dtExtendedFile)
        return;
    const QString scope1 =
        Folder->TreeSQLWHEREIDsEx(q, Subfolders, false, false, QStringLiteral("d1.pid"));
    const QString scope2 =
        Folder->TreeSQLWHEREIDsEx(q, Subfolders, false, false, QStringLiteral("d2.pid"));
    if (scope1.isEmpty() || scope2.isEmpty())
        return;
    const QString desc =
        QStringLiteral("{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}");
    const QString sql =
        QStringLiteral(
            "SELECT d1.id AS id1, d2.id AS id2 FROM data d1 INNER JOIN data d2 ON (d1.rowid < "
            "d2.rowid AND "
            "d1.%1 = d2.%1 AND d1.color = d2.color) INNER JOIN phrases p1 ON (d1.id = p1.id AND "
            "p1.viewmode <> 4 AND p1.viewmode <> 6) INNER JOIN phrases p2 ON (d2.id = p2.id AND "
            "p1.plain = p2.plain AND p2.viewmode <> 4 AND p2.viewmode <> 6) WHERE (d1.pid <> "
            ":trash1) "
            "AND (d2.pid <> :trash2) AND (%2) AND (%3) AND (d1.atexttype <> 2) AND (d2.atexttype "
            "<> 2)")
            .arg(desc, scope1, scope2);
    QList<QPair<QString, QString>> pairs;
    try {
        sqlrows::Prepared(q, sql);
        const QString trashKey = trash ? trash->GetIDStrNoReg() : QString();
        q->SetParam(QStringLiteral("trash1"), trashKey);
        q->SetParam(QStringLiteral("trash2"), trashKey);
        q->Open();
        for (int row = 0; !q->Eof(); q->Next(), ++row) {
            pairs.append({q->FieldByName(QStringLiteral("id1")).toString(),
                          q->FieldByName(QStringLiteral("id2")).toString()});
            if (row % 5 == 4)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        q->Close();
        sqlrows::CommitIfActive(q);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Duplicates query failed: ") + QString::fromUtf8(e.what()), 8);
        Error(2794, QStringLiteral("The duplicates could not be searched: %s"),
              QString::fromUtf8(e.what()));
        return;
    }
    QList<TQozPhrase *> mergedInto;
    // The duplicates go into the trash together, after the walk.
    QList<TCustomQozData *> going;
    QSet<TCustomQozData *> goingSet;
    for (const auto &[id1, id2] : pairs) {
        auto *kept = dynamic_cast<TQozPhrase *>(file->GetDataByID(id1));
        auto *other = dynamic_cast<TQozPhrase *>(file->GetDataByID(id2));
        // A duplicate already gone (paired with another row before) stays gone.
        if (!kept || !other || other->IsInTrash() || kept->IsInTrash() ||
            goingSet.contains(other) || goingSet.contains(kept))
            continue;
        if ((Subfolders && !other->CheckCanChange(false, false)) || !other->CheckCanMove())
            continue;
        // The query compares the plain texts; formatted and web content,
        // options and tags must be equal as well.
        if (!IsDuplicatePhrase(kept, other))
            continue;
        if (const int n = kept->MergeTriggersWithData(other)) {
            DupMerged += n;
            if (!mergedInto.contains(kept))
                mergedInto << kept;
        }
        going << other;
        goingSet.insert(other);
    }
    // The merged triggers are stored before the others leave.
    for (TQozPhrase *kept : mergedInto)
        kept->SaveMainSQL();
    DupRemoved += MoveItemsToTrashSQL(file, going);
    DoLog(QStringLiteral("Duplicates search finished in %1 ms").arg(tick.elapsed()), 0);
}

void TItemMoves::DelDuplicatesActExecute()
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    TCustomQozData *current = fViews.GetCurrentData(tree);
    if (!current || !current->AsFolder())
        return;
    QList<TCustomQozFolder *> folders;
    for (TCustomQozData *item : PrunedSelection(tree))
        if (TCustomQozFolder *f = item->AsFolder(); f && f->FirstChild() && !f->IsTrashFolder() && !f->IsInTrash())
            folders << f;
    if (folders.isEmpty() && current->AsFolder()->FirstChild())
        folders << current->AsFolder();
    if (folders.isEmpty())
        return;
    bool hasSubfolders = false;
    for (TCustomQozFolder *f : folders)
        for (TCustomQozData *c = f->FirstChild(); c && !hasSubfolders; c = c->NextData())
            hasSubfolders = c->IsFolder() && !c->IsTrashFolder();
    const QString question = ItemText(843, QStringLiteral("Delete the duplicate phrases of the selected folders?"));
    bool subfolders = false;
    if (hasSubfolders) {
        if (!AskWithSubfolders || !AskWithSubfolders(question, subfolders))
            return;
    } else if (!AskYesNo || !AskYesNo(840, question)) {
        return;
    }
    QElapsedTimer tick;
    tick.start();
    DupRemoved = DupMerged = 0;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    for (TCustomQozFolder *f : folders) {
        if (StartWaitProgress)
            StartWaitProgress(ItemText(873, QStringLiteral("Searching for duplicates...")), false,
                              f->IsSQL() ? 0 : f->Count());
        if (f->IsSQL())
            DeleteFolderDuplicatesSQL(f, subfolders);
        else
            DeleteFolderDuplicates(f, subfolders);
    }
    DoLog(QStringLiteral("Delete duplicates time: %1 ms").arg(tick.elapsed()), 0);
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    if (StopWaitProgress)
        StopWaitProgress();
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    QString done = ItemText(848, QStringLiteral("Duplicates removed: %d, merged: %d"));
    done.replace(done.indexOf(QLatin1String("%d")), 2, QString::number(DupRemoved));
    if (const qsizetype at = done.indexOf(QLatin1String("%d")); at >= 0)
        done.replace(at, 2, QString::number(DupMerged));
    DoLog(done, 0);
    if (ShowInfo)
        ShowInfo(done);
}

int TItemMoves::GlobalVarsActExecute(TCustomQozData *Current)
{
    TQozFile *file = PhraseFileOf(Current);
    if (!file)
        return 0;
    TGlobalVarsDlg dlg(file, QApplication::activeWindow());
    int stored = 0;
    dlg.OnStored = [this, &stored](const QString &Name) {
        ++stored;
        DoLog(QStringLiteral("Global variable stored: ") + Name, 0);
    };
    DoLog(QStringLiteral("Global variables window: %1 variables").arg(file->VariableCount()), 0);
    // Where the content field and Close stand, and the variables listed,
    // once the window is on screen.
    QTimer::singleShot(300, &dlg, [this, &dlg] {
        const auto at = [](const QWidget *Wg) {
            const QPoint c = Wg->mapToGlobal(Wg->rect().center());
            return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        };
        QStringList names;
        for (int i = 0; i < dlg.VarList->count(); ++i)
            names << dlg.VarList->item(i)->text();
        DoLog(QStringLiteral("Global variables window fields: GlobalVarEdit %1 CloseBtn %2 variables %3")
                  .arg(at(dlg.Frame->GlobalVarEdit->Editor()), at(dlg.CloseBtn), names.join(u'|')),
              0);
    });
    RunModal(dlg);
    return stored;
}

int TItemMoves::DeleteUnusedVariables(TCustomQozData *Current)
{
    TQozFile *file = PhraseFileOf(Current);
    if (!file)
        return 0;
    if (!Ask(840, 3570, QStringLiteral("Delete the global variables that no phrase and no variable uses?")))
        return 0;
    int deleted = 0;
    // A deletion can leave another variable unused: passes until one deletes nothing.
    for (bool again = true; again;) {
        again = false;
        for (int i = file->VariableCount() - 1; i >= 0; --i) {
            TGlobalVariable *v = file->GetVariable(i);
            if (v && v->UsePhraseCount() == 0 && v->VariableIDs().empty() && file->DeleteVar(v) == 0) {
                ++deleted;
                again = true;
            }
        }
    }
    DoLog(QStringLiteral("Unused variables deleted: %1").arg(deleted), 0);
    return deleted;
}

namespace
{

// The file of the shown item, when it is a local SQLite database.
TQozFile *ShownSQLiteFile(TCustomQozData *Shown)
{
    TQozFile *file = PhraseFileOf(Shown);
    return file && file->IsSQL() && file->IsLocalSQLite() ? file : nullptr;
}

// Runs Statements with :maxdate bound, then commits; false with the error.
bool DeleteOlderRows(TQozFile *File, const QStringList &Statements, const QDateTime &MaxDate,
                     QString &AError)
{
    TDBQuery *q = File->Query();
    if (!q)
        return true;
    try {
        for (const QString &sql : Statements) {
            q->Close();
            q->ClearParams();
            q->SetParam(QStringLiteral("maxdate"), SQLDateTimeStr(MaxDate.toUTC()));
            q->ExecSQL(sql);
        }
        CommitIfActive(*q);
        return true;
    } catch (const std::exception &e) {
        if (q->Transaction() && q->Transaction()->Active())
            q->Transaction()->Rollback();
        AError = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

bool TItemMoves::DeleteOldHistoryForCurrentFile(bool DeleteHistory, bool DeleteComments,
                                                QString &AError, const QDateTime &MaxDate)
{
    TQozFile *file = ShownSQLiteFile(fViews.LastSelected);
    if (!file)
        return true;
    QStringList statements;
    if (DeleteHistory)
        statements << QStringLiteral("DELETE FROM datahistory WHERE moddate < :maxdate");
    if (DeleteComments)
        statements << QStringLiteral("DELETE FROM comments WHERE moddate < :maxdate");
    return DeleteOlderRows(file, statements, MaxDate, AError);
}

bool TItemMoves::DeleteSyncLogsForFile(TCustomQozFile *File, QString &AError,
                                       const QDateTime &MaxDate)
{
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file || !file->IsSQL() || !file->IsLocalSQLite())
        return true;
    return DeleteOlderRows(file, {QStringLiteral("DELETE FROM synclog WHERE syncdate < :maxdate")},
                           MaxDate, AError);
}

bool TItemMoves::DeleteSyncLogsForCurrentFile(QString &AError, const QDateTime &MaxDate)
{
    return DeleteSyncLogsForFile(PhraseFileOf(fViews.LastSelected), AError, MaxDate);
}

bool TItemMoves::DeleteStatsForCurrentFile(QString &AError)
{
    TQozFile *file = PhraseFileOf(fViews.LastSelected);
    if (!file || !file->IsSQL())
        return true;
    try {
        file->ResetStats();
        return true;
    } catch (const std::exception &e) {
        AError = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace bvx
