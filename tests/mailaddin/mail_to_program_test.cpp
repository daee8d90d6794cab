// The whole road: the extension's frames through the host into the running
// program's window, where the mail macros read the item.
#include "host_run.h"

#include "expansion/main_expansion.h"
#include "mainwindow/window_home.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(MailToProgram, TheSelectedMailReachesTheMailMacros)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    TMainWindowOptions o = home.Options();
    o.SocketPath = InstanceSocketPath();
    TqozMWnd4 w(o);
    w.AskUser = [](const QString &) { return true; };
    w.ShowMessage = [](const QString &) {};
    w.FormCreate();
    w.WMWindowReady();
    SettleEvents();

    const QByteArray log = "{\"type\":\"log\",\"text\":\"Add-in started\"}";
    QByteArray in = HostFrame(log) + HostFrame(MailFixture("note_mail.json"));
    ASSERT_TRUE(RunHostProgram(in));
    ASSERT_TRUE(
        WaitWithEvents([&] { return !w.Expansion().MailItem().FromName.isEmpty(); }, 10000));
    const TMailItemData &m = w.Expansion().MailItem();
    EXPECT_EQ(m.FromName, "Ann Example");
    EXPECT_EQ(m.FromMail, "ann@example.org");
    EXPECT_EQ(m.ReplyNames, "Office");
    EXPECT_EQ(m.To, "Bob; Carl");
    EXPECT_EQ(m.Cc, "dora@example.org");
    EXPECT_EQ(m.Subject, "Prices < 5 & more");
    EXPECT_EQ(m.Body, "Hello Bob,\nsee below."); // XML reads a line end as LF
    EXPECT_EQ(m.HtmlBody, "<p>Hello Bob,</p>");
    EXPECT_EQ(m.Attachments, 2);
    EXPECT_EQ(m.SecurityKind, 0);
    EXPECT_EQ(m.FirstName, "Ann");
    EXPECT_EQ(m.LastName, "Example");
    EXPECT_EQ(m.Company, "Example & Co");
    EXPECT_EQ(m.NickName, "Annie");
    EXPECT_EQ(m.Address, "Road 1\r\nTown");
    EXPECT_EQ(m.Gender, 1);
    EXPECT_EQ(m.CreationDate, "03/02/2025 10:15");
    EXPECT_EQ(m.ReceivedDate, "03/02/2025 10:16");
    EXPECT_TRUE(Log.LogStrings().join('\n').contains("Outlook Plugin: Add-in started"));

    // The next mail replaces it: signed, so no bodies and no card.
    ASSERT_TRUE(RunHostProgram(HostFrame(MailFixture("signed_mail.json"))));
    ASSERT_TRUE(
        WaitWithEvents([&] { return w.Expansion().MailItem().FromName == "Eve Signer"; }, 10000));
    EXPECT_EQ(w.Expansion().MailItem().SecurityKind, 1);
    EXPECT_TRUE(w.Expansion().MailItem().Body.isEmpty());
    EXPECT_TRUE(w.Expansion().MailItem().FirstName.isEmpty());
    Log.SetActive(false);
}
