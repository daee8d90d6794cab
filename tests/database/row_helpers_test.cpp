// Row helpers on a local SQLite phrase database.

#include "db_test_support.h"

#include "database/row_helpers.h"
#include "database/sqlite_functions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Runs the row helpers on a real SQLite database and checks the tables they leave behind. SetUp
// creates a new database for each test and finds its root node, under which NewNode hangs the
// folders and phrases a test needs. Helpers, checks and fixture all share the one query fDb.Query,
// so parameters and open results pass from one statement to the next unless they are cleared or
// replaced. Most checks go through Count, which reads a single number back.
class RowHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so tests can rely on an open
        // database.
        ASSERT_EQ(fDb.OpenPhrasesDatabase(fDir.filePath(QStringLiteral("rows.qozdb")), QStringLiteral("owner"),
                                          QString(), false, dtSQLite, true, true, {}, QString(), QString(),
                                          QString(), false),
                  0)
            << fDb.LastDBError.toStdString();
        // The root is the node without a parent. Its id is read rather than assumed.
        fDb.Query.Open(QStringLiteral("SELECT id FROM data WHERE pid IS NULL"));
        fRoot = fDb.Query.AsString(0);
    }

    // Adds a node of the given kind and returns its id, or "-1" when the insert failed. It uses
    // EXPECT because the fatal ASSERT macros can't be used in a function that returns a value.
    QString NewNode(const QString &parent, int kind, const QString &desc = QStringLiteral("x"))
    {
        QString id;
        EXPECT_TRUE(InsertDataRow(fDb.Query, desc, QString(), parent, 1, -1, 0, kind, true, id));
        return id;
    }

    qint64 Count(const QString &sql, const QHash<QString, QVariant> &p = {}) { return CountRows(fDb.Query, sql, p); }

    // Declared before fDb, so it is destroyed after it: the database is closed before its folder
    // is deleted.
    QTemporaryDir fDir;
    TAnyDBData fDb;
    QString fRoot;
};

