// The account button of the program window: "Sign in" for a new user; signed
// in, the user's name and initials; its sign-out entry signs out, and the
// phrase files' user is the local user again.
#include "directory_servers.h"
#include "mainwindow/frame/window_looks.h"

#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/text_encoding.h"
#include "foundation/text_numbers.h"
#include "foundation/xml_config_file.h"
#include "mainwindow/services/account_popup.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/window_home.h"
#include "support/program_run.h"
#include "support/secret_service.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The passphrase must be the one the servers' settings give to the client, or LoadCredentials
// could not read the name back.
QString Scrambled(const QString &V)
{
    return Base64EncodeStr(ScrambleStr(V, QStringLiteral("Wq8_vLe3k!Rz7@")));
}

} // namespace

// Takes a whole program window through one cycle: signed out, signed in from stored values, signed
// out through the pop-up. The client is the window's own, so button and phrase files react to the
// same object the test changes.
TEST(AccountButton, SignedInItShowsTheUserAndSignsOut)
{
    test::TestKeyring();
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    std::unique_ptr<TqozMWnd4> wnd = home.StartWindow();
    ASSERT_NE(wnd->Looks().AzureAccountBtn, nullptr);
    EXPECT_EQ(wnd->Looks().AzureAccountBtn->text(), QStringLiteral("Sign in"));
    // Services() hands the sign-in out under a more general type; the cast gives access to
    // SetSettings and LoadCredentials, and a null result means another kind of sign-in is in
    // place.
    auto *ad = dynamic_cast<TAzureAD *>(Services().signIn);
    ASSERT_NE(ad, nullptr);
    TMainFile &files = wnd->PhraseFiles()->MainFile();
    // Read before anyone signs in, to compare with the name after the sign-out.
    const QString localUser = files.GetUserName();

    // A sign-in as a stored one comes back; the sign-out page goes to a stand-in.
    test::TDirectoryServers servers;
    ASSERT_TRUE(servers.Ok());
    servers.BrowserOnlyRecords();
    // Must come before LoadCredentials, which needs the passphrase in these settings, and before
    // the sign-out, whose page is to be recorded by the servers.
    ad->SetSettings(servers.Settings());
    {
        QTemporaryDir dir;
        // This object goes straight to LoadCredentials, so its values are read from memory and
        // UpdateFile is not needed.
        TXMLConfigFile ini(dir.filePath(QStringLiteral("c.xml")), QStringLiteral("utf-8"),
                           QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("AuthCode"),
                        Scrambled(QStringLiteral("code")));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("AccToken"),
                        Scrambled(QStringLiteral("token")));
        // User data is loaded only while it is recent, so the date is the current time; without it
        // the button would have no name to show.
        ini.WriteString(
            QStringLiteral("AzureAD"), QStringLiteral("UsrInfoDT"),
            Scrambled(FloatToStrSep(u',', DateTimeFromQt(QDateTime::currentDateTime()))));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("UsrName"),
                        Scrambled(QStringLiteral("ada@example.org")));
        ini.WriteString(QStringLiteral("AzureAD"), QStringLiteral("UsrDisplayName"),
                        Scrambled(QStringLiteral("Ada Lovelace")));
        ad->LoadCredentials(ini, QString());
    }
    // The button is refreshed by hand after loading. After the sign-out below, its text has to
    // change without such a call.
    wnd->Looks().UpdateAzureButton();
    EXPECT_EQ(wnd->Looks().AzureAccountBtn->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_FALSE(wnd->Looks().AzureAccountBtn->icon().isNull());
    EXPECT_EQ(files.GetUserName(), QStringLiteral("ada@example.org"));
    wnd->show();
    test::SettleEvents();
    // The picture goes to the folder named by BVX_SHOT_DIR or, if that is not set, to the
    // temporary folder. Whether it could be saved does not affect the result.
    const QString shot = qEnvironmentVariable("BVX_SHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/account_button_window.png");
    wnd->grab().save(shot);

    // The button opens the user's pop-up; its "Sign out" signs out.
    wnd->Looks().AzureAccountBtn->click();
    ASSERT_NE(wnd->MainServices().AccountPopup, nullptr);
    ASSERT_TRUE(wnd->MainServices().AccountPopup->isVisible());
    EXPECT_EQ(wnd->MainServices().AccountPopup->UserDispNameLbl->text(),
              QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(wnd->MainServices().AccountPopup->UserNameLbl->text(),
              QStringLiteral("ada@example.org"));
    // Read before the click, while the pop-up is still open.
    const QString offered = wnd->MainServices().AccountPopup->SignOutLbl->text();
    QTest::mouseClick(wnd->MainServices().AccountPopup->SignOutLbl, Qt::LeftButton);
    EXPECT_FALSE(wnd->MainServices().AccountPopup->isVisible());
    EXPECT_EQ(offered, QStringLiteral("Sign out"));
    EXPECT_FALSE(ad->IsAuthorized());
    EXPECT_EQ(wnd->Looks().AzureAccountBtn->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(files.GetUserName(), localUser);
    // The sign-out page may be opened after the click has returned, so it is waited for; the
    // ASSERT also protects the access to the first entry.
    ASSERT_TRUE(test::WaitFor([&] { return !servers.Opened().isEmpty(); }, 10000));
    EXPECT_TRUE(servers.Opened().first().endsWith(QStringLiteral("/oauth2/v2.0/logout")));
    // Closed by hand because servers was declared later and would be destroyed first, while the
    // window's client still has its settings.
    wnd.reset();
    Log.SetActive(false);
}
