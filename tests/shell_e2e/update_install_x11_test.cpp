// The install step of the real program on the display: a user with silent
// updates gets a verified setup from a local update server, clicks the
// notice that it is ready, and the program hands it to the installer helper
// qozinst and ends. The helper checks the setup once more against the
// signer this computer trusts (none here), so it refuses and deletes it.
#include "updating_program.h"

#include "support/config_edit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace bvx::test;

TEST(RunningProgramUpdates, AReadySetupGoesToTheInstallerHelperAndTheProgramEnds)
{
    if (QFileInfo::exists(QStringLiteral("/etc/brevantix/update-signer.conf")))
        GTEST_SKIP() << "this computer names a setup signer of its own";
    TUpdatingProgram program;
    ASSERT_TRUE(program.Ready());
    TProgramRun &run = program.Run;

    // A new user's first start writes the settings; the user then switches
    // silent updates on.
    ASSERT_TRUE(program.FirstStartThenSet({{"CheckUpdates", "1"},
                                           {"NextUpdate", "1"},
                                           {"SilentUpdates", "1"},
                                           {"SetupThumbprints", TestSigners::Fingerprint(program.Signers.own.cert)}}));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update verified: ")));
    const QString folder = run.Folder(QStringLiteral("XDG_CACHE_HOME/Brevantix/BrevantixTemp"));
    const QString waiting = folder + QStringLiteral("/BrevantixSetup.deb.p7m");
    EXPECT_TRUE(QFileInfo::exists(waiting));

    // The notice that the update is ready: a click installs it.
    ASSERT_TRUE(program.Wait([&] { return program.NoticeWith(QStringLiteral("ready to install")) != 0; }));
    program.Notices.Click(program.NoticeWith(QStringLiteral("ready to install")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update handed to qozinst")));
    EXPECT_TRUE(program.Wait([&] { return program.NoticeWith(QStringLiteral("The update is being installed")) != 0; }));
    // The program ends, leaving its update folder to the helper, which
    // refuses the setup this computer does not trust and deletes it there.
    ASSERT_TRUE(run.Process().waitForFinished(60000));
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(waiting); }, 60000));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("not genuine")));
}

// An installation that did not make the program newer leaves its setup in
// the update folder: the next start offers it again, and a click on the
// notice hands it on once more.
TEST(RunningProgramUpdates, ASetupLeftByAnUnfinishedInstallationIsOfferedAtTheNextStart)
{
    if (QFileInfo::exists(QStringLiteral("/etc/brevantix/update-signer.conf")))
        GTEST_SKIP() << "this computer names a setup signer of its own";
    TUpdatingProgram program;
    ASSERT_TRUE(program.Ready());
    TProgramRun &run = program.Run;
    ASSERT_TRUE(program.FirstStartThenSet(
        {{"CheckUpdates", "0"}, {"SetupThumbprints", TestSigners::Fingerprint(program.Signers.own.cert)}}));
    // The installation was started at a version no lower than the one that
    // runs now.
    ASSERT_TRUE(SetSection(run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")), QStringLiteral("Hidden"),
                           {{QStringLiteral("oldVersion"), QStringLiteral("999999999")}}));
    const QString folder = run.Folder(QStringLiteral("XDG_CACHE_HOME/Brevantix/BrevantixTemp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString left = folder + QStringLiteral("/BrevantixSetup.deb.p7m");
    ASSERT_TRUE(QFile::copy(program.SignedSetup(), left));

    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("CheckForUpdates -> Is needed?")));
    ASSERT_TRUE(program.Wait([&] { return program.NoticeWith(QStringLiteral("ready to install")) != 0; }))
        << run.LogText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(left)) << "the setup waits for the user";
    program.Notices.Click(program.NoticeWith(QStringLiteral("ready to install")));
    ASSERT_TRUE(program.WaitLog(QStringLiteral("Update handed to qozinst")));
    // Until the setup has replaced this version the window's caption says so.
    EXPECT_TRUE(program.WaitLog(QStringLiteral(" - Update not installed yet"))) << run.LogText().toStdString();
    ASSERT_TRUE(run.Process().waitForFinished(60000));
}
