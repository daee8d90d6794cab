// Node statements of an MS SQL Server phrase file as the server would receive
// them: no server runs here, so the phrase file's connection records what the
// nodes send (templates expanded, values as "?" parameters).

#include "phrasedata_sql/sql_file.h"

#include "database/sql_template.h"
#include "foundation/logger.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"
#include "support/recording_backend.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// The key that the handler installed in SetUp returns for the file's row; SetUp asserts that
// AddSQLFile took it over.
const QString kFileKey = QStringLiteral("0C7A1E52-3B1D-4F4B-9E5A-2D6C8B9A0F11");

// Each test builds its nodes below fFile, calls Clear to drop the statements that building them
// sent, runs one node method and then compares the SQL text and the bound values in the log.
// Results a node needs to go on come from fAnswers, or from NextKey when it waits for the key of a
// new row.
class MSSQLNodeStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        fLog = fClient.Log;
        // The handler must be in place before AddSQLFile, whose lookup of the file key it answers.
        // It reads fAnswers anew for each statement, so a test can replace the list between two
        // steps without installing the handler again. The file key query is compared as a whole
        // and comes first, so no entry of fAnswers can take its place.
        fLog->Answer = [this](const QString &sql, const std::vector<QVariant> &) -> std::optional<TDBResult> {
            if (sql == QLatin1String("SELECT id FROM data WHERE datatype = 2"))
                return OneRow({kFileKey});
            for (const auto &[prefix, result] : fAnswers)
                if (sql.startsWith(prefix))
                    return result;
            // An empty optional means that the fixture has no canned result for this statement, as
            // with the INSERTs whose keys come from NextKey.
            return std::nullopt;
        };
        // The driver is named before Open, and the dialect and schema version are set before
        // AddSQLFile, because that call already sends statements through this connection.
        fDB.Database.Params().Add(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
        fDB.Database.Open();
        fDB.DBDriverType = dtMSSQL;
        fDB.DBVersion = PhraseDBVersionServer;
        fFile = AddSQLFile(*fTree.main, fDB);
        ASSERT_EQ(fFile->GetIDStrNoReg(), kFileKey);
    }

    // Statements sent from now on.
    void Clear() { fLog->Statements.clear(); }
    std::vector<TRecorded> Sent(const QString &prefix) const { return fLog->All(prefix); }
    // The only statement starting with prefix.
    TRecorded One(const QString &prefix) const
    {
        const auto all = Sent(prefix);
        // EXPECT does not end the function, so a missing statement must not reach front() on an
        // empty vector. The caller gets an empty record instead, and its checks of text and
        // parameters fail in turn.
        EXPECT_EQ(all.size(), 1u) << prefix.toStdString();
        return all.empty() ? TRecorded{} : all.front();
    }
    // No statement sent since Clear carries a text value in its text.
    void ExpectNoValueInText(const QStringList &values) const
    {
        // Looks at the whole log, so also at statements the test never fetches by prefix. The
        // values have to be distinctive: a name such as "p" would be found inside ordinary SQL
        // words.
        for (const auto &s : fLog->Statements)
            for (const QString &v : values)
                EXPECT_FALSE(s.Sql.contains(v)) << v.toStdString() << " in " << s.Sql.toStdString();
    }
    // Checks a time taken from the client's clock. The time spec is tested on its own because
    // secsTo compares instants: a local time for the same moment would pass the 60 second
    // tolerance. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void ExpectUTCNow(const QVariant &v)
    {
        ASSERT_EQ(v.typeId(), QMetaType::QDateTime);
        const QDateTime t = v.toDateTime();
        EXPECT_EQ(t.timeSpec(), Qt::UTC);
        EXPECT_LE(qAbs(t.secsTo(QDateTime::currentDateTimeUtc())), 60);
    }
    // The result of a statement that returns no rows. Zero affected rows tells IncExecStats that
    // there was no row to update.
    static TDBResult Affected(qint64 n)
    {
        TDBResult r;
        r.RowsAffected = n;
        return r;
    }
    // A result set with the single column id and one row for each key; an empty list gives a
    // result set without rows.
    static TDBResult Keys(const QStringList &keys)
    {
        TDBResult r;
        r.HasRows = true;
        r.Columns << QStringLiteral("id");
        for (const QString &k : keys)
            r.Rows.push_back({k});
        return r;
    }

    // Declared before the connection and the tree, so it is constructed before them and destroyed
    // after them.
    TRecordingClient fClient{dtMSSQL};
    // Shares the client's own log, so setting Answer or NextKey here changes how the client
    // responds.
    std::shared_ptr<TRecording> fLog;
    TAnyDBData fDB;
    TreeFixture fTree;
    SQLFile *fFile = nullptr;
    // Answers by statement prefix, first match wins.
    std::vector<std::pair<QString, TDBResult>> fAnswers;
};

