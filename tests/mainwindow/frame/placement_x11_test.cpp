// Where the running program places its macro windows: at the caret of an
// accessible application on the display (asked once over the accessibility
// bus, since the caret thread does not follow carets by default), with the
// fall-backs when that application hangs, and at the notification area.
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "macros/macro_dispatch.h"
#include "platform/x11/window_info.h"
#include "support/private_bus.h"
#include "support/tray_host.h"
#include "support/wait_events.h"
#include "ui/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

using namespace bvx;

namespace
{

// The mapped top-level window of process Pid.
Window WindowOfPid(qint64 Pid)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                x11::WindowPid(x11::TWindowId(children[i])) == Pid)
                found = children[i];
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

class PlacementOnDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The accessibility library keeps its bus for the life of the process.
        if (Display *d = XOpenDisplay(nullptr)) {
            XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "AT_SPI_BUS", False));
            XCloseDisplay(d);
        }
        sBus = new test::TPrivateSessionBus;
        sBus->UseAsSessionBus();
    }
    static void TearDownTestSuite()
    {
        delete sBus;
        sBus = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(sBus->Address().isEmpty()) << "no private session bus";
        ASSERT_TRUE(fHome.Prepare());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        fApp.setProcessEnvironment(env);
        fApp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fApp.start(QStringLiteral(BVX_CARET_APP), QStringList());
        ASSERT_TRUE(fApp.waitForStarted());
        while (fWidgets.size() < 3) {
            ASSERT_TRUE(fApp.canReadLine() || fApp.waitForReadyRead(20000)) << "the application did not start";
            const QStringList f = QString::fromUtf8(fApp.readLine()).split(QLatin1Char(' '));
            ASSERT_EQ(f.size(), 5);
            fWidgets[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
        ASSERT_TRUE(test::WaitWithEvents([this] { return (fAppWindow = WindowOfPid(fApp.processId())) != 0; }));
        // The program as it starts, with its window events (and so its
        // caret thread) but without the keyboard hook.
        TMainWindowOptions o = fHome.Options();
        o.Args.removeAll(QStringLiteral("-noeventhook"));
        fWnd = std::make_unique<TqozMWnd4>(o);
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        MacroTargetWindow = quintptr(fAppWindow);
    }
    void TearDown() override
    {
        MacroTargetWindow = 0;
        fWnd.reset();
        if (fApp.state() == QProcess::Running)
            ::kill(pid_t(fApp.processId()), SIGCONT);
        fApp.closeWriteChannel();
        if (!fApp.waitForFinished(5000))
            fApp.kill();
        Log.SetActive(false);
    }
    bool Send(const char *Command)
    {
        fApp.write(QByteArray(Command) + '\n');
        return test::WaitWithEvents([this] {
            fApp.waitForReadyRead(10);
            return fApp.canReadLine() && fApp.readLine().trimmed() == "ok";
        });
    }
    // The anchor of a macro window placed at the caret, once the
    // application's accessibility answers with a caret in Widget.
    QRect CaretIn(const char *Widget)
    {
        QRect r;
        test::WaitWithEvents(
            [&] {
                r = GetMacroWindowAnchor(0);
                return fWidgets.at(QLatin1String(Widget)).contains(r.topLeft());
            },
            20000);
        return r;
    }

    static inline test::TPrivateSessionBus *sBus = nullptr;
    test::TWindowHome fHome;
    QProcess fApp;
    std::map<QString, QRect> fWidgets;
    Window fAppWindow = 0;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(PlacementOnDisplay, MacroWindowsOpenAtTheCaretOfTheTargetApplication)
{
    ASSERT_TRUE(Send("pos 2"));
    const QRect at2 = CaretIn("edit");
    ASSERT_TRUE(fWidgets.at(QStringLiteral("edit")).contains(at2.topLeft())) << at2.x() << "," << at2.y();
    EXPECT_GT(at2.height(), 0);
    ASSERT_TRUE(Send("pos 9"));
    QRect at9;
    ASSERT_TRUE(test::WaitWithEvents([&] {
        at9 = GetMacroWindowAnchor(0);
        return at9.left() > at2.left();
    }));
    EXPECT_EQ(at9.top(), at2.top());
    ASSERT_TRUE(Send("pos2 3"));
    EXPECT_TRUE(fWidgets.at(QStringLiteral("edit2")).contains(CaretIn("edit2").topLeft()));
}

TEST_F(PlacementOnDisplay, AHungApplicationGivesTheRememberedCaretThenTheFallBack)
{
    ASSERT_TRUE(Send("pos 4"));
    const QRect caret = CaretIn("edit");
    ASSERT_TRUE(fWidgets.at(QStringLiteral("edit")).contains(caret.topLeft()));
    // A new user's mode: the mouse pointer when no caret is found.
    ASSERT_EQ(CaretPlacement().CaretPositionMode, 4);
    ASSERT_EQ(::kill(pid_t(fApp.processId()), SIGSTOP), 0);
    EXPECT_EQ(GetMacroWindowAnchor(0), caret);
    EXPECT_EQ(GetMacroWindowAnchor(0), QRect(QCursor::pos(), QSize(0, 0)));
    ASSERT_EQ(::kill(pid_t(fApp.processId()), SIGCONT), 0);
}

TEST_F(PlacementOnDisplay, NotificationAreaCorner)
{
    // No notification area: the middle of the work area.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(GetMacroWindowAnchor(4), QRect(work.left() + work.width() / 2, work.top() + work.height() / 2, 0, 0));
    test::TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    // The test's area is 200 x 32 at the top right: its corner is 12
    // pixels left of the screen's right edge, at the area's bottom.
    ASSERT_TRUE(test::WaitWithEvents([] { return GetTrayNotifyWnd() != 0; }));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetMacroWindowAnchor(4), QRect(screen.left() + screen.width() - 12, 32, 0, 0));
    EXPECT_FALSE(IsCaretNearTray(0));
}

TEST_F(PlacementOnDisplay, BalloonsGiveWayToACaretNearTheNotificationArea)
{
    test::TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    ASSERT_TRUE(test::WaitWithEvents([] { return GetTrayNotifyWnd() != 0; }));
    fWnd->SetWndBeforePopup(quint64(fAppWindow));
    ASSERT_TRUE(Send("pos 2"));
    ASSERT_TRUE(fWidgets.at(QStringLiteral("edit")).contains(CaretIn("edit").topLeft()));
    // The application at the left edge, the area at the top right.
    EXPECT_FALSE(fWnd->Tray().IsCaretNearTray());
    // Moved under the area, its caret is within reach of a balloon.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XMoveWindow(d, fAppWindow, screen.width() - 180, 60);
    XSync(d, False);
    XCloseDisplay(d);
    EXPECT_TRUE(test::WaitWithEvents([this] { return fWnd->Tray().IsCaretNearTray(); }));
}
