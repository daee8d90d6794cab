// The tray icon of a new user's program on the real display: it docks in
// the notification area, its right-click menu opens the program window,
// whose status bar tells about the item in front; the first-start balloon
// goes to the desktop's notification service and a click on it opens the
// window too. Exit after a logged error offers the debug log by mail.
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/screen_grab.h"
#include "support/tray_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A debug run that logged an error and is ended through the tray menu's Exit
// offers the log as an error report; Yes hands it to the mail program.
TEST(ErrorReportOnDisplay, ExitAfterALoggedErrorOffersTheDebugLogByMail)
{
    TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TFakeNotifications notices(bus.Address());
    TProgramRun run;
    run.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    // The mail program's launcher stands in: it records what it was given.
    const QString bin = run.Folder(QStringLiteral("bin"));
    const QString record = run.Folder(QStringLiteral("xdg-email.args"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile script(bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     QFile::encodeName(record) + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    run.Env().insert(QStringLiteral("PATH"), bin + u':' + run.Env().value(QStringLiteral("PATH")));
    // The phrase file asked for at the start is missing: an error is logged.
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM),
                          {QStringLiteral("-filedebug"),
                           QStringLiteral("-open=") + run.Folder(QStringLiteral("missing.qzp"))}));
    const auto waitLog = [&](const QString &Text, int Ms) {
        return WaitFor(
                   [&] {
                       QCoreApplication::processEvents();
                       return !run.Running() || run.LogText().contains(Text);
                   },
                   Ms) &&
               run.LogText().contains(Text);
    };
    ASSERT_TRUE(waitLog(QStringLiteral("Phrase file not found: "), 60000))
        << run.LogText().toStdString();
    ASSERT_TRUE(waitLog(QStringLiteral("First ready"), 60000)) << run.LogText().toStdString();
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(WaitFor([&] { return tray.IconCenter(x, y); }, 10000));
    ClickAt(dpy, x, y, 3);
    ASSERT_TRUE(waitLog(QStringLiteral("Tray menu shown"), 10000)) << run.LogText().toStdString();
    QThread::msleep(300);
    // Exit is the menu's last entry.
    Tap(dpy, XK_Up);
    QThread::msleep(200);
    const QString shots = qEnvironmentVariable("BVX_SHOTS");
    if (!shots.isEmpty())
        GrabRootWindow(dpy).save(shots + QStringLiteral("/error_report_exit.png"));
    Tap(dpy, XK_Return);
    ASSERT_TRUE(waitLog(QStringLiteral("Close time: "), 30000)) << run.LogText().toStdString();
    // The question stands while the program waits at its end.
    QThread::msleep(800);
    EXPECT_TRUE(run.Running());
    if (!shots.isEmpty())
        GrabRootWindow(dpy).save(shots + QStringLiteral("/error_report_question.png"));
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Alt_L), True, 0);
    Tap(dpy, XK_y);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Alt_L), False, 0);
    XFlush(dpy);
    ASSERT_TRUE(run.Process().waitForFinished(30000)) << run.LogText().toStdString();
    EXPECT_EQ(run.Process().exitCode(), 0);
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << run.LogText().toStdString();
    const QStringList given = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype subject = given.indexOf(QStringLiteral("--subject"));
    ASSERT_GE(subject, 0) << given.join(u' ').toStdString();
    EXPECT_TRUE(given.value(subject + 1).startsWith(QStringLiteral("Error report: ")))
        << given.join(u' ').toStdString();
    const qsizetype attach = given.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0) << given.join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo(given.value(attach + 1))
                    .fileName()
                    .startsWith(QStringLiteral("Debug_Brevantix_")))
        << given.join(u' ').toStdString();
    EXPECT_TRUE(given.contains(QStringLiteral("--body")));
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Error report handed to the mail program")));
    XCloseDisplay(dpy);
}
