// The features, hotkeys, dialogs, sounds, database and network pages of the
// settings window, driven as a user does: what they show of the settings,
// what OK writes back, what acts at once, and what they refuse.

#include "dialogs/settings_features.h"
#include "dialogs/settings_network.h"
#include "dialogs/settings_window.h"

#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/hotkey_edits.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"
#include "ui/ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Runs the pages inside a real settings form over an in-memory TSettings, with callbacks in
// TSettingsHost or on the pages taking the place of file dialogs, sound playback, hotkey lookup
// and update checks. A test prepares stored values and host, builds a Pages window, works its
// controls, then ends with OK, Cancel or a direct save and compares controls, stored values and
// captured messages. Some choices act at once and others wait for OK, so several tests read the
// settings before and after the click. DlgFlags and AppLanguage() are shared by the whole process
// and outlive a window, so the tests that touch them set their starting state themselves.
const QString G = QStringLiteral("General");

// Settings is declared before Form, so the form is destroyed first and its pointer to the settings
// stays valid to the end. Features and Network only observe: the form owns both page groups.
// Because the host points at the Settings member, an object of this type has to stay where it was
// built.
struct Pages {
    TSettings Settings;
    TFeaturesPages *Features = nullptr;
    TNetworkPages *Network = nullptr;
    std::unique_ptr<TSettingsForm> Form;
    // Prepare runs before the form exists, so the pages load the prepared values. Host is taken by
    // value, which lets a test reuse one host for several windows, each getting its own settings.
    explicit Pages(TSettingsHost Host = {}, std::function<void(TSettings &)> Prepare = {})
    {
        // Calling an empty std::function would throw, and the default argument is empty.
        if (Prepare)
            Prepare(Settings);
        Host.Settings = &Settings;
        std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
        auto f = std::make_unique<TFeaturesPages>();
        auto n = std::make_unique<TNetworkPages>();
        // The raw pointers are taken before the moves below, after which f and n are null.
        Features = f.get();
        Network = n.get();
        groups.push_back(std::move(f));
        groups.push_back(std::move(n));
        Form = std::make_unique<TSettingsForm>(std::move(Host), std::move(groups));
        // Nothing here calls LoadSettings, yet tests read filled controls straight after
        // construction, so creating and showing the form has to have loaded them.
        Form->show();
    }
    // Clicks the real button instead of calling SaveSettings, so the pages get their chance to
    // refuse or ask first. A refusal shows as a form that is still visible.
    void Ok() { QTest::mouseClick(Form->OkBtn, Qt::LeftButton); }
};

// Every value of the settings, to compare before and after.
QMap<QString, QVariant> AllValues(const TSettings &S)
{
    // Walks the catalog, so a setting added there is compared without a change here, while a
    // setting outside the catalog goes unseen. Values are read through S.Value, which also covers
    // keys that no test has set.
    QMap<QString, QVariant> v;
    for (const TSettingKey &k : SettingsCatalog())
        v.insert(k.Id(), S.Value(k.Section, k.Name));
    return v;
}

// Looks up the keys of Before only, which is enough because both maps come from the same catalog.
// EXPECT lets the loop go on, so one run reports every setting that differs, by its id.
void ExpectSameValues(const QMap<QString, QVariant> &Before, const QMap<QString, QVariant> &After)
{
    for (auto it = Before.begin(); it != Before.end(); ++it)
        EXPECT_EQ(it.value(), After.value(it.key())) << it.key().toStdString();
}

} // namespace

