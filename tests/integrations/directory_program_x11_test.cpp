// The real program and the directory sign-in. A new user's program signs in
// to nothing and opens no browser. With a sign-in an older config.xml holds
// (a stored code, scrambled), it exchanges the code at the local identity
// platform without a browser, fetches the user data from the local directory
// service, and from then on the phrase files' user is the directory user; the
// sign-in has moved from config.xml into the Secret Service. A user who
// clicks the account button signs in through the browser and then sees
// their name on it.
#include "directory_servers.h"

#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/text_encoding.h"
#include "foundation/text_numbers.h"
#include "foundation/xml_config_file.h"
#include "platform/desktop/secret_store.h"
#include "shell_e2e/program_window.h"
#include "support/program_run.h"
#include "support/screen_grab.h"
#include "support/secret_service.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString Scrambled(const QString &V)
{
    return Base64EncodeStr(ScrambleStr(V, QStringLiteral("Wq8_vLe3k!Rz7@")));
}

QString FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A sign-in an earlier test left in the shared Secret Service would make a
// new user's program sign in to the real service.
void ForgetSignIn(const QString &Config)
{
    TSecretStore store(QFileInfo(Config).absolutePath() + QStringLiteral("/secrets"),
                       QStringLiteral("AzureAD"));
    for (const char *k : {"AuthCode", "AccToken", "RefreshToken", "UsrID", "UsrName",
                          "UsrDisplayName", "UsrGroups"})
        store.Clear(QLatin1String(k));
}

// The next start's log is the only one.
void ForgetLog(TProgramRun &Run)
{
    QDir(Run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix"))).removeRecursively();
}

// Points the config.xml a new user's first start wrote at the local services.
void UseLocalServices(const QString &Config, const TDirectoryServers &Servers)
{
    TXMLConfigFile ini(Config, QStringLiteral("utf-8"),
                       QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
    const TDirectorySettings s = Servers.Settings();
    ini.WriteString(QStringLiteral("Directory"), QStringLiteral("ClientId"), s.ClientId);
    ini.WriteString(QStringLiteral("Directory"), QStringLiteral("IdentityURL"), s.IdentityURL);
    ini.WriteString(QStringLiteral("Directory"), QStringLiteral("GraphURL"), s.GraphURL);
    ini.WriteString(QStringLiteral("Directory"), QStringLiteral("CAFile"), s.CAFile);
    ini.WriteString(QStringLiteral("Directory"), QStringLiteral("BrowserCommand"),
                    s.BrowserCommand);
    ini.WriteInteger(QStringLiteral("Directory"), QStringLiteral("RedirectPort"), 0);
    ini.UpdateFile(false);
}

TDirectoryServers::TAnswer UserBatch(const TDirectoryServers::TRequest &R)
{
    if (R.Method == "POST" && R.Path == "/v1.0/$batch")
        return TDirectoryServers::TAnswer{
            200,
            R"({"responses":[{"id":"1","status":200,"body":{"@odata.context":"x/$metadata#users/$entity",)"
            R"("id":"u-7","displayName":"Ada Lovelace","userPrincipalName":"ada@example.org"}},)"
            R"({"id":"2","status":200,"body":{"@odata.context":"x/$metadata#groups","value":[)"
            R"({"displayName":"Engineers","securityEnabled":true}]}},)"
            R"({"id":"3","status":404,"body":{"error":{"code":"ImageNotFound"}}}]})",
            {}};
    return TDirectoryServers::TAnswer{404, "{}", {}};
}

// The last place the log gives for the account button with Caption.
QPoint AccountButtonAt(const QString &Log, const QString &Caption)
{
    const QRegularExpression re(QStringLiteral("Account button: %1 at (\\d+),(\\d+)")
                                    .arg(QRegularExpression::escape(Caption)));
    QPoint at;
    for (auto it = re.globalMatch(Log); it.hasNext();) {
        const auto m = it.next();
        at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return at;
}

class DirectorySignInProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServers.Ok());
        fServers.SetGraph(UserBatch);
        ASSERT_TRUE(fRun.Valid());
        if (!fKeyring.BusAddress().isEmpty())
            fRun.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), fKeyring.BusAddress());
        ForgetSignIn(fConfig);
    }
    void TearDown() override { ForgetSignIn(fConfig); }
    bool Start()
    {
        return fRun.Start(fProgram, {QStringLiteral("-filedebug")}) &&
               fRun.WaitLog(QStringLiteral("Application is ready"));
    }
    // A new user's first start: nothing signed in, no browser, no request;
    // it writes the config.xml, which is then pointed at the local services.
    void NewUsersFirstStart()
    {
        ASSERT_TRUE(Start()) << fRun.LogText().toStdString();
        fRun.Stop();
        EXPECT_TRUE(QFileInfo::exists(fConfig));
        EXPECT_FALSE(fRun.LogText().contains(QStringLiteral("Directory user: ")));
        EXPECT_TRUE(fServers.Requests().empty());
        EXPECT_TRUE(fServers.Opened().isEmpty());
        ForgetLog(fRun);
        UseLocalServices(fConfig, fServers);
    }

    // The Secret Service first: this process's session bus is its bus.
    TPrivateSecretService &fKeyring = TestKeyring();
    TDirectoryServers fServers;
    TProgramRun fRun;
    const QString fConfig = fRun.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    const QString fProgram = QStringLiteral(BVX_PROGRAM);
};

} // namespace

