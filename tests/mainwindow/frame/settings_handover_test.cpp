// The settings window as the main window hands it over: made once, opened on
// the page each caller asks for, and what its OK, Cancel and folder buttons
// leave in the program and in the settings file.
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "dialogs/settings_features.h"
#include "dialogs/settings_network.h"
#include "dialogs/settings_window.h"
#include "expansion/main_expansion.h"
#include "expansion/trigger_section_frame.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "platform/ipc/message_numbers.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/spin_edit.h"
#include "ui/ui_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class SettingsHandover : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fHome.Prepare()); }
    TqozMWnd4 &Start(const QStringList &Extra = {})
    {
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options(Extra));
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        return *fWnd;
    }
    int LogCount(const QString &Part) const
    {
        int n = 0;
        for (const QString &l : Log.LogStrings())
            n += l.contains(Part);
        return n;
    }
    QString ConfigFile() const
    {
        return fWnd->Paths().UserDataFolder + QStringLiteral("config.xml");
    }
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
};

// Plays the user in the settings window: shown as the modal run shows it,
// then Act decides how it closes.
struct SettingsUser {
    int Runs = 0;
    std::function<int(TSettingsForm &)> Act;
    explicit SettingsUser(std::function<int(TSettingsForm &)> A) : Act(std::move(A))
    {
        SetModalRunner([this](QDialog &D) {
            ++Runs;
            auto *f = qobject_cast<TSettingsForm *>(&D);
            if (!f)
                return int(IDCANCEL);
            f->setResult(0);
            f->show();
            test::SettleEvents();
            const int r = Act(*f);
            if (f->isVisible()) {
                f->done(r);
            }
            return f->result() ? f->result() : r;
        });
    }
    ~SettingsUser() { SetModalRunner({}); }
};

} // namespace

TEST_F(SettingsHandover, MadeOnceAndOpenedOnTheLastPage)
{
    TqozMWnd4 &w = Start();
    QList<int> pages;
    SettingsUser user([&](TSettingsForm &F) {
        pages << F.ActivePage();
        F.SelectPage(spSync);
        return int(IDCANCEL);
    });
    const int before = LogCount(QStringLiteral("Creating settings window..."));
    const int createdBefore = LogCount(QStringLiteral("Settings window created in "));
    w.OpenSettings(-1, -1);
    TSettingsForm *form = w.Dialogs().SettingsForm();
    ASSERT_NE(form, nullptr);
    w.OpenSettings(-1, -1);
    EXPECT_EQ(w.Dialogs().SettingsForm(), form);
    EXPECT_EQ(LogCount(QStringLiteral("Creating settings window...")), before + 1);
    EXPECT_EQ(LogCount(QStringLiteral("Settings window created in ")), createdBefore + 1);
    EXPECT_EQ(pages, (QList<int>{spFeatures, spSync}));
    EXPECT_EQ(user.Runs, 2);
}

TEST_F(SettingsHandover, EveryCallerOpensItsPageAndBalloon)
{
    TqozMWnd4 &w = Start();
    struct Case {
        const char *name;
        std::function<void()> open;
        int bubble; // the balloon number asked for, -1: none
        int page;   // the page expected when the balloon's control is not there
    };
    TMainExpansion &x = w.Expansion();
    auto balloon = [&](int Kind) {
        return [&x, Kind] {
            x.BalloonKind = Kind;
            x.ProcBalloonClick(QString());
        };
    };
    const Case cases[] = {
        {"tray menu", [&] { w.findChild<QAction *>(QStringLiteral("SettingsMenu"))->trigger(); },
         -1, spFeatures},
        {"balloon 3", balloon(3), 10, spFeatures},
        {"balloon 5", balloon(5), 3, spFeatures},
        {"balloon 10", balloon(10), 6, spFeatures},
        {"balloon 13", balloon(13), 12, spFeatures},
        {"balloon 20", balloon(20), 38, spFeatures},
        {"balloon 25", balloon(25), -1, spFeatures},
        {"pop-up configuration button", [&] { w.PopupCommands().PopupSettingsItemClick(); }, 20, spFeatures},
        {"trigger list link", [&] { TTriggerSectionFrame::OpenSettingsHook()(4, -1); }, 4,
         spFeatures},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int page = -1, text = -2;
        SettingsUser user([&](TSettingsForm &F) {
            page = F.ActivePage();
            text = F.BubbleTextInd;
            // The window reopens on its first page for the next case.
            F.SelectPage(spFeatures);
            return int(IDCANCEL);
        });
        c.open();
        test::SettleEvents();
        ASSERT_EQ(user.Runs, 1);
        TSettingsForm *form = w.Dialogs().SettingsForm();
        ASSERT_NE(form, nullptr);
        // Where the balloon's control exists, the page that holds it and its text.
        if (c.bubble >= 0) {
            form->PrepareBubbleHelp(c.bubble, -1);
            QWidget *ctrl = form->BubbleCtrl;
            if (ctrl) {
                EXPECT_EQ(text, 2517 + c.bubble);
                EXPECT_EQ(page, form->SwitchToTab);
            } else {
                EXPECT_EQ(text, -1);
                EXPECT_EQ(page, c.page);
            }
            form->PrepareBubbleHelp(-1, -1);
            form->SwitchToTab = spFeatures;
        } else {
            EXPECT_EQ(text, -1);
            EXPECT_EQ(page, c.page);
        }
    }
    // The features page's balloons point at its own boxes.
    SettingsUser user([](TSettingsForm &) { return int(IDCANCEL); });
    w.OpenSettings(-1, -1);
    for (auto [bubble, name] : {std::pair{10, "AutoSkipCheck"}, std::pair{3, "NoCapsCheck"}}) {
        w.Dialogs().SettingsForm()->PrepareBubbleHelp(bubble, -1);
        ASSERT_NE(w.Dialogs().SettingsForm()->BubbleCtrl, nullptr);
        EXPECT_EQ(w.Dialogs().SettingsForm()->BubbleCtrl->objectName(), QLatin1String(name));
        EXPECT_EQ(w.Dialogs().SettingsForm()->SwitchToTab, spFeatures);
    }
}

