// The learning and expert pages of the settings window as the user meets
// them: the output method and its clipboard length, the format of new
// phrases, the delays, the delimiters, the mail method, the per-application
// lists that act at once, and the round trip of every value.
#include "dialogs/settings_expert.h"
#include "foundation/text_delimiters.h"
#include "dialogs/settings_window.h"

#include "settings/settings.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Fixture that puts the expert pages into a real settings form over an in-test settings object and
// plays the host through lambdas. The lambdas capture this, so an instance must stay where it was
// built; moving it would leave them pointing at the old object. Settings is declared before Form
// and is therefore destroyed after it, which keeps the pointer handed to the host valid for the
// form's whole life.
struct ExpertWindow {
    TSettings Settings;
    // Borrowed: the page group belongs to Form, so this pointer is good only while Form lives.
    TExpertPages *Pages = nullptr;
    std::unique_ptr<TSettingsForm> Form;
    bool Account = true;
    std::map<int, bool> Learned;
    explicit ExpertWindow(TSettingsHost Host = {})
    {
        // These three host members are overwritten whatever the caller passed; the other ones in
        // Host reach the form unchanged.
        Host.Settings = &Settings;
        Host.MailAccountExists = [this] { return Account; };
        // A kind that a test never set reads as false, because the map's index operator inserts a
        // default entry.
        Host.LearnedHasEntries = [this](int Kind) { return Learned[Kind]; };
        std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
        auto g = std::make_unique<TExpertPages>();
        // The raw pointer has to be taken before the move below, which leaves g null.
        Pages = g.get();
        groups.push_back(std::move(g));
        Form = std::make_unique<TSettingsForm>(std::move(Host), std::move(groups));
    }
    void Load()
    {
        // The flag is up only while the stored values are put into the controls, so the clicks a
        // test makes afterwards count as changes by the user.
        Form->OptsLoading = true;
        Form->LoadSettings();
        Form->OptsLoading = false;
    }
    int Saved(const char *Section, const char *Key)
    {
        // Saves the entire form, not just the requested key, so a test may read further keys
        // straight from Settings after one call.
        Form->SaveSettings();
        return Settings.Int(Section, Key);
    }
};

} // namespace

