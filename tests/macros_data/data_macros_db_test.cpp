// The sql macro on the private MariaDB server (rows, bound values, the
// password window) and adldap on the private directory server.
#include "database/outside_sql.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bvx;

namespace
{

QString EnvOr(const char *Name)
{
    const char *v = std::getenv(Name);
    return v ? QString::fromUtf8(v) : QString();
}

// The client library reads its LDAP* environment once, before the first call.
const bool kDirectoryConfigured = [] {
    const char *uri = std::getenv("BVX_TEST_LDAPURI");
    const char *base = std::getenv("BVX_TEST_LDAPBASE");
    if (!uri || !*uri || !base)
        return false;
    setenv("LDAPURI", uri, 1);
    setenv("LDAPBASE", base, 1);
    setenv("LDAPSASL_MECH", "EXTERNAL", 1);
    return true;
}();

struct Outcome {
    bool Ok = false;
    QString Result;
    int Error = 0;
    QString Detail;
};

Outcome Exec(const QString &Text)
{
    MacroResult.clear();
    Outcome o;
    o.Ok = ExecuteMacro(Text);
    o.Result = MacroResult;
    o.Error = MacroError;
    o.Detail = MacroErrorDetail;
    return o;
}

} // namespace

TEST(DataMacrosOnServers, SqlOnMariaDBJoinsRowsBindsValuesAndAsksForThePassword)
{
    const QString host = EnvOr("BVX_TEST_MYSQL_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    InstallDataMacros();
    const QString schema = u"bvx_m"_qs + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString user = u"bvx_q"_qs + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString pwd = u"pw-of-the-macro"_qs;
    TSQL admin;
    ASSERT_TRUE(admin.Connect(u"DriverID=MySQL;Server=%1;User_Name=%2;Password=%3"_qs.arg(
        host, EnvOr("BVX_TEST_MYSQL_USER"), EnvOr("BVX_TEST_MYSQL_PASSWORD"))))
        << admin.LastError().toStdString();
    admin.Query.ExecSQL(u"CREATE DATABASE %1"_qs.arg(schema));
    admin.Query.ExecSQL(
        u"CREATE TABLE %1.t (k VARCHAR(20), a VARCHAR(20), b VARCHAR(20))"_qs.arg(schema));
    admin.Query.ExecSQL(
        u"INSERT INTO %1.t VALUES ('x','Ann','Lee'), ('y','Bob',''), ('y','Cid','Ray')"_qs.arg(
            schema));
    for (const char *h : {"localhost", "%"}) {
        admin.Query.ExecSQL(
            u"CREATE USER '%1'@'%2' IDENTIFIED BY '%3'"_qs.arg(user, QLatin1String(h), pwd));
        admin.Query.ExecSQL(
            u"GRANT SELECT ON %1.* TO '%2'@'%3'"_qs.arg(schema, user, QLatin1String(h)));
    }
    const QString con = u"DriverID=MySQL;Server=%1;Database=%2;User_Name=%3;Password=%4"_qs.arg(
        host, schema, user, pwd);

    const Outcome rows =
        Exec(u"sql -query SELECT a, b FROM t WHERE k='y' ORDER BY a -connectionstring "_qs + con +
             u" -fieldseparator , -rowseparator |"_qs);
    ASSERT_TRUE(rows.Ok) << rows.Detail.toStdString();
    EXPECT_EQ(rows.Result, u"Bob|Cid,Ray"_qs);

    const struct Case {
        QString Value;
        QString Query;
        QString Result;
    } cases[] = {
        {u"x' OR '1'='1"_qs, u"SELECT a FROM t WHERE k='%1'"_qs, QString()},
        {u"x\\' OR 1=1 -- "_qs, u"SELECT a FROM t WHERE k='%1'"_qs, QString()},
        {u"n"_qs, u"SELECT a FROM t WHERE a LIKE 'A%1%'"_qs, u"Ann"_qs},
    };
    for (const Case &c : cases) {
        MacroState().BoundMacroValues = QStringList{c.Value};
        const Outcome o = Exec(u"sql -query "_qs + c.Query.arg(BoundValueName(0)) +
                               u" -connectionstring "_qs + con);
        MacroState().BoundMacroValues.clear();
        EXPECT_TRUE(o.Ok) << c.Query.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Value.toStdString();
    }

    // Without a password in the string the password window asks; the user
    // types it and presses Enter.
    MacroDispatchHooks().TranslateStr = [](int Id) { return u"text %1"_qs.arg(Id); };
    WindowFactory().Register<TPassDlg>([] { return std::make_unique<TPassDlg>(); });
    QString caption, prompt;
    QTimer::singleShot(200, [&] {
        auto *dlg = qobject_cast<TPassDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        caption = dlg->windowTitle();
        prompt = dlg->PassLbl->text();
        dlg->PassEdit->setText(pwd);
        dlg->accept();
    });
    const Outcome asked = Exec(
        u"sql -query SELECT a FROM t WHERE k='x' -connectionstring DriverID=MySQL;Server=%1;Database=%2;User_Name=%3"_qs
            .arg(host, schema, user));
    EXPECT_TRUE(asked.Ok) << asked.Detail.toStdString();
    EXPECT_EQ(asked.Result, u"Ann"_qs);
    EXPECT_EQ(caption, u"text 3890"_qs);
    EXPECT_EQ(prompt, u"text 3887"_qs);
    WindowFactory().Unregister<TPassDlg>();
    MacroDispatchHooks().TranslateStr = nullptr;

    // A wrong password names the server's error.
    const Outcome bad = Exec(u"sql -query SELECT 1 -connectionstring "_qs + con + u"x"_qs);
    EXPECT_FALSE(bad.Ok);
    EXPECT_FALSE(bad.Detail.isEmpty());
    EXPECT_FALSE(bad.Detail.contains(pwd)) << "the password is not shown";
    admin.Query.ExecSQL(u"DROP DATABASE %1"_qs.arg(schema));
}

TEST(DataMacrosOnServers, AdLdapReadsTheUsersAttributes)
{
    if (!kDirectoryConfigured)
        GTEST_SKIP() << "no private directory server (BVX_TEST_LDAPURI)";
    InstallDataMacros();
    const Outcome own = Exec(u"adldap cn"_qs);
    EXPECT_TRUE(own.Ok) << own.Detail.toStdString();
    EXPECT_EQ(own.Result, u"Test User"_qs);
    const Outcome group = Exec(u"adldap cn -user cn=B,ou=groups,dc=bvx,dc=test"_qs);
    EXPECT_EQ(group.Result, u"B"_qs);
    EXPECT_TRUE(Exec(u"adldap  "_qs).Ok);
    const Outcome missing = Exec(u"adldap cn -user cn=nobody,dc=bvx,dc=test"_qs);
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, kMacroErrDirectory);
}
