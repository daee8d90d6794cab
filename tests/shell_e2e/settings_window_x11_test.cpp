// The settings window of a new user's program on the real display: the tray
// menu's "Settings" opens it on the features page, "Start with the desktop"
// writes and removes the desktop's autostart entry, and a second opening
// shows the page the window was closed on; every page is pictured; a setting
// changed through the command socket tells so in a notice whose click opens
// the settings where that setting is; a tray pop-up hotkey chosen there works
// after OK and after a restart.
#include "e2e/e2e_xdotool.h"
#include "platform/ipc/instance_channel.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "support/program_run.h"
#include "support/screen_grab.h"
#include "support/tray_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx::test;

namespace
{

void Key(Display *D, std::initializer_list<KeySym> Syms)
{
    for (KeySym s : Syms)
        XTestFakeKeyEvent(D, XKeysymToKeycode(D, s), True, 0);
    for (auto it = std::rbegin(Syms); it != std::rend(Syms); ++it)
        XTestFakeKeyEvent(D, XKeysymToKeycode(D, *it), False, 0);
    XFlush(D);
    QThread::msleep(100);
}

void ClickAt(Display *D, int X, int Y, unsigned Button)
{
    XTestFakeMotionEvent(D, -1, X, Y, 0);
    XFlush(D);
    QThread::msleep(50);
    XTestFakeButtonEvent(D, Button, True, 0);
    XTestFakeButtonEvent(D, Button, False, 0);
    XFlush(D);
}

class SettingsWindowOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTray.Valid());
        if (fWithNotices) {
            // A session bus of the test's own with a notification service.
            fBus = std::make_unique<TPrivateSessionBus>();
            ASSERT_FALSE(fBus->Address().isEmpty());
            fNotices = std::make_unique<TFakeNotifications>(fBus->Address());
            ASSERT_TRUE(fNotices->Valid());
        }
        fRun.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                          fBus ? fBus->Address() : QStringLiteral("disabled:"));
        ASSERT_TRUE(fRun.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(fRun.WaitLog(QStringLiteral("First ready")));
        fDpy = XOpenDisplay(nullptr);
        ASSERT_NE(fDpy, nullptr);
        fShots = qEnvironmentVariable("BVX_SHOTS", fRun.Folder(QStringLiteral("shots")));
        QDir().mkpath(fShots);
    }
    void TearDown() override
    {
        if (fRun.Running())
            fRun.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")});
        fRun.Process().waitForFinished(10000);
        fRun.Stop();
        if (fDpy)
            XCloseDisplay(fDpy);
    }
    bool Wait(const std::function<bool()> &Cond, int Ms = 30000)
    {
        return WaitFor(
                   [&] {
                       QCoreApplication::processEvents();
                       return !fRun.Running() || Cond();
                   },
                   Ms) &&
               Cond();
    }
    int Count(const QString &Text) const { return int(fRun.LogText().count(Text)); }
    QString LastPage() const
    {
        const QString log = fRun.LogText();
        const qsizetype at = log.lastIndexOf(QStringLiteral("Settings page: "));
        return at < 0 ? QString()
                      : log.mid(at + 15).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    }
    // The tray menu's next to last entry, "Settings"; true once the window shows.
    bool OpenFromTray()
    {
        const int before = Count(QStringLiteral("Settings page: "));
        int x = 0, y = 0;
        if (!Wait([&] { return fTray.IconCenter(x, y); }, 10000))
            return false;
        const int menus = Count(QStringLiteral("Tray menu shown"));
        ClickAt(fDpy, x, y, 3);
        if (!Wait([&] { return Count(QStringLiteral("Tray menu shown")) > menus; }, 10000))
            return false;
        QThread::msleep(300);
        Key(fDpy, {XK_Up});
        Key(fDpy, {XK_Up});
        Key(fDpy, {XK_Return});
        if (!Wait([&] { return Count(QStringLiteral("Settings page: ")) > before; }, 30000))
            return false;
        // The window takes the keys.
        QString window;
        Wait(
            [&] {
                window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Settings")})
                             .section(u'\n', 0, 0);
                return !window.isEmpty();
            },
            10000);
        if (window.isEmpty())
            return false;
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
        return true;
    }
    void Shot(const QString &Name) { GrabRootWindow(fDpy).save(fShots + u'/' + Name); }
    // The shown settings window's id and place on the screen.
    QString SettingsWindow(QRect *Place = nullptr) const
    {
        const QString window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Settings")})
                                   .section(u'\n', 0, 0);
        if (Place && !window.isEmpty()) {
            const QString geometry =
                Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
            QMap<QString, int> v;
            for (const QString &line : geometry.split(u'\n', Qt::SkipEmptyParts))
                v.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
            *Place = QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")),
                           v.value(QStringLiteral("WIDTH")), v.value(QStringLiteral("HEIGHT")));
        }
        return window;
    }

    bool fWithNotices = false;
    std::unique_ptr<TPrivateSessionBus> fBus;
    std::unique_ptr<TFakeNotifications> fNotices;
    TTrayHost fTray;
    TProgramRun fRun;
    Display *fDpy = nullptr;
    QString fShots;
};

