// The running program hears the login manager: a stand-in on a private bus
// takes the place of the system's, and the session's lock reaches the
// program's log once. Start-up also starts the domain watcher.
#include "support/login_stand_in.h"
#include "support/private_bus.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

using namespace bvx::test;

TEST(RunningProgramSession, ALockOfTheSessionIsLoggedOnce)
{
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TLoginStandIn login(bus.Address());
    ASSERT_TRUE(login.Valid());
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Env().insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")));
    EXPECT_TRUE(run.LogText().contains(QLatin1String("Start the domain watcher...")));

    login.EmitLock();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Session locked")));
    login.EmitUnlock();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Session UNlocked")));
    EXPECT_EQ(run.LogText().count(QLatin1String("Session locked")), 1);
    EXPECT_EQ(run.LogText().count(QLatin1String("Session UNlocked")), 1);
    run.Stop();
}
