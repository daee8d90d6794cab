// Backups in the running program with a new user's settings: saving a changed
// phrase file keeps the state before as a backup, and "Restore backup" of the
// Files group lists it and puts it back.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

// A file that cannot be opened reads as an empty array, just like an empty file. The tests
// therefore compare the result with bytes read earlier, or with QByteArray() where any content at
// all will do.
QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The backups below a folder.
QStringList Backups(const QString &Folder)
{
    QStringList out;
    // The search goes down into subfolders, since a backup lies in a folder of its own below the
    // given one. The order of the hits is not fixed, so callers check that there is exactly one
    // before they use first(). A folder that is not there gives an empty list.
    QDirIterator it(Folder, {QStringLiteral("*.bak")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

// The file starts with the phrases dear and bye. dear is deleted and the file saved, which makes
// one backup, and restoring that backup has to bring back this one item. The program is driven by
// keys and clicks alone, so nearly every step waits for a log line or a window before the next key
// is sent.
TEST(FileBackupsOnDisplay, ADeletedPhraseSavedAwayComesBackWithRestoreBackup)
{
    // Declared before the session, so it is destroyed after it: the folder with the phrase file
    // outlives the program that uses it.
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("backups.qzp"));
    const QString list = WritePhraseFile(path,
                                         {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                                          {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    // Taken before the program starts. This is the state the backup must match byte for byte after
    // the save.
    const QByteArray original = ReadAll(path);
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    // Tab goes from the folder tree to the phrase list and Down to its first row. The log line
    // proves that dear is the chosen phrase before Delete is pressed, as the key acts on whatever
    // is selected.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    // Saving writes the file over; the state before goes into a backup first.
    PressKeys(window, {"ctrl+s"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup written: "), 10000))
        << session.LogText().toStdString();
    // The backup is written before the phrase file is, so its log line does not yet mean that the
    // file was saved. The change on the disk is waited for separately.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(path) != original; }, 10000)) << "the file was saved";
    const QStringList backups = Backups(session.Home());
    // One save makes one backup. The check also guards the first() that follows.
    ASSERT_EQ(backups.size(), 1) << backups.join(u' ').toStdString();
    EXPECT_EQ(ReadAll(backups.first()), original);

    // "Restore backup" under the Files group's "More", at the ribbon's right
    // end: its scroll bar is clicked to the end first.
    const QRegularExpressionMatch high =
        QRegularExpression(QStringLiteral("tab bar \\d+ px, (\\d+) px high"))
            .match(session.LogText());
    // The captured number is the tab bar's height, which gives the clicks below their vertical
    // position. From "tab bar 900 px, 96 px high" it is 96.
    ASSERT_TRUE(high.hasMatch()) << session.LogText().toStdString();
    // With --shell the geometry comes as NAME=value lines. The first section() keeps what follows
    // "WIDTH=", the second cuts it at the line's end, so "WIDTH=1000" followed by "HEIGHT=700"
    // gives 1000. Without a WIDTH line the text is empty and toInt() gives 0, which the check
    // below catches.
    const int width =
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
            .section(QStringLiteral("WIDTH="), 1)
            .section(u'\n', 0, 0)
            .toInt();
    ASSERT_GT(width, 100);
    for (int i = 0; i < 3; ++i) {
        // The point is 30 px in from the right edge and 5 px above the bar's lower edge: with a
        // width of 1000 and a height of 96 it is (970, 91).
        Click(window, QPoint(width - 30, high.captured(1).toInt() - 5));
        QThread::msleep(200);
    }
    // The Phrases tab is left and entered again after the scrolling, and only then is the button's
    // place asked for. A position from before the scrolling would no longer fit.
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")))
        << session.LogText().toStdString();
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabPhrases")))
        << session.LogText().toStdString();
    const QPoint more = ButtonAt(session, QStringLiteral("FileBarMore"));
    ASSERT_FALSE(more.isNull()) << session.LogText().toStdString();
    Click(window, more);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_restore_backup_menu.png"));
    // Down marks the menu's first entry and Return runs it, so this relies on "Restore backup"
    // being the first one. The keys name no window and go to whatever has the focus, which is the
    // open menu.
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    QString dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The search prints nothing until a visible window with this text in its title exists,
            // so an empty result means that the dialog has not come yet.
            dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("Backups of")});
            return !dialog.isEmpty();
        },
        10000))
        << session.LogText().toStdString();
    // xdotool prints one window id per line when several match. Only the first is kept, as the
    // commands below take a single id.
    dialog = dialog.section(u'\n', 0, 0);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_backup_list.png"));
    // The newest backup is chosen; Return restores it.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    // The key goes to the focused window, which is why the dialog is activated with --sync, and so
    // waited for, just before.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup restored: "), 10000))
        << session.LogText().toStdString();
    // Only what differs from the backup was put back, and the window says how much.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("The backup was restored: 1 items changed."), 10000))
        << session.LogText().toStdString();
    // Only content is asked for here, not the original bytes: the restore changes single items in
    // the loaded file and saves it, which need not give the same bytes as before.
    EXPECT_NE(ReadAll(path), QByteArray()) << "the restored file was saved";
    // The phrase is in the list again.
    const QString shown = QStringLiteral("LoadFrame: Test phrases/dear (1)");
    // The log already holds this line from the start of the test, so finding it proves nothing
    // now. The count is taken before the click and has to grow, for example from 1 to 2.
    const qsizetype before = session.LogText().count(shown);
    // A click on the list's first phrase row shows it.
    const int ribbon = RibbonHeight(session);
    // Without a real ribbon height the click below would land in the ribbon instead of the list.
    // With a height of 100 it goes to (270, 139).
    ASSERT_GT(ribbon, 0);
    Click(window, QPoint(270, ribbon + 39));
    EXPECT_TRUE(WaitFor([&] { return session.LogText().count(shown) > before; }, 10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_backup_restored.png"));
}

// This run is given no phrase file and no settings, so it works on the database the program makes
// for itself. The dialog is opened from the ribbon, run with Return and closed again, and the
// database's node must still be usable afterwards.
TEST(FileBackupsOnDisplay, OptimizingTheNewUsersDatabaseReportsWhatItGained)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    // A new user's first start: the program makes its phrase database.
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")))
        << run.LogText().right(3000).toStdString();
    // The program is already running, so this second start only has to hand over and end with exit
    // code 0. The window is looked for after that.
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    // The node of the new database is named phrases. Seeing it loaded shows that the window is
    // ready for clicks.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    // Wide enough for the ribbon's Database group to show without scrolling.
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1250"),
             QStringLiteral("760")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    // "Optimize database" under the Database group's "More".
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit")))
        << run.LogText().toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")))
        << run.LogText().toStdString();
    const QPoint more = ButtonAt(run, QStringLiteral("SQLLangBarMore"));
    ASSERT_FALSE(more.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, more);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_optimize_menu.png"));
    // As with the backups, the wanted command has to be the first entry of its menu for Down and
    // Return to reach it.
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    // The dialog offers the clean-ups; Apply runs the checked ones (the
    // trash and the compaction) and the dialog stays with their outcome.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Optimize dialog: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Optimized phrases: "), 20000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(700);
    SaveScreen(QStringLiteral("brevantix_optimized.png"));
    // An absent message only means something once the work is over, so this comes after the wait
    // for the outcome.
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Optimize failed")));
    // The dialog stays open after its work. It has to be closed before the main window gets keys
    // again.
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QThread::msleep(300);
    // The database is open again: the file's node still shows.
    PressKeys(window, {"Home"});
    EXPECT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000));
}

// Two phrase files are loaded, and only the second gets a backup. Unloading it with both boxes
// checked must remove the file and its backup folder, while the first file stays.
TEST(FileBackupsOnDisplay, AFileDeletedFromTheDiskOnUnloadCanTakeItsBackupsAlong)
{
    QTemporaryDir data;
    const QString listA =
        WritePhraseFile(data.filePath(QStringLiteral("first.qzp")),
                        {{QStringLiteral("dear"), QStringLiteral("Dear Sir")}}, data.path() + u'/');
    const QString listB =
        WritePhraseFile(data.filePath(QStringLiteral("second.qzp")),
                        {{QStringLiteral("bye"), QStringLiteral("Goodbye")}}, data.path() + u'/');
    ASSERT_FALSE(listA.isEmpty());
    ASSERT_FALSE(listB.isEmpty());
    const qsizetype file = listB.indexOf(QStringLiteral("<file>"));
    // If the tag were missing, the index would be -1 and the cut below would be wrong, so the test
    // ends here.
    ASSERT_GE(file, 0);
    QString list = listA;
    list.insert(list.lastIndexOf(QStringLiteral("</phrases>")),
                listB.mid(file, listB.lastIndexOf(QStringLiteral("</phrases>")) - file));
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // The second file's phrase into its trash, saved: the file gets a backup.
    PressKeys(window, {"Down"});
    // Down has moved the tree from the first file to the second. The pause lets the phrase list
    // follow before Tab goes into it.
    QThread::msleep(300);
    PressKeys(window, {"Tab", "Down"});
    // bye exists only in the second file, so this line proves that the right file was chosen in
    // the tree.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("/bye (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"ctrl+s"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup written: "), 10000))
        << session.LogText().toStdString();
    const QStringList backups = Backups(session.Home());
    ASSERT_EQ(backups.size(), 1) << backups.join(u' ').toStdString();
    // The path carries the phrase file's base name, which shows that the backup belongs to
    // second.qzp and not to first.qzp.
    ASSERT_TRUE(backups.first().contains(QStringLiteral("/second_")))
        << backups.first().toStdString();
    // Back in the folder tree on the second file, Delete: the unload question
    // offers its backups once the file is to go from the disk.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // The click on the second file's row also moves the focus from the phrase list to the tree.
    // Without it the next Delete would act on a phrase instead of the file. With a ribbon height
    // of 100 the point is (60, 127).
    Click(window, QPoint(60, ribbon + 27));
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_unload_file_chosen.png"));
    PressKeys(window, {"Delete"});
    QString dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("Please confirm")});
            return !dialog.isEmpty();
        },
        10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    // The order matters: the first space checks the removal from the disk, which makes the
    // backups' box available, then Tab goes to that box and the second space checks it.
    for (const char *k : {"space", "Tab", "space"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(300);
    }
    SaveScreen(QStringLiteral("brevantix_unload_with_backups.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    // The next question is answered with the same keys, so it needs time to appear; pressed too
    // early, they would not reach it.
    QThread::msleep(800);
    // The deletion from the disk confirmed.
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    EXPECT_TRUE(WaitFor(
        [&] { return !QFileInfo::exists(data.filePath(QStringLiteral("second.qzp"))); }, 10000))
        << session.LogText().toStdString();
    // path() gives the folder that held the backup. The folder itself has to be gone, not just the
    // file in it. Its name comes from the list taken before the deletion.
    EXPECT_TRUE(
        WaitFor([&] { return !QFileInfo::exists(QFileInfo(backups.first()).path()); }, 10000))
        << "the file's backup folder went with it";
    // Checked last, when the deletions are over: the other loaded file must not be touched.
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("first.qzp"))));
}

