// A new user's phrase that ran and was then put into the trash runs no more
// through the routes that remember it: the last-used list of the tray pop-up
// no longer offers it, nor does the tray icon's menu offer to repeat it as
// the last output.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"
#include "support/tray_host.h"
#include "tools/text_target_client.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The last log line that starts with Head.
QString LastLine(const TProgramRun &Run, const QString &Head)
{
    const QString log = Run.LogText();
    const qsizetype at = log.lastIndexOf(Head);
    return at < 0 ? QString() : log.mid(at, log.indexOf(u'\n', at) - at);
}

// Opens the tray pop-up (Alt+Space, pressed again while the hook may not
// have it yet) and returns its log line; Escape closes it again.
QString TrayPopupLine(const TProgramRun &Run)
{
    const auto lines = [&] { return Run.LogText().count(QStringLiteral("Tray pop-up: ")); };
    const qsizetype before = lines();
    for (int attempt = 0; attempt < 5 && lines() == before; ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+space")});
        WaitFor([&] { return lines() > before; }, 3000);
    }
    const QString line =
        lines() > before ? LastLine(Run, QStringLiteral("Tray pop-up: ")) : QString();
    QThread::msleep(400);
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QThread::msleep(300);
    return line;
}

} // namespace

TEST(TrashedPhrasesOnDisplay, APhraseInTheTrashRunsNeitherFromTheLastUsedListNorAgain)
{
    TTrayHost tray;
    ASSERT_TRUE(tray.Valid());
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
        AddSavedPhrase(f, QStringLiteral("qgr"), QStringLiteral("Kind greetings"));
    }));
    ClearLogs(run);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Hook Ready"), 30000)) << run.LogText().toStdString();

    // The phrase runs once: the last-used list links to it.
    ASSERT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qgr "),
                             QStringLiteral("Kind greetings ")))
        << run.LogText().right(3000).toStdString();
    QString line;
    ASSERT_TRUE(WaitFor(
        [&] {
            line = TrayPopupLine(run);
            return line.contains(QStringLiteral("(qgr)"));
        },
        20000))
        << line.toStdString();

    // The tray icon's menu offers to repeat it.
    int x = 0, y = 0;
    ASSERT_TRUE(WaitFor([&] { return tray.IconCenter(x, y); }, 10000));
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const auto menuLine = [&] {
        const qsizetype before = run.LogText().count(QStringLiteral("Tray menu: "));
        XTestFakeMotionEvent(dpy, -1, x, y, 0);
        XFlush(dpy);
        QThread::msleep(100);
        XTestFakeButtonEvent(dpy, 3, True, 0);
        XTestFakeButtonEvent(dpy, 3, False, 0);
        XFlush(dpy);
        WaitFor([&] { return run.LogText().count(QStringLiteral("Tray menu: ")) > before; }, 10000);
        const QString shown = LastLine(run, QStringLiteral("Tray menu: "));
        QThread::msleep(400);
        SaveScreen(QStringLiteral("brevantix_trashed_tray_menu.png"));
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), True, 0);
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), False, 0);
        XFlush(dpy);
        QThread::msleep(300);
        return shown;
    };
    EXPECT_TRUE(menuLine().contains(QStringLiteral("Repeat last output")));

    // Into the trash with the window's Delete.
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    // The program window by its caption: the tray icon is a window of the program too.
    const QString window = ProgramWindowNamed(run, QStringLiteral("Brevantix v"));
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(SwitchToTwoTrees(run, window)) << run.LogText().right(3000).toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/qgr (1)"), 10000))
        << run.LogText().right(3000).toStdString();
    PressKeys(window, {"Delete"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << run.LogText().right(3000).toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    const TActivationSeen seen(run, target.Window());
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    ASSERT_TRUE(seen.Wait()) << run.LogText().right(3000).toStdString();

    // The last-used list of the tray pop-up: no entry for it.
    line = TrayPopupLine(run);
    ASSERT_FALSE(line.isEmpty()) << run.LogText().right(3000).toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("qgr"))) << line.toStdString();
    SaveScreen(QStringLiteral("brevantix_trashed_last_used.png"));

    // The tray icon's menu no longer offers to repeat it.
    const QString menu = menuLine();
    XCloseDisplay(dpy);
    ASSERT_FALSE(menu.isEmpty()) << run.LogText().right(3000).toStdString();
    EXPECT_FALSE(menu.contains(QStringLiteral("Repeat last output"))) << menu.toStdString();
    EXPECT_EQ(target.Line(), QString());
}
