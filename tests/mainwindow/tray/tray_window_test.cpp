// The main window's tray icon, balloons and status-bar notices as the user
// meets them: the real window offscreen, its icon's mouse events, the
// notification service on a private bus, the status bar's widgets.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "settings/settings.h"
#include <QDirIterator>
#include "mainwindow/frame/window_language.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "database/any_db_data.h"
#include "database/db_connection.h"
#include "editors/phrase_frame.h"
#include "expansion/keybd.h"
#include "expansion/recording_injection.h"
#include "foundation/hotkey_codes.h"
#include "foundation/system_versions.h"
#include "integrations/update_check.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/sync_act_dialog.h"
#include "mainwindow/files/sync_log_dialog.h"
#include "mainwindow/files/sync_users_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/tray/tray_state.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/x11/virtual_keys.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"
#include "support/fake_notifications.h"
#include "support/private_bus.h"
#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/session_notification.h"
#include "ui/tray_icon.h"
#include "ui/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Runs one real main window per test on a home folder of its own. SetUp prepares the folder and
// starts the window, the test drives the window through fWnd, and TearDown takes it down. A test
// that needs a restart calls fWnd.reset() and then Start(): the home is untouched by this, so the
// second window reads what the first one wrote. Pointers to files, nodes or widgets taken before
// such a restart belong to the old window and have to be fetched again.
class TrayWindow : public ::testing::Test
{
protected:
    // Commands here open the settings window; it closes as by Cancel.
    test::TSettingsWindowCancels fSettingsCancels;
    // A fatal failure in here makes gtest skip the test body, so the tests can rely on fWnd and
    // its tray icon being there without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // The log is shared by everything that runs in this process. Its length is taken before
        // Start(), so OwnLog() leaves out the lines of earlier tests but holds the lines of this
        // window's own start, such as "First ready".
        fLogStart = Log.LogStrings().size();
        Start();
    }
    // A window of this home, as at a start of the program.
    void Start()
    {
        // make_unique builds the new window before the assignment destroys the old one. Two
        // windows would then exist at once on the same home, which is why a test that restarts
        // calls fWnd.reset() first.
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options(fArgs));
        // The three hooks are set before FormCreate, so nothing the start does can bring up a real
        // question, message or browser. Questions are answered with yes, messages and addresses
        // are dropped; a test that wants to see them puts its own function in place.
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->OpenUrl = [](const QString &) {};
        // The order is that of a program start: create, then report the window as ready, then one
        // turn of the event loop for whatever the two have queued. Tests look at the window after
        // that turn.
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        QCoreApplication::processEvents();
        // ASSERT leaves just this function. In SetUp that is enough, as gtest then skips the test;
        // a test that calls Start() itself is marked as failed here but carries on with its next
        // line.
        ASSERT_NE(fWnd->Tray().TrayIcon(), nullptr);
    }
    // The window is destroyed while the log is still active, so what it writes on its way out is
    // still taken. Its home folder goes later, with the fixture's members.
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    // The stored times of the phrase database have whole seconds: a sync run
    // sends again what changed in the second its last run ended, and takes no
    // incoming copy of the same second as the one here. What the trees hold
    // is saved (as a run saves it first), and whatever is stamped after this
    // returns is of a later second than every change made before.
    static void SaveAndWaitForTheNextSecond(TQozFile *File)
    {
        // A failed ASSERT in a helper returns from the helper alone. Callers therefore wrap the
        // call in ASSERT_NO_FATAL_FAILURE, which ends the test as well.
        ASSERT_TRUE(File->SaveFile());
        // Saved at 12:00:07.9, now is 12:00:07 and the wait ends at 12:00:08.0; saved at
        // 12:00:07.1 it takes 0.9 seconds. The wait is thus at most about one second, and the 5000
        // ms are a generous limit.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > now, 5000);
    }
    // This window's log lines.
    QString OwnLog() const { return Log.LogStrings().mid(fLogStart).join(QLatin1Char(10)); }
    // Looked up by object name at each call instead of being kept, since the status bar puts up
    // and takes down widgets as its notices change. Most callers read the label's text directly,
    // so it has to exist at that moment.
    QLabel *StatusLabel() const { return fWnd->statusBar()->findChild<QLabel *>(QStringLiteral("StatusText")); }
    template <class W> W *Bar(const char *Name) const
    {
        // Null means that the bar has no such widget now, and many tests check for just that. A
        // pointer kept from an earlier call must not be used after the notice or the focus has
        // changed, because the widget may be gone by then.
        return fWnd->statusBar()->findChild<W *>(QLatin1String(Name));
    }
    // A left click on the icon: the press, then its timer.
    void Click(uint8_t Modifiers = 0)
    {
        // The modifiers are written into the expansion road's state, where the tray reads them:
        // 0x08 is Ctrl and 0x0a is Ctrl with Shift. They stay there after the call, but the next
        // Click() sets them anew, to none by default.
        fWnd->Expansion().Road().ModifierState = Modifiers;
        // Only the press is sent. If it is an ordinary click it starts TrayMouseTimer; tests that
        // want the pop-up then call TrayIconMouseTimerTimer() themselves in place of waiting for
        // the timer to run out.
        fWnd->Tray().TrayIconMouseDown(TMouseButton::Left);
    }
    // Declared before fWnd, so the folder outlives the window that keeps its files there. It also
    // lasts over a restart within one test.
    test::TWindowHome fHome;
    QStringList fArgs; // the command line of the next Start
    // Index of the first line in the shared log that belongs to this test. It is not moved by a
    // restart, so counts in OwnLog() run over all windows of the test and are compared as
    // differences.
    qsizetype fLogStart = 0;
    // Null between fWnd.reset() and the next Start(); in that gap a test may put files into the
    // home that the program reads at its start.
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

// The first dictionary follows the interface language before the system's.
TEST(SpellingDictionary, TheInterfaceLanguageChoosesTheFirstDictionary)
{
    // en_GB stands before en_US in the list. The English cases, which expect en_US, thus also show
    // that the choice does not simply fall on the first entry of the language.
    const QStringList dicts = {QStringLiteral("de_BE"), QStringLiteral("de_DE"), QStringLiteral("en_GB"),
                               QStringLiteral("en_US"), QStringLiteral("fr_FR")};
    // The system's locale in the first cases points to another dictionary than the expected one,
    // or to none ("C"), so a pass cannot come from the system's. The language ids 9 and 0x409 both
    // lead to en_US; 0x409 has 9 in its low ten bits.
    const struct {
        int LanguageId;
        const char *System;
        const char *Dict;
    } cases[] = {
        {9, "de_BE", "en_US"}, {7, "en_US", "de_DE"}, {12, "C", "fr_FR"}, {0x409, "de_DE", "en_US"},
        // A language without a known locale leaves the system's.
        {99, "de_BE", "de_BE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.LanguageId);
        QStringList languages;
        // An id without a locale adds nothing, which leaves the system's as the first wish. With
        // 99 the list is just {"de_BE"} and the result is the first entry of dicts; with 7 it is
        // the German locale followed by "en_US", and German wins.
        if (const QString own = LanguageLocaleOfId(c.LanguageId); !own.isEmpty())
            languages << own;
        languages << QLatin1String(c.System);
        // value() gives an empty string for an index outside the list, so a search that finds
        // nothing shows up as a failed comparison and not as a crash.
        EXPECT_EQ(dicts.value(DefaultDictionaryIndex(dicts, languages)), QLatin1String(c.Dict));
    }
}

// SetUp has already run the first refresh, so "First ready" must be in the log once when the test
// begins. The rest walks the icon through its images, undoing each state before the next, so that
// an image can come from one state alone.
TEST_F(TrayWindow, TheFirstRefreshThatIsNotBusyPostsTheFirstReadyOnce)
{
    EXPECT_TRUE(fWnd->Tray().EverythingLoaded());
    EXPECT_EQ(OwnLog().count(QStringLiteral("First ready")), 1);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiNormal);
    // A second refresh with an event turn after it: a notice that is queued and not written at
    // once would be in the log by the time it is counted again.
    fWnd->Tray().UpdateTrayIcon();
    QCoreApplication::processEvents();
    EXPECT_EQ(OwnLog().count(QStringLiteral("First ready")), 1);
    // Typing detection off shows the switched-off image, a long change the busy one.
    fWnd->SetTempDisabled(true);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiDisabled);
    fWnd->SetTempDisabled(false);
    fWnd->EnableProgram(false);
    // Busy is checked after typing detection has been switched on again, so the image cannot be
    // the leftover of the switched-off state, and tiDisabled is not in competition with it.
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiBusy);
    fWnd->EnableProgram(true);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiNormal);
    // A paste shows from its first count to its last.
    fWnd->Expansion().Road().PasteCount = 0;
    // The count goes through SetPasteCount, and the icon is expected to follow without a call of
    // UpdateTrayIcon: 0 to 1 shows the pasting image, 1 to 0 the normal one.
    fWnd->Expansion().SetPasteCount(1);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiPasting);
    fWnd->Expansion().SetPasteCount(0);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->IconIndex(), tiNormal);
}

// Plays the left button in all its roles: double click, single click with the window open, click
// during a paste, and click with Ctrl. Whether TrayMouseTimer runs afterwards tells if the click
// was used up at once or waits to become a pop-up.
TEST_F(TrayWindow, ClicksOnTheIcon)
{
    // A double click opens the window and drops the pending single click.
    Click();
    EXPECT_TRUE(fWnd->Tray().TrayMouseTimer().isActive());
    // The icon gets its mouse messages as the lParam of WM_TRAYICON. The first press of a double
    // click has already started the timer; were it left running, the pop-up would open on top of
    // the window.
    fWnd->Tray().TrayIcon()->WindowProc(WM_TRAYICON, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(fWnd->Tray().TrayMouseTimer().isActive());
    EXPECT_TRUE(fWnd->isVisible());
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    // With the window open the single click shows no pop-up.
    Click();
    // Calls the timer's handler directly, as if the time were up. With the window visible it must
    // do nothing.
    fWnd->Tray().TrayIconMouseTimerTimer();
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    // The checks further down expect a hidden window, and the one after the blocked double click
    // would be worthless with the window still open from here.
    fWnd->hide();

    // During a paste a click only cancels it.
    fWnd->Expansion().Road().PasteCount = 1;
    fWnd->Expansion().Road().PasteCanceled = false;
    // Ctrl and Shift are held on purpose. Without a paste this click would repeat the last
    // execution; with one running the cancelling comes first, and the timer is not started either.
    Click(0x0a);
    EXPECT_TRUE(fWnd->Expansion().Road().PasteCanceled);
    EXPECT_FALSE(fWnd->Tray().TrayMouseTimer().isActive());
    fWnd->Expansion().Road().PasteCount = 0;
    // With no paste running a cancel request leaves nothing behind that
    // would stop the next paste.
    const struct {
        // A request counts only while a paste runs. {0, true} leaves the flag false, {1, true} and
        // {2, true} set it, and a request of false clears nothing that was not set.
        uint32_t pasting;
        bool value, canceled;
    } requests[] = {{0, true, false}, {1, true, true}, {1, false, false}, {0, false, false}, {2, true, true}};
    // The notices are ordinary balloons, so the switch has to be on for their text to reach the
    // icon.
    fWnd->Tray().SetDoBubbles(true);
    for (const auto &r : requests) {
        SCOPED_TRACE(testing::Message() << r.pasting << " " << r.value);
        fWnd->Expansion().Road().PasteCanceled = false;
        fWnd->Expansion().Road().PasteCount = r.pasting;
        // The hint is emptied before each request, so a text found afterwards was written by this
        // request and not by the one before.
        fWnd->Tray().TrayIcon()->SetBalloonHint(QString());
        fWnd->Sink().SetPasteCanceled(r.value);
        EXPECT_EQ(fWnd->Expansion().Road().PasteCanceled, r.canceled);
        // A cancelled paste is announced once, in the notice of its own text.
        EXPECT_EQ(fWnd->Tray().TrayIcon()->BalloonHint(),
                  r.canceled ? QStringLiteral("The paste was canceled.") : QString());
        if (r.canceled) {
            // The same request once more while the flag is already set: the hint stays empty, so a
            // user who keeps clicking during a long paste gets one notice and not a row of them.
            fWnd->Tray().TrayIcon()->SetBalloonHint(QString());
            fWnd->Sink().SetPasteCanceled(true);
            EXPECT_EQ(fWnd->Tray().TrayIcon()->BalloonHint(), QString()) << "a second cancel says nothing";
        }
    }
    // Left as they were found, because a count other than 0 would turn the Ctrl click that follows
    // into a cancel.
    fWnd->Expansion().Road().PasteCount = 0;
    fWnd->Expansion().Road().PasteCanceled = false;

    // Ctrl switches typing detection; while temporarily disabled nothing happens.
    Click(0x08);
    EXPECT_FALSE(fWnd->Tray().TrayMouseTimer().isActive());
    fWnd->EnableProgram(false);
    // While the program is disabled the icon has no right-click menu at all, and
    // EnableProgram(true) gives it back. The double click in between must not open the window.
    EXPECT_EQ(fWnd->Tray().TrayIcon()->PopupMenu(), nullptr);
    fWnd->Tray().TrayIcon()->WindowProc(WM_TRAYICON, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(fWnd->isVisible());
    fWnd->EnableProgram(true);
    EXPECT_EQ(fWnd->Tray().TrayIcon()->PopupMenu(), fWnd->Tray().TrayRightPopup());
    // A second Ctrl click takes back the switch made by the first.
    Click(0x08);
}

// The road remembers the node of the last execution in BalloonPhrase, and Ctrl+Shift posts that
// node again. The test sets the field by hand instead of typing an abbreviation, clicks, then
// deletes the node and clicks once more.
TEST_F(TrayWindow, CtrlShiftRepeatsTheLastExecutionInTheTargetUntilItsNodeGoes)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *phrase = static_cast<TQozData *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("again"), QStringLiteral("text"), false));
    ASSERT_NE(phrase, nullptr);
    TTypedRoad &road = fWnd->Expansion().Road();
    road.BalloonPhrase = phrase;
    // Any value other than -1 would do: the click is expected to put the position back to -1,
    // which could not be seen if it stood there already.
    phrase->fLastExecPos = 4;
    // The posts are compared by their number before and after, so entries from the window's start
    // do not matter.
    const size_t posted = road.Posted.size();
    Click(0x0a);
    ASSERT_EQ(road.Posted.size(), posted + 1);
    EXPECT_EQ(road.Posted.back().Node, phrase);
    EXPECT_EQ(phrase->fLastExecPos, -1);
    EXPECT_FALSE(fWnd->Tray().TrayMouseTimer().isActive());
    // The node goes: nothing is left to repeat, the click waits for the pop-up.
    road.Posted.clear();
    // The road holds a bare pointer to the node. Deleting the phrase must clear it, or the next
    // click would post a node that is no longer in the tree.
    file->DeleteChild(phrase);
    EXPECT_EQ(road.BalloonPhrase, nullptr);
    Click(0x0a);
    EXPECT_TRUE(road.Posted.empty());
    EXPECT_TRUE(fWnd->Tray().TrayMouseTimer().isActive());
}

// The menu's default action is the opening of the window until an update waits; then the update's
// entry takes that place. UpdateTrayMenu() is called by hand after each change, as the opening of
// the menu does not take place here.
TEST_F(TrayWindow, TheTrayMenuOffersAWaitingUpdateFirst)
{
    QMenu *menu = fWnd->Tray().TrayRightPopup();
    ASSERT_NE(menu, nullptr);
    fWnd->Tray().UpdateTrayMenu();
    EXPECT_EQ(menu->defaultAction(), fWnd->NamedAction(QStringLiteral("OpenMainWndMenu")));
    fWnd->SetUpdateState(true, true);
    fWnd->Tray().UpdateTrayMenu();
    QAction *pending = fWnd->NamedAction(QStringLiteral("UpdatePendingItem"));
    EXPECT_TRUE(pending->isVisible());
    EXPECT_EQ(menu->defaultAction(), pending);
    // The administration entry is expected to stay hidden although the update entry next to it has
    // come up.
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("AdminItem"))->isVisible());
    // Its first entry opens the program window.
    fWnd->NamedAction(QStringLiteral("OpenMainWndMenu"))->trigger();
    EXPECT_TRUE(fWnd->isVisible());
}

// Follows the balloons to a notification service on a bus of the test's own, so the desktop's real
// service is neither needed nor disturbed. The service keeps two lists, the notices received and
// the ids closed, and the test reads its results from there.
TEST_F(TrayWindow, BalloonsGoToTheNotificationServiceByName)
{
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    test::TFakeNotifications service(bus.Address());
    ASSERT_TRUE(service.Valid());
    // The connection has a name because Qt keeps connections in a table for the whole process. The
    // last line of the test takes it out again under the same name.
    fWnd->Tray().TrayIcon()->SetNotificationBus(
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("bvx-tray-test")));

    fWnd->Tray().ShowMacroNotification(QStringLiteral("Msg -title T -onclick {#x}"));
    fWnd->Tray().ShowMacroNotification(QStringLiteral("Second"));
    // Checked fatally, as the next line reads both entries by index.
    ASSERT_EQ(service.Notices().size(), 2);
    const auto first = service.Notices()[0], second = service.Notices()[1];
    EXPECT_EQ(first.Body, QStringLiteral("Msg"));
    EXPECT_EQ(first.Summary, QStringLiteral("T"));
    // Without a title the program's own name heads it.
    EXPECT_EQ(second.Summary, QApplication::applicationDisplayName());
    // Both sides of the comparison above would be empty if the application had no display name,
    // and the check would pass without proving a title.
    EXPECT_FALSE(second.Summary.isEmpty());
    // In the desktop notification protocol a ReplacesId of 0 asks for a new notification; any
    // other value replaces the one with that id. Two macro notifications without a name therefore
    // stand side by side.
    EXPECT_EQ(first.ReplacesId, 0u);
    EXPECT_NE(second.Id, first.Id);
    EXPECT_EQ(fWnd->Tray().NotificationCounter(), 2);
    // The click action belongs to the latest macro notification. The second one has no -onclick,
    // so the {#x} of the first is gone.
    EXPECT_EQ(fWnd->Expansion().MacroNotificationClick, QString());

    // The same name replaces its notification; closing by name closes that one.
    fWnd->Tray().ShowNotification(QStringLiteral("one"), QString(), 2000, QStringLiteral("N"));
    fWnd->Tray().ShowNotification(QStringLiteral("two"), QString(), 2000, QStringLiteral("N"));
    // The two macro notifications hold the places 0 and 1 in the list, so the two called "N" are
    // at 2 and 3.
    const auto n1 = service.Notices()[2], n2 = service.Notices()[3];
    EXPECT_EQ(n2.ReplacesId, n1.Id);
    fWnd->Tray().HideNotification(QStringLiteral("N"));
    ASSERT_EQ(service.Closed().size(), 1);
    // A replacement keeps the id of what it replaces, so closing "N" after both calls closes the
    // id that the first of them got.
    EXPECT_EQ(service.Closed().first(), n1.Id);

    // Balloons off: only a forced notice shows.
    fWnd->Tray().SetDoBubbles(false);
    const int count = service.Notices().size();
    // The last argument is the force: with the switch off, false sends nothing to the service and
    // true sends the notice all the same.
    fWnd->Tray().ShowBubble(QStringLiteral("quiet"), 0, false);
    EXPECT_EQ(service.Notices().size(), count);
    fWnd->Tray().ShowBubble(QStringLiteral("forced"), 0, true);
    EXPECT_EQ(service.Notices().size(), count + 1);

    // A pop-up list closes the notice shown without a name before it shows.
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    QList<TQozData *> choice;
    for (const char *name : {"One", "Two"})
        choice << test::AddItem(file, dtPhrase, name)->AsData();
    // Has to be forced, since the balloons are still switched off at this point.
    fWnd->Tray().ShowBubble(QStringLiteral("typed"), 0, true);
    const quint32 bubble = service.Notices().last().Id;
    const int closed = service.Closed().size();
    // Exactly one more id must be closed by this call, and it must be that of the bubble just
    // shown; the named notification from before was closed already.
    fWnd->Sink().PopupDataList(choice, 1, QStringLiteral("Notes"), QStringLiteral("editor"), 3);
    ASSERT_EQ(service.Closed().size(), closed + 1);
    EXPECT_EQ(service.Closed().last(), bubble);
    EXPECT_TRUE(fWnd->PopupCommands().CursorPopup()->IsVisible());
    fWnd->PopupCommands().CursorPopup()->HideMenu(hrUserClose);

    // A click on the first-start balloon (kind 7) opens the window.
    fWnd->Tray().SetDoBubbles(true);
    // Sent without force, which is why the switch had to be turned on again first.
    fWnd->Tray().ShowBubble(QStringLiteral("welcome"), 7, false);
    service.Click(service.Notices().last().Id);
    // The click travels over the bus and comes back to the window through the event loop, so the
    // result is waited for and not read at once.
    QTRY_VERIFY_WITH_TIMEOUT(fWnd->isVisible(), 5000);
    QDBusConnection::disconnectFromBus(QStringLiteral("bvx-tray-test"));
}