// Runs both sides of the limit. With 500 subfolders the condition names every key in its text; one
// folder more and the keys go through a temporary table that the server fills itself.
TEST_F(MSSQLNodeStatements, SubtreeConditionOrListUpTo500FoldersThenTemporaryTable)
{
    for (const int folders : {500, 501}) {
        SCOPED_TRACE(folders);
        TQozFolder *root = fTree.Folder(fFile, QStringLiteral("root"));
        for (int i = 0; i < folders; ++i)
            fTree.Folder(root, QStringLiteral("f%1").arg(i));
        ASSERT_EQ(root->FolderCount(), folders);
        const QString rootKey = root->GetIDStrNoReg();
        Clear();
        const QString cond =
            ExpandSQLTemplate(root->TreeSQLWHEREIDsEx(nullptr, true, false, false, QStringLiteral("pid")), dtMSSQL);
        if (folders == 500) {
            // The OR list comes from the nodes in memory, without asking the server.
            EXPECT_TRUE(fLog->Statements.empty());
            EXPECT_TRUE(cond.startsWith(QStringLiteral("pid = '%1' OR pid = '").arg(rootKey)));
            // 500 subfolders and the root make 501 keys, which are joined by 500 ORs.
            EXPECT_EQ(cond.count(QStringLiteral(" OR ")), folders);
        } else {
            EXPECT_EQ(cond, QStringLiteral("(pid IN (SELECT id FROM #treeids))"));
            // The order matters: a table left over in the session is dropped, a new one created
            // and emptied, and only then filled.
            ASSERT_EQ(fLog->Statements.size(), 4u);
            EXPECT_EQ(fLog->Statements[0].Sql,
                      QStringLiteral("IF OBJECT_ID('tempdb..#treeids') IS NOT NULL DROP TABLE #treeids"));
            // tempdb can have another collation than the phrase database. Without COLLATE
            // DATABASE_DEFAULT, comparing pid with the id column of this table could fail with a
            // collation conflict.
            EXPECT_EQ(fLog->Statements[1].Sql,
                      QStringLiteral("IF OBJECT_ID('tempdb..#treeids') IS NULL CREATE TABLE #treeids ([id] "
                                     "[nvarchar](36) COLLATE DATABASE_DEFAULT)"));
            EXPECT_EQ(fLog->Statements[2].Sql, QStringLiteral("DELETE FROM #treeids"));
            // The folder and the folders below it, the trash left out; the key bound.
            const TRecorded &fill = fLog->Statements[3];
            // The first SELECT puts the folder's own row into cte, and the second adds the rows
            // whose pid is already there, level by level. The conditions on datatype and tag stand
            // only in the second SELECT, so the starting folder is included whatever its own type
            // or tag.
            EXPECT_EQ(fill.Sql, QStringLiteral("WITH cte (id, pid) AS (SELECT T.id, T.pid FROM data T WHERE T.id = ? "
                                               "UNION ALL SELECT T.id, T.pid FROM data T INNER JOIN cte C ON T.pid = "
                                               "C.id WHERE (T.datatype < 4 OR T.datatype = 10) AND (T.tag <> 10)) "
                                               "INSERT INTO #treeids SELECT id FROM cte"));
            ASSERT_EQ(fill.Params.size(), 1u);
            EXPECT_EQ(fill.Params[0].toString(), rootKey);
            for (const auto &s : fLog->Statements)
                EXPECT_FALSE(s.Sql.contains(rootKey));

            // Removing the children deletes the rows below the subtree's folders.
            Clear();
            root->DeleteChildren();
            EXPECT_EQ(root->Count(), 0);
            // The condition is on pid, so the rows below the folder go while the folder's own row
            // stays; root->Delete removes that afterwards.
            EXPECT_EQ(One(QStringLiteral("DELETE FROM data")).Sql,
                      QStringLiteral("DELETE FROM data WHERE (pid IN (SELECT id FROM #treeids))"));
            // The DELETE reads #treeids, so the table has to be filled before it is sent.
            EXPECT_LT(fLog->IndexOf(QStringLiteral("WITH cte")), fLog->IndexOf(QStringLiteral("DELETE FROM data")));
        }
        root->Delete(true);
    }
}

