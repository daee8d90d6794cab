// The caret pop-up driven by keys from the hook, the tray pop-up hotkey,
// content-level hotkeys and phrase hotkeys, on the main window with its
// phrase files and Qt pop-up menus (offscreen).
#include "mainwindow/window_home.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/frame/window_sink.h"

#include "e2e/e2e_rich.h"
#include "platform/ipc/message_numbers.h"

#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"
#include "expansion/keybd.h"
#include "expansion/output_fakes.h"
#include "expansion/recording_injection.h"
#include "foundation/hotkey_codes.h"
#include "foundation/logger.h"
#include "keyhook/hook_messages.h"
#include "mainwindow/popups/floating_toolbars.h"
#include "mainwindow/popups/popup_sort.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/program_state.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "popupmenu/menu_painting.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/preview_hints.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

constexpr uint8_t kTab = 9, kEnter = 13, kEscape = 27, kPageDown = 34, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
                  kShift = 0x02, kCtrlAlt = 0x0C;

class PopupHotkeys : public ::testing::Test
{
protected:
    // Commands here open the settings window; it closes as by Cancel.
    test::TSettingsWindowCancels fSettingsCancels;
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        // Without the hook nothing switches the table on.
        fWnd->Hooks().HotkeyEngine().SetEnabled(true);
        TMainExpansion &x = fWnd->Expansion();
        x.OutWindows = &fWindows;
        x.OutClipboard = &fClipboard;
        x.OutHook = &fHook;
        SetKeyInjection(&fKeys);
        // Every output goes through the clipboard.
        fWnd->Settings().SetValue(QStringLiteral("Expert"), QStringLiteral("UseClbFrom"), 1);
        fFile = Main().MainPhraseFile();
        ASSERT_NE(fFile, nullptr);
    }
    void TearDown() override
    {
        fWnd.reset();
        SetKeyInjection(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Log.SetActive(false);
    }
    TMainFile &Main() { return fWnd->PhraseFiles()->MainFile(); }
    TQozPhrase *Phrase(const QString &Description, const QString &Text, TExShortcut Hotkey = 0,
                       TCustomQozFolder *Parent = nullptr)
    {
        TCustomQozFolder *in = Parent ? Parent : fFile;
        auto *p = static_cast<TQozPhrase *>(in->InsertNew(in->LastChild(), dtPhrase, Description, QString(), false));
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        if (Hotkey) {
            TriggerSettings t;
            t.AType = 10;
            t.Key = Hotkey;
            t.Active = p->IsActive(true);
            t.Level = p->CurrentTriggerSaveLevel();
            Services().triggers->Register(p, t);
        }
        return p;
    }
    // The registered trigger of a phrase with one trigger.
    static TTriggerEvent *TriggerOf(TQozPhrase *P)
    {
        for (TTriggerEvent *e : std::as_const(EventMonitor().EventList))
            if (e->Data == static_cast<TCustomQozData *>(P))
                return e;
        return nullptr;
    }
    // The caret pop-up as typing opens it: the phrases to choose from.
    TExPopupMenu &ShowChoice(const QList<TQozData *> &List)
    {
        fWnd->Expansion().Road().HotkeyPopup = false;
        fWnd->Sink().PopupDataList(List, 1, QStringLiteral("Notes"), QStringLiteral("editor"), 3);
        return *fWnd->PopupCommands().CursorPopup();
    }
    static QStringList Captions(TExMenuItem &Level)
    {
        QStringList r;
        for (int i = 0; i < Level.AllCount(); ++i) {
            TExCustomMenuItem *e = Level.AllItem(i);
            r << (e->IsSplitter() ? QStringLiteral("-") : static_cast<TExMenuItem *>(e)->MenuText());
        }
        return r;
    }
    static QString SelectedCaption(TExPopupMenu &M)
    {
        TExMenuItem *open = M.CurrentMenu();
        TExCustomMenuItem *s = open ? open->SelectedItem() : nullptr;
        return s && !s->IsSplitter() ? static_cast<TExMenuItem *>(s)->MenuText() : QString();
    }
    bool Key(uint8_t Vk, uint8_t Modifiers = 0)
    {
        return fWnd->Expansion().ProcKeyInput(Vk, false, Modifiers, true);
    }
    // A hotkey press; a blocking one arrives as a posted WM_HOTKEY.
    void Hotkey(uint8_t Vk, uint8_t Modifiers)
    {
        Key(Vk, Modifiers);
        Settle();
    }
    // The hook reports that the table held the key-down of Vk back.
    void Swallowed(uint8_t Vk)
    {
        intptr_t result = 0;
        fWnd->Expansion().HookMessage(WM_HOOKINFO, HookInfoSwallowed, Vk | 0x10000, result);
    }
    // Keys typed into the application, as "+vk"/"-vk".
    QStringList Typed() const
    {
        QStringList r;
        for (const std::string &e : fKeys.Events)
            r << QString::fromStdString(e);
        return r;
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    test::TFakeWindows fWindows;
    test::TFakeClipboard fClipboard;
    test::TFakeHook fHook;
    test::TRecordingInjection fKeys; // nothing reaches the display
};

} // namespace

TEST_F(PopupHotkeys, DownSelectsTheNextEntryAndEnterExecutesIt)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    TExPopupMenu &m = ShowChoice({a, b});
    ASSERT_TRUE(m.IsVisible());
    // Phrases of the list are put on top one after another.
    EXPECT_EQ(Captions(m.Items()), (QStringList{"Beta", "Alpha"}));
    EXPECT_EQ(SelectedCaption(m), "Beta");
    EXPECT_FALSE(fWnd->Expansion().PopupNavigation());

    EXPECT_TRUE(Key(kDown));
    EXPECT_EQ(SelectedCaption(m), "Alpha");
    EXPECT_TRUE(fWnd->Expansion().PopupNavigation());
    EXPECT_TRUE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEnter, hdsNil));

    // Enter now executes the entry and does not reach the application.
    EXPECT_FALSE(Key(kEnter));
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(fClipboard.Text, "alpha text");
    // The pop-up's keys left the hotkey table with it.
    EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kDown, hdsNil));
    EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEnter, hdsNil));
}

TEST_F(PopupHotkeys, KeysThatCloseTheCaretPopup)
{
    struct Case {
        const char *Name;
        uint8_t Key, Modifiers;
        bool PassedOn; // the key goes on to the application
    } cases[] = {
        {"Shift+Down", kDown, kShift, true},
        {"Escape", kEscape, 0, true},
        {"Enter before any navigation", kEnter, 0, true},
    };
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        TExPopupMenu &m = ShowChoice({a, b});
        ASSERT_TRUE(m.IsVisible());
        EXPECT_EQ(Key(c.Key, c.Modifiers), c.PassedOn);
        Settle();
        EXPECT_FALSE(m.IsVisible());
        EXPECT_TRUE(fClipboard.Text.isEmpty()); // nothing was executed
        EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kDown, hdsNil));
    }
}

TEST_F(PopupHotkeys, EnterTabAndArrowsAreHeldFromTheOpeningAndGoOnWhenUnused)
{
    // Held from the start, a fast Enter after Down cannot overtake the Down
    // on its way through a busy program; keys the pop-up does not use reach
    // the application once, after it is done with them.
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("ExecKey"), int(kRight | 0x400));
    fWnd->Expansion().Hotkeys.Exec = TExShortcut(kRight | 0x400);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Keys; // pressed in turn, each held back by the hook
        bool Closed;               // the pop-up closed
        QString Executed;          // the phrase inserted
        QStringList Typed;         // keys that went on to the application
    } cases[] = {
        {"Enter at once", {kEnter}, true, "", {"+13", "-13"}},
        {"Tab at once", {kTab}, true, "", {"+9", "-9"}},
        {"Down, then Enter", {kDown, kEnter}, true, "alpha text", {}},
        {"Left without sub-menus", {kLeft}, true, "", {"+37", "-37"}},
        {"Right without sub-menus", {kRight}, true, "", {"+39", "-39"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        TExPopupMenu &m = ShowChoice({a, b});
        ASSERT_TRUE(m.IsVisible());
        for (uint8_t k : {kEnter, kTab, kLeft, kUp, kRight, kDown, kPageDown})
            EXPECT_TRUE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(k, hdsNil)) << int(k);
        fKeys.Events.clear();
        for (uint8_t k : c.Keys) {
            Key(k);
            Swallowed(k);
        }
        Settle();
        EXPECT_EQ(m.IsVisible(), !c.Closed);
        EXPECT_EQ(fClipboard.Text, c.Executed);
        QStringList typed = Typed();
        if (!c.Executed.isEmpty()) // the output's own keys
            typed = typed.filter(QRegularExpression("^[+-](13|9|37|39)$"));
        EXPECT_EQ(typed, c.Typed);
        m.HideMenu(hrUserClose);
        Settle();
    }
    // Pressed after the pop-up closed, before the hook learned of it: held
    // back all the same, and typed again.
    TExPopupMenu &m = ShowChoice({a, b});
    m.HideMenu(hrUserClose);
    EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEnter, hdsNil));
    fKeys.Events.clear();
    Key(kEnter);
    Swallowed(kEnter);
    EXPECT_EQ(Typed(), (QStringList{"+13", "-13"}));
    // Held by the blocked keyboard of an output, which types it itself.
    fKeys.Events.clear();
    fWnd->Expansion().Road().KeyboardBlocked = true;
    Key(kEnter);
    Swallowed(kEnter);
    fWnd->Expansion().Road().KeyboardBlocked = false;
    EXPECT_TRUE(Typed().isEmpty());
}

TEST_F(PopupHotkeys, NumberedKeysWithEveryModifierRunThePagesEntry)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    TQozPhrase *c3 = Phrase("Gamma", "gamma text");
    struct Case {
        const char *Name;
        int Modifier;    // PopupModifier
        uint8_t State;   // modifiers held with the digit
    } cases[] = {
        {"no modifier", 0, 0},
        {"Shift", 1, 0x02},
        {"Alt", 2, 0x04},
        {"Ctrl", 3, 0x08},
        {"Win", 4, 0x10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupShortcutType"), 1);
        fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupModifier"), c.Modifier);
        fWnd->PopupCommands().UpdatePopupQuickKeys();
        TExPopupMenu &m = ShowChoice({a, b, c3});
        ASSERT_TRUE(m.IsVisible());
        ASSERT_EQ(Captions(m.Items()), (QStringList{"Gamma", "Beta", "Alpha"}));
        const TExShortcut two = KeyStateToHotkeyCode('2', c.State);
        EXPECT_TRUE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(two, hdsNil));
        // The hook's modifier state goes with its keys.
        fWnd->Expansion().Road().ModifierState = c.State;
        Key('2', c.State);
        fWnd->Expansion().Road().ModifierState = 0;
        Settle();
        EXPECT_EQ(fClipboard.Text, "beta text");
        EXPECT_FALSE(m.IsVisible());
    }
}

TEST_F(PopupHotkeys, ARightClickOnAnEntryOffersWhatSuitsItsItem)
{
    auto *folder = static_cast<TCustomQozFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    folder->SetShowInPopup(true);
    Phrase("Inner", "inner text", 0, folder);
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    QClipboard *system = QGuiApplication::clipboard();
    // The entry's own right click, as the menu window hands it over.
    const auto rightClick = [&](TExPopupMenu &M, const QString &Caption) -> QMenu * {
        for (int i = 0; i < M.Items().AllCount(); ++i) {
            auto *e = static_cast<TExMenuItem *>(M.Items().AllItem(i));
            if (!e->IsSplitter() && e->MenuText() == Caption && e->OnMouse) {
                e->OnMouse(e, mbRight, 0, 40, 40);
                return fWnd->PopupCommands().DataPopup();
            }
        }
        return nullptr;
    };
    const auto shown = [](QMenu *Menu) {
        QStringList r;
        for (QAction *act : Menu->actions())
            if (act->isVisible() && !act->isSeparator())
                r << act->objectName();
        return r;
    };
    // Below the item's own entries the menu's: the quick-search options,
    // where the caret pop-up opens, the tray filter and the settings.
    const QStringList caretMenu = {"ShowPreviewItem",  "qsInlineItem2",    "qsCaseItem2",
                                   "qsRecurseItem2",   "qsQuickJumpItem2", "PosItem",
                                   "PopupSettingsItem", "Reverttodefault2"};
    const QStringList trayMenu = {"ShowPreviewItem",  "qsInlineItem2",    "qsCaseItem2",
                                  "qsRecurseItem2",   "qsQuickJumpItem2", "FilterTrayItem",
                                  "PopupSettingsItem", "Reverttodefault2"};
    struct Case {
        const char *Name;
        bool Tray;
        QString Entry;
        QStringList Offered;
    } cases[] = {
        {"a phrase", false, "Alpha",
         QStringList{"EditDataMenu", "CopyDataMenu", "DataPasteMenu", "EditDataAppsMenu",
                     "FloatDataMenu"} +
             caretMenu},
        {"a folder", false, "Letters",
         QStringList{"EditDataMenu", "EditDataAppsMenu", "FloatDataMenu"} + caretMenu},
        {"a phrase in the tray pop-up", true, "Beta",
         QStringList{"EditDataMenu", "CopyDataMenu", "DataPasteMenu", "EditDataAppsMenu",
                     "FloatDataMenu"} +
             trayMenu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Tray)
            fWnd->Tray().ShowTrayPopup(10, 10, {a, b, folder});
        TExPopupMenu &m = c.Tray ? *fWnd->PopupCommands().TrayPopup() : ShowChoice({a, b, folder});
        ASSERT_TRUE(m.IsVisible());
        QMenu *menu = rightClick(m, c.Entry);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(shown(menu), c.Offered);
        EXPECT_EQ(fWnd->PopupCommands().LastPopupPhrase->Description(), c.Entry);
        menu->hide();
        m.HideMenu(hrUserClose);
        Settle();
    }
    // Copy puts the finished text on the clipboard and leaves the pop-up open.
    TExPopupMenu &m = ShowChoice({a, b});
    QMenu *menu = rightClick(m, "Alpha");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("CopyDataMenu")->trigger();
    EXPECT_EQ(system->text(), "alpha text");
    EXPECT_TRUE(m.IsVisible());
    EXPECT_TRUE(fClipboard.Text.isEmpty());
    // Paste inserts the clicked entry, not the selected one, and closes.
    ASSERT_EQ(SelectedCaption(m), "Beta");
    menu = rightClick(m, "Alpha");
    menu->findChild<QAction *>("DataPasteMenu")->trigger();
    Settle();
    EXPECT_EQ(fClipboard.Text, "alpha text");
    EXPECT_FALSE(m.IsVisible());
    // The preview switch is the pop-ups' hint setting.
    const bool hints = fWnd->Settings().Bool("Popup", "PopupShowHint");
    TExPopupMenu &again = ShowChoice({a, b});
    menu = rightClick(again, "Beta");
    EXPECT_EQ(menu->findChild<QAction *>("ShowPreviewItem")->isChecked(), again.ItemHints);
    menu->findChild<QAction *>("ShowPreviewItem")->trigger();
    EXPECT_EQ(fWnd->Settings().Bool("Popup", "PopupShowHint"), !hints);
    EXPECT_EQ(again.ItemHints, !hints);
    again.HideMenu(hrUserClose);
}

