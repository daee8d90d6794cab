// Moves inside one phrase database go with a few set-based statements: many
// items into another folder, into the trash by Delete, and the trash emptied.
// The rows and the tree agree afterwards; on SQLite the statements the file
// sends are counted. On a SQLCipher file and the MariaDB and Firebird servers
// of the test run.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/window_home.h"

#include "database/row_helpers.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"

#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QTreeView>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The statements a SQLite connection runs while it lives (nothing elsewhere).
class TStatementCount
{
public:
    // Watches the whole connection behind Q, not just Q itself, so statements run by other query
    // objects on that connection count too. With a null Q or another driver, fDb stays null and
    // the object does nothing.
    explicit TStatementCount(TDBQuery *Q)
    {
        if (Q && Q->DriverType() == dtSQLite && Q->Connection())
            fDb = Q->Connection()->SQLiteHandle();
        // SQLite keeps one trace callback per connection, so a second counter on the same
        // connection would replace this one; the tests give each counter a block of its own.
        // SQLite holds the raw this pointer, so the object must stay in place until its destructor
        // has run.
        if (fDb)
            sqlite3_trace_v2(fDb, SQLITE_TRACE_STMT, &TStatementCount::Trace, this);
    }
    ~TStatementCount()
    {
        // The callback has to be removed before fSql is destroyed, otherwise the next statement on
        // the connection would write into a dead object. The connection must therefore still be
        // open here.
        if (fDb)
            sqlite3_trace_v2(fDb, 0, nullptr, nullptr);
    }
    // False on the server drivers, where Starting would return 0 whatever ran. Callers ask this
    // first, so that a missing trace is not taken for missing statements.
    bool Counting() const { return fDb != nullptr; }
    // Statements starting with Prefix.
    int Starting(const QString &Prefix) const
    {
        int n = 0;
        // Each match adds 1, as bool converts to int. The prefix should reach as far as the first
        // column: "UPDATE data SET pid" leaves out an update of data that begins with another
        // column.
        for (const QString &s : fSql)
            n += s.startsWith(Prefix, Qt::CaseInsensitive);
        return n;
    }

private:
    // Called by SQLite when a statement starts to run, so one prepared statement executed 21 times
    // is recorded 21 times. That is what lets the tests tell a set-based move from a loop over
    // items.
    static int Trace(unsigned, void *Self, void *Stmt, void *)
    {
        auto *me = static_cast<TStatementCount *>(Self);
        // The text still has its placeholders instead of the bound values, and it belongs to the
        // statement, so it is copied into a QString. Trimming matters because Starting compares
        // from the first character.
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(Stmt));
        if (sql)
            me->fSql << QString::fromUtf8(sql).trimmed();
        return 0;
    }
    sqlite3 *fDb = nullptr;
    QStringList fSql;
};

