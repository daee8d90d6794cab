// Rules of single rows on real phrase databases: stored forms of links and
// colours, rows with bad keys, content of the current level, old rich text,
// stored times in UTC, renumbered positions and rights rows.

#include "phrasedata_sql/db_fixture.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "foundation/text_encoding.h"
#include "phrasedata/sql_rows.h"

#include <QTimeZone>

using namespace bvx;
using namespace bvx::test;

namespace {

// Several tests write through one TreeFixture in an inner scope and read through a second one, so
// what they check comes from the stored rows and not from nodes still in memory. Raw statements
// make the rows the node code would not write itself.
class RowRules : public DBFixture {
protected:
    // RowsWithBadKeysAreSkippedAndLogged searches Log.LogStrings(), so the log has to be active
    // and kept in memory before the test body runs.
    RowRules()
    {
        LoggerMemoryMode = true;
        LoggerMaxLines = 0;
        Log.SetActive(true);
    }
    // The name is bound without the colon: it fills :id in the statement.
    static QHash<QString, QVariant> Id(const QString &key) { return {{QStringLiteral("id"), key}}; }
    // The child of a folder with a key.
    static TCustomQozData *Child(TCustomQozFolder *f, const QString &key)
    {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (c->GetIDStrNoReg() == key)
                return c;
        // This failure is not fatal, so the test goes on with the null pointer; a caller has to
        // assert on the result before it uses it.
        ADD_FAILURE() << "no child " << key.toStdString();
        return nullptr;
    }
    // The file's tree read back through a fresh file.
    SQLFile *Reloaded(TreeFixture &t)
    {
        // The file is made in the caller's tree, so t has to outlive the use of the returned
        // pointer. The loading flag is up just for the time of the load.
        SQLFile *g = NewFile(t, fDB);
        g->loading = true;
        g->LoadSQLChildren(false);
        g->loading = false;
        return g;
    }
    // A stored time read back as the node code reads it, in seconds from now.
    qint64 AgeOf(const QString &sql, const QHash<QString, QVariant> &params)
    {
        // The difference is taken as an absolute value, so a wrong zone shows in both directions:
        // a stamp two hours off gives 7200, far above the limit of 600 the tests use. The -1 for
        // an invalid time would pass such a limit; it is the EXPECT_TRUE that fails the test then.
        const QDateTime t = sqlrows::LocalTime(One(sql, params));
        EXPECT_TRUE(t.isValid()) << sql.toStdString();
        return t.isValid() ? qAbs(t.secsTo(QDateTime::currentDateTime())) : -1;
    }
};

// Looks at both values twice: as raw columns, to fix the stored form, and through a reloaded tree,
// to fix what the node code makes of that form.
TEST_P(RowRules, LinkPathCutTo125AndBlackStoredAsOne)
{
    // Longer than the 125 characters that are kept, so the cut is visible: 75 of the 200 are lost,
    // and the reloaded link has the short path too.
    const QString longPath(200, u'L');
    QString linkKey, blackKey;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *target = Saved(t.Phrase(f, QStringLiteral("target")));
        TQozPhrase *link = t.Phrase(f, QStringLiteral("link"));
        link->LinkTo(target);
        link->UpdateLinkPath(longPath);
        TQozPhrase *black = t.Phrase(f, QStringLiteral("black"));
        // Colour 0 goes into the row as 1, and the reload below gives 0x000001, not 0. Black
        // therefore does not come back as exactly the value that was set.
        black->SetColor(0);
        black->SaveAllSQL(false);
        linkKey = link->GetIDStrNoReg();
        blackKey = black->GetIDStrNoReg();
    }
    // A link row keeps its path in the allowedapps column, and its atexttype is 2.
    EXPECT_EQ(One(QStringLiteral("SELECT allowedapps FROM data WHERE id = :id"), Id(linkKey)).toString(),
              longPath.left(125));
    EXPECT_EQ(One(QStringLiteral("SELECT atexttype FROM data WHERE id = :id"), Id(linkKey)).toInt(), 2);
    EXPECT_EQ(One(QStringLiteral("SELECT color FROM data WHERE id = :id"), Id(blackKey)).toLongLong(), 1);

    TreeFixture t;
    SQLFile *g = Reloaded(t);
    // The target, the link and the black phrase.
    ASSERT_EQ(g->Count(), 3);
    TCustomQozData *link = Child(g, linkKey);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsLink());
    EXPECT_EQ(link->GetLinkPath(), longPath.left(125));
    TCustomQozData *black = Child(g, blackKey);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->Color(), 0x000001u);
}

