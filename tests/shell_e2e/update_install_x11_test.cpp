// The install step of the real program on the display: a user with silent
// updates gets a verified setup from a local update server, clicks the
// notice that it is ready, and the program hands it to the installer helper
// qozinst and ends. The helper checks the setup once more against the
// signer this computer trusts (none here), so it refuses and deletes it.
#include "update_server.h"

#include "support/config_edit.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/test_signers.h"
#include "support/tray_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace bvx::test;

TEST(RunningProgramUpdates, AReadySetupGoesToTheInstallerHelperAndTheProgramEnds)
{
    if (QFileInfo::exists(QStringLiteral("/etc/brevantix/update-signer.conf")))
        GTEST_SKIP() << "this computer names a setup signer of its own";
    TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TFakeNotifications notices(bus.Address());
    ASSERT_TRUE(notices.Valid());

    TestSigners signers;
    ASSERT_TRUE(signers.ok);
    const QString signedSetup = signers.Path("setup.deb.p7m");
    ASSERT_TRUE(signers.Sign(signers.deb, signers.own, signedSetup));
    TUpdateServer server(TestSigners::ReadAll(signedSetup).toStdString());
    const QString base = server.Base();

    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    auto wait = [&](const std::function<bool()> &cond, int ms = 60000) {
        return WaitFor([&] {
            QCoreApplication::processEvents();
            return !run.Running() || cond();
        }, ms) && cond();
    };
    auto waitLog = [&](const QString &text) {
        const bool seen = wait([&] { return run.LogText().contains(text); });
        if (!seen)
            ADD_FAILURE() << "not logged: " << text.toStdString() << "\n" << run.LogText().toStdString();
        return seen;
    };
    auto noticeWith = [&](const QString &text) -> quint32 {
        for (const auto &n : notices.Notices())
            if (n.Body.contains(text))
                return n.Id;
        return 0;
    };

    // A new user's first start writes the settings; the user then switches
    // silent updates on, and the signer is the test maker's.
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(waitLog(QStringLiteral("First ready")));
    EXPECT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    const QString config = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    ASSERT_TRUE(SetGeneral(config, {{"CheckUpdates", "1"},
                                    {"NextUpdate", "1"},
                                    {"SilentUpdates", "1"},
                                    {"UpdateRoot", base + "/updates.xml"},
                                    {"SetupCAFile", signers.rootCert},
                                    {"SetupCRLFile", signers.crl},
                                    {"SetupThumbprints", TestSigners::Fingerprint(signers.own.cert)}}));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(waitLog(QStringLiteral("Update verified: ")));
    const QString folder = run.Folder(QStringLiteral("XDG_CACHE_HOME/Brevantix/BrevantixTemp"));
    const QString waiting = folder + QStringLiteral("/BrevantixSetup.deb.p7m");
    EXPECT_TRUE(QFileInfo::exists(waiting));

    // The notice that the update is ready: a click installs it.
    ASSERT_TRUE(wait([&] { return noticeWith(QStringLiteral("ready to install")) != 0; }));
    notices.Click(noticeWith(QStringLiteral("ready to install")));
    ASSERT_TRUE(waitLog(QStringLiteral("Update handed to qozinst")));
    EXPECT_TRUE(wait([&] { return noticeWith(QStringLiteral("The update is being installed")) != 0; }));
    // The program ends, leaving its update folder to the helper, which
    // refuses the setup this computer does not trust and deletes it there.
    ASSERT_TRUE(run.Process().waitForFinished(60000));
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(waiting); }, 60000));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("not genuine")));
}
