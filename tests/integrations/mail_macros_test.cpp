// The mail macro through each mail method, against the loopback SMTP and IMAP
// servers, a recording compose-window tool and a recording link opener.
#include "integrations/mail_accounts.h"
#include "integrations/mail_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_table.h"
#include "mail_profile.h"
#include "platform/desktop/launcher.h"
#include "support/program_run.h"
#include "tools/mail_sink.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class MailMacro : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(fSmtp.Port(), 0);
        ASSERT_GT(fImap.Port(), 0);
        qputenv("HOME", QFile::encodeName(fHome.path())); // no mail program's profile
        // The compose-window tool and the link opener write their arguments.
        for (const char *tool : {"xdg-email", "opener"}) {
            QFile script(fTools.filePath(tool));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"") +
                         QFile::encodeName(fTools.filePath(QByteArray(tool) + ".argv")) + "\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(fTools.path()) + ":" + fOldPath);
        fOldOpener = DesktopOpener();
        DesktopOpener() = fTools.filePath("opener");
        SetConfiguredMailAccounts({Account()}, "own");
        MailMacroPorts() = TMailMacroPorts();
        MailMacroPorts().MailMode = [this] { return fMode; };
        MailMacroPorts().WebMailURL = [this] { return fWebMail; };
        MailMacroPorts().UpdateStatsChars = [this](int Count) { fStats += Count; };
        MailMacroPorts().MailFailed = [this](const QString &Text) { fFailed << Text; };
        InstallMailMacros();
    }
    void TearDown() override
    {
        MailMacroPorts() = TMailMacroPorts();
        SetConfiguredMailAccounts({}, QString());
        DesktopOpener() = fOldOpener;
        qputenv("PATH", fOldPath);
        qputenv("HOME", fOldHome);
    }
    // Sends to the sink; a copy goes to the IMAP sink's "Sent".
    TMailAccount Account() const
    {
        TMailAccount a = test::SinkAccount(fSmtp.Port());
        a.Key = "own";
        a.ImapHost = "127.0.0.1";
        a.ImapPort = fImap.Port();
        a.ImapSecurity = TMailSecurity::None;
        a.ImapUser = "ann";
        a.ImapPassword = "imap-word";
        return a;
    }
    // What the tool was started with; empty while it has not run.
    QStringList Argv(const char *Tool) const
    {
        QFile f(fTools.filePath(QByteArray(Tool) + ".argv"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> a = f.readAll().split('\0');
        a.removeLast();
        QStringList r;
        for (const QByteArray &x : a)
            r << QString::fromUtf8(x);
        return r;
    }
    // Waits, with the event loop running, until Cond holds.
    static bool Eventually(const std::function<bool()> &Cond)
    {
        return test::WaitFor([&] {
            QCoreApplication::processEvents();
            return Cond();
        });
    }
    static bool Run(const QString &Params)
    {
        return ExecuteMacro(QStringLiteral("mail ") + Params);
    }

    test::TMailSink fSmtp;
    test::TImapSink fImap{"ann", "imap-word"};
    QTemporaryDir fHome, fTools;
    QByteArray fOldHome = qgetenv("HOME"), fOldPath = qgetenv("PATH");
    QString fOldOpener, fWebMail;
    int fMode = 1, fStats = 0;
    QStringList fFailed;
};

} // namespace