TEST(ExpertPages, TheOutputMethodShowsAndStoresTheClipboardLength)
{
    // Here keys and automatic are the control states expected right after loading, act is an
    // optional user action, and saved is the number expected once the form is stored.
    struct Case {
        const char *what;
        int stored;
        bool keys, automatic;
        std::function<void(TExpertPages &)> act;
        int saved;
    };
    // One number carries the whole choice: 0 means always the clipboard, 99999 means always key by
    // key, and a value between is the length from which the clipboard takes over. Unticking the
    // automatic use at 5000 thus stores 99999, and ticking it again from a stored 99999 has no
    // earlier length to return to, so it stores 100.
    const Case cases[] = {
        {"key by key, the clipboard above 5000", 5000, true, true, {}, 5000},
        {"unticking the automatic use", 5000, true, true,
         [](TExpertPages &p) { p.AutoCheck->click(); }, 99999},
        {"always key by key", 99999, true, false, {}, 99999},
        {"ticking the automatic use starts at 100", 99999, true, false,
         [](TExpertPages &p) { p.AutoCheck->click(); }, 100},
        {"always the clipboard", 0, false, false, {}, 0},
        {"choosing the clipboard", 5000, true, true, [](TExpertPages &p) { p.ClbRadio->click(); },
         0},
        {"choosing key by key without the automatic use", 0, false, false,
         [](TExpertPages &p) { p.KbkRadio->click(); }, 99999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpertWindow w;
        w.Settings.SetValue("Expert", "UseClbFrom", c.stored);
        w.Load();
        TExpertPages &p = *w.Pages;
        EXPECT_EQ(p.KbkRadio->isChecked(), c.keys);
        EXPECT_EQ(p.ClbRadio->isChecked(), !c.keys);
        EXPECT_EQ(p.AutoCheck->isChecked(), c.automatic);
        // The length field is compared only when the automatic use is on; what it shows for 0 and
        // 99999 is left open.
        if (c.automatic)
            EXPECT_EQ(p.clbLenEdit->Position(), c.stored);
        EXPECT_EQ(p.MethodCombo->isEnabled(), c.keys);
        // An empty std::function tests false, and calling it would throw, so cases without an
        // action go straight to saving.
        if (c.act)
            c.act(p);
        EXPECT_EQ(w.Saved("Expert", "UseClbFrom"), c.saved);
    }
}

TEST(ExpertPages, TheFormatOfNewPhrasesIsShownByItsEntryAndAskedAbout)
{
    struct Case {
        int stored;
        bool lastUsed;
        const char *shown;
        int saved;
    };
    // Stored 2 and 3 both show as RTF and are saved as 1, so these numbers do not survive a save.
    // The last used format wins over a stored number: 1 with the flag set shows "Last used". A
    // saved value of -1 means that the flag is expected and LastFormat is not checked.
    const Case cases[] = {
        {0, false, "Plain text", 0}, {2, false, "RTF", 1},        {3, false, "RTF", 1},
        {4, false, "Word", 4},       {9, false, "Last used", -1}, {1, true, "Last used", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ExpertWindow w;
        w.Settings.SetValue("Edit", "LastFormat", c.stored);
        w.Settings.SetValue("Edit", "DoLastUsedFormat", c.lastUsed);
        w.Load();
        EXPECT_EQ(w.Pages->FormatCombo->currentText(), QString::fromUtf8(c.shown));
        w.Form->SaveSettings();
        EXPECT_EQ(w.Settings.Bool("Edit", "DoLastUsedFormat"), c.saved < 0);
        if (c.saved >= 0)
            EXPECT_EQ(w.Settings.Int("Edit", "LastFormat"), c.saved);
    }
    // Choosing a formatted default asks; No goes back to plain text.
    for (const int answer : {int(IDNO), int(IDYES)}) {
        ExpertWindow w;
        w.Load();
        CapturedMessages shown;
        shown.Answer = answer;
        // Index 2 raises the question once. After No the box falls back to index 0, and the count
        // of 1 shows that this fall back raises no second question.
        w.Pages->FormatCombo->setCurrentIndex(2);
        EXPECT_EQ(shown.Texts.size(), 1);
        EXPECT_EQ(w.Pages->FormatCombo->currentIndex(), answer == IDYES ? 2 : 0);
        w.Pages->FormatCombo->setCurrentIndex(3);
        EXPECT_EQ(shown.Texts.size(), 1) << "the last used format asks nothing";
    }
}

TEST(ExpertPages, DelaysShowTheStoredValuesAndMarkTooShortOnes)
{
    ExpertWindow w;
    // The two delays have different limits: 30 is marked as too short for the focus, while 150
    // passes unmarked for the simulated keys.
    w.Settings.SetValue("Expert", "FocusDelay", 30);
    w.Settings.SetValue("Expert", "SimKeyDelay", 150);
    w.Load();
    EXPECT_EQ(w.Pages->pdEdit->value(), 30) << "the stored focus delay itself";
    // The space after the number matters, since without it a label reading 300 would pass as well.
    EXPECT_TRUE(w.Pages->DelayLbl2->text().startsWith(QStringLiteral("30 ")));
    EXPECT_FALSE(w.Pages->DelayLbl2->styleSheet().isEmpty()) << "below the recommended 200";
    EXPECT_TRUE(w.Pages->KeyDelayLbl2->styleSheet().isEmpty());
    // The mark is only a warning: a delay that is too short is saved as entered, not raised to the
    // recommended value.
    EXPECT_EQ(w.Saved("Expert", "FocusDelay"), 30);
    EXPECT_EQ(w.Settings.Int("Expert", "SimKeyDelay"), 150);
    w.Pages->pdEdit->setValue(250);
    EXPECT_TRUE(w.Pages->DelayLbl2->styleSheet().isEmpty());
    EXPECT_EQ(w.Saved("Expert", "FocusDelay"), 250);
}

TEST(ExpertPages, DelimitersAreShownEncodedAndAnEmptyListStaysWhenNotConfirmed)
{
    const QString chars = QString(QChar(0)) + QStringLiteral("\n\t\r \"#1");
    // The trigger registry's stored form; a "#" before a digit is written as
    // its own code, so it comes back as typed.
    EXPECT_EQ(EncodeDelimiterChars(chars), QStringLiteral("#0#10#9#13 \"#351"));
    EXPECT_EQ(DecodeDelimiterChars(EncodeDelimiterChars(chars)), chars);
    ExpertWindow w;
    w.Load();
    // The settings hold the raw characters and only the edit field holds the encoded form, so the
    // text is decoded before comparing.
    EXPECT_EQ(DecodeDelimiterChars(w.Pages->AfterCharsEdit->text()),
              w.Settings.Str("Expert", "CharsAfter"));
    // This flag lives outside the fixture, so it is set back at the end of the test; otherwise
    // later tests in the same run would find it off.
    DlgFlags[6] = false;
    w.Pages->BeforeCharsEdit->clear();
    // Clearing the text from code does not emit editingFinished, so the signal is raised by hand
    // to run what leaving the field would run.
    w.Pages->BeforeCharsEdit->editingFinished();
    EXPECT_TRUE(w.Pages->BeforeCharsEdit->text().isEmpty());
    w.Form->SaveSettings();
    EXPECT_TRUE(w.Settings.Str("Expert", "CharsBefore").isEmpty());
    DlgFlags[6] = true;
}

TEST(ExpertPages, TheMailMethodNeedsItsAccountAndUTF8GoesWithMailto)
{
    struct Case {
        int stored;
        bool account;
        const char *selected;
        int saved;
    };
    // Stored mode 2 needs the account: without it the MAPI button is selected instead, and saving
    // then writes 1 over the stored 2.
    const Case cases[] = {{0, true, "MailToRadio", 0},
                          {2, true, "OLRadio", 2},
                          {2, false, "MAPIRadio", 1},
                          {3, true, "GMailRadio", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        ExpertWindow w;
        w.Account = c.account;
        w.Settings.SetValue("Expert", "MailMode", c.stored);
        w.Load();
        auto *radio = w.Form->findChild<QRadioButton *>(QLatin1String(c.selected));
        // ASSERT rather than EXPECT, because the pointer is dereferenced on the next line.
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->isChecked());
        EXPECT_EQ(w.Pages->UTFCheck->isEnabled(), c.stored == 0);
        EXPECT_EQ(w.Saved("Expert", "MailMode"), c.saved);
    }
    // The loop checks only the state after loading; this part checks that a click on the mailto
    // button enables the UTF-8 box without a reload.
    ExpertWindow w;
    w.Settings.SetValue("Expert", "MailMode", 1);
    w.Load();
    w.Pages->MailToRadio->click();
    EXPECT_TRUE(w.Pages->UTFCheck->isEnabled());
}

TEST(ExpertPages, ThePerApplicationListsChangeAtOnce)
{
    ExpertWindow w;
    // The default list is not empty, as the reset further down shows, so an empty one must be
    // stored for the box to start unticked.
    w.Settings.SetValue("Expert", "AppMethods", QString());
    w.Load();
    TExpertPages &p = *w.Pages;
    EXPECT_FALSE(p.AllowAppsCheck3->isChecked());
    // The dialog left with one empty row: nothing, so the methods stay off.
    p.EditAppMethods = [](QString &List) {
        // Returning true means the dialog was accepted, so it is the empty list, not a cancel,
        // that keeps the box off.
        List.clear();
        return true;
    };
    p.AllowAppsCheck3->click();
    EXPECT_FALSE(p.AllowAppsCheck3->isChecked());
    // A list chosen is kept without OK of the window.
    p.EditAppMethods = [](QString &List) {
        List = QStringLiteral("gedit|1");
        return true;
    };
    p.AllowAppsCheck3->click();
    EXPECT_EQ(w.Settings.Str("Expert", "AppMethods"), QStringLiteral("gedit|1"));
    EXPECT_TRUE(p.AllowAppsCheck3->isChecked());
    EXPECT_TRUE(p.AllowAppsLbl3->text().contains(QStringLiteral("Gedit")))
        << p.AllowAppsLbl3->text().toStdString();
    // The editor set above would still deliver gedit|1, so the empty setting proves that unticking
    // clears the list.
    p.AllowAppsCheck3->click();
    EXPECT_TRUE(w.Settings.Str("Expert", "AppMethods").isEmpty());
    // The defaults give the stored default list back at once.
    w.Form->OptsLoading = true;
    // No SaveSettings follows: the reset itself writes this list to the settings.
    w.Form->ResetPage(spExpertOutput);
    w.Form->OptsLoading = false;
    EXPECT_TRUE(w.Settings.Str("Expert", "AppMethods").startsWith(QStringLiteral("pidgin.exe|3")));
    // The global program lists through the application dialog; a cancel keeps them.
    int asked = 0;
    w.Form->Host().EditAppLists = [&](QString &Allowed, QString &) {
        ++asked;
        Allowed = QStringLiteral("gedit");
        return true;
    };
    p.AllowAppsCheck2->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.Settings.Str("Expert", "AllowedApps"), QStringLiteral("gedit"));
    EXPECT_TRUE(p.AllowAppsCheck2->isChecked());
    p.AllowAppsCheck2->click();
    EXPECT_TRUE(w.Settings.Str("Expert", "AllowedApps").isEmpty());
    EXPECT_FALSE(p.AllowAppsCheck2->isChecked());
}

TEST(ExpertPages, SwitchingOffWhatWasLearnedAsksFirst)
{
    for (const int answer : {int(IDNO), int(IDYES)}) {
        ExpertWindow w;
        w.Settings.SetValue("AutoLearn", "LastWords", true);
        w.Settings.SetValue("AutoLearn", "LastSentences", true);
        // Only kind 0, the one behind DoLWCheck, has entries; the kind behind DoLSCheck reads as
        // false and is switched off without a question.
        w.Learned[0] = true;
        w.Load();
        CapturedMessages shown;
        shown.Answer = answer;
        w.Pages->DoLWCheck->click();
        EXPECT_EQ(shown.Texts.size(), 1);
        // Yes lets the box go off, while No ticks it again.
        EXPECT_EQ(w.Pages->DoLWCheck->isChecked(), answer != IDYES);
        // Nothing learned of that kind: nothing to ask.
        w.Pages->DoLSCheck->click();
        EXPECT_EQ(shown.Texts.size(), 1);
        EXPECT_FALSE(w.Pages->DoLSCheck->isChecked());
    }
}

TEST(ExpertPages, EveryValueComesBackAsItWasStored)
{
    // The values must be ones that saving leaves alone: LastFormat is 4 because 2 or 3 would come
    // back as 1, and MailMode 3 does not fall back. UTFMail is true beside that mode although its
    // box is then disabled, so a disabled box must still keep its value.
    const std::vector<std::tuple<const char *, const char *, QVariant>> changed = {
        {"AutoLearn", "LastWords", true},
        {"AutoLearn", "LastSentences", true},
        {"AutoLearn", "AutoCorrect", true},
        {"AutoLearn", "SmallSentence", false},
        {"AutoLearn", "BigSentence", false},
        {"AutoLearn", "NumberSentence", true},
        {"AutoLearn", "SpecSentence", true},
        {"Expert", "CharsBefore", QStringLiteral(" (\t")},
        {"Expert", "CharsAfter", QStringLiteral(".,\r\n")},
        {"Expert", "DoRouteEnter", true},
        {"Expert", "MailMode", 3},
        {"Expert", "UTFMail", true},
        {"Expert", "UseClbFrom", 777},
        {"Expert", "KeyByKeyPasteMethod", 1},
        {"Expert", "ClbPasteFormat", 2},
        {"Expert", "DoAutoCaps", true},
        {"Expert", "AutoCapsCount", 5},
        {"Expert", "ClipboardBackup", false},
        {"Expert", "ForceFocus", false},
        {"Expert", "MinimizeOnExec", false},
        {"Expert", "FocusDelay", 333},
        {"Expert", "PlainClbDelay2", 10},
        {"Expert", "SimKeyDelay", 1200},
        {"Expert", "RestoreClbDelay", 0},
        {"Edit", "LastFormat", 4},
        {"Edit", "DoLastUsedFormat", false},
        {"UI", "HTMLFontConversionType", 2},
    };
    // In the defaults pass nothing is stored first and the table serves only as the list of keys
    // to compare.
    for (const bool useDefaults : {true, false}) {
        SCOPED_TRACE(useDefaults ? "defaults" : "changed");
        ExpertWindow w;
        if (!useDefaults)
            for (const auto &[section, name, value] : changed)
                w.Settings.SetValue(section, name, value);
        // Read through the settings before loading, so the defaults pass compares with the real
        // defaults and not with the table.
        std::vector<QVariant> before;
        for (const auto &[section, name, value] : changed)
            before.push_back(w.Settings.Value(section, name));
        w.Load();
        w.Form->SaveSettings();
        // Compared as text, so a number that comes back as a string of the same digits still
        // counts as equal.
        for (size_t i = 0; i < changed.size(); ++i)
            EXPECT_EQ(w.Settings.Value(std::get<0>(changed[i]), std::get<1>(changed[i])).toString(),
                      before[i].toString())
                << std::get<1>(changed[i]);
    }
}
