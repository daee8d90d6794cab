#pragma once
// The running program's window on the display, reached with xdotool.

#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

namespace bvx::test
{

// The screen for a look, saved as Name into BVX_SCREENSHOT_DIR (else the
// temporary folder).
inline void SaveScreen(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                                             Name);
}

// The program's visible window, once it shows (empty when it does not).
inline QString ProgramWindow(TProgramRun &Session)
{
    QString window;
    WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(Session.Process().processId())})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 60000);
    return window;
}

// The last line of the log that starts with Head, from Head on (empty: none).
inline QString LastLogLine(TProgramRun &Session, const QString &Head)
{
    const QString log = Session.LogText();
    const qsizetype at = log.lastIndexOf(Head);
    return at < 0 ? QString() : log.mid(at, log.indexOf(u'\n', at) - at);
}

inline bool ClickTab(TProgramRun &Session, const QString &Window, const QString &Tab);
inline bool ClickRibbonCommand(TProgramRun &Session, const QString &Window, const QString &Name);

// The window shows the phrase list beside the folder tree, as its last
// "Tree captions:" line tells (one tree has no caption for the list).
inline bool ShowsTwoTrees(TProgramRun &Run)
{
    const QString captions = LastLogLine(Run, QStringLiteral("Tree captions: "));
    return !captions.isEmpty() && !captions.trimmed().endsWith(QLatin1String(" | -"));
}

// The folder tree and the phrase list side by side, as a user switches to
// them: "2 Trees" on the ribbon's View tab, then back to the Phrases tab the
// window opens on. The keys stay with the tree that had them. A window that
// shows two trees already is left as it is. False when a step fails.
inline bool SwitchToTwoTrees(TProgramRun &Run, const QString &Window)
{
    if (!Run.WaitLog(QStringLiteral("Tree captions: "), 10000))
        return false;
    if (ShowsTwoTrees(Run))
        return true;
    const QString switched = QStringLiteral("Tree view: two trees");
    const qsizetype before = Run.LogText().count(switched);
    // Over any other window, for the clicks on its ribbon.
    Xdotool({QStringLiteral("windowraise"), Window});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window});
    QThread::msleep(200);
    if (!ClickTab(Run, Window, QStringLiteral("RibbonTabView")) ||
        !ClickRibbonCommand(Run, Window, QStringLiteral("TwoTreesAct")) ||
        !WaitFor([&] { return Run.LogText().count(switched) > before; }, 10000) ||
        !ClickTab(Run, Window, QStringLiteral("RibbonTabPhrases")))
        return false;
    return ShowsTwoTrees(Run);
}

// For a test on the layout of two trees at a start: the running program's
// window, opened by a second start, is switched to two trees (the settings
// file keeps them at once) and the program ends; its next start opens with
// them, laid out as every start lays them out. Earlier logs go. False when a
// step fails.
inline bool EndWithTwoTreesStored(TProgramSession &Session)
{
    const QString program = QStringLiteral(BVX_PROGRAM);
    if (Session.StartAgain(program, {}) != 0)
        return false;
    const QString window = ProgramWindow(Session);
    if (window.isEmpty() || !Session.WaitLog(QStringLiteral("LoadFrame: "), 10000))
        return false;
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    if (!SwitchToTwoTrees(Session, window) || Session.StartAgain(program, {QStringLiteral("-shutdown")}) != 0 ||
        !Session.Process().waitForFinished(30000))
        return false;
    ClearLogs(Session);
    return true;
}

// Starts the program on the session's phrase files, opens its window with a
// second start as a user does, waits until the window shows the first file,
// activates it and switches it to two trees; empty when a step fails (the
// session's log tells which).
inline QString OpenProgramWindow(TProgramSession &Session)
{
    const QString program = QStringLiteral(BVX_PROGRAM);
    if (!Session.Start(program) || !Session.WaitLog(QStringLiteral("Application is ready")) ||
        Session.StartAgain(program, {}) != 0)
        return {};
    const QString window = ProgramWindow(Session);
    if (window.isEmpty() || !Session.WaitLog(QStringLiteral("LoadFrame: Test phrases ("), 10000))
        return {};
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    if (!SwitchToTwoTrees(Session, window))
        return {};
    return window;
}

