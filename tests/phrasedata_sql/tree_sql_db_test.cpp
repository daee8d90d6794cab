// Tree operations on real phrase databases: subtree conditions and deletes,
// re-sorting, stored positions, partial reloads, levels and folder defaults.

#include "phrasedata_sql/db_fixture.h"

using namespace bvx;
using namespace bvx::test;

namespace {

// Tests compare two things that can drift apart: the nodes in memory and the rows behind them.
// Rows made with Row() have no node until a load reads them, which is how changes by another
// client are played.
class TreeSQL : public DBFixture {
protected:
    // Rows written straight into the database, many in one transaction.
    QString Row(const QString &parent, int type, const QString &desc, int pos)
    {
        // Does not commit; the caller does so with Commit(). Type 3 makes a folder and 4 a phrase,
        // and the key of the new row is returned for use as a parent.
        QString key;
        EXPECT_TRUE(InsertDataRow(fDB.Query, desc, QString(), parent, -1, -1, pos, type, true, key));
        return key;
    }
    void Commit() { CommitIfActive(); }
    qint64 Count(const QString &where, const QHash<QString, QVariant> &params = {})
    {
        return One(QStringLiteral("SELECT COUNT(*) FROM data WHERE ") + where, params).toLongLong();
    }
    // The file's tree read back from the rows.
    SQLFile *Loaded(TreeFixture &t)
    {
        SQLFile *f = NewFile(t, fDB);
        f->loading = true;
        f->LoadSQLChildren(false);
        f->loading = false;
        return f;
    }
    static QStringList Names(TCustomQozFolder *f)
    {
        QStringList r;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            r << c->Description();
        return r;
    }
    // A folder with the phrases b, c and a.
    TQozFolder *Unordered(TreeFixture &t)
    {
        // The order b, c, a is neither ascending nor descending, so a sort in either direction has
        // to move something.
        TQozFolder *a = t.Folder(NewFile(t, fDB), QStringLiteral("a"));
        for (const char *n : {"b", "c", "a"})
            t.Phrase(a, QString::fromLatin1(n));
        return a;
    }
    static QHash<QString, QVariant> Id(const QString &key) { return {{QStringLiteral("id"), key}}; }
};

TEST_P(TreeSQL, SubtreeConditionAndDeleteAroundFiveHundredFolders)
{
    // The condition changes its form between these two sizes, from a chain of OR to IN. Both forms
    // have to find the same rows, and the delete has to work with both. The second round also
    // needs the first to leave no folder behind, as it expects one child in the file.
    for (const int folders : {500, 501}) {
        SCOPED_TRACE(folders);
        QString rootKey;
        {
            TreeFixture t;
            SQLFile *f = NewFile(t, fDB);
            fDB.Transaction.StartTransaction();
            rootKey = Row(f->GetIDStrNoReg(), 3, QStringLiteral("root"), 0);
            for (int i = 0; i < folders; ++i) {
                const QString sub = Row(rootKey, 3, QStringLiteral("f%1").arg(i), i);
                Row(sub, 4, QStringLiteral("p%1").arg(i), 0);
            }
            Commit();
        }
        TreeFixture t;
        SQLFile *f = Loaded(t);
        ASSERT_EQ(f->Count(), 1);
        auto *root = f->FirstChild()->AsFolder();
        ASSERT_EQ(root->FolderCount(), folders);
        // Conditions on pid find the children of the listed folders, not the root itself: 500
        // subfolders and 500 phrases make 1000 rows, 501 make 1002.
        const QString cond = root->TreeSQLWHEREIDsEx(nullptr, true, false, true, QStringLiteral("pid"));
        if (folders == 500)
            EXPECT_TRUE(cond.contains(QStringLiteral(" OR "))) << cond.left(80).toStdString();
        else
            EXPECT_TRUE(cond.contains(QStringLiteral(" IN ("))) << cond.toStdString();
        // Every subfolder (parent: the root) and every phrase (parent: a subfolder).
        EXPECT_EQ(Count(cond), 2 * folders);

        // A result of 0 means success.
        EXPECT_EQ(root->Delete(false), 0);
        EXPECT_EQ(f->Count(), 0);
        // The row of the file has datatype 2, so this counts all that lies below it.
        EXPECT_EQ(Count(QStringLiteral("datatype > 2")), 0);
        // The details of an item live in further tables; a delete that cleared just data would
        // leave orphans there.
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM folders WHERE id NOT IN (SELECT id FROM data)"))
                      .toLongLong(),
                  0);
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM phrases WHERE id NOT IN (SELECT id FROM data)"))
                      .toLongLong(),
                  0);
    }
}