TEST_P(RowRules, RowsWithBadKeysAreSkippedAndLogged)
{
    // Quotes and spaces make this no valid key. InsertDataRow stores it and hands it back
    // unchanged, as the ASSERT_EQ below shows, so it is the loader that has to leave the row out.
    const QString bad = QStringLiteral("1' OR '1'='1");
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        Saved(t.Phrase(f, QStringLiteral("good")));
        QString key;
        ASSERT_TRUE(InsertDataRow(fDB.Query, QStringLiteral("bad"), bad, f->GetIDStrNoReg(), -1, -1, 1, 4, true, key));
        CommitIfActive();
        ASSERT_EQ(key, bad);
    }
    // The log may hold the same message from before, so the test compares counts: one load of one
    // bad row adds exactly one message.
    const int before = int(Log.LogStrings().filter(QStringLiteral("Error loading data: ") + bad).size());
    TreeFixture t;
    SQLFile *g = Reloaded(t);
    // Has to hold before FirstChild() is used below, and shows that the bad row does not stop its
    // good neighbour from loading.
    ASSERT_EQ(g->Count(), 1);
    EXPECT_EQ(g->FirstChild()->Description(), QStringLiteral("good"));
    EXPECT_EQ(Log.LogStrings().filter(QStringLiteral("Error loading data: ") + bad).size(), before + 1);
}

TEST_P(RowRules, ContentOfTheCurrentLevelElseLevelOne)
{
    // Without a row for the current level the text of level one is shown; with one, the level's
    // own text wins.
    const struct {
        bool rowInLevel2;
        const char *text;
    } cases[] = {{false, "level one"}, {true, "level two"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString key;
        qint64 level2 = 0;
        {
            TreeFixture t;
            SQLFile *f = NewFile(t, fDB);
            key = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("level one")))->GetIDStrNoReg();
            // Both rounds use the same database, so the second round adds a further level and a
            // further phrase. That is why the level number is taken from the result and the phrase
            // is later looked up by key, not as the first child.
            level2 = AddLevel(fDB.Query);
            CommitIfActive();
            if (c.rowInLevel2)
                Exec(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES(:id, :lid, 'level two')"),
                     {{QStringLiteral("id"), key}, {QStringLiteral("lid"), level2}});
        }
        TreeFixture t;
        SQLFile *g = NewFile(t, fDB);
        // The level has to be set between creating the file and loading it. Reloaded() does both
        // in one go and leaves no place for this.
        g->curLevel = int(level2);
        g->LoadSQLChildren(false);
        auto *p = static_cast<TQozPhrase *>(Child(g, key));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetPlainText(false), QString::fromUtf8(c.text));
    }
}

TEST_P(RowRules, OldScrambledRichTextStillReads)
{
    const QByteArray rtf("{\\rtf1 old form}");
    QString key;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = t.Phrase(f, QStringLiteral("p"), QStringLiteral("plain"));
        // The row is first written in today's form with rich text. The UPDATE below then replaces
        // the rtf column alone, so the old form is the single difference from a normal row.
        p->SetDataStream(QStringLiteral("plain"), QByteArray("{\\rtf1 new}"), false, false, {}, {}, nullptr, nullptr,
                         {});
        key = Saved(p)->GetIDStrNoReg();
    }
    // The Base64 text of the scrambled rich text, as older programs wrote it.
    const QByteArray old = Base64EncodeStr(ScrambleStr(QString::fromLatin1(rtf), GetBuiltinKey())).toLatin1();
    Exec(QStringLiteral("UPDATE phrases SET rtf = :r WHERE id = :id"),
         {{QStringLiteral("id"), key}, {QStringLiteral("r"), old}});
    TreeFixture t;
    SQLFile *g = Reloaded(t);
    ASSERT_EQ(g->Count(), 1);
    auto *p = static_cast<TQozPhrase *>(g->FirstChild());
    // The content is read here, and the result has to be the plain RTF bytes again, with both the
    // Base64 and the scrambling undone.
    ASSERT_TRUE(p->LoadSQL());
    EXPECT_EQ(p->StoredRichText(), rtf);
}

