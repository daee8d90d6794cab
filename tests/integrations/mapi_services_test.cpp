// The mail object model against the loopback SMTP and IMAP servers: a new
// item of the outbox sent with a copy in Sent, the inbox read and cleaned.
#include "integrations/mapi_services.h"
#include "mail_profile.h"
#include "tools/imap_server.h"
#include "tools/mail_sink.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class MailObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(fSmtp.Port(), 0);
        ASSERT_GT(fImap.Port(), 0);
        TMapiConnection::SetAccountsForTests({Account(fImap.Port(), "imap-word")}, "own");
        qputenv("HOME", QFile::encodeName(fHome.path()));
    }
    // The account of the tests: SMTP to the sink, IMAP to Port, no TLS.
    TMailAccount Account(int Port, const QString &ImapPassword) const
    {
        TMailAccount a = test::SinkAccount(fSmtp.Port());
        a.Key = "own";
        a.User = "ann";
        a.Password = "smtp-word";
        a.ImapHost = "127.0.0.1";
        a.ImapPort = Port;
        a.ImapSecurity = TMailSecurity::None;
        a.ImapPassword = ImapPassword;
        a.SentFolder = "Sent Items";
        return a;
    }
    void TearDown() override
    {
        TMapiConnection::SetAccountsForTests({}, QString());
        qputenv("HOME", fOldHome);
    }

    test::TMailSink fSmtp{"ann", "smtp-word"};
    test::TImapSink fImap{"ann", "imap-word"};
    QTemporaryDir fHome;
    QByteArray fOldHome = qgetenv("HOME");
};

const char *kInboxMail = "From: \"Bob Baker\" <bob@example.org>\r\n"
                         "To: ann@example.org\r\n"
                         "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"
                         "Date: Thu, 17 Dec 2026 10:00:00 +0000\r\n"
                         "X-CampaignId: 42\r\n"
                         "Importance: high\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                         "\r\n"
                         "--b1\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "\r\n"
                         "Hello Ann\r\n"
                         "--b1\r\n"
                         "Content-Type: application/octet-stream\r\n"
                         "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
                         "Content-Transfer-Encoding: base64\r\n"
                         "\r\n"
                         "AAEC/w==\r\n"
                         "--b1--\r\n";

} // namespace

TEST_F(MailObjects, ANewItemIsSentAndKeptInSent)
{
    TMapiConnection session;
    EXPECT_EQ(session.Account().Key, "own");
    TOutbox outbox(session);
    EXPECT_EQ(outbox.SentItems(), "Sent Items");
    std::unique_ptr<TMapiMailItem> item = outbox.NewMailItem();
    item->SetRecipients(mrrTo, {"Bob Baker <bob@example.org>"});
    item->SetRecipients(mrrTo, {}); // adds nothing
    item->SetRecipients(mrrCc, {"carl@example.org"});
    item->SetRecipients(mrrBcc, {"dora@example.org"});
    ASSERT_EQ(item->Recipients().size(), 3);
    EXPECT_EQ(item->Recipients()[0].AddrType, "SMTP");
    EXPECT_EQ(item->Recipients()[0].Address, "bob@example.org");
    item->SetSubject("Angebot für Sie\r\nBcc: evil@example.org");
    item->SetBody("Hello Bob,\r\nsee the offer.");
    item->SetHTMLBody("<p>Hello Bob</p>");
    EXPECT_EQ(item->HTMLBody(), ""); // written only
    item->SetImportance(2);
    item->SetProperty("CampaignId", ptString, "42");
    QBuffer file;
    file.setData("attached words");
    file.open(QIODevice::ReadOnly);
    file.seek(3);
    item->Attachments().Add("offer.txt", file);
    EXPECT_EQ(file.pos(), 3); // the position is kept
    ASSERT_TRUE(item->Submit(false)) << item->LastError().toStdString();
    EXPECT_TRUE(item->LastError().isEmpty()) << item->LastError().toStdString();
    EXPECT_TRUE(item->ReadOnly());
    EXPECT_FALSE(item->Submit(false)); // once only

    const QList<test::TSunkMail> sent = fSmtp.Mails();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].From, "<ann@example.org>");
    EXPECT_EQ(sent[0].Recipients,
              QList<QByteArray>({"<bob@example.org>", "<carl@example.org>", "<dora@example.org>"}));
    const QByteArray d = sent[0].Data;
    EXPECT_TRUE(d.contains("X-CampaignId: 42\r\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("Importance: high\r\n"));
    EXPECT_TRUE(d.contains("X-Message-Class: IPM.Note\r\n"));
    EXPECT_FALSE(d.contains("dora@")); // blind copies only in the envelope
    EXPECT_FALSE(d.contains("\r\nBcc:"));
    EXPECT_TRUE(d.contains("filename=offer.txt") || d.contains("filename=\"offer.txt\""));
    EXPECT_TRUE(d.contains(QByteArray("attached words").toBase64()));
    EXPECT_TRUE(d.contains("text/html"));
    EXPECT_EQ(fSmtp.Logins(), QList<QByteArray>({"ann:smtp-word"}));

    // The copy in Sent reads back as it went out.
    const QList<test::TImapMessage> copies = fImap.Folder("Sent Items");
    ASSERT_EQ(copies.size(), 1);
    TInbox sentFolder(session, "Sent Items");
    std::unique_ptr<TMapiMailItem> copy = sentFolder.GetFirst();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Subject(), "Angebot für Sie Bcc: evil@example.org");
    EXPECT_EQ(copy->Body(), "Hello Bob,\r\nsee the offer.");
    EXPECT_EQ(copy->Sender(), "Ann Example");
    EXPECT_EQ(copy->Importance(), 2);
    ASSERT_EQ(copy->Attachments().Count(), 1);
    EXPECT_EQ(copy->Attachments().Item(0)->FileName(), "offer.txt");
    EXPECT_EQ(copy->Attachments().Item(0)->Data(), "attached words");
    QVariant v;
    ASSERT_TRUE(copy->GetProperty("CampaignId", ptInteger, v));
    EXPECT_EQ(v.toInt(), 42);
}

