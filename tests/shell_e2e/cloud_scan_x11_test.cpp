// The real program started with its cloud-folder scan switched on finds the
// shared phrase file in the user's cloud folder and says so in the status
// bar of its window.
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(CloudScanOnDisplay, AStartWithTheScanShowsTheCloudNotice)
{
    QTemporaryDir data;
    QString id;
    const QString list =
        WriteOnePhraseFile(data.filePath(QStringLiteral("local.qzp")), data.path() + u'/',
                           QStringLiteral("Any"), QStringLiteral("text"), id);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    // The user's home with a cloud service's folder holding a shared file.
    const QString home = session.Folder(QStringLiteral("home"));
    const QString shared = home + QStringLiteral("/OneDrive/Team/team.qzi");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shared).path()));
    QFile hub(shared);
    ASSERT_TRUE(hub.open(QIODevice::WriteOnly));
    hub.close();
    session.Env().insert(QStringLiteral("HOME"), home);
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-sfp")}))
        << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready")))
        << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Cloud files offered: ") + shared, 20000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Status notice 5"), 10000))
        << session.LogText().right(3000).toStdString();
    // The window shows at start on a desktop without a notification area.
    const QString window = ProgramWindow(session);
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                   QStringLiteral("/brevantix_cloud_notice.png"));
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
}
