// "Restrict to applications" on a phrase, as a new user meets it: the
// restriction window lists the running text target, the user declines it
// there, and the phrase stops expanding in that program while another
// program still gets it.
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"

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
    QThread::msleep(400);
}

} // namespace

TEST(AppRestrictionOnDisplay, ADeclinedProgramGetsNoExpansionWhileAnotherStillDoes)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QString database = data + QStringLiteral("phrases.qozdb");
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    // A phrase whose autotext expands as soon as it is typed.
    ASSERT_TRUE(WriteDatabaseWith(database, data, [](TQozFile *f) {
        AddPhraseWithAutotext(f, QStringLiteral("qrs"), QStringLiteral("qrs"), QStringLiteral("Kept away"));
    }));
    // A second program: the same target under another program name.
    ASSERT_TRUE(QDir().mkpath(run.Folder(QStringLiteral("other"))));
    const QString other = run.Folder(QStringLiteral("other/bvx_other_target"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_TEXT_TARGET), other));
    QFile(other).setPermissions(QFile(other).permissions() | QFileDevice::ExeOwner);

    ClearLogs(run);
    QString window;
    {
        // The target runs while the window lists the programs, below the
        // program's window.
        TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(target.Window(), 0u);
        Xdotool({QStringLiteral("windowmove"), QString::number(target.Window()), QStringLiteral("700"),
                 QStringLiteral("820")});
        QThread::msleep(300);
        window = OpenNewUsersWindow(run);
        ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QThread::msleep(400);
        PressKeys(window, {"Tab", "Down"});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/qrs (1)"), 10000))
            << run.LogText().right(3000).toStdString();
        QThread::msleep(500);
        // The tree's menu (the keyboard's menu key on the selected row):
        // "Application restrictions", then its first entry.
        const qsizetype menus = run.LogText().count(QStringLiteral("Tree menu "));
        PressKeys(window, {"Menu"});
        ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QStringLiteral("Tree menu ")) > menus; }, 10000))
            << run.LogText().right(3000).toStdString();
        const QStringList entries =
            LastLogLine(run, QStringLiteral("Tree menu ")).section(QStringLiteral(": "), 1).split(QStringLiteral(" | "));
        const qsizetype apps = entries.indexOf(QStringLiteral("Application restrictions"));
        ASSERT_GE(apps, 0) << entries.join(u',').toStdString();
        QThread::msleep(300);
        for (qsizetype i = 0; i <= apps; ++i) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            QThread::msleep(120);
        }
        Xdotool({QStringLiteral("key"), QStringLiteral("Right")});
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_app_restriction_menu.png"));
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Application restriction fields: "), 10000))
            << run.LogText().right(3000).toStdString();
        const QString fields = LastLogLine(run, QStringLiteral("Application restriction fields: "));
        const QStringList offered = fields.section(QStringLiteral(" apps "), 1).trimmed().split(u'|');
        qsizetype at = -1;
        for (qsizetype i = 0; i < offered.size() && at < 0; ++i)
            if (offered[i].compare(QLatin1String("bvx_text_target"), Qt::CaseInsensitive) == 0)
                at = i;
        ASSERT_GE(at, 0) << "the running target is not offered: " << fields.toStdString();
        SaveScreen(QStringLiteral("brevantix_app_restriction_window.png"));

        // "Decline in", then the target in the program list (its keys skip
        // the list's separators), then OK.
        ClickAt(FieldAt(fields, QStringLiteral("CondCombo")));
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(150);
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(300);
        Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QThread::msleep(150);
        for (qsizetype i = 0; i < at; ++i)
            if (!offered[i].isEmpty()) {
                Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
                QThread::msleep(120);
            }
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_app_restriction_declined.png"));
        ClickAt(FieldAt(fields, QStringLiteral("OkBtn")));
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Application restriction set: "), 10000))
            << run.LogText().right(3000).toStdString();
        const QString set = LastLogLine(run, QStringLiteral("Application restriction set: "));
        EXPECT_TRUE(set.contains(QStringLiteral("declined \"bvx_text_target"))) << set.toStdString();
        EXPECT_TRUE(set.contains(QStringLiteral("allowed \"\""))) << set.toStdString();
    }
    QThread::msleep(500);

    // In the declined program the typed autotext stays as typed.
    {
        TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
        TKeyboard keys;
        const TActivationSeen seen(run, target.Window());
        ASSERT_TRUE(FocusEmptyTarget(target, keys));
        ASSERT_TRUE(seen.Wait()) << run.LogText().right(3000).toStdString();
        ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("qrs"))) << target.Line().toStdString();
        QThread::msleep(1500);
        EXPECT_EQ(target.Line(), QStringLiteral("qrs"));
        // Another program still gets the phrase (started while the first
        // one runs, so that its window is a window of its own).
        EXPECT_TRUE(TypedExpands(run, other, QStringLiteral("qrs"), QStringLiteral("Kept away")))
            << run.LogText().right(3000).toStdString();
    }
}
