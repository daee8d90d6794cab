// The mail macro in phrases typed into another application with the real
// program running on a new user's settings and a mail account of its own:
// a mail sent at once reaches the SMTP sink, one sent through the outbox
// also leaves its copy in the Sent folder of a real IMAP server, and one to
// look at first opens the compose window with its fields.
#include "e2e_program_suite.h"
#include "e2e_xdotool.h"
#include "integrations/mapi_services.h"
#include "support/screen_grab.h"
#include "tools/imap_server.h"
#include "tools/mail_sink.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The tests share one running program, one text target, one SMTP sink and one IMAP server, all
// held in static members and built once for the suite. Mails therefore pile up in the sink from
// test to test, so a test notes the count before it types and compares with that count, not with
// zero. A typical test types an abbreviation, waits for the word that follows the macro in the
// target's line, then looks at the place where the mail should have arrived.
class MailMacrosOnDisplay : public TProgramSuite<MailMacrosOnDisplay>
{
protected:
    // The order matters: both servers must exist before AccountsXml() asks for their ports, and
    // the phrase file, the settings and the PATH must be in place before the program starts.
    static void SetUpTestSuite()
    {
        fSmtp = std::make_unique<TMailSink>();
        fImap = std::make_unique<TDovecotServer>("ann", "imap-word");
        ASSERT_TRUE(fImap->Valid()) << fImap->Log().toStdString();
        fData = std::make_unique<QTemporaryDir>();
        // The compose-window tool the program finds in its PATH writes its arguments.
        QFile tool(fData->filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script writes beside itself, so the record is xdg-email.argv in the data folder. A
        // NUL ends each argument, which keeps arguments with spaces such as "Look first" in one
        // piece.
        tool.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.argv\"\n");
        // Closing flushes the script to disk; a file still open for writing can't be executed on
        // Linux.
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString attachment = fData->filePath(QStringLiteral("terms.txt"));
        QFile terms(attachment);
        ASSERT_TRUE(terms.open(QIODevice::WriteOnly));
        terms.write("the terms");
        terms.close();
        // Each phrase ends in a word of its own after the macro, so the line in the target tells
        // that the expansion went past the macro, whether or not the mail went out.
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("mail.qzp")),
            {{QStringLiteral("mqs"),
              QStringLiteral(
                  "{#mail -to bob@example.org -subject Quick note -body Hello Bob -send}sent")},
             {QStringLiteral("mob"),
              QStringLiteral("{#mail -to bob@example.org, carl@example.org -subject Kept "
                             "-body <p>Hi</p> -attach %1 -html -send}kept")
                  .arg(attachment)},
             {QStringLiteral("mqc"),
              QStringLiteral("{#mail -to bob@example.org -cc carl@example.org "
                             "-subject Look first -body Dear Bob}shown")},
             {QStringLiteral("mnr"),
              QStringLiteral("{#mail -subject Nobody to send to -send}tried")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A user who wrote an account into the settings with its passwords;
        // the program moves them to the secret store at start.
        fSession = std::make_unique<TProgramSession>(list, QString());
        ASSERT_TRUE(fSession->WriteSettings(
            QStringLiteral("<Mail><MailAccounts>%1</MailAccounts></Mail>").arg(AccountsXml()),
            list));
        // The data folder goes in front, so the script is found before an installed xdg-email.
        // This must come before Start, as a running process keeps the environment it was given.
        fSession->Env().insert(QStringLiteral("PATH"),
                               fData->path() + u':' +
                                   fSession->Env().value(QStringLiteral("PATH")));
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Main window ready")))
            << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), false);
        ASSERT_NE(fTarget->Window(), 0u);
    }
    static void TearDownTestSuite()
    {
        // The base teardown runs first, while both servers still exist.
        TProgramSuite::TearDownTestSuite();
        fImap.reset();
        fSmtp.reset();
    }
    void SetUp() override
    {
        // A fatal failure inside FocusTarget returns only from that function; the wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    static void Shot(const char *Name) { SaveScreenToShots(Name); }
    // The account: SMTP to the sink, IMAP to the private server, no TLS.
    static QString AccountsXml()
    {
        // The ports are filled in on each call, so this needs both servers alive. The same text
        // serves as the program's settings and as the account the outbox test reads back with.
        return QStringLiteral(
                   "<accounts default=\"own\"><account key=\"own\" email=\"ann@example.org\" "
                   "name=\"Ann Example\" smtp=\"127.0.0.1\" port=\"%1\" security=\"none\" "
                   "imap=\"127.0.0.1\" imapport=\"%2\" imapsecurity=\"none\" imapuser=\"ann\" "
                   "imappassword=\"imap-word\" sent=\"Sent Items\"/></accounts>")
            .arg(fSmtp->Port())
            .arg(fImap->Port());
    }
    static QString Failure() { return fSession->LogText().right(3000); }

    static inline std::unique_ptr<TMailSink> fSmtp;
    static inline std::unique_ptr<TDovecotServer> fImap;
};

} // namespace

