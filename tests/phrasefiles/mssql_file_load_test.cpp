// Loading an MS SQL Server phrase file as the server would receive it: no
// server runs here, so the file's connection records what the load sends
// (templates expanded, values as "?" parameters). The client driver comes from
// the ODBC driver list of a private configuration folder.

#include "file_fixture.h"

#include "database/any_db_data.h"
#include "foundation/sql_text.h"
#include "phrasefiles/db_file_store.h"
#include "support/recording_backend.h"
#include "support/test_paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bvx;
using namespace bvx::test;

namespace {

const QString kFileKey = QStringLiteral("0C7A1E52-3B1D-4F4B-9E5A-2D6C8B9A0F11");

// The driver list of a folder while the object lives.
class TOdbcDrivers {
public:
    explicit TOdbcDrivers(const QString &Folder)
    {
        fOldSys = std::getenv("ODBCSYSINI") ? QByteArray(std::getenv("ODBCSYSINI")) : QByteArray();
        fOldInst = std::getenv("ODBCINSTINI") ? QByteArray(std::getenv("ODBCINSTINI")) : QByteArray();
        setenv("ODBCSYSINI", Folder.toLocal8Bit().constData(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        SetForceMSSQLDriver(QString());
    }
    ~TOdbcDrivers()
    {
        auto restore = [](const char *name, const QByteArray &v) {
            if (v.isEmpty())
                unsetenv(name);
            else
                setenv(name, v.constData(), 1);
        };
        restore("ODBCSYSINI", fOldSys);
        restore("ODBCINSTINI", fOldInst);
    }

private:
    QByteArray fOldSys, fOldInst;
};

class MSSQLFileLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileServices().database = &store;
        fLog = fClient.Log;
        fLog->Answer = [this](const QString &sql, const std::vector<QVariant> &) -> std::optional<TDBResult> {
            if (sql.startsWith(QLatin1String("SELECT COUNT(*) AS TableCount")))
                return OneRow({30});
            if (sql.startsWith(QLatin1String("SELECT * FROM sys.databases")))
                return OneRow({QStringLiteral("db")});
            if (sql.startsWith(QLatin1String("SELECT oid, version FROM options")))
                return OneRow({1, PhraseDBVersionServer});
            if (sql.startsWith(QLatin1String("SELECT id FROM data WHERE datatype = 2")))
                return OneRow({kFileKey});
            return std::nullopt;
        };
    }

    TQozFile *Load()
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(QStringLiteral("01|srv01:Phrases"), ftSQL, true, false);
        return f;
    }
    // Position of the first statement starting with prefix; fails when none.
    int At(const QString &prefix) const
    {
        const int i = fLog->IndexOf(prefix);
        EXPECT_GE(i, 0) << prefix.toStdString();
        return i;
    }

    FileFixture fx;
    TDatabaseFileStore store;
    TRecordingClient fClient{dtMSSQL};
    std::shared_ptr<TRecording> fLog;
};

TEST_F(MSSQLFileLoad, WithoutAClientDriverTheFileIsBlocked)
{
    // The ODBC library keeps the first driver list it read for the whole
    // process: this case runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir empty;
            TOdbcDrivers drivers(empty.path());
            TQozFile *f = Load();
            const bool blocked = f->BlockReason() == brNoODBCDriver && !f->SQLConnected();
            // Nothing is sent.
            std::_Exit(blocked && fLog->Statements.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MSSQLFileLoad, TheLoadSendsItsStatementsInOrder)
{
    TOdbcDrivers drivers(FixturePath(QStringLiteral("odbc")));
    fx.main->UpdateUserADInfo(QStringLiteral("O'Brien"), QStringLiteral("sales,Support,sales"), QStringLiteral("corp"));
    TQozFile *f = Load();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_EQ(fLog->LastParams.Value(QStringLiteral("ODBCDriver")), QStringLiteral("ODBC Driver 17 for SQL Server"));

    // The user's workgroups fill the connection's own temporary table before
    // anything that filters by them is read.
    const int table = At(QStringLiteral("IF OBJECT_ID('tempdb..#usrworkgroups') IS NULL CREATE TABLE #usrworkgroups"));
    const auto groups = fLog->All(QStringLiteral("INSERT INTO #usrworkgroups (wid) VALUES (?)"));
    EXPECT_EQ(groups.size(), 3u) << "all users, sales, Support";
    // Then the file's own node, the levels, the file row with its password
    // switches, the tree, its tags and its permissions.
    const int fileNode = At(QStringLiteral("SELECT TOP 1 data.*"));
    const int levels = At(QStringLiteral("SELECT * FROM levels ORDER BY lid"));
    const int fileRow = At(QStringLiteral("SELECT TOP 1 * FROM files WHERE id = ?"));
    const int children = At(QStringLiteral("SELECT data.*, CASE tag WHEN 11"));
    const int tags = At(QStringLiteral("SELECT datatags.id"));
    const int permissions = At(QStringLiteral("SELECT p.id as id"));
    EXPECT_LT(table, fileNode);
    EXPECT_LT(fileNode, levels);
    EXPECT_LT(levels, fileRow);
    EXPECT_LT(fileRow, children);
    EXPECT_LT(children, tags);
    EXPECT_LT(tags, permissions);
    // The tree is read with the user's rights: the workgroups through the table.
    EXPECT_TRUE(fLog->Statements[size_t(children)].Sql.contains(QLatin1String("wid IN (SELECT wid FROM #usrworkgroups)")));
    // No value ever stands in a statement's text.
    for (const auto &s : fLog->Statements) {
        EXPECT_FALSE(s.Sql.contains(QLatin1String("brien"), Qt::CaseInsensitive)) << s.Sql.toStdString();
        EXPECT_FALSE(s.Sql.contains(QLatin1String("sales"), Qt::CaseInsensitive)) << s.Sql.toStdString();
    }
    EXPECT_EQ(std::count_if(fx.log.begin(), fx.log.end(),
                            [](const QString &l) { return l.startsWith(QLatin1String("File loaded in ")); }),
              1);
}

} // namespace