TEST_F(PopupHotkeys, TheEntryMenuOpensAndCopiesTheAddressesInThePhrase)
{
    TQozPhrase *contact =
        Phrase("Contact", "Mail ann@example.org or read https://example.org/docs");
    TQozPhrase *site = Phrase("Site", "https://example.org");
    TQozPhrase *plain = Phrase("Plain", "no address here");
    QStringList opened;
    fWnd->TreeMenus()->OpenTarget = [&](const QString &Target) {
        opened << Target;
        return true;
    };
    const auto entryMenu = [&](TExPopupMenu &M, const QString &Caption) -> QMenu * {
        for (int i = 0; i < M.Items().AllCount(); ++i) {
            auto *e = static_cast<TExMenuItem *>(M.Items().AllItem(i));
            if (!e->IsSplitter() && e->MenuText() == Caption && e->OnMouse) {
                e->OnMouse(e, mbRight, 0, 40, 40);
                return fWnd->PopupCommands().DataPopup();
            }
        }
        return nullptr;
    };
    // What the address entries offer: a single entry's caption, or a
    // sub-menu's title and its entries.
    const auto offered = [](QMenu *Menu) {
        QStringList r;
        for (const char *name : {"OpenPhraseDomainMenu", "OpenPhraseEmailMenu",
                                 "OpenPhrasePathMenu", "OpenPhraseFolderMenu", "CopyPathMenu"}) {
            auto *single =
                Menu->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
            auto *list = Menu->findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
            if (single && single->isVisible())
                r << single->text();
            if (list && list->menuAction()->isVisible()) {
                QStringList entries;
                for (QAction *a : list->actions())
                    entries << a->text();
                r << list->title() + ": " + entries.join(" | ");
            }
        }
        return r;
    };
    const auto subEntry = [](QMenu *Menu, const char *Name, const QString &Text) -> QAction * {
        if (auto *list = Menu->findChild<QMenu *>(QLatin1String(Name), Qt::FindDirectChildrenOnly))
            for (QAction *a : list->actions())
                if (a->text() == Text)
                    return a;
        return nullptr;
    };

    struct Case {
        const char *Entry;
        QStringList Offered;
    } cases[] = {
        // The mail address's site joins the web addresses; either address
        // may be copied.
        {"Contact",
         {"Open web address: http://www.example.org | https://example.org/docs",
          "Write to ann@example.org",
          "Copy path to clipboard: ann@example.org | https://example.org/docs"}},
        // An address that is the whole text is not offered for copying.
        {"Site", {"Open https://example.org"}},
        {"Plain", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Entry);
        TExPopupMenu &m = ShowChoice({contact, site, plain});
        ASSERT_TRUE(m.IsVisible());
        QMenu *menu = entryMenu(m, c.Entry);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(offered(menu), c.Offered);
        menu->hide();
        m.HideMenu(hrUserClose);
    }

    // Each entry acts on its own address and closes the pop-up.
    struct Click {
        const char *Name, *Sub, *Opened;
    } clicks[] = {
        {"OpenPhraseEmailMenu", nullptr, "mailto:ann@example.org"},
        {"OpenPhraseDomainMenu", "http://www.example.org", "http://www.example.org"},
        {"OpenPhraseDomainMenu", "https://example.org/docs", "https://example.org/docs"},
    };
    for (const Click &k : clicks) {
        SCOPED_TRACE(k.Opened);
        opened.clear();
        TExPopupMenu &m = ShowChoice({contact, site});
        QMenu *menu = entryMenu(m, "Contact");
        ASSERT_NE(menu, nullptr);
        QAction *a =
            k.Sub ? subEntry(menu, k.Name, QLatin1String(k.Sub))
                  : menu->findChild<QAction *>(QLatin1String(k.Name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(a, nullptr);
        a->trigger();
        menu->hide();
        Settle();
        EXPECT_EQ(opened, QStringList{QLatin1String(k.Opened)});
        EXPECT_FALSE(m.IsVisible());
    }
    QClipboard *system = QGuiApplication::clipboard();
    system->setText(QStringLiteral("before"));
    TExPopupMenu &m = ShowChoice({contact, site});
    QMenu *menu = entryMenu(m, "Contact");
    ASSERT_NE(menu, nullptr);
    QAction *copy = subEntry(menu, "CopyPathMenu", QStringLiteral("https://example.org/docs"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    menu->hide();
    Settle();
    EXPECT_EQ(system->text(), "https://example.org/docs");
    EXPECT_FALSE(m.IsVisible());
    EXPECT_TRUE(fClipboard.Text.isEmpty());
}

TEST_F(PopupHotkeys, TheEntryMenuSwitchesThePopupSearchOptionsThePositionAndTheTrayFilter)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    auto *folder = static_cast<TCustomQozFolder *>(fFile->InsertNew(
        fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    Phrase("Inner", "inner text", 0, folder);
    // Only for another program: the tray pop-up over "editor" filters it out.
    TQozPhrase *other = Phrase("Other", "other text");
    other->SetAllowedApps(QStringLiteral("othertool"));
    fWnd->UpdateAppVis(QStringLiteral("editor"), QString(), true, nullptr, QStringLiteral("Notes"));
    TSettings &s = fWnd->Settings();
    const QString general = QStringLiteral("General");
    const auto entryMenu = [&](TExPopupMenu &M, const QString &Caption) -> QMenu * {
        for (int i = 0; i < M.Items().AllCount(); ++i) {
            auto *e = static_cast<TExMenuItem *>(M.Items().AllItem(i));
            if (!e->IsSplitter() && e->MenuText() == Caption && e->OnMouse) {
                e->OnMouse(e, mbRight, 0, 40, 40);
                return fWnd->PopupCommands().DataPopup();
            }
        }
        return nullptr;
    };
    const auto entry = [&](QMenu *Menu, const char *Name) {
        return Menu->findChild<QAction *>(QLatin1String(Name));
    };
    const auto found = [](TExPopupMenu &M) {
        QStringList r;
        for (int i = 0; i < M.Items().AllCount(); ++i)
            if (M.Items().AllItem(i)->Visible && !M.Items().AllItem(i)->IsSplitter())
                r << static_cast<TExMenuItem *>(M.Items().AllItem(i))->MenuText();
        return r;
    };
    const auto search = [&](TExPopupMenu &M, QChar C) {
        M.CurrentMenu()->DoChar(C);
        QDeadlineTimer searched(700); // past the typed-search delay
        while (!searched.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return found(M);
    };

    // A new user's pop-ups: matches anywhere in the text, sub-folders included.
    for (TExPopupMenu *m : {fWnd->PopupCommands().CursorPopup(), fWnd->PopupCommands().TrayPopup()}) {
        EXPECT_FALSE(m->QuickSearchMustStart);
        EXPECT_FALSE(m->QuickSearchCase);
        EXPECT_TRUE(m->QuickSearchRecursive);
        EXPECT_TRUE(m->QuickJumpActive);
    }
    // Each option entry inverts its option on both pop-ups; its check mark
    // follows at the next opening; typing in the pop-up finds accordingly.
    struct Option {
        const char *Entry, *Setting;
        bool Before;
        std::function<bool(TExPopupMenu &)> Property;
        QChar Typed;
        QStringList FoundBefore, FoundAfter;
    } options[] = {
        {"qsInlineItem2",
         "PopupSearchInline",
         true,
         [](TExPopupMenu &m) { return !m.QuickSearchMustStart; },
         u'a',
         {"Beta", "Alpha"},
         {"Alpha"}},
        // Nothing starts with a small "a" then: the offer for typed text closes.
        {"qsCaseItem2",
         "PopupSearchCase",
         false,
         [](TExPopupMenu &m) { return m.QuickSearchCase; },
         u'a',
         {"Alpha"},
         {}},
        {"qsRecurseItem2",
         "PopupSearchRecurse",
         true,
         [](TExPopupMenu &m) { return m.QuickSearchRecursive; },
         QChar(),
         {},
         {}},
        {"qsQuickJumpItem2",
         "PopupSearchQJ",
         true,
         [](TExPopupMenu &m) { return m.QuickJumpActive; },
         QChar(),
         {},
         {}},
    };
    for (const Option &o : options) {
        SCOPED_TRACE(o.Entry);
        TExPopupMenu &m = ShowChoice({a, b, folder});
        ASSERT_TRUE(m.IsVisible());
        if (!o.Typed.isNull())
            EXPECT_EQ(search(m, o.Typed), o.FoundBefore);
        QMenu *menu = entryMenu(m, "Alpha");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(entry(menu, o.Entry)->isChecked(), o.Before);
        entry(menu, o.Entry)->trigger();
        menu->hide();
        EXPECT_EQ(s.Bool(general, QLatin1String(o.Setting)), !o.Before);
        for (TExPopupMenu *p : {fWnd->PopupCommands().CursorPopup(), fWnd->PopupCommands().TrayPopup()})
            EXPECT_EQ(o.Property(*p), !o.Before);
        m.HideMenu(hrUserClose);
        Settle();
        TExPopupMenu &again = ShowChoice({a, b, folder});
        if (!o.Typed.isNull())
            EXPECT_EQ(search(again, o.Typed), o.FoundAfter);
        EXPECT_EQ(again.IsVisible(), !o.FoundAfter.isEmpty() || o.Typed.isNull());
        if (!again.IsVisible())
            ShowChoice({a, b, folder});
        menu = entryMenu(again, "Alpha");
        EXPECT_EQ(entry(menu, o.Entry)->isChecked(), !o.Before);
        menu->hide();
        again.HideMenu(hrUserClose);
        Settle();
    }
    // The search's own options menu shows the same marks and switches them too.
    QMenu *options2 = fWnd->PopupCommands().qsPopup();
    fWnd->PopupCommands().CursorPopupQsBtnClick(30, 30);
    EXPECT_TRUE(options2->isVisible());
    EXPECT_FALSE(entry(options2, "qsInlineItem")->isChecked());
    EXPECT_TRUE(entry(options2, "qsCaseItem")->isChecked());
    EXPECT_FALSE(entry(options2, "qsEnableItem")->isVisible());
    EXPECT_FALSE(entry(options2, "qsTextItem")->isVisible());
    entry(options2, "qsCaseItem")->trigger();
    options2->hide();
    EXPECT_FALSE(s.Bool(general, "PopupSearchCase"));
    EXPECT_FALSE(fWnd->PopupCommands().TrayPopup()->QuickSearchCase);
    // A floating toolbar takes the options as well.
    folder->CreateToolbar(200, 200, 0);
    ASSERT_NE(folder->Toolbar(), nullptr);
    fWnd->PopupCommands().qsCaseItemClick();
    EXPECT_TRUE(folder->Toolbar()->QuickSearchCase);
    fWnd->PopupCommands().qsCaseItemClick();
    EXPECT_FALSE(folder->Toolbar()->QuickSearchCase);
    folder->CloseToolbar();

    // "Position": the mode in force is ticked; "Fixed" only for hidden features.
    TExPopupMenu &m = ShowChoice({a, b});
    QMenu *menu = entryMenu(m, "Alpha");
    ASSERT_NE(menu, nullptr);
    auto *pos = menu->findChild<QMenu *>(QStringLiteral("PosItem"));
    ASSERT_NE(pos, nullptr);
    EXPECT_TRUE(entry(pos, "Automatic1")->isChecked());
    EXPECT_FALSE(entry(pos, "Fixed1")->isVisible());
    entry(pos, "Cursor1")->trigger();
    menu->hide();
    EXPECT_EQ(s.Int(general, QStringLiteral("PopupPositionMode")), 3);
    EXPECT_EQ(m.PopupPositionMode, 3);
    menu = entryMenu(m, "Beta");
    EXPECT_TRUE(entry(pos, "Cursor1")->isChecked());
    EXPECT_FALSE(entry(pos, "Automatic1")->isChecked());
    // "Revert to default size": no item limit, the default width; the
    // sizes are the default ones then, so it is not offered again.
    s.SetValue("Popup", "MaxPopupWidth", 300);
    entry(menu, "Reverttodefault2")->trigger();
    EXPECT_EQ(s.Int("General", "PopupMaxItems"), 0);
    EXPECT_EQ(s.Int("Popup", "MaxPopupWidth"), TPopupCommands::kDefaultMaxPopupWidth);
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxPopupWidth(), std::min(TPopupCommands::kDefaultMaxPopupWidth, MaxPopupWidthLimit()));
    Settle();
    EXPECT_FALSE(m.IsVisible());
    TExPopupMenu &reset = ShowChoice({a, b});
    menu = entryMenu(reset, "Alpha");
    EXPECT_EQ(entry(menu, "Reverttodefault2")->isVisible(), MaxPopupWidthLimit() > TPopupCommands::kDefaultMaxPopupWidth);
    // "More..." closes the pop-up and opens the settings.
    test::TSettingsWindowCancels settings;
    entry(menu, "PopupSettingsItem")->trigger();
    Settle();
    EXPECT_FALSE(reset.IsVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("OpenSettings: 20, -1")));

    // The tray filter: on for a new user, so what "editor" may not use stays
    // out; switched off in the tray pop-up's entry menu, it shows.
    const QList<TCustomQozData *> tray{a, b, other};
    fWnd->Tray().ShowTrayPopup(10, 10, tray);
    TExPopupMenu &t = *fWnd->PopupCommands().TrayPopup();
    // Below the phrases the fixed entry for a new phrase.
    EXPECT_EQ(found(t), (QStringList{"Alpha", "Beta", "New phrase from the clipboard"}));
    menu = entryMenu(t, "Alpha");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entry(menu, "FilterTrayItem")->isChecked());
    EXPECT_FALSE(menu->findChild<QMenu *>(QStringLiteral("PosItem"))->menuAction()->isVisible());
    entry(menu, "FilterTrayItem")->trigger();
    menu->hide();
    EXPECT_FALSE(s.Bool("Popup", "FilterTray"));
    t.HideMenu(hrUserClose);
    Settle();
    fWnd->Tray().ShowTrayPopup(10, 10, tray);
    EXPECT_EQ(found(t), (QStringList{"Alpha", "Beta", "Other", "New phrase from the clipboard"}));
    t.HideMenu(hrUserClose);
}

// The title option (stored, switched by "Enable menu search" of the search
// options): on, every level of the tray pop-up and of a caret pop-up shown
// for a hotkey has a title bar with its search button, so the entry menu no
// longer offers the search options there, nor the level's own entries; off,
// the tray pop-up's root alone has one and the caret pop-up none.
TEST_F(PopupHotkeys, TheTitleOptionGivesEveryLevelATitleBarAndTakesTheSearchOptionsOffTheEntryMenu)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    auto *tray = dynamic_cast<TQtPopupMenu *>(fWnd->PopupCommands().TrayPopup());
    auto *caret = dynamic_cast<TQtPopupMenu *>(fWnd->PopupCommands().CursorPopup());
    ASSERT_TRUE(tray && caret);
    // The tray pop-up's root shows the program's logo while it has no menu text.
    EXPECT_FALSE(tray->SmallLogo.isNull());
    EXPECT_EQ(tray->BigLogo.size(), tray->SmallLogo.size() * 2);
    QMenu *options = fWnd->PopupCommands().qsPopup();
    const auto enable = [&] {
        return options->findChild<QAction *>(QStringLiteral("qsEnableItem"));
    };
    const auto entryMenu = [&](TExPopupMenu &M) -> QMenu * {
        auto *e = static_cast<TExMenuItem *>(M.Items().AllItem(0));
        e->OnMouse(e, mbRight, 0, 40, 40);
        return fWnd->PopupCommands().DataPopup();
    };
    struct Case {
        bool On;
        int Tray, HotkeyCaret;
    } cases[] = {{false, 1, 0}, {true, 2, 2}, {false, 1, 0}};
    bool current = false; // a new user's
    for (const Case &c : cases) {
        SCOPED_TRACE(c.On ? "on" : "off");
        fWnd->PopupCommands().CursorPopupQsBtnClick(30, 30);
        ASSERT_TRUE(options->isVisible());
        EXPECT_EQ(enable()->isChecked(), current);
        if (current != c.On)
            enable()->trigger();
        current = c.On;
        options->hide();
        EXPECT_EQ(fWnd->Settings().Bool(QStringLiteral("Popup"), QStringLiteral("ShowPopupTitle")),
                  c.On);
        EXPECT_EQ(tray->ShowTitleBar, c.Tray);
        fWnd->Expansion().Road().HotkeyPopup = true;
        fWnd->Sink().PopupDataList({a, b}, 1, QStringLiteral("Notes"), QStringLiteral("editor"), 3);
        ASSERT_TRUE(caret->IsVisible());
        EXPECT_EQ(caret->ShowTitleBar, c.HotkeyCaret);
        ASSERT_NE(caret->LayoutOf(&caret->Items()), nullptr);
        EXPECT_EQ(caret->LayoutOf(&caret->Items())->TitleRect.height() > 0, c.On);
        QMenu *menu = entryMenu(*caret);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("qsInlineItem2"))->isVisible(), !c.On);
        // The menu-level entries go with the level's own menu then.
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("PopupSettingsItem"))->isVisible(),
                  !c.On);
        menu->hide();
        caret->HideMenu(hrUserClose);
        Settle();
        // Shown for typed text, the caret pop-up never has one.
        TExPopupMenu &typed = ShowChoice({a, b});
        ASSERT_TRUE(typed.IsVisible());
        EXPECT_EQ(caret->ShowTitleBar, 0);
        typed.HideMenu(hrUserClose);
        Settle();
    }
    // The writer stores the option and the pop-ups take it at once.
    fWnd->PopupCommands().SetShowPopupTitle(true);
    EXPECT_EQ(tray->ShowTitleBar, 2);
    EXPECT_TRUE(fWnd->PopupCommands().ShowPopupTitle());
}

