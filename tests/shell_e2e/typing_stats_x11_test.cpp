// The typing statistics in the running program: a phrase expanded in another
// application counts, the "Statistics" button of the ribbon shows what it
// saved, and the counters are in its settings file after the program ends.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(TypingStatsOnDisplay, AnExpandedPhraseCountsAndTheWindowShowsTheSaving)
{
    QTemporaryDir data;
    QString id;
    const QString text = QString(600, u'x');
    const QString list = WriteOnePhraseFile(data.filePath(QStringLiteral("stats.qzp")), data.path() + u'/',
                                            QStringLiteral("Long"), text, id, QStringLiteral("lng"));
    ASSERT_FALSE(list.isEmpty());
    // A new user's settings but for the phrase file.
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready"))) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready")));

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("lng")));
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral(" ")));
    ASSERT_TRUE(target.WaitLine(text + u' ')) << target.Line().left(80).toStdString() << "\n"
                                             << session.LogText().right(3000).toStdString();

    // The program window, its Help tab, the Statistics button.
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    const QString window = ProgramWindow(session);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases ("), 10000))
        << session.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(SwitchToTwoTrees(session, window)) << session.LogText().toStdString();
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabHelp"))) << session.LogText().toStdString();
    const QPoint stats = ButtonAt(session, QStringLiteral("StatsAct"));
    ASSERT_FALSE(stats.isNull()) << session.LogText().toStdString();
    Click(window, stats);
    // 600 characters at the new user's 120 a minute: 5 minutes, less 3 s for calling the phrase.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Statistics window: 1 phrases with 60"), 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(session.LogText().contains(QRegularExpression(
        QStringLiteral("Statistics window: 1 phrases with 60\\d characters saved you 4 min of typing today\\."))))
        << session.LogText().right(2000).toStdString();
    QThread::msleep(500);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                             QStringLiteral("/brevantix_statistics.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Statistics window closed, statistics on"), 10000))
        << session.LogText().right(2000).toStdString();

    // The counters outlive the program.
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
    // The program saves into the settings file it was started with.
    QFile config(session.ConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(config.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<TodayPhrases>1</TodayPhrases>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<TotalChars>60\\d</TotalChars>")))) << xml.toStdString();
}

// A click into the phrase editor puts the zoom slider and the spelling
// language into the status bar.
TEST(StatusPanelsOnDisplay, TheEditorBringsItsZoomSlider)
{
    QTemporaryDir data;
    QString id;
    const QString list = WriteOnePhraseFile(data.filePath(QStringLiteral("zoom.qzp")), data.path() + u'/',
                                            QStringLiteral("Zoomed"), QStringLiteral("Some text to zoom"), id);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Zoomed"), 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Editor panels: ")));
    // The editor fills the right of the window below the ribbon.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    const QStringList size = Xdotool({QStringLiteral("getwindowgeometry"), window})
                                 .section(QStringLiteral("Geometry: "), 1)
                                 .section(u'\n', 0, 0)
                                 .split(u'x');
    ASSERT_EQ(size.size(), 2);
    Click(window, QPoint(size[0].toInt() - 150, ribbon + 200));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Editor panels: zoom 100 %, dictionary "), 10000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                             QStringLiteral("/brevantix_zoom_panel.png"));
    // A click on the dictionary panel, left of the zoom slider, opens the
    // dictionary menu; its first entry switches the syntax check on.
    const bool dictionaries =
        !session.LogText().contains(QStringLiteral("Editor panels: zoom 100 %, dictionary \n"));
    if (dictionaries) {
        const int width = size[0].toInt(), height = size[1].toInt();
        bool menu = false;
        for (int x = width - 260; x > width - 420 && !menu; x -= 40) {
            Click(window, QPoint(x, height - 10));
            menu = session.WaitLog(QStringLiteral("Dictionary menu: "), 1000);
        }
        ASSERT_TRUE(menu) << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        for (const char *k : {"Down", "Return"}) {
            Xdotool({QStringLiteral("key"), QLatin1String(k)});
            QThread::msleep(200);
        }
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Syntax check: on"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(400);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).toImage().save(
                qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                QStringLiteral("/brevantix_syntax_check.png"));
    }
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    if (dictionaries) {
        // The choice lasts: the settings file keeps the checking and the dictionary.
        QFile config(session.ConfigPath());
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(config.readAll());
        EXPECT_TRUE(xml.contains(QStringLiteral("<CheckSyntax>1</CheckSyntax>")))
            << xml.toStdString();
    }
}