TEST_F(RowHelpers, UserNamesAreStoredLowerCaseCutAndFoundAgain)
{
    const qint64 uid = GetUserIdOrInsert(fDb.Query, QStringLiteral("O'Brien"));
    ASSERT_GT(uid, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM users WHERE value = 'o''brien'")), 1);
    const qint64 before = Count(QStringLiteral("SELECT COUNT(*) FROM users"));
    // Other capitals find the same row, because names are compared in the lower-case form in which
    // they are stored.
    EXPECT_EQ(GetUserIdOrInsert(fDb.Query, QStringLiteral("O'BRIEN")), uid);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM users")), before);

    const QString longName(200, QLatin1Char('N'));
    ASSERT_GT(GetUserIdOrInsert(fDb.Query, longName), 0);
    // Of the 200 characters 125 remain, and they are stored in lower case.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM users WHERE value = :v"),
                    {{QStringLiteral("v"), QString(125, QLatin1Char('n'))}}),
              1);
    // An empty name gets no row, and -1 is the answer.
    EXPECT_EQ(GetUserIdOrInsert(fDb.Query, QString()), -1);
    // Quotes and statement text in a name are only data.
    EXPECT_GT(GetWorkgroupIdOrInsert(fDb.Query, QStringLiteral("x'); DROP TABLE users; --")), 0);
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM users")), 0);
    EXPECT_GT(GetDomainIdOrInsert(fDb.Query, QStringLiteral("Corp")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM domains WHERE value = 'corp'")), 1);
}

TEST_F(RowHelpers, InsertDataRowWritesDetailAndRights)
{
    struct Case {
        int kind;
        const char *detail;
        bool rights;
    };
    // Several kinds share a detail table: 3 and 10 write to folders, 4 and 6 to phrases. Only kind
    // 3 also gets a row giving the user '*' right 2.
    const Case cases[] = {{3, "folders", true}, {4, "phrases", false}, {5, "vars", false},
                          {6, "phrases", false}, {7, "files", false},  {10, "folders", false}};
    for (const Case &c : cases) {
        const QString id = NewNode(fRoot, c.kind, QStringLiteral("node %1").arg(c.kind));
        ASSERT_NE(id, QStringLiteral("-1"));
        const QHash<QString, QVariant> p{{QStringLiteral("id"), id}};
        EXPECT_EQ(Count(QStringLiteral("SELECT editlid FROM data WHERE id = :id"), p), 1) << c.kind;
        EXPECT_EQ(Count(QStringLiteral("SELECT datatype FROM data WHERE id = :id"), p), c.kind);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = :id").arg(QLatin1String(c.detail)), p), 1)
            << c.kind;
        // Only phrases has its level checked here, as it is the detail table whose row carries lid
        // in this test.
        if (QLatin1String(c.detail) == QLatin1String("phrases")) {
            EXPECT_EQ(Count(QStringLiteral("SELECT lid FROM phrases WHERE id = :id"), p), 1);
        }
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datausers du JOIN users u ON u.uid = du.uid "
                                       "WHERE du.id = :id AND u.value = '*' AND du.rights = 2"),
                        p),
                  c.rights ? 1 : 0)
            << c.kind;
    }
    // Outside a caller's transaction, InsertDataRow must finish the one it starts.
    EXPECT_FALSE(fDb.Transaction.Active());
    // A description that is too long is cut; an apostrophe stays one.
    const QString id = NewNode(fRoot, 4, QString(130, QLatin1Char('d')) + QStringLiteral("'"));
    fDb.Query.ClearParams();
    fDb.Query.SetParam(QStringLiteral("id"), id);
    fDb.Query.Open(QStringLiteral("SELECT \"desc\" FROM data WHERE id = :id"));
    // The input is 130 letters and an apostrophe; the cut at 125 removes the last five letters and
    // the apostrophe with them.
    EXPECT_EQ(fDb.Query.AsString(0), QString(125, QLatin1Char('d')));
    // A parent that does not exist is refused by the foreign key.
    QString bad;
    // Relies on foreign keys being enforced, since the parent id is in no row.
    EXPECT_FALSE(InsertDataRow(fDb.Query, QStringLiteral("orphan"), QString(), QStringLiteral("NO-SUCH-PARENT"), 1,
                               -1, 0, 4, true, bad));
    EXPECT_EQ(bad, QStringLiteral("-1"));
    // The failed call ended the transaction it started itself.
    EXPECT_FALSE(fDb.Transaction.Active());
}

TEST_F(RowHelpers, InsertDataRowStaysInsideTheCallersTransaction)
{
    const qint64 before = Count(QStringLiteral("SELECT COUNT(*) FROM data"));
    fDb.Transaction.StartTransaction();
    for (int i = 0; i < 3; ++i)
        NewNode(fRoot, 3);
    // Still active after three inserts: the helper must neither commit nor end a transaction that
    // it did not start.
    EXPECT_TRUE(fDb.Transaction.Active());
    fDb.Transaction.Rollback();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM data")), before);
    // Zero also shows that the root has no row in folders, so the three rolled-back detail rows
    // are the only ones there could be.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM folders")), 0);
    fDb.Transaction.StartTransaction();
    const QString kept = NewNode(fRoot, 3);
    fDb.Transaction.Commit();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datausers WHERE id = :id"), {{QStringLiteral("id"), kept}}),
              1);
}