TEST_F(PopupHotkeys, ARightClickOnAScrollButtonOffersToLiftThePopupsSizeLimits)
{
    QList<TQozData *> list;
    for (int i = 0; i < 8; ++i)
        list << Phrase(QStringLiteral("Entry %1").arg(i), QStringLiteral("text %1").arg(i));
    TSettings &s = fWnd->Settings();
    const auto entry = [](QMenu *Menu, const char *Name) {
        return Menu->findChild<QAction *>(QLatin1String(Name));
    };
    // Clicks on the lower scroll button of the caret pop-up, as the user gives them:
    // a left click scrolls, a right click opens the menu.
    const auto rightClickScrollButton = [&]() -> QMenu * {
        TExPopupMenu &m = ShowChoice(list);
        Settle();
        auto *engine = dynamic_cast<TQtPopupMenu *>(&m);
        const TLevelLayout *l = engine ? engine->LayoutOf(&m.Items()) : nullptr;
        QWidget *w = engine ? engine->FormOf(&m.Items()) : nullptr;
        if (!w || !l || !l->ScrollButtons)
            return nullptr;
        const int start = m.Items().VisItemsStart();
        QTest::mouseClick(w, Qt::LeftButton, {}, l->DownBtnRect.center());
        Settle();
        EXPECT_GT(m.Items().VisItemsStart(), start);
        EXPECT_FALSE(fWnd->PopupCommands().UpDownPopup() && fWnd->PopupCommands().UpDownPopup()->isVisible());
        l = engine->LayoutOf(&m.Items());
        const QPoint at = l->DownBtnRect.center();
        QTest::mousePress(w, Qt::RightButton, {}, at);
        QTest::mouseRelease(w, Qt::RightButton, {}, at);
        Settle();
        return fWnd->PopupCommands().UpDownPopup();
    };
    struct Case {
        const char *Item;
        int Items, Width; // the settings afterwards
    };
    for (const Case &c : {Case{"MaxHeightItem", 0, 300}, Case{"MaxWidthItem", 3, TPopupCommands::kDefaultMaxPopupWidth}}) {
        SCOPED_TRACE(c.Item);
        s.SetValue("General", "PopupMaxItems", 3);
        s.SetValue("Popup", "MaxPopupWidth", 300);
        QMenu *menu = rightClickScrollButton();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(entry(menu, "MaxHeightItem")->isVisible());
        EXPECT_EQ(entry(menu, "MaxWidthItem")->isVisible(), 300 < MaxPopupWidthLimit());
        EXPECT_TRUE(entry(menu, "PopupSettingsItem")->isVisible());
        entry(menu, c.Item)->trigger();
        menu->hide();
        Settle();
        EXPECT_EQ(s.Int("General", "PopupMaxItems"), c.Items);
        EXPECT_EQ(s.Int("Popup", "MaxPopupWidth"), c.Width);
        EXPECT_FALSE(fWnd->PopupCommands().CursorPopup()->IsVisible());
    }
    // Without limits there is nothing to lift: only the settings are offered.
    s.SetValue("General", "PopupMaxItems", 0);
    s.SetValue("Popup", "MaxPopupWidth", MaxPopupWidthLimit());
    fWnd->PopupCommands().UpDownPopup()->hide();
    fWnd->PopupCommands().CursorPopupUpDownMouse(fWnd->PopupCommands().CursorPopup(), 20, 20);
    EXPECT_FALSE(entry(fWnd->PopupCommands().UpDownPopup(), "MaxHeightItem")->isVisible());
    EXPECT_FALSE(entry(fWnd->PopupCommands().UpDownPopup(), "MaxWidthItem")->isVisible());
    EXPECT_TRUE(entry(fWnd->PopupCommands().UpDownPopup(), "PopupSettingsItem")->isVisible());
    fWnd->PopupCommands().UpDownPopup()->hide();
    // A floating toolbar keeps limits of its own: they go, the settings stay.
    auto *folder = static_cast<TCustomQozFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Tools"), QString(), false));
    Phrase("Tool entry", "tool text", 0, folder);
    folder->CreateToolbar(200, 200, 0);
    TExPopupMenu *tool = folder->Toolbar();
    ASSERT_NE(tool, nullptr);
    tool->MaxItems = 2;
    s.SetValue("General", "PopupMaxItems", 5);
    fWnd->PopupCommands().CursorPopupUpDownMouse(tool, 20, 20);
    QMenu *menu = fWnd->PopupCommands().UpDownPopup();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(entry(menu, "MaxHeightItem")->isVisible());
    entry(menu, "MaxHeightItem")->trigger();
    menu->hide();
    EXPECT_EQ(tool->MaxItems, 0);
    EXPECT_EQ(s.Int("General", "PopupMaxItems"), 5);
    folder->CloseToolbar();
}

TEST_F(PopupHotkeys, ARightClickOnAnEntrysPreviewOffersToSetItsText)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    b->SetHint(QStringLiteral("Beta's own preview"));
    TExPopupMenu &m = ShowChoice({a, b});
    auto *engine = dynamic_cast<TQtPopupMenu *>(&m);
    ASSERT_NE(engine, nullptr);
    // The preview of the entry selected, as the user waits for it.
    const auto preview = [&]() -> TRichHintWnd * {
        m.Items().SelectChild(1, false, false);
        Settle();
        m.Items().SelectChild(0, false, false);
        for (QDeadlineTimer shown(5000); !shown.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (TRichHintWnd *r = engine->RichHintWindow(); r && r->isVisible())
                return r;
        }
        return nullptr;
    };
    TRichHintWnd *rich = preview();
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->RichMemo->toPlainText(), QStringLiteral("Beta's own preview"));
    const auto rightClick = [this](QWidget *W) {
        QTest::mouseClick(W, Qt::RightButton, {}, QPoint(5, 5));
        Settle();
    };
    const auto entry = [this](const char *Name) {
        return fWnd->PopupCommands().HintPopup()->findChild<QAction *>(QLatin1String(Name));
    };
    // A left click opens nothing; a right click on the text offers the
    // custom text, on the title also the confirmation hotkey.
    QTest::mouseClick(rich->RichMemo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_FALSE(fWnd->PopupCommands().HintPopup() && fWnd->PopupCommands().HintPopup()->isVisible());
    rich = preview();
    ASSERT_NE(rich, nullptr);
    rightClick(rich->RichMemo->viewport());
    ASSERT_TRUE(fWnd->PopupCommands().HintPopup() && fWnd->PopupCommands().HintPopup()->isVisible());
    EXPECT_TRUE(entry("CustomHintItem")->isVisible());
    EXPECT_FALSE(entry("ConfirmHkItem")->isVisible());
    fWnd->PopupCommands().HintPopup()->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                   QStringLiteral("/brevantix_preview_menu.png"));
    fWnd->PopupCommands().HintPopup()->hide();
    // The preview here has no title: the report the title gives.
    m.PassThrough.OnHintMouseUp(&m, m.Items().AllItem(0), 1, 30, 30, true);
    EXPECT_TRUE(fWnd->PopupCommands().HintPopup()->isVisible());
    EXPECT_TRUE(entry("ConfirmHkItem")->isVisible());
    fWnd->PopupCommands().HintPopup()->hide();
    // "Set custom preview text" closes the pop-up and edits that phrase's hint.
    QString asked;
    SetModalRunner([&asked](QDialog &D) {
        auto &form = static_cast<TInputForm &>(D);
        asked = form.InputMemo->toPlainText();
        form.InputMemo->setPlainText(QStringLiteral("New preview"));
        return int(mrOk);
    });
    entry("CustomHintItem")->trigger();
    Settle();
    SetModalRunner({});
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(asked, QStringLiteral("Beta's own preview"));
    EXPECT_EQ(b->Hint(), QStringLiteral("New preview"));
    EXPECT_EQ(a->Hint(), QString());
    // The confirmation hotkey's entry opens its setting: its handler closes
    // the pop-up and asks for that page of the settings window.
    ShowChoice({a, b});
    fWnd->PopupCommands().CursorPopupHintMouseUp(&m, m.Items().AllItem(0), 1, 30, 30, true);
    EXPECT_TRUE(entry("ConfirmHkItem")->isEnabled());
    test::TSettingsWindowCancels settings;
    fWnd->PopupCommands().ConfirmHkItemClick();
    EXPECT_EQ(settings.Opened, 1);
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("OpenSettings: 4, -1")));
}

TEST_F(PopupHotkeys, AContextRequestInAPopupsSearchOffersTheSearchOptions)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    fWnd->Tray().ShowTrayPopup(10, 10, {a, b});
    TExPopupMenu &t = *fWnd->PopupCommands().TrayPopup();
    ASSERT_TRUE(t.IsVisible());
    // Typing shows the search edit in the level's title.
    ASSERT_TRUE(t.CurrentMenu()->DoChar(u'l'));
    QLineEdit *edit = nullptr;
    QDeadlineTimer shown(5000);
    while (!edit && !shown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                if (e->isVisible() && e->text() == QLatin1String("l"))
                    edit = e;
    }
    ASSERT_NE(edit, nullptr);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(edit, &request);
    QMenu *options = fWnd->PopupCommands().qsPopup();
    EXPECT_TRUE(options->isVisible());
    QStringList offered;
    for (QAction *act : options->actions())
        if (act->isVisible())
            offered << act->objectName() + (act->isChecked() ? QStringLiteral("+") : QString());
    // A new user's options: sub-folders, inside the text, no case, quick jump.
    EXPECT_EQ(offered, (QStringList{"qsRecurseItem+", "qsInlineItem+", "qsCaseItem", "qsQuickJumpItem+"}));
    options->hide();
    t.HideMenu(hrUserClose);
}