TEST_F(MailMacro, TheThreadKeepsTheWrittenOrderAndSkipsMissingFiles)
{
    const QString present = fTools.filePath("offer.txt");
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("offer");
    f.close();
    TMAPIThread compose("", "a@example.org;b@example.org, c@example.org", "d@example.org", "",
                        "Offer", "Line 1\r\nLine 2", fTools.filePath("missing.pdf") + "|" + present,
                        false, false);
    ASSERT_TRUE(compose.wait(30000));
    // The blank after the comma stays at the start of the third address.
    EXPECT_EQ(Argv("xdg-email"), QStringList({"--subject", "Offer", "--body", "Line 1\r\nLine 2",
                                              "--cc", "d@example.org", "--attach", present,
                                              "a@example.org", "b@example.org", " c@example.org"}));

    TMAPIThread send("", "bob@example.org", "", "", "At once", "Body", present, true, false);
    ASSERT_TRUE(send.wait(30000));
    ASSERT_EQ(fSmtp.Mails().size(), 1);
    EXPECT_EQ(fSmtp.Mails()[0].Recipients, QList<QByteArray>({"<bob@example.org>"}));
    EXPECT_TRUE(fSmtp.Mails()[0].Data.contains("Subject: At once"));
    EXPECT_TRUE(fSmtp.Mails()[0].Data.contains(QByteArray("offer").toBase64()));

    // A mail that cannot go out is told, not lost in silence.
    SetConfiguredMailAccounts({}, QString());
    TMAPIThread none("", "bob@example.org", "", "", "Nowhere", "", "", true, false);
    ASSERT_TRUE(none.wait(30000));
    EXPECT_TRUE(Eventually([this] { return !fFailed.isEmpty(); }));
    ASSERT_EQ(fFailed.size(), 1);
    EXPECT_TRUE(fFailed[0].startsWith("Error sending mail: No mail account"))
        << fFailed[0].toStdString();
}

TEST_F(MailMacro, ParametersAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char *Params;
        int Error;
        const char *Detail;
    } cases[] = {
        {"", kMacroErrEmptyParam, ""},
        {"   ", kMacroErrEmptyParam, ""},
        {"-to bob@example.org -attach /no/such/file.pdf -send", kMacroErrFileNotFound,
         "/no/such/file.pdf"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(Run(c.Params)) << c.Params;
        EXPECT_EQ(MacroError, c.Error) << c.Params;
        EXPECT_EQ(MacroErrorDetail, c.Detail) << c.Params;
    }
    EXPECT_TRUE(fSmtp.Mails().isEmpty());
    EXPECT_EQ(fStats, 0);
}

TEST_F(MailMacro, TheQuickMailerComposesOrSendsAtOnce)
{
    EXPECT_TRUE(
        ExecuteMacro("email -to bob@example.org, carl@example.org -cc dora@example.org -subject Hi "
                     "-body Dear Bob -from ann@example.org"));
    EXPECT_EQ(MacroError, 0);
    EXPECT_TRUE(Eventually([this] { return !Argv("xdg-email").isEmpty(); }));
    EXPECT_EQ(Argv("xdg-email"),
              QStringList({"--subject", "Hi", "--body", "Dear Bob", "--cc", "dora@example.org",
                           "bob@example.org", " carl@example.org"}));
    EXPECT_EQ(fStats, QString("bob@example.org, carl@example.orgHiDear Bob").size());

    EXPECT_TRUE(
        Run("-to bob@example.org -bcc eve@example.org -subject Sent at once -body Text -send"));
    ASSERT_TRUE(Eventually([this] { return fSmtp.Mails().size() == 1; }));
    EXPECT_EQ(fSmtp.Mails()[0].Recipients,
              QList<QByteArray>({"<bob@example.org>", "<eve@example.org>"}));
    EXPECT_TRUE(fSmtp.Mails()[0].Data.contains("Subject: Sent at once"));
    EXPECT_FALSE(fSmtp.Mails()[0].Data.contains("eve@")); // blind copies only in the envelope
    EXPECT_TRUE(fImap.Folder("Sent").isEmpty());          // the quick mailer keeps no copy
}