// Goes through the forms of a progress notice: with a cancel button, nested, as text alone, and
// with the window hidden. After each one the bar has to be back in mode 0, as the next form starts
// from there.
TEST_F(TrayWindow, ProgressNoticesShowTheirBarButtonAndText)
{
    fWnd->show();
    // The second argument asks for the button that cancels. The third sets the bar: 0 gives one
    // without an end, a positive number is its maximum, and -1 leaves the bar out.
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("Sorting <all>"), true, 0);
    auto *bar = Bar<QProgressBar>("ProgressBar");
    auto *close = Bar<QToolButton>("CloseNotifStatusBtn");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Qt shows a bar with minimum and maximum 0 as a moving one, which is right for work whose
    // length is not known.
    EXPECT_EQ(bar->maximum(), 0); // a marquee
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 1);
    // The label shows rich text. Without the escaping "<all>" would be read as a tag and vanish
    // from the notice.
    EXPECT_EQ(StatusLabel()->text(), QStringLiteral("Sorting &lt;all&gt;"));
    // Pictures go to the folder in BVX_SHOTS or, without it, into the test's home, where they
    // disappear with it. Whether the saving worked is not checked; the picture is for the eye.
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) + QStringLiteral("/progress.png"));
    // A notice of another kind does not replace the progress notice.
    fWnd->StatusBar().SetStatusBarHintMode(10);
    // Mode 10 was asked for and mode 1 is still there: work in progress keeps the line until it is
    // stopped or dismissed.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 1);
    // Cancelled from its button, which also dismisses the notice.
    close->click();
    EXPECT_TRUE(fWnd->StatusBar().ProgressCancelRequested);
    // The cancel flag is read straight after the click, the dismissal only after an event turn.
    // The bar may therefore take the button down later than in the button's own click handler.
    QCoreApplication::processEvents();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // The first stop ends nested ones.
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("outer"), false, 0);
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("inner"), false, 5);
    ASSERT_NE(Bar<QProgressBar>("ProgressBar"), nullptr);
    EXPECT_EQ(Bar<QProgressBar>("ProgressBar")->maximum(), 5);
    // The click above had set the flag. A start clears it, so a new piece of work is not taken as
    // cancelled because the one before was.
    EXPECT_FALSE(fWnd->StatusBar().ProgressCancelRequested);
    // One stop for two starts: the starts are not counted. Code that nests progress notices cannot
    // expect the outer one to come back after the inner has stopped.
    fWnd->StatusBar().StopWaitProgress();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    EXPECT_EQ(Bar<QProgressBar>("ProgressBar"), nullptr);
    EXPECT_FALSE(fWnd->StatusBar().WaitWindowStarted);

    // Text only: no bar, 7 pixels from the left.
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("Counting"), false, -1);
    EXPECT_EQ(StatusLabel()->text(), QStringLiteral("Counting"));
    EXPECT_EQ(StatusLabel()->contentsMargins().left(), 7);
    auto *b = Bar<QProgressBar>("ProgressBar");
    EXPECT_TRUE(!b || !b->isVisible());
    // Its end brings the commands up to date again.
    // (the refresh of the command states logs what it found).
    const auto refreshes = [] { return Log.LogStrings().filter(QStringLiteral("Menu states: ")).size(); };
    // The log line of the refresh is used as its trace. The number is taken right before the stop,
    // so an increase belongs to the stop.
    const qsizetype before = refreshes();
    fWnd->StatusBar().StopWaitProgress();
    EXPECT_GT(refreshes(), before);
    // The refresh ran in the window itself and was not put on the list of forwarded actions.
    EXPECT_FALSE(fWnd->ForwardedActions().contains(QStringLiteral("UpdateMenuStatesFocused")));

    // A hidden window shows nothing, yet the cancel request is cleared.
    fWnd->hide();
    // Set by hand, so that finding it false afterwards shows the start has cleared it even though
    // a hidden window puts up no notice.
    fWnd->StatusBar().ProgressCancelRequested = true;
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("hidden"), true, 0);
    EXPECT_FALSE(fWnd->StatusBar().ProgressCancelRequested);
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
}

// Covers what stays in the bar when one notice follows another, and what a dismissal with the
// close button does beyond hiding: for some kinds it writes a setting or moves a date.
TEST_F(TrayWindow, NoticesKeepTheirButtonAndLoseTheirIcon)
{
    fWnd->show();
    fWnd->StatusBar().ShowStatusNotice(1, QStringLiteral("first"), false,
                                       QStringLiteral("dialog-information"),
                                       QStringLiteral("Close"));
    auto *close = Bar<QToolButton>("CloseNotifStatusBtn");
    ASSERT_NE(close, nullptr);
    EXPECT_NE(Bar<QLabel>("NotifImg"), nullptr);
    // The second notice asks for another caption and no icon. The bar keeps the button object it
    // has, with the caption "Close" from the first notice, while the icon label is removed.
    fWnd->StatusBar().ShowStatusNotice(2, QStringLiteral("second"), false, QString(),
                                       QStringLiteral("Other"));
    EXPECT_EQ(Bar<QToolButton>("CloseNotifStatusBtn"), close);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_EQ(Bar<QLabel>("NotifImg"), nullptr);
    EXPECT_EQ(StatusLabel()->text(), QStringLiteral("second"));
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) + QStringLiteral("/notice.png"));

    // Dismissing the update notice puts the next check a week away.
    fWnd->StatusBar().ResetStatusBar();
    fWnd->StatusBar().SetStatusBarHintMode(0);
    fWnd->StatusBar().SetStatusBarHintMode(10);
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 10);
    // Taken before the click, so the new date, which is reckoned from the time of the click,
    // cannot lie before this moment plus one week.
    const QDateTime before = QDateTime::currentDateTime();
    Bar<QToolButton>("CloseNotifStatusBtn")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // 168 hours times 3600 are 604800 seconds, a week. The 5 seconds taken off leave room for a
    // stored time that is not exact to the millisecond.
    EXPECT_GE(fWnd->NextUpdateCheck(), before.addSecs(168 * 3600 - 5));
    EXPECT_EQ(Bar<QToolButton>("CloseNotifStatusBtn"), nullptr);

    // Dismissing the automatic-escape and the security-software notices
    // switches each off for good; neither touches the other.
    const struct {
        // Mode 3 goes with ShowAutoEscape and mode 4 with ShowAntivirusCheck. Exchanging the two
        // would pass a test that looked at one key alone, so both keys are read in each round.
        int mode;
        const char *off;
    } dismissals[] = {{3, "ShowAutoEscape"}, {4, "ShowAntivirusCheck"}};
    for (const auto &d : dismissals) {
        SCOPED_TRACE(d.off);
        // Both are switched on before each round; otherwise the second round would begin with the
        // key that the first one has switched off.
        for (const char *key : {"ShowAutoEscape", "ShowAntivirusCheck"})
            fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QString::fromLatin1(key), true);
        // Mode 0 empties the line, so that the kind asked for next comes up on a bar without a
        // notice.
        fWnd->StatusBar().SetStatusBarHintMode(0);
        fWnd->StatusBar().SetStatusBarHintMode(d.mode);
        ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), d.mode);
        ASSERT_NE(Bar<QToolButton>("CloseNotifStatusBtn"), nullptr);
        Bar<QToolButton>("CloseNotifStatusBtn")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
        // The expected value is worked out from the name: false for the key of the notice
        // dismissed, true for the other. After mode 3, ShowAutoEscape is false and
        // ShowAntivirusCheck still true.
        for (const char *key : {"ShowAutoEscape", "ShowAntivirusCheck"})
            EXPECT_EQ(fWnd->Settings().Bool(QStringLiteral("Dialogs"), QString::fromLatin1(key)),
                      qstrcmp(key, d.off) != 0)
                << key;
    }
}

// A link in the status line carries the path of an item as text, and the item may be deleted
// between the showing and the click. The path is therefore looked up at the click, and one that
// leads nowhere must leave the selection alone.
TEST_F(TrayWindow, StatusLinksSelectOnlyItemsThatStillExist)
{
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    auto *folder = file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Box"), QString(), false);
    auto *phrase = static_cast<TCustomQozFolder *>(folder)->InsertNew(nullptr, dtPhrase, QStringLiteral("p"),
                                                                     QStringLiteral("t"), false);
    ASSERT_NE(phrase, nullptr);
    // The path is taken while the folder is in the tree, just as a notice would have done it.
    const QString anchor = folder->GetUniqueDataPath();
    fWnd->StatusBar().StatusBarAnchorClick(anchor);
    EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), folder);
    // A link of a deleted node does nothing.
    TCustomQozData *shown = fWnd->PhraseViews()->GetCurrentData();
    // Has to be read before the deletion, because the node is gone afterwards.
    const QString gone = phrase->GetUniqueDataPath();
    static_cast<TCustomQozFolder *>(folder)->DeleteChild(phrase);
    fWnd->StatusBar().StatusBarAnchorClick(gone);
    // The same holds for a link that is not the path of an item here.
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("-4"));
    EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), shown);
}

// The width goes from the pop-up to the settings at its closing and from there back at the next
// opening. The test changes it at each end to see that both steps take place.
TEST_F(TrayWindow, AWidthGivenToTheTrayPopUpIsKeptWhenItCloses)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("wide"), QStringLiteral("text"), false),
              nullptr);
    // A single click shows the pop-up only while the window is hidden.
    fWnd->hide();
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    ASSERT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    // 120 more than the setting, so the value read back later cannot be the one that was there
    // before.
    const int width = fWnd->Settings().Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")) + 120;
    fWnd->PopupCommands().TrayPopup()->SetMaxPopupWidth(width);
    // Closed as by the user. This is the closing after which the width is expected in the
    // settings.
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrUserClose);
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")), width);
    // The next pop-up opens as wide.
    fWnd->PopupCommands().TrayPopup()->SetMaxPopupWidth(200);
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxPopupWidth(), width);
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrProgram);
}

// The number of rows takes the same way as the width: read from the settings at the opening,
// written back when the user closes. The tray's pop-up has a key of its own, TrayPopupMaxItems,
// apart from PopupMaxItems.
TEST_F(TrayWindow, TheTrayPopUpHasItsOwnRowLimitAndKeepsAHeightGivenToIt)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    // Thirty entries are more than the 8 rows set later, so the limit has something to cut off.
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("p%1").arg(i),
                                  QStringLiteral("t"), false),
                  nullptr);
    const QString general = QStringLiteral("General");
    // A new user's limit: three quarters of the screen's height in rows,
    // not the caret pop-up's.
    const int rows = fWnd->Settings().Int(general, QStringLiteral("TrayPopupMaxItems"));
    EXPECT_GT(rows, 0);
    // The two limits have to differ in a new home, or the check of the pop-up further down could
    // not tell which of them was read.
    EXPECT_NE(rows, fWnd->Settings().Int(general, QStringLiteral("PopupMaxItems")));
    fWnd->hide();
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    ASSERT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxItems, rows);
    // A height the user gave it (fewer rows) is kept for the next opening.
    fWnd->PopupCommands().TrayPopup()->MaxItems = 8;
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrUserClose);
    EXPECT_EQ(fWnd->Settings().Int(general, QStringLiteral("TrayPopupMaxItems")), 8);
    // Overwritten with 0, so that the 8 found after the next opening can come from the settings
    // alone.
    fWnd->PopupCommands().TrayPopup()->MaxItems = 0;
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxItems, 8);
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrProgram);
}

// Switches the look from light to dark and back, with and without a notice in the line. The
// colours are compared with those of the window or by their lightness, not with fixed values, so
// the test does not depend on a certain theme.
TEST_F(TrayWindow, AChangedLookRecoloursTheStatusBarAndKeepsItsNotice)
{
    fWnd->show();
    QStatusBar *bar = fWnd->statusBar();
    const QString dialogs = QStringLiteral("Dialogs"), light = QStringLiteral("AppsLight");
    fWnd->Settings().SetValue(dialogs, light, true);
    // The setting is followed through the event loop; the palette is read after the events have
    // settled, since it could still be the old one right after the change.
    test::SettleEvents();
    const QColor lightBack = bar->palette().color(QPalette::Window);
    fWnd->Settings().SetValue(dialogs, light, false);
    test::SettleEvents();
    // Without a notice the bar takes the window's colours of the new look.
    EXPECT_NE(bar->palette().color(QPalette::Window), lightBack);
    EXPECT_EQ(bar->palette().color(QPalette::Window), fWnd->palette().color(QPalette::Window));
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/dark_status_bar.png"));
    // A notice stays with its text and takes the colours of the look (deep
    // under light text in the dark one); an update notice keeps the update
    // pending.
    fWnd->StatusBar().SetStatusBarHintMode(10);
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 10);
    const QString text = fWnd->StatusBar().StatusBarText();
    // Lightness runs from 0 to 255, so 128 parts dark from light. The back must be below and the
    // text above it; both on the same side would be hard to read.
    EXPECT_LT(bar->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_GT(bar->palette().color(QPalette::WindowText).lightness(), 128);
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/dark_status_notice.png"));
    fWnd->Settings().SetValue(dialogs, light, true);
    test::SettleEvents();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 10);
    // A redraw that built the notice anew could lose the waiting update while the text still
    // looked right, hence this check beside that of the mode and the text.
    EXPECT_TRUE(fWnd->StatusBar().UpdatePending());
    EXPECT_EQ(fWnd->StatusBar().StatusBarText(), text);
    EXPECT_GT(bar->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(bar->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Without the notice the bar returns to the window's colours, now those of the light look.
    fWnd->StatusBar().SetStatusBarHintMode(0);
    EXPECT_EQ(bar->palette().color(QPalette::Window), fWnd->palette().color(QPalette::Window));
}

// Starts from a new user's settings, where checking is off and no dictionary is chosen, and
// switches the check on and off again. Each time the settings, the editor and the panel in the
// status bar have to tell the same.
TEST_F(TrayWindow, SyntaxCheckTakesTheDictionaryOfTheUsersLanguageWithoutOneInUseAndMarksThePanel)
{
    ASSERT_NE(fWnd->EditorFrames(), nullptr);
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    fWnd->show();
    fWnd->activateWindow();
    // The editor gets the keyboard focus only in an active window, and the dictionary panel is
    // there only while the editor has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    frame->RichMemo->setFocus();
    QCoreApplication::processEvents();
    auto *panel = Bar<QLabel>("DictPanel");
    ASSERT_NE(panel, nullptr);
    // What follows compares with the dictionaries installed here, so it cannot be run on a system
    // without any. The panel itself has been checked by then.
    if (fWnd->StatusBar().DictList.isEmpty())
        GTEST_SKIP() << "no spelling dictionaries on this system";
    const QString edit = QStringLiteral("Edit");
    QAction *syntax = fWnd->NamedAction(QStringLiteral("SyntaxAct"));
    ASSERT_NE(syntax, nullptr);
    // A new user: no dictionary in use, no checking, the plain language name.
    EXPECT_TRUE(fWnd->Settings().Str(edit, QStringLiteral("SelectedDict")).isEmpty());
    EXPECT_FALSE(syntax->isChecked());
    EXPECT_FALSE(panel->text().contains(QLatin1String("<img")));
    EXPECT_FALSE(frame->IsLiveSpelling());
    // The dictionary of the interface language, not the first by name.
    const QString expected = fWnd->StatusBar().DictList[DefaultDictionaryIndex(
        fWnd->StatusBar().DictList, SpellingLanguages())];
    // Without language data the interface shows its English texts.
    const bool loaded = AppLanguage().CurrentLanguage() >= 0 &&
                        AppLanguage().CurrentLanguage() < AppLanguage().LanguageCount();
    // With no language data, CurrentLanguage() is not an index into the list of languages, and the
    // test expects English, in line with the built-in texts.
    const QString ui = loaded ? LanguageLocaleOfId(AppLanguage().CurLanguageID()) : QStringLiteral("en");
    EXPECT_EQ(SpellingLanguages().value(0), ui);
    // The expected name above comes from the same function the window uses. This comparison with a
    // fixed name holds it to something from outside, wherever the system has en_US.
    if (ui == QLatin1String("en") && fWnd->StatusBar().DictList.contains(QStringLiteral("en_US")))
        EXPECT_EQ(expected, QStringLiteral("en_US"));
    // The name is escaped, as the label reads its text as rich text; the picture that marks the
    // check is an <img> tag in the same text.
    EXPECT_EQ(panel->text(), DictionaryLanguageName(expected).toHtmlEscaped());
    // Nothing has been chosen so far, so switching the check on also has to choose: the dictionary
    // the panel already named goes into SelectedDict.
    syntax->trigger();
    EXPECT_TRUE(fWnd->Settings().Bool(edit, QStringLiteral("CheckSyntax")));
    EXPECT_EQ(fWnd->Settings().Str(edit, QStringLiteral("SelectedDict")), expected);
    EXPECT_TRUE(frame->IsLiveSpelling());
    EXPECT_TRUE(panel->text().startsWith(QLatin1String("<img")))
        << panel->text().left(40).toStdString();
    // The name still ends the text: the mark is put before it and does not take its place.
    EXPECT_TRUE(panel->text().endsWith(DictionaryLanguageName(expected).toHtmlEscaped()));
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/syntax_check_panel.png"));
    // Off again: no marks, no picture; the dictionary stays chosen.
    syntax->trigger();
    EXPECT_FALSE(fWnd->Settings().Bool(edit, QStringLiteral("CheckSyntax")));
    EXPECT_FALSE(frame->IsLiveSpelling());
    EXPECT_FALSE(panel->text().contains(QLatin1String("<img")));
    EXPECT_EQ(fWnd->Settings().Str(edit, QStringLiteral("SelectedDict")), expected);
}

// The list of dictionaries is replaced by a made-up one, so the menu can be checked on any system.
// One case has no dictionaries and expects no menu, the other has three and expects them from the
// last to the first.
TEST_F(TrayWindow, AClickOnTheDictionaryPanelListsTheDictionariesFromTheLastAndPicksOne)
{
    ASSERT_NE(fWnd->EditorFrames(), nullptr);
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    fWnd->EditorFrames()->PhraseFrame()->RichMemo->setFocus();
    QCoreApplication::processEvents();
    auto *panel = Bar<QLabel>("DictPanel");
    ASSERT_NE(panel, nullptr);
    // Switched on beforehand, as the menu's first entry is the switch itself and is expected to
    // have its check mark.
    fWnd->Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("CheckSyntax"), true);
    const struct {
        const char *Name;
        QStringList Dicts;
        QStringList Entries; // after "Syntax check" and the separator
    } cases[] = {
        {"none: no menu", {}, {}},
        {"three: the third first",
         {QStringLiteral("de_DE"), QStringLiteral("en_US"), QStringLiteral("fr_FR")},
         {QStringLiteral("French (France)"), QStringLiteral("English (United States)"),
          QStringLiteral("German (Germany)")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A menu left open by the case before would take the click meant for the panel.
        if (fWnd->StatusBar().SyntaxPopup)
            fWnd->StatusBar().SyntaxPopup->hide();
        fWnd->StatusBar().DictList = c.Dicts;
        // Index 1 of the three is en_US, the entry expected to be checked; -1 stands for no
        // dictionary in use.
        fWnd->StatusBar().fSelectedDict = c.Dicts.isEmpty() ? -1 : 1;
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
        QCoreApplication::processEvents();
        if (c.Dicts.isEmpty()) {
            EXPECT_TRUE(!fWnd->StatusBar().SyntaxPopup ||
                        !fWnd->StatusBar().SyntaxPopup->isVisible());
            continue;
        }
        QMenu *menu = fWnd->StatusBar().SyntaxPopup;
        ASSERT_NE(menu, nullptr);
        // The menu's place and the rectangles of its entries are needed below, and they are
        // settled once it has come up on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QList<QAction *> actions = menu->actions();
        // The switch, the separator and one entry for each dictionary: 2 + 3 = 5.
        ASSERT_EQ(actions.size(), 2 + c.Entries.size());
        EXPECT_EQ(actions[0], fWnd->NamedAction(QStringLiteral("SyntaxAct")));
        EXPECT_TRUE(actions[0]->isChecked());
        EXPECT_TRUE(actions[1]->isSeparator());
        QStringList entries, checked;
        for (QAction *a : actions.mid(2)) {
            entries << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        EXPECT_EQ(entries, c.Entries);
        EXPECT_EQ(checked, QStringList{QStringLiteral("English (United States)")})
            << "the one in use";
        // Both values are in screen coordinates. The lowest row of the menu has to lie above the
        // top of the panel, because there is no room for a menu under the status bar.
        EXPECT_LT(menu->geometry().bottom(), panel->mapToGlobal(QPoint(0, 0)).y())
            << "above the status bar";
        menu->grab().save(QStringLiteral("/tmp/dictionary_popup.png"));
        // Clicking "German" makes it the dictionary in use.
        const QRect german = menu->actionGeometry(actions.last());
        QTest::mouseClick(menu, Qt::LeftButton, {}, german.center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("Edit"), QStringLiteral("SelectedDict")),
                  QStringLiteral("de_DE"));
    }
}

// The bar's panels for the editor come and go with the focus and give way to a notice. The slider
// and the editor keep each other's zoom, so a change is made on either side and read on the other.
TEST_F(TrayWindow, TheZoomSliderShowsWhileTheEditorHasTheFocusAndFollowsItsZoom)
{
    ASSERT_NE(fWnd->EditorFrames(), nullptr);
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    // The window is open, but the editor does not have the focus yet.
    EXPECT_EQ(Bar<QSlider>("ZoomTrackBar"), nullptr);
    frame->RichMemo->setFocus();
    QCoreApplication::processEvents();
    auto *slider = Bar<QSlider>("ZoomTrackBar");
    ASSERT_NE(slider, nullptr) << "the editor has the focus";
    EXPECT_EQ(Bar<QLabel>("ZoomTrackLbl")->text(), ZoomLabelText(frame->Zoom()));
    // Beside it the language of the spelling dictionary, when the system has dictionaries.
    ASSERT_NE(Bar<QLabel>("DictPanel"), nullptr);
    // The slider zooms the editor; the editor's own zoom moves the slider.
    slider->setValue(96);
    // The value of the slider is not the percentage: 96 reads as 200 % and 192 as 300 %.
    EXPECT_EQ(frame->Zoom(), 96);
    EXPECT_EQ(Bar<QLabel>("ZoomTrackLbl")->text(), QStringLiteral("200 %"));
    frame->SetZoom(192);
    EXPECT_EQ(slider->value(), 192);
    EXPECT_EQ(Bar<QLabel>("ZoomTrackLbl")->text(), QStringLiteral("300 %"));
    fWnd->grab().save(QStringLiteral("/tmp/zoom_status_bar.png"));
    // Leaving the editor takes the panel away; a notice leaves no room for it.
    fWnd->PhraseViews()->DirTree()->setFocus();
    // Losing the focus takes the panels away through the event loop. The slider found above is not
    // used after this, as it may have been deleted.
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar<QSlider>("ZoomTrackBar"), nullptr);
    EXPECT_EQ(Bar<QLabel>("DictPanel"), nullptr);
    // Started while the tree has the focus, so the editor gets its focus with a notice already in
    // the line and must not add its panels to it.
    fWnd->StatusBar().StartWaitProgress(QStringLiteral("Working"), true, 0);
    frame->RichMemo->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar<QSlider>("ZoomTrackBar"), nullptr);
    // The notice over, the editor that still has the focus gets its panels back.
    fWnd->StatusBar().StopWaitProgress();
    EXPECT_NE(Bar<QSlider>("ZoomTrackBar"), nullptr);
    // The slider is a new one and has to take over the editor's zoom, not a starting value of its
    // own.
    EXPECT_EQ(Bar<QSlider>("ZoomTrackBar")->value(), 192);
}

