// The running program and its second starts, on the real display.
#include "platform/ipc/instance_channel.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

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
    EXPECT_EQ(SecondStart({}), 0);
    EXPECT_TRUE(WaitFor([this] { return LogText().contains("Show program window"); }));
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