TEST_P(TreeSQL, DeleteChildrenKeepsTheFolderRow)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *a = t.Folder(f, QStringLiteral("a"));
    t.Phrase(a, QStringLiteral("p1"));
    TQozFolder *b = t.Folder(a, QStringLiteral("b"));
    t.Phrase(b, QStringLiteral("p2"));
    TQozFolder *other = t.Folder(f, QStringLiteral("other"));
    t.Phrase(other, QStringLiteral("kept"));
    const QString aKey = a->GetIDStrNoReg();
    // The folders a, b and other and the phrases p1, p2 and kept. Deleting below a takes p1, b and
    // p2, which leaves three.
    ASSERT_EQ(Count(QStringLiteral("datatype > 2")), 6);
    a->DeleteChildren();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(a->TotalCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("id = :id"), Id(aKey)), 1);
    // The other folder and its phrase stay.
    EXPECT_EQ(Count(QStringLiteral("datatype > 2")), 3);
}

TEST_P(TreeSQL, MoveToTrashStoresParentAndRestorePath)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *trash = t.Folder(f, QStringLiteral("Trash"));
    trash->SetTag(TrashFolderTag);
    trash->SaveAllSQL(false);
    TQozFolder *a = t.Folder(f, QStringLiteral("Letters"));
    TQozPhrase *p = t.Phrase(a, QStringLiteral("p"));
    ASSERT_TRUE(p->MoveToTrash(true));
    EXPECT_EQ(p->ParentData(), trash);
    const QString key = p->GetIDStrNoReg();
    EXPECT_EQ(One(QStringLiteral("SELECT pid FROM data WHERE id = :id"), Id(key)).toString(),
              trash->GetIDStrNoReg());
    // The path has to name the folder the phrase came from, since its pid now points to the trash.
    // Row and node must agree on it.
    const QString path = One(QStringLiteral("SELECT restorepath FROM data WHERE id = :id"), Id(key)).toString();
    EXPECT_TRUE(path.contains(QStringLiteral("Letters"))) << path.toStdString();
    EXPECT_EQ(path, p->OwnRestorePath());
}

TEST_P(TreeSQL, SortingReadsTheOrderFromTheDatabaseAndKeepsMissingChildren)
{
    TreeFixture t;
    TQozFolder *a = Unordered(t);
    ASSERT_TRUE(a->SetSorting(0, 0, false, false));
    EXPECT_EQ(Names(a), QStringList({"a", "b", "c"}));
    // The same field and direction again with toggling: descending.
    ASSERT_TRUE(a->SetSorting(0, 0, false, true));
    EXPECT_TRUE(a->SortDir());
    EXPECT_EQ(Names(a), QStringList({"c", "b", "a"}));
    // A child whose row is gone stays in the list, after the others.
    Exec(QStringLiteral("DELETE FROM data WHERE id = :id"), Id(a->FirstChild()->GetIDStrNoReg()));
    // The deleted row belongs to c, the first in descending order. The database now gives b and a,
    // and c, which it no longer knows, is put behind them.
    a->SortSQL(false);
    EXPECT_EQ(Names(a), QStringList({"b", "a", "c"}));
    // Re-sorting links the children anew. A link left over from the old order at either end would
    // send a walk over the list round in circles or past its end.
    EXPECT_EQ(a->LastChild()->NextData(), nullptr);
    EXPECT_EQ(a->FirstChild()->PrevData(), nullptr);
    EXPECT_EQ(a->Count(), 3);
}

