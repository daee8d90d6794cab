// The update check of the real program on the display: a user who switched
// update checks on gets the notice of a newer version from a local update
// server, clicks it, chooses the offer in the update window, and the setup
// is downloaded, verified against the pinned signer and left in the update
// folder when the program ends.
// Before the X11 headers, whose macros clash with cpp-httplib's names.
#include "update_server.h"

#include "e2e/e2e_keyboard.h"
#include "support/config_edit.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/screen_grab.h"
#include "support/test_signers.h"
#include "support/tray_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <thread>

using namespace bvx::test;

namespace
{

const QString kProgram = QStringLiteral(BVX_PROGRAM);

} // namespace

TEST(RunningProgramUpdates, ANoticeLeadsToTheChoiceAndAVerifiedSetup)
{
    TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TFakeNotifications notices(bus.Address());
    ASSERT_TRUE(notices.Valid());
    TKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    TestSigners signers;
    ASSERT_TRUE(signers.ok);
    const QString signedSetup = signers.Path("setup.deb.p7m");
    ASSERT_TRUE(signers.Sign(signers.deb, signers.own, signedSetup));
    TUpdateServer server(TestSigners::ReadAll(signedSetup).toStdString());
    const QString base = server.Base();

    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    const QString shots = qEnvironmentVariable("BVX_SHOTS", run.Folder(QStringLiteral("shots")));
    QDir().mkpath(shots);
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

    // A new user's first start checks nothing.
    ASSERT_TRUE(run.Start(kProgram, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(waitLog(QStringLiteral("First ready")));
    EXPECT_EQ(run.StartAgain(kProgram, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    EXPECT_EQ(server.Checks, 0);

    // The user switches update checks on, and a week has passed; the signer
    // is the test maker's.
    const QString config = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    ASSERT_TRUE(SetGeneral(config, {{"CheckUpdates", "1"},
                                    {"NextUpdate", "1"},
                                    {"UpdateRoot", base + "/updates.xml"},
                                    {"SetupCAFile", signers.rootCert},
                                    {"SetupCRLFile", signers.crl},
                                    {"SetupThumbprints", TestSigners::Fingerprint(signers.own.cert).toLower()}}));
    ASSERT_TRUE(run.Start(kProgram, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(waitLog(QStringLiteral("Connecting to Update Server")));
    ASSERT_TRUE(waitLog(QStringLiteral("Update: Successfull")));
    EXPECT_EQ(server.Checks, 1);
    EXPECT_EQ(server.Query(), "18.0.0");
    // The automatic check tells about the offer with a notice.
    ASSERT_TRUE(wait([&] {
        for (const auto &n : notices.Notices())
            if (n.Body.contains(QStringLiteral("Updates are available")))
                return true;
        return false;
    }));
    quint32 id = 0;
    for (const auto &n : notices.Notices())
        if (n.Body.contains(QStringLiteral("Updates are available")))
            id = n.Id;
    EXPECT_EQ(server.Downloads, 0);
    notices.Click(id);
    ASSERT_TRUE(waitLog(QStringLiteral("Balloon click: 31")));
    ASSERT_TRUE(waitLog(QStringLiteral("Update selection shown: 1 offers")));
    QThread::msleep(700); // mapped, now painted
    GrabRootWindow(dpy).save(shots + QStringLiteral("/update_selection.png"));
    // OK takes the preselected "download and install now".
    keyboard.TypeKeysym(XK_Return);
    ASSERT_TRUE(waitLog(QStringLiteral("Downloading update 18.1.0")));
    ASSERT_TRUE(waitLog(QStringLiteral("Update verified: ")));
    EXPECT_EQ(server.Downloads, 1);

    // The verified setup waits in the update folder after the program ended.
    EXPECT_EQ(run.StartAgain(kProgram, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    const QString kept = run.Folder(QStringLiteral("XDG_CACHE_HOME/Brevantix/BrevantixTemp/BrevantixSetup.deb.p7m"));
    EXPECT_TRUE(QFileInfo::exists(kept)) << run.LogText().toStdString();
    EXPECT_EQ(TestSigners::ReadAll(kept), TestSigners::ReadAll(signedSetup));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("not genuine")));
    XCloseDisplay(dpy);
}
