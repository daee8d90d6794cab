// A new user's program window as it first opens: the new-phrase wizard's
// balloon goes once another item is shown instead of its phrase; on a German
// desktop the window speaks German.
#include "shell_e2e/program_window.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(NewUserWindowOnDisplay, TheWizardBalloonGoesWithItsPhrase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    // A new phrase: its wizard balloon stands at its row.
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("ctrl+n")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase wizard step 0 at its node"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("Lunch note")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Lunch note"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("New phrase wizard ended")));
    // The folder tree, then the last-used list above the database: the
    // balloon about the new phrase goes with it.
    const qsizetype lastUsed = run.LogText().count(QStringLiteral("LoadFrame: Last used items"));
    PressKeys(window, {"shift+Tab", "Up"});
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("LoadFrame: Last used items")) > lastUsed; },
        10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("New phrase wizard ended"), 5000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_new_user_balloon_gone.png"));
}

// A new user on a German desktop: the window's captions over the trees are
// German, as its ribbon's tabs and groups, the editor's and the trigger
// list's labels, and the name of a new phrase.
TEST(NewUserWindowOnDisplay, OnAGermanDesktopTheWindowsCaptionsAreGerman)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    QProcessEnvironment &env = run.Env();
    for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE"));
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Language: Deutsch")))
        << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    // One tree: its caption names the phrases; with two trees each has its own.
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Tree captions: Phrasen | -"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    ASSERT_TRUE(SwitchToTwoTrees(run, window)) << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Tree captions: Ordner | Phrasen"), 10000))
        << run.LogText().right(3000).toStdString();
    // A new phrase keeps the German name it is given.
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("ctrl+n")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New item: "), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_new_user_german.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Neue Phrase"), 10000))
        << run.LogText().right(3000).toStdString();
}