TEST_P(RowRules, ExecutionRowFromTheInMemoryCountWithLastExecInUTC)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p")));
    // The row is found by item and user together, so a count belongs to one user.
    const QHash<QString, QVariant> id{{QStringLiteral("id"), p->GetIDStrNoReg()}, {QStringLiteral("uid"), f->uid}};
    const QString where = QStringLiteral(" FROM userstats WHERE id = :id AND uid = :uid");
    Services().settings.DoSQLStats = true;
    p->IncExecStats();
    p->IncExecStats();
    // Another client removed the row: it comes back with this client's count.
    Exec(QStringLiteral("DELETE") + where, id);
    // The node has counted two uses and this is the third, while the table has no row. The row has
    // to be made again with 3; a count started afresh in the table would give 1.
    p->IncExecStats();
    EXPECT_EQ(One(QStringLiteral("SELECT ") + sqlrows::kCount + where, id).toInt(), 3);
    // Stored in UTC also by a server whose clock runs in another zone.
    EXPECT_LT(AgeOf(QStringLiteral("SELECT lastexec") + where, id), 600);
    // The row exists again now, so this use goes from 3 to 4 in a row that is already there.
    p->IncExecStats();
    EXPECT_EQ(One(QStringLiteral("SELECT ") + sqlrows::kCount + where, id).toInt(), 4);
    EXPECT_LT(AgeOf(QStringLiteral("SELECT lastexec") + where, id), 600);
}

TEST_P(RowRules, TrashMoveStampsTheRowInUTC)
{
    if (GetParam() == dtFirebird)
        GTEST_SKIP() << "the Firebird schema's update trigger stamps rows with the server's local time";
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *trash = t.Folder(f, QStringLiteral("Trash"));
    // Set and saved before the move, so that the folder is marked as the trash both in memory and
    // in its row.
    trash->SetTag(TrashFolderTag);
    trash->SaveAllSQL(false);
    TQozPhrase *p = t.Phrase(t.Folder(f, QStringLiteral("a")), QStringLiteral("p"));
    // The new row has a fresh time of its own. Without this old date the check below would pass
    // even if the move stamped nothing.
    Exec(QStringLiteral("UPDATE data SET moddate = :d WHERE id = :id"),
         {{QStringLiteral("id"), p->GetIDStrNoReg()},
          {QStringLiteral("d"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())}});
    ASSERT_TRUE(p->MoveToTrash(true));
    EXPECT_LT(AgeOf(QStringLiteral("SELECT moddate FROM data WHERE id = :id"), Id(p->GetIDStrNoReg())), 600);
}

TEST_P(RowRules, PositionsOfManyChildrenRenumberedAndOnlyMovedRowsStamped)
{
    // Rows 0 to 999 are stored at positions 0 to 999, rows 1000 to 2299 at 1001 to 2300.
    // Renumbering therefore has to touch exactly 2300 - 1000 = 1300 rows.
    const int n = 2300;
    const int firstMoved = 1000;
    QString folderKey;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        folderKey = Saved(t.Folder(f, QStringLiteral("F")))->GetIDStrNoReg();
        fDB.Transaction.StartTransaction();
        // A gap after the first 1000 positions: the rows after it move up by one.
        for (int i = 0; i < n; ++i) {
            QString key;
            ASSERT_TRUE(InsertDataRow(fDB.Query, QStringLiteral("p%1").arg(i), QString(), folderKey, -1, -1,
                                      i < firstMoved ? i : i + 1, 4, true, key));
        }
        CommitIfActive();
    }
    // An old date in all the rows makes a later stamp stand out. The comparison is made with the
    // snapshot read back below, not with this constant.
    Exec(QStringLiteral("UPDATE data SET moddate = :d WHERE pid = :pid"),
         {{QStringLiteral("pid"), folderKey},
          {QStringLiteral("d"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())}});
    // Maps each key to its position and change time. The query is closed and the transaction ended
    // before returning, because the code that follows works with the same query and connection.
    auto rows = [&] {
        QHash<QString, std::pair<int, QVariant>> r;
        Bind({{QStringLiteral("pid"), folderKey}})
            .Open(QStringLiteral("SELECT id, pos, moddate FROM data WHERE pid = :pid"));
        for (; !fDB.Query.Eof(); fDB.Query.Next())
            r.insert(fDB.Query.AsString(0), {int(fDB.Query.AsInteger(1)), fDB.Query.Field(2)});
        fDB.Query.Close();
        CommitIfActive();
        return r;
    };
    const auto before = rows();
    ASSERT_EQ(before.size(), n);

    TreeFixture t;
    SQLFile *g = Reloaded(t);
    auto *folder = g->FirstChild()->AsFolder();
    ASSERT_NE(folder, nullptr);
    // Field -1 is the manual order by stored position. The list has to be in that order before
    // FixPositionsSQL, which numbers the rows by their place in it.
    folder->SetSortingNoSortQuiet(-1, 0, false);
    folder->SortSQL(false);
    ASSERT_EQ(folder->Count(), n);
    folder->FixPositionsSQL();
    const auto after = rows();
    int index = 0, stamped = 0;
    // Row 999 keeps position 999 and its old time; row 1000 goes from 1001 to 1000 and gets a new
    // one.
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData(), ++index) {
        const auto &row = after.value(c->GetIDStrNoReg());
        // Fatal on purpose: one shift in the list would otherwise report a failure for all the
        // rows after it.
        ASSERT_EQ(row.first, index) << c->Description().toStdString();
        const bool changed = row.second != before.value(c->GetIDStrNoReg()).second;
        EXPECT_EQ(changed, index >= firstMoved) << index;
        stamped += changed ? 1 : 0;
    }
    EXPECT_EQ(stamped, n - firstMoved);
}

