// The program's install step: a verified setup goes to the update service
// when one listens, else to the installer helper, and the program ends.
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "integrations/update_check.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/wait_events.h"
#include "ui/tray_icon.h"
#include "support/test_signers.h"
#include "updater/updater_fixture.h"
#include "updater/update_request.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

class UpdateInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Made in this test's own temporary folder.
        fSigners = std::make_unique<TestSigners>();
        ASSERT_TRUE(fSigners->ok);
        UpdateState() = TUpdateState();
        fTools = QDir(fHome.Home.filePath("tools"));
        ASSERT_TRUE(QDir().mkpath(fTools.path()));
        fHelper = fTools.filePath("qozinst");
        QFile f(fHelper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + fTools.filePath("calls") + "'\n").toUtf8());
        f.close();
        ::chmod(QFile::encodeName(fHelper).constData(), 0755);
        UpdateRequestOptions().ServiceSocket = fTools.filePath("run/socket");
        UpdateRequestOptions().Helper = fHelper;
        const auto looked = [] { return Log.LogStrings().join('\n').count("CheckForUpdates -> Is needed?"); };
        const qsizetype before = looked();
        fWnd = fHome.StartWindow();
        // The start-up look into the update folder is over before a test
        // puts a setup there.
        ASSERT_TRUE(WaitWithEvents([&] { return looked() > before; }));
        TSettings &s = fWnd->Settings();
        s.SetValue("General", "SetupThumbprints", TestSigners::Fingerprint(Signers().own.cert));
        s.SetValue("General", "SetupCAFile", Signers().rootCert);
        s.SetValue("General", "SetupCRLFile", Signers().crl);
    }
    void TearDown() override
    {
        fWnd.reset();
        fSigners.reset();
        UpdateRequestOptions() = {};
        UpdateEnvironment() = TUpdateEnvironment();
        Log.SetActive(false);
    }
    TestSigners &Signers() { return *fSigners; }
    QString Setup(const TestSigners::Signer &By)
    {
        const QString setup = QDir(fWnd->Paths().UpdateFolder).filePath("BrevantixSetup.deb.p7m");
        QFile::remove(setup);
        return Signers().Sign(Signers().deb, By, setup) ? setup : QString();
    }
    QStringList HelperCalls() const
    {
        QFile f(fTools.filePath("calls"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    TWindowHome fHome;
    std::unique_ptr<TestSigners> fSigners;
    QDir fTools;
    QString fHelper;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(UpdateInstall, WithoutTheServiceTheHelperGetsTheSetupAndItOutlivesTheProgram)
{
    const QString setup = Setup(Signers().own);
    ASSERT_FALSE(setup.isEmpty());
    // A click on the "ready to install" notice installs.
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    TFakeNotifications notices(bus.Address());
    ASSERT_TRUE(notices.Valid());
    ASSERT_NE(fWnd->Tray().TrayIcon(), nullptr);
    fWnd->Tray().TrayIcon()->SetNotificationBus(
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("bvx-update-test")));
    auto noticeWith = [&](const QString &Text) -> quint32 {
        for (const auto &n : notices.Notices())
            if (n.Body.contains(Text))
                return n.Id;
        return 0;
    };
    fWnd->Tray().ShowBubble(QStringLiteral("An update is ready to install."), 32, true);
    const quint32 ready = noticeWith("ready to install");
    ASSERT_NE(ready, 0u);
    EXPECT_TRUE(HelperCalls().isEmpty());
    notices.Click(ready);
    ASSERT_TRUE(WaitWithEvents([&] { return HelperCalls() == QStringList{setup}; }));
    // The program says what happens and ends.
    EXPECT_NE(noticeWith("The update is being installed"), 0u);
    EXPECT_TRUE(fWnd->Updates().KeepUpdateFolder());
    EXPECT_EQ(fWnd->Settings().Str("General", "LastInstallCRC"), QString::number(FileCRC32(setup)));
    const QString log = Log.LogStrings().join('\n');
    EXPECT_TRUE(log.contains("Update handed to qozinst"));
    // The same setup again is not installed twice.
    EXPECT_FALSE(fWnd->Updates().DoInstallUpdate(QString(), true));
    fWnd->FormDestroy();
    EXPECT_TRUE(QFile::exists(setup));
    EXPECT_EQ(HelperCalls().size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("bvx-update-test"));
}

TEST_F(UpdateInstall, TheRunningServiceGetsTheOpenSetup)
{
    const QString setup = Setup(Signers().own);
    TOneRequestService service(UpdateRequestOptions().ServiceSocket);
    ASSERT_TRUE(service.Valid()) << service.Why().toStdString();
    EXPECT_TRUE(fWnd->Updates().DoInstallUpdate(QString(), true));
    const TReceivedRequest got = service.Received();
    ASSERT_GE(got.Fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(got.Fd, &st), 0);
    EXPECT_EQ(st.st_size, QFileInfo(setup).size());
    ::close(got.Fd);
    EXPECT_TRUE(HelperCalls().isEmpty());
    // The service has its own copy: the folder need not stay.
    EXPECT_FALSE(fWnd->Updates().KeepUpdateFolder());
    EXPECT_TRUE(Log.LogStrings().join('\n').contains("Update handed to the update service"));
}

TEST_F(UpdateInstall, ASetupOfAnotherSignerIsDeletedAndNotHandedOver)
{
    const QString setup = Setup(Signers().foreign);
    EXPECT_FALSE(fWnd->Updates().DoInstallUpdate(QString(), false));
    EXPECT_FALSE(QFile::exists(setup));
    EXPECT_TRUE(HelperCalls().isEmpty());
    EXPECT_TRUE(Log.LogStrings().join('\n').contains("Installation file is not genuine"));
    EXPECT_TRUE(fWnd->Settings().Str("General", "LastInstallCRC").toULongLong() == 0);
    // No setup at all: nothing happens.
    EXPECT_FALSE(fWnd->Updates().DoInstallUpdate(QString(), true));
}
