#include "updater_fixture.h"

#include "platform/ipc/instance_channel.h"
#include "platform/ipc/single_instance.h"
#include "support/program_run.h"
#include "updater/installer_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bvx;
using bvx::test::TRecorders;
using bvx::test::TSetups;
using bvx::test::TStepClock;
using bvx::test::WaitFor;

namespace
{

class InstallerHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
        fOptions.InstalledProgram = fTools.Add("brevantix");
        fOptions.Elevation = {fTools.Add("pkexec", "exec \"$@\"")};
        fOptions.Installer = {fTools.Add("installer", "exit $(cat '" + fTools.Path("exitcode") +
                                                          "' 2>/dev/null || echo 0)")};
        fOptions.UpdateFolder = fUpdates.path();
        fOptions.Signer = fSetups->Expected();
    }
    void TearDown() override
    {
        if (fHolder.state() != QProcess::NotRunning) {
            fHolder.kill();
            fHolder.waitForFinished();
        }
        if (fSavedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", fSavedRuntime);
    }

    // The program stand-in, holding the lock and taking commands.
    void StartProgram(bool Stay)
    {
        QStringList args{fRuntime.filePath("commands.log")};
        if (Stay)
            args << "--stay";
        fHolder.start(BVX_INSTANCE_HOLDER, args);
        ASSERT_TRUE(fHolder.waitForReadyRead(30000));
        ASSERT_EQ(fHolder.readLine().trimmed(), "ready");
        ASSERT_TRUE(TSingleInstance::HeldElsewhere("Brevantix"));
    }
    QString Commands() const
    {
        QFile f(fRuntime.filePath("commands.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A started tool runs on its own: wait for its line.
    bool CalledWith(const QString &Line)
    {
        return WaitFor([&] { return fTools.Calls().contains(Line); });
    }
    QString Place(const QString &Setup, const QString &Folder)
    {
        const QString to = QDir(Folder).filePath(QFileInfo(Setup).fileName());
        QFile::remove(to);
        return QFile::copy(Setup, to) ? to : QString();
    }

    TSetups *fSetups = &bvx::test::SharedSetups();
    QTemporaryDir fRuntime, fUpdates, fElsewhere;
    QByteArray fSavedRuntime;
    TRecorders fTools;
    THelperOptions fOptions;
    TStepClock fClock;
    QProcess fHolder;
};

} // namespace

TEST_F(InstallerHelperTest, WithoutTheProgramOnlyTheSettleSleepPasses)
{
    const QString target = fTools.Add("restarted");
    TInstallerHelper helper(fOptions, fClock);
    EXPECT_EQ(helper.Run({target, "-restart"}), THelperOutcome::Restarted);
    EXPECT_EQ(fClock.Sleeps(), std::vector<int>({1000}));
    EXPECT_TRUE(CalledWith("restarted "));
    EXPECT_TRUE(fTools.Calls("pkexec").isEmpty());
}

TEST_F(InstallerHelperTest, TheProgramIsClosedAndAwaitedBeforeTheRestart)
{
    StartProgram(false);
    const QString target = fTools.Add("restarted");
    TInstallerHelper helper(fOptions, fClock);
    EXPECT_EQ(helper.Run({target, "-restart"}), THelperOutcome::Restarted);
    EXPECT_EQ(Commands(), "8 qozinst\n");
    EXPECT_FALSE(TSingleInstance::HeldElsewhere("Brevantix"));
    EXPECT_TRUE(fHolder.waitForFinished(30000));
    EXPECT_EQ(fClock.Sleeps().back(), 1000);
    EXPECT_LT(fClock.SleptMs(), 30000 + 1000);
    EXPECT_TRUE(CalledWith("restarted "));
}

TEST_F(InstallerHelperTest, AProgramThatDoesNotEndInThirtySecondsCancelsEverything)
{
    StartProgram(true);
    const QString setup = Place(fSetups->Make("18.1.0", &fSetups->Signers.own), fUpdates.path());
    const QString target = fTools.Add("restarted");
    for (const QStringList &args : {QStringList{target, "-restart"}, QStringList{fOptions.InstalledProgram, "-restartadmin"},
                                    QStringList{setup}}) {
        TStepClock clock;
        TInstallerHelper helper(fOptions, clock);
        EXPECT_EQ(helper.Run(args), THelperOutcome::Cancelled);
        EXPECT_GE(clock.SleptMs(), 30000);
        EXPECT_LE(clock.SleptMs(), 30000 + fOptions.PollMs);
        // No settle sleep after a cancel.
        EXPECT_NE(clock.Sleeps().back(), 1000);
    }
    EXPECT_TRUE(fTools.Calls().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(setup));
    EXPECT_TRUE(TSingleInstance::HeldElsewhere("Brevantix"));
}

TEST_F(InstallerHelperTest, TheSecondArgumentIsComparedExactly)
{
    // "-RESTART" is no restart: the file counts as a setup, and not being one
    // it is deleted from the update folder, never from elsewhere.
    const QString inUpdates = fTools.Add("inupdates");
    const QString copyInUpdates = Place(inUpdates, fUpdates.path());
    const QString elsewhere = Place(inUpdates, fElsewhere.path());
    for (const QString &mode : {QStringLiteral("-RESTART"), QStringLiteral("-Restartadmin"), QStringLiteral("restart")}) {
        SCOPED_TRACE(mode.toStdString());
        TInstallerHelper helper(fOptions, fClock);
        EXPECT_EQ(helper.Run({elsewhere, mode}), THelperOutcome::NotGenuine);
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
    }
    TInstallerHelper helper(fOptions, fClock);
    EXPECT_EQ(helper.Run({copyInUpdates, "-RESTART"}), THelperOutcome::NotGenuine);
    EXPECT_FALSE(QFileInfo::exists(copyInUpdates));
    EXPECT_TRUE(fTools.Calls().isEmpty());
    // Too many arguments: nothing at all.
    EXPECT_EQ(helper.Run({elsewhere, "-restart", "-restartadmin"}), THelperOutcome::Usage);
}

TEST_F(InstallerHelperTest, ElevationStartsOnlyTheInstalledProgram)
{
    TInstallerHelper helper(fOptions, fClock);
    const QString other = fTools.Add("other");
    EXPECT_EQ(helper.Run({other, "-restartadmin"}), THelperOutcome::NotInstalledProgram);
    // Another way of writing the installed program's path is the same program.
    const QString indirect = QFileInfo(fOptions.InstalledProgram).path() + "/./brevantix";
    EXPECT_EQ(helper.Run({indirect, "-restartadmin"}), THelperOutcome::Elevated);
    EXPECT_TRUE(CalledWith("pkexec " + fOptions.InstalledProgram));
    EXPECT_TRUE(CalledWith("brevantix "));
    EXPECT_FALSE(fTools.Calls().contains("other "));
}

TEST_F(InstallerHelperTest, AGenuineSetupIsInstalledElevatedFromAPrivateCopyThenTheProgramStarts)
{
    const QString setup = Place(fSetups->Make("18.1.0", &fSetups->Signers.own), fUpdates.path());
    // The extension in capitals is a setup all the same.
    const QString upper = fUpdates.filePath("BREVANTIXSETUP.DEB.P7M");
    ASSERT_TRUE(QFile::copy(setup, upper));
    for (const QString &file : {setup, upper}) {
        SCOPED_TRACE(file.toStdString());
        QFile::remove(fTools.Log());
        TInstallerHelper helper(fOptions, fClock);
        EXPECT_EQ(helper.Run({file}), THelperOutcome::Installed);
        const QStringList calls = fTools.Calls("pkexec");
        ASSERT_EQ(calls.size(), 1);
        const QStringList words = calls[0].split(' ');
        ASSERT_EQ(words.size(), 3);
        EXPECT_EQ(words[1], fOptions.Installer[0]);
        const QString deb = words[2];
        EXPECT_TRUE(deb.endsWith("/BrevantixSetup.deb"));
        EXPECT_FALSE(deb.startsWith(fUpdates.path()));
        EXPECT_TRUE(fTools.Calls("installer").contains("installer " + deb));
        EXPECT_TRUE(CalledWith("brevantix "));
        // The private copy is gone with its folder; the setup itself stays.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(deb).path()));
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

TEST_F(InstallerHelperTest, AFailedInstallationStartsNothing)
{
    const QString setup = Place(fSetups->Make("18.1.0", &fSetups->Signers.own), fUpdates.path());
    QFile code(fTools.Path("exitcode"));
    ASSERT_TRUE(code.open(QIODevice::WriteOnly));
    code.write("1");
    code.close();
    TInstallerHelper helper(fOptions, fClock);
    EXPECT_EQ(helper.Run({setup}), THelperOutcome::InstallerFailed);
    EXPECT_EQ(fTools.Calls("installer").size(), 1);
    EXPECT_TRUE(fTools.Calls("brevantix").isEmpty());
}

TEST_F(InstallerHelperTest, AnInvalidSetupIsDeletedOnlyInTheUpdateFolder)
{
    const auto &s = fSetups->Signers;
    const QString foreign = fSetups->Make("18.1.0", &s.foreign);
    const QString unsignedSetup = fSetups->Make("18.1.0", nullptr);
    for (const QString &made : {foreign, unsignedSetup}) {
        SCOPED_TRACE(made.toStdString());
        const QString inUpdates = Place(made, fUpdates.path());
        const QString elsewhere = Place(made, fElsewhere.path());
        TInstallerHelper helper(fOptions, fClock);
        EXPECT_EQ(helper.Run({elsewhere}), THelperOutcome::NotGenuine);
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
        EXPECT_EQ(helper.Run({inUpdates}), THelperOutcome::NotGenuine);
        EXPECT_FALSE(QFileInfo::exists(inUpdates));
    }
    // A missing setup does nothing.
    TInstallerHelper helper(fOptions, fClock);
    EXPECT_EQ(helper.Run({fUpdates.filePath("none.deb.p7m")}), THelperOutcome::NoSetup);
    EXPECT_TRUE(fTools.Calls().isEmpty());
}

TEST_F(InstallerHelperTest, TheHelperProgramClosesTheProgramAndRestartsIt)
{
    StartProgram(false);
    const QString target = fTools.Add("restarted");
    QProcess helper;
    helper.start(BVX_QOZINST, {target, "-restart"});
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(Commands(), "8 qozinst\n");
    EXPECT_TRUE(CalledWith("restarted "));
    // Without arguments it does nothing and says it was used wrongly.
    helper.start(BVX_QOZINST, {});
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 2);
}