// Runs one statement over many rows of values and checks the affected count, the point of failure
// and both ways of reporting an error.
TEST_P(RowRules, ArrayStatementRunsEveryRowAndStopsAtAFailingOne)
{
    Exec(QStringLiteral("CREATE TABLE arrayrows (k INTEGER NOT NULL PRIMARY KEY, v INTEGER)"));
    TDBQuery &q = fDB.Query;
    // The range is half open: from is included, to is not.
    auto rows = [](int from, int to, auto value) {
        std::vector<std::vector<QVariant>> r;
        for (int k = from; k < to; ++k)
            r.push_back(value(k));
        return r;
    };
    auto count = [&] { return One(QStringLiteral("SELECT COUNT(*) FROM arrayrows")).toLongLong(); };

    fDB.Transaction.StartTransaction();
    q.SetSQL(QStringLiteral("INSERT INTO arrayrows (k, v) VALUES(:k, :v)"));
    // 2300 rows in groups of up to 1000 make 1000, 1000 and 300. RowsAffected has to be the sum of
    // the groups, not the 300 of the last one.
    ASSERT_TRUE(q.ExecArray(rows(0, 2300, [](int k) { return std::vector<QVariant>{k, k}; }), 1000));
    EXPECT_EQ(q.RowsAffected(), 2300);
    CommitIfActive();
    EXPECT_EQ(count(), 2300);

    // Only rows whose value differs change; every third row gets a new one.
    fDB.Transaction.StartTransaction();
    q.SetSQL(QStringLiteral("UPDATE arrayrows SET v = :v WHERE k = :k AND v <> :v2"));
    // The values follow the order of the parameters in the text, :v, :k, :v2, so v is given twice.
    // The multiples of 3 from 0 to 2298 are 767 rows; the others keep v equal to k and fail the
    // condition. The condition also makes matched and changed rows the same number, which servers
    // count differently.
    ASSERT_TRUE(q.ExecArray(rows(0, 2300, [](int k) {
        const int v = k % 3 == 0 ? k + 10000 : k;
        return std::vector<QVariant>{v, k, v};
    })));
    EXPECT_EQ(q.RowsAffected(), 767);
    CommitIfActive();
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM arrayrows WHERE v >= 10000")).toLongLong(), 767);

    // A failing row ends the array with the server's error; the caller rolls back.
    const auto failing = rows(5000, 5004, [](int k) { return std::vector<QVariant>{k == 5002 ? 7 : k, 0}; });
    // (The helpers below share the query.)
    const QString insert = QStringLiteral("INSERT INTO arrayrows (k, v) VALUES(:k, :v)");
    // The third row uses key 7, which the first insert already took. With size 1 it is alone in
    // its group, with 2 it opens the second group, and with 1000 it stands in the middle of the
    // only one.
    for (const int size : {1, 2, 1000}) {
        SCOPED_TRACE(size);
        fDB.Transaction.StartTransaction();
        q.SetSQL(insert);
        try {
            q.ExecArray(failing, size);
            ADD_FAILURE() << "no error";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.Kind(), TDBErrorKind::UKViolated) << e.what();
        }
        // Takes back the rows 5000 and 5001 that may have gone in before the failing one, hence
        // the unchanged 2300.
        fDB.Transaction.Rollback();
        EXPECT_EQ(count(), 2300);
    }
    // The execute-error event turns the failure into a false result.
    fDB.Transaction.StartTransaction();
    q.OnExecuteError = [](const EDBEngineError &) { return true; };
    q.SetSQL(insert);
    EXPECT_FALSE(q.ExecArray(failing));
    // Taken off again, because the next block expects an exception and not a false result.
    q.OnExecuteError = nullptr;
    fDB.Transaction.Rollback();
    // A row with too few values is refused before anything is sent.
    q.SetSQL(insert);
    try {
        // The first row is complete, the second lacks its v. The commit below, in place of a
        // rollback, proves that not even row 9000 was sent: otherwise the count would be 2301.
        q.ExecArray({{9000, 1}, {9001}});
        ADD_FAILURE() << "no error";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Kind(), TDBErrorKind::InvalidParams);
    }
    CommitIfActive();
    EXPECT_EQ(count(), 2300);
}