TEST_F(RowHelpers, TagsAndTagLevelNames)
{
    // A new database has level 1 only. These rows become levels 2 and 3, which the calls below use
    // by number.
    fDb.Query.ExecSQL(QStringLiteral("INSERT INTO levels (\"desc\", hk) VALUES ('two', 0), ('three', 0)"));
    const QString phrase = NewNode(fRoot, 4);
    const qint64 tid = AddItemTag(fDb.Query, QStringLiteral("Urgent"), 3, phrase);
    ASSERT_GT(tid, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM tags WHERE name = 'Urgent'")), 1);
    // Adding the tag at level 3 names it at level 1 as well, so both levels have a row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM taglevels WHERE tid = :t AND lid IN (1, 3) AND name = 'Urgent'"),
                    {{QStringLiteral("t"), tid}}),
              2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datatags")), 1);
    // Adding the same tag to the same node again returns the known id and makes neither a second
    // tag nor a second link.
    EXPECT_EQ(AddItemTag(fDb.Query, QStringLiteral("Urgent"), 3, phrase), tid);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datatags")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM tags")), 1);

    SetTagLevelName(fDb.Query, QStringLiteral("Urgent"), QStringLiteral("Dringend"), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM taglevels WHERE lid = 2 AND name = 'Dringend'")), 1);
    // The tag is found here by "Dringend", a name that exists only as its level 2 name. The lookup
    // therefore has to cover level names and not just the name in tags.
    SetTagLevelName(fDb.Query, QStringLiteral("Dringend"), QStringLiteral("Eilig"), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM taglevels WHERE lid = 2 AND name = 'Eilig'")), 1);
    // An unknown name changes nothing and does not create a tag.
    SetTagLevelName(fDb.Query, QStringLiteral("Unknown"), QStringLiteral("Nope"), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM taglevels WHERE name = 'Nope'")), 0);

    EXPECT_TRUE(RemoveItemTag(fDb.Query, tid, phrase));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datatags")), 0);
}

TEST_F(RowHelpers, RightsFloatsLevelsAndEmbeddedFiles)
{
    const QString folder = NewNode(fRoot, 3);
    EXPECT_TRUE(SetItemRights(fDb.Query, folder, 1, -1, QStringLiteral("Sales"), 1));
    // "sales" meets the row made for "Sales", so the right changes from 1 to 3 in place and the
    // row count stays at 1.
    EXPECT_TRUE(SetItemRights(fDb.Query, folder, 1, -1, QStringLiteral("sales"), 3));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dataworkgroups WHERE rights = 3")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dataworkgroups")), 1);
    // The last argument restricts what is deleted: 1 does not match the stored right 3, so the row
    // stays, though the call still returns true. With 0 below, the row goes whatever its right is.
    EXPECT_TRUE(DeleteItemRights(fDb.Query, folder, 1, -1, QStringLiteral("sales"), 1));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dataworkgroups")), 1);
    EXPECT_TRUE(DeleteItemRights(fDb.Query, folder, 1, -1, QStringLiteral("sales"), 0));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dataworkgroups")), 0);
    // With neither an id nor a name there is nobody to give the right to, and the call is refused.
    EXPECT_FALSE(SetItemRights(fDb.Query, folder, 0, -1, QString(), 1));

    EXPECT_TRUE(SaveFloatPos(fDb.Query, folder, 1, 1, 2, 3, 4));
    EXPECT_TRUE(SaveFloatPos(fDb.Query, folder, 1, 5, 6, 7, 8));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM floats")), 1);
    // 5 + 6 + 7 + 8 = 26 proves that the second position replaced the first, which would give 10.
    EXPECT_EQ(Count(QStringLiteral("SELECT x + y + width + height FROM floats")), 26);

    const qint64 lid = AddLevel(fDb.Query);
    // Level 1 exists from the start, so the next numbers are 2 and 3.
    EXPECT_EQ(lid, 2);
    EXPECT_EQ(AddLevel(fDb.Query), 3);

    const QString phrase = NewNode(folder, 4);
    // The length is given because the data starts with a zero byte. The check below thus also
    // shows that binary content is stored whole.
    const QByteArray bytes("\x00\x01\xFFpng", 6);
    const qint64 fid = SaveEmbeddedFile(fDb.Query, phrase, 1, false, bytes, QStringLiteral("a'b.png"), 1);
    ASSERT_GT(fid, 0);
    // The fourth argument decides about a file that is already there under this name: false keeps
    // the old bytes, true replaces them. Both return the id of the existing row.
    EXPECT_EQ(SaveEmbeddedFile(fDb.Query, phrase, 1, false, QByteArray("other"), QStringLiteral("a'b.png"), 1), fid);
    fDb.Query.ClearParams();
    fDb.Query.Open(QStringLiteral("SELECT data FROM embfiles"));
    EXPECT_EQ(fDb.Query.Field(0).toByteArray(), bytes);
    EXPECT_EQ(SaveEmbeddedFile(fDb.Query, phrase, 1, true, QByteArray("other"), QStringLiteral("a'b.png"), 1), fid);
    fDb.Query.Open(QStringLiteral("SELECT data FROM embfiles"));
    EXPECT_EQ(fDb.Query.Field(0).toByteArray(), QByteArray("other"));

    // Databases of this version have no global variables table.
    EXPECT_EQ(GetVariableIdOrInsert(fDb.Query, QStringLiteral("v"), true), -1);
    EXPECT_EQ(DeleteVariable(fDb.Query, 1), drFailed);
}