// The counts are followed through three states: the whole text, a selection in it, and the text
// after typing over the selection.
TEST_F(TrayWindow, WhileEditingTheStatusBarCountsTheTextAndTheSelection)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *phrase = static_cast<TQozPhrase *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("counted"), QString(), false));
    ASSERT_NE(phrase, nullptr);
    // "one two" has 7 characters, the line break counts as 1 and "three" has 5, which makes the 13
    // expected below. A count by blanks alone would find two words, not three.
    phrase->SetData(QStringLiteral("one two\nthree"), {}, false, false, {}, {}, nullptr, nullptr,
                    {});
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    fWnd->EditPopupData(phrase);
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_EQ(frame->curData, phrase);
    frame->RichMemo->setFocus();
    QCoreApplication::processEvents();
    auto *counts = Bar<QLabel>("TextCountPanel");
    ASSERT_NE(counts, nullptr) << "the editor has the focus";
    // Asks up to 100 times with 20 ms between, so about two seconds, and stops as soon as the text
    // fits. The counts need not be up to date at once after a change of the text.
    const auto shows = [&](const QString &Text) {
        for (int i = 0; i < 100 && counts->text() != Text; ++i)
            QTest::qWait(20);
        return counts->text() == Text;
    };
    // A line break parts words as a blank does.
    EXPECT_TRUE(shows(QStringLiteral("Characters: 13   Words: 3")))
        << counts->text().toStdString();
    // A selection is counted before the whole.
    QTextCursor c = frame->RichMemo->textCursor();
    // From 4 to 13 is "two", the line break and "three": 3 + 1 + 5 = 9 characters and 2 words,
    // shown as 9/13 and 2/3.
    c.setPosition(4);
    c.setPosition(13, QTextCursor::KeepAnchor);
    frame->RichMemo->setTextCursor(c);
    EXPECT_TRUE(shows(QStringLiteral("Characters: 9/13   Words: 2/3")))
        << counts->text().toStdString();
    // Typing over the selection changes the counts.
    QTest::keyClicks(frame->RichMemo, QStringLiteral("four"));
    // The typed word takes the place of the nine selected characters, leaving "one four" with 8
    // characters and 2 words. With the selection gone, the part before the slash goes as well.
    EXPECT_TRUE(shows(QStringLiteral("Characters: 8   Words: 2")))
        << counts->text().toStdString();
    fWnd->grab().save(QStringLiteral("/tmp/text_counts_status_bar.png"));
    fWnd->PhraseViews()->DirTree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar<QLabel>("TextCountPanel"), nullptr);
}

// The kind stored in BalloonKind decides what a click on a balloon does. The test sets the kind
// and calls the click's handler itself, with no notification service in between; help bubbles are
// traced through the log and CurrentBubble.
TEST_F(TrayWindow, BalloonClicksPointOutTheSkippedPhrasesTriggersAndOpenTheStatistics)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *phrase = static_cast<TQozData *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("skipped"), QStringLiteral("text"), false));
    ASSERT_NE(phrase, nullptr);
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    TMainExpansion &x = fWnd->Expansion();

    // The skip notice: the phrase is shown and its trigger list pointed out.
    x.Road().BalloonPhrase = phrase;
    // Kind 15 works on the phrase in BalloonPhrase, so that field has to be set first.
    x.BalloonKind = 15;
    x.ProcBalloonClick(QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("Edit phrase: skipped"))) << qPrintable(OwnLog().right(2000));
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("Help bubble at the trigger list")));
    // A fatal check, since the bubble is used through this pointer in the lines after it.
    ASSERT_TRUE(CurrentBubble);
    EXPECT_TRUE(CurrentBubble->isVisible());
    fWnd->grab().save(QStringLiteral("/tmp/triggers_bubble_window.png"));
    CurrentBubble->grab().save(QStringLiteral("/tmp/triggers_bubble.png"));
    // Closed here, so that the bubble found after the next step cannot be this one.
    CloseBubble();

    // Beside the node, while the window is in front; hidden, nothing shows.
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    fWnd->Sink().ShowNodeHint(phrase, 0);
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("Help bubble at skipped")));
    EXPECT_TRUE(CurrentBubble && CurrentBubble->isVisible());
    CloseBubble();
    fWnd->hide();
    // Counted after the window is hidden; the call that follows must not add a line.
    const qsizetype bubbles = OwnLog().count(QStringLiteral("Help bubble at"));
    fWnd->Sink().ShowNodeHint(phrase, 0);
    EXPECT_EQ(OwnLog().count(QStringLiteral("Help bubble at")), bubbles);

    // The statistics balloon opens the statistics window.
    QString title;
    QTimer poll;
    // The click opens the statistics as a modal window and does not return until it is closed. The
    // timer fires inside that window's own event loop, reads the title and presses Escape; without
    // it the test would hang.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m->objectName() == QLatin1String("StatsForm")) {
            // Stopped before the key is sent, so a further tick cannot meet the same window again
            // while it closes.
            poll.stop();
            title = m->windowTitle();
            QTest::keyClick(m, Qt::Key_Escape);
        }
    });
    poll.start();
    x.BalloonKind = 8;
    x.ProcBalloonClick(QString());
    // Still empty if the window never came up under the name "StatsForm", so this one comparison
    // covers both the opening and the title.
    EXPECT_EQ(title, QStringLiteral("Statistics"));
}

// One click for each of several kinds, each with the state it needs set up first. The result is
// read where the kind leaves it: the list of forwarded actions, the tree's last selected item, the
// log, or the addresses opened.
TEST_F(TrayWindow, BalloonClicksOpenWhatTheirBalloonWasAbout)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *folder = static_cast<TCustomQozFolder *>(
        file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    auto *phrase = static_cast<TQozData *>(
        folder->InsertNew(nullptr, dtPhrase, QStringLiteral("greeting"), QStringLiteral("text"), false));
    ASSERT_TRUE(folder && phrase);
    TMainExpansion &x = fWnd->Expansion();
    QStringList pages;
    // Takes the place of the hook from Start(), which drops addresses. The list has to outlive the
    // clicks, as it is captured by reference.
    fWnd->OpenUrl = [&pages](const QString &Url) { pages << Url; };
    const auto click = [&](int Kind) {
        x.BalloonKind = Kind;
        x.ProcBalloonClick(QString());
        QCoreApplication::processEvents();
    };
    const auto forwarded = [&](const QString &Action) { return fWnd->ForwardedActions().count(Action); };

    // The pending help bubble's settings page, only when there is one.
    x.PendingHelpBubble = -1;
    click(16);
    // -1 means that no help bubble is pending, and no settings page may be asked for then. With 7
    // the number goes into the request, as "OpenSettings: 7, -1".
    EXPECT_EQ(forwarded(QStringLiteral("OpenSettings: -1, -1")), 0);
    x.PendingHelpBubble = 7;
    click(16);
    EXPECT_EQ(forwarded(QStringLiteral("OpenSettings: 7, -1")), 1);

    // "Edit phrases" opens the window.
    click(17);
    EXPECT_TRUE(fWnd->isVisible());
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));

    // The item last selected becomes the balloon's item and is pointed out.
    fWnd->PhraseViews()->SelectDataNode(phrase, true, true, false);
    ASSERT_EQ(fWnd->PhraseViews()->LastSelected, phrase);
    // Emptied, so that finding the phrase there afterwards shows that the click took it from
    // LastSelected.
    x.Road().BalloonPhrase = nullptr;
    click(18);
    EXPECT_EQ(x.Road().BalloonPhrase, phrase);
    CloseBubble();

    // The learned sentences only while they are on.
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    // The folder of learned sentences is there only while they are switched on. A click on an old
    // balloon after the switching off must therefore select nothing.
    main.SetLastSentenceActive(false);
    const qsizetype selected = OwnLog().count(QStringLiteral("Balloon item selected: "));
    click(14);
    EXPECT_EQ(OwnLog().count(QStringLiteral("Balloon item selected: ")), selected);
    main.SetLastSentenceActive(true);
    // Switching them on has to bring the folder at once, since the click right after it selects
    // it.
    ASSERT_NE(main.LastSentenceFolder(), nullptr);
    click(14);
    EXPECT_EQ(fWnd->PhraseViews()->LastSelected, main.LastSentenceFolder());

    // The clipboard history: selected, and its list pointed out.
    main.SetClipboardCacheActive(true);
    ASSERT_NE(main.ClipboardCache(), nullptr);
    x.Road().BalloonPhrase = main.ClipboardCache();
    // The bubble at the list needs the window in front, and the bubbles before it may have changed
    // which window is active.
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    click(26);
    EXPECT_EQ(fWnd->PhraseViews()->LastSelected, main.ClipboardCache());
    CloseBubble();

    // The troubleshooting page of shared databases.
    click(30);
    // The address itself is not fixed here; it is enough that one page was opened and that it is a
    // web address.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().startsWith(QLatin1String("http"))) << pages.first().toStdString();
}

// The pop-up's fixed entries are put together anew at each opening from the state of all phrase
// files. Each case sets the state, opens the pop-up and compares the list of entries as a whole,
// so an entry too many is noticed as well.
TEST_F(TrayWindow, TheTrayPopUpsFixedEntriesFollowWhatTheFilesAllow)
{
    // A second file keeps the pop-up while this one is blocked.
    TQozFile *file = fHome.AddFile(*fWnd, QStringLiteral("Mine"), QStringLiteral("mine.qzp"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("hello"),
                              QStringLiteral("text"), false),
              nullptr);
    TQozFile *other = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(other && other != file);
    fWnd->hide();
    const auto fixedEntries = [&] {
        Click();
        fWnd->Tray().TrayIconMouseTimerTimer();
        QStringList texts;
        // Stands for a pop-up that did not open. An empty list means something else: a pop-up that
        // opened without fixed entries, as the read-only case expects.
        if (!fWnd->PopupCommands().TrayPopup()->IsVisible())
            return QStringList{QStringLiteral("(no pop-up)")};
        TExMenuItem &root = fWnd->PopupCommands().TrayPopup()->Items();
        // Splitters are left out, as they have no text; the cast to TExMenuItem is made for the
        // other entries only.
        for (int i = 0; i < root.StaticCount(); ++i)
            if (!root.StaticItem(i)->IsSplitter())
                texts << static_cast<TExMenuItem *>(root.StaticItem(i))->MenuText();
        fWnd->PopupCommands().TrayPopup()->HideMenu(hrProgram);
        return texts;
    };
    const QString newPhrase = QStringLiteral("New phrase from the clipboard");
    const QString reload = QStringLiteral("Reload the blocked phrase files");
    // The write block is set on one file and the read-only state on both. One blocked file adds
    // the reload entry and keeps "New phrase", since the other file can take one; with both
    // read-only neither entry is offered.
    struct Case {
        const char *State;
        bool Blocked, ReadOnly;
        QStringList Fixed;
    } cases[] = {
        {"writable", false, false, {newPhrase}},
        {"one write-blocked", true, false, {newPhrase, reload}},
        {"writable again", false, false, {newPhrase}},
        {"all read-only", false, true, {}},
    };
    for (const Case &c : cases) {
        file->SetBlockWrite(c.Blocked);
        for (TQozFile *f : {file, other})
            f->SetReadOnly(c.ReadOnly);
        EXPECT_EQ(fixedEntries(), c.Fixed) << c.State;
    }
    // Made writable again before the last opening, which expects the single entry for a new
    // phrase.
    for (TQozFile *f : {file, other})
        f->SetReadOnly(false);
    // The entry stays one entry however often the pop-up opens, and comes
    // after the phrases in the pop-up's log line.
    EXPECT_EQ(fixedEntries(), QStringList{newPhrase});
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("hello | ") + newPhrase))
        << OwnLog().toStdString();
}

// Works on one open pop-up: tag search, text search, the hotkey while it is open, and Shift+Enter
// on an entry. The three phrases are one with a tag, one without, and a link to the first.
TEST_F(TrayWindow, TheTrayPopUpsKeysAndSearchesReachTheItems)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *tagged = static_cast<TQozPhrase *>(file->InsertNew(
        file->LastChild(), dtPhrase, QStringLiteral("tagged"), QStringLiteral("Hi there"), false));
    auto *plain = static_cast<TQozPhrase *>(file->InsertNew(
        file->LastChild(), dtPhrase, QStringLiteral("plain"), QStringLiteral("text"), false));
    auto *link = static_cast<TQozPhrase *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("link"), QString(), false));
    ASSERT_TRUE(tagged && plain && link);
    // The link has no text of its own and refers to the tagged phrase, so a search finds the same
    // phrase twice and has to decide which of the two to show.
    link->LinkTo(tagged);
    QString added;
    ASSERT_TRUE(tagged->AddTag(QStringLiteral("Greeting"), added));
    fWnd->hide();
    const auto open = [&] {
        Click();
        fWnd->Tray().TrayIconMouseTimerTimer();
        return fWnd->PopupCommands().TrayPopup()->IsVisible();
    };
    const auto visibleData = [&](TExMenuItem &Level) {
        QList<TCustomQozData *> shown;
        // An entry with a RealMenu is counted by the data of that entry, not by its own. Hidden
        // entries are left out, since a search hides what does not fit and does not remove it.
        for (int i = 0; i < Level.ChildCount(); ++i)
            if (Level.ChildMenu(i)->Visible)
                shown << (Level.ChildMenu(i)->RealMenu ? Level.ChildMenu(i)->RealMenu->Data
                                                       : Level.ChildMenu(i)->Data);
        return shown;
    };
    ASSERT_TRUE(open());
    // The hint under the entries names the key that inserts one.
    EXPECT_TRUE(fWnd->PopupCommands().TrayPopup()->ExecuteKeyText().endsWith(QLatin1String("to insert")))
        << fWnd->PopupCommands().TrayPopup()->ExecuteKeyText().toStdString();
    TExMenuItem &root = fWnd->PopupCommands().TrayPopup()->Items();
    // A tag search ("#" and the tag's start, any case) keeps the tagged
    // phrase; its link beside it is left out.
    EXPECT_TRUE(root.RunQuickSearch(QStringLiteral("#gree")));
    EXPECT_EQ(visibleData(root), QList<TCustomQozData *>{tagged});
    // No phrase has a tag that begins so, and the search says so with its return value.
    EXPECT_FALSE(root.RunQuickSearch(QStringLiteral("#work")));
    // A text search shows the link only where its target is not listed too.
    root.RunQuickSearch(QString());
    EXPECT_TRUE(root.RunQuickSearch(QStringLiteral("plain")));
    EXPECT_EQ(visibleData(root), QList<TCustomQozData *>{plain});

    // The menu's hotkey does not open it a second time while it is open.
    const qsizetype shown = OwnLog().count(QStringLiteral("ShowTrayPopup"));
    fWnd->Tray().ShowTrayPopup();
    // Compared by the log, because the pop-up is visible before and after the call in any case.
    EXPECT_EQ(OwnLog().count(QStringLiteral("ShowTrayPopup")), shown);
    EXPECT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());

    // Shift+Enter on an entry opens its phrase for editing; nothing is run.
    root.RunQuickSearch(QString());
    // Emptied here, so that the check at the end speaks of what Shift+Enter did and of nothing
    // before it.
    fWnd->Expansion().Road().Posted.clear();
    TExCustomMenuItem *entry = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (root.ChildMenu(i)->Data == plain)
            entry = root.ChildMenu(i);
    ASSERT_NE(entry, nullptr);
    // The key acts on the selected entry, so the selection comes first.
    root.Select(entry, false, true, false);
    root.DoKey(VK_RETURN, ssShift, true);
    // The pop-up closes and the window opens after the key has been handled, so the result is
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(fWnd->isVisible(), 5000);
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), plain);
    EXPECT_TRUE(fWnd->Expansion().Road().Posted.empty());
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("Tray pop-up: edit plain")));
}

