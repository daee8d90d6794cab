// A new user's phrase that travels by one of the routes that read items in
// again through a phrase database of their own (cut and paste, copy and
// paste) still expands afterwards: its abbreviation
// typed in another application writes it (or, while the original stays, offers
// both), and the program keeps running.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

enum class TRoute { Cut, Copy };

struct TRouteCase {
    const char *Name;
    TRoute Route;
    // The original stays: the abbreviation then offers both phrases.
    bool Kept;
};

} // namespace

TEST(ItemRoutesOnDisplay, APhraseMovedOrCopiedByEachRouteStillExpands)
{
    const std::vector<TRouteCase> cases = {
        {"cut and paste", TRoute::Cut, false},
        {"copy and paste", TRoute::Copy, true},
    };
    for (const TRouteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramRun run;
        ASSERT_TRUE(run.Valid());
        const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
        const QString program = QStringLiteral(BVX_PROGRAM);
        // The first start makes the new user's database; a folder and a
        // phrase with its abbreviation go into it.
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
            }));
        ClearLogs(run);
        const QString window = OpenNewUsersWindow(run);
        ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
        // The phrase list: "..", Letters, qgr.
        PressKeys(window, {"Tab", "Down", "Down"});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/qgr (1)"), 10000))
            << run.LogText().right(3000).toStdString();
        switch (c.Route) {
        case TRoute::Cut:
        case TRoute::Copy:
            PressKeys(window, {c.Route == TRoute::Cut ? "ctrl+x" : "ctrl+c"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Copied 1 database items"), 10000))
                << run.LogText().right(3000).toStdString();
            PressKeys(window, {"Up"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Letters (1)"), 10000))
                << run.LogText().right(3000).toStdString();
            PressKeys(window, {"ctrl+v"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Pasted 1 items"), 10000))
                << run.LogText().right(3000).toStdString();
            break;
        }
        EXPECT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Letters/qgr"), 10000))
            << run.LogText().right(3000).toStdString();
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_item_route_%1.png").arg(int(c.Route)));

        // The abbreviation typed in another application.
        TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
        TKeyboard keys;
        const TActivationSeen seen(run, target.Window());
        ASSERT_TRUE(FocusEmptyTarget(target, keys));
        ASSERT_TRUE(seen.Wait()) << run.LogText().right(3000).toStdString();
        const qsizetype found = run.LogText().count(QStringLiteral("Found phrases"));
        ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("qgr")));
        keys.Type(' ');
        if (c.Kept) {
            // Both phrases have it: the program offers them.
            EXPECT_TRUE(WaitFor(
                [&] { return run.LogText().count(QStringLiteral("Found phrases")) > found; },
                15000))
                << run.LogText().right(3000).toStdString();
            QThread::msleep(1000);
            SaveScreen(QStringLiteral("brevantix_item_route_offer_%1.png").arg(int(c.Route)));
            keys.TypeKeysym(XK_Escape);
            QThread::msleep(500);
        } else {
            EXPECT_TRUE(target.WaitLine(QStringLiteral("Kind greetings ")))
                << target.Line().toStdString() << "\n"
                << run.LogText().right(3000).toStdString();
        }
        EXPECT_TRUE(run.Running());
    }
}
