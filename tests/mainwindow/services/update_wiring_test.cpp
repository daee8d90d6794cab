// The update check inside the main window: its messages reach the window,
// the choice window comes from the window's factory, the user's choice goes
// into the settings, and a setup waiting in the update folder survives the
// shutdown only when the hand-over flag is set.
#include "mainwindow/window_home.h"
#include "mainwindow/tray/main_tray.h"

#include "integrations/update_check.h"
#include "integrations/update_select_dialog.h"
#include "mainwindow/services/main_updates.h"
#include "support/wait_events.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class UpdateWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        UpdateState() = TUpdateState();
    }
    void TearDown() override
    {
        SetModalRunner({});
        fWnd.reset();
        UpdateEnvironment() = TUpdateEnvironment();
        Log.SetActive(false);
    }
    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(UpdateWiring, AWaitingSetupIsKeptOnlyWithTheHandOverFlag)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        const auto looked = [] {
            return Log.LogStrings().join('\n').count("CheckForUpdates -> Is needed?");
        };
        const qsizetype before = looked();
        fWnd = fHome.StartWindow();
        // The start-up look into the update folder is over first.
        ASSERT_TRUE(WaitWithEvents([&] { return looked() > before; }));
        const QString folder = fWnd->Paths().UpdateFolder;
        ASSERT_FALSE(folder.isEmpty());
        QDir().mkpath(folder);
        const QString setup = QDir(folder).filePath(QStringLiteral("BrevantixSetup.deb.p7m"));
        QFile f(setup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("setup");
        f.close();
        EXPECT_FALSE(fWnd->Updates().KeepUpdateFolder());
        fWnd->Updates().SetKeepUpdateFolder(keep);
        fWnd->FormDestroy();
        EXPECT_EQ(QFile::exists(setup), keep);
        fWnd.reset();
    }
}

TEST_F(UpdateWiring, AUserCheckShowsTheChoiceAndASkipIsStored)
{
    fWnd = fHome.StartWindow();
    TSettings &s = fWnd->Settings();
    // A new user's program checks nothing on its own; the user may ask.
    EXPECT_FALSE(fWnd->Updates().GetUpdatesEnabled());
    EXPECT_TRUE(fWnd->Updates().UpdatesEnabled());
    s.SetValue("General", "CheckUpdates", 2);
    ASSERT_TRUE(fWnd->Updates().GetUpdatesEnabled());
    QFile doc(fWnd->Paths().UserDataFolder + "updates.xml");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("<?xml version=\"1.0\"?><updates><interval>3</interval><client><versions>"
              "<majorupdate>99.1.0</majorupdate></versions></client></updates>");
    doc.close();

    QStringList shown;
    SetModalRunner([&](QDialog &d) {
        auto &dlg = dynamic_cast<TUpdateSelDlg &>(d);
        dlg.show();
        shown << dlg.SelLbl->text();
        QTest::mouseClick(dlg.RadioButton4, Qt::LeftButton, {},
                          QPoint(8, dlg.RadioButton4->height() / 2));
        QTest::mouseClick(dlg.YesBtn, Qt::LeftButton);
        return dlg.result();
    });
    const double before = s.Float("General", "NextUpdate");
    ASSERT_TRUE(fWnd->Updates().GetUpdates(false, true, true));
    ASSERT_TRUE(WaitWithEvents(
        [&] { return !shown.isEmpty() && s.Float("General", "NextUpdate") != before; }));
    EXPECT_EQ(shown, QStringList{"Major update v99.1.0"});
    EXPECT_EQ(s.Int("General", "SkipUpdateVer1"), 99001000);
    // The document's interval sets the next check three days ahead.
    const double next = s.Float("General", "NextUpdate");
    const double now = s.Float("General", "LastUpdateSuccess");
    EXPECT_NEAR(next - now, 3.0, 0.01);
    EXPECT_TRUE(Log.LogStrings().join('\n').contains("Update: Successfull"));
}

TEST_F(UpdateWiring, AnUpdateFoundByTheTimedCheckIsOfferedFromTheTrayMenu)
{
    fWnd = fHome.StartWindow();
    TSettings &s = fWnd->Settings();
    s.SetValue("General", "CheckUpdates", 2);
    s.SetValue("General", "SilentUpdates", false);
    // No check of its own at start: the one below is the timed check.
    s.SetValue("General", "NextUpdate", 1.0e6);
    QFile doc(fWnd->Paths().UserDataFolder + "updates.xml");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("<?xml version=\"1.0\"?><updates><interval>3</interval><client><versions>"
              "<majorupdate>99.1.0</majorupdate></versions></client></updates>");
    doc.close();
    QStringList shown;
    SetModalRunner([&](QDialog &d) {
        auto &dlg = dynamic_cast<TUpdateSelDlg &>(d);
        dlg.show();
        shown << dlg.objectName();
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        return dlg.result();
    });
    QAction *entry = fWnd->NamedAction(QStringLiteral("UpdatePendingItem"));
    // Nothing found yet: the entry is hidden and a click offers nothing.
    fWnd->Tray().UpdateTrayMenu();
    EXPECT_FALSE(entry->isVisible());
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());

    // The timed check finds a version: only a balloon tells of it (once the
    // start's look into the update folder is over).
    ASSERT_TRUE(WaitWithEvents([&] { return fWnd->Updates().GetUpdates(true, false, true); }));
    ASSERT_TRUE(WaitWithEvents([&] {
        fWnd->Tray().UpdateTrayMenu();
        return entry->isVisible();
    }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(fWnd->Tray().TrayRightPopup()->defaultAction(), entry);
    // The user picks the tray menu's entry: the choice of the found update
    // opens (its offers are checked on the display).
    entry->trigger();
    ASSERT_TRUE(WaitWithEvents([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.size(), 1);
}