// The first snapshot is taken with the window already up, so the comparison covers what saving
// changes when the user has touched nothing.
TEST(SettingsPages, LoadThenSaveKeepsEveryValue)
{
    QTemporaryDir dir;
    // A real file, because a sound row keeps its tick only for a file that exists.
    const QString wav = WriteFile(dir, QStringLiteral("ding.wav"), "RIFF");
    struct Case {
        const char *name;
        std::vector<std::tuple<const char *, const char *, QVariant>> values;
    };
    // The values within a case have to satisfy the pages' own rules, or saving would alter them:
    // DoProxy 1 comes with a server and a port, SkipHotkey with a combination or a count above
    // one, and BackupPath ends in a slash without the backup folder's name.
    const Case cases[] = {
        {"defaults", {}},
        {"features and hotkeys",
         {{"General", "IgnoreCaps", true},
          {"General", "AutoSkip", true},
          {"General", "SalutaSense", false},
          {"Auto", "DoFirstCaps", true},
          {"General", "TrayPopupShortcut", 0x0C50},
          {"General", "SkipHotkey", 0x0477},
          {"General", "SkipHotkeyCount", 2},
          {"Expert", "SkipAtextThreshold", 25},
          {"General", "ShowEmptyLevels", false},
          {"Dialogs", "CancelOnEscape", false},
          {"Dialogs", "AutoThemeChange", false},
          {"Dialogs", "AppsLight", false},
          {"General", "DoSound2", true},
          {"General", "SoundFile2", wav}}},
        {"database and network",
         {{"Phrase File", "AutoSyncOpen", true},
          {"Phrase File", "BackupCountSQL", 5},
          {"Phrase File", "BackupPath", dir.path() + QStringLiteral("/")},
          {"Phrase File", "LoadAllSQLData", true},
          {"General", "BroadcastsEnabled", true},
          {"Network", "SQLHighLatency", true},
          {"General", "DoProxy", 1},
          {"General", "ProxyServer", QStringLiteral("proxy.lan")},
          {"General", "ProxyPort", 3128},
          {"General", "ProxyUsername", QStringLiteral("me")},
          {"General", "ProxyPassword", QStringLiteral("secret")},
          {"General", "CheckUpdates", 2},
          {"General", "CheckBetaUpdates", true}}},
        {"no caching, updates off",
         {{"Phrase File", "CachePhraseContent", false}, {"General", "CheckUpdates", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsHost h;
        h.UpdatesEnabled = [] { return true; };
        Pages p(h, [&](TSettings &S) {
            for (const auto &[section, name, value] : c.values)
                S.SetValue(QLatin1String(section), QLatin1String(name), value);
        });
        const auto before = AllValues(p.Settings);
        // Saves directly instead of clicking OK, so this does not depend on the button or on the
        // form closing.
        p.Form->SaveSettings();
        ExpectSameValues(before, AllValues(p.Settings));
    }
}

// A key alone is kept only when it must be pressed at least twice; a combination is kept even for
// one press. The count is stored in either case: F8 once saves key 0 but count 1.
TEST(SettingsPages, SkipKeyNeedsAComboOrRepeatedPresses)
{
    struct Case {
        int code, count, saved;
    };
    // Ctrl adds 0x0400 to the key code, so 0x0077 for F8 becomes 0x0477.
    const Case cases[] = {
        {0x0077, 1, 0},      // F8 alone, once: would swallow every F8
        {0x0077, 2, 0x0077}, // F8 pressed twice
        {0x0477, 1, 0x0477}, // Ctrl+F8
    };
    for (const Case &c : cases) {
        // Packs key and count into one number for the failure text: 0x0077 is 119, so F8 twice
        // reads 1192.
        SCOPED_TRACE(c.code * 10 + c.count);
        Pages p;
        p.Features->SkipHKEdit->SetHotkey(TExShortcut(c.code));
        p.Features->SkipCountEdit->SetPosition(c.count);
        // The pause length opens as soon as a key is entered, even in the first case, where that
        // key is dropped on saving.
        EXPECT_TRUE(p.Features->SkipLengthEdit->isEnabled());
        p.Ok();
        EXPECT_EQ(p.Settings.Int(G, QStringLiteral("SkipHotkey")), c.saved);
        EXPECT_EQ(p.Settings.Int(G, QStringLiteral("SkipHotkeyCount")), c.count);
    }
    // Without a skip key the pause length cannot be changed, and keeps its value.
    Pages p({}, [](TSettings &S) {
        S.SetValue(QStringLiteral("Expert"), QStringLiteral("SkipAtextThreshold"), 30);
    });
    EXPECT_FALSE(p.Features->SkipLengthEdit->isEnabled());
    EXPECT_EQ(p.Features->SkipLengthEdit->Position(), 30);
}

// Entry 0 of the combo is the automatic choice and the library's languages follow it, so entry 2
// is library language 1. Choosing an entry changes the language and the stored value before OK.
TEST(SettingsPages, AutomaticLanguageFallsBackToTheFirstLibraryLanguage)
{
    // A small library with two languages. The number after the colon is what UILanguageId is
    // matched with: 7 finds Deutsch, index 1, and 9 finds English, index 0.
    ScopedLanguage lang(
        QByteArray("0\tEnglish|10000:9;Deutsch|20000:7;\n10426\tAutomatic\n20426\tAutomatisch\n"));
    struct Case {
        int entry, uiLanguage, current, stored;
    };
    // The last two cases pair an entry with the desktop id of the other language, which shows that
    // an explicit choice wins over the desktop.
    const Case cases[] = {
        {0, 0x1234, 0, 0}, // a desktop language the library lacks
        {0, 7, 1, 0},      // the desktop's language is in the library
        {1, 7, 0, 1},
        {2, 9, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry * 100 + c.uiLanguage);
        // For entries 1 and 2 the start is the language not expected at the end, 1 before an
        // expected 0 and 0 before an expected 1, so a choice that did nothing would show.
        AppLanguage().SetCurrentLanguage(c.entry == 1 ? 1 : 0);
        TSettingsHost h;
        h.UILanguageId = c.uiLanguage;
        // Stored before: another entry, so that choosing this one is a change.
        Pages p(h, [&](TSettings &S) {
            S.SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), c.entry == 2 ? 1 : 2);
        });
        p.Features->LangCombo->setCurrentIndex(c.entry);
        EXPECT_EQ(AppLanguage().CurrentLanguage(), c.current);
        // The automatic choice is stored as 0, not as the language it found, so it remains
        // automatic.
        EXPECT_EQ(p.Settings.Int(QStringLiteral("Dialogs"), QStringLiteral("Language")), c.stored);
        // Cancel keeps the language chosen.
        QTest::mouseClick(p.Form->CancelBtn, Qt::LeftButton);
        EXPECT_EQ(AppLanguage().CurrentLanguage(), c.current);
    }
}

// A row is ticked only when the dialog hands back the path of an existing file. Otherwise neither
// the tick nor the path reaches the settings, even after OK.
TEST(SettingsPages, SoundRowsNeedAnExistingFile)
{
    QTemporaryDir dir;
    const QString wav = WriteFile(dir, QStringLiteral("ding.wav"), "RIFF");
    struct Case {
        const char *name;
        QString chosen;
        bool ticked;
    };
    const Case cases[] = {
        {"file dialog cancelled", QString(), false},
        {"a file that does not exist", dir.filePath(QStringLiteral("gone.wav")), false},
        {"a sound file", wav, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pages p;
        QStringList played;
        // Replaces the file dialog, which would otherwise wait for a user. An empty answer stands
        // for Cancel.
        p.Features->OpenSoundDialog = [&](const QString &) { return c.chosen; };
        p.Features->PlaySound = [&](const QString &File) { played << File; };
        // click() ticks the box before it signals the click, so in the first two cases the page
        // itself has to take the tick back.
        p.Features->SoundChecks[3]->click();
        EXPECT_EQ(p.Features->SoundChecks[3]->isChecked(), c.ticked);
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // merely because another page is in front.
        EXPECT_EQ(!p.Features->PlayButtons[3]->isHidden(), c.ticked);
        if (c.ticked) {
            p.Features->PlayButtons[3]->click();
            EXPECT_EQ(played, QStringList{wav});
        }
        p.Ok();
        EXPECT_EQ(p.Settings.Bool(G, QStringLiteral("DoSound3")), c.ticked);
        EXPECT_EQ(p.Settings.Str(G, QStringLiteral("SoundFile3")), c.ticked ? wav : QString());
    }
    // A file that vanished since: its play button is hidden at the next showing.
    Pages p({}, [&](TSettings &S) {
        // Row 1 has its sound switched on but its file missing; row 2 has a file that exists and
        // is the counterpart that keeps its button.
        S.SetValue(G, QStringLiteral("DoSound1"), true);
        S.SetValue(G, QStringLiteral("SoundFile1"), dir.filePath(QStringLiteral("gone.wav")));
        S.SetValue(G, QStringLiteral("SoundFile2"), wav);
    });
    EXPECT_TRUE(p.Features->PlayButtons[1]->isHidden());
    EXPECT_FALSE(p.Features->PlayButtons[2]->isHidden());
}

// The button works on three things: the message flags in DlgFlags, the stored ShowDeleteDlg, and
// the two host callbacks, each of which has to run exactly once.
TEST(SettingsPages, ShowAllEnablesEveryMessageAndTheFirstStart)
{
    int firstStart = 0, cloud = 0;
    TSettingsHost h;
    h.ResetFirstStart = [&] { ++firstStart; };
    h.ResetCloudSync = [&] { ++cloud; };
    // All flags start off, so one found on later was switched on by the button. The array is
    // global and may carry values from an earlier test.
    for (int i = 0; i < DlgFlagCount; ++i)
        DlgFlags[size_t(i)] = false;
    Pages p(h, [](TSettings &S) {
        S.SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowDeleteDlg"), false);
    });
    // This box shows flag 0, which the loop above switched off.
    EXPECT_FALSE(p.Features->NewPhraseDlgCheck->isChecked());
    p.Features->ShowAllBtn->click();
    EXPECT_EQ(firstStart, 1);
    EXPECT_EQ(cloud, 1);
    EXPECT_TRUE(p.Features->NewPhraseDlgCheck->isChecked());
    // At once, before OK; flag 0 follows the box on save.
    EXPECT_TRUE(DlgFlags[1]);
    // Flags 1 and 50 are samples from far apart in the array, to show that the button does not
    // stop after the first few.
    EXPECT_TRUE(DlgFlags[50]);
    EXPECT_FALSE(DlgFlags[0]);
    EXPECT_TRUE(p.Settings.Bool(QStringLiteral("Dialogs"), QStringLiteral("ShowDeleteDlg")));
    p.Ok();
    EXPECT_TRUE(DlgFlags[0]);
}

// With NoWarnings stored, OK clears flags 2 to 8, seven in all. Flags 1 and 9 are checked as the
// neighbours on either side, so a range off by one at either end fails.
TEST(SettingsPages, NoWarningsWithDeleteConfirmationClearsTheNextSeven)
{
    // Everything starts on, so a flag that is off afterwards was cleared by OK.
    for (int i = 0; i < DlgFlagCount; ++i)
        DlgFlags[size_t(i)] = true;
    Pages p({}, [](TSettings &S) {
        S.SetValue(QStringLiteral("Dialogs"), QStringLiteral("NoWarnings"), true);
    });
    p.Ok();
    EXPECT_TRUE(DlgFlags[1]);
    for (int i = 2; i <= 8; ++i)
        EXPECT_FALSE(DlgFlags[size_t(i)]) << i;
    EXPECT_TRUE(DlgFlags[9]);
    // The flags outlive this test, so they are put back; otherwise later tests in the same process
    // would start with seven of them off.
    for (int i = 0; i < DlgFlagCount; ++i)
        DlgFlags[size_t(i)] = true;
}

// The box reflects a desktop entry file, not a stored setting. Clicking it writes or removes that
// file at once, without OK.
TEST(SettingsPages, StartWithTheDesktopWritesAndRemovesTheEntry)
{
    QTemporaryDir dir;
    TSettingsHost h;
    // The autostart folder does not exist yet, so ticking the box has to create it. Both startup
    // folders lie in the temporary directory, which keeps the entries of the machine running the
    // test out of the result.
    h.UserStartupFolder = dir.filePath(QStringLiteral("autostart"));
    h.CommonStartupFolder = dir.filePath(QStringLiteral("xdg-autostart"));
    h.ProgramPath = QStringLiteral("/opt/brevantix/bin/brevantix");
    const QString entry = dir.filePath(QStringLiteral("autostart/brevantix.desktop"));
    {
        Pages p(h);
        EXPECT_FALSE(p.Features->StartCheck->isChecked());
        p.Features->StartCheck->click();
        // Stops here on failure, since the lines below read the file.
        ASSERT_TRUE(QFile::exists(entry));
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/brevantix/bin/brevantix\"\n")));
        // Cancel keeps it: the entry acted at once.
        QTest::mouseClick(p.Form->CancelBtn, Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(entry));
    }
    {
        // This window has fresh settings of its own, so the file left by the first window is the
        // only thing that can tick its box.
        Pages p(h);
        EXPECT_TRUE(p.Features->StartCheck->isChecked());
        p.Features->StartCheck->click();
        EXPECT_FALSE(QFile::exists(entry));
    }
    // A folder that cannot be made: the message names it, the box stays unticked.
    WriteFile(dir, QStringLiteral("blocked"), "a file, not a folder");
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    h.UserStartupFolder = dir.filePath(QStringLiteral("blocked/autostart"));
    // Has to be in place before the click, so that the error is recorded here instead of waiting
    // for someone to close it.
    CapturedMessages messages;
    Pages p(h);
    // Taken before the failing click to show that the failure leaves the settings untouched as
    // well as the box.
    const auto before = AllValues(p.Settings);
    p.Features->StartCheck->click();
    EXPECT_FALSE(p.Features->StartCheck->isChecked());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("blocked/autostart")))
        << messages.Texts[0].toStdString();
    ExpectSameValues(before, AllValues(p.Settings));
}

