// The tray icon of a new user's program on the real display: it docks in
// the notification area, its right-click menu opens the program window,
// whose status bar tells about the item in front; the first-start balloon
// goes to the desktop's notification service and a click on it opens the
// window too.
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/screen_grab.h"
#include "support/tray_host.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx::test;

namespace
{

void Tap(Display *D, KeySym Sym)
{
    const KeyCode code = XKeysymToKeycode(D, Sym);
    XTestFakeKeyEvent(D, code, True, 0);
    XTestFakeKeyEvent(D, code, False, 0);
    XFlush(D);
}

void ClickAt(Display *D, int X, int Y, unsigned Button)
{
    XTestFakeMotionEvent(D, -1, X, Y, 0);
    XFlush(D);
    QThread::msleep(50);
    XTestFakeButtonEvent(D, Button, True, 0);
    XTestFakeButtonEvent(D, Button, False, 0);
    XFlush(D);
}

// The program on a display with a notification area and a notification
// service of its own; waits serve the service's calls meanwhile.
class TrayIconOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTray.Valid());
        ASSERT_FALSE(fBus.Address().isEmpty());
        fNotices = std::make_unique<TFakeNotifications>(fBus.Address());
        ASSERT_TRUE(fNotices->Valid());
        fRun.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), fBus.Address());
        ASSERT_TRUE(fRun.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(WaitLog(QStringLiteral("Tray icon shown")));
        // Ready once everything is loaded: the icon leaves its busy image.
        ASSERT_TRUE(WaitLog(QStringLiteral("First ready")));
        ASSERT_TRUE(WaitLog(QStringLiteral("Tray icon state 0")));
        fDpy = XOpenDisplay(nullptr);
        ASSERT_NE(fDpy, nullptr);
        fShots = qEnvironmentVariable("BVX_SHOTS", fRun.Folder(QStringLiteral("shots")));
        QDir().mkpath(fShots);
    }
    void TearDown() override
    {
        // Ended as the user ends it from outside.
        if (fRun.Running())
            fRun.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")});
        fRun.Process().waitForFinished(10000);
        fRun.Stop();
        if (fDpy)
            XCloseDisplay(fDpy);
    }
    bool Wait(const std::function<bool()> &Cond, int Ms = 30000)
    {
        return WaitFor([&] {
            QCoreApplication::processEvents();
            return !fRun.Running() || Cond();
        }, Ms) && Cond();
    }
    bool WaitLog(const QString &Text, int Ms = 30000)
    {
        const bool seen = Wait([&] { return fRun.LogText().contains(Text); }, Ms);
        if (!seen)
            ADD_FAILURE() << "not logged: " << Text.toStdString() << "\n" << fRun.LogText().toStdString();
        return seen;
    }
    void Shot(const QString &Name) { GrabRootWindow(fDpy).save(fShots + u'/' + Name); }

    TTrayHost fTray;
    TPrivateSessionBus fBus;
    std::unique_ptr<TFakeNotifications> fNotices;
    TProgramRun fRun;
    Display *fDpy = nullptr;
    QString fShots;
};

} // namespace

TEST_F(TrayIconOnDisplay, ItsMenuOpensTheProgramWindowWithItsStatusLine)
{
    int x = 0, y = 0;
    ASSERT_TRUE(Wait([&] { return fTray.IconCenter(x, y); }, 10000));
    ClickAt(fDpy, x, y, 3);
    ASSERT_TRUE(WaitLog(QStringLiteral("Tray menu shown"), 10000));
    QThread::msleep(300);
    Shot(QStringLiteral("tray_menu.png"));
    // The first entry opens the program window.
    Tap(fDpy, XK_Down);
    Tap(fDpy, XK_Return);
    ASSERT_TRUE(WaitLog(QStringLiteral("Show program window")));
    // The next row of the folder tree is the phrase file: its line names it.
    QThread::msleep(500);
    Tap(fDpy, XK_Down);
    ASSERT_TRUE(WaitLog(QStringLiteral("Status text: ")));
    QThread::msleep(300);
    Shot(QStringLiteral("program_window.png"));
}

TEST_F(TrayIconOnDisplay, TheFirstStartBalloonOpensTheWindowWhenClicked)
{
    ASSERT_TRUE(Wait([&] { return !fNotices->Notices().isEmpty(); }, 10000));
    const TFakeNotifications::TNotice n = fNotices->Notices().first();
    EXPECT_TRUE(n.Body.contains(QStringLiteral("notification area"))) << n.Body.toStdString();
    EXPECT_EQ(n.Timeout, 2000);
    EXPECT_FALSE(fRun.LogText().contains(QStringLiteral("Show program window")));
    fNotices->Click(n.Id);
    ASSERT_TRUE(WaitLog(QStringLiteral("Balloon click: 7")));
    ASSERT_TRUE(WaitLog(QStringLiteral("Show program window")));
}