TEST_P(TreeSQL, InMemorySortAndManualOrderStorePositions)
{
    TreeFixture t;
    TQozFolder *a = Unordered(t);
    // Reads the order from the rows alone, so it shows whether positions were really stored and
    // not just changed in the list.
    auto stored = [&] {
        QStringList r;
        Bind({{QStringLiteral("pid"), a->GetIDStrNoReg()}})
            .Open(QStringLiteral("SELECT ") + kDescCol +
                  QStringLiteral(" FROM data WHERE pid = :pid ORDER BY pos"));
        for (; !fDB.Query.Eof(); fDB.Query.Next())
            r << fDB.Query.AsString(0);
        fDB.Query.Close();
        Commit();
        return r;
    };
    a->Sort(false, false, 0, 0);
    EXPECT_EQ(stored(), QStringList({"a", "b", "c"}));
    // Manual order: a node moved to the front renumbers the stored positions.
    a->SetSortingNoSort(-1, 0, false);
    TCustomQozData *last = a->LastChild();
    // Between Remove and InsertAfter the node is in no list. Null as the node to insert after
    // means the front.
    ASSERT_EQ(a->Remove(last), last);
    ASSERT_TRUE(a->InsertAfter(nullptr, last, false, true, true));
    EXPECT_EQ(Names(a), QStringList({"c", "a", "b"}));
    EXPECT_EQ(stored(), QStringList({"c", "a", "b"}));
}

TEST_P(TreeSQL, RowChecksLevelsAndOtherLevelContent)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *a = t.Folder(f, QStringLiteral("a"));
    TQozPhrase *p = Saved(t.Phrase(a, QStringLiteral("one"), QStringLiteral("first")));
    const qint64 level2 = AddLevel(fDB.Query);
    Commit();
    // From here on the setters and the save work on the second level; the texts of level one have
    // to stay as they were, which the checks below confirm.
    f->curLevel = int(level2);
    p->SetDescription(QStringLiteral("two"));
    p->SetDataStream(QStringLiteral("second"), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(false);

    EXPECT_EQ(p->DescriptionInLevel(1), QStringLiteral("one"));
    EXPECT_EQ(p->DescriptionInLevel(int(level2)), QStringLiteral("two"));
    // Asking for a level by number gives an empty text if there is none. It does not fall back to
    // level one as loading in a current level does.
    EXPECT_EQ(p->DescriptionInLevel(int(level2) + 5), QString());
    EXPECT_EQ(p->GetPlainTextInLevel(1), QStringLiteral("first"));
    EXPECT_EQ(p->GetPlainTextInLevel(int(level2)), QStringLiteral("second"));
    EXPECT_EQ(p->GetPlainTextInLevel(int(level2) + 5), QString());
    QString plain;
    // Filled beforehand, so that the empty result shows the call really clears it for a phrase
    // without rich text.
    QByteArray rich("x");
    p->GetDataInLevel(1, plain, rich);
    EXPECT_EQ(plain, QStringLiteral("first"));
    EXPECT_TRUE(rich.isEmpty());

    // The current level is in the database; an unknown one is dropped.
    EXPECT_FALSE(p->ProcLevelRemoved());
    // No level has this number, so the node has to notice that its current level is gone.
    f->curLevel = int(level2) + 5;
    EXPECT_TRUE(p->ProcLevelRemoved());
    f->curLevel = 1;

    // Another client adds a row below the folder, then removes the phrase's row.
    EXPECT_FALSE(a->HasInvisibleChildren());
    // The database now has two children below a while the list has one; that difference is what
    // HasInvisibleChildren reports.
    Row(a->GetIDStrNoReg(), 4, QStringLiteral("hidden"), 5);
    Commit();
    EXPECT_TRUE(a->HasInvisibleChildren());
    EXPECT_TRUE(p->CheckDataExists());
    Exec(QStringLiteral("DELETE FROM data WHERE id = :id"), Id(p->GetIDStrNoReg()));
    EXPECT_FALSE(p->CheckDataExists());
    // Asked after CheckDataExists, which has just found the row missing.
    EXPECT_TRUE(p->DataRemoved());
}

