// The running program and its second starts, on the real display.
#include "platform/ipc/instance_channel.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/ipc/named_objects.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The viewable top-level windows of the program (its class names it).
std::vector<Window> ProgramWindows(Display *D)
{
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(D, DefaultRootWindow(D), &root, &parent, &children, &n))
        return found;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        XClassHint hint{};
        if (!XGetWindowAttributes(D, children[i], &a) || a.map_state != IsViewable || a.override_redirect ||
            !XGetClassHint(D, children[i], &hint))
            continue;
        if (QString::fromLatin1(hint.res_class).contains(QLatin1String("brevantix"), Qt::CaseInsensitive))
            found.push_back(children[i]);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}

// Closes W as the close box of its title bar does.
void CloseWindow(Display *D, Window W)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = W;
    e.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(D, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(D, W, False, NoEventMask, &e);
    XSync(D, False);
}

class RunningProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRun.Valid());
        ASSERT_TRUE(fRun.Start(QStringLiteral(BVX_PROGRAM), StartArgs()));
        ASSERT_TRUE(WaitFor([this] { return LogText().contains("Application is ready"); }));
    }
    virtual QStringList StartArgs() const { return {QStringLiteral("-filedebug")}; }
    void TearDown() override { fRun.Stop(); }
    QString LogText() const { return fRun.LogText(); }
    int SecondStart(const QStringList &Args) { return fRun.StartAgain(QStringLiteral(BVX_PROGRAM), Args); }
    QString Socket() const { return fRun.Folder("XDG_RUNTIME_DIR/brevantix/mainwnd"); }

    TProgramRun fRun;
    QProcess &fFirst = fRun.Process();
    QProcessEnvironment &fEnv = fRun.Env();
};

} // namespace

TEST_F(RunningProgram, SecondStartsHandOverAndEnd)
{
    EXPECT_TRUE(LogText().contains("Initializing hook"));
    // A bare X server has no notification area: the icon waits for one.
    EXPECT_TRUE(LogText().contains("Tray icon not shown; trying again"));
    const qsizetype shown = LogText().count(QStringLiteral("Show program window"));
    EXPECT_EQ(SecondStart({}), 0);
    EXPECT_TRUE(WaitFor([&] { return LogText().count(QStringLiteral("Show program window")) > shown; }));
    EXPECT_EQ(SecondStart({QStringLiteral("-open=/tmp/A B.qzp")}), 0);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("ProcCommandLine: -open=/tmp/A B.qzp\r\n"); }));
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("OpenPhraseFile: /tmp/A B.qzp\r\n"); }));
    // A link may not change a setting that is not on its list.
    EXPECT_EQ(SecondStart({QStringLiteral("qoz://setsetting:General,ProxyServer,evil.example")}), 0);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("Link command refused: setsetting General/ProxyServer"); }));
    // The password never reaches the log.
    EXPECT_EQ(SecondStart({QStringLiteral("-pwd=hunter2")}), 0);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("ProcCommandLine: -pwd=(value removed)"); }));
    EXPECT_FALSE(LogText().contains("hunter2"));
    EXPECT_EQ(fFirst.state(), QProcess::Running);
}

TEST_F(RunningProgram, WithoutATrayTheWindowShowsAtStartAndKeepsTheFocus)
{
    // No notification area on a bare X server: the window is the way in.
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(LogText().contains("No system tray: the program window is shown"));
    ASSERT_TRUE(WaitFor([d] { return !ProgramWindows(d).empty(); }, 10000));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const std::vector<Window> shown = ProgramWindows(d);
    bool ours = false;
    for (Window w = focus; w && w != DefaultRootWindow(d) && !ours;) {
        ours = std::find(shown.begin(), shown.end(), w) != shown.end();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        w = parent;
    }
    EXPECT_TRUE(ours) << "focus is on window " << focus;
    // Closed, it hides; the program goes on and a second start opens it again.
    for (Window w : shown)
        CloseWindow(d, w);
    EXPECT_TRUE(WaitFor([d] { return ProgramWindows(d).empty(); }, 10000));
    EXPECT_EQ(fFirst.state(), QProcess::Running);
    EXPECT_EQ(SecondStart({}), 0);
    EXPECT_TRUE(WaitFor([d] { return !ProgramWindows(d).empty(); }, 10000));
    XCloseDisplay(d);
}