// Runs each test once per driver against a database and a main window made for that test. Tests
// change items through fMoves and then compare two views of the result: the nodes in memory (Keys)
// and the rows in the data table (StoredChildren, Stored).
class DatabaseMoves : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        // The home comes first because its path is handed to ServerFor and the window starts from
        // it.
        ASSERT_TRUE(fHome.Prepare());
        auto s = ServerFor(GetParam(), fHome.Home.path());
        // Without a server for the driver the test is skipped before any window exists. TearDown
        // still runs then, and resetting the null fWnd does nothing.
        if (!s) {
            GTEST_SKIP() << "no test server";
        }
        fServer = *s;
        if (GetParam() != dtSQLite)
            ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        fWnd = fHome.StartWindow();
        ASSERT_TRUE(fWnd->PhraseFiles());
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        // The cast is unchecked and relies on dtFile producing a TQozFile. The new file goes
        // behind the last child of the main file.
        fFile = static_cast<TQozFile *>(main.InsertNew(
            main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        // The location string is this prefix followed directly by the database path. For the
        // servers, the driver's enum value is put in after the 0.
        const QString prefix =
            GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam());
        // A connection failure does not surface as a return value here, so the next line asks
        // SQLConnected and prints the file's last error.
        fFile->SetLocation(prefix + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
        fMoves = fWnd->ItemMoves();
        ASSERT_NE(fMoves, nullptr);
        // The three hooks take the person out of the test: the real Shift key cannot change a
        // result, questions are answered with yes, and error texts collect in fErrors, which the
        // tests expect to be empty after a move.
        fMoves->ShiftHeld = [] { return false; };
        fMoves->AskYesNo = [](int, const QString &) { return true; };
        fMoves->ShowError = [this](int, const QString &Text) { fErrors << Text; };
    }
    // The window goes while the home it was started from still exists. fFile and fMoves were
    // obtained through it and must not be used after this.
    void TearDown() override { fWnd.reset(); }
    TCustomQozFolder *Folder(TCustomQozFolder *Parent, const QString &Name)
    {
        return test::AddStoredFolder(Parent, Name);
    }
    TQozPhrase *Phrase(TCustomQozFolder *Parent, const QString &Name, const QString &Autotext = {})
    {
        return test::AddStoredPhrase(Parent, Name, Autotext);
    }
    // The children of Folder as the database orders them.
    QStringList StoredChildren(TCustomQozFolder *Folder)
    {
        // Reads the rows directly instead of asking the nodes, so a move that changed only the
        // tree shows up as a difference from Keys.
        TDBQuery *q = Bound(fFile, {{QStringLiteral("pid"), Folder->GetIDStrNoReg()}});
        q->Open(QStringLiteral("SELECT id FROM data WHERE pid = :pid ORDER BY pos"));
        QStringList keys;
        for (; !q->Eof(); q->Next())
            keys << q->Field(0).toString();
        q->Close();
        // Ends a transaction the read may have left active, so it does not stay open into the next
        // move.
        CommitIfActive(*q);
        return keys;
    }
    // The tree's counterpart to StoredChildren: both give keys in sibling order, so a single
    // comparison finds a missing row, an extra row or a wrong position.
    static QStringList Keys(TCustomQozFolder *Folder)
    {
        QStringList keys;
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
            keys << c->GetIDStrNoReg();
        return keys;
    }
    QString Stored(const QString &Column, TCustomQozData *Item)
    {
        // A column name cannot be a bound parameter, so it is put into the text; callers pass
        // fixed names only. The id is bound as usual.
        return OneOn(fFile, QStringLiteral("SELECT %1 FROM data WHERE id = :id").arg(Column),
                     {{QStringLiteral("id"), Item->GetIDStrNoReg()}})
            .toString();
    }
    // Selects Items in the phrase list of their folder, as clicks would.
    void SelectInList(const QList<TCustomQozData *> &Items)
    {
        TPhraseViews *views = fWnd->PhraseViews();
        // Only the first call shows the window; later calls keep its size and state.
        if (!fWnd->isVisible()) {
            fWnd->resize(1100, 700);
            fWnd->show();
            SettleEvents();
        }
        // Selecting the first item by its node also brings its folder into the phrase list, and
        // the list model needs that to find rows for the others. Items must not be empty and must
        // share one folder.
        views->SelectDataNode(Items.first(), true, true, false);
        SettleEvents();
        QTreeView *v = views->PhrasesTree();
        for (TCustomQozData *item : Items.mid(1)) {
            const QModelIndex idx = views->ListModel().IndexOfNode(item);
            ASSERT_TRUE(idx.isValid()) << item->Description().toStdString();
            // Select without Clear adds to the selection made so far; with Clear only the last
            // item would remain. Rows extends it over all columns.
            v->selectionModel()->select(idx,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v->setFocus();
        SettleEvents();
    }

    // fHome is declared before fWnd, so even without TearDown the window would be destroyed first.
    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TItemMoves *fMoves = nullptr;
    QStringList fErrors;
};

} // namespace

TEST_P(DatabaseMoves, ManyItemsMoveIntoAnotherFolderWithOneUpdateAndKeepTheirOrder)
{
    TCustomQozFolder *from = Folder(fFile, QStringLiteral("From"));
    TCustomQozFolder *to = Folder(fFile, QStringLiteral("To"));
    QList<TCustomQozData *> moving;
    // Every third phrase stays: of 30, those with i = 0, 3, ... 27 remain, which is 10, and 20
    // move. The gaps make the moved items non-adjacent in their source folder.
    for (int i = 0; i < 30; ++i) {
        TQozPhrase *p = Phrase(from, QStringLiteral("p%1").arg(i));
        if (i % 3 != 0)
            moving << p;
    }
    // The folder is the 21st moved item. Its phrase inner is left out of the list on purpose,
    // since it has to travel with its parent without being touched itself.
    TCustomQozFolder *sub = Folder(from, QStringLiteral("sub"));
    TQozPhrase *inner = Phrase(sub, QStringLiteral("inner"));
    moving << sub;
    TQozPhrase *first = Phrase(to, QStringLiteral("first"));
    TQozPhrase *last = Phrase(to, QStringLiteral("last"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));

    // The anchor decides the expected order. With first as anchor the result is first, the 21
    // moved items, last; with a null anchor it is first, last, the 21 moved items.
    const struct {
        const char *Name;
        TCustomQozData *After;
    } runs[] = {{"after the anchor", first}, {"at the end (no anchor)", nullptr}};
    // The second run starts from the result of the first, so the items must go back to their
    // source before it. That return happens outside the counted block.
    for (const auto &r : runs) {
        SCOPED_TRACE(r.Name);
        // Back where they came from: the order of the source is the moved order.
        if (r.After == nullptr)
            ASSERT_EQ(fMoves->MoveItemsSQL(fFile, moving, from, nullptr).size(), moving.size());
        QList<TCustomQozData *> placed;
        {
            // The inner block limits the count to TransferItems; the checks below run their own
            // statements on the same file.
            TStatementCount count(fFile->Query2());
            placed = fMoves->TransferItems(moving, to, r.After, false);
            if (count.Counting()) {
                // A move item by item would give 21 here.
                EXPECT_EQ(count.Starting(QStringLiteral("UPDATE data SET pid")), 1)
                    << "one statement gives every moved row its new parent";
            }
        }
        EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
        // Compares node pointers, so the very same objects must come back in the order given, not
        // fresh copies with equal names.
        ASSERT_EQ(placed, moving);
        QStringList expected{first->GetIDStrNoReg()};
        if (r.After == nullptr)
            expected << last->GetIDStrNoReg();
        for (TCustomQozData *m : moving)
            expected << m->GetIDStrNoReg();
        if (r.After != nullptr)
            expected << last->GetIDStrNoReg();
        EXPECT_EQ(Keys(to), expected) << "the tree";
        EXPECT_EQ(StoredChildren(to), expected) << "the rows, ordered by their positions";
        EXPECT_EQ(StoredChildren(from).size(), 10) << "the items left behind";
        EXPECT_EQ(inner->ParentData(), sub);
        // Only the moved folder changes parent; a row below it still points at that folder's
        // unchanged key.
        EXPECT_EQ(Stored(QStringLiteral("pid"), inner), sub->GetIDStrNoReg())
            << "the sub-folder kept its own";
        EXPECT_EQ(moving.first()->ParentData(), to);
    }
}

TEST_P(DatabaseMoves, AFolderMovedIntoAnInactiveFolderBecomesInactiveAndNothingMovesIntoItself)
{
    TCustomQozFolder *off = Folder(fFile, QStringLiteral("Off"));
    off->SetActive(false);
    // The flag has to reach the folders table as well as the node, which the two asserts below
    // confirm before anything is moved.
    off->SaveAllSQL(true);
    TCustomQozFolder *moved = Folder(fFile, QStringLiteral("Moved"));
    TCustomQozFolder *inside = Folder(moved, QStringLiteral("Inside"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));
    ASSERT_FALSE(off->IsActive(false));
    ASSERT_EQ(OneOn(fFile, QStringLiteral("SELECT active FROM folders WHERE id = :id"),
                    {{QStringLiteral("id"), off->GetIDStrNoReg()}})
                  .toInt(),
              0);

    // A folder into its own sub-folder stays.
    EXPECT_TRUE(fMoves->MoveItemsSQL(fFile, {moved}, inside, nullptr).isEmpty());
    // A refused move must leave no trace on either side, so both the node's parent and the stored
    // pid are checked.
    EXPECT_EQ(moved->ParentData(), static_cast<TCustomQozFolder *>(fFile));
    EXPECT_EQ(Stored(QStringLiteral("pid"), moved), fFile->GetIDStrNoReg());

    // The same folder is accepted by a valid target directly afterwards, so the refusal above came
    // from the target and not from the folder.
    ASSERT_EQ(fMoves->MoveItemsSQL(fFile, {moved}, off, nullptr).size(), 1);
    EXPECT_FALSE(moved->IsActive(false));
    // Nothing in this test switches the moved folder off itself, so the stored 0 can only come
    // from moving it below an inactive folder.
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT active FROM folders WHERE id = :id"),
                    {{QStringLiteral("id"), moved->GetIDStrNoReg()}})
                  .toInt(),
              0);
    EXPECT_EQ(Stored(QStringLiteral("pid"), moved), off->GetIDStrNoReg());
}