// Runs one file through a failure, the making of a hub and an ordinary run. The tests read
// SyncState() as 0 for no run, 2 for a failed and 3 for a finished one, and the mode of the status
// bar as the kind of notice on show.
TEST_F(TrayWindow, SyncRunsTellTheirResultInTheStatusLine)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->IsLocalSQLite());
    QStringList asked;
    // Takes the place of the window's question boxes. The text goes into a list, and the number
    // returned is the place of the button chosen, counted from 0, with -1 for a box that is
    // closed.
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        asked << Text;
        return 0;
    };
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);

    // A shared folder whose hub is gone: the run fails before it starts, the
    // user is told, and the file's status line says so.
    file->SetSyncPath(fHome.Home.filePath(QStringLiteral("gone/phrases.qozdbhub")));
    // The command works on the file shown in the tree, hence the selection made before it.
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 2);
    EXPECT_EQ(fWnd->CloudSync().LastNotifiedFile(), file);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("cannot be found")));
    fWnd->StatusBar().UpdateStatusBar();
    EXPECT_TRUE(fWnd->StatusBar().StatusBarText().contains(
        QStringLiteral("The last synchronisation of this phrase file failed.")))
        << fWnd->StatusBar().StatusBarText().toStdString();

    // A new shared folder: the hub is made, no summary yet; the next run is
    // an ordinary one and its summary is the notice.
    file->SetSyncPath(QString());
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    // Without the wait the phrases saved in the same second as the end of the first run would be
    // sent again by the second, and its summary could not read "nothing changed".
    ASSERT_NO_FATAL_FAILURE(SaveAndWaitForTheNextSecond(file));
    fWnd->CloudSync().SyncPhraseFile(file, hub, false, false, false, false);
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    EXPECT_TRUE(QFileInfo(hub).isFile());
    // The run that makes the hub ends well but puts up no summary; mode 6 comes with the next one.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 6);
    EXPECT_EQ(fWnd->StatusBar().StatusBarText(), QStringLiteral("Synchronised: nothing changed."));
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/sync_summary.png"));
    // Another file for the notices clears the summary.
    fWnd->CloudSync().SetLastNotifiedFile(nullptr);
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // Still the one question of the failed run: neither the making of the hub nor the two good
    // results asked anything.
    EXPECT_EQ(asked.size(), 1);
}

// The configuration master's shareable settings go beside the hub when the
// settings are saved, with no secret among them; settings another
// participant published are taken key by key, named in the log and on the
// status line, and kept in this user's settings file.
TEST_F(TrayWindow, SharedSettingsTravelWithoutSecretsAndAreCheckedWhenTaken)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    fWnd->CloudSync().AskSyncChoice = [](const QString &, const QString &, const QStringList &) { return 0; };
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    ASSERT_NO_FATAL_FAILURE(SaveAndWaitForTheNextSecond(file));
    // The third argument makes the run a silent one, which also means that a new hub is made
    // without asking.
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);

    TSettings &settings = fWnd->Settings();
    // One setting that may be shared and three that may not, each with a value that can be found
    // again in a file or in the log.
    settings.SetValue("Popup", "PopupDelay", 1234);
    settings.SetValue("General", "DoProxy", 1);
    settings.SetValue("General", "ProxyServer", QStringLiteral("proxy.example.test"));
    settings.SetValue("General", "ProxyPassword", QStringLiteral("proxy-secret-1"));
    // The published file stands beside the hub and is named after the hub's base name and the GUID
    // of the phrase file.
    const QString published = fHome.Home.filePath(QStringLiteral("Team/phrases_config_%1.xml").arg(file->GetFileGUID()));
    // Not the configuration master yet: nothing is published.
    fWnd->SaveSettings(QString(), true);
    EXPECT_FALSE(QFileInfo::exists(published));
    // In "Users" this computer's row is named the configuration master: its
    // settings go out when the window closes.
    bool offered = false;
    // The "Users" window is modal, so the call that opens it does not return until it is closed. A
    // timer of 0 ms set before it runs as soon as the window's event loop does, and does the work
    // from inside.
    QTimer::singleShot(0, [&] {
        TSyncUsersDlg *dlg = fWnd->CloudSync().SyncUsersWindow();
        if (!dlg)
            return;
        dlg->UsersTree->setCurrentItem(dlg->RowOf(file->FileGUID()));
        // Noted here and checked after the window has closed. If the window was not found the flag
        // stays false and the test fails there.
        offered = dlg->SetConfigItem->isVisible();
        dlg->SetConfigItem->trigger();
        // Ends the modal loop; without it the call below would not come back.
        dlg->reject();
    });
    fWnd->CloudSync().DoSyncUsersDlg(file);
    EXPECT_TRUE(offered);
    EXPECT_EQ(file->ConfigUUID(), file->GetFileGUID());
    ASSERT_TRUE(QFileInfo::exists(published));
    {
        QFile f(published);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<PopupDelay>1234</PopupDelay>"))) << text.toStdString();
        // Looks for parts of words in the whole text, names and values alike: "Proxy" would catch
        // the name of a setting, and "proxy" both the server and the password set above.
        for (const char *never : {"proxy", "Proxy", "Password", "BackupPath", "Data"})
            EXPECT_FALSE(text.contains(QLatin1String(never))) << never;
    }

    // What another participant published: a valid delay, a delay beyond its
    // range and a proxy server that is not shared.
    fWnd->CloudSync().HubSetConfig(
        QStringLiteral("<?xml version=\"1.0\"?><xml><qozconfig><Popup><PopupDelay>950</PopupDelay>"
                       "<HintDelay>99999999</HintDelay></Popup><General><ProxyServer>evil.test"
                       "</ProxyServer></General></qozconfig></xml>"),
        QStringLiteral("PC-B\\ben"));
    // 950 replaces the 1234 that this user had set, although that was no default: a valid value of
    // the participant wins.
    EXPECT_EQ(settings.Int("Popup", "PopupDelay"), 950);
    // 99999999 is refused as out of range and the setting keeps its 500. Each key is judged alone,
    // so the bad one does not stop the good one before it.
    EXPECT_EQ(settings.Int("Popup", "HintDelay"), 500);
    EXPECT_EQ(settings.Str("General", "ProxyServer"), QStringLiteral("proxy.example.test"));
    EXPECT_EQ(fWnd->Dialogs().GlobalCfgUser, QStringLiteral("PC-B\\ben"));
    const QString log = OwnLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Loading settings from sync user: PC-B\\ben")));
    EXPECT_TRUE(log.contains(QStringLiteral("General/ProxyServer: not shared")));
    EXPECT_TRUE(log.contains(QStringLiteral("Popup/HintDelay: out of range")));
    // The log names the keys that were refused or taken, and the proxy password must not turn up
    // there either.
    EXPECT_FALSE(log.contains(QStringLiteral("proxy-secret-1")));
    EXPECT_TRUE(fWnd->StatusBar().StatusBarText().contains(
        QStringLiteral("Settings taken over from the sync participant PC-B\\ben.")))
        << fWnd->StatusBar().StatusBarText().toStdString();
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/shared_settings_taken.png"));
    // Kept: the settings file written after the handover holds the new delay.
    QCoreApplication::processEvents();
    // Joins the text of each config.xml found below the home, so the test does not need to know
    // the folder the settings are kept in.
    QString stored;
    for (QDirIterator it(fHome.Home.path(), {QStringLiteral("config.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            stored += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(stored.contains(QStringLiteral("<PopupDelay>950</PopupDelay>")));
}

namespace
{
// The descriptions of the items of a file, folders and phrases alike.
QStringList Descriptions(TCustomQozFolder *Folder)
{
    QStringList names;
    // Goes down into each folder right after its own name, so a folder "Box" holding "p" gives
    // {"Box", "p"}. The order is that of the tree, and an empty folder adds its own name alone.
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        names << c->Description();
        if (TCustomQozFolder *sub = c->AsFolder())
            names += Descriptions(sub);
    }
    return names;
}
} // namespace

// The first loop opens or hides one window under changing settings, the second restarts the
// program. The number of "Sync start" lines before and after tells how many runs each step has
// made.
TEST_F(TrayWindow, SharedFilesAreSynchronisedWhenTheSettingsAskForIt)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    // The first run makes the file a shared one. It also ends its waiting since the connection,
    // which the check after it makes sure of.
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    ASSERT_FALSE(file->NewSyncConnect());
    const QString section = QStringLiteral("Phrase File");
    const auto runs = [&] { return int(OwnLog().count(QStringLiteral("Sync start"))); };
    struct TCase {
        const char *Name;
        const char *Setting; // switched on for the case, nullptr: none
        bool NewConnect;     // the file waits since its connection
        bool Opening;        // the window opens (else it is saved and hidden)
        int Runs;
    } cases[] = {
        {"hidden, nothing asked", nullptr, false, false, 0},
        {"hidden with sync on closing", "AutoSyncClose", false, false, 1},
        {"hidden, sync on opening only", "AutoSyncOpen", false, false, 0},
        {"opened, nothing asked", nullptr, false, true, 0},
        {"opened with sync on opening", "AutoSyncOpen", false, true, 1},
        {"opened, sync on closing only", "AutoSyncClose", false, true, 0},
        {"opened with a file waiting since its connection", nullptr, true, true, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // All three keys are written in each case, true for the one named and false for the
        // others, so no case inherits a key from the one before.
        for (const char *key : {"AutoSyncStart", "AutoSyncOpen", "AutoSyncClose"})
            fWnd->Settings().SetValue(section, QLatin1String(key),
                                      c.Setting && qstrcmp(key, c.Setting) == 0);
        file->SetNewSyncConnect(c.NewConnect);
        // Set back to 0, so the 3 expected after a run cannot be left over from an earlier case.
        fWnd->CloudSync().SetSyncState(0);
        if (c.Opening) {
            // Hidden first, because showing a window that is already open would not count as an
            // opening.
            fWnd->hide();
            const int before = runs();
            fWnd->ShowProgramWindow();
            EXPECT_EQ(runs() - before, c.Runs);
        } else {
            fWnd->ShowProgramWindow();
            // The opening just made may itself have run a synchronisation, as in the
            // "AutoSyncOpen" case. State and count are therefore taken again before the closing
            // that is under test.
            fWnd->CloudSync().SetSyncState(0);
            const int before = runs();
            fWnd->OkBtnClick(false);
            EXPECT_FALSE(fWnd->isVisible());
            EXPECT_EQ(runs() - before, c.Runs);
        }
        EXPECT_EQ(fWnd->CloudSync().SyncState(), c.Runs ? 3 : 0);
        // Holds for each case: where the file was waiting the run has cleared the mark, and
        // elsewhere it was not set.
        EXPECT_FALSE(file->NewSyncConnect());
    }

    // At the start only the files waiting since their connection, unless the
    // settings ask for every shared file.
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "sync at start" : "no sync at start");
        fWnd->Settings().SetValue(section, QStringLiteral("AutoSyncStart"), atStart);
        fWnd->Settings().SetValue(section, QStringLiteral("AutoSyncClose"), false);
        // Written out before the window goes, since the new window learns of the change from the
        // settings file alone.
        fWnd->SaveSettings();
        fWnd.reset();
        // Counted after the old window is gone and before the new one starts, so a run made at the
        // closing would not be taken for one at the start.
        const int before = runs();
        Start();
        EXPECT_EQ(runs() - before, atStart ? 1 : 0);
        // The old pointer went with the old window. The new object must have read its hub from the
        // settings.
        file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->SyncPath(), hub);
    }
}

// "Synchronise all" depends on the number of shared files: with one it would do the same as the
// ordinary command and is hidden. The second part looks at the image of the sync button, which
// belongs to the file shown and not to the last run.
TEST_F(TrayWindow, SynchronizeAllAppearsWithTheSecondSharedFileAndTheButtonKeepsItsFilesResult)
{
    fWnd->show();
    TQozFile *first = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    TQozFile *second = fHome.AddFile(*fWnd, QStringLiteral("Team"), QStringLiteral("team.qzp"));
    ASSERT_TRUE(first && second);
    // The location is a number, a bar and the path of the database. A return of 1 is taken as
    // success, and the file then lives in an SQLite database, which the synchronisation needs.
    ASSERT_EQ(second->SetLocation(QStringLiteral("12|") +
                                      fHome.Home.filePath(QStringLiteral("team.qozdb")),
                                  ftSQL, true, false),
              1);
    ASSERT_TRUE(second->IsLocalSQLite());
    QAction *syncAll = fWnd->NamedAction(QStringLiteral("SyncAllAct"));
    QAction *sync = fWnd->NamedAction(QStringLiteral("SyncCloudDBAct"));
    // The selection comes before the refresh, as the states are worked out for the file shown.
    const auto refresh = [&](TQozFile *shown) {
        fWnd->PhraseViews()->SelectDataNode(shown, true, true, false);
        fWnd->ActionStates().UpdateMenuStatesFocused();
    };
    const QString firstHub = fHome.Home.filePath(QStringLiteral("One/phrases.qozdbhub"));
    const QString secondHub = fHome.Home.filePath(QStringLiteral("Two/team.qozdbhub"));
    refresh(first);
    EXPECT_FALSE(syncAll->isVisible());
    fWnd->CloudSync().SyncPhraseFile(first, firstHub, true, false, false, false);
    refresh(first);
    EXPECT_FALSE(syncAll->isVisible());
    fWnd->CloudSync().SyncPhraseFile(second, secondHub, true, false, false, false);
    refresh(first);
    EXPECT_TRUE(syncAll->isVisible());
    EXPECT_EQ(fWnd->PhraseFiles()->MainFile().SyncFilesCount(), 2);

    // The command runs both, each one silently.
    const qsizetype runs = OwnLog().count(QStringLiteral("Sync start"));
    syncAll->trigger();
    // One "Sync start" for each of the two shared files.
    EXPECT_EQ(OwnLog().count(QStringLiteral("Sync start")) - runs, 2);
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);

    // A failed run of one file: its button keeps the image of the failure,
    // the other file's shows it as shared.
    ASSERT_TRUE(QDir(QFileInfo(secondHub).absolutePath()).removeRecursively());
    std::vector<QString> asked;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        asked.push_back(Text);
        return 0;
    };
    refresh(second);
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 2);
    EXPECT_EQ(asked.size(), 1u);
    refresh(second);
    EXPECT_EQ(sync->property("imageIndex").toInt(), 89);
    refresh(first);
    EXPECT_EQ(sync->property("imageIndex").toInt(), 86);

    // One shared file left: the command goes.
    second->StopCloudSync();
    refresh(first);
    EXPECT_FALSE(syncAll->isVisible());
}

namespace
{
// Declared ahead because the test below uses it; the body follows further down. Both unnamed
// namespaces are the same one within this source file.
bool ClickSyncAction(const char *Button);
}

// The file first shares a folder and leaves it, which gives a filled folder to join. It then joins
// by way of another folder that is empty at first, as with a cloud service still at work, and the
// missing file is copied in between two questions.
TEST_F(TrayWindow, JoiningAFolderWithoutASharedFileWaitsForItOrStops)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("shared one"),
                              QStringLiteral("a"), false),
              nullptr);
    // Another computer's folder, made by this file before it left it.
    const QString base = QFileInfo(file->SQLLocation().section(u'|', -1)).completeBaseName();
    const QString team = fHome.Home.filePath(QStringLiteral("Team"));
    fWnd->CloudSync().SyncPhraseFile(file, team + u'/' + base + QStringLiteral(".qozdbhub"), true,
                                     false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    file->StopCloudSync();
    ASSERT_TRUE(file->SyncPath().isEmpty());
    // Added after the file has left, so this phrase is not in the shared folder. Its absence at
    // the end shows that the shared phrases have replaced the file's own.
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("only mine"),
                              QStringLiteral("b"), false),
              nullptr);
    const QString before = file->SQLLocation();
    const QString arriving = fHome.Home.filePath(QStringLiteral("Arriving"));
    ASSERT_TRUE(QDir().mkpath(arriving));
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);

    // The user chooses to join and picks the folder the cloud service has
    // not filled yet; the answers to the waiting question come from Waits.
    QStringList waits;
    // The hook calls this by reference, so each part of the test can put in its own answer without
    // setting the hook anew.
    std::function<int()> nextWait;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        if (Text.contains(QStringLiteral("no shared phrase file yet"))) {
            waits << Text;
            return nextWait();
        }
        // The same number is No to the question whether the file's own phrases should follow,
        // which fits the end of the test, where "only mine" is missing.
        return 1; // join
    };
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) { return arriving; };

    // In the window's own boxes: "Join", then Cancel on the waiting question.
    // Nothing is made, the file stays as it was.
    auto hooked = std::move(fWnd->CloudSync().AskSyncChoice);
    // An empty hook makes the window show its own boxes. The old one is kept and put back after
    // this part.
    fWnd->CloudSync().AskSyncChoice = nullptr;
    // The boxes are modal and come one after the other, so a repeating timer looks every 50 ms for
    // what is on the screen: the set-up choice is answered with "Join", a message box with Cancel.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (ClickSyncAction("SyncJoinBtn"))
            return;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        waits << box->text();
        box->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                         QStringLiteral("/sync_join_waits.png"));
        box->button(QMessageBox::Cancel)->click();
    });
    answer.start(50);
    fWnd->CloudSync().SyncCloudDBActExecute();
    // Stopped before the hook is put back; the timer has no further box to answer.
    answer.stop();
    fWnd->CloudSync().AskSyncChoice = std::move(hooked);
    EXPECT_EQ(waits.size(), 1);
    EXPECT_TRUE(file->SyncPath().isEmpty());
    EXPECT_EQ(file->SQLLocation(), before);
    // Cancelling must not leave a half-made hub in the folder the user had picked.
    EXPECT_TRUE(QDir(arriving).isEmpty());

    // OK before the file is there asks again; once the cloud service brought
    // the folder's files the file joins them.
    waits.clear();
    nextWait = [&] {
        // At the first question nothing is copied, so OK finds the folder still empty and asks
        // again. At the second the files are put in before the answer, and OK then goes on; that
        // makes the two questions counted below.
        if (waits.size() == 2)
            for (const QString &name : QDir(team).entryList(QDir::Files))
                EXPECT_TRUE(QFile::copy(team + u'/' + name, arriving + u'/' + name));
        return 0;
    };
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_EQ(waits.size(), 2);
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    EXPECT_EQ(file->SyncPath(), arriving + u'/' + base + QStringLiteral(".qozdbhub"));
    // The file works on a database of its own under "syncphrases" from now on, and remembers where
    // it was before, so that leaving can take it back there.
    EXPECT_EQ(file->PathBeforeSync(), before);
    EXPECT_TRUE(file->SQLLocation().contains(QStringLiteral("syncphrases")))
        << file->SQLLocation().toStdString();
    const QStringList names = Descriptions(file);
    EXPECT_TRUE(names.contains(QStringLiteral("shared one"))) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("only mine"))) << names.join(u',').toStdString();
}

namespace
{
// The participant files of a shared folder, one per computer sharing it.
QStringList UserFiles(const QString &Hub)
{
    // Sorted by name, so two lists taken at different times can be compared as they are.
    return QDir(QFileInfo(Hub).absolutePath())
        .entryList({QStringLiteral("*.usr")}, QDir::Files, QDir::Name);
}
// The keys the window reads as held, while this lives.
struct THeldKeys {
    // The keyboard the window asks for held keys. A test sets Flags for the length of one command
    // and puts it back to 0, or later calls would still see the keys.
    test::TRecordingInjection Keys;
    THeldKeys() { SetKeyInjection(&Keys); }
    // The window reads the keys through a pointer kept outside this object, which must not go on
    // pointing here after the end.
    ~THeldKeys() { SetKeyInjection(nullptr); }
};
} // namespace