// OK checks for two kinds of clash, between hotkeys set on the page and with an owner reported by
// the host. Either one keeps the window open with one message and brings the hotkeys page to the
// front.
TEST(SettingsPages, HotkeyAlreadyTakenIsRefused)
{
    struct Case {
        const char *name;
        int trayCode, newPhraseCode;
        QString phraseOwner;
        bool refused;
    };
    // 0x0C43 is 3139, the default of the new phrase hotkey. In the second case the two keys
    // differ, so only the owner reported for 0x0C51 can cause the refusal.
    const Case cases[] = {
        {"two program hotkeys alike", 0x0C43, 0x0C43, QString(), true},
        {"a phrase has it", 0x0C51, 0x0C43, QStringLiteral("a phrase"), true},
        {"free keys", 0x0C51, 0x0C43, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedMessages messages;
        TSettingsHost h;
        // An empty answer means the key is free. Only 0x0C51 can have an owner, and it has none in
        // the last case.
        h.HotkeyTakenBy = [&](int Code, const QString &) {
            return Code == 0x0C51 ? c.phraseOwner : QString();
        };
        Pages p(h);
        // Starts away from the hotkeys page, so finding that page active at the end proves that
        // the refusal switched to it.
        p.Form->SelectPage(spNetwork);
        p.Form->setResult(0);
        // A change unrelated to hotkeys, used below to see whether a refused OK saved part of the
        // input.
        p.Features->NoCapsCheck->setChecked(true);
        p.Features->TrayPopupHKEdit->SetHotkey(TExShortcut(c.trayCode));
        p.Features->NewPhraseHotkeyEdit->SetHotkey(TExShortcut(c.newPhraseCode));
        p.Ok();
        EXPECT_EQ(p.Form->isVisible(), c.refused);
        EXPECT_EQ(messages.Texts.size(), c.refused ? 1 : 0);
        // Nothing at all is saved while a page refuses.
        EXPECT_EQ(p.Settings.Bool(G, QStringLiteral("IgnoreCaps")), !c.refused);
        // 2080 is the default of this shortcut, so a refusal leaves it as it was before the window
        // opened.
        EXPECT_EQ(p.Settings.Int(G, QStringLiteral("TrayPopupShortcut")),
                  c.refused ? 2080 : c.trayCode);
        if (c.refused)
            EXPECT_EQ(p.Form->ActivePage(), spHotkeys);
    }
}

// DoProxy is derived on saving from what the fields hold. A port without a server is accepted and
// means no proxy, while an unusable port next to a server stops the save.
TEST(SettingsPages, ProxyIsOnOnlyWithServerAndPort)
{
    struct Case {
        const char *name;
        QString server, port;
        int doProxy;
        bool refused;
    };
    // The highest port number is 65535, so 70000 is refused although it is a number.
    const Case cases[] = {
        {"no server, a port", QString(), QStringLiteral("8080"), 0, false},
        {"server and port", QStringLiteral("proxy.lan"), QStringLiteral("8080"), 1, false},
        {"server, the usual port", QStringLiteral("proxy.lan"), QStringLiteral("80"), 1, false},
        {"port beyond the range", QStringLiteral("proxy.lan"), QStringLiteral("70000"), 0, true},
        {"port not a number", QStringLiteral("proxy.lan"), QStringLiteral("80a"), 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedMessages messages;
        Pages p;
        p.Network->ProxyServEdit->setText(c.server);
        // Writes into the inner line edit as typing would, so that text such as 80a reaches the
        // check on OK.
        p.Network->ProxyPortEdit->Edit->setText(c.port);
        p.Ok();
        EXPECT_EQ(p.Form->isVisible(), c.refused);
        EXPECT_EQ(p.Settings.Int(G, QStringLiteral("DoProxy")), c.doProxy);
        EXPECT_EQ(p.Settings.Str(G, QStringLiteral("ProxyServer")),
                  c.refused ? QString() : c.server);
        if (c.refused) {
            ASSERT_EQ(messages.Texts.size(), 1);
            // The message has to quote the rejected port, so the user sees which entry is meant.
            EXPECT_TRUE(messages.Texts[0].contains(c.port));
        }
    }
}

// Setting the count to 0 turns backups off under either answer. The answer decides only whether
// the existing folder is deleted, and that happens at once, without OK.
TEST(SettingsPages, BackupCountZeroAsksBeforeDeletingTheFolder)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // The linked folder lives in a second temporary directory, so its file can be lost only if
        // deletion goes through the link.
        QTemporaryDir dir, outside;
        const QString folder = dir.filePath(QStringLiteral("BrevantixBackup"));
        QDir().mkpath(folder);
        WriteFile(dir, QStringLiteral("BrevantixBackup/one.bak"), "backup");
        // A link inside the backups to a folder of the user's: never followed.
        const QString precious = WriteFile(outside, QStringLiteral("precious.txt"), "keep me");
        QFile::link(outside.path(), folder + QStringLiteral("/linked"));
        CapturedMessages messages;
        messages.Answer = answer;
        Pages p({}, [&](TSettings &S) {
            // The stored path leaves out the folder name; the page adds it, which makes the folder
            // created above the one in question.
            S.SetValue(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"),
                       dir.path() + QStringLiteral("/"));
        });
        EXPECT_TRUE(p.Network->BackupCheck->isChecked());
        p.Network->BackupCountEdit->SetPosition(0);
        EXPECT_FALSE(p.Network->BackupCheck->isChecked());
        EXPECT_FALSE(p.Network->BackupEdit->isEnabled());
        EXPECT_EQ(messages.Texts.size(), 1);
        // The folder outlives a No and is gone after a Yes.
        EXPECT_EQ(QFileInfo::exists(folder), answer == IDNO);
        EXPECT_TRUE(QFile::exists(precious));
        // Ticked again: 20 backups.
        p.Network->BackupCheck->click();
        EXPECT_EQ(p.Network->BackupCountEdit->Position(), 20);
    }
}

