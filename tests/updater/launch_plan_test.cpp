#include "support/program_run.h"
#include "updater/launch_plan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bvx;
using bvx::test::WaitFor;

TEST(LaunchPlan, TheUserAndTheSessionMakeTheWholeStart)
{
    const passwd *pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const TUserSession session{"c2", "seat0",
                               {"DISPLAY=:74", "XAUTHORITY=/tmp/xauth-test", "XDG_RUNTIME_DIR=/run/user/77",
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/77/bus", "LD_PRELOAD=/tmp/evil.so"}};
    qputenv("BVX_SERVICE_ONLY", "x");
    const auto plan = BuildLaunchPlan(::getuid(), "/usr/bin/brevantix", session);
    qunsetenv("BVX_SERVICE_ONLY");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Uid, ::getuid());
    EXPECT_EQ(plan->Gid, pw->pw_gid);
    EXPECT_EQ(plan->UserName, QString::fromUtf8(pw->pw_name));
    EXPECT_EQ(plan->SessionId, "c2");
    EXPECT_NE(std::find(plan->Groups.begin(), plan->Groups.end(), pw->pw_gid), plan->Groups.end());
    EXPECT_EQ(plan->Program, "/usr/bin/brevantix");
    EXPECT_EQ(plan->Arguments, QStringList({"/usr/bin/brevantix"}));
    EXPECT_EQ(plan->WorkingFolder, QString::fromUtf8(pw->pw_dir));
    QStringList names;
    for (const QString &e : plan->Environment)
        names << e.left(e.indexOf('='));
    names.sort();
    // Only the session's display variables and the user's own; nothing the
    // session or the service had besides.
    EXPECT_EQ(names, QStringList({"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "HOME", "LOGNAME", "PATH", "SHELL",
                                  "USER", "XAUTHORITY", "XDG_RUNTIME_DIR"}));
    EXPECT_TRUE(plan->Environment.contains("XDG_RUNTIME_DIR=/run/user/77"));
    EXPECT_TRUE(plan->Environment.contains("HOME=" + QString::fromUtf8(pw->pw_dir)));

    // A session without its variables: the user's runtime folder stands in.
    const auto bare = BuildLaunchPlan(::getuid(), "/usr/bin/brevantix", TUserSession{"c3", "seat0", {}});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->Environment.contains(QStringLiteral("XDG_RUNTIME_DIR=/run/user/%1").arg(::getuid())));
    // An unknown user has no plan.
    EXPECT_FALSE(BuildLaunchPlan(uid_t(3999999), "/usr/bin/brevantix", session));
}

TEST(LaunchPlan, ThePlanRunsAsItsUserWithItsEnvironmentOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing the user needs root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    QTemporaryDir tools, out;
    ::chmod(QFile::encodeName(tools.path()).constData(), 0755);
    ::chmod(QFile::encodeName(out.path()).constData(), 0777);
    const QString report = out.filePath("report");
    const QString program = tools.filePath("program");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n{ id -u; id -g; id -G; pwd; grep SigBlk /proc/self/status; env | sort; } > '" + report +
             ".part'\nmv '" + report +
             ".part' '" + report + "'\n")
                .toUtf8());
    f.close();
    ::chmod(QFile::encodeName(program).constData(), 0755);

    TLaunchPlan plan;
    plan.Uid = nobody->pw_uid;
    plan.Gid = nobody->pw_gid;
    plan.Groups = {nobody->pw_gid};
    plan.Program = program;
    plan.Arguments = {program};
    plan.WorkingFolder = "/";
    plan.Environment = {"PATH=/usr/bin:/bin", "DISPLAY=:74"};
    // The service runs with its stop signals blocked.
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    qputenv("BVX_SERVICE_ONLY", "x");
    const bool started = StartInUserSession(plan);
    qunsetenv("BVX_SERVICE_ONLY");
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(report); }));
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(r.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QString::number(nobody->pw_uid));
    EXPECT_EQ(lines[1], QString::number(nobody->pw_gid));
    EXPECT_EQ(lines[2], QString::number(nobody->pw_gid)); // root's groups are gone
    EXPECT_EQ(lines[3], "/");
    EXPECT_EQ(lines[4].simplified(), "SigBlk: 0000000000000000");
    EXPECT_TRUE(lines.contains("DISPLAY=:74"));
    for (const QString &l : lines)
        EXPECT_FALSE(l.startsWith("BVX_SERVICE_ONLY"));

    // A program that cannot run is a failed start.
    plan.Program = tools.filePath("missing");
    plan.Arguments = {plan.Program};
    EXPECT_FALSE(StartInUserSession(plan));
}

TEST(LaunchPlan, NoSessionForAUserWithoutOne)
{
    // Without a login of that user (or without logind) there is nothing to start in.
    EXPECT_FALSE(FindSeatSession(uid_t(3999999)));
}