// The sync command does more with keys held: every shared file, a full run, or leaving and joining
// anew. The flags are compared as a whole, so Caps Lock beside them makes the run an ordinary one,
// and the last two actions also need the program started with "-hidden".
TEST_F(TrayWindow, TheSyncCommandFollowsExactlyTheKeysHeld)
{
    THeldKeys held;
    const QString firstHub = fHome.Home.filePath(QStringLiteral("One/phrases.qozdbhub"));
    const QString secondHub = fHome.Home.filePath(QStringLiteral("Two/team.qozdbhub"));
    TQozFile *first = nullptr;
    bool hidden = false;
    // A window with or without the hidden functions, its phrase file shown.
    const auto startWith = [&](bool Hidden) {
        // The old window is destroyed before the new one starts on the same home, and the new one
        // reads the command line from fArgs.
        fWnd.reset();
        fArgs = Hidden ? QStringList{QStringLiteral("-hidden")} : QStringList{};
        Start();
        hidden = Hidden;
        fWnd->show();
        // Read again for each window, since the object from before has been destroyed. The later
        // checks use this pointer.
        first = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(first && first->IsLocalSQLite());
        fWnd->PhraseViews()->SelectDataNode(first, true, true, false);
    };
    startWith(true);
    TQozFile *second = fHome.AddFile(*fWnd, QStringLiteral("Team"), QStringLiteral("team.qzp"));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->SetLocation(QStringLiteral("12|") +
                                      fHome.Home.filePath(QStringLiteral("team.qozdb")),
                                  ftSQL, true, false),
              1);
    fWnd->CloudSync().SyncPhraseFile(first, firstHub, true, false, false, false);
    fWnd->CloudSync().SyncPhraseFile(second, secondHub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    fWnd->PhraseViews()->SelectDataNode(first, true, true, false);

    const uint8_t shift = kKeyFlagShift, alt = kKeyFlagAlt, ctrl = kKeyFlagCtrl,
                  caps = kKeyFlagCapsLock;
    // Runs counts the synchronisations and Full and Rejoined tell what kind it was. Ctrl alone
    // gives 2, because two files are shared; the other cases give 1.
    struct TCase {
        const char *Name;
        bool Hidden;
        uint8_t Keys;
        int Runs;      // synchronisation runs
        bool Full;     // a full re-sync
        bool Rejoined; // the file left the folder and came back as a new participant
    } cases[] = {
        {"no key: the file shown", true, 0, 1, false, false},
        {"Ctrl: every shared file", true, ctrl, 2, false, false},
        {"Ctrl with Caps Lock on: the file shown", true, uint8_t(ctrl | caps), 1, false, false},
        {"Ctrl+Shift: a full run", true, uint8_t(ctrl | shift), 1, true, false},
        {"Ctrl+Shift with Caps Lock on: an ordinary run", true, uint8_t(ctrl | shift | caps), 1,
         false, false},
        {"Shift+Alt with Caps Lock on: an ordinary run", true, uint8_t(shift | alt | caps), 1,
         false, false},
        {"Shift+Alt: shared again", true, uint8_t(shift | alt), 1, false, true},
        {"Ctrl+Shift without the hidden functions", false, uint8_t(ctrl | shift), 1, false, false},
        {"Shift+Alt without the hidden functions", false, uint8_t(shift | alt), 1, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases with the hidden functions stand together before those without, so the window
        // is restarted once in the loop.
        if (c.Hidden != hidden)
            startWith(c.Hidden);
        // One participant file stands for this computer. Leaving and joining again makes a new
        // participant with another file name, so the list changes although its length is 1 again.
        const QStringList users = UserFiles(firstHub);
        ASSERT_EQ(users.size(), 1);
        const int runs = int(OwnLog().count(QStringLiteral("Sync start")));
        const int full = int(OwnLog().count(QStringLiteral("Full ReSync")));
        held.Keys.Flags = c.Keys;
        fWnd->CloudSync().SyncCloudDBActExecute();
        held.Keys.Flags = 0;
        EXPECT_EQ(OwnLog().count(QStringLiteral("Sync start")) - runs, c.Runs);
        EXPECT_EQ(OwnLog().count(QStringLiteral("Full ReSync")) - full, c.Full ? 1 : 0);
        EXPECT_EQ(UserFiles(firstHub) != users, c.Rejoined)
            << UserFiles(firstHub).join(u' ').toStdString();
        // Even the case that leaves the folder ends with the file sharing the same hub.
        EXPECT_EQ(first->SyncPath(), firstHub);
        EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    }
}

// Plays leaving twice: once for the file that made the folder, which stays in its database, and
// once after joining again, where the file has moved to a database of its own and has to be taken
// back.
TEST_F(TrayWindow, LeavingTheSynchronisationAsksAndTakesAJoinedFileBackToItsDatabase)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("kept here"),
                              QStringLiteral("a"), false),
              nullptr);
    const QString own = file->SQLLocation();
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    ASSERT_EQ(UserFiles(hub).size(), 1);
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    QStringList asked;
    // Starts as a closed box, which counts as No for the question whether to stop.
    int answer = -1;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        asked << Text;
        return answer;
    };

    // No: the file stays shared.
    fWnd->CloudSync().StopSyncCloudActExecute();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Stop synchronising")));
    EXPECT_EQ(file->SyncPath(), hub);
    EXPECT_EQ(UserFiles(hub).size(), 1);

    // Yes on the file that made the folder: it leaves and stays where it is.
    answer = 0;
    fWnd->CloudSync().StopSyncCloudActExecute();
    EXPECT_TRUE(file->SyncPath().isEmpty());
    EXPECT_EQ(file->SQLLocation(), own);
    // The participant file goes with the leaving, so the others no longer count this computer as
    // one of them.
    EXPECT_TRUE(UserFiles(hub).isEmpty());
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 0);
    EXPECT_EQ(fWnd->CloudSync().LastNotifiedFile(), nullptr);

    // Joining the folder again moves the file to a database of its own (and
    // asks whether its own phrases follow); leaving takes it back to the one
    // it had, with its phrases.
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    ASSERT_EQ(file->PathBeforeSync(), own);
    ASSERT_TRUE(file->SQLLocation().contains(QStringLiteral("syncphrases")));
    // Two questions for the two attempts to stop and a third at joining, since both the file and
    // the shared one hold phrases.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked.last().contains(QStringLiteral("already holds phrases")));
    fWnd->CloudSync().StopSyncCloudActExecute();
    EXPECT_EQ(asked.size(), 4);
    EXPECT_TRUE(file->SyncPath().isEmpty());
    // The remembered place is cleared once it has been used; if it stayed, a later leaving could
    // take the file back to a place that no longer fits.
    EXPECT_TRUE(file->PathBeforeSync().isEmpty());
    EXPECT_EQ(file->SQLLocation(), own);
    EXPECT_TRUE(Descriptions(file).contains(QStringLiteral("kept here")));
}

// Compares the notice after an ordinary run with the one after a run that finds an older
// participant: another mode, another text and another colour.
TEST_F(TrayWindow, AnOlderProgramSharingTheFolderIsNoticedApartFromTheSummary)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    const auto colour = [&] { return fWnd->statusBar()->palette().color(QPalette::Window); };
    const QString shots = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp"));

    fWnd->CloudSync().SyncCloudDBActExecute();
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 6);
    // Read while the summary is on show, for the comparison with the warning's colour; the bar is
    // coloured anew with the next notice.
    const QColor summary = colour();
    fWnd->grab().save(shots + QStringLiteral("/sync_notice_summary.png"));

    // Another computer's program keeps an older database version.
    QFile other(QFileInfo(hub).absolutePath() + QStringLiteral("/phrases_0a1b2c3d_0.usr"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // A participant file holds one value on each line. The last one, 18000040, has the form of the
    // version numbers used further down, where 18000000 is shown as 18.0.0.
    other.write("1\r\nOTHERPC\\someone\r\n1\r\nLinux\r\n18000040\r\n");
    // Closed before the run, so the text is in the file and not still in a buffer when the run
    // reads it.
    other.close();
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 7);
    EXPECT_TRUE(fWnd->StatusBar().StatusBarText().contains(QStringLiteral("older program version")))
        << fWnd->StatusBar().StatusBarText().toStdString();
    const QColor warning = colour();
    fWnd->grab().save(shots + QStringLiteral("/sync_notice_older.png"));
    // The warning stands out in a warm tone, the summary does not.
    EXPECT_NE(warning, summary);
    // More red than blue is how the test tells a warm colour, without fixing the exact shade.
    EXPECT_GT(warning.red(), warning.blue());
    EXPECT_LE(summary.red(), summary.blue());
}

// Joining a folder: its one shared file is joined without a question;
// among several the user picks one, the first preselected, and no pick
// joins nothing.
TEST_F(TrayWindow, JoiningAFolderTakesItsSharedFileOrOffersTheChoiceAmongSeveral)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    const QString team = fHome.Home.filePath(QStringLiteral("Team"));
    const QString hub = team + QStringLiteral("/phrases.qozdbhub");
    // Picks the second choice, join, when asked how to share, and says yes to any other question.
    fWnd->CloudSync().AskSyncChoice = [](const QString &, const QString &Text, const QStringList &) {
        return Text.contains(QStringLiteral("You want to")) ? 1 : 0; // join
    };
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) { return team; };
    QStringList offered;
    QString pick;
    // Called when the folder holds more than one shared file, with the name to be preselected. The
    // list keeps each call; an empty answer means that the user picked nothing.
    fWnd->CloudSync().ChooseHubFile = [&](const QString &Folder, const QString &FileName) {
        offered << Folder + u'|' + FileName;
        return pick;
    };

    // A shared file to join, made by this file and left again.
    ASSERT_NO_FATAL_FAILURE(SaveAndWaitForTheNextSecond(file));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    fWnd->CloudSync().StopSyncOf(file, true);
    // Fetched again after the leaving instead of going on with the old pointer.
    file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->SyncPath().isEmpty());

    // Two shared files in the folder: the list, the first by name preselected;
    // no pick, no join.
    QFile(team + QStringLiteral("/archive.qozdbhub")).open(QIODevice::WriteOnly);
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    fWnd->CloudSync().SyncCloudDBActExecute();
    // "archive" comes before "phrases" by name. The empty file is enough to be offered: the list
    // goes by the names in the folder.
    EXPECT_EQ(offered, QStringList{team + QStringLiteral("|archive.qozdbhub")});
    EXPECT_TRUE(file->SyncPath().isEmpty());

    // The one left is joined without the list.
    QFile::remove(team + QStringLiteral("/archive.qozdbhub"));
    fWnd->CloudSync().SyncCloudDBActExecute();
    // Still the one call from before, so with a single file in the folder the list was not shown.
    EXPECT_EQ(offered.size(), 1);
    TQozFile *joined = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(joined, nullptr);
    // Both paths are brought into the same form, as the join may put its path together in another
    // way than the test does.
    EXPECT_EQ(QDir::cleanPath(joined->SyncPath()), QDir::cleanPath(hub));
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
}

// A folder that already holds a shared file is refused, and one with other files leads to the
// offer of a sub-folder. The hooks give the answers by the text of the question, and the number of
// folders asked for shows how often the user was sent back.
TEST_F(TrayWindow, ANewSharedFileGetsAFolderOfItsOwn)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    const QString taken = fHome.Home.filePath(QStringLiteral("Taken"));
    const QString busy = fHome.Home.filePath(QStringLiteral("Busy"));
    ASSERT_TRUE(QDir().mkpath(taken) && QDir().mkpath(busy));
    // Empty files will do, as both folders are judged by the names in them.
    QFile(taken + QStringLiteral("/theirs.qozdbhub")).open(QIODevice::WriteOnly);
    QFile(busy + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    const QString base = QFileInfo(file->SQLLocation().section(u'|', -1)).completeBaseName();

    QStringList folders, picked, names;
    // The first request gets the first folder of the case, the second the next. A request beyond
    // the list gets an empty string, which counts as a cancelled choice and so ends the command.
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) {
        const QString f = folders.value(picked.size());
        picked << f;
        return f;
    };
    // The answers: a new shared file, then by the question's text.
    std::map<QString, int> replies;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        // Looks for the first known part in the question. The two parts do not occur in one
        // another, so the order in the map does not matter; a question that fits neither, such as
        // the choice how to share, gets 0.
        for (const auto &[part, reply] : replies)
            if (Text.contains(part))
                return reply;
        return 0;
    };
    fWnd->CloudSync().AskSyncName = [&](const QString &, const QString &, const QString &Default) {
        names << Default;
        return QStringLiteral("Shared");
    };
    const QString holds = QStringLiteral("already holds a shared phrase file");
    const QString others = QStringLiteral("holds other files");

    // In the second case the taken folder is answered with OK twice, so the folder is asked for
    // three times; the third has other files, and 0 puts the shared file into the sub-folder
    // "Shared". In the third case -1 uses the folder as it is.
    struct TCase {
        const char *Name;
        QStringList Folders;
        int OnTaken;  // the answer to "already holds"
        int OnOthers; // the answer to "other files"
        int Picks;
        QString Hub; // empty: nothing set up
    } cases[] = {
        {"a taken folder, then Cancel", {taken, busy}, -1, 0, 1, QString()},
        {"a taken folder, OK, a folder with other files put apart",
         {taken, taken, busy},
         0,
         0,
         3,
         busy + QStringLiteral("/Shared/") + base + QStringLiteral(".qozdbhub")},
        {"a folder with other files used as it is",
         {busy},
         0,
         -1,
         1,
         busy + u'/' + base + QStringLiteral(".qozdbhub")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        folders = c.Folders;
        picked.clear();
        names.clear();
        replies = {{holds, c.OnTaken}, {others, c.OnOthers}};
        fWnd->CloudSync().SyncCloudDBActExecute();
        EXPECT_EQ(picked.size(), c.Picks);
        EXPECT_EQ(file->SyncPath(), c.Hub);
        if (c.Hub.isEmpty())
            continue;
        EXPECT_TRUE(QFileInfo(c.Hub).isFile());
        // A name is asked for only where a sub-folder is made. The first case does not get here,
        // as it sets up nothing.
        EXPECT_EQ(names.size(), c.OnOthers == 0 ? 1 : 0);
        for (const QString &n : names)
            EXPECT_TRUE(n.endsWith(QStringLiteral(" Sync"))) << n.toStdString();
        file->StopCloudSync();
        // The hub is removed after the file has left it, so the next case does not find a shared
        // file in a folder that should only hold others.
        ASSERT_TRUE(QFile::remove(c.Hub));
    }
}

namespace
{
// Answers the window's own message boxes while this lives: Answer gets each
// box that is shown, once.
// Clicks the command link of the set-up choice named Button.
bool ClickSyncAction(const char *Button)
{
    auto *dlg = qobject_cast<TSyncActDlg *>(QApplication::activeModalWidget());
    // False tells the caller that the set-up choice is not on the screen and that it may look for
    // other boxes.
    if (!dlg || !dlg->isVisible())
        return false;
    if (auto *b = dlg->findChild<QCommandLinkButton *>(QLatin1String(Button)))
        b->click();
    // True once the choice is visible, even if it has no button of that name; the caller then
    // leaves this tick alone.
    return true;
}
// A modal box stops the code that opened it, so the answers come from a timer that runs inside the
// box's event loop. An object of this type has to exist before the call that opens the box and
// ends with its scope, which also ends the timer.
struct TBoxAnswers {
    QTimer Timer;
    // The box answered last. A box can still be the active one at the next tick, and without this
    // it would be answered twice; it is compared by its address alone.
    QMessageBox *Last = nullptr;
    // The set-up choice, when it comes: the command link clicked.
    const char *Action = "SyncCancelBtn";
    explicit TBoxAnswers(std::function<void(QMessageBox *)> Answer)
    {
        QObject::connect(&Timer, &QTimer::timeout, [this, Answer] {
            // The set-up choice is a dialog of another kind and comes before the message boxes, so
            // it is looked for first. If it is there the tick ends, and the box that follows is
            // met by a later one.
            if (ClickSyncAction(Action))
                return;
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == Last || !box->isVisible())
                return;
            Last = box;
            Answer(box);
        });
        Timer.start(50);
    }
};
// Saves a picture of Box for a look at it.
void SaveBox(QMessageBox *Box, const char *Name)
{
    Box->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) + u'/' +
                     QLatin1String(Name));
}
} // namespace

// The question about the password comes before that for the folder, so a No leaves neither a
// folder nor a hub behind. The number of folder requests shows where the command ended.
TEST_F(TrayWindow, ANewSharedFileOfAPasswordProtectedDatabaseAsksFirst)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    ASSERT_FALSE(file->IsEncrypted());
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    const QString team = fHome.Home.filePath(QStringLiteral("Team"));
    const QString base = QFileInfo(file->SQLLocation().section(u'|', -1)).completeBaseName();
    const QString hub = team + u'/' + base + QStringLiteral(".qozdbhub");
    int picks = 0;
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) {
        ++picks;
        return team;
    };
    // A new shared file is chosen; the password question is answered by Reply.
    QStringList asked;
    int reply = 0;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        // Questions about anything else are answered with the first choice, a new shared file, and
        // are not counted.
        if (!Text.contains(QStringLiteral("protected with a password")))
            return 0;
        asked << Text;
        return reply;
    };
    struct TCase {
        const char *Name;
        bool Protected; // the database has a password
        int Reply;      // 0 Yes, 1 No, -1 the box closed
        bool Shared;
    } cases[] = {
        {"a database without a password: nothing asked", false, 0, true},
        {"a protected database, No: nothing shared", true, 1, false},
        {"a protected database, the box closed: nothing shared", true, -1, false},
        {"a protected database, Yes: shared", true, 0, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The first protected case sets the password and the later ones find it in place, so the
        // order of the cases matters: the one without a password has to come first.
        if (c.Protected && !file->IsEncrypted())
            ASSERT_TRUE(file->ProcPWDWrite(QStringLiteral("pw"), true, false, false, true))
                << file->LastDBError().toStdString();
        // Made anew in each case, because the end of the loop removes it with all it holds.
        ASSERT_TRUE(QDir().mkpath(team));
        asked.clear();
        picks = 0;
        reply = c.Reply;
        fWnd->CloudSync().SyncCloudDBActExecute();
        // The box closed and the box answered with No are each one question; the database without
        // a password asks none.
        EXPECT_EQ(asked.size(), c.Protected ? 1 : 0);
        // No ends before the folder is asked for.
        EXPECT_EQ(picks, c.Shared ? 1 : 0);
        EXPECT_EQ(file->SyncPath(), c.Shared ? hub : QString());
        EXPECT_EQ(QFileInfo(hub).isFile(), c.Shared);
        if (c.Shared) {
            EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
            // The file leaves the folder again, or the next case would run an ordinary
            // synchronisation and not a set-up.
            file->StopCloudSync();
        }
        ASSERT_TRUE(QDir(team).removeRecursively());
    }

    // The window's own boxes: the choice, then a question with Yes and No;
    // No keeps the file to itself.
    ASSERT_TRUE(QDir().mkpath(team));
    fWnd->CloudSync().AskSyncChoice = nullptr;
    picks = 0;
    {
        TBoxAnswers answers([&](QMessageBox *Box) {
            asked << Box->text();
            EXPECT_EQ(Box->icon(), QMessageBox::Question);
            EXPECT_NE(Box->button(QMessageBox::Yes), nullptr);
            SaveBox(Box, "sync_protected_question.png");
            // Inside the callback a failed ASSERT leaves the callback alone. It keeps the click
            // below from being made on a button that is not there.
            ASSERT_NE(Box->button(QMessageBox::No), nullptr);
            Box->button(QMessageBox::No)->click();
        });
        // May be set after the object is made, since the timer does not fire until an event loop
        // runs, and that begins with the command below.
        answers.Action = "SyncNewBtn";
        asked.clear();
        fWnd->CloudSync().SyncCloudDBActExecute();
    }
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(file->SyncPath().isEmpty());
    EXPECT_TRUE(QDir(team).isEmpty());
}

