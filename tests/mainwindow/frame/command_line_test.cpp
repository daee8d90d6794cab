/*
 * Checks the start-up work that needs no main window: reading switches into a TCommandLine,
 * passing arguments on as one string, blanking secrets in argv, choosing and clearing the
 * program's folders, and placing the window. The rules are mostly tables of input and expected
 * result, and each failure message names its row. Folder tests pass InitPaths a hand-made
 * environment and a temporary directory, then look at the paths returned and at what is on disk.
 * RemoveTempFolders takes the paths InitPaths gave, so it runs after it. The layout test works on
 * plain numbers and opens no window.
 */
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/paths.h"
#include "mainwindow/frame/window_layout.h"

#include <climits>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;

// Switch names match in either case, while values keep their case, quotes and trailing blanks. A
// number that can't be read is not an error: -drawcaret=abc gives 2, the same as -drawcaret alone,
// and -proxyport=abc gives 80. A number out of range is Rejected, as 300 and -1 are for
// -drawcaret. A longer word that merely begins like a switch, such as -hiddenx, is Ignored.
TEST(CommandLineSwitches, EachSwitchSetsItsField)
{
    struct Case {
        QString Arg;
        std::function<bool(const TCommandLine &)> Check;
        // Rows that leave this out expect Applied, so a result is written just where the switch is
        // refused, unknown or asks for shutdown.
        TSwitchResult Result = TSwitchResult::Applied;
    } cases[] = {
        {"-OPEN=/Tmp/A B.qzp", [](auto &c) { return c.OpenOnStart == "/Tmp/A B.qzp"; }},
        {"-open=\"quoted\" ", [](auto &c) { return c.OpenOnStart == "\"quoted\" "; }},
        {"-exec=12", [](auto &c) { return c.ExecPhraseOnStart == "12"; }},
        {"-execid=12", [](auto &c) { return c.ExecPhraseOnStart == "12"; }},
        {"-addfolder=/x", [](auto &c) { return c.AddFilePhraseOnStart == "/x"; }},
        {"-drawcaret", [](auto &c) { return c.DrawCaret == 2; }},
        {"-drawcaret=5", [](auto &c) { return c.DrawCaret == 5; }},
        {"-drawcaret=abc", [](auto &c) { return c.DrawCaret == 2; }},
        {"-drawcaret=300", [](auto &c) { return c.DrawCaret == 0; }, TSwitchResult::Rejected},
        {"-drawcaret=-1", [](auto &c) { return c.DrawCaret == 0; }, TSwitchResult::Rejected},
        {"-logcount=7", [](auto &c) { return c.LogCount == 7; }},
        {"-logcount=x", [](auto &c) { return c.LogCount == 0; }},
        {"-logcount=-1", [](auto &c) { return c.LogCount == -1; }, TSwitchResult::Rejected},
        {"-nohook", [](auto &c) { return !c.doHook && c.doEventHook; }},
        {"-NOEVENTHOOK", [](auto &c) { return !c.doEventHook; }},
        {"-hidden", [](auto &c) { return c.doHidden && c.doSQL && c.RegexEdit && c.doTemplates; }},
        {"-hiddenx", [](auto &c) { return !c.doHidden; }, TSwitchResult::Ignored},
        {"-root", [](auto &c) { return c.RootUser.isEmpty(); }, TSwitchResult::Rejected},
        {"-proxyport=abc", [](auto &c) { return c.ProxyPort == 80 && c.ProxyLoaded; }},
        {"-proxyaddr=p.local", [](auto &c) { return c.ProxyAddr == "p.local" && c.ProxyLoaded; }},
        {"-pwd=", [](auto &c) { return c.HasClientPassword && c.ClientPassword.isEmpty(); }},
        {"-PWD=Secret", [](auto &c) { return c.ClientPassword == "Secret"; }},
        {"qoz://execphrase:123/", [](auto &c) { return c.ProtocolAct == "execphrase:123/"; }},
        {"-nowizard", [](auto &c) { return !c.doFirstStart && !c.doFirstStartHint; }},
        {"-debug", [](auto &c) { return c.doDebug && c.FullDebug; }},
        {"-filedebug=/tmp/d", [](auto &c) { return c.doDebug && !c.FullDebug && c.DebugFolder == "/tmp/d"; }},
        {"-noshutdownblock", [](auto &c) { return c.noShutdownBlock; }},
        {"-shutdown", [](auto &c) { return c.ShutdownRequested; }, TSwitchResult::Shutdown},
        {"whatever", [](auto &) { return true; }, TSwitchResult::Ignored},
    };
    for (const Case &c : cases) {
        // A fresh object for each row keeps one switch from hiding what another failed to set, and
        // lets a row check defaults too, as -nohook does with doEventHook.
        TCommandLine cl;
        EXPECT_EQ(ProcCommandLine(cl, c.Arg), c.Result) << c.Arg.toStdString();
        EXPECT_TRUE(c.Check(cl)) << c.Arg.toStdString();
    }
    TCommandLine cl;
    // The table's -root row runs with the default environment and is Rejected with RootUser left
    // empty. Here the environment says root, and the user name is taken from it, not from the
    // switch.
    TCommandLineEnv root{true, QStringLiteral("admin")};
    EXPECT_EQ(ProcCommandLine(cl, QStringLiteral("-root"), root), TSwitchResult::Applied);
    EXPECT_EQ(cl.RootUser, QStringLiteral("admin"));
}