TEST_F(RowHelpers, DeleteDataItemsRemovesRowsHistoryAndRecordsDeletions)
{
    const QString folder = NewNode(fRoot, 3, QStringLiteral("Folder"));
    const QString phrase = NewNode(folder, 4, QStringLiteral("Phrase"));
    const QString keep = NewNode(fRoot, 4, QStringLiteral("Keep"));
    // The phrase gets a tag, an embedded file and a history entry, so that each dependent table
    // has a row to lose.
    const qint64 tid = AddItemTag(fDb.Query, QStringLiteral("t"), 1, phrase);
    ASSERT_GT(tid, 0);
    ASSERT_GT(SaveEmbeddedFile(fDb.Query, phrase, 1, false, QByteArray("x"), QStringLiteral("f"), 0), 0);
    for (const QString &id : {phrase, keep}) {
        fDb.Query.ClearParams();
        fDb.Query.SetParam(QStringLiteral("id"), id);
        fDb.Query.ExecSQL(QStringLiteral("INSERT INTO datahistory (id, lid, \"desc\") VALUES (:id, 1, 'old')"));
        // last_insert_rowid() must pick up the datahistory row, so no other insert may come
        // between these two statements.
        fDb.Query.ExecSQL(QStringLiteral("INSERT INTO phraseshistory (hid, plain) VALUES (last_insert_rowid(), 'p')"));
    }
    // The condition takes in the folder itself and its direct child; the same named parameter is
    // used in both places.
    const int r = DeleteDataItems(fDb.Query, QStringLiteral("id = :f OR pid = :f"), 1, 0, dtSQLite,
                                  {{QStringLiteral("f"), folder}});
    EXPECT_EQ(r, drDone) << fDb.LastDBError.toStdString();
    const QHash<QString, QVariant> p{{QStringLiteral("f"), folder}, {QStringLiteral("p"), phrase}};
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM data WHERE id IN (:f, :p)"), p), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM folders WHERE id = :f"), p), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datausers WHERE id = :f"), p), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phrases WHERE id = :p"), p), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM embfiles WHERE id = :p"), p), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datatags WHERE id = :p"), p), 0);
    // The one entry left in each history table belongs to the node outside the folder.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datahistory")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phraseshistory")), 1);
    // One record for each deleted node. Description and kind are copied into it, as the data row
    // they came from is gone.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM deleteditems")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM deleteditems WHERE id = :f AND \"desc\" = 'Folder' "
                                   "AND datatype = 3"),
                    p),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :k"), {{QStringLiteral("k"), keep}}), 1);
    // Foreign keys are on again and the working tables are gone.
    EXPECT_EQ(Count(QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'deldata'")), 0);

    // Kind 0 records nothing; a single row goes with DeleteDataRow.
    const QString more = NewNode(fRoot, 4);
    EXPECT_EQ(DeleteDataItems(fDb.Query, QStringLiteral("id = :m"), 0, 0, dtSQLite, {{QStringLiteral("m"), more}}),
              drDone);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM deleteditems")), 2);
    // Removes the last node that had history, which is why datahistory is empty afterwards.
    EXPECT_EQ(DeleteDataRow(fDb.Query, keep), drDone);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datahistory")), 0);
    // An invalid condition makes the SQL fail midway. The call must report it and still switch
    // foreign keys back on, which the next line checks.
    EXPECT_EQ(DeleteDataItems(fDb.Query, QStringLiteral("no_such_column = 1"), 0, 0, dtSQLite), drFailed);
    EXPECT_EQ(Count(QStringLiteral("PRAGMA foreign_keys")), 1);
}

TEST_F(RowHelpers, PurgeMarkedItemsRemovesNodesWithoutRoot)
{
    const QString folder = NewNode(fRoot, 3);
    const QString inside = NewNode(folder, 4);
    fDb.Query.ExecSQL(QStringLiteral("PRAGMA foreign_keys = 0"));
    // LOST-2 has an existing parent, LOST-1, whose own parent is missing. Looking only at the
    // direct parent would keep LOST-2; the purge has to go by whether the root can be reached.
    fDb.Query.ExecSQL(QStringLiteral("INSERT INTO data (id, pid, datatype) VALUES ('LOST-1', 'GONE', 3), "
                                     "('LOST-2', 'LOST-1', 4)"));
    fDb.Query.ExecSQL(QStringLiteral("INSERT INTO phrases (id, lid) VALUES ('LOST-2', 1)"));
    fDb.Query.ExecSQL(QStringLiteral("PRAGMA foreign_keys = 1"));
    EXPECT_TRUE(PurgeMarkedItems(fDb.Query));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM data WHERE id LIKE 'LOST-%'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phrases WHERE id = 'LOST-2'")), 0);
    // The root and the two nodes linked to it must survive the purge.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM data WHERE id IN (:a, :b, :r)"),
                    {{QStringLiteral("a"), folder}, {QStringLiteral("b"), inside}, {QStringLiteral("r"), fRoot}}),
              3);
    EXPECT_EQ(Count(QStringLiteral("PRAGMA foreign_keys")), 1);
}