TEST_F(MailMacro, TheMailProgramsOutboxSendsAndKeepsACopy)
{
    fMode = 2;
    const QString file = fTools.filePath("terms.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("terms");
    f.close();
    ASSERT_TRUE(Run(
        "-to bob@example.org, carl@example.org -cc dora@example.org -subject Terms -body See them "
        "-attach " +
        file + " -send"))
        << MacroError;
    EXPECT_EQ(MacroError, 0);
    ASSERT_EQ(fSmtp.Mails().size(), 1); // sent before the macro returns
    EXPECT_EQ(fSmtp.Mails()[0].Recipients,
              QList<QByteArray>({"<bob@example.org>", "<carl@example.org>", "<dora@example.org>"}));
    const QList<test::TImapMessage> copies = fImap.Folder("Sent");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].Data.contains("Subject: Terms"));
    EXPECT_TRUE(copies[0].Data.contains(QByteArray("terms").toBase64()));

    // -html takes the same route in every mode; the body goes out as HTML.
    fMode = 1;
    ASSERT_TRUE(Run("-to bob@example.org -subject Html -body <p>Hi</p> -html -send"));
    ASSERT_EQ(fSmtp.Mails().size(), 2);
    EXPECT_TRUE(fSmtp.Mails()[1].Data.contains("text/html"));
    EXPECT_EQ(fImap.Folder("Sent").size(), 2);

    // Without -send the compose window shows it.
    fMode = 2;
    ASSERT_TRUE(Run("-to bob@example.org -subject Look first"));
    EXPECT_EQ(MacroError, 0);
    EXPECT_TRUE(Eventually([this] { return !Argv("xdg-email").isEmpty(); }));
    EXPECT_EQ(Argv("xdg-email"), QStringList({"--subject", "Look first", "bob@example.org"}));
    EXPECT_EQ(fSmtp.Mails().size(), 2);

    // A server that refuses the login fails the macro; no account, no route.
    TMailAccount wrong = Account();
    wrong.ImapPassword = "guessed";
    SetConfiguredMailAccounts({wrong}, "own");
    EXPECT_FALSE(Run("-to bob@example.org -subject Refused -send"));
    EXPECT_EQ(MacroError, kMacroErrUnknown);
    SetConfiguredMailAccounts({}, QString());
    EXPECT_FALSE(Run("-to bob@example.org -subject Nowhere -send"));
    EXPECT_EQ(MacroError, kMacroErrUnknown);
    EXPECT_EQ(fSmtp.Mails().size(), 2);
}

TEST_F(MailMacro, LinksCarryTheEncodedFields)
{
    const struct {
        int Mode;
        const char *Params;
        const char *Link;
    } cases[] = {
        {0, "-to bob@example.org -subject Tea & cake -body 100% \"sure\"|ok",
         "mailto:bob@example.org?subject=Tea%20%26%20cake&body=100%25%20%22sure%22%7Cok"},
        {0, "-to bob@example.org -cc carl@example.org -bcc dora@example.org",
         "mailto:bob@example.org?cc=carl@example.org&bcc=dora@example.org"},
        {0, "-to bob@example.org", "mailto:bob@example.org"},
        {3, "-to bob@example.org -subject A&B -body Hi",
         "https://webmail.example/"
         "compose?view=cm&ui=1&tf=0&to=bob@example.org&su=A%26B&body=Hi&cc=&bcc=&fs=1"},
    };
    fWebMail = "https://webmail.example/compose";
    for (const auto &c : cases) {
        fMode = c.Mode;
        QFile::remove(fTools.filePath("opener.argv"));
        ASSERT_TRUE(Run(c.Params)) << c.Params;
        EXPECT_TRUE(Eventually([this] { return !Argv("opener").isEmpty(); })) << c.Params;
        EXPECT_EQ(Argv("opener"), QStringList({c.Link})) << c.Params;
    }
    EXPECT_EQ(EncodeMailUrlText("a&b\r\nc\nd", true), "a&b%0Dc%0Ad");
    // No web mail service set: nothing is opened.
    fWebMail.clear();
    fMode = 3;
    QFile::remove(fTools.filePath("opener.argv"));
    EXPECT_FALSE(Run("-to bob@example.org"));
    EXPECT_EQ(MacroError, kMacroErrUnknown);
    EXPECT_TRUE(Argv("opener").isEmpty());
}