TEST_F(MailObjects, TheInboxIsReadOnlyAndItemsAreDeleted)
{
    fImap.Put("INBOX", kInboxMail);
    fImap.Put("INBOX", "From: carl@example.org\r\nSubject: Second\r\n\r\nBody two\r\n");
    TMapiConnection session;
    TInbox inbox(session);
    std::unique_ptr<TMapiMailItem> first = inbox.GetFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(inbox.Count(), 2);
    EXPECT_EQ(first->Subject(), "Grüße");
    EXPECT_EQ(first->Sender(), "Bob Baker");
    EXPECT_EQ(first->Body().trimmed(), "Hello Ann");
    EXPECT_EQ(first->Importance(), 2);
    EXPECT_EQ(first->SentTime(), QDateTime::fromString("2026-12-17T10:00:00Z", Qt::ISODate));
    ASSERT_EQ(first->Attachments().Count(), 1);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(first->Attachments().Item(0)->Copy(out), 4);
    EXPECT_EQ(out.data(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_TRUE(first->HasProperty("CampaignId"));
    EXPECT_FALSE(first->HasProperty("Other"));
    QVariant v;
    EXPECT_THROW(first->GetProperty("Other", ptString, v), EMapiError);
    EXPECT_EQ(first->PropertyByTag(PR_SUBJECT).toString(), "Grüße");
    EXPECT_EQ(first->PropertyByTag(PR_IMPORTANCE).toInt(), 2);
    try {
        first->PropertyByTag(0x0E1D001E); // no header carries it
        ADD_FAILURE() << "no error";
    } catch (const EMapiProperty &e) {
        EXPECT_TRUE(e.Message().startsWith("MAPI Error:\r\n\r\n\"Unable to get property 0e1d001e\"\r\n"))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(first->ReadOnly());
    EXPECT_FALSE(first->Submit(false)); // an item of a folder is not sent
    EXPECT_THROW(first->SetSubject("x"), EMapiProperty);
    EXPECT_TRUE(fSmtp.Mails().isEmpty());

    std::unique_ptr<TMapiMailItem> second = inbox.GetNext();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Subject(), "Second");
    EXPECT_FALSE(inbox.GetNext());

    EXPECT_EQ(inbox.DeleteItem(*first), 0);
    EXPECT_TRUE(first->Deleted());
    const QList<test::TImapMessage> left = fImap.Folder("INBOX");
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].Data.contains("Subject: Second"));
    bool stored = false, expunged = false;
    for (const QByteArray &c : fImap.Commands()) {
        stored = stored || c.startsWith("UID STORE");
        expunged = expunged || c == "EXPUNGE";
        EXPECT_FALSE(c.contains("imap-word")); // the password never in a command log
    }
    EXPECT_TRUE(stored && expunged);
    EXPECT_NE(inbox.DeleteItem(*first), 0); // gone already
}

TEST_F(MailObjects, ServerFailuresAreReportedWithoutThePassword)
{
    TMapiConnection session;
    TMailAccount a = session.Account();
    // A folder of a server that cannot be reached is not opened: without the
    // protection the account asks for, and with a wrong password.
    TMailAccount needsTls = a, wrong = a;
    needsTls.ImapSecurity = TMailSecurity::StartTls;
    wrong.ImapPassword = "guessed-word";
    for (const TMailAccount &bad : {needsTls, wrong}) {
        TMapiConnection::SetAccountsForTests({bad}, "own");
        TMapiConnection s;
        try {
            TInbox inbox(s);
            ADD_FAILURE() << "no error";
        } catch (const EMapiError &e) {
            EXPECT_TRUE(e.Message().contains("error occurred locating one of the mailboxes for profile "
                                             "\"ann@example.org\""))
                << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains("guessed-word"));
        }
    }
    for (const QByteArray &c : fImap.Commands())
        EXPECT_FALSE(c.contains("guessed-word"));

    // The server refuses the copy: the mail has gone, the lost copy is said.
    TOutbox outbox(session);
    fImap.SetAppendRefused(true);
    std::unique_ptr<TMapiMailItem> item = outbox.NewMailItem();
    item->SetRecipients(mrrTo, {"bob@example.org"});
    item->SetSubject("Copy lost");
    ASSERT_TRUE(item->Submit(false)) << item->LastError().toStdString();
    EXPECT_EQ(fSmtp.Mails().size(), 1);
    EXPECT_TRUE(fImap.Folder("Sent Items").isEmpty());
    EXPECT_TRUE(item->LastError().startsWith("Sent, but no copy kept in Sent Items: ")) << item->LastError().toStdString();
    EXPECT_FALSE(item->LastError().contains("imap-word"));
}