TEST_F(RowHelpers, StatisticsKeys)
{
    // The statistics live in a database file of their own, with a connection separate from that of
    // the phrases.
    TAnyDBData stats;
    ASSERT_EQ(stats.OpenStatsDatabase(fDir.filePath(QStringLiteral("stats.db")), StatsDBVersion, {}, {}, {}, false,
                                      dtSQLite, true, false),
              0);
    const qint64 fid = GetStatsFileId(stats.Query, QStringLiteral("ABC-DEF"));
    ASSERT_GT(fid, 0);
    // File keys are matched without regard to case, so the same file is not counted under two ids.
    EXPECT_EQ(GetStatsFileId(stats.Query, QStringLiteral("abc-def")), fid);
    const qint64 uid = GetStatsUserId(stats.Query, QStringLiteral("Ann"), QStringLiteral("Corp"), QStringLiteral("a,b"));
    ASSERT_GT(uid, 0);
    // User and domain match in other capitals. The groups are not part of the key: the call finds
    // the same user and overwrites his groups.
    EXPECT_EQ(GetStatsUserId(stats.Query, QStringLiteral("ann"), QStringLiteral("corp"), QStringLiteral("c")), uid);
    stats.Query.Open(QStringLiteral("SELECT groups, did FROM users"));
    // The groups of the second call have replaced "a,b", and they are stored in brackets.
    EXPECT_EQ(stats.Query.AsString(0), QStringLiteral("(c)"));
    const qint64 did = stats.Query.AsInteger(1);
    // The user row refers to the same domain id that a direct lookup gives, again in other
    // capitals.
    EXPECT_EQ(did, GetStatsDomainId(stats.Query, QStringLiteral("CORP")));
    // Empty names give -1, as in the helpers for the phrase database.
    EXPECT_EQ(GetStatsUserId(stats.Query, QString(), QString(), QString()), -1);
    EXPECT_EQ(GetStatsFileId(stats.Query, QString()), -1);
}

} // namespace