// Joining replaces what the file shows with the shared phrases, so its own would be out of sight;
// the user is asked whether they should come along in a folder. The file is brought back to its
// own database after each case, so each one joins from the same state.
TEST_F(TrayWindow, JoiningAFilledSharedFileAsksWhetherTheFilesOwnPhrasesFollow)
{
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    // In the file before it is shared for the first time, and so part of the hub from then on.
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("shared one"),
                              QStringLiteral("a"), false),
              nullptr);
    QStringList asked;
    int reply = 0;
    // Leaving is answered Yes; the question about the own phrases by Reply.
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        if (!Text.contains(QStringLiteral("already holds phrases")))
            return 0;
        asked << Text;
        return reply;
    };
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    ASSERT_TRUE(asked.isEmpty()) << "a new shared file asks nothing";
    // Leaves through the command, as the user would. The question it asks gets a Yes from the
    // hook, because its text does not speak of phrases already held.
    const auto leave = [&](TQozFile *f) {
        fWnd->PhraseViews()->SelectDataNode(f, true, true, false);
        fWnd->CloudSync().StopSyncCloudActExecute();
        ASSERT_TRUE(f->SyncPath().isEmpty());
    };
    leave(file);
    // The phrase the file gets after leaving is not in the shared file.
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("only mine"),
                              QStringLiteral("b"), false),
              nullptr);
    const QString own = file->SQLLocation();
    // The folder for the own phrases is expected under the name of the database, without path and
    // ending.
    const QString ownBase = QFileInfo(own.section(u'|', -1)).completeBaseName();
    // Another database without any phrase.
    TQozFile *empty = fHome.AddFile(*fWnd, QStringLiteral("Empty"), QStringLiteral("empty.qzp"));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->SetLocation(QStringLiteral("12|") +
                                     fHome.Home.filePath(QStringLiteral("empty.qozdb")),
                                 ftSQL, true, false),
              1);
    // Makes sure that there is nothing to bring along, as this is the reason why the last case
    // expects no question.
    ASSERT_EQ(empty->PhraseCount(), 0);
    const QString user = main.GetUserName();

    // Keep is the fourth argument of SyncPhraseFile and says that the file joins again as before.
    // With it, or with a file that holds no phrases, nothing is asked and no folder is made.
    struct TCase {
        const char *Name;
        bool Empty; // the database without phrases joins
        bool Keep;
        int Reply; // 0 Yes, 1 No
        bool Asked;
        bool Follow; // the own phrases come into a folder of their own
    } cases[] = {
        {"No: the shared phrases alone", false, false, 1, true, false},
        {"Yes: the own phrases follow", false, false, 0, true, true},
        {"joining again as before: nothing asked", false, true, 0, false, false},
        {"a file without phrases: nothing asked", true, false, 0, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TQozFile *f = c.Empty ? empty : file;
        asked.clear();
        reply = c.Reply;
        fWnd->CloudSync().SyncPhraseFile(f, hub, true, c.Keep, false, false);
        EXPECT_EQ(asked.size(), c.Asked ? 1 : 0);
        EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
        EXPECT_EQ(f->SyncPath(), hub);
        EXPECT_TRUE(f->SQLLocation().contains(QStringLiteral("syncphrases")))
            << f->SQLLocation().toStdString();
        const QStringList names = Descriptions(f);
        EXPECT_TRUE(names.contains(QStringLiteral("shared one"))) << names.join(u',').toStdString();
        EXPECT_EQ(names.contains(QStringLiteral("only mine")), c.Follow)
            << names.join(u',').toStdString();
        TCustomQozFolder *folder = nullptr;
        // The first folder at the top level with that name, leaving out the trash folder. The loop
        // ends at the first hit.
        for (TCustomQozData *d = f->FirstChild(); d && !folder; d = d->NextData())
            if (d->AsFolder() && !d->IsTrashFolder() && d->Description() == ownBase)
                folder = d->AsFolder();
        EXPECT_EQ(folder != nullptr, c.Follow);
        if (folder) {
            EXPECT_TRUE(Descriptions(folder).contains(QStringLiteral("only mine")));
            // Only this user may change it, as the database says.
            TQozPermissions stored{QString()};
            // Reads the rights from the database by the folder's id and not from the object in
            // memory, so it shows what another program reading this database would find.
            ASSERT_TRUE(stored.LoadSQL(*f->Query2(), folder->IDStr(), false));
            EXPECT_EQ(stored.WriteUsers(), user);
            EXPECT_TRUE(stored.WriteGroups().isEmpty() && stored.WriteDomains().isEmpty());
            EXPECT_TRUE(stored.ReadGroups().isEmpty() && stored.ReadDomains().isEmpty());
            // The rights name this user, so the folder must still be open to changes here.
            EXPECT_TRUE(folder->AccessWritesEnabled());
        }
        leave(f);
        if (!c.Empty) {
            // The joined file goes back to the very database it had before, which the next case
            // needs.
            EXPECT_EQ(f->SQLLocation(), own);
        }
    }

    // The window's own box: a warning with Yes and No; Yes brings the own phrases.
    auto hooked = std::move(fWnd->CloudSync().AskSyncChoice);
    fWnd->CloudSync().AskSyncChoice = nullptr;
    asked.clear();
    {
        TBoxAnswers answers([&](QMessageBox *Box) {
            asked << Box->text();
            EXPECT_EQ(Box->icon(), QMessageBox::Warning);
            EXPECT_NE(Box->button(QMessageBox::No), nullptr);
            SaveBox(Box, "sync_own_phrases_question.png");
            ASSERT_NE(Box->button(QMessageBox::Yes), nullptr);
            Box->button(QMessageBox::Yes)->click();
        });
        // Goes back to the hub that the cases used, this time with the window's own box in place
        // of the hook.
        fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    }
    fWnd->CloudSync().AskSyncChoice = std::move(hooked);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("already holds phrases")));
    EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
    EXPECT_TRUE(Descriptions(file).contains(QStringLiteral("only mine")));
}

// Two rules for the clipboard history, which is a phrase file too: it stays in its database when
// it joins, and it has a sub-folder of its own in a picked folder that no other file may use.
TEST_F(TrayWindow, OnlyAnOrdinaryFileMovesToADatabaseOfItsOwnWhenItJoins)
{
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    main.SetClipboardCacheActive(true);
    TQozFile *clip = main.ClipboardCache();
    ASSERT_NE(clip, nullptr);
    // Put into a database of its own first, since only a file in SQLite can be shared.
    ASSERT_EQ(clip->SetLocation(QStringLiteral("12|") +
                                    fHome.Home.filePath(QStringLiteral("clips.qozdb")),
                                ftSQL, true, false),
              1);
    ASSERT_TRUE(clip->IsLocalSQLite());
    TQozFile *other = fHome.AddFile(*fWnd, QStringLiteral("Other"), QStringLiteral("other.qzp"));
    ASSERT_TRUE(other);
    ASSERT_EQ(other->SetLocation(QStringLiteral("12|") +
                                     fHome.Home.filePath(QStringLiteral("other.qozdb")),
                                 ftSQL, true, false),
              1);
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    // The answer is No for the own phrases, so the joins below differ in nothing but the kind of
    // file.
    fWnd->CloudSync().AskSyncChoice = [](const QString &, const QString &, const QStringList &) {
        return 1;
    };

    struct TCase {
        const char *Name;
        TQozFile *File;
        bool Moves; // to a "syncphrases" database, the one it had remembered
    } cases[] = {
        {"an ordinary file", other, true},
        {"the clipboard history", clip, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Taken before the join, because PathBeforeSync is compared with it; for the file that
        // does not move that field stays empty.
        const QString before = c.File->SQLLocation();
        fWnd->CloudSync().SyncPhraseFile(c.File, hub, true, false, false, false);
        EXPECT_EQ(c.File->SyncPath(), hub);
        EXPECT_EQ(c.File->SQLLocation().contains(QStringLiteral("syncphrases")), c.Moves)
            << c.File->SQLLocation().toStdString();
        EXPECT_EQ(c.File->PathBeforeSync(), c.Moves ? before : QString());
        if (!c.Moves)
            EXPECT_EQ(c.File->SQLLocation(), before);
        c.File->StopCloudSync();
    }

    // A picked folder: the clipboard history's own sub-folder is added to it,
    // and no other file may take that sub-folder.
    const QString cloud = fHome.Home.filePath(QStringLiteral("Cloud"));
    const QString clipFolder = cloud + QStringLiteral("/qoz_clipboard_sync");
    // Made before the command runs, so the sub-folder exists but is empty. The folder picked is
    // the one above it.
    ASSERT_TRUE(QDir().mkpath(clipFolder));
    QString picked;
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) { return picked; };
    QStringList asked;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        asked << Text;
        return 0; // a new shared file
    };
    const QString clipBase = QFileInfo(clip->SQLLocation().section(u'|', -1)).completeBaseName();
    picked = cloud;
    fWnd->PhraseViews()->SelectDataNode(clip, true, true, false);
    fWnd->CloudSync().SyncCloudDBActExecute();
    // The user picked "Cloud", and the hub still lies in "qoz_clipboard_sync" below it.
    EXPECT_EQ(clip->SyncPath(), clipFolder + u'/' + clipBase + QStringLiteral(".qozdbhub"));
    // Another (empty) folder of that name.
    picked = fHome.Home.filePath(QStringLiteral("Cloud2/QOZ_Clipboard_Sync"));
    ASSERT_TRUE(QDir().mkpath(picked));
    asked.clear();
    fWnd->PhraseViews()->SelectDataNode(other, true, true, false);
    fWnd->CloudSync().SyncCloudDBActExecute();
    EXPECT_TRUE(other->SyncPath().isEmpty());
    // The picked folder is written "QOZ_Clipboard_Sync": the name is recognised whatever its upper
    // and lower case, and the ordinary file is turned away with a reason.
    EXPECT_TRUE(asked.join(u' ').contains(QStringLiteral("belongs to the clipboard history")))
        << asked.join(u' ').toStdString();
}

// An empty hub on a file that is not shared yet brings the question how to share it. The test
// keeps the text and the buttons and answers as if the box had been closed.
TEST_F(TrayWindow, SharingAFileWithoutPasswordSaysTheFolderCanReadIt)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    ASSERT_FALSE(file->IsEncrypted());
    QStringList asked, choices;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &Buttons) {
        asked << Text;
        choices = Buttons;
        return -1;
    };
    fWnd->CloudSync().SyncPhraseFile(file, QString(), false, false, false, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral(
        "This phrase file has no password: anyone who can read the shared folder can read its "
        "phrases.")))
        << asked.first().toStdString();
    // The note about the password is put in front of the usual question and does not take its
    // place.
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("You want to")));
    // The three ways of sharing. Cancel is not in the list and is told by -1.
    EXPECT_EQ(choices.size(), 3);
    // Cancel sets nothing up.
    EXPECT_TRUE(file->SyncPath().isEmpty());
}

// "Users" of a shared file: the participants with their roles; the master
// removes another computer, and removing its own row ends the sharing here.
TEST_F(TrayWindow, TheUsersWindowListsTheParticipantsAndRemovesThem)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    // Another computer joined: its user file is in the folder.
    const QString benFile = fHome.Home.filePath(QStringLiteral("Team/phrases_BBBBBBBB_0.usr"));
    {
        QFile f(benFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written with the program's own function, so the file has the layout that the window
        // expects of a participant.
        f.write(SyncUserFileText(QStringLiteral("OFFICE\\ben"), 18000000).toUtf8());
    }
    // With an empty hub the run uses the one the file already shares, and takes note of the
    // participant that has appeared there.
    fWnd->CloudSync().SyncPhraseFile(file, QString(), true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    QAction *users = fWnd->NamedAction(QStringLiteral("SyncUsersAct"));
    ASSERT_TRUE(users);
    ASSERT_FALSE(IsUnbuiltCommand(QStringLiteral("SyncUsersAct")));

    QStringList asked;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &) {
        asked << Text;
        return 0;
    };
    QStringList names, versions;
    // Apart from configOffered, the flags start with the opposite of what is expected, so a
    // callback that finds no window and returns early makes the test fail.
    bool ownBold = false, benBold = true, delOnBen = false, masterOnBen = false,
         masterOnOwn = true, benGone = false, second = false, configOffered = true;
    // Runs inside the modal "Users" window and keeps its findings in the variables above; they are
    // checked after the window has closed.
    QTimer::singleShot(0, [&] {
        TSyncUsersDlg *dlg = fWnd->CloudSync().SyncUsersWindow();
        if (!dlg)
            return;
        dlg->UsersTree->sortItems(TSyncUsersDlg::colName, Qt::AscendingOrder);
        for (int i = 0; i < dlg->UsersTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = dlg->UsersTree->topLevelItem(i);
            names << row->text(TSyncUsersDlg::colName);
            versions << row->text(TSyncUsersDlg::colVersion);
            (dlg->UserOf(row).IsLocal ? ownBold : benBold) = row->font(0).bold();
        }
        dlg->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                         QStringLiteral("/sync_users.png"));
        // A second "Users" only brings the open window forward.
        second = fWnd->CloudSync().DoSyncUsersDlg(file);
        // The rows are found by the participant's id, which for the other computer is the middle
        // part of the file name, "BBBBBBBB".
        QTreeWidgetItem *ben = dlg->RowOf(QStringLiteral("BBBBBBBB"));
        QTreeWidgetItem *own = dlg->RowOf(file->FileGUID());
        if (!ben || !own)
            return;
        dlg->UsersTree->setCurrentItem(ben);
        delOnBen = dlg->DelBtn->isEnabled();
        masterOnBen = dlg->SetMasterItem->isVisible();
        configOffered = dlg->SetConfigItem->isVisible();
        QTest::mouseClick(dlg->DelBtn, Qt::LeftButton);
        benGone = !dlg->RowOf(QStringLiteral("BBBBBBBB"));
        dlg->UsersTree->setCurrentItem(dlg->RowOf(file->FileGUID()));
        // The own row is already the main participant, so making it so is not offered, while it
        // was on the other row.
        masterOnOwn = dlg->SetMasterItem->isVisible();
        // Deleting the own row ends the sharing and also closes the window, which is why the
        // callback does not close it itself.
        QTest::keyClick(dlg->UsersTree, Qt::Key_Delete);
    });
    // "Users" on the file's ribbon group, the file picked in the tree.
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    // Does not return until the window is closed; all the work of the timer's callback takes place
    // within this line.
    users->trigger();
    EXPECT_TRUE(second);
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains(QStringLiteral("OFFICE\\ben"))) << names.join(u',').toStdString();
    EXPECT_TRUE(versions.contains(QStringLiteral("18.0.0"))) << versions.join(u',').toStdString();
    EXPECT_TRUE(ownBold);
    EXPECT_FALSE(benBold);
    EXPECT_TRUE(delOnBen);
    EXPECT_TRUE(masterOnBen);
    EXPECT_TRUE(configOffered); // the main participant may name the configuration master
    EXPECT_FALSE(masterOnOwn);
    EXPECT_TRUE(benGone);
    EXPECT_FALSE(QFileInfo::exists(benFile));
    // Two questions: removing ben, then stopping; no third one to stop.
    EXPECT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(file->SyncPath().isEmpty());
    // Once closed, the window is no longer handed out, so a later "Users" opens a new one.
    EXPECT_EQ(fWnd->CloudSync().SyncUsersWindow(), nullptr);
}

// Starting to share asks with the three choices as command links, the
// missing password said above them; the choice clicked is what happens.
TEST_F(TrayWindow, StartingToShareAsksWithTheThreeChoices)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    // Cancel and Join are played with the same code. For Join the folder is asked for and refused
    // with an empty answer, so both end without sharing; the number of requests tells them apart.
    for (const char *clicked : {"SyncCancelBtn", "SyncJoinBtn"}) {
        SCOPED_TRACE(clicked);
        int folderAsked = 0;
        fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) {
            ++folderAsked;
            return QString();
        };
        QStringList captions;
        bool noteShown = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TSyncActDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Only the links that are visible in the dialog are kept; isVisibleTo answers this
            // without regard to the windows above it.
            for (QCommandLinkButton *b : dlg->findChildren<QCommandLinkButton *>())
                if (b->isVisibleTo(dlg))
                    captions << b->text();
            noteShown = dlg->NoteLbl->isVisibleTo(dlg) &&
                        dlg->NoteLbl->text().contains(QStringLiteral("no password"));
            dlg->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                             QStringLiteral("/sync_act.png"));
            // The link is found by its object name, the one the loop runs over. Its click closes
            // the dialog and so ends the call below.
            QTest::mouseClick(dlg->findChild<QCommandLinkButton *>(QLatin1String(clicked)),
                              Qt::LeftButton);
        });
        fWnd->CloudSync().SyncPhraseFile(file, QString(), false, false, false, false);
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Create a new shared phrase file"),
                                         QStringLiteral("Join a shared phrase file"),
                                         QStringLiteral("Find a shared phrase file in iCloud Drive"),
                                         QStringLiteral("&Cancel")}));
        EXPECT_TRUE(noteShown);
        EXPECT_EQ(folderAsked, QLatin1String(clicked) == QLatin1String("SyncJoinBtn") ? 1 : 0);
        EXPECT_TRUE(file->SyncPath().isEmpty());
    }
}

// The text is typed and left in the editor, without saving. A second database that joins the
// folder shows what really went out: what the first file holds in memory would prove nothing about
// the shared one.
TEST_F(TrayWindow, AnEditNotYetSavedInTheEditorReachesTheSharedFile)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    auto *phrase = static_cast<TQozData *>(file->InsertNew(
        file->LastChild(), dtPhrase, QStringLiteral("edited"), QString(), false));
    ASSERT_NE(phrase, nullptr);
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    // The edit is newer than the shared file's copy of the phrase.
    ASSERT_NO_FATAL_FAILURE(SaveAndWaitForTheNextSecond(file));
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    // Goes to the editor of the window, and the check that follows makes sure that the keys are
    // typed into this phrase and no other.
    fWnd->EditorFrames()->EditItem(phrase);
    QCoreApplication::processEvents();
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_EQ(frame->curData, phrase);
    frame->RichMemo->setFocus();
    QTest::keyClicks(frame->RichMemo, QStringLiteral("new words"));
    QCoreApplication::processEvents();
    // The run of the shared file, with the editor still on the phrase.
    fWnd->CloudSync().SyncPhraseFile(file, QString(), true, false, false, false);
    // For the typed words to be in the hub, the run has to take the text out of the editor before
    // it compares the phrases.
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);

    // Another database joining the folder gets the edited text.
    TQozFile *other = fHome.AddFile(*fWnd, QStringLiteral("Other"), QStringLiteral("other.qzp"));
    ASSERT_TRUE(other);
    ASSERT_EQ(other->SetLocation(QStringLiteral("12|") +
                                     fHome.Home.filePath(QStringLiteral("other.qozdb")),
                                 ftSQL, true, false),
              1);
    fWnd->CloudSync().SyncPhraseFile(other, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    QString text;
    for (TCustomQozData *d = other->FirstChild(); d; d = d->NextData())
        if (d->Description() == QStringLiteral("edited"))
            if (auto *p = dynamic_cast<TCustomQozPhrase *>(d))
                text = p->AsText();
    EXPECT_EQ(text, QStringLiteral("new words"));
}

namespace
{
// Gives the shared database at Hub the version of a newer program.
void MarkNewerVersion(const QString &Hub, int Version)
{
    // The database is open only within this function and is closed at its end, so the runs that
    // follow find it as any other program would have left it.
    TAnyDBData db;
    ASSERT_EQ(db.OpenPhrasesDatabase(Hub, QString(), QString(), false, dtSQLite, false, false, {},
                                     QString(), QString(), QString(), false),
              0);
    db.Query.ExecSQL(QStringLiteral("UPDATE options SET version = %1").arg(Version));
    // Read back, as the tests that use the hub rest on the changed version.
    db.Query.Open(QStringLiteral("SELECT version FROM options"));
    EXPECT_EQ(db.Query.AsInteger(0, 0), Version);
    db.Query.Close();
}
} // namespace

