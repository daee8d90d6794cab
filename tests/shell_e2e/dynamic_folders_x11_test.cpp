// A data-fed folder as a new user meets it: "New dynamic folder" from the
// New group's "More" menu, the source dialog filled in by clicks and keys,
// the row's abbreviation expanding in another program, and the folder
// following its rewritten table file through its panel's refresh button and
// through the window's Refresh command.
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QPoint FieldAt(const QString &Line, const QString &Name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name)).match(Line);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

void ClickAt(QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(300);
}

// The table file written anew, its change time moved on so that a reading
// sees a changed file even within the same second.
bool WriteRows(const QString &Path, const QByteArray &Rows, int Step)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Rows) != Rows.size())
        return false;
    return f.setFileTime(QDateTime::currentDateTime().addSecs(5 * Step), QFileDevice::FileModificationTime);
}

// Types Typed into a new, empty text target and waits until it shows Shown.
::testing::AssertionResult Expands(TProgramRun &Run, const QString &Typed, const QString &Shown)
{
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    const TActivationSeen seen(Run, target.Window());
    if (auto ready = FocusEmptyTarget(target, keys); !ready)
        return ready;
    if (!seen.Wait())
        return ::testing::AssertionFailure() << "the program did not see the target's activation";
    if (!TypeSeen(keys, target, Typed) || !target.WaitLine(Shown))
        return ::testing::AssertionFailure() << "the target shows: " << target.Line().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DynamicFoldersOnDisplay, AFolderFedFromATableFileExpandsAndFollowsTheFile)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    const QString csv = run.Folder(QStringLiteral("greetings.csv"));
    ASSERT_TRUE(WriteRows(csv, "Hello,Hello there,hth\r\nBye,Goodbye for now,gbn\r\n", 0));

    ClearLogs(run);
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("48")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("900")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit"))) << run.LogText().right(2000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases"))) << run.LogText().right(2000).toStdString();

    // "New dynamic folder" under the New group's "More".
    const QPoint more = ButtonAt(run, QStringLiteral("InsertRecordBarMore"));
    ASSERT_FALSE(more.isNull()) << LastLogLine(run, QStringLiteral("Ribbon buttons: ")).toStdString();
    const QString menuHead = QStringLiteral("Ribbon menu InsertRecordBarMore: ");
    Click(window, more);
    ASSERT_TRUE(run.WaitLog(menuHead, 5000)) << run.LogText().right(2000).toStdString();
    const QPoint entry = FieldAt(LastLogLine(run, menuHead), QStringLiteral("NewDynFolderAct"));
    ASSERT_FALSE(entry.isNull()) << LastLogLine(run, menuHead).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_dynamic_new_menu.png"));
    Click(window, entry);

    // The source dialog comes at once with delimited text chosen: the file
    // and the columns (description, text, autotext) typed, then OK.
    const QString fieldsHead = QStringLiteral("Source dialog fields: ");
    ASSERT_TRUE(run.WaitLog(fieldsHead, 10000)) << run.LogText().right(3000).toStdString();
    const QString dialog = ProgramWindowNamed(run, QStringLiteral("Connection settings"));
    ASSERT_FALSE(dialog.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(300);
    const QString fields = LastLogLine(run, fieldsHead);
    const std::pair<const char *, QString> typed[] = {{"FileEdit", csv},
                                                      {"DescFieldCombo", QStringLiteral("1")},
                                                      {"TextFieldCombo", QStringLiteral("2")},
                                                      {"AtextFieldCombo", QStringLiteral("3")}};
    for (const auto &[field, text] : typed) {
        const QPoint at = FieldAt(fields, QLatin1String(field));
        ASSERT_FALSE(at.isNull()) << field << ": " << fields.toStdString();
        ClickAt(at);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        QThread::msleep(200);
    }
    SaveScreen(QStringLiteral("brevantix_dynamic_source_dialog.png"));
    ClickAt(FieldAt(fields, QStringLiteral("OKBtn")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Dynamic folder stored: New Dynamic Folder, 2 phrases"), 15000))
        << run.LogText().right(3000).toStdString();

    // The panel shows the folder and its file.
    const QString panelHead = QStringLiteral("Dynamic folder panel: ");
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New Dynamic Folder: 2 phrases from ") + csv, 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_dynamic_panel.png"));

    // A row's abbreviation typed in another program gives the row's text.
    EXPECT_TRUE(Expands(run, QStringLiteral("hth "), QStringLiteral("Hello there ")));

    // The file rewritten: the panel's refresh button reads it again.
    ASSERT_TRUE(WriteRows(csv, "Thanks,Thank you,tyv\r\nLater,See you later,syl\r\nNight,Good night,gnt\r\n", 1));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(400);
    const QPoint refresh = FieldAt(LastLogLine(run, panelHead), QStringLiteral("DynRefreshBtn"));
    ASSERT_FALSE(refresh.isNull()) << LastLogLine(run, panelHead).toStdString();
    ClickAt(refresh);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Refresh source done: New Dynamic Folder, 3 phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_dynamic_panel_refreshed.png"));
    EXPECT_TRUE(Expands(run, QStringLiteral("gnt "), QStringLiteral("Good night ")));

    // Rewritten once more: the window's Refresh command (F5) with the folder
    // selected reads it too.
    ASSERT_TRUE(WriteRows(csv, "Morning,Good morning,gmg\r\nEvening,Good evening,gev\r\n", 2));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(600);
    const qsizetype done = run.LogText().count(QStringLiteral("Refresh source done: New Dynamic Folder"));
    Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    ASSERT_TRUE(WaitFor(
        [&] { return run.LogText().count(QStringLiteral("Refresh source done: New Dynamic Folder")) > done; },
        10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("Refresh source done: New Dynamic Folder, 2 phrases")));
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_dynamic_window_refresh.png"));
    EXPECT_TRUE(Expands(run, QStringLiteral("gmg "), QStringLiteral("Good morning ")));

    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}