TEST_F(MSSQLNodeStatements, EditLockIsRegisteredByTheServersProcedure)
{
    TQozPhrase *p = fTree.Phrase(fFile, QStringLiteral("p"));
    Clear();
    ASSERT_TRUE(p->SQLStartEdit());
    const TRecorded start = One(QStringLiteral("EXEC STARTEDIT"));
    EXPECT_EQ(start.Sql, QStringLiteral("EXEC STARTEDIT ?, ?, ?, ?"));
    ASSERT_EQ(start.Params.size(), 4u);
    EXPECT_EQ(start.Params[0].toString(), p->GetIDStrNoReg());
    EXPECT_EQ(start.Params[1].toInt(), 1);
    EXPECT_EQ(start.Params[2].toLongLong(), fFile->UserUID());
    EXPECT_EQ(start.Params[3].toString(), fFile->ConnectionGUID());
    // The procedure stamps the registration with the server's UTC time.
    EXPECT_TRUE(Sent(QStringLiteral("UPDATE editusers")).empty());
    // The client neither clears nor stamps registrations itself; the procedure call has to carry
    // all that is needed, including the phrase key, the user and the connection's GUID.
    EXPECT_TRUE(Sent(QStringLiteral("DELETE FROM editusers")).empty());
}

TEST_F(MSSQLNodeStatements, VersionsAndCommentsUseTheKeysTheirInsertsReturn)
{
    TQozFolder *f = fTree.Folder(fFile, QStringLiteral("f"));
    // The apostrophe would end a quoted literal early if the name were pasted into a statement.
    TQozPhrase *p = fTree.Phrase(f, QStringLiteral("O'Neil"));
    const QString key = p->GetIDStrNoReg();

    // A folder's phrases to history: the version key comes back from the INSERT.
    fAnswers = {{QStringLiteral("SELECT id FROM data WHERE datatype = 4"), Keys({key})}};
    // The client hands out this key where the server would return INSERTED.hid. 41 must then turn
    // up as the first parameter of both copy statements below.
    fLog->NextKey = 41;
    Clear();
    f->ChildrenToHistory(false);
    const TRecorded version = One(QStringLiteral("INSERT INTO datahistory"));
    // The version is copied from row to row on the server, so only the level and the phrase key
    // are bound. The outer join keeps the phrase when datalevels has no row for its editlid;
    // coalesce then falls back to the description in data.
    EXPECT_EQ(version.Sql,
              QStringLiteral("INSERT INTO datahistory(id, lid, lastmoduser, moddate, color, icon, \"desc\", atexttype, "
                             "timingtype, timinginterval, allowedapps, declinedapps, comment, \"trigger\") OUTPUT "
                             "INSERTED.hid SELECT data.id, ?, lastmoduser, moddate, color, icon, "
                             "coalesce(datalevels.\"desc\", data.\"desc\"), atexttype, timingtype, timinginterval, "
                             "allowedapps, declinedapps, comment, \"trigger\" FROM data LEFT OUTER JOIN datalevels ON "
                             "(datalevels.id = data.id AND datalevels.lid = data.editlid) WHERE data.id = ?"));
    ASSERT_EQ(version.Params.size(), 2u);
    EXPECT_EQ(version.Params[0].toInt(), 1);
    EXPECT_EQ(version.Params[1].toString(), key);
    // The rows in both tables belong to the new version, so each copy selects the returned key as
    // a constant in front of the copied columns.
    for (const char *table : {"INSERT INTO phraseshistory", "INSERT INTO historyfiles"}) {
        SCOPED_TRACE(table);
        const TRecorded copy = One(QLatin1String(table));
        EXPECT_TRUE(copy.Sql.contains(QLatin1String(" SELECT ?, "))) << copy.Sql.toStdString();
        ASSERT_EQ(copy.Params.size(), 3u);
        EXPECT_EQ(copy.Params[0].toLongLong(), 41);
        EXPECT_EQ(copy.Params[1].toString(), key);
        EXPECT_EQ(copy.Params[2].toInt(), 1);
    }
    // Asking for the highest key after the INSERT could return the row of another session that
    // inserted in between; OUTPUT gives the key of this very row.
    EXPECT_TRUE(Sent(QStringLiteral("SELECT MAX")).empty());

    // A comment: its key from the INSERT, read back by that key.
    fLog->NextKey = 77;
    const QDateTime stamp(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC);
    // The INSERT sends no date, so SaveComment learns the comment's time only from the row it
    // reads back.
    fAnswers = {{QStringLiteral("SELECT cid, commentdate"), OneRow({77, stamp})}};
    Clear();
    ComListData c;
    const QString text = QStringLiteral("it's ok");
    ASSERT_TRUE(p->SaveComment(text, &c)) << "no row read back";
    const TRecorded insert = One(QStringLiteral("INSERT INTO comments"));
    EXPECT_EQ(insert.Sql, QStringLiteral("INSERT INTO comments (id, uid, lid, text) OUTPUT INSERTED.cid VALUES(?, ?, ?, ?)"));
    ASSERT_EQ(insert.Params.size(), 4u);
    EXPECT_EQ(insert.Params[0].toString(), key);
    EXPECT_EQ(insert.Params[1].toLongLong(), fFile->UserUID());
    EXPECT_EQ(insert.Params[2].toInt(), 1);
    EXPECT_EQ(insert.Params[3].toString(), text);
    const TRecorded back = One(QStringLiteral("SELECT cid, commentdate FROM comments"));
    EXPECT_EQ(back.Sql, QStringLiteral("SELECT cid, commentdate FROM comments WHERE cid = ?"));
    ASSERT_EQ(back.Params.size(), 1u);
    EXPECT_EQ(back.Params[0].toLongLong(), 77);
    EXPECT_EQ(c.CID, 77);
    // The database holds UTC and ComListData holds local time: 08:30 UTC becomes 09:30 on a
    // machine at UTC+1.
    EXPECT_EQ(c.Timestamp, stamp.toLocalTime());
    ExpectNoValueInText({text, QStringLiteral("O'Neil")});

    // The server's update trigger makes a phrase's versions; the client copies none.
    Clear();
    p->SaveSQLHistory();
    EXPECT_TRUE(fLog->Statements.empty());
}