TEST_F(MailMacrosOnDisplay, AMailSentAtOnceReachesTheServer)
{
    const qsizetype before = fSmtp->Mails().size();
    ASSERT_TRUE(TypeSeen(QStringLiteral("mqs ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("sent "))) << fTarget->Line().toStdString() << "\n"
                                                            << Failure().toStdString();
    // The word in the target doesn't prove delivery, so the sink is polled too. Without the wait,
    // last() could give an earlier test's mail or run on an empty list.
    ASSERT_TRUE(WaitFor([&] { return fSmtp->Mails().size() > before; })) << Failure().toStdString();
    const TSunkMail mail = fSmtp->Mails().last();
    EXPECT_EQ(mail.From, "<ann@example.org>");
    EXPECT_EQ(mail.Recipients, QList<QByteArray>({"<bob@example.org>"}));
    EXPECT_TRUE(mail.Data.contains("Subject: Quick note")) << mail.Data.toStdString();
    EXPECT_TRUE(mail.Data.contains("Hello Bob"));
    Shot("mail_sent_at_once.png");
    // The password the settings held never reaches the log.
    EXPECT_FALSE(fSession->LogText().contains(QStringLiteral("imap-word")));
}

TEST_F(MailMacrosOnDisplay, AMailThroughTheOutboxKeepsItsCopyInSent)
{
    const qsizetype before = fSmtp->Mails().size();
    ASSERT_TRUE(TypeSeen(QStringLiteral("mob ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("kept "))) << fTarget->Line().toStdString() << "\n"
                                                            << Failure().toStdString();
    ASSERT_TRUE(WaitFor([&] { return fSmtp->Mails().size() > before; })) << Failure().toStdString();
    const TSunkMail mail = fSmtp->Mails().last();
    // The comma-separated -to value must become two envelope recipients, in the order written.
    EXPECT_EQ(mail.Recipients, QList<QByteArray>({"<bob@example.org>", "<carl@example.org>"}));
    EXPECT_TRUE(mail.Data.contains("text/html")) << mail.Data.toStdString();

    // The server's Sent folder holds the mail with its attachment.
    QString key;
    std::vector<TMailAccount> accounts = ParseMailAccounts(AccountsXml(), &key);
    ASSERT_EQ(accounts.size(), 1u);
    TMailAccount a = accounts[0];
    a.ImapPassword = "imap-word";
    // The test reads the folder from its own process, which has an account list separate from the
    // running program's, so the account is set here first.
    TMapiConnection::SetAccountsForTests({a}, "own");
    TMapiConnection session;
    TInbox sent(session, QStringLiteral("Sent Items"));
    std::unique_ptr<TMapiMailItem> copy = sent.GetFirst();
    // The list is emptied before the next assertion, since a failed ASSERT leaves the test at once
    // and the account would stay set for later tests.
    TMapiConnection::SetAccountsForTests({}, QString());
    ASSERT_TRUE(copy) << Failure().toStdString();
    EXPECT_EQ(copy->Subject(), "Kept");
    // This has to be fatal, because the lines below take item 0.
    ASSERT_EQ(copy->Attachments().Count(), 1);
    EXPECT_EQ(copy->Attachments().Item(0)->FileName(), "terms.txt");
    EXPECT_EQ(copy->Attachments().Item(0)->Data(), "the terms");
    Shot("mail_outbox.png");
}

TEST_F(MailMacrosOnDisplay, AMailToLookAtOpensTheComposeWindow)
{
    const QString record = fData->filePath(QStringLiteral("xdg-email.argv"));
    // A record left from an earlier call would satisfy the wait below at once.
    QFile::remove(record);
    ASSERT_TRUE(TypeSeen(QStringLiteral("mqc ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("shown ")))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
    // The shell creates the file before printf fills it, so existence alone isn't enough.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record) && QFileInfo(record).size() > 0; }))
        << Failure().toStdString();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> argv = f.readAll().split('\0');
    // Since a NUL follows the last argument too, the split ends with an empty piece: "a\0b\0"
    // gives "a", "b" and "".
    argv.removeLast();
    EXPECT_EQ(argv, QList<QByteArray>({"--subject", "Look first", "--body", "Dear Bob", "--cc",
                                       "carl@example.org", "bob@example.org"}));
    Shot("mail_compose.png");
}

TEST_F(MailMacrosOnDisplay, AMailThatCannotGoOutIsToldToTheUser)
{
    // Compared again at the very end, after the message is closed, to show that no mail reached
    // the sink.
    const qsizetype before = fSmtp->Mails().size();
    ASSERT_TRUE(TypeSeen(QStringLiteral("mnr ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("tried ")))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
    ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Error sending mail: No recipient"), 30000))
        << Failure().toStdString();
    // The message shows in front (titled with the program's name alone,
    // the main window's title goes on); Enter closes it.
    const QStringList search = {QStringLiteral("search"),
                                QStringLiteral("--all"),
                                QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"),
                                QString::number(fSession->Process().processId()),
                                QStringLiteral("--name"),
                                QStringLiteral("^Brevantix$")};
    QString box;
    // The lambda keeps the search output in box, so the wait ends with the window ids in hand.
    ASSERT_TRUE(WaitFor([&] { return !(box = Xdotool(search)).isEmpty(); }, 20000))
        << Failure().toStdString();
    Shot("mail_failed.png");
    // The search may print several ids, one per line; the first is used.
    fKeys.FocusWindow(box.section(u'\n', 0, 0).toULong());
    // Gives the focus change time to take effect, so that Enter goes to the message.
    QThread::msleep(300);
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return Xdotool(search).isEmpty(); }, 20000)) << "the message stayed";
    EXPECT_EQ(fSmtp->Mails().size(), before);
}