TEST_F(PopupHotkeys, AClipboardHistoryEntryGoesOutWithTheEntriesBeforeItJoinedByTheChosenDelimiter)
{
    TMainFile &main = Main();
    if (!main.ClipboardCacheActive())
        main.SetClipboardCacheActive(true);
    TExtendedFile *history = main.ClipboardCache();
    ASSERT_NE(history, nullptr);
    Settle();
    fWnd->Sink().FlushClipboardCache();
    ASSERT_EQ(history->Count(), 0);
    QList<TQozData *> copied;
    for (const char *text : {"one", "two", "three"}) {
        auto *p = static_cast<TQozPhrase *>(history->InsertNew(
            history->LastChild(), dtPhrase, QLatin1String(text), QString(), false));
        p->SetData(QLatin1String(text), {}, false, false, {}, {}, nullptr, nullptr, {});
        copied << p;
    }
    const auto insert = [](TQozData *P) {
        return QStringLiteral("{#insert -id ") + P->GetUniqueDataPath() + u'}';
    };
    struct Case {
        const char *Name;
        int Position;
        QString Joined; // from the third entry up to the first
    } cases[] = {
        {"Tab", 2, insert(copied[2]) + "{#TAB}" + insert(copied[1]) + "{#TAB}" + insert(copied[0])},
        {"without delimiter", 0, insert(copied[2]) + insert(copied[1]) + insert(copied[0])},
        {"comma", 4, insert(copied[2]) + "," + insert(copied[1]) + "," + insert(copied[0])},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TExPopupMenu &m = ShowChoice(copied);
        ASSERT_TRUE(m.IsVisible());
        QMenu *menu = nullptr;
        for (int i = 0; i < m.Items().AllCount() && !menu; ++i) {
            auto *e = static_cast<TExMenuItem *>(m.Items().AllItem(i));
            if (!e->IsSplitter() && e->MenuText() == "three" && e->OnMouse) {
                e->OnMouse(e, mbRight, 0, 40, 40);
                menu = fWnd->PopupCommands().DataPopup();
            }
        }
        ASSERT_NE(menu, nullptr);
        // A history entry also offers the history's own commands.
        for (const char *name : {"DelimPasteItem", "ClbCacheConfigItem", "ClearClbItem"})
            EXPECT_TRUE(menu->findChild<QAction *>(QLatin1String(name))->isVisible()) << name;
        menu->findChild<QAction *>(QStringLiteral("DelimPaste%1").arg(c.Position))->trigger();
        menu->hide();
        Settle();
        EXPECT_FALSE(m.IsVisible());
        EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("ExecText: ") + c.Joined))
            << fWnd->ForwardedActions().join(u'\n').toStdString();
    }
    // The first entry has nothing before it: no output from it.
    TExPopupMenu &m = ShowChoice(copied);
    for (int i = 0; i < m.Items().AllCount(); ++i) {
        auto *e = static_cast<TExMenuItem *>(m.Items().AllItem(i));
        if (!e->IsSplitter() && e->MenuText() == "one" && e->OnMouse)
            e->OnMouse(e, mbRight, 0, 40, 40);
    }
    EXPECT_FALSE(
        fWnd->PopupCommands().DataPopup()->findChild<QAction *>(QStringLiteral("DelimPasteItem"))->isVisible());
    fWnd->PopupCommands().DataPopup()->hide();
    m.HideMenu(hrUserClose);
}

TEST_F(PopupHotkeys, ExecuteKeyRunsTheSelectionAndOpensFolders)
{
    auto *folder = static_cast<TCustomQozFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    TQozPhrase *inner = Phrase("Inner", "inner text", 0, folder);
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    // The target program decides which folders show their content.
    fWnd->SetWndBeforePopup(0x400001);
    TExPopupMenu &m = ShowChoice({a, folder});
    ASSERT_TRUE(m.IsVisible());
    EXPECT_EQ(Captions(m.Items()), (QStringList{"Alpha", "Letters"}));
    ASSERT_EQ(SelectedCaption(m), "Alpha");
    EXPECT_TRUE(Key(kDown));
    ASSERT_EQ(SelectedCaption(m), "Letters");
    // Tab (the execute key) on a folder opens it; on a phrase runs it.
    EXPECT_FALSE(Key(9));
    ASSERT_NE(m.CurrentMenu(), &m.Items());
    EXPECT_EQ(Captions(*m.CurrentMenu()).first(), "Inner");
    EXPECT_EQ(SelectedCaption(m), "Inner");
    EXPECT_FALSE(Key(9));
    Settle();
    EXPECT_EQ(fClipboard.Text, "inner text");
    EXPECT_FALSE(m.IsVisible());
    (void)inner;
}

TEST_F(PopupHotkeys, TrayHotkeyShowsTheFilesFirstLevel)
{
    Phrase("Alpha", "alpha text");
    fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false);
    Phrase("Beta", "beta text");
    const TExShortcut tray = TExShortcut(fWnd->Settings().Int("General", "TrayPopupShortcut"));
    ASSERT_NE(tray, 0);
    fWnd->Expansion().OnHotKey(tray, 1);
    TExPopupMenu *m = fWnd->PopupCommands().TrayPopup();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsVisible());
    std::vector<TCustomQozData *> first;
    Main().GetPopupFirstLevel(first);
    QStringList expected;
    for (TCustomQozData *d : first)
        if (!d->IsTrashFolder())
            expected << d->Description();
    // The first level, a line, then the fixed entry for a new phrase.
    EXPECT_EQ(Captions(m->Items()), (expected + QStringList{"-", "New phrase from the clipboard"}));
    EXPECT_TRUE(expected.contains("Alpha") && expected.contains("Letters") && expected.contains("Beta"));
    m->HideMenu(hrUserClose);
}

TEST_F(PopupHotkeys, LevelHotkeySwitchesTheCurrentLevel)
{
    const TExShortcut de = KeyStateToHotkeyCode('D', kCtrlAlt), en = KeyStateToHotkeyCode('E', kCtrlAlt);
    Main().RegisterLevel(std::make_unique<TQozLevel>("English", "en", 1, en, fFile));
    Main().RegisterLevel(std::make_unique<TQozLevel>("Deutsch", "de", 2, de, fFile));
    ASSERT_EQ(fFile->CurPhraseLevel(), 1);
    // Through the key route: the level hotkey is a program hotkey of the table.
    Hotkey('D', kCtrlAlt);
    EXPECT_EQ(fFile->CurPhraseLevel(), 2);
    Hotkey('E', kCtrlAlt);
    EXPECT_EQ(fFile->CurPhraseLevel(), 1);
    // A removed level's hotkey leaves the table.
    Main().UnRegisterLevel(fFile, 2);
    EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(de, hdsAny));
}

TEST_F(PopupHotkeys, PhraseHotkeysExecuteOneOrOfferSeveral)
{
    const TExShortcut one = KeyStateToHotkeyCode('1', kCtrlAlt), two = KeyStateToHotkeyCode('2', kCtrlAlt),
                      other = KeyStateToHotkeyCode('3', kCtrlAlt);
    Phrase("Single", "single text", one);
    Phrase("First", "first text", two);
    Phrase("Second", "second text", two);
    TQozPhrase *elsewhere = Phrase("Elsewhere", "elsewhere text", other);
    elsewhere->SetAllowedApps(QStringLiteral("otherapp"));
    fWnd->Expansion().GetInputBuffer().AppExe = QStringLiteral("editor");

    Hotkey('1', kCtrlAlt);
    EXPECT_EQ(fClipboard.Text, "single text");
    EXPECT_FALSE(fWnd->PopupCommands().CursorPopup()->IsVisible());

    fClipboard.Text.clear();
    Hotkey('3', kCtrlAlt); // restricted to another application: nothing, no choice
    EXPECT_TRUE(fClipboard.Text.isEmpty());
    EXPECT_FALSE(fWnd->PopupCommands().CursorPopup()->IsVisible());
    EXPECT_EQ(fWnd->Expansion().IgnoredPhrase(), elsewhere);

    Hotkey('2', kCtrlAlt);
    TExPopupMenu &m = *fWnd->PopupCommands().CursorPopup();
    ASSERT_TRUE(m.IsVisible());
    EXPECT_TRUE(fWnd->Expansion().Road().HotkeyPopup);
    QStringList shown = Captions(m.Items());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"First", "Second"}));
    EXPECT_TRUE(fClipboard.Text.isEmpty());
    // The chosen entry runs from the posted execution message.
    const QString chosen = SelectedCaption(m);
    ASSERT_FALSE(chosen.isEmpty());
    m.CurrentMenu()->ExecuteSelected();
    EXPECT_TRUE(fClipboard.Text.isEmpty());
    Settle();
    EXPECT_EQ(fClipboard.Text, chosen == "First" ? "first text" : "second text");
    EXPECT_FALSE(fWnd->Expansion().Road().HotkeyPopup);
}

TEST_F(PopupHotkeys, AltEnterInAHotkeysChoiceOpensTheSelectedPhraseForEditing)
{
    const TExShortcut two = KeyStateToHotkeyCode('2', kCtrlAlt);
    TQozPhrase *first = Phrase("First", "first text", two);
    TQozPhrase *second = Phrase("Second", "second text", two);
    struct Case {
        const char *Name;
        TShiftState Shift; // held with Enter
        bool Edits;        // the main window shows the phrase, nothing runs
    } cases[] = {
        {"Alt+Enter", ssAlt, true},
        {"Enter", 0, false},
        {"Shift+Enter", ssShift, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->hide();
        fClipboard.Text.clear();
        Hotkey('2', kCtrlAlt);
        TExPopupMenu &m = *fWnd->PopupCommands().CursorPopup();
        ASSERT_TRUE(m.IsVisible());
        ASSERT_TRUE(fWnd->Expansion().Road().HotkeyPopup);
        // The second entry, moved to by Down.
        TExMenuItem *level = m.CurrentMenu();
        ASSERT_NE(level, nullptr);
        const QString before = SelectedCaption(m);
        level->DoKey(kDown, 0, true);
        Settle();
        const QString chosen = SelectedCaption(m);
        ASSERT_NE(chosen, before);
        TQozPhrase *want = chosen == "First" ? first : second;
        const QString wantText = chosen == "First" ? "first text" : "second text";
        m.CurrentMenu()->DoKey(kEnter, c.Shift, true);
        Settle();
        EXPECT_FALSE(m.IsVisible());
        if (c.Edits) {
            for (QDeadlineTimer t(5000); !fWnd->isVisible() && !t.hasExpired();)
                Settle();
            EXPECT_TRUE(fWnd->isVisible());
            EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), want);
            EXPECT_TRUE(fClipboard.Text.isEmpty()) << fClipboard.Text.toStdString();
        } else {
            EXPECT_EQ(fClipboard.Text, wantText);
            EXPECT_FALSE(fWnd->isVisible());
        }
    }
}

TEST_F(PopupHotkeys, FiredTriggersRunOnePhraseOrOfferAChoice)
{
    // Triggers fired outside typing (window, clipboard, time): one that runs
    // at once executes its phrase; two, or one that asks, open the choice.
    const TExShortcut k1 = KeyStateToHotkeyCode('7', kCtrlAlt), k2 = KeyStateToHotkeyCode('8', kCtrlAlt),
                      k3 = KeyStateToHotkeyCode('9', kCtrlAlt);
    TQozPhrase *now = Phrase("Now", "now text", k1);
    TQozPhrase *other = Phrase("Other", "other text", k2);
    TQozPhrase *asks = Phrase("Asks", "asks text");
    TriggerSettings t;
    t.AType = 10;
    t.Key = k3;
    t.AutoPaste = false;
    t.Level = asks->CurrentTriggerSaveLevel();
    Services().triggers->Register(asks, t);
    struct Case {
        const char *Name;
        QList<TQozPhrase *> Fired;
        QString Output;     // executed at once
        QStringList Choice; // offered in the caret pop-up
    } cases[] = {
        {"one to run", {now}, "now text", {}},
        {"the same phrase twice", {now, now}, "now text", {}},
        {"two phrases", {now, other}, "", {"Now", "Other"}},
        {"one that asks", {asks}, "", {"Asks"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        QList<TTriggerEvent *> fired;
        for (TQozPhrase *p : c.Fired)
            fired << TriggerOf(p);
        ASSERT_FALSE(fired.contains(nullptr));
        EventMonitor().NotifyFired(fired);
        Settle();
        EXPECT_EQ(fClipboard.Text, c.Output);
        TExPopupMenu &m = *fWnd->PopupCommands().CursorPopup();
        EXPECT_EQ(m.IsVisible(), !c.Choice.isEmpty());
        if (m.IsVisible()) {
            QStringList shown = Captions(m.Items());
            shown.sort();
            EXPECT_EQ(shown, c.Choice);
            EXPECT_FALSE(fWnd->Expansion().Road().HotkeyPopup);
            m.HideMenu(hrUserClose);
            Settle();
        }
    }
}

TEST_F(PopupHotkeys, PostedExecutionsOfAClosedFileRunNothing)
{
    // An execution waits as a posted message, for a phrase or for one of its
    // triggers; a file closed before the message arrives takes both along.
    const TExShortcut key = KeyStateToHotkeyCode('6', kCtrlAlt);
    struct Case {
        const char *Name;
        bool ByTrigger;
        bool Close;
        QString Output;
    } cases[] = {
        {"phrase, file open", false, false, "posted text"},
        {"phrase, file closed", false, true, ""},
        {"trigger, file open", true, false, "posted text"},
        {"trigger, file closed", true, true, ""},
    };
    TMainExpansion &x = fWnd->Expansion();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        auto *file = static_cast<TQozFile *>(
            Main().InsertNew(Main().LastChild(), dtFile, QStringLiteral("Second"), QString(), false));
        TQozPhrase *p = Phrase("Posted", "posted text", key, file);
        if (c.ByTrigger) {
            TTriggerEvent *trigger = TriggerOf(p);
            ASSERT_NE(trigger, nullptr);
            x.StartTmpExec();
            x.Road().TmpExecList << trigger;
            x.ProcTmpExec();
        } else {
            x.PostExecPhrase(p);
        }
        ASSERT_EQ(x.Road().Posted.size(), 1u);
        if (c.Close)
            Main().DeleteChild(file);
        EXPECT_EQ(x.Road().Posted.empty(), c.Close);
        Settle();
        EXPECT_EQ(fClipboard.Text, c.Output);
        EXPECT_TRUE(x.Road().Posted.empty());
        if (!c.Close)
            Main().DeleteChild(file);
    }
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains("Posted execution dropped"));
}