// Splitting must undo joining exactly, or an argument would arrive cut up or changed. The hard
// cases are a blank inside a path, an empty argument between others, a quote in the middle of a
// word and a tab.
TEST(CommandLineSwitches, HandedOverTailGivesBackTheArguments)
{
    const QList<QStringList> cases = {
        {},
        {"-open=/tmp/A B.qzp"},
        {"-open=/tmp/plain.qzp", "-nohook"},
        {"say \"hi\"", "", "a\"b", "tab\there"},
        {"qoz://exectext:Hello%20World"},
    };
    for (const QStringList &args : cases)
        EXPECT_EQ(SplitCommandTail(JoinCommandTail(args)), args) << JoinCommandTail(args).toStdString();
    EXPECT_TRUE(JoinCommandTail({}).isEmpty());
}

TEST(CommandLineSwitches, SecretsAreWipedFromArgv)
{
    // These are writable arrays, not pointers to string literals, because the wiping changes the
    // characters in place and writing to a literal is undefined.
    char a0[] = "brevantix", a1[] = "-pwd=hunter2", a2[] = "-open=/x", a3[] = "-ProxyPass=s3";
    char *argv[] = {a0, a1, a2, a3, nullptr};
    // The result counts the arguments wiped: -pwd and -ProxyPass, the latter in mixed case, make
    // 2.
    EXPECT_EQ(WipeSecretArguments(4, argv), 2);
    // The switch name stays and the value keeps its length: the seven characters of hunter2 become
    // seven x.
    EXPECT_STREQ(argv[1], "-pwd=xxxxxxx");
    EXPECT_STREQ(argv[2], "-open=/x");
    EXPECT_EQ(std::strstr(argv[3], "s3"), nullptr);
}

