// The user's mail accounts: the program's own setting (passwords moved to
// the secret store), the mail program's profile, and a login against the
// loopback server with the stored password.
#include "integrations/mail_accounts.h"
#include "integrations/quick_mail.h"
#include "mail_profile.h"
#include "mainwindow/window_home.h"
#include "platform/desktop/secret_store.h"
#include "tools/mail_sink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace bvx;

namespace
{

// Follows mail accounts from stored XML to a mail sent with the right login.
// TakeMailAccountPasswords first strips the passwords out of the setting, ParseMailAccounts then
// reads what is left, and UserMailAccounts joins these accounts with those of the mail program's
// profile and fills in passwords from the secret store. The last test does the same through two
// starts of the window. The configured accounts, the secret store and HOME belong to the whole
// process, so the tests that change them put them back at the end.
const char *kSetting =
    R"(<accounts default="home">)"
    R"(<account key="work" email="ann@work.example" name="Ann W" smtp="smtp.work.example" port="465")"
    R"( security="tls" user="ann" password="s3cret&amp;1" imap="imap.work.example" imapport="993")"
    R"( imappassword="imap-pass" sent="Gesendet"/>)"
    R"(<account key="home" email="ann@home.example" smtp="127.0.0.1" security="none"/>)"
    R"(<account key="broken"/>)"
    R"(</accounts>)";

void WriteFile(const QString &Name, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile f(Name);
    // A fatal gtest check needs a function that returns void, and it leaves only this helper: the
    // calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
}

// HOME points into a private folder while a test runs.
struct THomeFolder {
    QTemporaryDir Dir;
    // Members are initialised before the constructor's body runs, so this holds the value from
    // before HOME is changed.
    QByteArray Old = qgetenv("HOME");
    THomeFolder() { qputenv("HOME", QFile::encodeName(Dir.path())); }
    ~THomeFolder() { qputenv("HOME", Old); }
};

// The mail program's profile: one IMAP account with its identity.
void WriteProfile(const QString &Home)
{
    // IsRelative=1 makes Path relative to the folder of this ini file, which is why prefs.js is
    // written to abc.default beside it.
    WriteFile(Home + "/.thunderbird/profiles.ini",
              "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\nDefault=1\n");
    // The entries form a chain: account1 names identity id1 and server1, and id1 names smtp1. The
    // SMTP server and the sent folder are thus found through the identity, the IMAP server through
    // the account.
    WriteFile(Home + "/.thunderbird/abc.default/prefs.js",
              R"(user_pref("mail.accountmanager.accounts", "account1");
user_pref("mail.accountmanager.defaultaccount", "account1");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.identity.id1.useremail", "bob@example.org");
user_pref("mail.identity.id1.smtpServer", "smtp1");
user_pref("mail.identity.id1.fcc_folder", "imap://bob%40example.org@imap.example.org/Sent%20Items");
user_pref("mail.server.server1.type", "imap");
user_pref("mail.server.server1.hostname", "imap.example.org");
user_pref("mail.server.server1.port", 143);
user_pref("mail.server.server1.socketType", 2);
user_pref("mail.server.server1.userName", "bob@example.org");
user_pref("mail.smtpserver.smtp1.hostname", "smtp.example.org");
user_pref("mail.smtpserver.smtp1.username", "bob");
)");
}

} // namespace

