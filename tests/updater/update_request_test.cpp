#include "updater_fixture.h"

#include "support/program_run.h"
#include "updater/service_socket.h"
#include "updater/update_request.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace bvx;
using bvx::test::TRecorders;
using bvx::test::WaitFor;

TEST(UpdateRequest, TheRunningServiceGetsTheOpenSetupOtherwiseTheHelperItsPath)
{
    QTemporaryDir dir;
    TRecorders tools;
    const QString setup = dir.filePath("BrevantixSetup.deb.p7m");
    {
        QFile f(setup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("signed setup bytes");
    }
    UpdateRequestOptions().ServiceSocket = dir.filePath("run/socket");
    UpdateRequestOptions().Helper = tools.Add("qozinst", "printf '%s\\n' \"$BREVANTIX_UPDATE_FOLDER\" > '" +
                                                            dir.filePath("folder") + "'");

    // The service listens: it receives the file itself, and the helper is not started.
    bvx::test::TOneRequestService service(UpdateRequestOptions().ServiceSocket);
    ASSERT_TRUE(service.Valid()) << service.Why().toStdString();
    EXPECT_EQ(HandOverUpdate(setup), TUpdateHandOver::Service);
    const TReceivedRequest got = service.Received();
    ASSERT_GE(got.Fd, 0);
    char buf[64] = {};
    EXPECT_EQ(::pread(got.Fd, buf, sizeof buf, 0), 18);
    EXPECT_STREQ(buf, "signed setup bytes");
    ::close(got.Fd);

    // No service: the helper gets the setup's path and its folder.
    QFile::remove(UpdateRequestOptions().ServiceSocket);
    EXPECT_TRUE(InstallDownloadedUpdate(setup));
    EXPECT_TRUE(WaitFor([&] { return tools.Calls("qozinst") == QStringList({"qozinst " + setup}); }));
    QFile folder(dir.filePath("folder"));
    ASSERT_TRUE(WaitFor([&] { return folder.size() > 0; }));
    ASSERT_TRUE(folder.open(QIODevice::ReadOnly));
    EXPECT_EQ(folder.readAll().trimmed(), QFile::encodeName(dir.path()));

    // Nothing to hand over.
    EXPECT_EQ(HandOverUpdate(dir.filePath("missing.deb.p7m")), TUpdateHandOver::None);
    UpdateRequestOptions() = {};
}