TEST_P(DatabaseMoves, DeleteMovesTheSelectionIntoTheTrashTogetherAndEmptyingRemovesTheRows)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TCustomQozFolder *answers = Folder(letters, QStringLiteral("Answers"));
    QList<TCustomQozData *> selected;
    for (int i = 0; i < 12; ++i)
        selected << Phrase(letters, QStringLiteral("l%1").arg(i));
    TQozPhrase *stays = Phrase(letters, QStringLiteral("stays"));
    TQozPhrase *answer = Phrase(answers, QStringLiteral("answer"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));
    TCustomQozFolder *trash = fFile->GetTrashFolder();
    ASSERT_NE(trash, nullptr);
    // Both paths are taken while the items still lie in their folders, as they describe the place
    // to return to. They must differ, or the later check that each item keeps its own path would
    // prove nothing.
    const QString letterPath = selected.first()->GenRestorePath();
    const QString answerPath = answer->GenRestorePath();
    ASSERT_NE(letterPath, answerPath);

    // DeleteSelectedItems gets no list of items, only which tree to read, so the selection has to
    // exist in the real view.
    SelectInList(selected);
    {
        TStatementCount count(fFile->Query2());
        fMoves->DeleteSelectedItems(TPhraseViews::ttPhrasesTree, false);
        if (count.Counting()) {
            EXPECT_EQ(count.Starting(QStringLiteral("UPDATE data SET pid")), 1);
        }
    }
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    // For all 12 items the tree, the parent key and the way back are checked separately, since the
    // single statement has to serve each of them.
    for (TCustomQozData *item : selected) {
        EXPECT_TRUE(item->IsInTrash()) << item->Description().toStdString();
        EXPECT_EQ(Stored(QStringLiteral("pid"), item), trash->GetIDStrNoReg());
        EXPECT_EQ(Stored(QStringLiteral("restorepath"), item), letterPath);
    }
    EXPECT_FALSE(stays->IsInTrash());
    EXPECT_EQ(StoredChildren(trash), Keys(trash));

    // Items of two folders keep each their own way back.
    ASSERT_EQ(fMoves->MoveItemsSQL(fFile, {stays, answer}, trash, nullptr).size(), 2);
    EXPECT_EQ(Stored(QStringLiteral("restorepath"), stays), letterPath);
    EXPECT_EQ(Stored(QStringLiteral("restorepath"), answer), answerPath);
    // The node carries the path too, and it must match the row just read.
    EXPECT_EQ(answer->RestorePath(), answerPath);
    // Back out of the trash: one move per folder they return to, in their order.
    const QList<TCustomQozData *> restoring{selected[5], answer, selected[2]};
    {
        TStatementCount count(fFile->Query2());
        EXPECT_EQ(fMoves->RestoreFromTrashSQL(fFile, restoring).size(), 3);
        if (count.Counting()) {
            EXPECT_EQ(count.Starting(QStringLiteral("UPDATE data SET pid")), 2);
        }
    }
    EXPECT_EQ(answer->ParentData(), answers);
    EXPECT_EQ(Stored(QStringLiteral("pid"), answer), answers->GetIDStrNoReg());
    // The stored way back is cleared once the item has been restored.
    EXPECT_EQ(Stored(QStringLiteral("restorepath"), answer), QString());
    // Letters now holds Answers and the two restored phrases. The last two keys must be those of
    // items 5 and 2 in that order, which shows that the given order counts and not their former
    // positions.
    const QStringList letterKeys = Keys(letters);
    ASSERT_GE(letterKeys.size(), 3);
    EXPECT_EQ(letterKeys.mid(letterKeys.size() - 2),
              (QStringList{selected[5]->GetIDStrNoReg(), selected[2]->GetIDStrNoReg()}))
        << "at the end of their folder, in the order given";
    EXPECT_EQ(StoredChildren(letters), letterKeys);

    // Dropped onto the trash row: together as well.
    TQozPhrase *d1 = Phrase(letters, QStringLiteral("dropped 1"));
    TQozPhrase *d2 = Phrase(letters, QStringLiteral("dropped 2"));
    {
        TStatementCount count(fFile->Query2());
        EXPECT_EQ(fMoves->DropItems({d1, d2}, trash, true, TItemMoves::deMove).size(), 2);
        if (count.Counting()) {
            EXPECT_EQ(count.Starting(QStringLiteral("UPDATE data SET pid")), 1);
        }
    }
    EXPECT_TRUE(d1->IsInTrash());
    // A drop records the way back just as Delete does.
    EXPECT_EQ(Stored(QStringLiteral("restorepath"), d2), letterPath);

    // Emptying the trash: one delete for all of it.
    const int inTrash = trash->Count();
    // 12 deleted, 2 moved in, 3 restored and 2 dropped: 12 + 2 - 3 + 2 = 13. The exact number
    // makes sure there are many rows for the single delete to remove.
    ASSERT_EQ(inTrash, 13);
    // EmptyCurrentTrash is given no file or folder. Letters belongs to this file and lies outside
    // the trash, so this pointer stays valid after the emptying.
    fWnd->PhraseViews()->LastSelected = letters;
    {
        TStatementCount count(fFile->Query2());
        EXPECT_TRUE(fMoves->EmptyCurrentTrash(true));
        if (count.Counting())
            EXPECT_EQ(count.Starting(QStringLiteral("DELETE FROM data WHERE")), 1)
                << "one statement for the whole trash";
    }
    EXPECT_EQ(trash->Count(), 0);
    EXPECT_EQ(StoredChildren(trash).size(), 0);
    // This phrase was in the trash for a while and came back, so the delete must go by what lies
    // there now.
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :id"),
                    {{QStringLiteral("id"), answer->GetIDStrNoReg()}})
                  .toInt(),
              1)
        << "the restored item stays";
}

