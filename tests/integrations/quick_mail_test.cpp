/*
 * Covers the mail sender from stored accounts to the finished mail. One test parses a preferences
 * file and hands the accounts to a TAFQuickMail, which then picks the sending account and fills a
 * combo box. Two tests set accounts, recipients and text, call Execute and compare the envelope
 * and raw data that a local sink kept. The last test puts a recording script first in PATH and
 * reads back the arguments Execute passed to it. PATH belongs to the whole process, so that test
 * puts it back at its end.
 */
#include "integrations/quick_mail.h"
#include "mail_profile.h"
#include "tools/mail_sink.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The identities, not the accounts, become the entries: id1 from account1 and id2 and id3 from
// account2 give three, while account3 has no identities line and adds none. Only id1 names an
// smtpServer, which leaves the others to mail.smtp.defaultserver. The raw string keeps its
// backslashes, so the reader has to unescape the quotes around Work.
const char *kPrefs = R"(// Mozilla User Preferences
user_pref("mail.accountmanager.accounts", "account1,account2,account3");
user_pref("mail.accountmanager.defaultaccount", "account2");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account2.identities", "id2,id3");
user_pref("mail.identity.id1.fullName", "Ann \"Work\" Example");
user_pref("mail.identity.id1.useremail", "ann@work.example");
user_pref("mail.identity.id1.smtpServer", "smtp1");
user_pref("mail.identity.id2.fullName", "Ann");
user_pref("mail.identity.id2.useremail", "ann@home.example");
user_pref("mail.identity.id3.useremail", "alias@home.example");
user_pref("mail.smtp.defaultserver", "smtp2");
user_pref("mail.smtpserver.smtp1.hostname", "smtp.work.example");
user_pref("mail.smtpserver.smtp1.port", 465);
user_pref("mail.smtpserver.smtp1.try_ssl", 3);
user_pref("mail.smtpserver.smtp1.username", "ann");
user_pref("mail.smtpserver.smtp2.hostname", "smtp.home.example");
user_pref("mail.smtpserver.smtp2.try_ssl", 0);
)";

std::vector<TMailAccount> ReadFixture(QTemporaryDir &Dir, QString *DefaultKey)
{
    QFile f(Dir.filePath("prefs.js"));
    f.open(QIODevice::WriteOnly);
    f.write(kPrefs);
    // Closing flushes the buffered text; the reader opens the file again by its name.
    f.close();
    return ReadMailAccounts(f.fileName(), DefaultKey);
}

} // namespace

TEST(QuickMail, AccountsOfTheMailProgramsProfile)
{
    QTemporaryDir dir;
    QString def;
    const std::vector<TMailAccount> a = ReadFixture(dir, &def);
    ASSERT_EQ(a.size(), 3u);
    // The default is an identity key: account2 is the default account and id2 is the first of its
    // identities.
    EXPECT_EQ(def, "id2");
    EXPECT_EQ(a[0].Email, "ann@work.example");
    EXPECT_EQ(a[0].Name, "Ann \"Work\" Example");
    EXPECT_EQ(a[0].Host, "smtp.work.example");
    EXPECT_EQ(a[0].Port, 465);
    // try_ssl 3 reads as Tls here, and the 0 of smtp2 reads as None below.
    EXPECT_EQ(a[0].Security, TMailSecurity::Tls);
    EXPECT_EQ(a[0].User, "ann");
    EXPECT_EQ(a[1].Host, "smtp.home.example"); // the default server
    EXPECT_EQ(a[1].Security, TMailSecurity::None);
    EXPECT_EQ(a[2].Email, "alias@home.example");

    TAFQuickMail m;
    m.SetAccounts(a, def);
    // The accounts keep the order id1, id2, id3, so the default id2 sits at index 1.
    EXPECT_EQ(m.ComboIndex(), 1);
    EXPECT_EQ(m.DefaultEmail(), "ann@home.example");
    // Addresses match without regard to case, so this finds id1 although id2 is the default.
    m.FromEmail = "ANN@work.example";
    EXPECT_EQ(m.SendingAccount()->Key, "id1");
    m.FromEmail = "nobody@example.org"; // unknown: the default account
    EXPECT_EQ(m.SendingAccount()->Key, "id2");
    EXPECT_EQ(m.ErrorMessage(), "Error sending mail");
    m.SetErrorMessage("Kaputt");
    EXPECT_EQ(m.ErrorMessage(), "Kaputt");
    // An empty message does not blank the text but brings the built-in one back.
    m.SetErrorMessage("");
    EXPECT_EQ(m.ErrorMessage(), "Error sending mail");
    // The accounts in a combo box, the default one chosen.
    QComboBox combo;
    // Filling the box has to clear it first; otherwise the count below would be 4.
    combo.addItem("left over");
    m.SetComboAccounts(&combo);
    EXPECT_EQ(m.ComboAccounts(), &combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "ann@work.example");
    EXPECT_EQ(combo.currentText(), "ann@home.example");
    EXPECT_TRUE(MAPIAvailable(a));
}