TEST_F(PopupHotkeys, CaretPopupListsEachItemOnceFoldersLast)
{
    auto folder = [&](const char *Name, bool InPopup) {
        auto *f = static_cast<TCustomQozFolder *>(
            fFile->InsertNew(fFile->LastChild(), dtFolder, QLatin1String(Name), QString(), false));
        f->SetShowInPopup(InPopup);
        return f;
    };
    TCustomQozFolder *letters = folder("Letters", true);
    TQozPhrase *dear = Phrase("dear", "Dear", 0, letters);
    TQozPhrase *bye = Phrase("Bye", "Bye", 0, letters);
    TQozPhrase *alpha = Phrase("Alpha", "a");
    TQozPhrase *beta = Phrase("Beta", "b");
    TCustomQozFolder *hidden = folder("Hidden", false);
    Phrase("inside", "i", 0, hidden);
    // What the target program sees, as a change of target works it out.
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    int beeps = 0;
    fWnd->EventSounds().Beep = [&] { ++beeps; };
    fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("DoSound1"), true);
    fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SoundFile1"),
                              fHome.Home.path() + QStringLiteral("/no-such-sound.wav"));

    struct Case
    {
        const char *Name;
        QList<TQozData *> List;
        QStringList Top;
    };
    const Case cases[] = {
        // A folder and two of its phrases: only the folder, as its own menu.
        {"folder with its phrases", {letters, dear, bye}, {"dear", "Bye"}},
        {"one folder", {letters}, {"dear", "Bye"}},
        // Phrases on top, the last listed first; folders shown in pop-ups
        // below in list order; a folder not shown in pop-ups has no entry.
        {"mixed", {alpha, letters, beta, hidden}, {"Beta", "Alpha", "Letters"}},
    };
    int shown = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TExPopupMenu &m = ShowChoice(c.List);
        ASSERT_TRUE(m.IsVisible());
        ++shown;
        EXPECT_EQ(Captions(m.Items()), c.Top);
        EXPECT_EQ(beeps, shown); // the choice sounds (here: the beep of a missing file)
        m.HideMenu(hrUserClose);
        Settle();
    }
    // An empty folder gives no entries: nothing is shown and nothing sounds.
    TCustomQozFolder *empty = folder("Empty", true);
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    TExPopupMenu &m = ShowChoice({empty});
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(beeps, shown);
    // Switched off: nothing either.
    fWnd->SetTempDisabled(true);
    ShowChoice({alpha});
    EXPECT_FALSE(m.IsVisible());
}

TEST_F(PopupHotkeys, AFreedPhraseLeavesThePopupAndTheRoad)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    TExPopupMenu &m = ShowChoice({a, b});
    ASSERT_TRUE(m.IsVisible());
    TTypedRoad &road = fWnd->Expansion().Road();
    road.IgnoredPhrase = b;
    road.BalloonPhrase = b;
    // Removing a phrase the menu shows closes the menu first.
    EXPECT_EQ(b->Delete(true), 0);
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(road.IgnoredPhrase, nullptr);
    EXPECT_EQ(road.BalloonPhrase, nullptr);
    EXPECT_EQ(fWnd->PopupCommands().PopupDataItems(), QList<TCustomQozData *>{a});
    // A phrase the menu does not show leaves it open.
    TQozPhrase *c = Phrase("Gamma", "gamma text");
    ShowChoice({a});
    ASSERT_TRUE(m.IsVisible());
    EXPECT_EQ(c->Delete(true), 0);
    Settle();
    EXPECT_TRUE(m.IsVisible());
}

TEST_F(PopupHotkeys, ReadingTheDatabaseAgainLeavesNoFreedPhraseBehind)
{
    // A new user's phrase file is the default database: a refresh, as after
    // a reconnect, frees every node and reads the tree anew.
    ASSERT_EQ(fFile->FileType(), ftSQL);
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    a->SaveAllSQL(true);
    TTypedRoad &road = fWnd->Expansion().Road();
    auto alpha = [this]() -> TQozData * {
        for (TCustomQozData *c = fFile->FirstChild(); c; c = c->NextData())
            if (c->DataType() == dtPhrase && c->Description() == QLatin1String("Alpha"))
                return static_cast<TQozData *>(c);
        return nullptr;
    };
    for (bool shown : {true, false}) {
        TQozData *p = alpha();
        ASSERT_NE(p, nullptr);
        TExPopupMenu &m = ShowChoice({p});
        if (!shown)
            m.HideMenu(hrProgram);
        road.IgnoredPhrase = p;
        road.BalloonPhrase = p;
        road.PhraseOutputNow = p;
        ASSERT_TRUE(fFile->Refresh(false)) << shown;
        Settle();
        EXPECT_FALSE(m.IsVisible());
        EXPECT_EQ(road.IgnoredPhrase, nullptr);
        EXPECT_EQ(road.BalloonPhrase, nullptr);
        EXPECT_EQ(road.PhraseOutputNow, nullptr);
        EXPECT_TRUE(fWnd->PopupCommands().PopupDataItems().isEmpty());
        EXPECT_NE(alpha(), nullptr) << "read again";
    }
}

TEST_F(PopupHotkeys, CtrlClickCopiesTheFinishedContentInsteadOfInserting)
{
    TQozPhrase *a = Phrase("Alpha", "alpha {#trim  X  }");
    TQozPhrase *form = Phrase("Form", "Dear {#formtext -name x}");
    TQozPhrase *web = Phrase("Web", "web");
    web->SetData(QStringLiteral("web"), {}, false, false, {}, {}, nullptr, nullptr,
                 QStringLiteral("<b>bold</b> words"));
    web->SetViewMode(3);
    auto *counter = static_cast<TQozVariable *>(
        fFile->InsertNew(fFile->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
    counter->SetValue(5);
    QClipboard *system = QGuiApplication::clipboard();
    TExPopupMenu &m = ShowChoice({a, form, web});
    ASSERT_TRUE(m.IsVisible());

    // Ctrl: copied finished, with formatting; nothing reaches the target.
    fKeys.Flags = kKeyFlagCtrl;
    fWnd->PopupCommands().PopupItemClick(&m, a, nullptr);
    Settle();
    EXPECT_EQ(system->text(), QStringLiteral("alpha X"));
    EXPECT_TRUE(fClipboard.Text.isEmpty());
    EXPECT_EQ(fWnd->PopupCommands().EditAfterCopy(), a);
    // An HTML phrase gives its HTML and its plain text.
    fWnd->PopupCommands().PopupItemClick(&m, web, nullptr);
    ASSERT_NE(system->mimeData(), nullptr);
    EXPECT_TRUE(system->mimeData()->hasHtml());
    EXPECT_TRUE(system->mimeData()->html().contains(QLatin1String("<b>bold</b>")));
    EXPECT_EQ(system->text(), QStringLiteral("bold words"));
    // A cancelled form leaves the clipboard as it was and tells nothing.
    const int notices = Log.LogStrings().filter(QStringLiteral("Copied: ")).size();
    int formsShown = 0;
    SetModalRunner([&formsShown](QDialog &) { ++formsShown; return 0; });
    fWnd->PopupCommands().PopupItemClick(&m, form, nullptr);
    SetModalRunner({});
    EXPECT_EQ(formsShown, 1);
    EXPECT_EQ(system->text(), QStringLiteral("bold words"));
    EXPECT_EQ(Log.LogStrings().filter(QStringLiteral("Copied: ")).size(), notices);
    // A counter's value is copied without advancing it.
    fWnd->PopupCommands().CopyDataToClipboard(counter, true);
    EXPECT_EQ(system->text(), QStringLiteral("5"));
    EXPECT_EQ(counter->Value(), 5);
    // Ctrl+Shift: the plain text.
    fKeys.Flags = kKeyFlagCtrl | kKeyFlagShift;
    fWnd->PopupCommands().PopupItemClick(&m, web, nullptr);
    EXPECT_EQ(system->text(), QStringLiteral("web"));
    EXPECT_FALSE(system->mimeData()->hasHtml());
    EXPECT_TRUE(fClipboard.Text.isEmpty());

    // When the execute key itself holds Ctrl, Ctrl+click inserts.
    fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("ExecKey"), 0x4000 | 13);
    fKeys.Flags = kKeyFlagCtrl;
    ShowChoice({a});
    fWnd->PopupCommands().PopupItemClick(&m, a, nullptr);
    Settle();
    EXPECT_EQ(fClipboard.Text, QStringLiteral("alpha X"));
    fKeys.Flags = 0;
}

// Shift held on a choice sends a clipboard-history entry (literal text) as
// plain text, once; the modifier of the numbered keys neither copies nor
// strips the formatting.
TEST_F(PopupHotkeys, ShiftSendsALiteralEntryPlainAndTheNumberedKeysModifierDoesNotCount)
{
    TMainFile &main = Main();
    if (!main.ClipboardCacheActive())
        main.SetClipboardCacheActive(true);
    TExtendedFile *history = main.ClipboardCache();
    ASSERT_NE(history, nullptr);
    Settle();
    fWnd->Sink().FlushClipboardCache();
    const auto html = [](TCustomQozFolder *In, const char *Name) {
        auto *p = static_cast<TQozPhrase *>(
            In->InsertNew(In->LastChild(), dtPhrase, QLatin1String(Name), QString(), false));
        p->SetData(QStringLiteral("bold words"), {}, false, false, {}, {}, nullptr, nullptr,
                   QStringLiteral("<b>bold</b> words"));
        p->SetViewMode(3);
        return p;
    };
    TQozPhrase *copied = html(history, "Copied");
    TQozPhrase *own = html(fFile, "Own");
    ASSERT_TRUE(copied->LiteralTextBody());
    ASSERT_FALSE(own->LiteralTextBody());
    struct Case {
        const char *Name;
        TQozPhrase *Phrase;
        uint8_t Held;
        int NumberedModifier; // PopupModifier with numbered digits on; 0 none
        bool Inserted, HTML;
    } cases[] = {
        {"history entry with Shift", copied, kKeyFlagShift, 0, true, false},
        {"the next one formatted again", copied, 0, 0, true, true},
        {"own phrase with Shift keeps its formatting", own, kKeyFlagShift, 0, true, true},
        {"Shift of the numbered keys", copied, kKeyFlagShift, 1, true, true},
        {"Ctrl of the numbered keys inserts", own, kKeyFlagCtrl, 3, true, true},
        {"Ctrl without numbered keys copies", own, kKeyFlagCtrl, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupShortcutType"),
                                  c.NumberedModifier ? 1 : 0);
        fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupModifier"),
                                  c.NumberedModifier);
        fClipboard.Text.clear();
        fClipboard.HTML.clear();
        TExPopupMenu &m = ShowChoice({copied, own});
        ASSERT_TRUE(m.IsVisible());
        fKeys.Flags = c.Held;
        m.HideMenu(hrClick);
        fWnd->PopupCommands().PopupItemClick(&m, c.Phrase, nullptr);
        fKeys.Flags = 0;
        Settle();
        EXPECT_EQ(fClipboard.Text.trimmed(), c.Inserted ? QStringLiteral("bold words") : QString());
        EXPECT_EQ(!fClipboard.HTML.isEmpty(), c.HTML) << fClipboard.HTML.toStdString();
        EXPECT_FALSE(fWnd->Expansion().PlainOutput);
    }
}

TEST_F(PopupHotkeys, DraggedOutEntriesCarryTheirFinishedTextRenderedOnce)
{
    TQozPhrase *a = Phrase("Alpha", "alpha {#trim  X  }");
    TQozPhrase *form = Phrase("Form", "Dear {#formtext -name x}");
    TQozPhrase *web = Phrase("Web", "web");
    web->SetData(QStringLiteral("web"), {}, false, false, {}, {}, nullptr, nullptr,
                 QStringLiteral("<b>bold</b> words"));
    web->SetViewMode(3);
    auto *counter = static_cast<TQozVariable *>(
        fFile->InsertNew(fFile->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
    counter->SetValue(5);
    // Nothing is rendered until the drop target asks.
    std::unique_ptr<QMimeData> plain = fWnd->PopupCommands().DragMimeData(a);
    ASSERT_TRUE(plain);
    EXPECT_EQ(fWnd->PopupCommands().DragLaterData, a);
    EXPECT_EQ(plain->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(plain->text(), QStringLiteral("alpha X"));
    EXPECT_EQ(fWnd->PopupCommands().DragLaterData, nullptr);
    // An HTML phrase gives its HTML and its plain text.
    std::unique_ptr<QMimeData> html = fWnd->PopupCommands().DragMimeData(web);
    EXPECT_TRUE(html->hasHtml());
    EXPECT_TRUE(html->html().contains(QLatin1String("<b>bold</b>")));
    EXPECT_EQ(html->text(), QStringLiteral("bold words"));
    // Dragged out, a counter advances, once however often the target asks.
    std::unique_ptr<QMimeData> value = fWnd->PopupCommands().DragMimeData(counter);
    EXPECT_EQ(counter->Value(), 5);
    EXPECT_EQ(value->text(), QStringLiteral("5"));
    EXPECT_EQ(value->text(), QStringLiteral("5"));
    EXPECT_NE(counter->Value(), 5);
    // A cancelled form gives the target nothing.
    SetModalRunner([](QDialog &) { return 0; });
    std::unique_ptr<QMimeData> cancelled = fWnd->PopupCommands().DragMimeData(form);
    EXPECT_TRUE(cancelled->text().isEmpty());
    SetModalRunner({});
    // Folders are not dragged out as text.
    EXPECT_EQ(fWnd->PopupCommands().DragMimeData(fFile), nullptr);
}

TEST_F(PopupHotkeys, CaretPopupSearchesTypedCharactersAndClosesWhenLeftAlone)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    // Two entries are enough for typing to search the level.
    EXPECT_EQ(fWnd->PopupCommands().PopupSearchCount(), 2);
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->QuickSearchCount, 2);
    TExPopupMenu &m = ShowChoice({a, b});
    ASSERT_TRUE(m.IsVisible());
    ASSERT_TRUE(m.CurrentMenu()->QuickSearchEnabled());
    // The typed character filters the level (after the search delay); a
    // new user's search matches inside the texts too.
    EXPECT_TRUE(m.CurrentMenu()->DoChar(u'l'));
    const auto shown = [&m] {
        QStringList r;
        for (int i = 0; i < m.Items().AllCount(); ++i)
            if (m.Items().AllItem(i)->Visible)
                r << static_cast<TExMenuItem *>(m.Items().AllItem(i))->MenuText();
        return r;
    };
    QDeadlineTimer searched(10000);
    while (shown().size() > 1 && !searched.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown(), QStringList{"Alpha"});
    m.HideMenu(hrUserClose);

    struct Case {
        const char *Name;
        int Seconds;
        bool Closes;
    } cases[] = {{"five seconds", 5, true}, {"no timeout", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->Settings().SetValue(QStringLiteral("Expert"), QStringLiteral("PopupHideTime"), c.Seconds);
        ShowChoice({a, b});
        ASSERT_TRUE(m.IsVisible());
        EXPECT_EQ(fWnd->PopupCommands().CursorPopupHideTimer().isActive(), c.Closes);
        if (!c.Closes) {
            m.HideMenu(hrUserClose);
            continue;
        }
        EXPECT_EQ(fWnd->PopupCommands().CursorPopupHideTimer().interval(), 5000);
        // Navigation starts the full timeout again.
        QThread::msleep(2000);
        EXPECT_LE(fWnd->PopupCommands().CursorPopupHideTimer().remainingTime(), 3500);
        EXPECT_TRUE(Key(kDown));
        EXPECT_GT(fWnd->PopupCommands().CursorPopupHideTimer().remainingTime(), 4000);
        QTimer &timer = const_cast<QTimer &>(fWnd->PopupCommands().CursorPopupHideTimer());
        timer.setInterval(50);
        QDeadlineTimer limit(10000);
        while (m.IsVisible() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(m.IsVisible());
        EXPECT_FALSE(fWnd->PopupCommands().CursorPopupHideTimer().isActive());
        // The pop-up's keys left with it; nothing was executed.
        EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kDown, hdsNil));
        EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEscape, hdsNil));
        EXPECT_TRUE(fClipboard.Text.isEmpty());
    }
}