TEST_F(SettingsHandover, OkWritesTheSettingsFileAndAppliesHotkeys)
{
    for (bool ownFile : {true, false}) {
        SCOPED_TRACE(ownFile);
        const QString named = fHome.Home.filePath(QStringLiteral("named-config.xml"));
        TqozMWnd4 &w = ownFile ? Start() : Start({QStringLiteral("-configfile=") + named});
        const QString target = ownFile ? ConfigFile() : named;
        QFile::remove(ConfigFile());
        QFile::remove(named);
        SettingsUser user([&](TSettingsForm &F) {
            auto *tray = F.findChild<TVisualHotkeyEdit *>(QStringLiteral("TrayPopupHKEdit"));
            tray->SetHotkey(0x0C50); // Ctrl+Alt+P
            F.findChild<QCheckBox *>(QStringLiteral("NoCapsCheck"))->setChecked(true);
            F.OkBtn->click();
            return F.result();
        });
        EXPECT_EQ(w.Dialogs().SettingsActExecute(), IDOK);
        // At once, without a restart.
        EXPECT_EQ(w.Expansion().Hotkeys.TrayPopup, 0x0C50);
        ASSERT_TRUE(QFile::exists(target));
        EXPECT_EQ(QFile::exists(ConfigFile()), ownFile);
        EXPECT_EQ(
            QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        EXPECT_TRUE(xml.contains("3152")) << "TrayPopupShortcut";
        fWnd.reset();
        // After a restart with the same file the key is the program's again.
        TqozMWnd4 &again = ownFile ? Start() : Start({QStringLiteral("-configfile=") + named});
        EXPECT_EQ(again.Expansion().Hotkeys.TrayPopup, 0x0C50);
        EXPECT_TRUE(again.Settings().Bool(QStringLiteral("General"), QStringLiteral("IgnoreCaps")));
        fWnd.reset();
    }
}

TEST_F(SettingsHandover, CancelWritesNothing)
{
    TqozMWnd4 &w = Start();
    QFile::remove(ConfigFile());
    SettingsUser user([&](TSettingsForm &F) {
        F.findChild<QCheckBox *>(QStringLiteral("NoCapsCheck"))->setChecked(true);
        F.CancelBtn->click();
        return F.result();
    });
    EXPECT_EQ(w.Dialogs().SettingsActExecute(), IDCANCEL);
    EXPECT_FALSE(w.Settings().Bool(QStringLiteral("General"), QStringLiteral("IgnoreCaps")));
    EXPECT_FALSE(QFile::exists(ConfigFile()));
}

TEST_F(SettingsHandover, SettingsPressedWhileOpenOnlyRaisesIt)
{
    TqozMWnd4 &w = Start();
    int inner = -1;
    SettingsUser user([&](TSettingsForm &) {
        inner = w.Dialogs().SettingsActExecute();
        return int(IDCANCEL);
    });
    w.Dialogs().SettingsActExecute();
    EXPECT_EQ(user.Runs, 1);
    EXPECT_EQ(inner, 0);
}

TEST_F(SettingsHandover, ManagedConfigurationNamesItsUser)
{
    for (QString manager : {QStringLiteral("admin"), QString()}) {
        SCOPED_TRACE(manager.toStdString());
        TqozMWnd4 &w = Start({QStringLiteral("-nosettings")});
        w.Dialogs().GlobalCfgUser = manager;
        test::CapturedMessages messages;
        SettingsUser user([](TSettingsForm &) { return int(IDCANCEL); });
        EXPECT_EQ(w.Dialogs().SettingsActExecute(), 0);
        EXPECT_EQ(user.Runs, 0);
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(messages.Texts[0].contains(QStringLiteral("admin")), !manager.isEmpty());
        fWnd.reset();
    }
}

TEST_F(SettingsHandover, APopupLayoutChosenTakesEffectAfterOkAndAfterARestart)
{
    // 1 "Hot - Description": the description in the second column.
    TqozMWnd4 &w = Start();
    ASSERT_NE(w.PopupCommands().CursorPopup(), nullptr);
    EXPECT_EQ(MenuColumns().layout, 0);
    EXPECT_EQ(w.PopupCommands().CursorPopup()->CapIndex(), 0);
    const int rebuilt = LogCount(QStringLiteral("UpdateToolbars"));
    SettingsUser user([&](TSettingsForm &F) {
        F.findChild<QComboBox *>(QStringLiteral("PopupModeCombo"))->setCurrentIndex(1);
        F.OkBtn->click();
        return F.result();
    });
    EXPECT_EQ(w.Dialogs().SettingsActExecute(), IDOK);
    EXPECT_EQ(MenuColumns().layout, 1);
    EXPECT_EQ(MenuColumns().description, 1);
    EXPECT_EQ(MenuColumns().number, 0);
    EXPECT_EQ(w.PopupCommands().CursorPopup()->CapIndex(), 1);
    EXPECT_GT(LogCount(QStringLiteral("UpdateToolbars")), rebuilt) << "floating toolbars rebuilt";
    fWnd.reset();
    SetMenuColumnLayout(0);
    TqozMWnd4 &again = Start();
    EXPECT_EQ(again.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupDisplayMode")), 1);
    EXPECT_EQ(MenuColumns().layout, 1);
    EXPECT_EQ(again.PopupCommands().CursorPopup()->CapIndex(), 1);
    fWnd.reset();
    SetMenuColumnLayout(0);
}

TEST_F(SettingsHandover, TheFloatingToolbarsStepAsideWhileTheWindowIsOpen)
{
    TqozMWnd4 &w = Start();
    for (const bool mainShown : {false, true}) {
        SCOPED_TRACE(mainShown ? "program window shown" : "program window hidden");
        w.setVisible(mainShown);
        const int shows = LogCount(QStringLiteral("ShowFloatingPopups"));
        int hiddenWhileOpen = -1;
        SettingsUser user([&](TSettingsForm &F) {
            hiddenWhileOpen = LogCount(QStringLiteral("HideFloatingPopups"));
            F.CancelBtn->click();
            return F.result();
        });
        const int hides = LogCount(QStringLiteral("HideFloatingPopups"));
        w.Dialogs().SettingsActExecute();
        EXPECT_EQ(hiddenWhileOpen, hides + 1);
        // Back after the window, unless the program window covers them.
        EXPECT_EQ(LogCount(QStringLiteral("ShowFloatingPopups")), shows + (mainShown ? 0 : 1));
    }
}

TEST_F(SettingsHandover, LoadingAllDatabaseRowsChangedReloadsTheFilesEvenOnCancel)
{
    TqozMWnd4 &w = Start();
    struct Case {
        const char *name;
        bool changeFromOutside; // the setting changes while the window is open
        bool ok;
        bool reload;
    };
    const Case cases[] = {
        {"Cancel, nothing changed", false, false, false},
        {"Cancel, changed from outside", true, false, true},
        {"OK, nothing changed", false, true, false},
    };
    bool on = w.Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("LoadAllSQLData"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LogCount(QStringLiteral("Refresh all"));
        SettingsUser user([&](TSettingsForm &F) {
            if (c.changeFromOutside) {
                on = !on;
                w.ApplyConfigValue(QStringLiteral("Phrase File"), QStringLiteral("LoadAllSQLData"),
                                   2, on ? QStringLiteral("1") : QStringLiteral("0"));
            }
            (c.ok ? F.OkBtn : F.CancelBtn)->click();
            return F.result();
        });
        EXPECT_EQ(w.Dialogs().SettingsActExecute(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(LogCount(QStringLiteral("Refresh all")), before + (c.reload ? 1 : 0));
    }
}

TEST_F(SettingsHandover, TheFolderButtonsOpenTheProgramWindowOnTheirFolder)
{
    TqozMWnd4 &w = Start();
    ASSERT_NE(w.PhraseFiles(), nullptr);
    TMainFile &main = w.PhraseFiles()->MainFile();
    main.SetClipboardCacheActive(true);
    main.SetLastItemsActive(true);
    struct Case {
        const char *button;
        int result;
        std::function<TExtendedFile *()> folder;
    };
    const Case cases[] = {
        {"GotoClbBtn", srOpenClipCache, [&] { return main.ClipboardCache(); }},
        {"GotoLastUsedBtn", srOpenLastUsed, [&] { return main.LastItemsFolder(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        w.hide();
        SettingsUser user([&](TSettingsForm &F) {
            auto *b = F.findChild<QToolButton *>(QLatin1String(c.button));
            EXPECT_TRUE(b && b->isVisible());
            if (b)
                b->click();
            return F.result();
        });
        EXPECT_EQ(w.Dialogs().SettingsActExecute(), c.result);
        test::SettleEvents();
        ASSERT_NE(c.folder(), nullptr);
        EXPECT_TRUE(w.isVisible());
        ASSERT_NE(w.PhraseViews(), nullptr);
        EXPECT_EQ(w.PhraseViews()->LastSelected, c.folder());
    }
}

TEST_F(SettingsHandover, AFailedUpdateCheckIsToldInTheOpenSettingsWindow)
{
    TqozMWnd4 &w = Start();
    test::CapturedMessages messages;
    messages.Answer = IDNO;
    // A check the user started (not silent) fails while the window is open.
    SettingsUser user([&](TSettingsForm &) {
        w.Updates().UpdateMessage(WM_UPDATEERROR, 0, 0);
        w.Updates().UpdateMessage(WM_UPDATECHECKDONE, 0, 0);
        return int(IDCANCEL);
    });
    w.Dialogs().SettingsActExecute();
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("cannot be reached")));
    // With the window closed the tray tells it; no message box.
    w.Updates().UpdateMessage(WM_UPDATEERROR, 0, 0);
    EXPECT_EQ(messages.Texts.size(), 1);
}

TEST_F(SettingsHandover, ExportedSettingsArePrivateAndLeaveTheStoredSecretsOut)
{
    TqozMWnd4 &w = Start();
    const QString general = QStringLiteral("General");
    w.Settings().SetValue(general, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example"));
    w.Settings().SetValue(general, QStringLiteral("ProxyPort"), 3128);
    w.Settings().SetValue(general, QStringLiteral("DoProxy"), 1);
    w.Settings().SetValue(general, QStringLiteral("ProxyPassword"), QStringLiteral("pr0xy-s3cret"));
    const QString file = fHome.Home.filePath(QStringLiteral("exported.xml"));
    SettingsUser user([&](TSettingsForm &F) {
        F.ChooseSettingsFile = [&](bool Save, const QString &, const QString &) {
            return Save ? file : QString();
        };
        F.ExpItemClick();
        return int(IDCANCEL);
    });
    w.Dialogs().SettingsActExecute();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("proxy.example"));
    EXPECT_FALSE(xml.contains("pr0xy-s3cret"));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("<ProxyPassword>[^<]+</ProxyPassword>"))
                     .match(QString::fromUtf8(xml))
                     .hasMatch())
        << "the password went to the secret store";
    EXPECT_EQ(QFileInfo(file).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              0);
    // No temporary file of the save is left beside it.
    EXPECT_EQ(QDir(fHome.Home.path()).entryList({QStringLiteral("exported.xml?*")}, QDir::Files),
              QStringList{});
}

namespace
{
TEST_F(SettingsHandover, TheClipboardHistorySwitchedOnIsThereAfterARestart)
{
    {
        TqozMWnd4 &w = Start();
        ASSERT_NE(w.PhraseFiles(), nullptr);
        w.Dialogs().SetSpecialFileActive(0, true);
        ASSERT_NE(w.PhraseFiles()->MainFile().ClipboardCache(), nullptr);
        w.SaveSettings();
        fWnd->FormDestroy();
        fWnd.reset();
    }
    TqozMWnd4 &w = Start();
    ASSERT_NE(w.PhraseFiles(), nullptr);
    EXPECT_TRUE(w.PhraseFiles()->MainFile().ClipboardCacheActive());
    TExtendedFile *clip = w.PhraseFiles()->MainFile().ClipboardCache();
    ASSERT_NE(clip, nullptr);
    test::SettleEvents();
    EXPECT_TRUE(clip->SQLConnected());
    EXPECT_NE(clip->TreeNode(), nullptr);
    bool listed = false;
    for (TCustomQozData *d = w.PhraseFiles()->MainFile().FirstChild(); d; d = d->NextData())
        listed = listed || d == clip;
    EXPECT_TRUE(listed);
}
} // namespace