// The same program with a notification service on its session bus.
class SettingsWindowWithNotices : public SettingsWindowOnDisplay
{
protected:
    void SetUp() override
    {
        fWithNotices = true;
        SettingsWindowOnDisplay::SetUp();
    }
};

} // namespace

TEST_F(SettingsWindowOnDisplay, StartWithTheDesktopAndTheLastPage)
{
    const QString entry =
        fRun.Folder(QStringLiteral("XDG_CONFIG_HOME/autostart/brevantix.desktop"));
    ASSERT_FALSE(QFile::exists(entry));
    ASSERT_TRUE(OpenFromTray()) << fRun.LogText().right(3000).toStdString();
    EXPECT_EQ(LastPage(), QStringLiteral("FeaturesTab"));
    EXPECT_EQ(Count(QStringLiteral("Creating settings window...")), 1);
    Shot(QStringLiteral("settings_features.png"));
    // Alt+D ticks "Start with the desktop": the entry is there at once.
    Key(fDpy, {XK_Alt_L, XK_d});
    ASSERT_TRUE(Wait([&] { return QFile::exists(entry); }, 10000));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=\"")) << entry.toStdString();
    f.close();
    // OK: Return goes to the window's default button.
    Key(fDpy, {XK_Return});
    ASSERT_TRUE(Wait(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Settings")})
                .trimmed()
                .isEmpty();
        },
        10000));
    // The second opening makes no window and unticking removes the entry.
    ASSERT_TRUE(OpenFromTray());
    EXPECT_EQ(Count(QStringLiteral("Creating settings window...")), 1);
    EXPECT_EQ(LastPage(), QStringLiteral("FeaturesTab"));
    Key(fDpy, {XK_Alt_L, XK_d});
    ASSERT_TRUE(Wait([&] { return !QFile::exists(entry); }, 10000));
    Shot(QStringLiteral("settings_features_unticked.png"));
    Key(fDpy, {XK_Escape});
}

