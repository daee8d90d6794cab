// Delete and restore in the running program over a new user's phrase
// database: the rows go into the trash and back with one move each.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

} // namespace

TEST(DatabaseMovesOnDisplay,
     DeleteInTheNewUsersDatabaseMovesTheRowIntoTheTrashAndRestoreAllBringsItBack)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    // A new user's first start: the program makes its phrase database.
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")))
        << run.LogText().right(3000).toStdString();
    // The debug start lists the running processes, the program among them.
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Running proccesses:")));
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("brevantix - Brevantix")))
        << run.LogText()
               .split(u'\n')
               .filter(QStringLiteral("brevantix - "))
               .join(u'\n')
               .toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // A new phrase in the database (it holds only its trash at first), named in place.
    PressKeys(window, {"ctrl+n"});
    QThread::msleep(500);
    Xdotool({QStringLiteral("type"), QStringLiteral("moved")});
    PressKeys(window, {"Return"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/moved"), 10000))
        << run.LogText()
               .mid(run.LogText().indexOf(QStringLiteral("Application is ready")))
               .toStdString();
    QThread::msleep(300);
    // Delete at once acts on the row just named (Ctrl+N left it selected).
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << run.LogText().right(5000).toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Move query time: ")))
        << "one move for the rows";
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_db_trash.png"));
    // "Restore all" of the trash menu, on the trash folder (the list's last row).
    PressKeys(window, {"End"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Trash"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    PressKeys(window, {"Menu"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Tree menu TrashPopup: "), 10000))
        << run.LogText().right(3000).toStdString();
    const QRegularExpression menu(QStringLiteral("Tree menu TrashPopup: ([^\\n]*)"));
    const QString entries = menu.match(run.LogText()).captured(1);
    const QStringList names = entries.split(QStringLiteral(" | "));
    const int at = int(names.indexOf(QStringLiteral("Restore all")));
    ASSERT_GE(at, 0) << entries.toStdString();
    QThread::msleep(300);
    for (int i = 0; i <= at; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(120);
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The second move: out of the trash (one item: no question).
    QElapsedTimer wait;
    wait.start();
    while (run.LogText().count(QStringLiteral("Move query time: ")) < 2 && wait.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_EQ(run.LogText().count(QStringLiteral("Move query time: ")), 2)
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_db_restored.png"));
}

TEST(DatabaseMovesOnDisplay, ShiftHomeInTheFolderTreeTakesTheFoldersBesideAndDeleteMovesThemAll)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    // Two folders in the database, each named in its row of the folder tree:
    // the second made from the database's own row (Left goes up to it).
    const QString database = QStringLiteral("LoadFrame: phrases (");
    for (const char *name : {"one", "two"}) {
        PressKeys(window, {"ctrl+o"});
        QThread::msleep(500);
        Xdotool({QStringLiteral("type"), QLatin1String(name)});
        PressKeys(window, {"Return"});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/") + QLatin1String(name), 10000))
            << run.LogText().right(3000).toStdString();
        QThread::msleep(300);
        if (QLatin1String(name) == QLatin1String("one")) {
            const qsizetype before = run.LogText().count(database);
            PressKeys(window, {"Left"});
            ASSERT_TRUE(WaitFor([&] { return run.LogText().count(database) > before; }, 10000))
                << run.LogText().right(3000).toStdString();
            QThread::msleep(300);
        }
    }
    // The new folder comes first: Down goes to "one", and Shift+Home from
    // there reaches the first folder beside it, not the top of the tree (the
    // files). Delete then moves the two folders.
    const qsizetype before = run.LogText().count(QStringLiteral("LoadFrame: phrases/one"));
    PressKeys(window, {"Down"});
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("LoadFrame: phrases/one")) > before; },
        10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    PressKeys(window, {"shift+Home"});
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_shift_home.png"));
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Moved to the trash: 2 items"), 10000))
        << run.LogText().right(3000).toStdString();
}

TEST(DatabaseMovesOnDisplay,
     TwoNewUsersProgramsPasteEachOthersDatabaseItemsThroughAPhraseDatabaseFile)
{
    TProgramRun a, b, c;
    ASSERT_TRUE(a.Valid() && b.Valid() && c.Valid());
    // The programs of one user, in sessions of their own, share the place of
    // their temporary folders.
    for (TProgramRun *other : {&b, &c})
        other->Env().insert(QStringLiteral("TMPDIR"), a.Folder(QStringLiteral("TMPDIR")));
    const QString program = QStringLiteral(BVX_PROGRAM);
    const auto start = [&](TProgramRun &Run) {
        ASSERT_TRUE(Run.Start(program, {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(Run.WaitLog(QStringLiteral("Application is ready")))
            << Run.LogText().right(3000).toStdString();
        ASSERT_EQ(Run.StartAgain(program, {}), 0);
        ASSERT_TRUE(Run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
            << Run.LogText().right(3000).toStdString();
    };
    // A new phrase in the first program's database, named in place, copied.
    ASSERT_NO_FATAL_FAILURE(start(a));
    const QString windowA = ProgramWindow(a);
    ASSERT_FALSE(windowA.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowA});
    QThread::msleep(300);
    PressKeys(windowA, {"ctrl+n"});
    QThread::msleep(500);
    Xdotool({QStringLiteral("type"), QStringLiteral("shared")});
    PressKeys(windowA, {"Return"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: phrases/shared"), 10000))
        << a.LogText().right(3000).toStdString();
    QThread::msleep(300);
    PressKeys(windowA, {"ctrl+c"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("Copied 1 database items"), 10000))
        << a.LogText().right(3000).toStdString();
    EXPECT_TRUE(a.LogText().contains(QStringLiteral("qoz_clb_tmp.qozdb")));
    const auto clipboardFiles = [&] {
        QStringList files;
        QDirIterator it(a.Folder(QStringLiteral("TMPDIR")), {QStringLiteral("qoz_clb_tmp.qozdb")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    };
    const QStringList copied = clipboardFiles();
    ASSERT_EQ(copied.size(), 1);
    // Another program of the user starts and ends: the first one's clipboard
    // file stays.
    ASSERT_NO_FATAL_FAILURE(start(c));
    c.Stop();
    EXPECT_TRUE(c.LogText().contains(QStringLiteral("Close time: "))) << "a full exit";
    EXPECT_EQ(clipboardFiles(), copied);
    // Another new user's program pastes it into its own database (its folder
    // tree shows the database's row).
    ASSERT_NO_FATAL_FAILURE(start(b));
    const QString windowB = ProgramWindow(b);
    ASSERT_FALSE(windowB.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowB});
    QThread::msleep(300);
    PressKeys(windowB, {"ctrl+v"});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("Imported 1 items from "), 10000))
        << b.LogText().right(3000).toStdString();
    ASSERT_TRUE(b.WaitLog(QStringLiteral("Pasted 1 items"), 10000))
        << b.LogText().right(3000).toStdString();
    EXPECT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: phrases/shared"), 10000))
        << b.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_db_pasted.png"));
}