TEST_P(TreeSQL, LevelChangeReadsDescriptionsOfTheLevel)
{
    qint64 level2 = 0;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozFolder *a = t.Folder(f, QStringLiteral("a"));
        TQozPhrase *p = t.Phrase(a, QStringLiteral("one"));
        t.Phrase(a, QStringLiteral("only one"));
        level2 = AddLevel(fDB.Query);
        Commit();
        f->curLevel = int(level2);
        // Only this phrase gets a description in the second level. The folder and the other phrase
        // have none there, which is why HasLevelData is false for them below.
        p->SetDescription(QStringLiteral("two"));
        p->SaveAllSQL(false);
    }
    TreeFixture t;
    SQLFile *f = Loaded(t);
    auto *a = f->FirstChild()->AsFolder();
    ASSERT_EQ(a->Count(), 2);
    // The tree was loaded in another level, so the descriptions in memory are out of date until
    // the next call reads them again. DescLevel then tells which level they belong to.
    f->curLevel = int(level2);
    a->ProcLevelChangedRecurse();
    EXPECT_EQ(a->DescLevel, int(level2));
    EXPECT_FALSE(a->HasLevelData());
    EXPECT_EQ(a->FirstChild()->Description(), QStringLiteral("two"));
    EXPECT_TRUE(a->FirstChild()->HasLevelData());
    EXPECT_FALSE(a->LastChild()->HasLevelData());
}

TEST_P(TreeSQL, NewRowsAreInsertedAtTheirPositionsWithSubtreePermissions)
{
    QString aKey;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        fDB.Transaction.StartTransaction();
        aKey = Row(f->GetIDStrNoReg(), 3, QStringLiteral("a"), 0);
        for (int i = 0; i < 3; ++i)
            Row(aKey, 4, QStringLiteral("p%1").arg(i), i);
        Commit();
    }
    TreeFixture t;
    SQLFile *f = Loaded(t);
    auto *a = f->FirstChild()->AsFolder();
    a->SetSortingNoSortQuiet(-1, 0, false);
    a->SortSQL(false);
    ASSERT_EQ(Names(a), QStringList({"p0", "p1", "p2"}));
    // The highest row number before the additions marks the border: rows above it are the new ones
    // to insert.
    const qint64 lastRow = One(QStringLiteral("SELECT MAX(rowid) FROM data")).toLongLong();
    fDB.Transaction.StartTransaction();
    Row(aKey, 4, QStringLiteral("new1"), 1);
    const QString sub = Row(aKey, 3, QStringLiteral("sub"), 3);
    const QString subsub = Row(sub, 3, QStringLiteral("subsub"), 0);
    Commit();
    // Rights of a folder two levels down come with the subtree loader
    // (the new row's write right for everybody replaced by one user).
    Exec(QStringLiteral("DELETE FROM datausers WHERE id = :id"), Id(subsub));
    ASSERT_TRUE(SetItemRights(fDB.Query, subsub, 0, -1, QStringLiteral("bob"), 2));
    Commit();
    a->LoadSQLChildrenInsert(0, lastRow, false, false);
    // new1 and the old p1 both have position 1, and the new row goes in front. That pushes the
    // rest on by one, so sub, stored at 3, ends up as the fifth child and its row has to be
    // corrected to 4.
    ASSERT_EQ(Names(a), QStringList({"p0", "new1", "p1", "p2", "sub"}));
    auto *s = a->LastChild()->AsFolder();
    ASSERT_EQ(s->Count(), 1);
    // subsub came in with its parent although the call was made for a, two levels above it.
    auto *ss = s->FirstChild()->AsFolder();
    EXPECT_TRUE(ss->PermissionsLoaded);
    EXPECT_EQ(ss->Permissions()->WriteUsers(), QStringLiteral("bob"));
    // Manual order: the stored positions follow the list again.
    EXPECT_EQ(One(QStringLiteral("SELECT pos FROM data WHERE id = :id"), Id(sub)).toInt(), 4);
}