// The field shows the path with the backup folder's name and the settings hold only what comes
// before it. The name is added once when missing and never doubled.
TEST(SettingsPages, BackupPathGetsOneFolderNameAndIsStoredWithout)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString chosen, shown, stored;
    };
    // In the last case the stored path is cut where the name begins, so x/BrevantixBackup/old
    // leaves x/ and the part after the name is not kept. None of these folders exists when the
    // test starts, so a folder that is merely missing is no reason to refuse.
    const Case cases[] = {
        {"a plain folder", dir.filePath(QStringLiteral("data")),
         dir.filePath(QStringLiteral("data/BrevantixBackup")),
         dir.filePath(QStringLiteral("data/"))},
        {"a folder that has the name", dir.filePath(QStringLiteral("data/BrevantixBackup")),
         dir.filePath(QStringLiteral("data/BrevantixBackup")),
         dir.filePath(QStringLiteral("data/"))},
        {"the name with more after it", dir.filePath(QStringLiteral("x/BrevantixBackup/old")),
         dir.filePath(QStringLiteral("x/BrevantixBackup/old")), dir.filePath(QStringLiteral("x/"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pages p;
        p.Network->ChooseFolder = [&](const QString &) { return c.chosen; };
        p.Network->BrowseBackupBtn->click();
        EXPECT_EQ(p.Network->BackupEdit->text(), c.shown);
        p.Ok();
        EXPECT_EQ(p.Settings.Str(QStringLiteral("Phrase File"), QStringLiteral("BackupPath")),
                  c.stored);
    }
    // A path through a file is refused, and nothing is saved.
    WriteFile(dir, QStringLiteral("plain"), "a file");
    CapturedMessages messages;
    Pages p;
    // "plain" is a file, so no folder can be made below it.
    p.Network->BackupEdit->setText(dir.filePath(QStringLiteral("plain/BrevantixBackup")));
    // A second change, which must not be saved either when the path is refused.
    p.Network->DoNetworkCheck->setChecked(true);
    p.Ok();
    EXPECT_TRUE(p.Form->isVisible());
    EXPECT_EQ(p.Form->ActivePage(), spSync);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("plain")));
    EXPECT_FALSE(p.Settings.Bool(G, QStringLiteral("BroadcastsEnabled")));
}