TEST_F(DirectorySignInProgram, TheAccountButtonSignsInThroughTheBrowser)
{
    NewUsersFirstStart();
    ASSERT_TRUE(Start()) << fRun.LogText().toStdString();
    // The second start opens the window, as a user does.
    ASSERT_EQ(fRun.StartAgain(fProgram, {}), 0);
    const QString window = ProgramWindow(fRun);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(WaitFor(
        [&] { return !AccountButtonAt(fRun.LogText(), QStringLiteral("Sign in")).isNull(); },
        20000))
        << fRun.LogText().toStdString();
    const QPoint at = AccountButtonAt(fRun.LogText(), QStringLiteral("Sign in"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    // The browser stand-in follows the sign-in page back to the program.
    EXPECT_TRUE(fRun.WaitLog(QStringLiteral("Account button: Ada Lovelace at "), 30000))
        << fRun.LogText().toStdString();
    EXPECT_TRUE(fRun.LogText().contains(QStringLiteral("Directory user: ada@example.org")));
    ASSERT_EQ(fServers.Opened().size(), 1);
    EXPECT_TRUE(fServers.Opened().first().contains(QStringLiteral("code_challenge_method=S256")));

    // What the user sees: the screen with the button, kept for a look.
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    QThread::msleep(500);
    const QImage screen = GrabRootWindow(dpy);
    XCloseDisplay(dpy);
    const QString shot = qEnvironmentVariable("BVX_SHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/signed_in_account_button.png");
    EXPECT_TRUE(screen.save(shot)) << shot.toStdString();
    fRun.Stop();
    const TSecretStore store(QFileInfo(fConfig).absolutePath() + QStringLiteral("/secrets"),
                             QStringLiteral("AzureAD"));
    EXPECT_EQ(store.Lookup(QStringLiteral("AccToken")).toStdString(), fServers.Token);
}

TEST_F(DirectorySignInProgram, TheAccountPopupShowsTheSignedInUserAndSignsOut)
{
    NewUsersFirstStart();
    ASSERT_TRUE(Start()) << fRun.LogText().toStdString();
    ASSERT_EQ(fRun.StartAgain(fProgram, {}), 0);
    const QString window = ProgramWindow(fRun);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(WaitFor(
        [&] { return !AccountButtonAt(fRun.LogText(), QStringLiteral("Sign in")).isNull(); },
        20000))
        << fRun.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    const auto click = [&](QPoint At) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(At.x()), QString::number(At.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    };
    click(AccountButtonAt(fRun.LogText(), QStringLiteral("Sign in")));
    ASSERT_TRUE(fRun.WaitLog(QStringLiteral("Account button: Ada Lovelace at "), 30000))
        << fRun.LogText().toStdString();
    // Signed in, the button opens the pop-up of the user (no photo: the initials).
    QThread::msleep(300);
    click(AccountButtonAt(fRun.LogText(), QStringLiteral("Ada Lovelace")));
    ASSERT_TRUE(fRun.WaitLog(
        QStringLiteral("Account pop-up: Ada Lovelace, ada@example.org, sign out at "), 10000))
        << fRun.LogText().toStdString();
    const QRegularExpression out(QStringLiteral("Account pop-up: .*, sign out at (\\d+),(\\d+)"));
    const QRegularExpressionMatch m = out.match(fRun.LogText());
    ASSERT_TRUE(m.hasMatch());
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    QThread::msleep(500);
    const QImage screen = GrabRootWindow(dpy);
    XCloseDisplay(dpy);
    EXPECT_TRUE(screen.save(qEnvironmentVariable("BVX_SHOT_DIR", QDir::tempPath()) +
                            QStringLiteral("/account_popup.png")));
    // "Sign out": the button asks for a sign-in again.
    Xdotool({QStringLiteral("mousemove"), m.captured(1), m.captured(2), QStringLiteral("click"),
             QStringLiteral("1")});
    EXPECT_TRUE(fRun.WaitLog(QStringLiteral("Signed out of the directory"), 10000))
        << fRun.LogText().toStdString();
    const qsizetype signedOut =
        fRun.LogText().indexOf(QStringLiteral("Signed out of the directory"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return fRun.LogText().indexOf(QStringLiteral("Account button: Sign in at "),
                                          signedOut) >= 0;
        },
        10000));
    fRun.Stop();
}

TEST_F(DirectorySignInProgram, AStoredSignInMakesTheDirectoryUserThePhraseFilesUser)
{
    fServers.BrowserOnlyRecords();
    NewUsersFirstStart();
    // A sign-in in the older form of config.xml.
    {
        TXMLConfigFile ini(fConfig, QStringLiteral("utf-8"),
                           QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("AuthCode"),
                        Scrambled(QString::fromStdString(fServers.StoredCode)));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("AccToken"),
                        Scrambled(QString()));
        ini.WriteBool(QStringLiteral("AzureAD"), QStringLiteral("Authorized"), true);
        ini.UpdateFile(false);
    }
    ASSERT_TRUE(Start()) << fRun.LogText().toStdString();
    EXPECT_TRUE(fRun.WaitLog(QStringLiteral("Directory user: ada@example.org"), 30000))
        << fRun.LogText().toStdString();
    fRun.Stop();
    EXPECT_TRUE(fServers.Opened().isEmpty()); // the stored code needed no browser
    ASSERT_EQ(fServers.Requests("/common/oauth2/v2.0/token").size(), 1u);
    EXPECT_EQ(TDirectoryServers::Param(fServers.Requests("/common/oauth2/v2.0/token")[0], "code"),
              fServers.StoredCode);

    // Saved at the end: nothing secret left in config.xml, nothing in the log.
    const QString text = FileText(fConfig);
    for (const char *key : {"AuthCode", "AccToken", "RefreshToken", "UsrName"})
        EXPECT_FALSE(text.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(text.contains(QStringLiteral("UsrInfoDT")));
    const QString log = fRun.LogText();
    EXPECT_FALSE(log.contains(QString::fromStdString(fServers.Token)));
    EXPECT_FALSE(log.contains(QString::fromStdString(fServers.Refresh())));
    EXPECT_FALSE(log.contains(QString::fromStdString(fServers.StoredCode)));
    EXPECT_FALSE(log.contains(QStringLiteral("client-secret-value")));
    const TSecretStore store(QFileInfo(fConfig).absolutePath() + QStringLiteral("/secrets"),
                             QStringLiteral("AzureAD"));
    EXPECT_EQ(store.UsesSecretService(), fKeyring.Running());
    EXPECT_EQ(store.Lookup(QStringLiteral("AccToken")).toStdString(), fServers.Token);
    EXPECT_EQ(store.Lookup(QStringLiteral("UsrName")), QStringLiteral("ada@example.org"));
    if (!fKeyring.Running())
        EXPECT_TRUE(log.contains(QStringLiteral("No Secret Service on the session bus")));
    else
        EXPECT_FALSE(
            QFileInfo::exists(QFileInfo(fConfig).absolutePath() + QStringLiteral("/secrets")));
}