TEST_F(PopupHotkeys, TheTrayPopupTakesTheChosenOrder)
{
    TQozPhrase *beta = Phrase("beta", "b");
    TQozPhrase *alpha = Phrase("Alpha", "a");
    auto *letters = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
                        ->AsFolder();
    Phrase("zeta", "z", 0, letters);
    Phrase("Dear", "d", 0, letters);
    TQozPhrase *gamma = Phrase("Gamma long", "g");
    alpha->fLastExec = QDateTime::currentDateTimeUtc().addDays(-3);
    beta->fLastExec = QDateTime::currentDateTimeUtc().addDays(-1);
    gamma->fLastExec = QDateTime::currentDateTimeUtc().addDays(-2);
    const QList<TCustomQozData *> items = {beta, alpha, letters, gamma};
    const auto show = [&](int Mode, int Dir, int Column) {
        fWnd->Settings().SetValue("Popup", "SortPopupMode", Mode);
        fWnd->Settings().SetValue("Popup", "SortPopupDir", Dir);
        fWnd->Settings().SetValue("Popup", "SortPopupCol", Column);
        fWnd->Tray().ShowTrayPopup(10, 10, items);
        TExPopupMenu *m = fWnd->PopupCommands().TrayPopup();
        const QStringList top = Captions(m->Items());
        m->HideMenu(hrUserClose);
        return top;
    };
    struct TCase {
        const char *What;
        int Mode, Dir, Column;
        QStringList Order;
    };
    const std::vector<TCase> cases = {
        {"as given (a new user's setting)", 0, 0, 0, {"beta", "Alpha", "Letters", "Gamma long"}},
        {"by text, sub-menus first, case ignored", 1, 0, 0, {"Letters", "Alpha", "beta", "Gamma long"}},
        {"by text descending: only the texts turn", 1, 1, 0, {"Letters", "Gamma long", "beta", "Alpha"}},
        {"by length", 2, 0, 0, {"Letters", "beta", "Alpha", "Gamma long"}},
        {"by last use, latest first", 4, 1, 0, {"Letters", "beta", "Gamma long", "Alpha"}},
        // None of the phrases has an autotext: sorted by it they keep their order.
        {"by autotext", 1, 0, 1, {"Letters", "beta", "Alpha", "Gamma long"}},
        // A column beyond the autotext sorts by the description.
        {"by text, a usage column", 1, 0, 2, {"Letters", "Alpha", "beta", "Gamma long"}},
    };
    // The fixed entry stays below the phrases, parted by a line, whatever the order.
    for (const TCase &c : cases)
        EXPECT_EQ(show(c.Mode, c.Dir, c.Column), (c.Order + QStringList{"-", "New phrase from the clipboard"}))
            << c.What;
}

TEST(PopupSort, TheSortFieldOfAStoredColumn)
{
    // Column 1 takes the second offered field (the autotext); every other
    // column the first (the description).
    const struct {
        int Column, Field;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {255, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(PopupSortColumn(c.Column), c.Field) << c.Column;
}

TEST_F(PopupHotkeys, AFoldersAbbreviationOffersItsPhrasesAndEnterReplacesTheAbbreviation)
{
    auto *folder = static_cast<TCustomQozFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false));
    folder->AddDefaultAutotextTriggerWithText(QStringLiteral("grx"));
    Phrase("Hello", "Hello there", 0, folder);
    Phrase("Bye", "Goodbye now", 0, folder);
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    TMainExpansion &x = fWnd->Expansion();
    const auto backspaces = [this] {
        return std::count(fKeys.Events.begin(), fKeys.Events.end(), std::string("+8"));
    };
    struct Case {
        const char *Name;
        std::vector<uint8_t> Keys; // pressed while the folder's phrases show
        QString Output;
    } cases[] = {
        // The delimiter typed after the abbreviation follows the phrase.
        {"Enter", {kEnter}, "Hello there "},
        {"Down and Enter", {kDown, kEnter}, "Goodbye now "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        fKeys.Events.clear();
        // The abbreviation typed as the hook reports it.
        for (QChar ch : QStringLiteral("grx ")) {
            intptr_t r = 0;
            x.HookMessage(WM_HOOKCHAR, ch.unicode(), ch.isLetter() ? ch.toUpper().unicode() : ch.unicode(), r);
        }
        TExPopupMenu &m = *fWnd->PopupCommands().CursorPopup();
        QDeadlineTimer shown(10000);
        while (!m.IsVisible() && !shown.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(m.IsVisible());
        EXPECT_EQ(Captions(m.Items()), (QStringList{"Hello", "Bye"}));
        EXPECT_EQ(SelectedCaption(m), "Hello");
        // Enter belongs to the folder's menu from the start.
        EXPECT_TRUE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEnter, hdsNil));
        for (uint8_t k : c.Keys)
            EXPECT_EQ(Key(k), k != kEnter) << int(k);
        Settle();
        EXPECT_FALSE(m.IsVisible());
        EXPECT_EQ(fClipboard.Text, c.Output);
        // The folder's abbreviation and its delimiter are taken back.
        EXPECT_EQ(backspaces(), 4);
        EXPECT_FALSE(fWnd->Hooks().HotkeyEngine().IsActiveHotkey(kEnter, hdsNil));
        EXPECT_EQ(x.ExecutionContext.Mode, 0);
    }
}

TEST_F(PopupHotkeys, PositionEntriesChooseWhereTheCaretPopupOpensAndMoreOpensTheSettings)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    TSettings &s = fWnd->Settings();
    const QString general = QStringLiteral("General");
    // A new user's pop-up places itself.
    EXPECT_EQ(fWnd->PopupCommands().CursorPopup()->PopupPositionMode, 0);
    TExPopupMenu &m = *fWnd->PopupCommands().CursorPopup();
    const QList<TCustomQozData *> list{a, b};
    fWnd->PopupCommands().PopupDataList(120, 90, &m, list, QStringLiteral("editor"), QStringLiteral("Notes"), 1);
    ASSERT_TRUE(m.IsVisible());
    struct Case {
        const char *Name;
        int Tag, Mode;
    } cases[] = {
        {"Below", 3481, 1}, {"Cursor", 3483, 3},
        {"Tray is no choice here", 3484, 3}, {"out of range", 3486, 3},
        {"Fixed: where it opened", 3485, 5}, {"Automatic", 3480, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->PopupCommands().Fixed1Click(c.Tag);
        EXPECT_EQ(s.Int(general, QStringLiteral("PopupPositionMode")), c.Mode);
        EXPECT_EQ(m.PopupPositionMode, c.Mode);
    }
    EXPECT_EQ(s.Int(general, QStringLiteral("PopupFixedPositionX")), 120);
    EXPECT_EQ(s.Int(general, QStringLiteral("PopupFixedPositionY")), 90);
    // Fixed again: the next pop-up opens at the kept point wherever it is asked for.
    fWnd->PopupCommands().Fixed1Click(3485);
    m.HideMenu(hrUserClose);
    Settle();
    fWnd->PopupCommands().PopupDataList(300, 250, &m, list, QStringLiteral("editor"), QStringLiteral("Notes"), 1);
    ASSERT_TRUE(m.IsVisible());
    EXPECT_EQ(m.Left(), 120);
    EXPECT_EQ(m.Top(), 90);
    // "More...": the pop-up closes and the settings open with their help bubble.
    test::TSettingsWindowCancels settings;
    fWnd->PopupCommands().PopupSettingsItemClick();
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("OpenSettings: 20, -1")));
}