TEST_P(TreeSQL, InsertedRowsAreSelectedInTheTreeOnlyWhenAsked)
{
    // Both rounds share one database, so the folder name carries the flag, a0 or a1, and the
    // folder is looked up by that name.
    for (const bool select : {false, true}) {
        SCOPED_TRACE(select);
        QString aKey;
        {
            TreeFixture t;
            SQLFile *f = NewFile(t, fDB);
            fDB.Transaction.StartTransaction();
            aKey = Row(f->GetIDStrNoReg(), 3, QStringLiteral("a%1").arg(select), 0);
            Row(aKey, 4, QStringLiteral("old"), 0);
            Commit();
        }
        TreeFixture t;
        SQLFile *f = Loaded(t);
        TCustomQozFolder *a = f->FindFolderByDesc(QStringLiteral("a%1").arg(select));
        ASSERT_TRUE(a);
        ASSERT_EQ(Names(a), QStringList({"old"}));
        const qint64 lastRow = One(QStringLiteral("SELECT MAX(rowid) FROM data")).toLongLong();
        fDB.Transaction.StartTransaction();
        Row(aKey, 4, QStringLiteral("new1"), 1);
        Row(aKey, 3, QStringLiteral("sub"), 2);
        Row(aKey, 4, QStringLiteral("new2"), 3);
        Commit();
        // Whatever was selected while loading must not count; the list should hold just what the
        // insertion adds.
        t.main->phraseTree.selected.clear();
        a->LoadSQLChildrenInsert(0, lastRow, select, false);
        ASSERT_EQ(Names(a), QStringList({"old", "new1", "sub", "new2"}));
        QStringList selected;
        // A null entry is written out as text, so it shows up in the comparison instead of
        // crashing the test.
        for (TCustomQozData *n : t.main->phraseTree.selected)
            selected << (n ? n->Description() : QStringLiteral("(no entry)"));
        // The old child stays unselected, and the new ones appear in list order, folder included.
        EXPECT_EQ(selected, select ? QStringList({"new1", "sub", "new2"}) : QStringList());
    }
}

TEST_P(TreeSQL, FolderDefaultsInheritedAndTakenBack)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *a = t.Folder(f, QStringLiteral("a"));
    TQozPhrase *p = t.Phrase(a, QStringLiteral("p"));
    // The phrase has a trigger of its own, to show at the end that taking over the folder's
    // options and giving them back does not lose it.
    p->AddAutotextTrigger(QStringLiteral("own"), 0);
    p->SaveAllSQL(false);
    const QString atype = QStringLiteral("SELECT atexttype FROM data WHERE id = :id");
    TriggerSettings defs;
    defs.AType = 8;
    defs.RightAutoCharsMode = 7;
    // With true, the phrase below switches to its parent's options, stored as atexttype 3; the
    // call with false further down sets it back to 0.
    a->UpdateAutotextOptions(defs, true, false);
    EXPECT_EQ(One(atype, Id(p->GetIDStrNoReg())).toInt(), 3);
    EXPECT_TRUE(p->ParentAutotextOptions());
    // The folder's own row has to hold the settings as well. The column name is a keyword, so it
    // is quoted, with backticks for MySQL.
    EXPECT_FALSE(One(QStringLiteral("SELECT ") +
                         QStringLiteral("{iif (MSSQL, \"trigger\", FB, \"trigger\", SQLite, \"trigger\", "
                                        "MySQL, `trigger`)}") +
                         QStringLiteral(" FROM data WHERE id = :id"),
                     Id(a->GetIDStrNoReg()))
                     .isNull());
    a->UpdateAutotextOptions(defs, false, false);
    EXPECT_EQ(One(atype, Id(p->GetIDStrNoReg())).toInt(), 0);
    EXPECT_FALSE(p->ParentAutotextOptions());
    EXPECT_EQ(p->FirstAutotext(), QStringLiteral("own"));
}