TEST(MailAccounts, TheSettingsAccountsAndTheirPasswords)
{
    QString xml = kSetting, def;
    // Changes xml in place and returns pairs of secret name and password. The caller has to keep
    // the pairs, since the passwords are gone from the setting afterwards.
    const QList<TFoundMailPassword> found = TakeMailAccountPasswords(xml);
    ASSERT_EQ(found.size(), 2);
    // The name is built from protocol, user and host, and the XML escape &amp; has become a plain
    // &.
    EXPECT_EQ(found[0], TFoundMailPassword("smtp:ann@smtp.work.example", "s3cret&1"));
    // The setting has no separate IMAP user, so the SMTP user ann stands in the name; ImapLogin
    // below falls back the same way.
    EXPECT_EQ(found[1], TFoundMailPassword("imap:ann@imap.work.example", "imap-pass"));
    // This covers the attribute imappassword too, as the word is part of its name.
    EXPECT_FALSE(xml.contains("password")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("s3cret"));
    EXPECT_TRUE(TakeMailAccountPasswords(xml).isEmpty()); // nothing left to move

    const std::vector<TMailAccount> a = ParseMailAccounts(xml, &def);
    ASSERT_EQ(a.size(), 2u); // an account without an address is none
    EXPECT_EQ(def, "home");
    EXPECT_EQ(a[0].Key, "work");
    EXPECT_EQ(a[0].Email, "ann@work.example");
    EXPECT_EQ(a[0].Name, "Ann W");
    EXPECT_EQ(a[0].Host, "smtp.work.example");
    EXPECT_EQ(a[0].Port, 465);
    EXPECT_EQ(a[0].Security, TMailSecurity::Tls);
    EXPECT_EQ(a[0].User, "ann");
    EXPECT_TRUE(a[0].Password.isEmpty());
    EXPECT_EQ(a[0].ImapHost, "imap.work.example");
    EXPECT_EQ(a[0].ImapPort, 993);
    EXPECT_EQ(a[0].ImapLogin(), "ann");
    EXPECT_EQ(a[0].SentFolder, "Gesendet");
    EXPECT_EQ(a[1].Security, TMailSecurity::None);
    // The home account names no sent folder and gets this default.
    EXPECT_EQ(a[1].SentFolder, "Sent");

    // An empty text, a cut one and one with a foreign root give no accounts and no passwords, and
    // the text must come back unchanged, so a setting that cannot be read is not destroyed.
    for (const char *bad : {"", "<accounts", "<other><account email=\"x@y\"/></other>"}) {
        QString b = bad;
        EXPECT_TRUE(ParseMailAccounts(b, &def).empty()) << bad;
        EXPECT_TRUE(TakeMailAccountPasswords(b).isEmpty()) << bad;
        EXPECT_EQ(b, QString(bad));
    }
}

TEST(MailAccounts, TheSettingsAccountsComeBeforeTheProfilesWithStoredPasswords)
{
    // Declared first and so destroyed last: the store's folder lies inside it.
    THomeFolder home;
    WriteProfile(home.Dir.path());
    auto store = std::make_shared<TSecretStore>(home.Dir.filePath("secrets"), "Mail");
    ASSERT_TRUE(store->Store("smtp:bob@smtp.example.org", "bob-smtp"));
    // The user name itself contains an @, so the secret's name has two; the host is what follows
    // the last one.
    ASSERT_TRUE(store->Store("imap:bob@example.org@imap.example.org", "bob-imap"));
    SetMailSecretStore(store);
    QString xml = kSetting, def;
    // The returned passwords are dropped on purpose. Nothing is put into the store for ann, hence
    // the empty password expected below.
    TakeMailAccountPasswords(xml);
    SetConfiguredMailAccounts(ParseMailAccounts(xml, &def), def);
    std::vector<TMailAccount> a = UserMailAccounts(&def);
    // Two accounts from the setting come first, then the one from the profile at index 2, whose
    // key is that of its identity.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(def, "home");
    EXPECT_EQ(a[2].Key, "id1");
    EXPECT_EQ(a[2].Password, "bob-smtp");
    EXPECT_EQ(a[2].ImapHost, "imap.example.org");
    EXPECT_EQ(a[2].ImapPort, 143);
    EXPECT_EQ(a[2].ImapSecurity, TMailSecurity::StartTls);
    EXPECT_EQ(a[2].ImapLogin(), "bob@example.org");
    EXPECT_EQ(a[2].ImapPassword, "bob-imap");
    // The last part of the profile's folder address, Sent%20Items, decoded.
    EXPECT_EQ(a[2].SentFolder, "Sent Items");
    EXPECT_TRUE(a[0].Password.isEmpty()); // none stored for it

    // A default the setting does not have: the mail program's.
    SetConfiguredMailAccounts(ParseMailAccounts(xml), "gone");
    a = UserMailAccounts(&def);
    // "gone" matches no account, so the choice falls to the identity of the profile's default
    // account.
    EXPECT_EQ(def, "id1");
    TAFQuickMail m;
    // A new mailer starts with the user's accounts without being given them.
    EXPECT_EQ(m.DefaultEmail(), "bob@example.org");
    SetConfiguredMailAccounts({}, QString());
    SetMailSecretStore(nullptr);
}

