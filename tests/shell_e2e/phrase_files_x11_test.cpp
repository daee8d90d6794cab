// A new user's own phrase file in the running program: "New phrase file" of
// the Files group makes it, a phrase is added, "Save all" writes it, "Close
// file" unloads it and "Open" brings it back, and its phrase expands in a
// text field.
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The keys go to whichever window has the keyboard focus, because no --window is passed as
// PressKeys does, so the caller must have the right window or dialog in front. The parameter hides
// the function's own name inside the body.
void Keys(std::initializer_list<const char *> Keys)
{
    for (const char *k : Keys) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
}

// The ribbon scrolled to its right end, where the Files group is.
void ScrollRibbonToEnd(TProgramRun &Run, const QString &Window)
{
    // match() takes the first such line of the log, and the capture is the height, not the tab
    // bar's figure: "tab bar 24 px, 120 px high" yields 120, so the clicks below land at y 115,
    // just inside the lower edge.
    const QRegularExpressionMatch high =
        QRegularExpression(QStringLiteral("tab bar \\d+ px, (\\d+) px high")).match(Run.LogText());
    // Without that line nothing is scrolled and no failure is raised here; the caller notices only
    // when the button it looks up next comes back null.
    if (!high.hasMatch())
        return;
    // Read from the live window, so any resizing has to be done before this call. At a width of
    // 1270 the clicks go to x 1240.
    const int width = WindowRect(Window).width();
    for (int i = 0; i < 3; ++i) {
        Click(Window, QPoint(width - 30, high.captured(1).toInt() - 5));
        QThread::msleep(200);
    }
}

// A ribbon button where the ribbon stands now: a change of tabs makes the
// window log its buttons again.
QPoint ButtonNow(TProgramRun &Run, const QString &Window, const QString &Name)
{
    // Leaving for the Edit tab and coming back makes ClickTab wait for a "Ribbon buttons:" line
    // newer than the tab change, which is the line ButtonAt then reads. A failed change gives a
    // null point, so callers test isNull() before clicking.
    if (!ClickTab(Run, Window, QStringLiteral("RibbonTabEdit")) ||
        !ClickTab(Run, Window, QStringLiteral("RibbonTabPhrases")))
        return {};
    QThread::msleep(300);
    return ButtonAt(Run, Name);
}

} // namespace