TEST_P(TreeSQL, MovingIntoAnotherDatabaseMovesTheRows)
{
    // The order of these locals matters: they are destroyed in reverse, so the tree goes first,
    // then db2, then the second server and last its directory.
    QTemporaryDir dir2;
    auto other = ServerFor(GetParam(), dir2.path());
    ASSERT_TRUE(other);
    // Open() works with fServer, so the second server takes its place for this one call and is
    // swapped back right after.
    std::swap(fServer, *other);
    TAnyDBData db2;
    ASSERT_EQ(Open(db2), 0) << db2.LastDBError.toStdString();
    std::swap(fServer, *other);
    TreeFixture t;
    SQLFile *a = NewFile(t, fDB);
    SQLFile *b = NewFile(t, db2);
    TQozFolder *f = t.Folder(a, QStringLiteral("moving"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"), QStringLiteral("text"));
    // Noted before the move, because the items get new keys in the other database; the old ones
    // are needed to see that the first has lost the rows.
    const QString oldFolder = f->GetIDStrNoReg(), oldPhrase = p->GetIDStrNoReg();
    ASSERT_EQ(a->Remove(f), f);
    ASSERT_TRUE(b->InsertAfter(b->LastChild(), f, false, true, true));
    EXPECT_EQ(p->ParentFile(), b);
    EXPECT_EQ(Count(QStringLiteral("id = :id"), Id(oldFolder)), 0);
    EXPECT_EQ(Count(QStringLiteral("id = :id"), Id(oldPhrase)), 0);
    const QString folderKey = f->GetIDStrNoReg(), phraseKey = p->GetIDStrNoReg();
    EXPECT_NE(phraseKey, oldPhrase);
    // One() reads from fDB; this does the same for db2. It ends the transaction too, so that no
    // read stays open between the checks.
    auto one = [&](const QString &sql, const QString &key) {
        db2.Query.Close();
        db2.Query.ClearParams();
        db2.Query.SetParam(QStringLiteral("id"), key);
        db2.Query.Open(sql);
        const QVariant v = db2.Query.Eof() ? QVariant() : db2.Query.Field(0);
        db2.Query.Close();
        if (db2.Transaction.Active())
            db2.Transaction.Commit();
        return v;
    };
    // The parents have to follow the new keys: the folder points to file b, and the phrase to the
    // folder's new key, not the old one.
    EXPECT_EQ(one(QStringLiteral("SELECT pid FROM data WHERE id = :id"), folderKey).toString(), b->GetIDStrNoReg());
    EXPECT_EQ(one(QStringLiteral("SELECT pid FROM data WHERE id = :id"), phraseKey).toString(), folderKey);
    EXPECT_EQ(one(QStringLiteral("SELECT plain FROM phrases WHERE id = :id"), phraseKey).toString(),
              QStringLiteral("text"));
}

TEST_P(TreeSQL, CounterValueIsSavedOnUse)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    auto *v = static_cast<TQozVariable *>(
        f->InsertNew(f->LastChild(), dtVariable, QStringLiteral("n"), QString(), true));
    v->SetValue(7);
    v->SetIncrement(2);
    v->SaveAllSQL(false);
    // Reading the text counts as a use: it gives the current 7 and then moves the value on by 2,
    // so 9 is in the row without a further save. A second AsText() here would change the expected
    // number.
    EXPECT_EQ(v->AsText(), QStringLiteral("7"));
    EXPECT_EQ(One(QStringLiteral("SELECT value FROM vars WHERE id = :id").replace(
                      QStringLiteral("value"), QStringLiteral("{iif (MSSQL, value, FB, \"value\", "
                                                              "SQLite, value, MySQL, `value`)}")),
                  Id(v->GetIDStrNoReg()))
                  .toInt(),
              9);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TreeSQL, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