TEST(MailAccounts, ALoginUsesTheStoredPassword)
{
    struct TCase {
        const char *Name;
        QString Password;
        bool Sent;
        const char *Error;
    };
    const TCase cases[] = {
        {"right password", "pa ss:wörd", true, ""},
        {"wrong password", "guessed", false, "Login denied"},
        {"none stored", "", false, "No password stored for ann on 127.0.0.1"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The password has a blank, a colon and a letter outside ASCII, so each must survive the
        // login's encoding. A sink for each case lets the counts start at zero.
        test::TMailSink sink("ann", QByteArray("pa ss:wörd"));
        TMailAccount a = test::SinkAccount(sink.Port());
        a.User = "ann";
        a.Password = c.Password;
        TAFQuickMail m;
        // The account is handed over with its password, so this test needs neither the setting nor
        // the secret store.
        m.SetAccounts({a}, "sink");
        m.ToEmail = {"bob@example.org"};
        m.Subject = "Hello";
        m.TextToSend = {"Hi"};
        EXPECT_EQ(m.Execute(), c.Sent) << m.LastError().toStdString();
        EXPECT_EQ(sink.Mails().size(), c.Sent ? 1 : 0);
        if (!c.Sent) {
            EXPECT_TRUE(m.LastError().contains(c.Error)) << m.LastError().toStdString();
            // Each text contains the empty string, so the check would fail for the case without a
            // password.
            if (!c.Password.isEmpty()) {
                EXPECT_FALSE(m.LastError().contains(c.Password));
            }
        }
        if (!c.Password.isEmpty()) {
            // value(0) gives an empty entry when no login arrived, so the comparison fails instead
            // of reading past the list. The wrong password must arrive as well: it is the server
            // that refuses it.
            EXPECT_EQ(sink.Logins().value(0), "ann:" + c.Password.toUtf8());
        } else
            EXPECT_TRUE(sink.Logins().isEmpty()); // no login with an empty password
    }
}

// The program with a new user's settings and one mail account written into
// config.xml by hand, password and all.
TEST(MailAccounts, TheProgramMovesThePasswordAndSendsWithIt)
{
    // The private HOME keeps a real mail profile of the person running the test out of the account
    // list.
    THomeFolder home;
    test::TWindowHome w;
    ASSERT_TRUE(w.Prepare());
    test::TMailSink sink("ann", "letmein");
    const QString config = w.Home.path() + "/XDG_CONFIG_HOME/Brevantix/config.xml";
    // First start: the program writes a new user's settings.
    w.StartWindow().reset();
    ASSERT_TRUE(QFile::exists(config));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    // The same QFile is opened again at the end, which fails on a file still open.
    f.close();
    // Built at run time because the sink's port is known only now.
    const QByteArray account =
        "<MailAccounts><accounts default=\"own\"><account key=\"own\" email=\"ann@example.org\""
        " smtp=\"127.0.0.1\" port=\"" + QByteArray::number(sink.Port()) +
        "\" security=\"none\" user=\"ann\" password=\"letmein\"/></accounts></MailAccounts>";
    // The replace below would silently do nothing if the empty element were not there, and the
    // test would fail much later with a less clear message.
    ASSERT_TRUE(text.contains("<MailAccounts/>")) << text.toStdString(); // a new user's: empty
    text.replace("<MailAccounts/>", account);
    WriteFile(config, text);

    std::unique_ptr<TqozMWnd4> wnd = w.StartWindow();
    EXPECT_FALSE(wnd->Settings().Str("Mail", "MailAccounts").contains("letmein"));
    // Stops the test on a null store, which the next line would follow.
    ASSERT_TRUE(MailSecretStore());
    EXPECT_EQ(MailSecretStore()->Lookup("smtp:ann@127.0.0.1"), "letmein");
    TAFQuickMail m;
    ASSERT_EQ(m.DefaultEmail(), "ann@example.org");
    m.ToEmail = {"bob@example.org"};
    m.Subject = "From the program";
    m.TextToSend = {"Sent with the stored login."};
    ASSERT_TRUE(m.Execute()) << m.LastError().toStdString();
    ASSERT_EQ(sink.Mails().size(), 1);
    EXPECT_TRUE(sink.Mails()[0].Data.contains("Subject: From the program"));
    wnd->SaveSettings(QString(), true);
    // Settings are saved and the window is gone before the file is read, so the check sees the
    // final state on disk.
    wnd.reset();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    text = f.readAll();
    EXPECT_TRUE(text.contains("ann@example.org")) << text.toStdString();
    EXPECT_FALSE(text.contains("letmein"));
    // The password must not have reached the log either.
    EXPECT_FALSE(Log.LogStrings().join('\n').contains("letmein"));
    Log.SetActive(false);
    // Nothing of this test is left in a shared Secret Service.
    EXPECT_TRUE(MailSecretStore()->Clear("smtp:ann@127.0.0.1"));
    SetConfiguredMailAccounts({}, QString());
    SetMailSecretStore(nullptr);
}
