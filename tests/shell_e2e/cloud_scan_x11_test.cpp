// The real program started with its cloud-folder scan switched on finds the
// shared phrase file in the user's cloud folder, says so in the status bar
// of its window, and a click on that notice offers the file and opens it.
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
    QString teamId;
    ASSERT_FALSE(WriteOnePhraseFile(shared, data.path() + u'/', QStringLiteral("Team greeting"),
                                    QStringLiteral("Hello from the team"), teamId)
                     .isEmpty());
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
    const QString shots = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(shots + QStringLiteral("/brevantix_cloud_notice.png"));

    // A click on the notice, right of its text, offers the found file ticked;
    // Return opens it.
    const QString geometry =
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    const int width = geometry.section(QStringLiteral("WIDTH="), 1).section(u'\n', 0, 0).toInt();
    const int height = geometry.section(QStringLiteral("HEIGHT="), 1).section(u'\n', 0, 0).toInt();
    ASSERT_GT(width, 200);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Click(window, QPoint(width / 2, height - 8));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Found files offered: ") + shared, 10000))
        << session.LogText().right(3000).toStdString();
    QString dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("Found files")})
                         .section(u'\n', -1);
            return !dialog.isEmpty();
        },
        10000));
    QThread::msleep(500);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(shots + QStringLiteral("/brevantix_found_files.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), dialog, QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Found files opened: ") + shared, 10000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase file opened: ") + shared, 5000));
    QThread::msleep(500);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(shots + QStringLiteral("/brevantix_cloud_file_opened.png"));
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    // The opened file stays with the user's files and is not offered again.
    // The program saves into the settings file it was started with.
    QFile configFile(session.ConfigPath());
    ASSERT_TRUE(configFile.open(QIODevice::ReadOnly));
    const QString config = QString::fromUtf8(configFile.readAll());
    EXPECT_TRUE(config.contains(QStringLiteral("team.qzi"))) << config.toStdString();
}