// Index 0 of the combo means that update checks are off. The first block covers silent
// installation, which cannot go with that; the cases cover the question OK asks before switching
// the checks off.
TEST(SettingsPages, UpdateChannelRules)
{
    TSettingsHost h;
    h.UpdatesEnabled = [] { return true; };
    {
        // Silent installation with the checks off switches them on, at once.
        CapturedMessages messages;
        Pages p(h, [](TSettings &S) { S.SetValue(G, QStringLiteral("CheckUpdates"), 0); });
        // The warning image shows while the checks are off and has to vanish once they are on
        // again.
        EXPECT_FALSE(p.Network->UpdWarnImg->isHidden());
        p.Network->SilentUpdateCheck->click();
        EXPECT_EQ(p.Network->UpdatesCombo->currentIndex(), 1);
        EXPECT_TRUE(p.Settings.Bool(G, QStringLiteral("SilentUpdates")));
        EXPECT_TRUE(p.Network->UpdWarnImg->isHidden());
    }
    struct Case {
        int stored, answer;
        bool open;
        int channel;
    };
    const Case cases[] = {
        {2, IDNO, true, 2}, // declined: the previous channel
        {1, IDNO, true, 1},
        {2, IDYES, false, 0}, // confirmed: off
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored * 10 + c.answer);
        Pages p(h, [&](TSettings &S) { S.SetValue(G, QStringLiteral("CheckUpdates"), c.stored); });
        CapturedMessages messages;
        messages.Answer = c.answer;
        p.Network->UpdatesCombo->setCurrentIndex(0);
        // The channel that a No returns to. It is set after the combo has moved, so it holds this
        // value whatever the change itself did to it.
        p.Form->oldUpdIndex = c.stored;
        p.Ok();
        EXPECT_EQ(messages.Texts.size(), 1);
        // A No keeps the window open with the former channel back in the combo and the stored
        // value unchanged. A Yes closes the window and stores 0.
        EXPECT_EQ(p.Form->isVisible(), c.open);
        EXPECT_EQ(p.Network->UpdatesCombo->currentIndex(), c.channel);
        EXPECT_EQ(p.Settings.Int(G, QStringLiteral("CheckUpdates")), c.open ? c.stored : 0);
    }
}