// A first run saves a change and so leaves a backup of the original. The file is then cut short
// while the program is stopped, and the second run has to notice this, ask, and put the backup's
// bytes back.
TEST(FileBackupsOnDisplay, ADamagedFileAtTheNextStartIsRestoredFromItsNewestBackup)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("damaged.qzp"));
    const QString list = WritePhraseFile(path,
                                         {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                                          {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    const QByteArray original = ReadAll(path);
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // A change saved: the state before is the file's backup.
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"ctrl+s"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup written: "), 10000))
        << session.LogText().toStdString();
    // The save has to reach the disk before the program is stopped and the file is overwritten, or
    // the two writes could get mixed up.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(path) != original; }, 10000)) << "the file was saved";
    session.Stop();

    // The file is damaged on the disk while the program is not running.
    {
        // Opening with WriteOnly empties the file first. The text then ends inside an attribute's
        // value, so it is not well-formed XML. The enclosing block closes the file, and so flushes
        // it, before the program starts.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<phrases><phrase desc=\"cut off");
    }
    // The first run's logs hold the same messages that are waited for below, such as the LoadFrame
    // line for dear. With them removed, a match can only come from the second run.
    QDir logs(session.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &name : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(name);
    // Started directly and not through OpenProgramWindow, because a question box has to be
    // answered first.
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase file not loaded: "), 60000))
        << session.LogText().toStdString();
    // Waits up to ten seconds for a box with exactly this title and returns the first id, or an
    // empty string when none came, which the callers check. The title is a search pattern, and ^
    // and $ keep "Question" from matching a longer title that merely contains it.
    auto findBox = [](const QString &Caption) {
        QString box;
        WaitFor(
            [&] {
                box = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^") + Caption + u'$'})
                          .section(u'\n', 0, 0);
                return !box.isEmpty();
            },
            10000);
        return box;
    };
    const QString question = findBox(QStringLiteral("Question"));
    ASSERT_FALSE(question.isEmpty()) << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_damaged_file_question.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup restored: "), 10000))
        << session.LogText().toStdString();
    // Here the bytes must be equal, unlike after a restore into a loaded file: the damaged file
    // could not be loaded, so the backup takes its place as a whole.
    EXPECT_EQ(ReadAll(path), original) << "the file holds its newest backup again";
    const QString notice = findBox(QStringLiteral("Information"));
    ASSERT_FALSE(notice.isEmpty()) << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_damaged_file_restored.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), notice});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The restored file is shown with both phrases.
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    const QString shown = ProgramWindow(session);
    ASSERT_FALSE(shown.isEmpty()) << session.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown});
    PressKeys(shown, {"Home", "Tab", "Down"});
    // dear was in the trash in the last saved state, so seeing it in the list shows that the older
    // state from the backup was loaded.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_damaged_file_shown.png"));
}