namespace
{

// The left button drags a window's edge from a point by a distance.
void DragEdge(TExForm *W, const QPoint &From, const QPoint &By)
{
    const QPointF start = W->mapToGlobal(QPointF(From));
    const auto send = [W](QEvent::Type Type, const QPointF &Global, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, W->mapFromGlobal(Global), Global, Qt::LeftButton, Buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(W, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(From + By), start + QPointF(By), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &move);
    send(QEvent::MouseButtonRelease, start + QPointF(By), Qt::NoButton);
}

} // namespace

// Both pop-ups can be resized by hand; the caret pop-up keeps the size it
// was given for its next shows and hands the row limit to the tray pop-up.
TEST_F(PopupHotkeys, ASizeGivenByHandIsKeptWhenTheCaretPopupHides)
{
    TSettings &s = fWnd->Settings();
    // A new user's limit of rows.
    EXPECT_EQ(fWnd->PopupCommands().CursorPopup()->MaxItems, 20);
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxItems, 20);
    QList<TQozData *> list;
    for (int i = 0; i < 3; ++i)
        list << Phrase(QStringLiteral("A longer choice number %1").arg(i),
                       QStringLiteral("text %1").arg(i));
    TExPopupMenu &m = ShowChoice(list);
    ASSERT_TRUE(m.IsVisible());
    EXPECT_TRUE(m.CanResizeWidth && m.CanResizeHeight);
    auto &engine = static_cast<TQtPopupMenu &>(m);
    TExForm *w = engine.FormOf(&m.Items());
    ASSERT_NE(w, nullptr);
    const int row = engine.Metrics().RowHeight();
    // Two rows' room below the three entries, and 40 px narrower.
    DragEdge(w, QPoint(w->width() / 2, w->height() - 2), QPoint(0, 2 * row));
    const int width = w->width() - 40;
    DragEdge(w, QPoint(w->width() - 2, w->height() / 2), QPoint(-40, 0));
    Settle();
    EXPECT_EQ(m.MaxItems, 5);
    EXPECT_EQ(m.MaxPopupWidth(), width);
    // Nothing is stored before the pop-up hides.
    EXPECT_EQ(s.Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems")), 20);
    m.HideMenu(hrUserClose);
    Settle();
    EXPECT_EQ(s.Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems")), 5);
    EXPECT_EQ(s.Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth")), width);
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxItems, 5);
    EXPECT_EQ(fWnd->PopupCommands().TrayPopup()->MaxPopupWidth(), width);
    // The next show keeps the size; one without resizing stores nothing.
    TExPopupMenu &again = ShowChoice(list);
    EXPECT_EQ(again.MaxItems, 5);
    EXPECT_EQ(again.MaxPopupWidth(), width);
    s.SetValue(QStringLiteral("General"), QStringLiteral("PopupMaxItems"), 9);
    EXPECT_EQ(again.MaxItems, 9);
    again.HideMenu(hrUserClose);
    Settle();
    EXPECT_EQ(s.Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems")), 9);
}

// The tray pop-up's fixed entry for a new phrase shows the window's "new"
// picture in the picture column; the phrases beside it have none.
TEST_F(PopupHotkeys, TheNewPhraseEntryShowsItsPicture)
{
    TQozPhrase *a = Phrase(QStringLiteral("Alpha"), QStringLiteral("alpha text"));
    fWnd->Tray().ShowTrayPopup(10, 10, {a});
    TExPopupMenu &t = *fWnd->PopupCommands().TrayPopup();
    ASSERT_TRUE(t.IsVisible());
    auto &engine = static_cast<TQtPopupMenu &>(t);
    ASSERT_TRUE(engine.Images.Assigned());
    TExMenuItem &root = t.Items();
    TExMenuItem *newPhrase = nullptr;
    for (int i = 0; i < root.StaticCount(); ++i)
        if (auto *e = dynamic_cast<TExMenuItem *>(root.StaticItem(i)); e && e->ImageIndex >= 0)
            newPhrase = e;
    ASSERT_NE(newPhrase, nullptr);
    EXPECT_EQ(newPhrase->ImageIndex, 18);
    EXPECT_FALSE(engine.Images.Image(18, false).isNull()) << "the desktop theme's picture";
    Settle();
    const QImage &shown = engine.FormOf(&root)->Buffer;
    // Pixels of the picture's square that are not the row's ground.
    const auto marked = [&](TExCustomMenuItem *Entry) {
        const QRect r = engine.RowRect(Entry);
        const QColor ground = shown.pixelColor(r.left() + 1, r.center().y());
        int n = 0;
        for (int y = r.center().y() - 8; y < r.center().y() + 8; ++y)
            for (int x = r.left() + 3; x < r.left() + 19; ++x)
                n += shown.pixelColor(x, y) != ground ? 1 : 0;
        return n;
    };
    EXPECT_GT(marked(newPhrase), 10);
    EXPECT_EQ(marked(root.ChildMenu(0)), 0);
    if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty())
        shown.save(shots + QStringLiteral("/tray_popup_pictures.png"));
    t.HideMenu(hrUserClose);
}

TEST_F(PopupHotkeys, CharactersTypedWhileTheCaretPopupShowsSearchItAndOneMatchGivesTheArrowsBack)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    TQozPhrase *g = Phrase("Gamma", "gamma text");
    TMainExpansion &x = fWnd->Expansion();
    THKEngine &hk = fWnd->Hooks().HotkeyEngine();
    const auto type = [&x](QChar Ch) {
        intptr_t r = 0;
        const bool erase = Ch.unicode() == 8;
        x.HookMessage(WM_HOOKCHAR, Ch.unicode(), erase ? 8 : Ch.toUpper().unicode(), r);
    };
    TExPopupMenu &m = ShowChoice({a, b, g});
    ASSERT_TRUE(m.IsVisible());
    const auto shown = [&m] {
        QStringList r;
        for (int i = 0; i < m.Items().AllCount(); ++i)
            if (TExCustomMenuItem *e = m.Items().AllItem(i); e->Visible)
                r << static_cast<TExMenuItem *>(e)->MenuText();
        return r;
    };
    const auto waitFor = [&](int Count) {
        QDeadlineTimer limit(10000);
        while (m.IsVisible() && shown().size() != Count && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Settle();
    };
    const auto arrowsHeld = [&hk] {
        QList<bool> r;
        for (uint8_t k : {kUp, kDown, kLeft, kRight})
            r << hk.IsActiveHotkey(k, hdsNil);
        return r;
    };
    // Typed into the application, the characters search the pop-up too.
    struct Step {
        const char *Name;
        QChar Typed;
        QStringList Shown;
        bool ArrowsHeld; // Up and Down are the pop-up's
    } steps[] = {
        {"a is in every text", u'a', {"Gamma", "Beta", "Alpha"}, true},
        {"al leaves one phrase", u'l', {"Alpha"}, false},
        {"erased again, three", QChar(8), {"Gamma", "Beta", "Alpha"}, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        type(s.Typed);
        waitFor(int(s.Shown.size()));
        ASSERT_TRUE(m.IsVisible());
        EXPECT_EQ(shown(), s.Shown);
        EXPECT_EQ(hk.IsActiveHotkey(kUp, hdsNil), s.ArrowsHeld);
        EXPECT_EQ(hk.IsActiveHotkey(kDown, hdsNil), s.ArrowsHeld);
        if (!s.ArrowsHeld) { // no sub-menus: nothing else is held either
            EXPECT_EQ(arrowsHeld(), (QList<bool>{false, false, false, false}));
        }
    }
    // Down goes to the pop-up again, and with one phrase left it reaches
    // the application and closes the pop-up.
    EXPECT_TRUE(Key(kDown));
    EXPECT_TRUE(m.IsVisible());
    type(u'l');
    waitFor(1);
    ASSERT_EQ(shown(), QStringList{"Alpha"});
    Key(kDown);
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_TRUE(fClipboard.Text.isEmpty());

    // A search that matches nothing closes the pop-up and its keys.
    ShowChoice({a, b, g});
    ASSERT_TRUE(m.IsVisible());
    for (QChar c : QStringLiteral("zq"))
        type(c);
    QDeadlineTimer closed(10000);
    while (m.IsVisible() && !closed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(m.IsVisible());
    EXPECT_FALSE(hk.IsActiveHotkey(kEscape, hdsNil));
    EXPECT_FALSE(hk.IsActiveHotkey(kDown, hdsNil));
}

TEST_F(PopupHotkeys, WithoutQuickJumpTypingPastTheCaretPopupClosesIt)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    fWnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupSearchQJ"), false);
    TMainExpansion &x = fWnd->Expansion();
    TExPopupMenu &m = ShowChoice({a, b});
    ASSERT_TRUE(m.IsVisible());
    ASSERT_FALSE(m.QuickJumpActive);
    const int limit = x.RoadSettings.MaxCharsAfterPopup;
    const auto type = [&x](QChar Ch, uint8_t Vk) {
        intptr_t r = 0;
        x.HookMessage(WM_HOOKCHAR, Ch.unicode(), Vk, r);
    };
    // Characters and erasures even out; the pop-up leaves the search alone.
    for (int i = 0; i < limit; ++i)
        type(u'x', 0x58);
    type(QChar(8), 8);
    type(u'x', 0x58);
    Settle();
    EXPECT_TRUE(m.IsVisible());
    int shown = 0;
    for (int i = 0; i < m.Items().AllCount(); ++i)
        shown += m.Items().AllItem(i)->Visible ? 1 : 0;
    EXPECT_EQ(shown, 2);
    // One more than the limit closes it.
    type(u'x', 0x58);
    Settle();
    EXPECT_FALSE(m.IsVisible());
    // Erasing more than was typed closes it as well.
    ShowChoice({a, b});
    ASSERT_TRUE(m.IsVisible());
    type(QChar(8), 8);
    Settle();
    EXPECT_FALSE(m.IsVisible());
}

TEST_F(PopupHotkeys, PasteWithoutFormattingSendsAFormattedPhraseAsPlainTextOnce)
{
    TQozPhrase *plain = Phrase("Plain", "plain text");
    TQozPhrase *web = Phrase("Web", "web");
    web->SetData(QStringLiteral("web"), {}, false, false, {}, {}, nullptr, nullptr,
                 QStringLiteral("<b>bold</b> words"));
    web->SetViewMode(3);
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    const auto menuOf = [&](TExPopupMenu &M, const QString &Caption) -> QMenu * {
        for (int i = 0; i < M.Items().AllCount(); ++i) {
            auto *e = static_cast<TExMenuItem *>(M.Items().AllItem(i));
            if (!e->IsSplitter() && e->MenuText() == Caption && e->OnMouse) {
                e->OnMouse(e, mbRight, 0, 40, 40);
                return fWnd->PopupCommands().DataPopup();
            }
        }
        return nullptr;
    };
    struct Case {
        const char *Name;
        QString Entry;
        bool Offered; // the entry menu offers "Paste without formatting"
        const char *Action;
        QString Text;
        bool HTML; // the output carries its HTML
    } cases[] = {
        {"a plain phrase has nothing to leave out", "Plain", false, "DataPasteMenu", "plain text",
         false},
        {"without formatting", "Web", true, "PasteDataNoFormatMenu", "bold words", false},
        // The choice holds for one output only.
        {"with formatting again", "Web", true, "DataPasteMenu", "bold words", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fClipboard.Text.clear();
        fClipboard.HTML.clear();
        TExPopupMenu &m = ShowChoice({plain, web});
        ASSERT_TRUE(m.IsVisible());
        QMenu *menu = menuOf(m, c.Entry);
        ASSERT_NE(menu, nullptr);
        QAction *noFormat = menu->findChild<QAction *>("PasteDataNoFormatMenu");
        ASSERT_NE(noFormat, nullptr);
        EXPECT_EQ(noFormat->isVisible(), c.Offered);
        EXPECT_EQ(menu->findChild<QAction *>("CopyDataNoFormatMenu")->isVisible(), c.Offered);
        menu->findChild<QAction *>(c.Action)->trigger();
        menu->hide();
        Settle();
        EXPECT_FALSE(m.IsVisible());
        EXPECT_EQ(fClipboard.Text.trimmed(), c.Text);
        EXPECT_EQ(!fClipboard.HTML.isEmpty(), c.HTML) << fClipboard.HTML.toStdString();
        EXPECT_FALSE(fWnd->Expansion().PlainOutput);
    }
}

TEST_F(PopupHotkeys, APreviewsFolderLinkShowsThatFolderAndItsCloseButtonTheSettings)
{
    auto *folder = static_cast<TCustomQozFolder *>(fFile->InsertNew(
        fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    TQozPhrase *inner = Phrase("Inner", "inner text", 0, folder);
    TQozPhrase *other = Phrase("Other", "other text");
    // The preview's path links its folders by their unique paths.
    const QString path = inner->GetHTMLDataPath(QStringLiteral(" > "));
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList anchors;
    for (const QRegularExpressionMatch &m : href.globalMatch(path))
        anchors << m.captured(1);
    ASSERT_EQ(anchors, (QStringList{fFile->GetUniqueDataPath(), folder->GetUniqueDataPath()}))
        << path.toStdString();
    TExPopupMenu &m = ShowChoice({inner, other});
    ASSERT_TRUE(m.IsVisible());
    ASSERT_TRUE(m.PassThrough.OnMenuLinkClick);
    struct Case {
        const char *Name;
        QString Anchor;
        TCustomQozData *Shown; // selected in the trees; nullptr: nothing happens
    } cases[] = {
        {"a path that names nothing", QStringLiteral("no-such-item"), nullptr},
        {"an empty anchor", QString(), nullptr},
        {"the phrase's folder", folder->GetUniqueDataPath(), folder},
        {"its file", fFile->GetUniqueDataPath(), fFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TExPopupMenu &shown = ShowChoice({inner, other});
        ASSERT_TRUE(shown.IsVisible());
        TCustomQozData *before = fWnd->PhraseViews()->LastSelected;
        shown.PassThrough.OnMenuLinkClick(&shown, shown.Items().AllItem(0), c.Anchor);
        Settle();
        if (!c.Shown) {
            EXPECT_TRUE(shown.IsVisible());
            EXPECT_EQ(fWnd->PhraseViews()->LastSelected, before);
        } else {
            EXPECT_FALSE(shown.IsVisible());
            // Shown in the trees, its frame follows.
            QDeadlineTimer selected(3000);
            while (fWnd->PhraseViews()->LastSelected != c.Shown && !selected.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            TCustomQozData *now = fWnd->PhraseViews()->LastSelected;
            EXPECT_EQ(now, c.Shown) << (now ? now->Description().toStdString() : "none");
        }
        shown.HideMenu(hrUserClose);
        Settle();
    }
    // The preview's close button leads to its settings.
    ASSERT_TRUE(m.PassThrough.OnHintCloseClick);
    ShowChoice({inner, other});
    ASSERT_TRUE(m.IsVisible());
    test::TSettingsWindowCancels settings;
    m.PassThrough.OnHintCloseClick(&m);
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("OpenSettings: -1, 41")));
}

// A formatted phrase copied with its formatting or dragged out keeps it:
// its macros are done in place and the clipboard or drop target gets plain
// text, RTF and HTML. Without formatting only the plain text goes. A phrase
// holding a file puts that file on the clipboard.
TEST_F(PopupHotkeys, FormattedPhrasesAndFilesAreCopiedAndDraggedFinishedWithTheirFormatting)
{
    TQozPhrase *rich = Phrase("Rich", QString());
    rich->SetData(QString(), test::BoldWordThen(QStringLiteral(" year {#date -f yyyy} end")), false,
                  false, {}, {}, nullptr, nullptr, {});
    ASSERT_EQ(rich->ViewMode(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("embedded notes");
    }
    TQozPhrase *file = Phrase("Attached", QString());
    file->SetEmbeddedFile(path);
    file->SetViewMode(6);
    ASSERT_FALSE(file->EmbeddedFile().isEmpty());
    const QString year = QString::number(QDate::currentDate().year());
    const QString finished = QStringLiteral("Bold year %1 end").arg(year);
    QClipboard *system = QGuiApplication::clipboard();
    struct Case {
        const char *Name;
        TQozPhrase *Item;
        bool WithFormat;
        QString Plain;
        bool Formatted; // RTF and HTML with the bold word
        bool File;      // the embedded file as the clipboard's file
    } cases[] = {
        {"with formatting", rich, true, finished, true, false},
        {"without formatting", rich, false, finished, false, false},
        {"a file with formatting", file, true, QString(), false, true},
        {"a file without formatting", file, false, QString(), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        system->clear();
        fWnd->PopupCommands().CopyDataToClipboard(c.Item, c.WithFormat);
        const QMimeData *mime = system->mimeData();
        ASSERT_NE(mime, nullptr);
        if (c.File) {
            ASSERT_EQ(mime->urls().size(), 1);
            EXPECT_EQ(QFileInfo(mime->urls().first().toLocalFile()).fileName(),
                      QStringLiteral("notes.txt"));
            continue;
        }
        EXPECT_EQ(mime->text().trimmed(), c.Plain);
        EXPECT_EQ(mime->hasHtml(), c.Formatted);
        EXPECT_EQ(mime->hasFormat(QStringLiteral("text/rtf")), c.Formatted);
        if (c.Formatted) {
            EXPECT_TRUE(test::StartsBold(mime->html(), QStringLiteral("Bold")))
                << mime->html().toStdString();
            EXPECT_FALSE(test::StartsBold(mime->html(), QStringLiteral(" year")))
                << mime->html().toStdString();
            EXPECT_FALSE(mime->html().contains(QLatin1String("{#"))) << mime->html().toStdString();
            EXPECT_TRUE(mime->data(QStringLiteral("text/rtf")).contains("\\b"))
                << mime->data(QStringLiteral("text/rtf")).toStdString();
        }
        EXPECT_EQ(fWnd->PopupCommands().EditAfterCopy(), c.Item);
    }
    // Dragged out: the same finished formatted text, rendered when asked.
    std::unique_ptr<QMimeData> drag = fWnd->PopupCommands().DragMimeData(rich);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->formats().contains(QStringLiteral("text/html")));
    EXPECT_EQ(drag->text().trimmed(), finished);
    EXPECT_TRUE(test::StartsBold(drag->html(), QStringLiteral("Bold")))
        << drag->html().toStdString();
    EXPECT_FALSE(drag->data(QStringLiteral("text/rtf")).isEmpty());
    // A gone file copies nothing.
    system->setText(QStringLiteral("before"));
    ASSERT_TRUE(QFile::remove(file->EmbeddedFile()));
    fWnd->PopupCommands().CopyDataToClipboard(file, true);
    EXPECT_EQ(system->text(), QStringLiteral("before"));
}

// A right click on an entry's extra (level) button opens its menu: output
// the phrase at that level, switch the file to the level, always show the
// buttons.
TEST_F(PopupHotkeys, AnExtraButtonsMenuOutputsAtItsLevelSwitchesToItAndShowsTheButtons)
{
    Main().RegisterLevel(std::make_unique<TQozLevel>("English", "en", 1, 0, fFile));
    Main().RegisterLevel(std::make_unique<TQozLevel>("Deutsch", "de", 2,
                                                     KeyStateToHotkeyCode('D', kCtrlAlt), fFile));
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    Phrase("Beta", "beta text");
    ASSERT_EQ(fFile->CurPhraseLevel(), 1);
    TExPopupMenu &m = ShowChoice({a, fFile->LastChild()->AsData()});
    ASSERT_TRUE(m.IsVisible());
    auto *engine = dynamic_cast<TQtPopupMenu *>(&m);
    ASSERT_NE(engine, nullptr);
    TExMenuItem &root = m.Items();
    TExCustomMenuItem *entry = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (root.ChildMenu(i)->Data == a)
            entry = root.ChildMenu(i);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->ExtraButtons.size(), 2u);
    // The click as a user makes it: the entry selected, the right button on "de".
    root.Select(entry, false, false, false);
    Settle();
    const std::vector<QRect> buttons =
        ExtraButtonRects(engine->RowRect(entry), *entry, engine->MenuFont());
    ASSERT_EQ(buttons.size(), 2u);
    QTest::mouseClick(engine->FormOf(&root), Qt::RightButton, {}, buttons[1].center());
    QMenu *menu = fWnd->PopupCommands().ExtraButtonPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(fWnd->PopupCommands().LastPopupLID, 2);
    QAction *output = menu->findChild<QAction *>("ExecPhraseExtraItem");
    QAction *level = menu->findChild<QAction *>("SetExtraBtnLevelItem");
    QAction *always = menu->findChild<QAction *>("ShowExtraBtnsItem");
    QAction *hotkey = menu->findChild<QAction *>("ExtraBtnHkItem");
    EXPECT_TRUE(output->text().contains(QLatin1String("Deutsch"))) << output->text().toStdString();
    EXPECT_TRUE(level->text().contains(QLatin1String("Deutsch")));
    EXPECT_TRUE(level->isEnabled());
    EXPECT_EQ(level->shortcut(),
              QKeySequence::fromString(HotkeyCodeToText(KeyStateToHotkeyCode('D', kCtrlAlt))));
    EXPECT_FALSE(level->shortcut().isEmpty());
    // Shown always (the new user's setting): no hotkey to configure.
    EXPECT_TRUE(always->isVisible());
    EXPECT_TRUE(always->isChecked());
    EXPECT_FALSE(hotkey->isVisible());
    // "Output phrase": the pop-up closes and the phrase goes out at that level.
    output->trigger();
    menu->hide();
    Settle();
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(fClipboard.Text.trimmed(), QStringLiteral("alpha text"));
    EXPECT_TRUE(Log.LogStrings().filter(QStringLiteral("Output at level 2: Alpha")).size() == 1);
    // "Switch": the file's current level becomes the button's.
    ShowChoice({a, fFile->LastChild()->AsData()});
    fWnd->PopupCommands().CursorPopupExtraButtonMouse(
        &m, m.Items().ChildMenu(0)->Data == a ? m.Items().ChildMenu(0) : m.Items().ChildMenu(1), 2,
        30, 30);
    level->trigger();
    menu->hide();
    Settle();
    EXPECT_EQ(fFile->CurPhraseLevel(), 2);
    EXPECT_FALSE(m.IsVisible());
    // At level 2 already, the switch has nothing to do.
    ShowChoice({a, fFile->LastChild()->AsData()});
    fWnd->PopupCommands().CursorPopupExtraButtonMouse(&m, m.Items().ChildMenu(0), 2, 30, 30);
    EXPECT_FALSE(level->isEnabled());
    // "Always show buttons" off: both pop-ups show them on the extra-buttons
    // key only, and the hotkey entry is offered.
    always->trigger();
    menu->hide();
    EXPECT_FALSE(
        fWnd->Settings().Bool(QStringLiteral("Popup"), QStringLiteral("ShowExtraButtons")));
    EXPECT_TRUE(fWnd->PopupCommands().CursorPopup()->AutoHideExtraButtons);
    EXPECT_TRUE(fWnd->PopupCommands().TrayPopup()->AutoHideExtraButtons);
    fWnd->PopupCommands().CursorPopupExtraButtonMouse(&m, m.Items().ChildMenu(0), 1, 30, 30);
    EXPECT_FALSE(always->isChecked());
    EXPECT_TRUE(hotkey->isVisible());
    menu->hide();
    m.HideMenu(hrUserClose);

    // The entry's own menu offers the file's levels to paste in.
    fClipboard.Text.clear();
    TExPopupMenu &again = ShowChoice({a, fFile->LastChild()->AsData()});
    TExCustomMenuItem *alpha = again.Items().ChildMenu(0)->Data == a ? again.Items().ChildMenu(0)
                                                                     : again.Items().ChildMenu(1);
    fWnd->PopupCommands().PopupItemRightClick(&again, alpha, 40, 40, 0, a);
    ASSERT_NE(fWnd->PopupCommands().DataPopup(), nullptr);
    auto *levels = fWnd->PopupCommands().DataPopup()->findChild<QMenu *>(QStringLiteral("PasteLevelsItem"));
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(levels->menuAction()->isVisible());
    QStringList names;
    for (QAction *l : levels->actions())
        names << l->text();
    EXPECT_EQ(names, (QStringList{"English", "Deutsch"}));
    levels->actions().at(0)->trigger();
    Settle();
    EXPECT_FALSE(again.IsVisible());
    EXPECT_EQ(fClipboard.Text.trimmed(), QStringLiteral("alpha text"));
    EXPECT_EQ(Log.LogStrings().filter(QStringLiteral("Output at level 1: Alpha")).size(), 1);
}

// A right click on a scroll button offers to take back the height and
// width given by hand.
// An entry's menu shows its folder as a floating toolbar beside the
// others; the toolbar's own menu folds it and closes it again.
TEST_F(PopupHotkeys, AnEntrysMenuFloatsItsFolderAsAToolbarThatItsOwnMenuFoldsAndCloses)
{
    auto *folder = static_cast<TCustomQozFolder *>(fFile->InsertNew(
        fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    folder->SetShowInPopup(true);
    TQozPhrase *inner = Phrase("Inner", "inner text", 0, folder);
    TQozPhrase *other = Phrase("Other", "other text");
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    const auto rightClick = [&](TExPopupMenu &M, TExCustomMenuItem *Entry) {
        fWnd->PopupCommands().PopupItemRightClick(&M, Entry, 40, 40, 0, Entry ? Entry->Data : nullptr);
        return fWnd->PopupCommands().DataPopup();
    };
    const auto entryOf = [](TExMenuItem &Level, TCustomQozData *Data) -> TExCustomMenuItem * {
        for (int i = 0; i < Level.ChildCount(); ++i)
            if (Level.ChildMenu(i)->Data == Data)
                return Level.ChildMenu(i);
        return nullptr;
    };
    TExPopupMenu &m = ShowChoice({inner, other});
    QMenu *menu = rightClick(m, entryOf(m.Items(), inner));
    ASSERT_NE(menu, nullptr);
    QAction *floatItem = menu->findChild<QAction *>("FloatDataMenu");
    ASSERT_NE(floatItem, nullptr);
    EXPECT_TRUE(floatItem->isVisible());
    EXPECT_FALSE(floatItem->isChecked());
    EXPECT_FALSE(menu->findChild<QAction *>("CollapseExpandItem")->isVisible());
    floatItem->trigger();
    menu->hide();
    Settle();
    EXPECT_FALSE(m.IsVisible());
    ASSERT_TRUE(folder->ToolbarVisible());
    auto *bar = dynamic_cast<TQtPopupMenu *>(folder->Toolbar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    // Where a first toolbar goes: 450 px left of the right edge, 50 below the top.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(bar->Window()->pos(), NextFreeFloatPos({}, work));
    // The toolbar's own entry folds it and opens it again.
    menu = rightClick(*bar, &bar->Items());
    QAction *fold = menu->findChild<QAction *>("CollapseExpandItem");
    ASSERT_TRUE(fold->isVisible());
    const int open = bar->Window()->height();
    fold->trigger();
    menu->hide();
    Settle();
    EXPECT_TRUE(bar->IsCollapsed());
    EXPECT_LT(bar->Window()->height(), open);
    menu = rightClick(*bar, &bar->Items());
    fold->trigger();
    menu->hide();
    Settle();
    EXPECT_FALSE(bar->IsCollapsed());
    // A second folder goes below the first.
    auto *second = static_cast<TCustomQozFolder *>(
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Notes"), QString(), false));
    Phrase("Note", "note text", 0, second);
    const QPoint next = NextFreeFloatPos({bar->Window()->frameGeometry()}, work);
    EXPECT_EQ(next.y(), bar->Window()->frameGeometry().bottom() + 2);
    // The same entry on the toolbar, now ticked, closes it for good.
    TExCustomMenuItem *onBar = entryOf(bar->Items(), inner);
    ASSERT_NE(onBar, nullptr);
    menu = rightClick(*bar, onBar);
    EXPECT_TRUE(floatItem->isChecked());
    floatItem->trigger();
    menu->hide();
    Settle();
    EXPECT_FALSE(folder->ToolbarVisible());
    EXPECT_TRUE(Main().Toolbars().empty());
}

// Where new floating toolbars go, clear of the ones shown.
TEST(FloatingToolbarPlaces, ANewToolbarGoesBelowOrLeftOfTheOnesShownInsideTheWorkArea)
{
    const QRect work(0, 0, 1280, 1024);
    struct Case {
        const char *Name;
        QRect WorkArea;
        std::vector<QRect> Shown;
        QPoint Expected;
    } cases[] = {
        {"none shown", work, {}, {830, 50}},
        {"below the one covering the point", work, {QRect(800, 40, 300, 200)}, {830, 241}},
        {"one elsewhere changes nothing", work, {QRect(0, 0, 100, 100)}, {830, 50}},
        {"a new column near the bottom", work, {QRect(800, 40, 300, 600)}, {400, 50}},
        {"each covering one in turn",
         work,
         {QRect(800, 40, 300, 100), QRect(800, 141, 300, 100)},
         {830, 242}},
        // A single pass: a later toolbar may move the point onto an earlier one.
        {"one pass only", work, {QRect(800, 241, 300, 100), QRect(800, 40, 300, 200)}, {830, 241}},
        {"a work area narrower than 450 px", QRect(0, 0, 400, 600), {}, {0, 0}},
        {"a second screen's work area", QRect(1280, 0, 1920, 1080), {}, {2750, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NextFreeFloatPos(c.Shown, c.WorkArea), c.Expected);
    }
}

// The tray pop-up's root has a title bar (the pop-ups' title option is
// off: the caret pop-up has none): dragged away by it, the tray pop-up
// leaves the first phrase file as a floating toolbar where it was dropped.
TEST_F(PopupHotkeys, TheTrayPopupDraggedByItsTitleBarStaysAsTheFilesToolbar)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    Main().UpdateAppVisibility(QStringLiteral("editor"), QStringLiteral("Notes"));
    TExPopupMenu &caret = ShowChoice({a, b});
    auto *caretEngine = dynamic_cast<TQtPopupMenu *>(&caret);
    ASSERT_NE(caretEngine, nullptr);
    EXPECT_EQ(caretEngine->LayoutOf(&caret.Items())->TitleRect.height(), 0);
    caret.HideMenu(hrUserClose);
    fWnd->Tray().ShowTrayPopup(10, 10, {a, b});
    auto *tray = dynamic_cast<TQtPopupMenu *>(fWnd->PopupCommands().TrayPopup());
    ASSERT_TRUE(tray && tray->IsVisible());
    const TLevelLayout *l = tray->LayoutOf(&tray->Items());
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->TitleRect.height(), 0);
    EXPECT_EQ(l->TitleButtons[3], tbtSearch);
    TExForm *form = tray->FormOf(&tray->Items());
    const QPoint grip(10, l->TitleRect.center().y());
    QTest::mousePress(form, Qt::LeftButton, {}, grip);
    const QPoint to = grip + QPoint(120, 80);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), form->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &move);
    const QPoint dropped = form->pos();
    QTest::mouseRelease(form, Qt::LeftButton, {}, to);
    Settle();
    EXPECT_FALSE(tray->IsVisible());
    ASSERT_TRUE(fFile->ToolbarVisible());
    auto *bar = dynamic_cast<TQtPopupMenu *>(fFile->Toolbar());
    ASSERT_TRUE(bar && bar->IsVisible());
    EXPECT_EQ(bar->Window()->pos(), dropped);
    // Dragged again from the tray, the shown toolbar closes.
    fWnd->Tray().ShowTrayPopup(10, 10, {a, b});
    ASSERT_TRUE(tray->IsVisible());
    fWnd->PopupCommands().CursorPopupPinClick(&tray->Items());
    Settle();
    EXPECT_FALSE(fFile->ToolbarVisible());
}

// The caret pop-up moved by the user asks whether it opens there from now
// on: yes fixes the place (position mode 5), no gives a fixed place up.
TEST_F(PopupHotkeys, TheCaretPopupMovedByHandAsksWhetherItOpensThereFromNowOn)
{
    TQozPhrase *a = Phrase("Alpha", "alpha text");
    TQozPhrase *b = Phrase("Beta", "beta text");
    ASSERT_TRUE(fWnd->PopupCommands().CursorPopup()->CanMove);
    const QString general = QStringLiteral("General");
    struct Case {
        const char *Name;
        int Answer, ModeBefore, ModeAfter;
    } cases[] = {
        {"yes: it opens there", IDYES, 0, 5},
        {"no: a fixed place is given up", IDNO, 5, 0},
        {"no: another mode stays", IDNO, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->Settings().SetValue(general, QStringLiteral("PopupPositionMode"), c.ModeBefore);
        TExPopupMenu &m = ShowChoice({a, b});
        ASSERT_TRUE(m.IsVisible());
        m.MoveTo(300, 200);
        QString asked;
        bool openMeanwhile = false;
        SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
            asked = Text;
            openMeanwhile = m.IsVisible() && !m.HideOnDeactivate;
            return c.Answer;
        });
        auto *engine = dynamic_cast<TQtPopupMenu *>(&m);
        ASSERT_TRUE(engine && engine->OnPopupMove);
        engine->OnPopupMove();
        SetMessageSink({});
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_TRUE(openMeanwhile);
        EXPECT_TRUE(m.HideOnDeactivate);
        EXPECT_EQ(fWnd->Settings().Int(general, QStringLiteral("PopupPositionMode")), c.ModeAfter);
        if (c.ModeAfter == 5) {
            EXPECT_EQ(fWnd->Settings().Int(general, QStringLiteral("PopupFixedPositionX")), 300);
            EXPECT_EQ(fWnd->Settings().Int(general, QStringLiteral("PopupFixedPositionY")), 200);
            EXPECT_EQ(m.PopupPositionMode, 5);
        }
        m.HideMenu(hrUserClose);
    }
}