// Stores values away from the defaults, resets the pages one by one, and separates what a reset
// does at once from what only reaches the settings with OK.
TEST(SettingsPages, DefaultsOfEachPage)
{
    int firstStart = 0;
    TSettingsHost h;
    h.ResetFirstStart = [&] { ++firstStart; };
    // With no BackupPath stored, the reset path is this folder followed by the backup folder's
    // name. The trailing slash is part of the value, as the expected path below shows.
    h.UserDataFolder = QStringLiteral("/home/u/.local/share/brevantix/");
    Pages p(h, [](TSettings &S) {
        S.SetValue(G, QStringLiteral("IgnoreCaps"), true);
        S.SetValue(G, QStringLiteral("TrayPopupShortcut"), 0x0C50);
        S.SetValue(G, QStringLiteral("SilentUpdates"), true);
        S.SetValue(G, QStringLiteral("DoSound0"), true);
        S.SetValue(QStringLiteral("Phrase File"), QStringLiteral("BackupCountSQL"), 3);
    });
    for (int page : {spFeatures, spHotkeys, spDialogs, spSounds, spSync, spNetwork}) {
        // The flag is raised only around the reset. It has to be down again before the click on
        // OK, which is an action of the user and not part of loading.
        p.Form->OptsLoading = true;
        p.Form->ResetPage(page);
        p.Form->OptsLoading = false;
    }
    EXPECT_FALSE(p.Features->NoCapsCheck->isChecked());
    // Back to 2080 from the stored 0x0C50, in the control only; the setting itself follows after
    // OK.
    EXPECT_EQ(p.Features->TrayPopupHKEdit->Hotkey(), 2080);
    EXPECT_EQ(p.Features->NewPhraseHotkeyEdit->Hotkey(), 3139);
    EXPECT_FALSE(p.Features->SoundChecks[0]->isChecked());
    // Six pages are reset, but the first start must be reset only once.
    EXPECT_EQ(firstStart, 1);
    EXPECT_EQ(p.Network->BackupCountEdit->Position(), 20);
    EXPECT_EQ(p.Network->BackupEdit->text(),
              QStringLiteral("/home/u/.local/share/brevantix/BrevantixBackup"));
    EXPECT_EQ(p.Network->UpdatesCombo->currentIndex(), 1);
    // Acted at once: silent installation off; the rest waits for OK.
    EXPECT_FALSE(p.Settings.Bool(G, QStringLiteral("SilentUpdates")));
    EXPECT_TRUE(p.Settings.Bool(G, QStringLiteral("IgnoreCaps")));
    p.Ok();
    EXPECT_FALSE(p.Settings.Bool(G, QStringLiteral("IgnoreCaps")));
    EXPECT_EQ(p.Settings.Int(G, QStringLiteral("TrayPopupShortcut")), 2080);
}

