// The real program on the display: its mail data loaded at start-up, and the
// mail add-in's host reaching it.
#include "host_run.h"

#include "platform/archive/zip_archive.h"
#include "support/program_run.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(MailInTheProgram, HostLinesArriveAndTheMailDataIsLoaded)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    // A mail data file locked with another installation's password.
    const QString userData = run.Folder("XDG_CONFIG_HOME/Brevantix");
    ASSERT_TRUE(QDir().mkpath(userData));
    TZipWriter zip;
    zip.Add("mailconfig.xml", "<c><names><female>Anna</female></names></c>", "another password");
    QFile dat(userData + "/mailconfig.dat");
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write(zip.Save(QByteArray()));
    dat.close();
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog("Application is ready")) << run.LogText().toStdString();
    EXPECT_TRUE(run.LogText().contains("Failed to load outlook plugin configuration: "));

    // The host as the mail client starts it: same user, same runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.Folder("XDG_RUNTIME_DIR")));
    int rc = -1;
    ASSERT_TRUE(RunHostProgram(HostFrame("{\"type\":\"log\",\"text\":\"Mail add-in started\"}") +
                                   HostFrame(MailFixture("note_mail.json")) + HostFrame("{broken"),
                               &rc, {"/path/of/manifest.json", "qozmsol@brevantix"}));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(run.WaitLog("Outlook Plugin: Mail add-in started", 30000))
        << run.LogText().toStdString();
    EXPECT_TRUE(run.WaitLog("Outlook Plugin: Malformed message: ", 30000));
    EXPECT_FALSE(run.LogText().contains("Malformed XML for Outlook Email Data"));
    EXPECT_TRUE(run.Running());
}