TEST_P(DatabaseMoves, CopiesComeRightAfterTheirItemsWithEveryRowOfTheirTreeAndTheSourceStays)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TQozPhrase *a = Phrase(letters, QStringLiteral("a"), QStringLiteral("aa"));
    QString added;
    // Tag and autotext give the phrase data beyond its main text, so that an incomplete copy is
    // noticed further down.
    ASSERT_TRUE(a->AddTag(QStringLiteral("formal"), added));
    a->SaveAllSQL(false);
    TQozPhrase *b = Phrase(letters, QStringLiteral("b"));
    TCustomQozFolder *sub = Folder(letters, QStringLiteral("sub"));
    QList<TQozPhrase *> three;
    for (const char *n : {"one", "two", "three"})
        three << Phrase(sub, QLatin1String(n));
    TCustomQozFolder *deeper = Folder(sub, QStringLiteral("deeper"));
    TQozPhrase *deep = Phrase(deeper, QStringLiteral("deep"));
    TQozPhrase *c = Phrase(letters, QStringLiteral("c"));
    TCustomQozFolder *other = Folder(fFile, QStringLiteral("Other"));
    TQozPhrase *o1 = Phrase(other, QStringLiteral("o1"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));
    // The key order and the total row count before copying are the baseline for the checks that
    // the source is unchanged and that no row is missing or surplus.
    const QStringList before = Keys(letters);
    const int rowsBefore = OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data")).toInt();

    QList<TCustomQozData *> copies;
    {
        TStatementCount count(fFile->Query2());
        // With a null folder and a null anchor each copy goes beside its own original. The result
        // holds one node per given item, not one per copied row.
        copies = fMoves->DuplicateItemsSQL(fFile, {a, sub}, nullptr, nullptr);
        if (count.Counting()) {
            // The blank at the end of the prefix matters: without it an insert into datatags would
            // be counted as well.
            EXPECT_EQ(count.Starting(QStringLiteral("INSERT INTO data ")), 1)
                << "one statement for all rows";
        }
    }
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    ASSERT_EQ(copies.size(), 2);
    // a, a', b, sub, sub', c: each copy right after its item.
    QStringList names;
    for (TCustomQozData *x = letters->FirstChild(); x; x = x->NextData())
        names << x->Description();
    EXPECT_EQ(names, (QStringList{"a", "a", "b", "sub", "sub", "c"}));
    // Names cannot tell a copy from its original, so the keys decide: in a, a', b, sub, sub', c
    // the copies stand at 1 and 4.
    EXPECT_EQ(Keys(letters).indexOf(copies[0]->GetIDStrNoReg()), 1);
    EXPECT_EQ(Keys(letters).indexOf(copies[1]->GetIDStrNoReg()), 4);
    EXPECT_EQ(StoredChildren(letters), Keys(letters)) << "the rows in the tree's order";
    QStringList kept = Keys(letters);
    kept.removeAll(copies[0]->GetIDStrNoReg());
    kept.removeAll(copies[1]->GetIDStrNoReg());
    EXPECT_EQ(kept, before) << "the source is unchanged";
    // Two rows for a and sub themselves, and five below sub: one, two, three, deeper and deep.
    // Seven new rows in all.
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data")).toInt(),
              rowsBefore + 2 + 5);

    // The copied phrase: its text, trigger and tag, under a key of its own.
    auto *a2 = dynamic_cast<TQozPhrase *>(copies[0]);
    ASSERT_NE(a2, nullptr);
    EXPECT_NE(a2->GetIDStrNoReg(), a->GetIDStrNoReg());
    EXPECT_EQ(a2->GetPlainText(false), QStringLiteral("Text of a"));
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT plain FROM phrases WHERE id = :id"),
                    {{QStringLiteral("id"), a2->GetIDStrNoReg()}})
                  .toString(),
              QStringLiteral("Text of a"));
    // The trigger column's name comes from a shared constant and is joined into the text; only the
    // id is bound.
    EXPECT_EQ(OneOn(fFile,
                    QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :id AND ") +
                        sqlrows::kTrigger + QStringLiteral(" IS NOT NULL"),
                    {{QStringLiteral("id"), a2->GetIDStrNoReg()}})
                  .toInt(),
              1)
        << "the triggers came along";
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM datatags WHERE id = :id"),
                    {{QStringLiteral("id"), a2->GetIDStrNoReg()}})
                  .toInt(),
              1);
    // The copied folder: its three in their order and the folder below it, all new.
    TCustomQozFolder *sub2 = copies[1]->AsFolder();
    ASSERT_NE(sub2, nullptr);
    // Reads names through the stored order of the keys. Copied rows have new keys, so names are
    // what two folders can be compared by.
    const auto storedNames = [&](TCustomQozFolder *F) {
        QStringList n;
        for (const QString &key : StoredChildren(F))
            n << OneOn(fFile,
                       QStringLiteral("SELECT ") + sqlrows::kDesc +
                           QStringLiteral(" FROM data WHERE id = :id"),
                       {{QStringLiteral("id"), key}})
                     .toString();
        return n;
    };
    EXPECT_EQ(storedNames(sub2), storedNames(sub));
    // The fixed list is needed beside the comparison with the source, which two empty lists would
    // also pass.
    EXPECT_EQ(storedNames(sub2), (QStringList{"one", "two", "three", "deeper"}));
    EXPECT_EQ(sub2->Count(), 4);
    TCustomQozFolder *deeper2 = nullptr;
    for (TCustomQozData *x = sub2->FirstChild(); x; x = x->NextData())
        if (x->IsFolder())
            deeper2 = x->AsFolder();
    ASSERT_NE(deeper2, nullptr);
    ASSERT_EQ(deeper2->Count(), 1);
    EXPECT_NE(deeper2->FirstChild()->GetIDStrNoReg(), deep->GetIDStrNoReg());
    // The copied child must point at the copied folder. Had the parent key been taken over
    // unchanged, the row would hang below the original deeper.
    EXPECT_EQ(Stored(QStringLiteral("pid"), deeper2->FirstChild()), deeper2->GetIDStrNoReg());
    EXPECT_EQ(deep->ParentData(), deeper) << "the original stays where it was";
    EXPECT_EQ(Stored(QStringLiteral("pid"), deep), deeper->GetIDStrNoReg());

    // "Copy" into another folder: after its anchor, by the same statements.
    const QList<TCustomQozData *> placed = fMoves->TransferItems({b, c}, other, nullptr, true);
    ASSERT_EQ(placed.size(), 2);
    names.clear();
    for (TCustomQozData *x = other->FirstChild(); x; x = x->NextData())
        names << x->Description();
    EXPECT_EQ(names, (QStringList{"o1", "b", "c"}));
    EXPECT_EQ(StoredChildren(other), Keys(other));
    EXPECT_EQ(b->ParentData(), letters);
    EXPECT_EQ(other->FirstChild(), o1);
}

// Three drivers times four tests gives twelve runs, with DriverName supplying the driver's part of
// each test name.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseMoves, ::testing::Values(dtSQLite, dtMySQL, dtFirebird),
                         DriverName);