TEST_P(RowRules, RightsSaveWithoutChangesKeepsRowsOfOtherClients)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = t.Folder(f, QStringLiteral("F"));
    ASSERT_EQ(folder->SetPermissions(QStringLiteral("anna"), {}, {}, {}, {}, {}, {}, QStringLiteral("anna"),
                                     QStringLiteral("anna"), false),
              ruOK);
    folder->SaveAllSQL(false);
    const QString key = folder->GetIDStrNoReg();
    // A right another client gave meanwhile.
    ASSERT_TRUE(SetItemRights(fDB.Query, key, 0, -1, QStringLiteral("carl"), 2));
    CommitIfActive();
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM datausers WHERE id = :id");
    const qint64 before = One(rows, Id(key)).toLongLong();
    // The folder's permissions in memory know nothing of carl. A save that deleted the item's
    // rights and wrote its own list again would lose his row.
    folder->Permissions()->SaveSQL(fDB.Query, key, false);
    CommitIfActive();
    EXPECT_EQ(One(rows, Id(key)).toLongLong(), before);
    // An equal count could still hide one row exchanged for another, so carl's row is also looked
    // for by name.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datausers INNER JOIN users ON (users.uid = datausers.uid) "
                                 "WHERE id = :id AND users.") +
                      sqlrows::kValue + QStringLiteral(" = 'carl'"),
                  Id(key))
                  .toLongLong(),
              1);
}

TEST_P(RowRules, EverySortOrderLoadsTheChildren)
{
    QString folderKey;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
        folderKey = folder->GetIDStrNoReg();
        for (const char *n : {"bb", "a", "ccc"})
            Saved(t.Phrase(folder, QString::fromLatin1(n), QStringLiteral("text ") + QLatin1String(n)));
        Saved(t.Folder(folder, QStringLiteral("sub")));
    }
    // Field 12 sorts by the text and stands here with full loading, since BuildSortClause gives no
    // order for it otherwise.
    const struct {
        int field, mode, field2;
        bool full;
    } cases[] = {
        {-1, 0, -2, false}, {0, 0, -2, false}, {0, 0, 3, false}, {0, 1, -2, false}, {3, 0, 0, false},
        {4, 0, -2, false},  {5, 0, -2, false}, {6, 0, -2, false}, {7, 0, -2, false}, {7, 1, -2, false},
        {12, 0, -2, true},  {12, 1, -2, true}, {12, 1, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << "/" << c.mode << "/" << c.field2 << "/" << c.full);
        // The settings go straight into the folder's row, so the load itself has to pick them up
        // and build its statement from them.
        Exec(QStringLiteral("UPDATE folders SET sortfield = :f, sortmode = :m, sortfield2 = :f2 WHERE id = :id"),
             {{QStringLiteral("f"), c.field}, {QStringLiteral("m"), c.mode}, {QStringLiteral("f2"), c.field2},
              {QStringLiteral("id"), folderKey}});
        TreeFixture t;
        Services().settings.LoadAllSQLData = c.full;
        SQLFile *g = Reloaded(t);
        auto *folder = g->FirstChild() ? g->FirstChild()->AsFolder() : nullptr;
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->SortField(), c.field);
        // Three phrases and the subfolder. A join made for the sort that dropped the folder, which
        // has no text, or doubled a child would give another number.
        EXPECT_EQ(folder->Count(), 4);
    }
}

// GetParam() is the driver type, so each test runs once for each driver in this list. TreeSQL has
// a list of its own.
INSTANTIATE_TEST_SUITE_P(Drivers, RowRules, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
