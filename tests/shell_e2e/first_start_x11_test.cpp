// A new user opens the program window for the first time: the program asks
// whether to set itself up, the wizard walks through its pages, and what it
// chose is in the settings the program saved.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A visible window of the program with this name (empty when none shows).
QString NamedWindow(TProgramRun &Run, const QString &Name, int Ms = 20000)
{
    QString window;
    WaitFor(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(Run.Process().processId()),
                              QStringLiteral("--name"), Name})
                         .section(u'\n', -1);
            return !window.isEmpty();
        },
        Ms);
    return window;
}

} // namespace

TEST(FirstStartOnDisplay, ANewUserIsAskedAndTheWizardsChoicesAreSaved)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.OfferFirstStartWizard();
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    // The user opens the window as from the menu: a second start.
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First start: the wizard is offered"), 20000))
        << run.LogText().right(3000).toStdString();
    const QString question = NamedWindow(run, QStringLiteral("Note"));
    ASSERT_FALSE(question.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard shown"), 10000));
    const QString wizard = NamedWindow(run, QStringLiteral("Welcome to Brevantix"));
    ASSERT_FALSE(wizard.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), wizard});
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_first_start_welcome.png"));
    // Next through the pages as offered (Return presses the default button);
    // a new user sees every page.
    int presses = 0;
    while (presses < 12 && !run.LogText().contains(QStringLiteral("First-start wizard finished"))) {
        Xdotool(
            {QStringLiteral("key"), QStringLiteral("--window"), wizard, QStringLiteral("Return")});
        ++presses;
        QThread::msleep(400);
        if (presses == 1)
            SaveScreen(QStringLiteral("brevantix_first_start_updates.png"));
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard finished"), 5000))
        << run.LogText().right(3000).toStdString();
    EXPECT_EQ(presses, 7) << "welcome, updates, clipboard, learning, network, statistics, finish";
    // Without a mail program's account the learning page has no Learn button.
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("learning from sent mail offered")));
    EXPECT_TRUE(
        run.LogText().contains(QStringLiteral("First-start wizard finished: updates 1, beta 1, "
                                              "silent 0, clipboard history 0, statistics 1")))
        << run.LogText().right(3000).toStdString();

    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QFile config(run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(config.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<CheckUpdates>1</CheckUpdates>")))
        << text.toStdString();
    // Broadcasts were off: the network page's box (checked) switched them on.
    EXPECT_TRUE(text.contains(QStringLiteral("<BroadcastsEnabled>1</BroadcastsEnabled>")))
        << text.toStdString();
    // Finished: neither the question nor the notice comes again.
    EXPECT_TRUE(text.contains(QStringLiteral("<FirstStartHint>0</FirstStartHint>")))
        << text.toStdString();
}

// With a mail program's account the learning page offers Learn and its help.
TEST(FirstStartOnDisplay, WithAMailAccountTheLearningPageOffersLearn)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.OfferFirstStartWizard();
    const QString home = run.Folder(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.thunderbird/p.default/Mail/mail.example.org"));
    {
        QFile ini(home + QStringLiteral("/.thunderbird/profiles.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
        QFile sent(home + QStringLiteral("/.thunderbird/p.default/Mail/mail.example.org/Sent"));
        ASSERT_TRUE(sent.open(QIODevice::WriteOnly));
        sent.write("From - Mon Jan  1 00:00:00 2024\r\nSubject: a\r\n\r\nSee you at the meeting then.\r\n\r\n");
    }
    run.Env().insert(QStringLiteral("HOME"), home);
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First start: the wizard is offered"), 20000))
        << run.LogText().right(3000).toStdString();
    const QString question = NamedWindow(run, QStringLiteral("Note"));
    ASSERT_FALSE(question.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard shown"), 10000));
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("First-start wizard: learning from sent mail offered")))
        << run.LogText().right(3000).toStdString();
    const QString wizard = NamedWindow(run, QStringLiteral("Welcome to Brevantix"));
    ASSERT_FALSE(wizard.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), wizard});
    QThread::msleep(500);
    // Welcome, updates, clipboard: the fourth page is the learning page.
    for (int i = 0; i < 3; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), wizard, QStringLiteral("Return")});
        QThread::msleep(400);
    }
    SaveScreen(QStringLiteral("brevantix_first_start_learn.png"));
    int presses = 3;
    while (presses < 12 && !run.LogText().contains(QStringLiteral("First-start wizard finished"))) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), wizard, QStringLiteral("Return")});
        ++presses;
        QThread::msleep(400);
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard finished"), 5000))
        << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}

// The user, while the wizard waits, opens the program window again: the wizard
// comes back to the front, no notice offers it a second time behind it, and
// it still finishes.
TEST(FirstStartOnDisplay, TheWindowOpenedAgainWhileTheWizardRunsBringsTheWizardBack)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.OfferFirstStartWizard();
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First start: the wizard is offered"), 20000));
    const QString question = NamedWindow(run, QStringLiteral("Note"));
    ASSERT_FALSE(question.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard shown"), 10000));
    const QString wizard = NamedWindow(run, QStringLiteral("Welcome to Brevantix"));
    ASSERT_FALSE(wizard.isEmpty());

    // Opened again as from the menu: a second start.
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    ASSERT_TRUE(
        run.WaitLog(QStringLiteral("First start: the open wizard is brought to the front"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_first_start_reopened.png"));
    // The wizard lies above the program window: the server's stack of
    // top-level windows, as xwininfo lists it from the bottom up.
    const QString main = NamedWindow(run, QStringLiteral("^Brevantix v"));
    ASSERT_FALSE(main.isEmpty());
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-root"), QStringLiteral("-children")});
    ASSERT_TRUE(xwininfo.waitForFinished(10000));
    QStringList stack;
    for (const QString &line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n')) {
        bool ok = false;
        const qulonglong id = line.trimmed().section(u' ', 0, 0).toULongLong(&ok, 16);
        if (ok)
            stack << QString::number(id);
    }
    ASSERT_TRUE(stack.contains(wizard) && stack.contains(main)) << stack.join(u' ').toStdString();
    EXPECT_GT(stack.indexOf(wizard), stack.indexOf(main)) << stack.join(u' ').toStdString();
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Status notice 15")))
        << run.LogText().right(3000).toStdString();

    int presses = 0;
    while (presses < 12 && !run.LogText().contains(QStringLiteral("First-start wizard finished"))) {
        Xdotool(
            {QStringLiteral("key"), QStringLiteral("--window"), wizard, QStringLiteral("Return")});
        ++presses;
        QThread::msleep(400);
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("First-start wizard finished"), 5000))
        << run.LogText().right(3000).toStdString();
    EXPECT_EQ(presses, 7);
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QFile config(run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(config.readAll())
                    .contains(QStringLiteral("<FirstStartHint>0</FirstStartHint>")));
}