TEST(PhraseFilesOnDisplay, ANewFileSavedClosedAndOpenedAgainExpandsItsPhrase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    // The whole window on the screen, wide enough for the Files group.
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    // The same path is typed into both file dialogs and looked for in the log, and its base name
    // "work" heads the phrase's "LoadFrame:" line further down.
    const QString work = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/work.qzp"));
    // The two tab changes come after the resize on purpose: ButtonAt reads logged positions, and
    // those logged before the resize may belong to a ribbon laid out for another width.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit")))
        << run.LogText().toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")))
        << run.LogText().toStdString();

    // "New phrase file": the notice, the file dialog, then the choice to open
    // it beside the database.
    const QPoint create = ButtonAt(run, QStringLiteral("NewLocalFileAct"));
    ASSERT_FALSE(create.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, create);
    const QString notice = ProgramWindowNamed(run, QStringLiteral("Information"));
    ASSERT_FALSE(notice.isEmpty()) << run.LogText().right(3000).toStdString();
    // The notice is found by its title but not activated, so the pause gives it time to take the
    // focus before Return is sent to the focused window.
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_new_file_notice.png"));
    Keys({"Return"});
    ASSERT_TRUE(PickInFileDialog(run, QStringLiteral("Open phrase file"), work))
        << run.LogText().right(3000).toStdString();
    // The choice window is not looked up by name; this fixed second is all the time it gets to
    // appear before Return accepts its default. The log line awaited next, with the full path in
    // it, confirms the outcome.
    QThread::msleep(1000);
    SaveScreen(QStringLiteral("brevantix_new_file_choice.png"));
    Keys({"Return"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase file opened: ") + work, 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_new_file_opened.png"));

    // A phrase in it: "New phrase" names it in its row, its text and its
    // autotext are typed into the fields of the detail area.
    const QPoint phrase = ButtonAt(run, QStringLiteral("NewPhraseAct"));
    ASSERT_FALSE(phrase.isNull());
    Click(window, phrase);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New item: "), 10000))
        << run.LogText().right(3000).toStdString();
    // The name is typed at the focus, with no click first, so the new row must already be taking
    // input. Return ends the entry, and "LoadFrame: work/Work note" shows that the name was taken
    // in the new file.
    QThread::msleep(400);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("Work note")});
    Keys({"Return"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: work/Work note"), 10000))
        << run.LogText().right(3000).toStdString();
    QPoint memo, autotext;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Each poll looks only at the newest "Editor fields:" line, cut at its line break, so
            // positions from an earlier layout are not mixed in. With no such line yet the string
            // is empty, neither pattern matches and the wait goes on.
            const QString log = run.LogText();
            const qsizetype at = log.lastIndexOf(QStringLiteral("Editor fields: "));
            const QString line = at < 0 ? QString() : log.mid(at).section(u'\n', 0, 0);
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("RichMemo (\\d+),(\\d+)")).match(line);
            const QRegularExpressionMatch a =
                QRegularExpression(QStringLiteral("Autotext (\\d+),(\\d+)")).match(line);
            // Both points are set together or not at all, so the loop below never clicks with one
            // field found and the other still at 0,0.
            if (m.hasMatch() && a.hasMatch()) {
                memo = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                autotext = QPoint(a.captured(1).toInt(), a.captured(2).toInt());
            }
            return m.hasMatch() && a.hasMatch();
        },
        10000))
        << run.LogText().right(3000).toStdString();
    // These positions are used as screen coordinates, since mousemove gets no --window here,
    // unlike in Click. Each field is clicked first because the typed text follows the focus.
    for (const auto &[at, text] : {std::pair{memo, "Work phrase"}, std::pair{autotext, "qwk"}}) {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                 QLatin1String(text)});
        QThread::msleep(300);
    }
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_new_file_phrase.png"));

    // "Save all" writes the file.
    const QPoint save = ButtonNow(run, window, QStringLiteral("SaveAct"));
    ASSERT_FALSE(save.isNull());
    Click(window, save);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase files saved"), 10000))
        << run.LogText().right(3000).toStdString();
    // A fresh QFileInfo is made on each poll, so no cached size is read. A missing file reports
    // size 0, so this one test covers both that the file exists and that it has content.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(work).size() > 0; }, 10000));

    // "Close file" unloads it (Yes of the question), the file stays on disk.
    const QPoint close = ButtonNow(run, window, QStringLiteral("DelFileAct"));
    ASSERT_FALSE(close.isNull());
    Click(window, close);
    const QString unload = ProgramWindowNamed(run, QStringLiteral("Please confirm"));
    ASSERT_FALSE(unload.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_close_file.png"));
    // Counted before the question is answered: the log already holds this line from the window's
    // opening, so waiting for its mere presence would prove nothing. If the count is 1 here, the
    // wait below passes at 2.
    const qsizetype shown = run.LogText().count(QStringLiteral("LoadFrame: phrases"));
    Keys({"alt+y"});
    QThread::msleep(1000);
    SaveScreen(QStringLiteral("brevantix_file_closed.png"));
    // The database is what the window shows once the file is gone.
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("LoadFrame: phrases")) > shown; }, 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    // Checked only after the database is shown again, so it tells that unloading did not delete
    // the file. It does not stop the test, but opening the file below depends on it.
    EXPECT_TRUE(QFileInfo(work).isFile());

    // "Open" points the shown file at work.qzp.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Scrolling comes before ButtonNow, so that the positions logged by its tab changes are those
    // of the scrolled ribbon.
    ScrollRibbonToEnd(run, window);
    const QPoint open = ButtonNow(run, window, QStringLiteral("OpenLocalFileAct"));
    ASSERT_FALSE(open.isNull()) << run.LogText()
                                       .mid(run.LogText().lastIndexOf(QStringLiteral("Ribbon")))
                                       .left(2000)
                                       .toStdString();
    Click(window, open);
    ASSERT_TRUE(PickInFileDialog(run, QStringLiteral("Open phrase file"), work))
        << run.LogText().right(3000).toStdString();
    // This line is worded differently from the "Phrase file opened: " that the same path left in
    // the log at its creation, so the earlier step cannot satisfy the wait.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase file location 1: ") + work, 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_file_opened_again.png"));
    // "qwk" and "Work phrase" are what was typed into the two fields, so the expansion needs both
    // to have survived saving, closing and opening. The space typed after the autotext is expected
    // to remain after the phrase.
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qwk "),
                             QStringLiteral("Work phrase ")))
        << run.LogText().right(3000).toStdString();
}

TEST(PhraseFilesOnDisplay, ContentLevelsOpensTheLevelsWindowOfTheDatabase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    // The user's database shown, "Content levels" of the Database group.
    PressKeys(window, {"Home", "Down"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    const QPoint levels = ButtonNow(run, window, QStringLiteral("ManageLevelsAct"));
    ASSERT_FALSE(levels.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, levels);
    // One level is the starting point; the gallery line at the end, with Standard and Support, is
    // measured against it.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Levels window: phrases, 1 levels"), 10000))
        << run.LogText().right(3000).toStdString();
    const QString dialog = ProgramWindowNamed(run, QStringLiteral("Manage levels"));
    ASSERT_FALSE(dialog.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(400);
    // "Add Level" adds a level and the tree switches to it; OK closes.
    QPoint add, ok;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The groups are numbered across the whole pattern, and DelBtn is matched but not
            // captured: "AddBtn 300,80 DelBtn 380,80 OkBtn 500,420" gives add 300,80 from groups 1
            // and 2, and ok 500,420 from groups 3 and 4.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Levels window buttons: AddBtn (\\d+),(\\d+) "
                                                  "DelBtn \\d+,\\d+ OkBtn (\\d+),(\\d+)"))
                    .match(run.LogText());
            if (m.hasMatch()) {
                add = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                ok = QPoint(m.captured(3).toInt(), m.captured(4).toInt());
            }
            return m.hasMatch();
        },
        10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("mousemove"), QString::number(add.x()), QString::number(add.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    // Typing has to wait for the switch, because the text goes to whatever has the focus.
    // "Support" then becomes the new level's name, which the gallery line checks.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Level switched: "), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("Support")});
    Keys({"Return"});
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_levels_window.png"));
    Xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor(
        [&] {
            // xdotool prints no window ids when nothing matches, so empty output means the dialog
            // is gone. The search is not limited to the program's process: another visible window
            // with this title would keep the wait going.
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("Manage levels")})
                .isEmpty();
        },
        10000));
    // The ribbon's Content levels drops down both levels, the new one current.
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Levels gallery: Standard | Support*"), 10000))
        << run.LogText().right(3000).toStdString();
    // The two checks above are EXPECTs, so this picture is taken even when one of them fails.
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_levels_closed.png"));
}