TEST_F(SettingsWindowOnDisplay, EveryPageOfTheTreeIsShownAndPictured)
{
    ASSERT_TRUE(OpenFromTray()) << fRun.LogText().right(3000).toStdString();
    QRect place;
    ASSERT_FALSE(SettingsWindow(&place).isEmpty());
    ASSERT_TRUE(place.isValid());
    // A click on the tree's first node (the features), then down the tree.
    const int before = Count(QStringLiteral("Settings page: "));
    ClickAt(fDpy, place.x() + 40, place.y() + 14, 1);
    Wait([&] { return Count(QStringLiteral("Settings page: ")) > before; }, 3000);
    QStringList seen;
    for (int step = 0; step < 30; ++step) {
        const QString page = LastPage();
        if (seen.contains(page))
            break;
        seen << page;
        QThread::msleep(400); // painted
        Shot(QStringLiteral("settings_page_%1.png").arg(page));
        const int shown = Count(QStringLiteral("Settings page: "));
        Key(fDpy, {XK_Down});
        if (!Wait([&] { return Count(QStringLiteral("Settings page: ")) > shown; }, 3000))
            break;
    }
    // The pages of a new user's tree, in its order, each once.
    for (const char *page :
         {"FeaturesTab", "HotkeysTab", "DialogsTab", "SoundsTab", "SyncTab", "NetworkTab",
          "PopupTab", "PopupColorsTab", "PopupHotkeysTab", "QuickSearchTab", "AutolearnExpertTab",
          "ExpertTab", "ExpertOutputTab", "DelaysTab", "ExpertMiscTab", "AITextTab", "AIPresetsTab",
          "AICustomTab", "TranslateTab", "TransIgnoreTab", "GlossariesTab"})
        EXPECT_TRUE(seen.contains(QLatin1String(page))) << page << ": " << seen.join(u' ').toStdString();
    EXPECT_EQ(seen.removeDuplicates(), 0);
    Key(fDpy, {XK_Escape});
}

TEST_F(SettingsWindowWithNotices, ASettingChangedThroughTheCommandSocketLeadsToItsPage)
{
    const QString socket = fRun.Folder(QStringLiteral("XDG_RUNTIME_DIR/brevantix/mainwnd"));
    // A same-user program changes the key delay (a number).
    ASSERT_TRUE(bvx::SendCopyDataTo(socket, 9, QStringLiteral("setsetting:Expert,KeyDelay,25,1")));
    quint32 notice = 0;
    ASSERT_TRUE(Wait(
        [&] {
            for (const TFakeNotifications::TNotice &n : fNotices->Notices())
                if (n.Body.contains(QStringLiteral("Click here")))
                    notice = n.Id;
            return notice != 0;
        },
        15000))
        << fRun.LogText().right(3000).toStdString();
    // Written to the settings file at once.
    QFile config(fRun.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly)) << config.fileName().toStdString();
    EXPECT_TRUE(config.readAll().contains("<KeyDelay>25</KeyDelay>"));
    config.close();
    // Its click opens the settings on the delays.
    fNotices->Click(notice);
    ASSERT_TRUE(Wait([&] { return Count(QStringLiteral("Settings page: ")) > 0; }, 30000))
        << fRun.LogText().right(3000).toStdString();
    EXPECT_TRUE(fRun.LogText().contains(QStringLiteral("OpenSettings: 34, -1")));
    EXPECT_EQ(LastPage(), QStringLiteral("DelaysTab"));
    QThread::msleep(2000); // the page and its balloon painted
    Shot(QStringLiteral("settings_delays_balloon.png"));
    const QString window = SettingsWindow();
    ASSERT_FALSE(window.isEmpty());
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(200);
    Key(fDpy, {XK_Escape});
}