// A hub written by a newer program and a file that is no database both make the run fail, with
// different messages. Each case joins with a new file of its own, as a run on the same one would
// start from what the last one left.
TEST_F(TrayWindow, AFailedRunTellsItsErrorAndANewerSharedFileOffersTheDownloadPage)
{
    // The language data the program ships, for its texts and languages.
    fWnd.reset();
    // The language data is read when the window starts, so it is copied in while no window exists.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                            fHome.Home.filePath(QStringLiteral("program/qozlang.dat"))));
    Start();
    ASSERT_GE(AppLanguage().LanguageCount(), 2);
    // The version the program carries, as at its start.
    struct TVersion {
        // Taken before the constructor puts the new version in, and given back by the destructor
        // on any way out of the test, since the version belongs to the whole process.
        QString Before = QCoreApplication::applicationVersion();
        TVersion() { QCoreApplication::setApplicationVersion(QStringLiteral("18.0.40")); }
        ~TVersion() { QCoreApplication::setApplicationVersion(Before); }
    } version;
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    file->StopCloudSync();
    // The form is the major number times a million plus the rest: 18000050 is 18.0.50, ten above
    // the 18.0.40 set for the program.
    const int newer = 18000050;
    MarkNewerVersion(hub, newer);
    const QString broken = fHome.Home.filePath(QStringLiteral("Broken/phrases.qozdbhub"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).absolutePath()));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of "x" do not begin like an SQLite file, so the opening fails and not the
        // comparison of versions.
        f.write(QByteArray(4096, 'x'));
    }
    QStringList opened;
    fWnd->OpenUrl = [&](const QString &Url) { opened << Url; };
    // The manager holds its updates while the run works.
    int heldAtStart = -1;
    // Keeps the handler that was there and puts it back at the end. The replacement refers to
    // local variables and must not stay behind them.
    struct TLogWatch {
        TMainFile &Main;
        std::function<void(const QString &, int)> Before = Main.Events.OnLog;
        ~TLogWatch() { Main.Events.OnLog = Before; }
    } watch{main};
    // Uses the log line as the moment to look: at "Sync start" the run has just begun, and the
    // state of the manager is noted from within it. The line is then passed on, or OwnLog() would
    // miss it.
    main.Events.OnLog = [&](const QString &Text, int Num) {
        if (Text == QStringLiteral("Sync start"))
            heldAtStart = main.Updating() ? 1 : 0;
        if (watch.Before)
            watch.Before(Text, Num);
    };
    QStringList captions, texts;
    int reply = 0;
    fWnd->CloudSync().AskSyncChoice = [&](const QString &Caption, const QString &Text,
                                          const QStringList &) {
        captions << Caption;
        texts << Text;
        return reply;
    };
    // Shows is a piece of the message, Opens the end of the address. The silent case expects
    // neither, though the run fails as the others do; for the German interface the address has
    // "/de/" in it.
    struct TCase {
        const char *Name;
        QString Hub;
        bool Silent;
        int Language; // 0 English, 1 German
        int Reply;    // 0 Yes, 1 No
        const char *Shows; // part of the box's text; nullptr: no box
        const char *Opens; // end of the address opened; nullptr: none
    } cases[] = {
        {"a newer shared file, Yes", hub, false, 0, 0, "(18.", "/download/"},
        {"a newer shared file, No", hub, false, 0, 1, "(18.", nullptr},
        {"a newer shared file in German, Yes", hub, false, 1, 0, "(18.", "/de/download/"},
        {"a newer shared file, silently", hub, true, 0, 0, nullptr, nullptr},
        {"a broken shared file", broken, false, 0, 0, "The synchronisation failed: ", nullptr},
    };
    int made = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The language the settings keep (n: language n-1).
        const auto useLanguage = [&](int Index) {
            // The setting counts the languages from 1, so index 0, English, is stored as 1 and
            // German as 2.
            fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"),
                                      Index + 1);
            fWnd->Language().ApplyLanguage();
        };
        useLanguage(c.Language);
        captions.clear();
        texts.clear();
        opened.clear();
        heldAtStart = -1;
        reply = c.Reply;
        // A database of its own for each case.
        const QString name = QStringLiteral("other%1").arg(++made);
        TQozFile *other = fHome.AddFile(*fWnd, name, name + QStringLiteral(".qzp"));
        ASSERT_TRUE(other);
        ASSERT_EQ(other->SetLocation(QStringLiteral("12|") +
                                         fHome.Home.filePath(name + QStringLiteral(".qozdb")),
                                     ftSQL, true, false),
                  1);
        fWnd->CloudSync().SyncPhraseFile(other, c.Hub, c.Silent, false, false, false);
        // Back to English before the checks, so a failed one does not leave the next case in
        // German.
        useLanguage(0);
        EXPECT_EQ(fWnd->CloudSync().SyncState(), 2);
        EXPECT_EQ(heldAtStart, 1);
        // The hold is given back after a failed run too. If it were not, the tree would stay
        // frozen after the first error.
        EXPECT_FALSE(main.Updating());
        if (c.Shows) {
            ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
            EXPECT_EQ(captions.first(), QLatin1String(c.Language ? "Fehler" : "Error"));
            EXPECT_TRUE(texts.first().contains(QLatin1String(c.Shows)))
                << texts.first().toStdString();
            // For the newer hub the message also names the version of this program, so the user
            // sees both numbers.
            if (c.Hub == hub)
                EXPECT_TRUE(texts.first().contains(QStringLiteral("(18.0.40)")))
                    << texts.first().toStdString();
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        }
        if (c.Opens) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.first().startsWith(QLatin1String("http")));
            EXPECT_TRUE(opened.first().endsWith(QLatin1String(c.Opens)))
                << opened.first().toStdString();
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        // The failed file leaves the hub before the next case brings its own.
        other->StopCloudSync();
    }

    // The window's own box: an error with Yes and No.
    fWnd->CloudSync().AskSyncChoice = nullptr;
    TQozFile *other = fHome.AddFile(*fWnd, QStringLiteral("Last"), QStringLiteral("last.qzp"));
    ASSERT_TRUE(other);
    ASSERT_EQ(other->SetLocation(QStringLiteral("12|") +
                                     fHome.Home.filePath(QStringLiteral("last.qozdb")),
                                 ftSQL, true, false),
              1);
    QStringList shown;
    {
        TBoxAnswers answers([&](QMessageBox *Box) {
            shown << Box->text();
            EXPECT_EQ(Box->icon(), QMessageBox::Critical);
            EXPECT_NE(Box->button(QMessageBox::No), nullptr);
            SaveBox(Box, "sync_newer_version.png");
            ASSERT_NE(Box->button(QMessageBox::Yes), nullptr);
            Box->button(QMessageBox::Yes)->click();
        });
        fWnd->CloudSync().SyncPhraseFile(other, hub, false, false, false, false);
    }
    ASSERT_EQ(shown.size(), 1);
    // IntToVersion turns the number into the text shown to the user, so the box is checked for the
    // readable version.
    EXPECT_TRUE(shown.first().contains(IntToVersion(newer))) << shown.first().toStdString();
    // The list was emptied for the last case, which opened nothing; the one address is from the
    // Yes in the box.
    EXPECT_EQ(opened.size(), 1);
}

// The same command is given twice. The first sets up the sharing and ends with a bubble at the
// sync buttons, the second finds the file shared already and must not show it again.
TEST_F(TrayWindow, ANewlySharedFilePointsAtTheSyncButtons)
{
    // The language data the program ships, for the balloon's text.
    fWnd.reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                            fHome.Home.filePath(QStringLiteral("program/qozlang.dat"))));
    Start();
    fWnd->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    TRibbonGroup *group = ribbon->Group(QStringLiteral("SyncBar"));
    ASSERT_NE(group, nullptr);
    // The bubble points at a button of the group, and that button is visible only while its tab is
    // the current one. The tab is found as the one that contains the group.
    for (int i = 0; i < ribbon->count(); ++i)
        if (ribbon->widget(i)->isAncestorOf(group))
            ribbon->setCurrentIndex(i);
    const QString team = fHome.Home.filePath(QStringLiteral("Team"));
    ASSERT_TRUE(QDir().mkpath(team));
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) { return team; };
    fWnd->CloudSync().AskSyncChoice = [](const QString &, const QString &, const QStringList &) {
        return 0;
    };
    // Read from the language data copied in above, with an empty text if the entry is missing.
    const QString text = AppTextOr(3962, "");
    struct TCase {
        const char *Name;
        bool Balloon;
    } cases[] = {
        {"set up now: the balloon at the first sync button", true},
        {"already shared: none", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A bubble from the round before would be taken for a new one.
        CloseBubble();
        fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
        fWnd->CloudSync().SyncCloudDBActExecute();
        ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
        QCoreApplication::processEvents();
        ASSERT_TRUE(ribbon->GroupShown(QStringLiteral("SyncBar")));
        // All three have to hold: a bubble exists, it is visible, and it has this text. Another
        // help bubble therefore does not count.
        const bool shown = CurrentBubble && CurrentBubble->isVisible() &&
                           CurrentBubble->MsgLbl->text() == text;
        EXPECT_EQ(shown, c.Balloon);
        if (!shown)
            continue;
        // Two empty texts would be equal as well, so a missing entry in the language data is
        // caught here.
        EXPECT_FALSE(text.isEmpty());
        fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                          QStringLiteral("/sync_new_share_window.png"));
        CurrentBubble->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                                   QStringLiteral("/sync_new_share_bubble.png"));
    }
    CloseBubble();
}

// The program looks for the iCloud Drive folder in the user's home. HOME is pointed at the test's
// folder, where the drive is missing in the first two cases and made for the third.
TEST_F(TrayWindow, TheCloudChoiceSharesTheFileThroughTheICloudDriveFolder)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    // This home stands for the user's home, with or without an iCloud Drive folder.
    struct THome {
        // The old value is read before the constructor changes it and put back at the end, as the
        // variable holds for the whole process.
        QByteArray Before = qgetenv("HOME");
        explicit THome(const QString &Path) { qputenv("HOME", QFile::encodeName(Path)); }
        ~THome() { qputenv("HOME", Before); }
    } home(fHome.Home.path());
    const QString drive = fHome.Home.filePath(QStringLiteral("iCloudDrive"));
    const QString picked = fHome.Home.filePath(QStringLiteral("Picked"));
    const QString container = QStringLiteral("/iCloud~com~brevantix/");
    int picks = 0;
    fWnd->CloudSync().AskSyncFolder = [&](const QString &, const QString &) {
        ++picks;
        return picked;
    };
    QStringList asked;
    int onMissing = 0; // the answer when no iCloud Drive folder is there
    fWnd->CloudSync().AskSyncChoice = [&](const QString &, const QString &Text,
                                          const QStringList &Buttons) {
        // Both questions come through this hook: the choice how to share, answered with the third
        // one, and the one about the missing folder, answered by the case.
        asked << Text;
        if (Text.contains(QStringLiteral("No iCloud Drive folder")))
            return onMissing;
        EXPECT_EQ(Buttons.size(), 3);
        return 2; // the cloud
    };
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    struct TCase {
        const char *Name;
        bool Drive;    // the home has an iCloud Drive folder
        int OnMissing; // 0 Yes, 1 No
        int Picks;
        QString Hub; // empty: nothing shared
    } cases[] = {
        {"no iCloud Drive folder, No", false, 1, 0, QString()},
        {"no iCloud Drive folder, Yes: the chosen folder", false, 0, 1,
         picked + container + QStringLiteral("phrases.qozdbhub")},
        {"the iCloud Drive folder", true, 0, 0,
         drive + container + QStringLiteral("phrases.qozdbhub")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Drive)
            ASSERT_TRUE(QDir().mkpath(drive));
        asked.clear();
        picks = 0;
        onMissing = c.OnMissing;
        fWnd->CloudSync().SyncCloudDBActExecute();
        // With the drive there is one question, the choice; without it the question about the
        // missing folder makes two.
        EXPECT_EQ(asked.size(), c.Drive ? 1 : 2) << asked.join(u'|').toStdString();
        EXPECT_EQ(picks, c.Picks);
        EXPECT_EQ(file->SyncPath(), c.Hub);
        // Nothing was set up, so there is no hub to look for and nothing to leave.
        if (c.Hub.isEmpty())
            continue;
        EXPECT_EQ(fWnd->CloudSync().SyncState(), 3);
        EXPECT_TRUE(QFileInfo(c.Hub).isFile());
        file->StopCloudSync();
    }

    // The window's own choice offers the three choices and Cancel.
    fWnd->CloudSync().AskSyncChoice = nullptr;
    QStringList buttons;
    {
        // Answers from inside the modal dialog, which would otherwise wait for ever. It lives in
        // its own block, so it is gone before the checks.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<TSyncActDlg *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            for (QCommandLinkButton *b : dlg->findChildren<QCommandLinkButton *>())
                buttons << b->text();
            dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                             QStringLiteral("/sync_choice.png"));
            dlg->SyncCancelBtn->click();
        });
        answer.start(50);
        fWnd->CloudSync().SyncCloudDBActExecute();
    }
    // Three choices and Cancel. The list would be longer if the dialog had been met by a second
    // tick.
    EXPECT_EQ(buttons.size(), 4) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Find a shared phrase file in iCloud Drive")))
        << buttons.join(u'|').toStdString();
    EXPECT_TRUE(file->SyncPath().isEmpty());
}

// An ordinary run sends what has changed since the last one. Forcing a folder marks it and all
// below it as changed, so they go out although nobody has edited them; a phrase beside the folder
// shows that no more than this is sent.
TEST_F(TrayWindow, ForcingAFolderSendsItsSubtreeWithTheNextRun)
{
    fWnd->show();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    TCustomQozData *folder = file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Forced"),
                                             QString(), false);
    ASSERT_NE(folder, nullptr);
    TCustomQozData *inside = folder->AsFolder()->InsertNew(nullptr, dtPhrase, QStringLiteral("in"),
                                                           QStringLiteral("a"), false);
    TCustomQozData *outside = file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("out"),
                                              QStringLiteral("b"), false);
    ASSERT_TRUE(inside && outside);
    const QString hub = fHome.Home.filePath(QStringLiteral("Team/phrases.qozdbhub"));
    ASSERT_NO_FATAL_FAILURE(SaveAndWaitForTheNextSecond(file));
    fWnd->CloudSync().SyncPhraseFile(file, hub, true, false, false, false);
    ASSERT_EQ(fWnd->CloudSync().SyncState(), 3);
    fWnd->PhraseViews()->SelectDataNode(folder, true, true, false);
    fWnd->CloudSync().SyncCloudDBActExecute();
    // The baseline: after this run there is nothing left to send, so the items found later come
    // from the forcing.
    ASSERT_EQ(fWnd->StatusBar().StatusBarText(), QStringLiteral("Synchronised: nothing changed."));
    // The items sent by the last run, from its log.
    const auto sent = [&] {
        // Each run remembers where its entries in synclog begin. Rows after that place with act of
        // 0 or more are taken as the items sent, and their ids are compared with those of the
        // nodes.
        TDBQuery *q = file->Query2();
        q->ClearParams();
        q->SetParam(QStringLiteral("r"), file->LastSyncLogStartID());
        q->Open(QStringLiteral("SELECT id FROM synclog WHERE rowid > :r AND act >= 0"));
        QStringList ids;
        for (; !q->Eof(); q->Next())
            ids << q->AsString(0);
        q->Close();
        return ids;
    };
    // The stored times have whole seconds: the mark comes after the last run's.
    QTest::qWait(1100);
    const qsizetype runs = OwnLog().count(QStringLiteral("Sync start"));
    fWnd->NamedAction(QStringLiteral("ForceSyncFolderAct"))->trigger();
    // The command marks the folder and starts the run by itself, and it starts just one.
    EXPECT_EQ(OwnLog().count(QStringLiteral("Sync start")) - runs, 1);
    const QStringList ids = sent();
    EXPECT_TRUE(ids.contains(folder->IDStr())) << ids.join(u' ').toStdString();
    EXPECT_TRUE(ids.contains(inside->IDStr())) << ids.join(u' ').toStdString();
    EXPECT_FALSE(ids.contains(outside->IDStr())) << ids.join(u' ').toStdString();
    // Two changed: the folder and the phrase in it.
    EXPECT_EQ(fWnd->StatusBar().StatusBarText(),
              QStringLiteral("Synchronised: 0 new, 2 changed, 0 moved, 0 deleted."));

    // The notice's sync log link opens the window on that run: the two
    // items with their kind of change.
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("synclog"));
    QCoreApplication::processEvents();
    TSyncLogDlg *log = fWnd->CloudSync().SyncLogWindow();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->isVisible());
    QStringList rows;
    // Name and kind of change are joined with a slash, so one comparison covers both columns for
    // all rows.
    for (int i = 0; i < log->LogTree->topLevelItemCount(); ++i)
        rows << log->LogTree->topLevelItem(i)->text(TSyncLogDlg::colDesc) + u'/' +
                    log->LogTree->topLevelItem(i)->text(TSyncLogDlg::colAction);
    // Makes the order of the window's list unimportant. Capital letters sort before small ones, so
    // "Forced" comes before "in".
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Forced/Changed"), QStringLiteral("in/Changed")}));
    log->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                     QStringLiteral("/sync_log_last_run.png"));
    log->close();
    // A run that brings and sends nothing: the link opens no window. Changes
    // are sent by the second of the last run, so items forced in the second
    // the forced run ended in go once more; the run after that has none.
    QTest::qWait(1100);
    fWnd->CloudSync().SyncCloudDBActExecute();
    QTest::qWait(1100);
    fWnd->CloudSync().SyncCloudDBActExecute();
    ASSERT_EQ(fWnd->StatusBar().StatusBarText(), QStringLiteral("Synchronised: nothing changed."));
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("synclog"));
    QCoreApplication::processEvents();
    // The window from before was closed above, and with nothing in the last run the link must not
    // bring it up again.
    EXPECT_FALSE(log->isVisible());
}

// The offer takes an index file and lets the file shown read it. The index is first open as a file
// of its own, where it must be refused, and then closed.
TEST_F(TrayWindow, AScanFindingNothingOffersACloudIndexFileForTheFileShown)
{
    fWnd->show();
    TQozFile *mine = fHome.AddFile(*fWnd, QStringLiteral("Mine"), QStringLiteral("mine.qzp"));
    TQozFile *phone = fHome.AddFile(*fWnd, QStringLiteral("Phone"), QStringLiteral("phone.qzi"));
    ASSERT_TRUE(mine && phone);
    ASSERT_NE(phone->InsertNew(phone->LastChild(), dtPhrase, QStringLiteral("from the phone"),
                               QStringLiteral("p"), false),
              nullptr);
    // Written to disk, as the file shown will read the index from there and not from the open
    // object.
    ASSERT_TRUE(phone->SaveFile());
    const QString index = fHome.Home.filePath(QStringLiteral("phone.qzi"));
    QStringList kinds;
    // Takes the place of the file dialog and keeps the kind it was asked for.
    fWnd->NewItems().PickFile = [&](int Kind) {
        kinds << QString::number(Kind);
        return index;
    };
    QStringList told;
    fWnd->ShowMessage = [&](const QString &Text) { told << Text; };
    fWnd->PhraseViews()->SelectDataNode(mine, true, true, false);

    // While the index is open in another file it is refused.
    fWnd->CloudSync().DropBoxScanNotFound();
    EXPECT_EQ(kinds, QStringList{QStringLiteral("3")});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("open already")));
    // The refusal leaves the file at its own place, not half moved to the index.
    EXPECT_EQ(mine->LocalLocation(), fHome.Home.filePath(QStringLiteral("mine.qzp")));

    // Once that file is closed the file shown reads it.
    phone->Delete(true);
    fWnd->NamedAction(QStringLiteral("OpenCloudFileAct"))->trigger();
    EXPECT_EQ(mine->LocalLocation(), index);
    EXPECT_TRUE(Descriptions(mine).contains(QStringLiteral("from the phone")));
    // No further message: the second attempt went through without a complaint.
    EXPECT_EQ(told.size(), 1);
}

// Works on the pop-up's own windows with real mouse events. The engine tells which window belongs
// to a level of the menu and where an entry has its row, so no positions are fixed in the test.
TEST_F(TrayWindow, AFolderOfTheTrayPopupOffersANewPhraseAndCanBeDraggedOutAsAToolbar)
{
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    TCustomQozData *folder =
        file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(folder->AsFolder()->InsertNew(nullptr, dtPhrase, QStringLiteral("Regards"),
                                            QStringLiteral("r"), false),
              nullptr);
    fWnd->hide();
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    ASSERT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    // Windows and rows are known only to the Qt version of the pop-up, hence the cast.
    auto *engine = dynamic_cast<TQtPopupMenu *>(fWnd->PopupCommands().TrayPopup());
    ASSERT_NE(engine, nullptr);
    TExMenuItem &root = fWnd->PopupCommands().TrayPopup()->Items();
    TExMenuItem *entry = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (root.ChildMenu(i)->Data == folder)
            entry = static_cast<TExMenuItem *>(root.ChildMenu(i));
    ASSERT_NE(entry, nullptr);
    TExForm *form = engine->FormOf(&root);
    ASSERT_NE(form, nullptr);
    // In the coordinates of the menu's window, which is what the mouse functions expect; it is
    // used for the click and as the start of the drag.
    const QPoint row = engine->RowRect(entry).center();

    // Its sub-menu ends with the entry for a new phrase in that folder.
    QTest::mouseClick(form, Qt::LeftButton, Qt::NoModifier, row);
    QCoreApplication::processEvents();
    ASSERT_NE(engine->FormOf(entry), nullptr);
    ASSERT_GT(entry->StaticCount(), 0);
    // The last of the fixed entries, which has to come after all the others of the sub-menu.
    EXPECT_EQ(static_cast<TExMenuItem *>(entry->StaticItem(entry->StaticCount() - 1))->MenuText(),
              QStringLiteral("Add a new phrase here"));
    engine->FormOf(entry)->grab().save(
        qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
        QStringLiteral("/tray_popup_folder.png"));

    // Dragged beside the menu, the folder becomes a floating toolbar there.
    const QPoint beside(-300, row.y());
    // Press, move and release all go to the menu's window, as a real drag keeps sending to the
    // widget where the button was pressed. The point beside the menu is 300 pixels to the left of
    // its edge.
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseMove(form, beside);
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, beside);
    QCoreApplication::processEvents();
    // The log gives the place on the screen, so the point is turned into screen coordinates before
    // it is compared.
    const QPoint at = form->mapToGlobal(beside);
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    EXPECT_TRUE(OwnLog().contains(
        QStringLiteral("Floating toolbar: Letters at %1, %2").arg(at.x()).arg(at.y())))
        << OwnLog().toStdString();
    EXPECT_NE(folder->AsFolder()->Toolbar(), nullptr);
}

