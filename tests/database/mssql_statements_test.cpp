// MS SQL Server cannot run here: its statements are checked as the server
// would receive them, through a backend that records them; the FreeTDS
// client is checked against a closed loopback port.

#include "db_test_support.h"

#include "database/row_helpers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace {

struct TRecorded {
    QString Sql;
    std::vector<QVariant> Params;
};

struct TRecording {
    std::vector<TRecorded> Statements;
    TDBParams LastParams;
    int NextKey = 7;
};

// Answers the few queries the opener reads with a healthy database.
class TRecordingBackend final : public TDBBackend {
public:
    explicit TRecordingBackend(std::shared_ptr<TRecording> log) : fLog(std::move(log)) {}
    TDriverType DriverType() const override { return dtMSSQL; }
    void Open(const TDBParams &p) override
    {
        fLog->LastParams = p;
        fOpen = true;
    }
    void Close() override { fOpen = false; }
    bool Connected() const override { return fOpen; }
    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        fLog->Statements.push_back({sql, params});
        TDBResult r;
        auto one = [&](QVariantList values) {
            r.HasRows = true;
            std::vector<QVariant> row(values.begin(), values.end());
            for (int i = 0; i < values.size(); ++i)
                r.Columns << QStringLiteral("c%1").arg(i);
            r.Rows.push_back(row);
        };
        if (sql.startsWith(QLatin1String("SELECT COUNT(*) AS TableCount")))
            one({30});
        else if (sql.startsWith(QLatin1String("SELECT oid, version FROM options")))
            one({1, PhraseDBVersionServer});
        else if (sql.contains(QLatin1String("OUTPUT INSERTED.")))
            one({fLog->NextKey++});
        else if (sql.startsWith(QLatin1String("SELECT")))
            r.HasRows = true;
        return r;
    }
    void StartTransaction(const TDBTxOptions &) override { fTx = true; }
    void Commit() override { fTx = false; }
    void Rollback() override { fTx = false; }
    bool InTransaction() const override { return fTx; }

private:
    std::shared_ptr<TRecording> fLog;
    bool fOpen = false;
    bool fTx = false;
};

class MSSQLStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        fLog = std::make_shared<TRecording>();
        SetDBBackendFactory(dtMSSQL, [log = fLog] { return std::make_unique<TRecordingBackend>(log); });
    }
    void TearDown() override { SetDBBackendFactory(dtMSSQL, nullptr); }

    const TRecorded *Find(const QString &prefix) const
    {
        for (const auto &s : fLog->Statements)
            if (s.Sql.startsWith(prefix))
                return &s;
        return nullptr;
    }
    std::shared_ptr<TRecording> fLog;
};

TEST_F(MSSQLStatements, OpenRunsSessionSettingsAndBindsTheFirstUser)
{
    TAnyDBData db;
    ASSERT_EQ(db.OpenPhrasesDatabase(QStringLiteral("srv01:Phrases"), QStringLiteral("O'Brien"), QString(), false,
                                     dtMSSQL, false, true, {}, QString(), QStringLiteral("admin"),
                                     QStringLiteral("s3cret"), false),
              0)
        << db.LastDBError.toStdString();
    EXPECT_TRUE(db.IsFirstUser);
    const TDBParams &p = fLog->LastParams;
    EXPECT_EQ(p.Value(QStringLiteral("Server")), QStringLiteral("srv01"));
    EXPECT_EQ(p.Value(QStringLiteral("Database")), QStringLiteral("Phrases"));
    EXPECT_EQ(p.Value(QStringLiteral("Encrypt")), QStringLiteral("no"));
    EXPECT_EQ(p.Value(QStringLiteral("LoginTimeout")), QStringLiteral("3"));

    ASSERT_NE(Find(QStringLiteral("SET LOCK_TIMEOUT 200")), nullptr);
    ASSERT_NE(Find(QStringLiteral("SET DATEFORMAT ymd")), nullptr);
    ASSERT_NE(Find(QStringLiteral("SELECT SERVERPROPERTY('EngineEdition')")), nullptr);
    EXPECT_NE(Find(QStringLiteral("SELECT TOP 1 id FROM data")), nullptr);

    const TRecorded *user = Find(QStringLiteral("INSERT INTO users"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Sql, QStringLiteral("INSERT INTO users (\"value\") OUTPUT INSERTED.uid VALUES(?)"));
    ASSERT_EQ(user->Params.size(), 1u);
    EXPECT_EQ(user->Params[0].toString(), QStringLiteral("o'brien"));

    const TRecorded *data = Find(QStringLiteral("INSERT INTO data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Sql, QStringLiteral("INSERT INTO data (editlid, id, pid, owner, lastmoduser, datatype, pos, "
                                        "\"desc\") VALUES(1, ?, ?, ?, ?, ?, ?, ?)"));
    EXPECT_EQ(data->Params[2].toLongLong(), 7);
    EXPECT_EQ(data->Params[4].toLongLong(), 2);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO files (id) VALUES (?)")), nullptr);
    EXPECT_NE(Find(QStringLiteral("SELECT TOP 1 * FROM datausers WHERE uid = ? AND id = ?")), nullptr);
    EXPECT_NE(Find(QStringLiteral("UPDATE files SET filetype = 0, localpath = ?")), nullptr);
    // No value ever stands in the statement text.
    for (const auto &s : fLog->Statements)
        EXPECT_FALSE(s.Sql.contains(QLatin1String("brien"), Qt::CaseInsensitive)) << s.Sql.toStdString();
}

TEST_F(MSSQLStatements, RowHelpersUseTheServersDialect)
{
    TAnyDBData db;
    db.Database.Params().Add(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
    db.Database.Open();
    EXPECT_EQ(AddItemTag(db.Query, QStringLiteral("Tag"), 2, QStringLiteral("ID-1")), 7);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO tags (name) OUTPUT INSERTED.tid VALUES(?)")), nullptr);
    EXPECT_EQ(AddLevel(db.Query), 8);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO levels (\"desc\", hk) OUTPUT INSERTED.lid VALUES(?, ?)")), nullptr);
    EXPECT_EQ(DeleteDataItems(db.Query, QStringLiteral("pid = :p"), 1, 0, dtMSSQL, {{QStringLiteral("p"), 5}}),
              drDone);
    const TRecorded *del = Find(QStringLiteral("DELETE FROM data"));
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->Sql, QStringLiteral("DELETE FROM data WHERE pid = ?"));
    fLog->Statements.clear();
    EXPECT_EQ(GetVariableIdOrInsert(db.Query, QStringLiteral("v"), false), 9);
    EXPECT_EQ(fLog->Statements.front().Sql, QStringLiteral("SELECT TOP 1 vid FROM variables WHERE name = ?"));
}

TEST(MSSQLClient, ClosedPortIsNotReachable)
{
    TAnyDBData db;
    EXPECT_FALSE(db.CheckDatabaseConnection(QStringLiteral("127.0.0.1,1:Phrases"), QString(), false, dtMSSQL));
    EXPECT_FALSE(db.CheckMSServerConnection(QStringLiteral("127.0.0.1,1")));
    EXPECT_EQ(db.OpenPhrasesDatabase(QStringLiteral("127.0.0.1,1:Phrases"), QString(), QString(), false, dtMSSQL,
                                     false, true, {}, QString(), QStringLiteral("u"), QStringLiteral("p"), false),
              2);
    EXPECT_FALSE(db.LastDBError.contains(QLatin1String("PWD")));
}

} // namespace