// The first run makes a backup in the default place. The settings then name another folder, and
// the second run's save has to bring the old backup there beside its new one.
TEST(FileBackupsOnDisplay, BackupsMadeBeforeABackupFolderWasSetMoveIntoItAtTheNextSave)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("moving.qzp"));
    const QString list = WritePhraseFile(path,
                                         {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                                          {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // A new user's backups go below the user data folder.
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"ctrl+s"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup written: "), 10000))
        << session.LogText().toStdString();
    const QStringList first = Backups(session.Home());
    ASSERT_EQ(first.size(), 1) << first.join(u' ').toStdString();
    const QString firstFolder = QFileInfo(first.first()).path();
    // Name, folder and bytes are noted now, since the file will no longer be at this path once it
    // has been moved.
    const QByteArray firstBytes = ReadAll(first.first());
    session.Stop();

    // The user sets a backup folder of their own.
    const QString own = session.Folder(QStringLiteral("own backups"));
    {
        // The settings file is replaced as a whole, so the phrase file list has to be written
        // again along with the backup folder. Both values go into one arg() call, which fills %1
        // and %2 in a single pass, so a percent sign in the folder's name cannot be taken for a
        // placeholder.
        QFile config(session.ConfigPath());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n<qozconfig>\n"
                           "<PhraseFile><BackupPath>%1</BackupPath><Data>%2</Data></PhraseFile>\n"
                           "</qozconfig>\n</xml>\n")
                .arg(own, list)
                .toUtf8());
    }
    // The second run repeats the first one's steps and messages. Old logs would satisfy the waits
    // for the trash and the backup at once.
    QDir logs(session.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &name : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(name);
    window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    // The same keys now reach bye, because the first run moved dear to the trash and saved that.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/bye (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"ctrl+s"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Backup written: "), 10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_backups_moved.png"));
    // The earlier backup moved along; the folder it was in went.
    const QStringList now = Backups(own);
    // One backup was moved here and one was made by the save just done.
    EXPECT_EQ(now.size(), 2) << now.join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(firstFolder)) << firstFolder.toStdString();
    bool kept = false;
    // The two backups come in no fixed order, so each is tried. The moved one must have kept both
    // its file name and its bytes; a match in only one of them does not count.
    for (const QString &b : now)
        kept = kept || (QFileInfo(b).fileName() == QFileInfo(first.first()).fileName() &&
                        ReadAll(b) == firstBytes);
    EXPECT_TRUE(kept) << now.join(u' ').toStdString();
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("Backups moved from ")))
        << session.LogText().toStdString();
}