// A new user's program: the first start makes the user's phrase database, a
// second start opens the window as a user does; waits until the window shows
// the database, activates it and switches it to two trees. Empty when a step
// fails (the log tells which).
inline QString OpenNewUsersWindow(TProgramRun &Run)
{
    const QString program = QStringLiteral(BVX_PROGRAM);
    if (!Run.Start(program, {QStringLiteral("-filedebug")}) || !Run.WaitLog(QStringLiteral("Application is ready")) ||
        Run.StartAgain(program, {}) != 0)
        return {};
    const QString window = ProgramWindow(Run);
    if (window.isEmpty() || !Run.WaitLog(QStringLiteral("LoadFrame: phrases"), 30000))
        return {};
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    if (!SwitchToTwoTrees(Run, window))
        return {};
    return window;
}

// The window's place on the screen.
inline QRect WindowRect(const QString &Window)
{
    const QString out = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window});
    QRect r;
    for (const QString &line : out.split(u'\n')) {
        const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (key == QLatin1String("X"))
            r.moveLeft(value.toInt());
        else if (key == QLatin1String("Y"))
            r.moveTop(value.toInt());
        else if (key == QLatin1String("WIDTH"))
            r.setWidth(value.toInt());
        else if (key == QLatin1String("HEIGHT"))
            r.setHeight(value.toInt());
    }
    return r;
}

// Keys pressed one after the other in the window, each given time to act.
inline void PressKeys(const QString &Window, std::initializer_list<const char *> Keys)
{
    for (const char *k : Keys) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), Window, QLatin1String(k)});
        QThread::msleep(150);
    }
}

// The centre of a ribbon button as the last "Ribbon buttons:" line gives it.
inline QPoint ButtonAt(TProgramRun &Session, const QString &Name)
{
    const QString log = Session.LogText();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Ribbon buttons: "));
    if (at < 0)
        return {};
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    const QRegularExpression re(QStringLiteral("\\b%1 (\\d+),(\\d+)").arg(Name));
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// Clicks along the tab bar until the tab is current.
inline bool ClickTab(TProgramRun &Session, const QString &Window, const QString &Tab)
{
    const QString wanted = QStringLiteral("Ribbon tab: ") + Tab;
    const qsizetype before = Session.LogText().count(wanted);
    for (int x = 20; x < 500; x += 20) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Window, QString::number(x),
                 QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
        if (WaitFor([&] { return Session.LogText().count(wanted) > before; }, 300))
            return WaitFor([&] { return Session.LogText().lastIndexOf(QStringLiteral("Ribbon buttons: ")) >
                                        Session.LogText().lastIndexOf(wanted); },
                           5000);
    }
    return false;
}

