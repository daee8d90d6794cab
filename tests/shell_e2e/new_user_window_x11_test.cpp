// A new user's program window as it first opens: the Phrases tab's buttons,
// the Database and Files groups too, lie inside the window's width without
// scrolling the ribbon; the new-phrase wizard's balloon goes once another
// item is shown instead of its phrase; on a German desktop the window
// speaks German.
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The buttons of the last "Ribbon buttons:" line: name and centre.
QList<std::pair<QString, QPoint>> RibbonButtons(TProgramRun &Run)
{
    const QString log = Run.LogText();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Ribbon buttons: "));
    QList<std::pair<QString, QPoint>> buttons;
    if (at < 0)
        return buttons;
    const QString line = log.mid(at + 16, log.indexOf(u'\n', at) - at - 16);
    static const QRegularExpression entry(QStringLiteral("^(\\S+) (-?\\d+),(-?\\d+)$"));
    for (const QString &part : line.split(QStringLiteral("; "))) {
        const QRegularExpressionMatch m = entry.match(part.trimmed());
        if (m.hasMatch())
            buttons.append({m.captured(1), QPoint(m.captured(2).toInt(), m.captured(3).toInt())});
    }
    return buttons;
}

} // namespace

TEST(NewUserWindowOnDisplay, TheRibbonFitsTheWindowAndTheWizardBalloonGoesWithItsPhrase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    const int width = WindowRect(window).width();
    // The window of a new user, narrower than the Phrases tab's groups with
    // their captions.
    ASSERT_GT(width, 600);
    ASSERT_LT(width, 1100);

    // The Phrases tab shown afresh: every button within the window.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabView")))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_new_user_ribbon.png"));
    const QList<std::pair<QString, QPoint>> buttons = RibbonButtons(run);
    QStringList names;
    for (const auto &[name, at] : buttons) {
        names << name;
        EXPECT_GE(at.x(), 0) << name.toStdString();
        EXPECT_LT(at.x(), width) << name.toStdString() << " of a window " << width << " wide";
    }
    for (const char *name : {"NewPhraseAct", "ColorSelectItem", "PasteNodeAct", "ManageLevelsAct",
                             "NewLocalFileAct", "SaveAsAct"})
        EXPECT_TRUE(names.contains(QLatin1String(name)))
            << name << ": " << names.join(u' ').toStdString();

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
    const qsizetype lastUsed = run.LogText().count(QStringLiteral("LoadFrame: lastused"));
    PressKeys(window, {"shift+Tab", "Up"});
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("LoadFrame: lastused")) > lastUsed; },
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
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Tree captions: Ordner | Phrasen"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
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
