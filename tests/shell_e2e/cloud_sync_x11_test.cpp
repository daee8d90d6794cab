// The real program with a new user's settings shares its phrase database
// through a folder: the sync command asks what to do and where (the cloud
// folder in the user's home is offered), makes the
// shared file in that folder, and a later run tells its result in the status
// line; the program keeps the shared folder for the next start.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString VisibleWindow(const QString &Name)
{
    QString found;
    WaitFor(
        [&] {
            found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), Name})
                        .section(u'\n', -1);
            return !found.isEmpty();
        },
        10000);
    return found;
}

} // namespace

TEST(CloudSyncOnDisplay, TheSyncCommandSharesTheNewUsersDatabaseThroughAFolder)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    // The user's cloud service keeps a folder in the home folder: the folder
    // picker starts there.
    const QString home = run.Folder(QStringLiteral("home"));
    const QString shared = home + QStringLiteral("/OneDrive");
    ASSERT_TRUE(QDir().mkpath(shared));
    run.Env().insert(QStringLiteral("HOME"), home);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")))
        << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // Ctrl+F5 with no file shared yet sets up the current one.
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")});

    // What to do: the first choice makes a new shared file.
    const QString choice = VisibleWindow(QStringLiteral("What do you want to do?"));
    ASSERT_FALSE(choice.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_sync_choice.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), choice, QStringLiteral("Return")});
    // Where: the picker offers the cloud folder; Return takes it.
    const QString picker = VisibleWindow(QStringLiteral("Choose a folder"));
    ASSERT_FALSE(picker.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(700);
    SaveScreen(QStringLiteral("brevantix_sync_folder.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), picker});
    for (int i = 0; i < 3 && !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("Choose a folder")})
                                  .isEmpty();
         ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(700);
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Create new Hub"), 20000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Sync end"), 20000))
        << run.LogText().right(3000).toStdString();
    const QStringList made = QDir(shared).entryList(QDir::Files, QDir::Name);
    EXPECT_TRUE(made.contains(QStringLiteral("phrases.qozdbhub"))) << made.join(u' ').toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("phrases_users.db"))) << made.join(u' ').toStdString();
    EXPECT_EQ(QDir(shared).entryList({QStringLiteral("phrases_*_0.usr")}, QDir::Files).size(), 1)
        << made.join(u' ').toStdString();

    // The next run is an ordinary one (Ctrl+F5: every shared file): the
    // status line tells what it brought.
    ClearLogs(run);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")});
    QThread::msleep(1500);
    SaveScreen(QStringLiteral("brevantix_sync_second.png"));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Normal sync session"), 20000))
        << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Status notice 6"), 20000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(700);
    SaveScreen(QStringLiteral("brevantix_sync_done.png"));

    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    QFile configFile(run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")));
    ASSERT_TRUE(configFile.open(QIODevice::ReadOnly));
    const QString config = QString::fromUtf8(configFile.readAll());
    EXPECT_TRUE(config.contains(QStringLiteral("<syncpath>")) && config.contains(QStringLiteral("phrases.qozdbhub")))
        << config.left(4000).toStdString();

    // The next start knows the shared folder: its first run is an ordinary one.
    run.Stop();
    ClearLogs(run);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString again = ProgramWindow(run);
    ASSERT_FALSE(again.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000)) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), again});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Normal sync session"), 20000)) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Status notice 6"), 20000)) << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
}
