// The update check of the real program on the display: a user who switched
// update checks on gets the notice of a newer version from a local update
// server, clicks it, chooses the offer in the update window, and the setup
// is downloaded, verified against the pinned signer and left in the update
// folder when the program ends.
// Before the X11 headers, whose macros clash with cpp-httplib's names.
#include "updating_program.h"

#include "e2e/e2e_keyboard.h"
#include "support/screen_grab.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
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
    TUpdatingProgram program;
    ASSERT_TRUE(program.Ready());
    TKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    TProgramRun &run = program.Run;
    TUpdateServer &server = *program.Server;
    const QString shots = qEnvironmentVariable("BVX_SHOTS", run.Folder(QStringLiteral("shots")));
    QDir().mkpath(shots);

    // A new user's first start checks nothing.
    ASSERT_TRUE(program.FirstStartThenSet(
        {{"CheckUpdates", "1"},
         {"NextUpdate", "1"},
         {"SetupThumbprints", TestSigners::Fingerprint(program.Signers.own.cert).toLower()}}));
    EXPECT_EQ(server.Checks, 0);

    // The user switched update checks on (above), and a week has passed.
    ASSERT_TRUE(run.Start(kProgram, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Connecting to Update Server")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update: Successfull")));
    EXPECT_EQ(server.Checks, 1);
    EXPECT_EQ(server.Query(), "18.0.0");
    // The automatic check tells about the offer with a notice.
    ASSERT_TRUE(program.Wait([&] { return program.NoticeWith(QStringLiteral("Updates are available")) != 0; }));
    EXPECT_EQ(server.Downloads, 0);
    program.Notices.Click(program.NoticeWith(QStringLiteral("Updates are available")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Balloon click: 31")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update selection shown: 1 offers")));
    QThread::msleep(700); // mapped, now painted
    GrabRootWindow(dpy).save(shots + QStringLiteral("/update_selection.png"));
    // OK takes the preselected "download and install now".
    keyboard.TypeKeysym(XK_Return);
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Downloading update 18.1.0")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update verified: ")));
    EXPECT_EQ(server.Downloads, 1);

    // The verified setup waits in the update folder after the program ended.
    EXPECT_EQ(run.StartAgain(kProgram, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    const QString kept = run.Folder(QStringLiteral("XDG_CACHE_HOME/Brevantix/BrevantixTemp/BrevantixSetup.deb.p7m"));
    EXPECT_TRUE(QFileInfo::exists(kept)) << run.LogText().toStdString();
    EXPECT_EQ(TestSigners::ReadAll(kept), TestSigners::ReadAll(program.SignedSetup()));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("not genuine")));
    XCloseDisplay(dpy);
}

// The same offer reached through the notification-area menu: its "Update
// available" entry, shown once the timed check found the version, opens the
// choice of the update.
TEST(RunningProgramUpdates, TheTrayMenusUpdateEntryOpensTheChoice)
{
    TUpdatingProgram program;
    ASSERT_TRUE(program.Ready());
    TKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    TProgramRun &run = program.Run;
    const QString shots = qEnvironmentVariable("BVX_SHOTS", run.Folder(QStringLiteral("shots")));
    QDir().mkpath(shots);
    ASSERT_TRUE(program.FirstStartThenSet(
        {{"CheckUpdates", "1"},
         {"NextUpdate", "1"},
         {"SetupThumbprints", TestSigners::Fingerprint(program.Signers.own.cert).toLower()}}));

    ASSERT_TRUE(run.Start(kProgram, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update: Successfull")));
    ASSERT_TRUE(program.Wait(
        [&] { return program.NoticeWith(QStringLiteral("Updates are available")) != 0; }));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Update selection shown")));
    // A right click on the icon; the menu's first entry is the program
    // window, the next one the update.
    int x = 0, y = 0;
    ASSERT_TRUE(program.Wait([&] { return program.Tray().IconCenter(x, y); }, 10000));
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XFlush(dpy);
    QThread::msleep(50);
    XTestFakeButtonEvent(dpy, 3, True, 0);
    XTestFakeButtonEvent(dpy, 3, False, 0);
    XFlush(dpy);
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Tray menu shown")));
    QThread::msleep(300);
    GrabRootWindow(dpy).save(shots + QStringLiteral("/tray_update_entry.png"));
    keyboard.TypeKeysym(XK_Down);
    keyboard.TypeKeysym(XK_Down);
    keyboard.TypeKeysym(XK_Return);
    ASSERT_TRUE(
        program.WaitLog(QStringLiteral("Tray menu: update entry (waiting 0, available 1)")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update selection shown: 1 offers")));
    QThread::msleep(700);
    GrabRootWindow(dpy).save(shots + QStringLiteral("/tray_update_selection.png"));
    keyboard.TypeKeysym(XK_Escape);

    EXPECT_EQ(run.StartAgain(kProgram, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    XCloseDisplay(dpy);
}