TEST(QuickMail, SendsAtOnceToTheServer)
{
    test::TMailSink sink;
    ASSERT_GT(sink.Port(), 0);
    QTemporaryDir dir;
    QFile att(dir.filePath("offer.txt"));
    ASSERT_TRUE(att.open(QIODevice::WriteOnly));
    att.write("attached words");
    // The attachment must be complete on disk before Execute reads it.
    att.close();
    TAFQuickMail m;
    // FromEmail stays unset, so the sender checked below comes from the account.
    m.SetAccounts({test::SinkAccount(sink.Port())}, "sink");
    m.ToEmail = {"Bob <bob@example.org>"};
    m.ToCCEmail = {"carl@example.org"};
    m.ToBCCEmail = {"dora@example.org"};
    m.Subject = "Angebot für Sie";
    m.TextToSend = {"Hello Bob,", "see the offer."};
    m.FileNames = {att.fileName()};
    ASSERT_TRUE(m.Execute()) << m.LastError().toStdString();
    const QList<test::TSunkMail> got = sink.Mails();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].From, "<ann@example.org>");
    EXPECT_EQ(got[0].Recipients,
              QList<QByteArray>({"<bob@example.org>", "<carl@example.org>", "<dora@example.org>"}));
    const QByteArray d = got[0].Data;
    EXPECT_TRUE(d.contains("From: \"Ann Example\" <ann@example.org>\r\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("To: bob@example.org\r\n"));
    EXPECT_TRUE(d.contains("Cc: carl@example.org\r\n"));
    EXPECT_FALSE(d.contains("dora@")); // blind copies only in the envelope
    // The ü cannot stand in a plain header, so the subject travels as an encoded word holding the
    // base64 of its UTF-8 bytes.
    EXPECT_TRUE(
        d.contains("Subject: =?UTF-8?B?" + QByteArray("Angebot für Sie").toBase64() + "?="));
    // The two list entries are joined by CR LF. Quoted-printable may write that pair as =0D=0A, so
    // either form is accepted.
    EXPECT_TRUE(d.contains("Hello Bob,=0D=0Asee the offer.") ||
                d.contains("Hello Bob,\r\nsee the offer."));
    EXPECT_TRUE(d.contains("filename=\"offer.txt\""));
    // The 14 bytes become 20 base64 characters, short enough to stay on one line, so a plain
    // search finds them.
    EXPECT_TRUE(d.contains(QByteArray("attached words").toBase64()));
}

TEST(QuickMail, ProtectionIsRequiredUnlessTheAccountSaysOtherwise)
{
    test::TMailSink sink;
    TAFQuickMail m;
    m.SetAccounts({test::SinkAccount(sink.Port(), TMailSecurity::StartTls)}, "sink");
    m.ToEmail = {"bob@example.org"};
    m.Subject = "x";
    // An account that asks for StartTls must fail with an error here, not go on without
    // encryption, and no mail may reach the sink.
    EXPECT_FALSE(m.Execute());
    EXPECT_FALSE(m.LastError().isEmpty());
    EXPECT_TRUE(sink.Mails().isEmpty());
    // Header injection through a subject or an address does not pass.
    m.SetAccounts({test::SinkAccount(sink.Port())}, "sink");
    // Passed on unchanged, the CR LF would end the subject and start a Bcc header of its own.
    m.Subject = "Hi\r\nBcc: evil@example.org";
    // The same idea in the envelope: the bracket and line break would close the address and add a
    // second RCPT command. The sink must count one recipient.
    m.ToEmail = {"bob@example.org>\r\nRCPT TO:<evil@example.org"};
    ASSERT_TRUE(m.Execute()) << m.LastError().toStdString();
    ASSERT_EQ(sink.Mails().size(), 1);
    EXPECT_EQ(sink.Mails()[0].Recipients.size(), 1);
    EXPECT_FALSE(sink.Mails()[0].Data.contains("\r\nBcc:"));
}

TEST(QuickMail, TheComposeWindowGetsTheArgumentVector)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("argv");
    QFile script(dir.filePath("xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Ends each argument with a NUL byte, so spaces, quotes and line breaks inside an argument
    // cannot be taken for its end.
    script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$BVX_ARGV_RECORD\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes first, so the search finds this script before an installed xdg-email. The
    // child process inherits both variables.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);
    qputenv("BVX_ARGV_RECORD", QFile::encodeName(record));
    const auto argv = [&] {
        QFile f(record);
        f.open(QIODevice::ReadOnly);
        QList<QByteArray> a = f.readAll().split('\0');
        // The NUL after the last argument leaves an empty piece when splitting: "a", NUL, "b", NUL
        // gives three pieces.
        a.removeLast();
        QStringList r;
        for (const QByteArray &x : a)
            r << QString::fromUtf8(x);
        return r;
    };
    TAFQuickMail m;
    m.SetAccounts({}, QString());
    m.ShowDialog = true;
    // The last two entries would read as options, with or without the leading space, and must be
    // missing from the vector below. The second is kept as literal text, since no shell expands
    // it.
    m.ToEmail = {"bob@example.org", "$(touch pwned)", "--attach", " --attach=/etc/passwd"};
    m.ToCCEmail = {"carl@example.org"};
    m.ToBCCEmail = {"dora@example.org"};
    m.Subject = "It's \"quoted\"; rm -rf";
    m.TextToSend = {"Line 1", "Line 2"};
    m.FileNames = {"/tmp/a file.pdf"};
    ASSERT_TRUE(m.Execute()) << m.LastError().toStdString();
    EXPECT_EQ(argv(),
              QStringList({"--subject", "It's \"quoted\"; rm -rf", "--body", "Line 1\r\nLine 2",
                           "--cc", "carl@example.org", "--bcc", "dora@example.org", "--attach",
                           "/tmp/a file.pdf", "bob@example.org", "$(touch pwned)"}));
    // Without attachments there is no file list.
    m.FileNames.clear();
    ASSERT_TRUE(m.Execute());
    // The script overwrites its record on each run, so an --attach from the first run cannot
    // linger.
    EXPECT_FALSE(argv().contains("--attach"));
    // No account is given, so the script found through PATH has to be enough; this must run before
    // PATH is restored.
    EXPECT_TRUE(MAPIAvailable({}));
    m.ResetAll();
    EXPECT_TRUE(m.ToEmail.isEmpty() && m.TextToSend.isEmpty() && m.Subject.isEmpty() &&
                m.FileNames.isEmpty());
    qputenv("PATH", oldPath);
}
