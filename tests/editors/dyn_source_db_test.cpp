// Data-fed folders and the source dialog's connection test on the private
// MariaDB server of the test run.
#include "editors/dyn_source_dialog.h"
#include "file_fixture.h"
#include "database/outside_sql.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"
#include "support/test_paths.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Returns a null string for each text number, so the "Error" caption expected further down is the
// dialog's own English wording and does not depend on a translation.
class EnglishTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

// Owns one throwaway database per test. Prepare() creates and fills it and the destructor drops
// it, each over its own short connection, so nothing stays open on the server between them. The
// credentials come from the environment, and a run without a host is skipped.
struct TMariaDB {
    QString host, user, password, db;
    bool Prepare()
    {
        host = EnvOr("BVX_TEST_MYSQL_HOST");
        user = EnvOr("BVX_TEST_MYSQL_USER");
        password = EnvOr("BVX_TEST_MYSQL_PASSWORD");
        if (host.isEmpty())
            return false;
        // Id128 prints 32 hex digits without braces or hyphens, so the name needs no quoting in
        // SQL. Ten digits after "bvx_dyn" give 17 characters and keep parallel runs apart. From
        // here on db is set, which is what tells the destructor that there is something to drop.
        db = QStringLiteral("bvx_dyn") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        TSQL admin;
        if (!admin.Connect(Base()))
            return false;
        admin.Query.ExecSQL(QStringLiteral("CREATE DATABASE %1").arg(db));
        admin.Query.ExecSQL(QStringLiteral("CREATE TABLE %1.words (name VARCHAR(40), body VARCHAR(200), abbr VARCHAR(20))").arg(db));
        admin.Query.ExecSQL(QStringLiteral("INSERT INTO %1.words VALUES ('Hello', 'Hello there', 'hth'), "
                                           "('Bye', 'Goodbye', 'gby')")
                                .arg(db));
        return true;
    }
    QString Base() const
    {
        return QStringLiteral("DriverID=MySQL;Server=%1;User_Name=%2;Password=%3;").arg(host, user, password);
    }
    // Runs on a skip or a failed ASSERT too, because both only return from the test body. An empty
    // db means Prepare() stopped before choosing a name.
    ~TMariaDB()
    {
        if (db.isEmpty())
            return;
        TSQL admin;
        if (admin.Connect(Base()))
            admin.Query.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(db));
    }
};

} // namespace

TEST(DynFolderMariaDB, QueryRowsBecomePhrasesAndErrorsHideThePassword)
{
    TMariaDB server;
    if (!server.Prepare())
        GTEST_SKIP() << "no MariaDB test server";
    FileFixture fx;
    RegisterDynamicFolderKind();
    TQozFile *file = fx.NewFile();
    auto *d = dynamic_cast<TQozDynamicFolder *>(
        file->InsertNew(file->LastChild(), dtDynamicFolder, QStringLiteral("Words"), QString(), false));
    ASSERT_TRUE(d);
    d->SetConnectionString(server.Base() + QStringLiteral("Database=") + server.db);
    d->SetQueryString(QStringLiteral("SELECT name, body, abbr FROM words ORDER BY name DESC"));
    // NAME is written in capitals while the query returns "name", and the description still
    // arrives as "Hello": the column is found whatever its case.
    d->SetFieldDefinitions(QStringLiteral("Description=NAME|Text=body|Autotext=abbr"));
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded) << d->LastLoadError().toStdString();
    ASSERT_EQ(d->Count(), 2);
    auto *first = static_cast<TQozPhrase *>(d->FirstChild());
    EXPECT_EQ(first->Description(), QStringLiteral("Hello"));
    EXPECT_EQ(first->GetPlainText(false), QStringLiteral("Hello there"));
    EXPECT_EQ(first->FirstAutotext(), QStringLiteral("hth"));

    // Read-only: a query that writes is refused by the server.
    d->SetQueryString(QStringLiteral("DELETE FROM words"));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
    // Counts over a separate connection, so the proof that no row was deleted comes from the table
    // itself and not from the folder's own state.
    TSQL check;
    ASSERT_TRUE(check.Connect(server.Base() + QStringLiteral("Database=") + server.db));
    EXPECT_EQ(check.Fetch(QStringLiteral("SELECT COUNT(*) FROM words"), QStringLiteral(";"), QStringLiteral("|"),
                          QString(), true),
              QStringLiteral("2"));

    d->SetQueryString(QStringLiteral("SELECT nothing FROM nowhere"));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
    EXPECT_TRUE(d->LastLoadError().contains(QStringLiteral("nowhere"))) << d->LastLoadError().toStdString();
    EXPECT_FALSE(d->LastLoadError().contains(server.password));

    // A refused login must end as dfNoSource, while a failing statement over a good connection
    // gave dfReadFailed above. The error text must be present in both cases.
    d->SetConnectionString(QStringLiteral("DriverID=MySQL;Server=%1;User_Name=%2;Password=wrong-secret;Database=%3")
                               .arg(server.host, server.user, server.db));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfNoSource);
    EXPECT_FALSE(d->LastLoadError().isEmpty());
    EXPECT_FALSE(d->LastLoadError().contains(QStringLiteral("wrong-secret")));
}

TEST(DynFolderMariaDB, ConnectionTestShowsItsResult)
{
    TMariaDB server;
    if (!server.Prepare())
        GTEST_SKIP() << "no MariaDB test server";
    EnglishTexts texts;
    Services().language = &texts;
    struct Case {
        bool right;
        QString icon;
        int messages;
    };
    const Case cases[] = {{true, QStringLiteral("MISC_ICON_%s0"), 0}, {false, QStringLiteral("MISC_ICON_%s1"), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        const QString pwd = c.right ? server.password : QStringLiteral("not-the-password");
        TDynConnectionDlg dlg;
        dlg.SetConnectionString(QStringLiteral("DriverID=MySQL;Database=%1;Server=%2;User_Name=%3;Password=%4;")
                                    .arg(server.db, server.host, server.user, pwd));
        auto *f = dynamic_cast<TDynSQLAdvSettingsFrame *>(dlg.Frame());
        ASSERT_TRUE(f);
        QStringList shown;
        // Collects the message instead of opening a box. Each message adds two entries, caption
        // then text, which is why the count below is shown.size() / 2.
        f->ShowTestError = [&](const QString &Caption, const QString &Text) { shown << Caption << Text; };
        // The user clicks the button of the dialog on the screen.
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(f->TestConBtn->isEnabled());
        QTest::mouseClick(f->TestConBtn, Qt::LeftButton);
        // A quick server can answer before the click returns, so either a running test or a
        // finished one with its icon is accepted.
        ASSERT_TRUE(f->TestRunning() || !f->TestStateIcon().isEmpty());
        QElapsedTimer t;
        t.start();
        // qWait() runs the event loop, without which the result could not reach the dialog. After
        // 20 seconds the loop gives up and the icon check fails instead of the test hanging.
        while (f->TestRunning() && t.elapsed() < 20000)
            QTest::qWait(20);
        EXPECT_EQ(f->TestStateIcon(), c.icon);
        EXPECT_EQ(shown.size() / 2, c.messages);
        if (c.messages) {
            ASSERT_GE(shown.size(), 2);
            EXPECT_EQ(shown[0], QStringLiteral("Error"));
            EXPECT_FALSE(shown[1].contains(pwd));
        }
    }
}