TEST_F(MailObjects, RecipientsWithoutAnAddressAreResolvedByName)
{
    const QString profile = test::WriteMailProfile(fHome.path());
    test::WriteAddressBook(profile + "/abook.sqlite",
                           {{"c1", "DisplayName", "Bob Baker"}, {"c1", "PrimaryEmail", "bob@example.org"}});
    TMapiConnection session;
    TOutbox outbox(session);
    std::unique_ptr<TMapiMailItem> item = outbox.NewMailItem();
    item->SetRecipients(mrrTo, {"bob baker"});
    ASSERT_EQ(item->Recipients().size(), 1);
    EXPECT_EQ(item->Recipients()[0].AddrType, "EX");
    EXPECT_EQ(item->Recipients()[0].Address, "bob@example.org");
    try {
        item->SetRecipients(mrrCc, {"carl@example.org", "Nobody Known"});
        ADD_FAILURE() << "no error";
    } catch (const EMapiError &e) {
        EXPECT_TRUE(e.Message().startsWith(
            "Name resolution for one or more of the following recipients failed:\r\ncarl@example.org,Nobody Known"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(item->Recipients().size(), 1); // none of a failed list is added
    item->SetSubject("Resolved");
    ASSERT_TRUE(item->Submit(true)) << item->LastError().toStdString();
    ASSERT_EQ(fSmtp.Mails().size(), 1);
    EXPECT_EQ(fSmtp.Mails()[0].Recipients, QList<QByteArray>({"<bob@example.org>"}));
    EXPECT_TRUE(fSmtp.Mails()[0].Data.contains("To: Bob Baker <bob@example.org>") ||
                fSmtp.Mails()[0].Data.contains("To: bob baker <bob@example.org>"))
        << fSmtp.Mails()[0].Data.toStdString();

    // No account under that name: the session does not start.
    try {
        TMapiConnection other("nobody@example.org");
        ADD_FAILURE() << "no error";
    } catch (const EMapiError &e) {
        EXPECT_TRUE(e.Message().startsWith("An unknown error (0x80004005) occurred logging into"))
            << e.Message().toStdString();
    }
}

// The same against Debian's IMAP server: what it keeps is what the session
// reads back.
TEST_F(MailObjects, ARealImapServerKeepsTheCopyAndDeletes)
{
    test::TDovecotServer server("ann", "real-word");
    if (!server.Valid())
        GTEST_SKIP() << "dovecot did not start: " << server.Log().toStdString();
    TMailAccount a = Account(server.Port(), "real-word");
    TMapiConnection::SetAccountsForTests({a}, "own");
    TMapiConnection session;
    TOutbox outbox(session);
    EXPECT_EQ(outbox.Count(), 0);
    std::unique_ptr<TMapiMailItem> item = outbox.NewMailItem();
    item->SetRecipients(mrrTo, {"bob@example.org"});
    item->SetSubject("Kept by the server");
    item->SetBody("Body text");
    item->Attachments().Add("a.bin", QByteArray("\x00\x01\x02", 3));
    ASSERT_TRUE(item->Submit(false)) << item->LastError().toStdString();
    EXPECT_TRUE(item->LastError().isEmpty()) << item->LastError().toStdString();
    EXPECT_EQ(fSmtp.Mails().size(), 1);

    std::unique_ptr<TMapiMailItem> copy = outbox.GetFirst();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Subject(), "Kept by the server");
    EXPECT_EQ(copy->Body(), "Body text");
    ASSERT_EQ(copy->Attachments().Count(), 1);
    EXPECT_EQ(copy->Attachments().Item(0)->Data(), QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(copy->Submit(false));
    EXPECT_EQ(outbox.DeleteItem(*copy), 0);
    EXPECT_FALSE(outbox.GetFirst()); // expunged
    EXPECT_EQ(outbox.Count(), 0);

    // A wrong password opens no folder.
    a.ImapPassword = "guessed";
    TMapiConnection::SetAccountsForTests({a}, "own");
    TMapiConnection wrong;
    EXPECT_THROW(TInbox inbox(wrong), EMapiError);
}