// Three files in three states: a database showing its cached copy, a local file that is
// write-blocked, and one that is neither. The entry has to read the first two again and leave the
// third alone, which the loading lines in the log tell apart.
TEST_F(TrayWindow, TheReloadEntryReadsTheWriteBlockedFilesAndTheDatabaseShownFromItsCopy)
{
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *database = main.MainPhraseFile();
    ASSERT_TRUE(database && database->IsLocalSQLite());
    ASSERT_NE(database->InsertNew(database->LastChild(), dtPhrase, QStringLiteral("in the copy"),
                                  QStringLiteral("a"), false),
              nullptr);
    const QString cache = database->CachePath();
    ASSERT_FALSE(cache.isEmpty());
    QDir().mkpath(QFileInfo(cache).absolutePath());
    // The database is copied as it stands now. The phrase added after this line is missing in the
    // copy, so its presence later shows which of the two is on display.
    ASSERT_TRUE(QFile::copy(database->GetCurrentFile(false), cache));
    ASSERT_NE(database->InsertNew(database->LastChild(), dtPhrase, QStringLiteral("only live"),
                                  QStringLiteral("b"), false),
              nullptr);
    TQozFile *blocked = fHome.AddFile(*fWnd, QStringLiteral("Mine"), QStringLiteral("mine.qzp"));
    TQozFile *untouched = fHome.AddFile(*fWnd, QStringLiteral("Free"), QStringLiteral("free.qzp"));
    ASSERT_TRUE(blocked && untouched);
    ASSERT_NE(blocked->InsertNew(blocked->LastChild(), dtPhrase, QStringLiteral("saved"),
                                 QStringLiteral("c"), false),
              nullptr);
    ASSERT_TRUE(blocked->SaveFile());
    ASSERT_NE(untouched->InsertNew(untouched->LastChild(), dtPhrase, QStringLiteral("free one"),
                                   QStringLiteral("d"), false),
              nullptr);

    // The database shows its copy, the local file is write-blocked.
    fWnd->PhraseViews()->SelectDataNode(database, true, true, false);
    // The state of a database that could not be opened but has a copy. The link "cache" in the
    // status line then loads the copy.
    database->SetBlockReason(brCacheCopyExists);
    fWnd->ActionStates().UpdateMenuStatesFocused();
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("cache"));
    ASSERT_TRUE(database->TempCacheLoaded());
    blocked->SetBlockWrite(true);
    fWnd->hide();

    // The tray pop-up's reload entry reads both again.
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    ASSERT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    TExMenuItem &root = fWnd->PopupCommands().TrayPopup()->Items();
    TExCustomMenuItem *reload = nullptr;
    for (int i = 0; i < root.StaticCount(); ++i)
        if (!root.StaticItem(i)->IsSplitter())
            if (auto *e = static_cast<TExMenuItem *>(root.StaticItem(i));
                e->MenuText() == QStringLiteral("Reload the blocked phrase files"))
                reload = e;
    ASSERT_NE(reload, nullptr);
    // The start of the window and the adding of the file may have loaded it already, so the
    // difference counts and not the total.
    const qsizetype localLoads = OwnLog().count(QStringLiteral("Loading Local file: ") +
                                                fHome.Home.filePath(QStringLiteral("mine.qzp")));
    const qsizetype freeLoads = OwnLog().count(QStringLiteral("Loading Local file: ") +
                                               fHome.Home.filePath(QStringLiteral("free.qzp")));
    // The handler is taken out and the pop-up closed first; then the handler is called with its
    // entry.
    auto click = reload->OnClick;
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrProgram);
    click(reload);
    // The reading does not have to start within the call, so its log line is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(OwnLog().contains(QStringLiteral("Reloading write-blocked files")),
                             5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(blocked->BlockReason(), brNone);
    EXPECT_EQ(OwnLog().count(QStringLiteral("Loading Local file: ") +
                             fHome.Home.filePath(QStringLiteral("mine.qzp"))) -
                  localLoads,
              1);
    EXPECT_TRUE(Descriptions(blocked).contains(QStringLiteral("saved")));
    // Both marks of the copy are gone, and the phrase that only the database has is back.
    EXPECT_FALSE(database->TempCacheLoaded());
    EXPECT_FALSE(database->CacheLoaded());
    EXPECT_TRUE(Descriptions(database).contains(QStringLiteral("only live")));
    // A file that was not blocked is left as it is.
    EXPECT_EQ(OwnLog().count(QStringLiteral("Loading Local file: ") +
                             fHome.Home.filePath(QStringLiteral("free.qzp"))),
              freeLoads);
    EXPECT_FALSE(main.AnyFileBlocked());
}

// The copy on display can be replaced by the database in two ways: by a click on the tray icon
// when all files are blocked, and by the unlocking of the session. Both are played, and at the end
// a call with nothing to do must read nothing.
TEST_F(TrayWindow, ADatabaseShownFromItsCopyIsReadAgainWhenTheFilesAreTriedAgain)
{
    fWnd->show();
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TQozFile *file = main.MainPhraseFile();
    ASSERT_TRUE(file && file->IsLocalSQLite());
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("in the copy"),
                              QStringLiteral("a"), false),
              nullptr);
    // The copy of an earlier load, then a phrase only the database has.
    const QString cache = file->CachePath();
    ASSERT_FALSE(cache.isEmpty());
    QDir().mkpath(QFileInfo(cache).absolutePath());
    ASSERT_TRUE(QFile::copy(file->GetCurrentFile(false), cache));
    ASSERT_NE(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("only live"),
                              QStringLiteral("b"), false),
              nullptr);
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    ASSERT_EQ(fWnd->TreeCommands().CurLevelFile(), file);

    // A database that could not be opened offers its copy with the copy's date.
    file->SetBlockReason(brCacheCopyExists);
    fWnd->ActionStates().UpdateMenuStatesFocused();
    // Mode 2 is the offer of the copy; once the copy is shown it changes to mode 9, the offer to
    // refresh.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 2);
    // Formatted in the same way and from the same file time as the notice, so it fits whatever the
    // locale of the system.
    const QString date = QLocale().toString(QFileInfo(cache).lastModified(), QLocale::ShortFormat);
    EXPECT_TRUE(StatusLabel()->text().contains(date)) << StatusLabel()->text().toStdString();
    EXPECT_TRUE(StatusLabel()->text().contains(QStringLiteral("href=\"cache\"")))
        << StatusLabel()->text().toStdString();
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/cache_notice.png"));

    // Its link shows the copy; the status line then offers the refresh.
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("cache"));
    EXPECT_TRUE(file->TempCacheLoaded());
    EXPECT_TRUE(file->CacheLoaded());
    QStringList names = Descriptions(file);
    EXPECT_TRUE(names.contains(QStringLiteral("in the copy"))) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("only live"))) << names.join(u',').toStdString();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 9);
    // This home has the one file, so its block blocks all; this is what turns the tray click below
    // from a pop-up into a new attempt.
    EXPECT_TRUE(main.AllFilesBlocked());

    // With every file blocked the tray icon tries the files again instead of
    // opening an empty pop-up: the database is read again.
    fWnd->hide();
    Click();
    fWnd->Tray().TrayIconMouseTimerTimer();
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    EXPECT_TRUE(OwnLog().contains(QStringLiteral("Blocked files refreshed: yes")))
        << OwnLog().toStdString();
    EXPECT_FALSE(file->CacheLoaded());
    EXPECT_FALSE(file->TempCacheLoaded());
    EXPECT_EQ(file->BlockReason(), brNone);
    names = Descriptions(file);
    EXPECT_TRUE(names.contains(QStringLiteral("only live"))) << names.join(u',').toStdString();
    fWnd->show();
    fWnd->PhraseViews()->SelectDataNode(file, true, true, false);
    fWnd->ActionStates().UpdateMenuStatesFocused();
    // With the database back there is nothing to offer, and the line is empty.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);

    // Back in an unlocked session the copy on show is replaced by the database too.
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("cache"));
    ASSERT_TRUE(file->TempCacheLoaded());
    // The message the session sends when it is unlocked. A connection that was lost while it was
    // locked may be there again.
    fWnd->Session().WMSessionChange(WTS_SESSION_UNLOCK);
    EXPECT_FALSE(file->CacheLoaded());
    EXPECT_EQ(file->BlockReason(), brNone);

    // Files that are not blocked are left alone unless a reload waits.
    const int loads = int(OwnLog().count(QStringLiteral("Loading SQL file")));
    // Both calls answer with true, as no file is blocked, and the unchanged number of loads shows
    // that they did not read anything.
    EXPECT_TRUE(main.CheckFilesRefresh(false));
    EXPECT_TRUE(main.CheckFilesRefresh(true));
    EXPECT_EQ(int(OwnLog().count(QStringLiteral("Loading SQL file"))), loads);
}

// The notice can be clicked on its link or anywhere else, and both ways have to open the same
// folder.
TEST_F(TrayWindow, TheBackupNoticeOpensTheFolderOfTheBackups)
{
    QStringList opened;
    fWnd->OpenUrl = [&](const QString &Url) { opened << Url; };
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    // The backup path names a file, and what is opened is the folder it lies in. It is made here,
    // as no backup has been written yet.
    const QString backups = QFileInfo(file->GetBackupPath()).absolutePath();
    ASSERT_FALSE(backups.isEmpty());
    ASSERT_TRUE(QDir().mkpath(backups));
    // The notice's link and a click on the notice itself.
    fWnd->show();
    fWnd->StatusBar().SetStatusBarHintMode(8);
    EXPECT_TRUE(StatusLabel()->text().contains(QStringLiteral("href=\"backupfolder\"")))
        << StatusLabel()->text().toStdString();
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/backup_notice.png"));
    fWnd->StatusBar().StatusBarClick();
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("backupfolder"));
    // One entry from the click on the notice and one from the link, in this order.
    EXPECT_EQ(opened, QStringList({backups, backups}));
}

// The click comes over a private bus, as from the desktop, while the keys held are read from the
// recording keyboard. Whether the action ran is seen in the log by its search for the target
// window.
TEST_F(TrayWindow, AMacroNotificationsClickRunsItsActionUnlessCtrlCopiesItsText)
{
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    test::TFakeNotifications service(bus.Address());
    ASSERT_TRUE(service.Valid());
    fWnd->Tray().TrayIcon()->SetNotificationBus(
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("bvx-macro-click-test")));
    THeldKeys held;
    QClipboard *clipboard = QGuiApplication::clipboard();
    struct TCase {
        const char *Name;
        int Kind; // the kind the click finds (4: a macro notification)
        uint8_t Keys;
        const char *Clipboard; // afterwards
        bool Runs;             // the action runs in the window typed into last
    } cases[] = {
        {"Ctrl: the text is copied, nothing runs", 4, kKeyFlagCtrl, "Copy me", false},
        {"no key: the action runs", 4, 0, "before", true},
        {"a kind nobody knows: nothing", 99, 0, "before", false},
    };
    const QString runs = QStringLiteral("Finding target window on baloon click");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A known text before each case, so a copy that should not have been made is noticed.
        clipboard->setText(QStringLiteral("before"));
        fWnd->Tray().ShowMacroNotification(QStringLiteral("Copy me -onclick {#x}"));
        ASSERT_FALSE(service.Notices().isEmpty());
        EXPECT_EQ(service.Notices().last().Body, QStringLiteral("Copy me"));
        // Overwrites the kind set by the notification, so the same click can be tried with a kind
        // that the program does not know.
        fWnd->Expansion().BalloonKind = c.Kind;
        held.Keys.Flags = c.Keys;
        const QString clicked = QStringLiteral("Balloon click: %1").arg(c.Kind);
        const qsizetype clicks = OwnLog().count(clicked), ran = OwnLog().count(runs);
        service.Click(service.Notices().last().Id);
        // The key has to be held until the click has been handled, and the click comes through the
        // event loop. The flags are therefore cleared only after its line is in the log.
        QTRY_VERIFY_WITH_TIMEOUT(OwnLog().count(clicked) > clicks, 5000);
        held.Keys.Flags = 0;
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard->text(), QLatin1String(c.Clipboard));
        EXPECT_EQ(OwnLog().count(runs) - ran, c.Runs ? 1 : 0);
        // None of these clicks may open the program window.
        EXPECT_FALSE(fWnd->isVisible());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bvx-macro-click-test"));
}

// Each case goes on with the language the last one left, so the order matters: one switch to
// German, three clicks that must change nothing, and one switch back.
TEST_F(TrayWindow, CtrlAltClickAtTheRightEndOfTheStatusBarSwitchesBetweenTheFirstTwoLanguages)
{
    // The language data the program ships, read at the window's start.
    fWnd.reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                            fHome.Home.filePath(QStringLiteral("program/qozlang.dat"))));
    Start();
    ASSERT_GE(AppLanguage().LanguageCount(), 2);
    ASSERT_EQ(AppLanguage().CurLanguageName(), QStringLiteral("English"));
    fWnd->show();
    QStatusBar *bar = fWnd->statusBar();
    QAction *sync = fWnd->NamedAction(QStringLiteral("SyncCloudDBAct"));
    const QString english = sync->text();
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // FromRight gives the distance from the right end. 5 and 20 pixels are inside the field that
    // reacts, 40 is outside.
    struct TCase {
        const char *Name;
        Qt::KeyboardModifiers Keys;
        int FromRight; // pixels left of the bar's right end
        const char *Language;
    } cases[] = {
        {"Ctrl+Alt near the right end: the second language", ctrlAlt, 20, "Deutsch"},
        {"Ctrl+Alt further left: nothing", ctrlAlt, 40, "Deutsch"},
        {"Ctrl alone near the right end: nothing", Qt::ControlModifier, 20, "Deutsch"},
        {"Alt alone near the right end: nothing", Qt::AltModifier, 20, "Deutsch"},
        {"Ctrl+Alt near the right end again: the first language", ctrlAlt, 5, "English"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTest::mouseClick(bar, Qt::LeftButton, c.Keys,
                          QPoint(bar->width() - c.FromRight, bar->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(AppLanguage().CurLanguageName(), QLatin1String(c.Language));
        // The window speaks it at once.
        EXPECT_EQ(sync->text() == english, qstrcmp(c.Language, "English") == 0)
            << sync->text().toStdString();
    }
    // Stored as 1, the first language; the setting counts from 1.
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Dialogs"), QStringLiteral("Language")), 1);
}

// The notice has two places to click: its text offers what has been found, its link starts a new
// search. Dialogs and messages go to functions of the test, so nothing waits for a user.
TEST_F(TrayWindow, AClickOnTheUpdateNoticeOffersTheUpdateAndItsLinkLooksAgain)
{
    // One update offered, as a check leaves it.
    UpdateState() = TUpdateState();
    // The state a finished check leaves behind: the first kind offered, its version and its page.
    // 99000000 is far above any version set in these tests.
    UpdateState().OfferedOf(kUpdateKindFirst) = true;
    UpdateState().VersionOf(kUpdateKindFirst) = 99000000;
    UpdateState().WebPage[0] = QStringLiteral("https://example.invalid/update");
    QStringList shown, messages;
    // Called in place of running a dialog. It keeps the dialog's class name and answers as if it
    // had been closed without a choice.
    SetModalRunner([&](QDialog &D) {
        shown << QLatin1String(D.metaObject()->className());
        return int(QDialog::Rejected);
    });
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        messages << Text;
        return int(IDOK);
    });
    // The runner, the sink and the update state belong to the whole process, and the first two
    // refer to local lists. They are cleared on each way out of the test, also after a failed
    // ASSERT.
    struct TReset {
        ~TReset()
        {
            SetModalRunner({});
            SetMessageSink({});
            UpdateState() = TUpdateState();
        }
    } reset;
    fWnd->show();
    fWnd->StatusBar().SetStatusBarHintMode(10);
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 10);
    EXPECT_TRUE(StatusLabel()->text().contains(QStringLiteral("href=\"update\"")))
        << StatusLabel()->text().toStdString();

    // The notice's text offers the update found.
    fWnd->StatusBar().StatusBarClick();
    // One offer was put into the state, and this line names that number.
    EXPECT_EQ(OwnLog().count(QStringLiteral("Update selection shown: 1 offers")), 1);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(messages.isEmpty());
    // Its link looks for updates again; here updates are switched off, which
    // the user is told.
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("NoUpdates"), true);
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("update"));
    // No second dialog: the search ended at the switch, before anything could be offered.
    EXPECT_EQ(shown.size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("switched off")))
        << messages.first().toStdString();
}

// When the road skips a phrase it says so with a balloon that is not forced. The phrase is skipped
// in both cases, which the log shows; only the balloon depends on the switch.
TEST_F(TrayWindow, TheRoadsSkipNoticeIsABalloonThatFollowsTheBalloonSwitch)
{
    // The language data the program ships: the notice's text names the phrase.
    fWnd.reset();
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                            fHome.Home.filePath(QStringLiteral("program/qozlang.dat"))));
    Start();
    ASSERT_EQ(AppLanguage().CurLanguageName(), QStringLiteral("English"));
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    test::TFakeNotifications service(bus.Address());
    ASSERT_TRUE(service.Valid());
    fWnd->Tray().TrayIcon()->SetNotificationBus(
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("bvx-skip-test")));
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    auto *phrase = static_cast<TQozData *>(file->InsertNew(file->LastChild(), dtPhrase,
                                                           QStringLiteral("Signature"),
                                                           QStringLiteral("Regards"), false));
    ASSERT_NE(phrase, nullptr);
    TMainExpansion &x = fWnd->Expansion();
    // Put above the three letters of "sig".
    x.RoadSettings.SkipLength = 30;
    struct TCase {
        const char *Name;
        bool Balloons;
        bool Shown;
    } cases[] = {
        {"balloons on: shown", true, true},
        {"balloons off: the road does not force it", false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->Tray().SetDoBubbles(c.Balloons);
        // The user took the expansion back and types its abbreviation again
        // at once: the road skips it this time and says so.
        phrase->SetSkipAutotextText(QStringLiteral("sig"));
        // Set again in each round, together with the text it is meant for, so the second round
        // begins as the first did.
        phrase->SetSkipAutotext(true);
        AutoWordRec &typed = x.GetInputBuffer();
        typed.Text = QStringLiteral("sig");
        // The position stands behind the third letter, as after typing "sig".
        typed.Pos = 3;
        const qsizetype before = service.Notices().size();
        const qsizetype skipped = OwnLog().count(QStringLiteral("Phrase skipped"));
        x.ExecPhraseInsert(phrase);
        EXPECT_EQ(OwnLog().count(QStringLiteral("Phrase skipped")) - skipped, 1);
        // Set whether or not the balloon is shown.
        EXPECT_EQ(x.Road().BalloonPhrase, phrase);
        ASSERT_EQ(service.Notices().size() - before, c.Shown ? 1 : 0);
        if (c.Shown) {
            // Read in full, since it needs the language data: the name of the phrase is put into
            // the text between quotes.
            EXPECT_EQ(service.Notices().last().Body,
                      QStringLiteral("The phrase \"Signature\" was skipped this time. Click here "
                                     "to see its autotext settings."));
            EXPECT_EQ(fWnd->Tray().BalloonKind(), 3);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bvx-skip-test"));
}