TEST_F(SettingsWindowOnDisplay, ATrayPopupHotkeyChosenWorksAfterOkAndAfterARestart)
{
    const auto pressHotkey = [&] {
        const int before = Count(QStringLiteral("ShowTrayPopup"));
        Key(fDpy, {XK_Control_L, XK_Alt_L, XK_space});
        const bool shown = Wait([&] { return Count(QStringLiteral("ShowTrayPopup")) > before; }, 5000);
        QThread::msleep(300);
        Key(fDpy, {XK_Escape});
        QThread::msleep(300);
        return shown;
    };
    // A new user's tray pop-up key is Alt+Space: Ctrl+Alt+Space does nothing.
    EXPECT_FALSE(pressHotkey());
    ASSERT_TRUE(OpenFromTray()) << fRun.LogText().right(3000).toStdString();
    QRect place;
    ASSERT_FALSE(SettingsWindow(&place).isEmpty());
    // The tree's first node, then the hotkeys below it.
    ClickAt(fDpy, place.x() + 40, place.y() + 14, 1);
    QThread::msleep(300);
    Key(fDpy, {XK_Down});
    ASSERT_TRUE(Wait([&] { return LastPage() == QStringLiteral("HotkeysTab"); }, 5000));
    QThread::msleep(400);
    // The Ctrl button of the tray pop-up's row added to Alt+Space.
    ClickAt(fDpy, place.x() + 464, place.y() + 177, 1);
    QThread::msleep(400);
    Shot(QStringLiteral("settings_tray_hotkey.png"));
    // OK clicked: a key now would go to the focused hotkey field.
    ClickAt(fDpy, place.x() + 553, place.y() + 431, 1);
    ASSERT_TRUE(Wait([&] { return SettingsWindow().isEmpty(); }, 10000));
    QThread::msleep(300);
    // At once, without a restart.
    EXPECT_TRUE(pressHotkey()) << fRun.LogText().right(2000).toStdString();
    // And after Exit and a new start.
    fRun.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")});
    ASSERT_TRUE(fRun.Process().waitForFinished(20000));
    // The log read from here on is the new run's.
    QDir logs(fRun.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
    ASSERT_TRUE(fRun.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(fRun.WaitLog(QStringLiteral("Hook Ready")));
    QThread::msleep(300);
    EXPECT_TRUE(pressHotkey()) << fRun.LogText().right(3000).toStdString();
}

TEST_F(SettingsWindowOnDisplay, AnAPIKeyTypedOnTheAITextPageIsCheckedAndKeptInTheSecretStore)
{
    // An OpenAI-style key of the length the engine takes.
    const QString key = QStringLiteral("sk-") + QString(48, u'k');
    ASSERT_TRUE(OpenFromTray()) << fRun.LogText().right(3000).toStdString();
    QRect place;
    ASSERT_FALSE(SettingsWindow(&place).isEmpty());
    ClickAt(fDpy, place.x() + 40, place.y() + 14, 1);
    QThread::msleep(300);
    for (int step = 0; step < 10 && LastPage() != QStringLiteral("AITextTab"); ++step) {
        Key(fDpy, {XK_Down});
        QThread::msleep(300);
    }
    ASSERT_EQ(LastPage(), QStringLiteral("AITextTab"));
    QThread::msleep(400);
    // The key field, below the engine's combo.
    ClickAt(fDpy, place.x() + 400, place.y() + 147, 1);
    QThread::msleep(300);
    const int checks = Count(QStringLiteral("AI connection check ended: text"));
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), key});
    // The check runs beside the window and ends (here without a service to reach).
    ASSERT_TRUE(Wait([&] { return Count(QStringLiteral("AI connection check ended: text")) > checks; }, 60000))
        << fRun.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("settings_ai_text_key.png"));
    ClickAt(fDpy, place.x() + 553, place.y() + 431, 1);
    ASSERT_TRUE(Wait([&] { return SettingsWindow().isEmpty(); }, 10000));
    QThread::msleep(500);

    // Neither the settings file nor the log holds the key in clear.
    const QString config = fRun.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    ASSERT_TRUE(Wait([&] { return QFileInfo::exists(config); }, 10000));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(key.toLatin1()));
    EXPECT_FALSE(fRun.LogText().contains(key));

    // After Exit and a new start the page has the key again and checks it.
    fRun.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")});
    ASSERT_TRUE(fRun.Process().waitForFinished(20000));
    QDir logs(fRun.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
    ASSERT_TRUE(fRun.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(fRun.WaitLog(QStringLiteral("First ready")));
    ASSERT_TRUE(OpenFromTray()) << fRun.LogText().right(3000).toStdString();
    ASSERT_FALSE(SettingsWindow(&place).isEmpty());
    for (int step = 0; step < 10 && LastPage() != QStringLiteral("AITextTab"); ++step) {
        Key(fDpy, {XK_Down});
        QThread::msleep(300);
    }
    EXPECT_TRUE(Wait([&] { return Count(QStringLiteral("AI connection check: text")) > 0; }, 20000))
        << fRun.LogText().right(3000).toStdString();
    EXPECT_FALSE(fRun.LogText().contains(key));
    Key(fDpy, {XK_Escape});
}