TEST_F(RunningProgram, ShutdownFromASecondStartEndsInOrder)
{
    EXPECT_EQ(SecondStart({QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(fFirst.waitForFinished(30000));
    EXPECT_EQ(fFirst.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fFirst.exitCode(), 0) << fFirst.readAllStandardError().constData();
    const QString log = LogText();
    const int closing = log.indexOf("Closing..."), hook = log.indexOf("Hook removed"),
              close = log.indexOf("Close time: ");
    EXPECT_GT(closing, 0);
    EXPECT_GT(hook, closing);
    EXPECT_GT(close, hook);
    const QString config = fRun.Folder("XDG_CONFIG_HOME/Brevantix/config.xml");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(config).constData(), &st), 0) << "settings were not saved";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RunningProgram, QuitCommandEndsTheProgram)
{
    // What another process sends to make the program quit; it ends as on -shutdown.
    ASSERT_TRUE(PostMessageTo(Socket(), 1534));
    ASSERT_TRUE(fFirst.waitForFinished(30000));
    EXPECT_EQ(fFirst.exitCode(), 0);
    EXPECT_TRUE(LogText().contains("Terminate requested"));
    EXPECT_TRUE(LogText().contains("Close time: "));
}

TEST_F(RunningProgram, TheQuitEventOfAnInstallerEndsTheProgram)
{
    // An installer sets the program's quit event; the program ends as on -shutdown.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", fRun.Folder("XDG_RUNTIME_DIR").toUtf8());
    std::unique_ptr<TNamedEvent> quit = CreateGlobalEvent(QStringLiteral("Global\\BrevantixEvent"), false, false);
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_TRUE(quit);
    quit->SetEvent();
    ASSERT_TRUE(fFirst.waitForFinished(30000));
    EXPECT_EQ(fFirst.exitCode(), 0);
    EXPECT_TRUE(LogText().contains("Terminate requested"));
    EXPECT_TRUE(LogText().contains("Close time: "));
}

TEST_F(RunningProgram, AnotherUserCannotSendCommands)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Open the way to the socket so that only the peer check stands between.
    for (const char *p : {"", "/XDG_RUNTIME_DIR", "/XDG_RUNTIME_DIR/brevantix"})
        ::chmod(QFile::encodeName(fRun.Home() + QLatin1String(p)).constData(), 0755);
    ::chmod(QFile::encodeName(Socket()).constData(), 0777);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(3);
        ::_exit(SendCopyDataTo(Socket(), 18, QStringLiteral("-shutdown"), nullptr, 3000) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(WaitFor([this, nobody] {
        return LogText().contains(QStringLiteral("Connection of user %1 refused").arg(nobody->pw_uid));
    }));
    QThread::msleep(300);
    EXPECT_EQ(fFirst.state(), QProcess::Running);
    EXPECT_FALSE(LogText().contains("ProcCommandLine: -shutdown"));
}

// Started with the hook, or without it (then the hotkey is the session's grab).
class TrayHotkey : public RunningProgram, public ::testing::WithParamInterface<const char *>
{
protected:
    QStringList StartArgs() const override
    {
        QStringList args{QStringLiteral("-filedebug")};
        if (*GetParam())
            args << QLatin1String(GetParam());
        return args;
    }
};

TEST_P(TrayHotkey, OnePressShowsTheTrayMenuOnceWhileTheWindowIsHidden)
{
    // Alt+Space, the default tray pop-up hotkey, pressed on the display.
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), space = XKeysymToKeycode(d, XK_space);
    ASSERT_TRUE(WaitFor([this] { return LogText().contains("Main window ready"); }));
    // Without a tray the window shows at start; the user closes it first.
    ASSERT_TRUE(WaitFor([d] { return !ProgramWindows(d).empty(); }, 10000));
    for (Window w : ProgramWindows(d))
        CloseWindow(d, w);
    ASSERT_TRUE(WaitFor([d] { return ProgramWindows(d).empty(); }, 10000));
    if (*GetParam() == 0) { // the hook's table reaches the hook thread once it runs
        ASSERT_TRUE(WaitFor([this] { return LogText().contains("Hook Ready"); })) << LogText().toStdString();
    }
    QThread::msleep(500);
    XTestFakeKeyEvent(d, alt, True, 0);
    XTestFakeKeyEvent(d, space, True, 0);
    XTestFakeKeyEvent(d, space, False, 0);
    XTestFakeKeyEvent(d, alt, False, 0);
    XSync(d, False);
    XCloseDisplay(d);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("ShowTrayPopup"); }, 10000)) << LogText().toStdString();
    // A command through the socket after the press: handled once it is logged.
    EXPECT_EQ(SecondStart({QStringLiteral("-open=/tmp/after.qzp")}), 0);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("OpenPhraseFile: /tmp/after.qzp"); }));
    EXPECT_EQ(LogText().count(QStringLiteral("ShowTrayPopup")), 1) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains("Hotkey not registered")) << LogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(HookOrNot, TrayHotkey, ::testing::Values("", "-nohook"));