// A left click at a point of the window.
inline void Click(const QString &Window, QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Window, QString::number(At.x()),
             QString::number(At.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Where a ribbon command was found on the shown tab: the centre of its
// button, or of its entry in the opened menu of the drop-down its group
// folded into (with the entry's size). Null At: not found.
struct TRibbonPlace {
    QPoint At;
    QSize Entry; // empty for a button
    bool InMenu() const { return Entry.isValid(); }
};

// Finds the ribbon command Name on the shown tab as a user does: its button
// while its group shows buttons, else the drop-down button its group folded
// into, which it opens, and the command's entry in that menu. Name may lack
// the number the log adds to it (the macro groups' buttons).
inline TRibbonPlace ReachRibbonCommand(TProgramRun &Session, const QString &Window,
                                       const QString &Name)
{
    const QString name =
        QStringLiteral("\\b") + QRegularExpression::escape(Name) + QStringLiteral("\\d*");
    const QString buttons = LastLogLine(Session, QStringLiteral("Ribbon buttons: "));
    if (const QRegularExpressionMatch m =
            QRegularExpression(name + QStringLiteral(" (-?\\d+),(-?\\d+)")).match(buttons);
        m.hasMatch())
        return {QPoint(m.captured(1).toInt(), m.captured(2).toInt()), QSize()};
    const QRegularExpressionMatch folded =
        QRegularExpression(name + QStringLiteral(" in (\\w+)")).match(buttons);
    if (!folded.hasMatch())
        return {};
    const QString drop = folded.captured(1);
    const QRegularExpressionMatch button =
        QRegularExpression(QStringLiteral("\\b") + drop + QStringLiteral(" (-?\\d+),(-?\\d+)"))
            .match(buttons);
    if (!button.hasMatch())
        return {};
    const QString menuHead = QStringLiteral("Ribbon menu %1: ").arg(drop);
    const qsizetype shown = Session.LogText().count(menuHead);
    Click(Window, QPoint(button.captured(1).toInt(), button.captured(2).toInt()));
    if (!WaitFor([&] { return Session.LogText().count(menuHead) > shown; }, 5000))
        return {};
    const QRegularExpressionMatch entry =
        QRegularExpression(name + QStringLiteral(" (-?\\d+),(-?\\d+) (\\d+)x(\\d+)"))
            .match(LastLogLine(Session, menuHead));
    if (!entry.hasMatch())
        return {};
    return {QPoint(entry.captured(1).toInt(), entry.captured(2).toInt()),
            QSize(entry.captured(3).toInt(), entry.captured(4).toInt())};
}

// Clicks the ribbon command Name on the shown tab the way ReachRibbonCommand
// finds it; false when the tab has it in neither form.
inline bool ClickRibbonCommand(TProgramRun &Session, const QString &Window, const QString &Name)
{
    const TRibbonPlace place = ReachRibbonCommand(Session, Window, Name);
    if (place.At.isNull())
        return false;
    if (place.InMenu())
        QThread::msleep(200);
    Click(Window, place.At);
    return true;
}

// The centre of the entry Name in the menu of the More button More, once
// that menu shows (null: it did not, or holds no such entry).
inline QPoint MenuEntryAt(TProgramRun &Run, const QString &Window, const QString &More, const QString &Name)
{
    const QPoint button = ButtonAt(Run, More);
    if (button.isNull())
        return {};
    const QString head = QStringLiteral("Ribbon menu %1: ").arg(More);
    const qsizetype shown = Run.LogText().count(head);
    Click(Window, button);
    if (!WaitFor([&] { return Run.LogText().count(head) > shown; }, 5000))
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name)).match(LastLogLine(Run, head));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// A visible window of the program whose name holds Name, once it shows
// (empty: none came); Except is left out.
inline QString ProgramWindowNamed(TProgramRun &Run, const QString &Name, const QString &Except = QString())
{
    QString window;
    WaitFor(
        [&] {
            const QStringList ids =
                Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(Run.Process().processId())})
                    .split(u'\n', Qt::SkipEmptyParts);
            for (const QString &id : ids)
                if (id != Except &&
                    Xdotool({QStringLiteral("getwindowname"), id}).contains(Name, Qt::CaseInsensitive)) {
                    window = id;
                    return true;
                }
            return false;
        },
        10000);
    return window;
}

// A file dialog of the program titled Title: Path typed into its name field
// and taken with Enter. False when no such dialog came.
inline bool PickInFileDialog(TProgramRun &Run, const QString &Title, const QString &Path)
{
    const QString dialog = ProgramWindowNamed(Run, Title);
    if (dialog.isEmpty())
        return false;
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(500);
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    QThread::msleep(250);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Path});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(250);
    return true;
}

// A first start makes a new user's files in Data; the program ends and Fill
// adds to its phrase database.
inline ::testing::AssertionResult FirstStartThenAdd(TProgramRun &Run, const QString &Data,
                                                    const std::function<void(TQozFile *)> &Fill)
{
    if (!Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
        !Run.WaitLog(QStringLiteral("Main window ready")) ||
        !WaitFor([&] { return Run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        return ::testing::AssertionFailure() << "first start: " << Run.LogText().right(2000).toStdString();
    if (Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}) != 0 ||
        !Run.Process().waitForFinished(30000))
        return ::testing::AssertionFailure() << "the first start did not end";
    if (!WriteDatabaseWith(Data + QStringLiteral("phrases.qozdb"), Data, Fill))
        return ::testing::AssertionFailure() << "the phrase database was not written";
    return ::testing::AssertionSuccess();
}

// The program again on the same files (More: further arguments), with a new
// debug log; its window once a second start asked for it (empty: none came).
inline QString RestartWithWindow(TProgramRun &Run, const QStringList &More = {})
{
    QDir logs(Run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
    if (!Run.Start(QStringLiteral(BVX_PROGRAM), QStringList{QStringLiteral("-filedebug")} + More) ||
        !Run.WaitLog(QStringLiteral("Application is ready")) ||
        !WaitFor([&] { return Run.LogText().count(QLatin1String("File loaded in")) >= 2; }) ||
        Run.StartAgain(QStringLiteral(BVX_PROGRAM), {}) != 0)
        return {};
    // The phrase list beside the folder tree.
    const QString window = ProgramWindow(Run);
    if (window.isEmpty() || !Run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        return {};
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return SwitchToTwoTrees(Run, window) ? window : QString();
}

} // namespace bvx::test