TEST_F(MSSQLNodeStatements, ExecutionCountInsertsARowWithLastExecInUTC)
{
    struct Case {
        bool stats;
        qint64 updated;  // rows the UPDATE reports
        bool inserted;
    };
    // With statistics on, an UPDATE that reports 0 rows is followed by an INSERT, and one that
    // reports 1 row is enough by itself. With statistics off nothing is sent.
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    TQozPhrase *p = fTree.Phrase(fFile, QStringLiteral("p"));
    const QString key = p->GetIDStrNoReg();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stats << "/" << c.updated);
        Services().settings.DoSQLStats = c.stats;
        fAnswers = {{QStringLiteral("UPDATE userstats"), Affected(c.updated)}};
        Clear();
        p->IncExecStats();
        if (!c.stats) {
            EXPECT_TRUE(fLog->Statements.empty());
            continue;
        }
        const TRecorded update = One(QStringLiteral("UPDATE userstats"));
        // The server adds to its own value instead of receiving a total from the client, so
        // executions counted by other clients are kept.
        EXPECT_EQ(update.Sql, QStringLiteral("UPDATE userstats SET count = count + 1, synccount = synccount + 1, "
                                             "lastexec = ? WHERE id = ? AND uid = ?"));
        ASSERT_EQ(update.Params.size(), 3u);
        ExpectUTCNow(update.Params[0]);
        EXPECT_EQ(update.Params[1].toString(), key);
        const auto inserts = Sent(QStringLiteral("INSERT INTO userstats"));
        ASSERT_EQ(inserts.size(), c.inserted ? 1u : 0u);
        if (!c.inserted)
            continue;
        EXPECT_EQ(inserts[0].Sql, QStringLiteral("INSERT INTO userstats (id, uid, count, lastexec) VALUES(?, ?, ?, ?)"));
        ASSERT_EQ(inserts[0].Params.size(), 4u);
        EXPECT_EQ(inserts[0].Params[0].toString(), key);
        EXPECT_EQ(inserts[0].Params[1].toLongLong(), fFile->UserUID());
        // A new row starts with the count the phrase node holds, not with a fixed 1 in the
        // statement.
        EXPECT_EQ(inserts[0].Params[2].toInt(), p->GetExecCount());
        ExpectUTCNow(inserts[0].Params[3]);
    }
}

