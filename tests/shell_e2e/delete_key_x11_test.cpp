// The Delete key in a new user's window puts the selected item into the
// trash as the ribbon's Delete does, in the folder tree and in the phrase
// list alike: also after a second click on the selected row and after the
// find box had the keyboard.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

enum class TBefore { Nothing, FindBox };

struct TDeleteCase {
    const char *Name;
    bool FolderTree;   // the row is the folder tree's, else the phrase list's
    int Row;           // its row, from the top of the tree
    const char *Shown; // the item the row shows
    TBefore Before;
};

} // namespace

TEST(DeleteKeyOnDisplay, DeleteTrashesTheSelectedItemInEveryTree)
{
    // The folder tree: Last used items, phrases, Letters, Trash; the phrase list,
    // sorted: "..", Letters, qby, qgr, Trash.
    const std::vector<TDeleteCase> cases = {
        {"phrase list, second click on the row", false, 2, "qby", TBefore::Nothing},
        {"folder tree, second click on the row", true, 2, "Letters", TBefore::Nothing},
        {"phrase list after the find box", false, 3, "qgr", TBefore::FindBox},
    };
    for (const TDeleteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramRun run;
        ASSERT_TRUE(run.Valid());
        const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
        const QString program = QStringLiteral(BVX_PROGRAM);
        ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready")))
            << run.LogText().toStdString();
        ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
        ASSERT_TRUE(run.Process().waitForFinished(30000));
        ASSERT_TRUE(
            WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
                f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
                    ->SaveAllSQL(true);
                AddSavedPhrase(f, QStringLiteral("qgr"), QStringLiteral("Kind greetings"));
                AddSavedPhrase(f, QStringLiteral("qby"), QStringLiteral("Goodbye"));
            }));
        ClearLogs(run);
        const QString window = OpenNewUsersWindow(run);
        ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Ribbon shown: "), 10000));
        const int trees = TreesTopInLog(run.LogText());
        ASSERT_GT(trees, 0);
        if (c.Before == TBefore::FindBox) {
            PressKeys(window, {"ctrl+f"});
            Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window,
                     QStringLiteral("Kind")});
            QThread::msleep(1500);
        }
        // Folder tree rows are 18 pixels apart, the list's 14.
        const auto dirRow = [&](int Row) { return QPoint(80, trees + 9 + 18 * Row); };
        const QPoint at = c.FolderTree ? dirRow(c.Row) : QPoint(270, trees + 25 + 14 * c.Row);
        if (c.FolderTree) {
            // The database's row opened to show its folders.
            Click(window, dirRow(1));
            QThread::msleep(500);
            PressKeys(window, {"Right"});
            QThread::msleep(500);
        }
        const QString shown = QStringLiteral("LoadFrame: phrases/%1 (").arg(QLatin1String(c.Shown));
        Click(window, at);
        ASSERT_TRUE(run.WaitLog(shown, 10000)) << run.LogText().right(3000).toStdString();
        // Another click on the selected row, as a user makes sure of it.
        QThread::msleep(900);
        Click(window, at);
        QThread::msleep(900);
        Xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
        const bool trashed = run.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000);
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_delete_key_%1.png").arg(int(&c - cases.data())));
        EXPECT_TRUE(trashed) << run.LogText().right(3000).toStdString();
    }
}
