// The frames that list what the display has: the keyboard layouts of the X
// server (after setxkbmap us,de) and the windows and programs of the window
// focus frame, with windows of a test program open (the program's own
// windows are left out by the window lists themselves, by its file name).
#include "macrodialogs/node_layout_frames.h"
#include "macrodialogs/program_frames.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
bool RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList Items(const QComboBox *C)
{
    QStringList out;
    for (int i = 0; i < C->count(); ++i)
        out << C->itemText(i);
    return out;
}
} // namespace

TEST(WindowLayoutFrames, LayoutsOfTheServer)
{
    ASSERT_TRUE(RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us,de")}));
    const QList<TKeyboardLayoutItem> layouts = ListKeyboardLayouts();
    ASSERT_EQ(layouts.size(), 2);
    EXPECT_EQ(layouts[0].KLID, QStringLiteral("00000409"));
    EXPECT_EQ(layouts[1].KLID, QStringLiteral("00000407"));
    struct TCase {
        const char *Text;
        int Selected;
        const char *Back;
    };
    const TCase cases[] = {
        {"00000407", 1, "00000407"},
        {"00000409", 0, "00000409"},
        // Another letter case or an unknown layout: the first one.
        {"0000040a", 0, "00000409"},
        {"", 0, "00000409"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TLayoutForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(Items(f.LayCombo), (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
        EXPECT_EQ(f.LayCombo->currentIndex(), c.Selected);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back));
    }
    // A layout without a known identifier is not offered.
    ASSERT_TRUE(RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us,xx")}) ||
                RunTool(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
    EXPECT_EQ(ListKeyboardLayouts().size(), 1);
}

TEST(WindowLayoutFrames, FocusListsTheWindowsOfOtherPrograms)
{
    QTemporaryDir tmp;
    const QString argsFile = tmp.path() + QStringLiteral("/argv.txt");
    QProcess titles;
    titles.start(QStringLiteral(BVX_WINDOW_TITLES),
                 {argsFile, QStringLiteral("Test Window One"), QStringLiteral("Test Window Two")});
    ASSERT_TRUE(titles.waitForStarted());
    TFocusForm f;
    const QDeadlineTimer deadline(20000);
    do {
        QApplication::processEvents();
        f.SetParameters(QString());
        if (Items(f.WndEdit).contains(QStringLiteral("Test Window Two")))
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    const QStringList windows = Items(f.WndEdit);
    EXPECT_TRUE(windows.contains(QStringLiteral("Test Window One"))) << windows.join(u'|').toStdString();
    EXPECT_TRUE(windows.contains(QStringLiteral("Test Window Two")));
    const QStringList programs = Items(f.ProcessCombo);
    EXPECT_TRUE(programs.contains(QStringLiteral("bvx_window_titles"))) << programs.join(u'|').toStdString();
    // The program's windows follow the program field.
    f.ProcessCombo->setEditText(QStringLiteral("bvx_window_titles"));
    EXPECT_EQ(Items(f.WndEdit).size(), 2);
    f.ProcessCombo->setEditText(QStringLiteral("no-such-program"));
    EXPECT_TRUE(Items(f.WndEdit).isEmpty());
    titles.kill();
    titles.waitForFinished();
    QFile argv(argsFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    EXPECT_EQ(argv.readAll(), QByteArray("Test Window One\nTest Window Two\n"));
}