TEST_F(MSSQLNodeStatements, PositionsAndTrashMovesBindTheClientsUTCTime)
{
    TQozFolder *trash = fTree.Folder(fFile, QStringLiteral("Trash"));
    // MoveToTrash has to choose this folder as the new parent; its key is expected as the first
    // parameter of the move.
    trash->SetTag(TrashFolderTag);
    TQozFolder *a = fTree.Folder(fFile, QStringLiteral("Letters"));
    QList<TQozPhrase *> phrases;
    for (const char *n : {"x", "y", "z"})
        phrases << fTree.Phrase(a, QString::fromLatin1(n));

    Clear();
    a->FixPositionsSQL();
    const auto rows = Sent(QStringLiteral("UPDATE data SET pos"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.size(), fLog->Statements.size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The position is bound twice, as the new value and in the condition. A row that is
        // already in place does not match, so its moddate stays as it was.
        EXPECT_EQ(rows[i].Sql, QStringLiteral("UPDATE data SET pos = ?, moddate = ? WHERE id = ? AND pos <> ?"));
        ASSERT_EQ(rows[i].Params.size(), 4u);
        EXPECT_EQ(rows[i].Params[0].toInt(), i);
        ExpectUTCNow(rows[i].Params[1]);
        EXPECT_EQ(rows[i].Params[2].toString(), phrases[i]->GetIDStrNoReg());
        EXPECT_EQ(rows[i].Params[3].toInt(), i);
    }

    TQozPhrase *p = phrases[1];
    Clear();
    ASSERT_TRUE(p->MoveToTrash(true));
    const TRecorded move = One(QStringLiteral("UPDATE data SET pid = ?, restorepath"));
    EXPECT_EQ(move.Sql, QStringLiteral("UPDATE data SET pid = ?, restorepath = ?, moddate = ? WHERE id = ?"));
    ASSERT_EQ(move.Params.size(), 4u);
    EXPECT_EQ(move.Params[0].toString(), trash->GetIDStrNoReg());
    // The path still names "Letters", the folder the phrase came from, although its pid now points
    // to the trash.
    EXPECT_EQ(move.Params[1].toString(), p->OwnRestorePath());
    EXPECT_TRUE(move.Params[1].toString().contains(QStringLiteral("Letters")));
    ExpectUTCNow(move.Params[2]);
    EXPECT_EQ(move.Params[3].toString(), p->GetIDStrNoReg());
    ExpectNoValueInText({QStringLiteral("Letters")});
}

TEST_F(MSSQLNodeStatements, PositionsGoInArraysOfAtMostAThousandRows)
{
    // The log keeps its lines in memory, where LogStrings reads them after each run.
    LoggerMemoryMode = true;
    LoggerMaxLines = 0;
    Log.SetActive(true);
    TQozFolder *a = fTree.Folder(fFile, QStringLiteral("Many"));
    for (int i = 0; i < 2300; ++i)
        fTree.Phrase(a, QStringLiteral("p%1").arg(i));
    ASSERT_EQ(a->Count(), 2300);
    // The wrapper installed in each round passes on to this saved handler; calling fLog->Answer
    // from inside it would call the wrapper itself without end.
    const auto answer = fLog->Answer;
    // 2300 rows go out as arrays of 1000, 1000 and 300. If row 1500, counted from 0, fails, the
    // second array has been started and rows 0 to 1500 are recorded, 1501 in all, and no third
    // array follows. A failure at row 0 leaves one array and one row.
    const struct {
        int failingRow;  // -1: none
        std::vector<size_t> arrays;
        size_t rowsSent;
    } cases[] = {
        {-1, {1000, 1000, 300}, 2300},
        {1500, {1000, 1000}, 1501},
        {0, {1000}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failingRow);
        Clear();
        fLog->Arrays.clear();
        int row = 0;
        fLog->Answer = [&](const QString &sql, const std::vector<QVariant> &params) -> std::optional<TDBResult> {
            // row advances only for position updates, because && skips the increment for other
            // statements. The failing row is already in the log when the handler throws, which is
            // why it counts in rowsSent.
            if (sql.startsWith(QLatin1String("UPDATE data SET pos")) && row++ == c.failingRow)
                throw EDBEngineError(dtMSSQL, TDBErrorKind::RecordLocked, 1222, QStringLiteral("row is locked"));
            return answer(sql, params);
        };
        a->FixPositionsSQL();
        // The wrapper refers to row and c of this round, so it must be replaced before they go out
        // of scope.
        fLog->Answer = answer;
        EXPECT_EQ(fLog->Arrays, c.arrays);
        const auto rows = Sent(QStringLiteral("UPDATE data SET pos"));
        ASSERT_EQ(rows.size(), c.rowsSent);
        EXPECT_EQ(rows.size(), fLog->Statements.size());
        // Samples rows 0, 999 and 1998 of a full run: the first row, the last of the first array
        // and one inside the second. Positions must run on across arrays and not restart at 0.
        for (size_t i = 0; i < rows.size(); i += 999) {
            SCOPED_TRACE(i);
            ASSERT_EQ(rows[i].Params.size(), 4u);
            EXPECT_EQ(rows[i].Params[0].toInt(), int(i));
            EXPECT_EQ(rows[i].Params[3].toInt(), int(i));
        }
        const QStringList lines = Log.LogStrings();
        ASSERT_FALSE(lines.isEmpty());
        // A database error does not leave FixPositionsSQL; it ends the work and shows up as the
        // last log line in place of the time taken.
        if (c.failingRow < 0)
            EXPECT_TRUE(lines.last().contains(QStringLiteral("Set positions time: "))) << lines.last().toStdString();
        else
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Failed to set positions: row is locked")))
                << lines.last().toStdString();
    }
    Log.SetActive(false);
}

TEST_F(MSSQLNodeStatements, SortClauseAndChildQuery)
{
    // Take the third row: mode 1 wraps the column in LEN, level 2 reads the description through
    // coalesce, and second field -1 adds pos, giving "stag, ld, pos". Second field -2 puts dt
    // first, where type 10 sorts together with type 3. Field 12 sorts by plain, which works only
    // with full set; without it the order is empty, though the dt column is still selected.
    const struct {
        int field, mode;
        bool dir;
        int field2;
        bool dir2;
        int level;
        bool full;
        const char *columns, *orderBy;
    } cases[] = {
        {0, 0, true, -2, false, 1, false, "data.\"desc\" as ld, CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt,",
         "ORDER BY stag, dt, ld DESC"},
        {0, 0, false, 3, true, 2, false, "coalesce(datalevels.\"desc\", data.\"desc\") as ld,",
         "ORDER BY stag, ld , createdate DESC"},
        {0, 1, false, -1, false, 2, false, "LEN(coalesce(datalevels.\"desc\", data.\"desc\")) as ld,",
         "ORDER BY stag, ld, pos"},
        {7, 1, true, -2, false, 1, false,
         "CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt,",
         "ORDER BY stag, dt, LEN(users.value) DESC"},
        {12, 1, false, 6, true, 1, true, "", "ORDER BY stag, LEN(plain), userstats.count DESC"},
        {12, 1, false, 0, false, 2, true, "coalesce(datalevels.\"desc\", data.\"desc\") as ld,",
         "ORDER BY stag, LEN(plain), ld"},
        {12, 0, false, -2, false, 1, true, "CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt,",
         "ORDER BY stag, dt, plain"},
        {12, 0, false, -2, false, 1, false, "CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt,", ""},
        {5, 0, false, 4, false, 1, false, "", "ORDER BY stag, lastexec, moddate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << "/" << c.mode << "/" << c.field2);
        const TSortClause s = BuildSortClause(c.field, c.mode, c.dir, c.field2, c.dir2, c.level, c.full);
        // Fragments: the expander trims only where a block was dropped.
        EXPECT_EQ(ExpandSQLTemplate(s.columns, dtMSSQL).trimmed(), QString::fromUtf8(c.columns));
        EXPECT_EQ(ExpandSQLTemplate(s.orderBy, dtMSSQL).trimmed(), QString::fromUtf8(c.orderBy));
    }

    // The child query of a folder as sent: level, user and parent bound, the
    // order at its end.
    TQozFolder *f = fTree.Folder(fFile, QStringLiteral("f"));
    f->SetSortingNoSortQuiet(0, 0, true);
    // Confirms that the folder's settings match the first row of the table, so the query must end
    // with the same ORDER BY.
    ASSERT_EQ(f->SortField2(), -2);
    Clear();
    f->LoadSQLChildren(false);
    // Tag 11 is read as -2, and stag leads the order, so such rows come before rows with tag -1 or
    // higher, whatever the sort field.
    const auto sent = Sent(QStringLiteral("SELECT data.*, CASE tag WHEN 11 THEN -2 ELSE tag END as stag"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].Sql.endsWith(QStringLiteral(" ORDER BY stag, dt, ld DESC"))) << sent[0].Sql.toStdString();
    EXPECT_TRUE(sent[0].Sql.contains(QStringLiteral("WHERE (pid = ?)")));
    // NOCASE is a collation of SQLite; SQL Server would reject the statement.
    EXPECT_FALSE(sent[0].Sql.contains(QStringLiteral("COLLATE NOCASE")));
    EXPECT_TRUE(sent[0].Params.end() != std::find(sent[0].Params.begin(), sent[0].Params.end(),
                                                   QVariant(f->GetIDStrNoReg())));
}

TEST_F(MSSQLNodeStatements, QuotedTriggerAndDescriptionColumns)
{
    // Each kind has its pair; "trigger" and "desc" are keywords on every server.
    const struct {
        TDriverType driver;
        const char *trigger, *desc;
    } kinds[] = {
        {dtFirebird, "\"trigger\"", "\"desc\""},
        {dtMSSQL, "\"trigger\"", "\"desc\""},
        {dtSQLite, "\"trigger\"", "\"desc\""},
        {dtMySQL, "`trigger`", "`desc`"},
    };
    // MySQL by default reads double quotes as string quotes, so it needs backticks to mark a
    // column name.
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.driver);
        EXPECT_EQ(ExpandSQLTemplate(sqlrows::kTrigger, k.driver), QString::fromUtf8(k.trigger));
        EXPECT_EQ(ExpandSQLTemplate(sqlrows::kDesc, k.driver), QString::fromUtf8(k.desc));
    }

    // The folder defaults as sent: the trigger stream bound as bytes.
    TQozFolder *f = fTree.Folder(fFile, QStringLiteral("f"));
    fTree.Phrase(f, QStringLiteral("p"));
    TriggerSettings defs;
    defs.AType = 8;
    Clear();
    f->UpdateAutotextOptions(defs, true, false);
    const TRecorded inherit = One(QStringLiteral("UPDATE data SET atexttype"));
    // The phrases receive type 3, not the 8 set in defs, and those with type 2 are left alone. The
    // folder key stands in the text here because the condition comes from the subtree list; the
    // type and the time are bound.
    EXPECT_EQ(inherit.Sql, QStringLiteral("UPDATE data SET atexttype = ?, moddate = ? WHERE (atexttype <> 2) AND "
                                          "(datatype > 3) AND (pid = '%1')")
                               .arg(f->GetIDStrNoReg()));
    ASSERT_EQ(inherit.Params.size(), 2u);
    EXPECT_EQ(inherit.Params[0].toInt(), 3);
    ExpectUTCNow(inherit.Params[1]);
    const TRecorded stored = One(QStringLiteral("UPDATE data SET \"trigger\""));
    EXPECT_EQ(stored.Sql, QStringLiteral("UPDATE data SET \"trigger\" = ? WHERE id = ?"));
    ASSERT_EQ(stored.Params.size(), 2u);
    // The stream is binary, and binding it as text could change its bytes on the way to the
    // column.
    EXPECT_EQ(stored.Params[0].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(stored.Params[1].toString(), f->GetIDStrNoReg());

    Clear();
    f->UpdateAutotextOptions(defs, false, false);
    // With the second argument false, the phrases of type 3 are first read together with their
    // trigger data.
    EXPECT_EQ(One(QStringLiteral("SELECT id, ")).Sql,
              QStringLiteral("SELECT id, \"trigger\" FROM data WHERE (atexttype = 3) AND (datatype > 3) AND "
                             "(pid = '%1')")
                  .arg(f->GetIDStrNoReg()));
}

TEST_F(MSSQLNodeStatements, CommentSearchEscapesWildcardsInEveryCase)
{
    TQozFolder *f = fTree.Folder(fFile, QStringLiteral("f"));
    // "50%" becomes "%50~%%": the outer signs match any text around it, and ~% stands for a real
    // percent sign. SQL Server also treats "[" as the start of a character set, so it is escaped,
    // while "]" needs nothing. Text without wildcards gets no ESCAPE clause, so UNION follows its
    // LIKE directly.
    const struct {
        const char *text;
        bool caseSensitive;
        const char *pattern, *like;
    } cases[] = {
        {"50%", false, "%50~%%", "LIKE ? ESCAPE '~'"},
        {"50%", true, "%50~%%", "LIKE ? ESCAPE '~'"},
        {"[draft]_1", true, "%~[draft]~_1%", "LIKE ? ESCAPE '~'"},
        {"plain", false, "%plain%", "LIKE ? UNION"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << "/" << c.caseSensitive);
        Clear();
        std::map<TCustomQozData *, bool> list;
        f->ListPhrasesContainingComment(QString::fromUtf8(c.text), c.caseSensitive, true, list);
        const TRecorded search = One(QStringLiteral("SELECT DISTINCT id FROM"));
        // The search is a UNION of selects with three LIKE conditions, and each "?" needs its own
        // copy of the pattern.
        EXPECT_EQ(search.Sql.count(QStringLiteral("LIKE ?")), 3);
        EXPECT_TRUE(search.Sql.contains(QLatin1String(c.like))) << search.Sql.toStdString();
        EXPECT_FALSE(search.Sql.contains(QStringLiteral("COLLATE")));
        ASSERT_EQ(search.Params.size(), 3u);
        for (const QVariant &v : search.Params)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.pattern));
        // The folder condition stands outside the UNION, so it limits the hits of all its branches
        // at once.
        EXPECT_TRUE(search.Sql.endsWith(QStringLiteral(" res WHERE pid = '%1'").arg(f->GetIDStrNoReg())));
    }
}

} // namespace