// The button stays disabled from the click until the check ends. Errors 0 and 1 offer the download
// page as a Yes/No question, error 2 is only reported, and -1 ends the check without a message.
TEST(SettingsPages, AnUpdateCheckFromTheWindowEndsOrReportsItsFailure)
{
    struct Case {
        const char *name;
        int error, answer;
        bool asked;   // the question with the download page
        bool opened;  // the download page opened
    };
    const Case cases[] = {
        {"the server not reached, Yes", 0, IDYES, true, true},
        {"the server not reached, No", 0, IDNO, true, false},
        {"a failure of the second kind", 1, IDYES, true, true},
        {"a setup not genuine", 2, IDYES, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsHost h;
        h.UpdatesEnabled = [] { return true; };
        // Reports a check as started and never finishes it, so the test decides when and how it
        // ends by calling UpdateCheckEnded.
        h.GetUpdates = [](bool, bool, bool) { return true; };
        QStringList opened;
        h.OpenUrl = [&](const QString &Url) { opened << Url; };
        h.DownloadUrl = [] { return QStringLiteral("https://download.example/en"); };
        Pages p(h);
        p.Network->CheckBtn->click();
        EXPECT_FALSE(p.Network->CheckBtn->isEnabled());
        CapturedMessages messages;
        messages.Answer = c.answer;
        p.Form->UpdateCheckEnded(c.error);
        // Stops on failure, because the lines below index the first text and its flags.
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(messages.Texts[0].contains(QStringLiteral("download page")), c.asked);
        EXPECT_EQ(bool(messages.Flags[0] & MB_YESNO), c.asked);
        EXPECT_TRUE(messages.Flags[0] & MB_SYSTEMMODAL);
        // The page opens only after a Yes to the question. In the last case the answer is Yes too,
        // but nothing was asked, so nothing may open.
        EXPECT_EQ(opened, c.opened ? QStringList{QStringLiteral("https://download.example/en")}
                                   : QStringList{});
        // The end of the check gives the button back.
        p.Form->UpdateCheckEnded(-1);
        EXPECT_TRUE(p.Network->CheckBtn->isEnabled());
        EXPECT_EQ(p.Network->CheckBtn->text(), QStringLiteral("Check now"));
        // Still one message, so the plain end of the check added none.
        EXPECT_EQ(messages.Texts.size(), 1);
    }
}
