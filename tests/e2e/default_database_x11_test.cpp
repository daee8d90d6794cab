// A new user's first start: the program makes its default phrase database
// and the last-used items database, loads both, and a phrase stored in the
// default database survives a restart and expands in another application;
// a global variable one phrase of the database sets is read by another; a
// folder's changed autotext options become its defaults when the user says so.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "e2e_xdotool.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(DefaultDatabaseOnDisplay, FirstStartCreatesLoadsAndKeepsThePhrases)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // First start: no settings, no file list.
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        << run.LogText().toStdString();
    const QString log = run.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Loading SQL file: 12|") + data + QStringLiteral("phrases.qozdb")));
    EXPECT_TRUE(log.contains(QStringLiteral("Loading SQL file: 12|") + data + QStringLiteral("lastused.qozdb")));
    EXPECT_FALSE(log.contains(QStringLiteral("Failed to open database")));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("phrases.qozdb")).size() > 0);
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("lastused.qozdb")).size() > 0);
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));

    // A phrase stored in the default database as the editor of a running program would.
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
        AddSavedPhrase(f, QStringLiteral("qdb"), QStringLiteral("From the database"));
    }));

    ClearLogs(run);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Failed to open database")));
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        << run.LogText().toStdString();
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qdb "), QStringLiteral("From the database ")))
        << run.LogText().right(4000).toStdString();
}

TEST(DefaultDatabaseOnDisplay, AVariableOnePhraseSetsIsReadByAnother)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
        AddSavedPhrase(f, QStringLiteral("svr"), QStringLiteral("{#set -name city -content Rome -save}set"));
        AddSavedPhrase(f, QStringLiteral("wvr"), QStringLiteral("in {{city}}"));
    }));
    ClearLogs(run);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        << run.LogText().toStdString();
    // The set macro saves the database file as it runs.
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("svr "), QStringLiteral("set ")))
        << run.LogText().right(4000).toStdString();
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("wvr "), QStringLiteral("in Rome ")))
        << run.LogText().right(4000).toStdString();
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Failed to save database file")));
}

// A folder of a database file: a change in its autotext row asks whether its
// options become the folder's defaults; Yes stores them as the folder's.
TEST(DefaultDatabaseOnDisplay, AChangedAutotextRowOfAFolderBecomesItsDefaultsOnOk)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QString folderId;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        auto *folder = static_cast<TCustomQozFolder *>(
            f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
        folder->SaveAllSQL(true);
        auto *p = static_cast<TQozPhrase *>(folder->InsertNew(folder->LastChild(), dtPhrase, QStringLiteral("Reply"),
                                                              QString(), false));
        p->SetData(QStringLiteral("Thanks"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        folderId = folder->GetUniqueDataPath();
    }));
    ClearLogs(run);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));
    EXPECT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + folderId}), 0);
    ASSERT_TRUE(WaitFor([&] { return run.LogText().contains(QStringLiteral("LoadFrame: ")) &&
                                     run.LogText().contains(QStringLiteral("/Letters (")); }, 10000))
        << run.LogText().right(3000).toStdString();
    const QString window = FocusProgramWindow(run.Process().processId());
    ASSERT_FALSE(window.isEmpty());
    // The folder's empty row at the top of the detail area; a capital letter
    // typed there makes the autotext case-sensitive, a change of its options.
    const QPoint row = DetailTopRow(window, run.LogText());
    Xdotool({QStringLiteral("mousemove"), QString::number(row.x()), QString::number(row.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(200);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("L")});
    QString dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("Folder defaults")})
                     .section(u'\n', -1);
        return !dialog.isEmpty();
    }, 10000)) << run.LogText().right(3000).toStdString();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        screen->grabWindow(0).toImage().save(dir + QStringLiteral("/brevantix_folder_defaults.png"));
    }
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Folder defaults set: Letters"), 10000))
        << run.LogText().right(3000).toStdString();
}