TEST(ProgramFolders, ModesPutTheDataWhereTheyShould)
{
    QTemporaryDir dir;
    // The program sits two levels below apps because the launcher mode checked further down puts
    // its data in apps/Data, next to the program's parent folder.
    const QString program = dir.path() + QStringLiteral("/apps/Brevantix/App");
    QDir().mkpath(program);
    // It starts empty, so the HOME and XDG variables of whoever runs the tests have no influence.
    QProcessEnvironment env;
    env.insert("HOME", dir.path());
    env.insert("USER", "alice");
    env.insert("XDG_CONFIG_HOME", dir.path() + "/cfg");
    env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
    env.insert("TMPDIR", dir.path() + "/tmp");

    // Without switches the data goes below XDG_CONFIG_HOME. InitPaths also creates the folder, and
    // the update folder is closed to group and others.
    const TProgramPaths installed = InitPaths({}, program, env, 0);
    EXPECT_FALSE(installed.DoPortable);
    EXPECT_EQ(installed.UserDataFolder, dir.path() + "/cfg/Brevantix/");
    EXPECT_TRUE(QFileInfo(installed.UserDataFolder).isDir());
    EXPECT_EQ(QFileInfo(installed.UpdateFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(installed.TempFolder.startsWith(dir.path() + "/tmp/BrevantixTemp"));
    EXPECT_EQ(installed.UserId.size(), 8);

    const TProgramPaths multi = InitPaths({"-portablemultiuser"}, program, env, 0);
    EXPECT_TRUE(multi.DoPortable && multi.MultiUser);
    EXPECT_EQ(multi.UserDataFolder, program + "/users/alice/");
    EXPECT_EQ(multi.TempRoot, program + "/users/alice/BrevantixTemp/");
    EXPECT_EQ(multi.TempFolder, multi.TempRoot + QString::number(::getpid()) + "/");

    // With both switches given, PortableApps wins and MultiUser stays off.
    const TProgramPaths launcher = InitPaths({"-PortableApps", "-portablemultiuser"}, program, env, 0);
    EXPECT_TRUE(launcher.PortableApps && !launcher.MultiUser);
    EXPECT_EQ(launcher.UserDataFolder, dir.path() + "/apps/Data/");

    // A last argument of 1 makes the program portable with no switch at all, and the data then
    // lies directly in the program folder.
    const TProgramPaths stick = InitPaths({}, program, env, 1);
    EXPECT_TRUE(stick.DoPortable);
    EXPECT_EQ(stick.UserDataFolder, program + "/");

    // The override changes the name but not UserId, which follows USER: alice keeps her id as Bob,
    // and carol gets another.
    const TProgramPaths named = InitPaths({"-USER=Bob"}, program, env, 0);
    EXPECT_EQ(named.UserNameOverride, QStringLiteral("Bob"));
    EXPECT_EQ(named.UserId, installed.UserId); // still from the system user
    env.insert("USER", "carol");
    EXPECT_NE(InitPaths({}, program, env, 0).UserId, installed.UserId);
}

// Each program has its own temporary folder below the user's; leaving, it
// removes its own and those of the user's programs that are gone, never one
// of a running program.
TEST(ProgramFolders, TheTemporaryFolderIsThisProgramsAndItsExitLeavesARunningProgramsFolder)
{
    QTemporaryDir dir;
    QProcessEnvironment env;
    env.insert("HOME", dir.path());
    env.insert("USER", "alice");
    env.insert("TMPDIR", dir.path() + "/tmp");
    const TProgramPaths p = InitPaths({}, dir.path(), env, 0);
    ASSERT_FALSE(p.TempFolder.isEmpty());
    EXPECT_EQ(p.TempFolder, p.TempRoot + QString::number(::getpid()) + "/");
    EXPECT_EQ(QFileInfo(p.TempFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // A process that has ended (its pid is free) and one that runs.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output copied from the test process, which would
    // otherwise run a second time in the child.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child is a zombie and still holds its pid, so its folder
    // would look like that of a running program.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QDir root(p.TempRoot);
    // The parent process is still running, so its folder stays, and "keep" stays because its name
    // is no pid.
    struct Folder {
        QString name;
        bool stays;
    } const folders[] = {
        {QString::number(::getpid()), false},
        {QString::number(child), false},
        {QString::number(::getppid()), true},
        {"keep", true},
    };
    for (const Folder &f : folders) {
        // The extra level makes the folders non-empty in depth, so removing them has to be
        // recursive.
        ASSERT_TRUE(root.mkpath(f.name + "/inside"));
        QFile file(root.filePath(f.name + "/qoz_clb_tmp.qozdb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RemoveTempFolders(p);
    for (const Folder &f : folders)
        EXPECT_EQ(QFileInfo::exists(root.filePath(f.name + "/qoz_clb_tmp.qozdb")), f.stays)
            << f.name.toStdString();
}

TEST(WindowLayoutRules, StoredLayoutOnTheMonitorsThere)
{
    const QRect work(0, 0, 1920, 1040);
    // Builds a valid stored layout and lets the caller spoil single values, so each row shows just
    // what differs from the good case.
    const auto in = [&](auto Change) {
        TWindowLayoutInput i;
        i.PrimaryWorkArea = work;
        i.WorkAreas = {work};
        i.Left = 100, i.Top = 50, i.Width = 1200, i.Height = 800;
        i.MainSplitterWidth = 400, i.TreeSplitterWidth = 200;
        Change(i);
        return ComputeWindowLayout(i);
    };
    // Got is computed while the table is filled; the loop below merely compares. The default
    // window is 994 by 700, centred at 463, 170 on this work area. A width of 500 is raised to 755
    // and both panels fall back to 310. A window at 3000 lies off the 1920 wide monitor and moves
    // to 0, 0 with its size kept. With two trees, Panel1 is 180 + 260 + 5 = 445.
    struct Case {
        const char *Name;
        TWindowLayout Got;
        QRect Geometry;
        int Panel1, LeftPanel;
    } cases[] = {
        {"as stored", in([](auto &) {}), {100, 50, 1200, 800}, 400, 200},
        {"other dpi: centred, default size", in([](auto &i) { i.LastDPI = 144; }),
         {(1920 - 994) / 2, (1040 - 700) / 2, 994, 700}, 310, 310},
        {"too narrow", in([](auto &i) { i.Width = 500; }), {100, 50, 755, 800}, 310, 310},
        {"monitor gone", in([](auto &i) { i.Left = 3000; i.Top = 200; }), {0, 0, 1200, 800}, 400, 200},
        {"tree panel too wide", in([](auto &i) { i.Width = 1000; i.MainSplitterWidth = 900; }),
         {100, 50, 1000, 800}, 310, 310},
        {"two trees need room", in([](auto &i) { i.TreeViewMode = 1; i.MainSplitterWidth = 400; i.TreeSplitterWidth = 300; }),
         {100, 50, 1200, 800}, 180 + 260 + 5, 180},
        {"nothing stored", in([](auto &i) { i.Left = i.Top = i.Width = i.Height = INT_MIN; }),
         {(1920 - 994) / 2, (1040 - 700) / 2, 994, 700}, 400, 200},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Got.Geometry, c.Geometry) << c.Name;
        EXPECT_EQ(c.Got.Panel1, c.Panel1) << c.Name;
        EXPECT_EQ(c.Got.LeftPanel, c.LeftPanel) << c.Name;
    }
    const TWindowLayout max = in([](auto &i) { i.Maximized = true; });
    EXPECT_TRUE(max.StartMaximized);
    EXPECT_FALSE(max.Geometry.isValid()); // placed only when first shown
}
