// The pop-up pages of the settings window as the user meets them: what is
// stored for the sort choices, the hints and the position, the Num Lock
// question, the colours and font written at once with their preview, and the
// round trip of every value through the controls.
#include "dialogs/settings_popup.h"
#include "dialogs/settings_window.h"

#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/hotkey_edits.h"
#include "ui/spin_edit.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Tests the pop-up pages in a form that is never shown, with host callbacks that count calls or
// write defaults into the window's own settings. A test first puts stored values in Settings, then
// calls Load(), then works the controls. Sort choices, hints and the other plain values reach the
// settings through SaveSettings, while colours, the font and the size reset are written at once.
// Settings comes before Form so that it outlives the form, and the callbacks hold the object's
// address, so it must not be moved.
struct PopupWindow {
    TSettings Settings;
    TPopupPages *Pages = nullptr;
    std::unique_ptr<TSettingsForm> Form;
    int NumLockSwitched = 0, SizeResets = 0;
    bool NumLock = false;
    // Leaves loading to the test, so values can still be stored after construction. NumLock is
    // read when the page asks for it, so it too can be set later.
    PopupWindow()
    {
        TSettingsHost host;
        host.Settings = &Settings;
        host.NumLockOn = [this] { return NumLock; };
        host.TurnNumLockOn = [this] { ++NumLockSwitched; };
        // Writes the size defaults itself, because the page only calls this callback. The button
        // can then be seen to go disabled afterwards.
        host.ResetPopupSize = [this] {
            ++SizeResets;
            Settings.SetValue("Popup", "MaxPopupWidth", 400);
            Settings.SetValue("General", "PopupMaxItems", 20);
        };
        std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
        auto g = std::make_unique<TPopupPages>();
        Pages = g.get();
        groups.push_back(std::move(g));
        Form = std::make_unique<TSettingsForm>(std::move(host), std::move(groups));
    }
    // OptsLoading is up only while the controls are filled, so those changes do not count as
    // choices of the user. It has to be down again before a test works a control, or that change
    // would count as loading too.
    void Load()
    {
        Form->OptsLoading = true;
        Form->LoadSettings();
        Form->OptsLoading = false;
    }
};

} // namespace

// Four controls become three stored values. Mode 0 is unsorted; columns 0 and 1 give mode 1, or 2
// when sorted by length; column 2 gives mode 3 and column 3 gives mode 4. The stored column is
// replaced only for columns 0 and 1, while the direction is always stored.
TEST(PopupPages, TheSortChoiceIsStoredAsModeColumnAndDirection)
{
    struct Case {
        const char *what;
        bool sorted;
        int column, type, direction;
        int mode, storedColumn, storedDirection;
    };
    // The stored column is 1 before each case.
    const Case cases[] = {
        {"usage, descending, keeps the column", true, 2, 0, 1, 3, 1, 1},
        {"last used", true, 3, 1, 0, 4, 1, 0},
        {"description by length, descending", true, 0, 1, 1, 2, 0, 1},
        {"autotext alphabetically", true, 1, 0, 0, 1, 1, 0},
        {"unsorted keeps the direction chosen", false, 0, 1, 1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PopupWindow w;
        w.Settings.SetValue("Popup", "SortPopupCol", 1);
        w.Load();
        TPopupPages &p = *w.Pages;
        p.SortCheck->setChecked(c.sorted);
        p.SortColCombo->setCurrentIndex(c.column);
        p.SortTypeCombo->setCurrentIndex(c.type);
        p.SortDirCombo->setCurrentIndex(c.direction);
        // The form is not shown, so isVisible() would be false throughout; isVisibleTo() tells
        // whether the control would appear with its parent. The type applies only to the first two
        // columns, which is why "last used" stores mode 4 despite type 1.
        EXPECT_EQ(p.SortTypeCombo->isVisibleTo(p.SortTypeCombo->parentWidget()), c.column < 2);
        w.Form->SaveSettings();
        EXPECT_EQ(w.Settings.Int("Popup", "SortPopupMode"), c.mode);
        EXPECT_EQ(w.Settings.Int("Popup", "SortPopupCol"), c.storedColumn);
        EXPECT_EQ(w.Settings.Int("Popup", "SortPopupDir"), c.storedDirection);
        // Read back, the page shows the same choice.
        PopupWindow again;
        // Only the three stored values pass to the second window, so its controls show what can be
        // rebuilt from them.
        for (const char *k : {"SortPopupMode", "SortPopupCol", "SortPopupDir"})
            again.Settings.SetValue("Popup", k, w.Settings.Int("Popup", k));
        again.Load();
        EXPECT_EQ(again.Pages->SortCheck->isChecked(), c.sorted);
        EXPECT_EQ(again.Pages->SortDirCombo->currentIndex(), c.direction);
        // An unsorted choice does not store its column: the last case picks column 0 and 1 stays
        // stored, so there is nothing to compare.
        if (c.sorted)
            EXPECT_EQ(again.Pages->SortColCombo->currentIndex(), c.column);
    }
}

// The box and the length follow each other. Unticking sets the length to 0, ticking again brings
// 256 instead of the former length, and typing a length above 0 ticks the box.
TEST(PopupPages, HintsOffStoreNoLengthAndALengthTurnsThemOn)
{
    PopupWindow w;
    w.Load();
    TPopupPages &p = *w.Pages;
    ASSERT_TRUE(p.PopupHintCheck->isChecked());
    p.PopupHintCheck->click();
    EXPECT_EQ(p.PopupHintEdit->Position(), 0);
    w.Form->SaveSettings();
    EXPECT_FALSE(w.Settings.Bool("Popup", "PopupShowHint"));
    EXPECT_EQ(w.Settings.Int("Popup", "PopupHintLength"), 0);
    p.PopupHintCheck->click();
    EXPECT_EQ(p.PopupHintEdit->Position(), 256);
    p.PopupHintCheck->click();
    p.PopupHintEdit->Edit->setText(QStringLiteral("120"));
    // setText() does not signal the end of editing as leaving the field would, so the signal is
    // sent by hand. The events processed next let any queued reaction run before the checks.
    p.PopupHintEdit->Edit->editingFinished();
    QApplication::processEvents();
    EXPECT_TRUE(p.PopupHintCheck->isChecked());
    EXPECT_EQ(p.PopupHintEdit->Position(), 120);
}

// Entry 2 of the range is the one that needs Num Lock. The question comes only if the host reports
// it off, and only a Yes switches it on.
TEST(PopupPages, NumpadQuickKeysAskForNumLockOnlyWhileItIsOff)
{
    for (const bool on : {true, false}) {
        for (const int answer : {int(IDYES), int(IDNO)}) {
            SCOPED_TRACE(on ? "on" : "off");
            SCOPED_TRACE(answer);
            PopupWindow w;
            w.NumLock = on;
            w.Load();
            CapturedMessages shown;
            shown.Answer = answer;
            w.Pages->PopRangeCombo->setCurrentIndex(2);
            EXPECT_EQ(shown.Texts.size(), on ? 0 : 1);
            // With Num Lock already on, the count stays 0 even when the prepared answer is Yes.
            EXPECT_EQ(w.NumLockSwitched, !on && answer == IDYES ? 1 : 0);
            // Other ranges never ask.
            w.Pages->PopRangeCombo->setCurrentIndex(1);
            EXPECT_EQ(shown.Texts.size(), on ? 0 : 1);
        }
    }
}

// The preview and the stored value part ways here: a font of 120 points is stored as chosen, but
// the preview goes back to the menu font.
TEST(PopupPages, AFontTooLargeForThePreviewIsKeptButNotDrawn)
{
    PopupWindow w;
    w.Load();
    const QFont menu = QApplication::font("QMenu");
    QFont small = menu;
    // pointSize() is -1 for a font sized in pixels, so the lower bound keeps the size valid.
    small.setPointSize(std::max(6, menu.pointSize()));
    QFont huge = menu;
    huge.setPointSize(120);
    struct Case {
        const char *what;
        QFont chosen;
        QFont drawn;
    };
    for (const Case &c : {Case{"fits", small, small}, Case{"too large", huge, menu}}) {
        SCOPED_TRACE(c.what);
        // Takes the place of the font dialog: the font goes back through the reference, and true
        // means the user accepted it.
        w.Pages->ChooseFont = [&](QFont &F) {
            F = c.chosen;
            return true;
        };
        w.Pages->FontBtn->click();
        EXPECT_EQ(w.Pages->MenuBox->MenuFont().pointSize(), c.drawn.pointSize());
        // Family and size open the stored text, separated by bars. The rest of it is left open by
        // this check.
        EXPECT_TRUE(
            w.Settings.Str("Popup", "PopupFont")
                .startsWith(c.chosen.family() + "|" + QString::number(c.chosen.pointSize()) + "|"))
            << w.Settings.Str("Popup", "PopupFont").toStdString();
    }
}

TEST(PopupPages, ColoursAreWrittenAtOnceWithTheirDerivedParts)
{
    PopupWindow w;
    w.Load();
    TPopupPages &p = *w.Pages;
    // Cleared after loading, so that finding it set below is due to the colour applied here.
    w.Form->ColorsChanged = false;
    p.MenuColorCombo->setCurrentIndex(0);
    // Entry 0 is the background. Setting it also derives a separator and a border colour, which
    // have to differ from each other.
    p.ApplyColor(0x00FFFFFF);
    EXPECT_EQ(uint32_t(w.Settings.Int("Popup", "BackColor")), 0x00FFFFFFu);
    EXPECT_NE(w.Settings.Int("Popup", "SeparatorColor"), 0x00FFFFFF) << "a darker separator";
    EXPECT_NE(w.Settings.Int("Popup", "BorderColor"), w.Settings.Int("Popup", "SeparatorColor"));
    EXPECT_TRUE(w.Form->ColorsChanged);
    // A text colour sets the column's normal and selected text.
    p.MenuColorCombo->setCurrentIndex(3);
    p.ApplyColor(0x000000FF);
    EXPECT_EQ(w.Settings.Int("Popup", "PopupAutoTextColor"), 0xFF);
    EXPECT_EQ(w.Settings.Int("Popup", "PopupAutoTextColorSelected"), 0xFF);
    // The defaults of the page are written at once too.
    w.Form->OptsLoading = true;
    w.Form->ResetPage(spPopupColors);
    w.Form->OptsLoading = false;
    // Untouched settings supply the default colours, so no colour values are repeated here.
    TSettings fresh;
    EXPECT_EQ(w.Settings.Int("Popup", "BackColor"), fresh.Int("Popup", "BackColor"));
    EXPECT_EQ(w.Settings.Int("Popup", "PopupAutoTextColor"),
              fresh.Int("Popup", "PopupAutoTextColor"));
    EXPECT_EQ(p.MenuColorCombo->currentIndex(), 0);
}

// Asks the preview directly which colour entry lies at a point, without a click. The numbers are
// those of the colour combo, where 0 is the background, and -1 means that nothing was hit.
TEST(PopupPages, ThePreviewSelectsTheColourOfWhatIsClicked)
{
    PopupWindow w;
    w.Load();
    TPopupPreview *box = w.Pages->MenuBox;
    // Height of one of the two rows, leaving out 2 pixels. A box 42 high gives 20, so the points
    // fall at y 10 in the selected row and y 30 in the folder row.
    const int half = (box->height() - 2) / 2;
    struct Case {
        const char *what;
        QPoint at;
        int entry;
    };
    const Case cases[] = {
        {"left margin of the selected row", {3, half / 2}, 1},
        {"left margin of the folder row", {3, half + half / 2}, 0},
        {"the first text", {14, half / 2}, 2},
        {"beyond the last cell", {box->width() + 50, half / 2}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(box->EntryAt(c.at), c.entry) << c.what;
}

// The button is enabled when the stored size differs from the defaults. That is worked out on
// loading, hence the second Load(), and again after the reset, which needs none.
TEST(PopupPages, TheSizeResetIsOfferedOnlyAwayFromTheDefaults)
{
    PopupWindow w;
    w.Load();
    EXPECT_FALSE(w.Pages->ResetPopupSizeBtn->isEnabled())
        << "400 wide and 20 entries are the defaults";
    w.Settings.SetValue("Popup", "MaxPopupWidth", 800);
    w.Load();
    ASSERT_TRUE(w.Pages->ResetPopupSizeBtn->isEnabled());
    w.Pages->ResetPopupSizeBtn->click();
    EXPECT_EQ(w.SizeResets, 1);
    EXPECT_FALSE(w.Pages->ResetPopupSizeBtn->isEnabled());
    EXPECT_EQ(w.Settings.Int("Popup", "MaxPopupWidth"), 400);
}

TEST(PopupPages, PositionsOutsideTheListAndTheCaretRule)
{
    PopupWindow w;
    w.Settings.SetValue("General", "PopupPositionMode", 3);
    w.Load();
    EXPECT_EQ(w.Pages->PopupPosCombo->currentIndex(), 3);
    EXPECT_FALSE(w.Pages->PosCombo->isEnabled()) << "at the cursor no caret is needed";
    w.Pages->PopupPosCombo->setCurrentIndex(1);
    EXPECT_TRUE(w.Pages->PosCombo->isEnabled());
    // Accessibility asks first; anything but Yes leaves it off.
    for (const int answer : {int(IDNO), int(IDYES)}) {
        CapturedMessages shown;
        shown.Answer = answer;
        // Unticked first, so that ticking is a change whatever the state before. Only the ticking
        // may ask: one message is expected for both lines.
        w.Pages->AccCheck->setChecked(false);
        w.Pages->AccCheck->setChecked(true);
        EXPECT_EQ(shown.Texts.size(), 1);
        EXPECT_EQ(w.Pages->AccCheck->isChecked(), answer == IDYES);
    }
}

// Loading and saving without touching a control must return each stored value, even an unusual
// pair such as a hint length of 99 with hints off. Only a click on the hint box sets that length
// to 0.
TEST(PopupPages, EveryValueComesBackAsItWasStored)
{
    // Stored values away from the defaults, and the defaults themselves.
    const std::vector<std::tuple<const char *, const char *, QVariant>> changed = {
        {"General", "PopupDisplayMode", 7},
        {"General", "PopupPositionMode", 2},
        {"Dialogs", "CaretPositionMode", 1},
        {"Expert", "DoACC", true},
        {"Popup", "SortPopupMode", 2},
        {"Popup", "SortPopupCol", 1},
        {"Popup", "SortPopupDir", 1},
        {"Popup", "PopupHintLength", 99},
        {"Popup", "PopupShowHint", false},
        {"Popup", "FilterTray", false},
        {"Popup", "ShowExtraButtons", false},
        {"Popup", "ShowPopupTitle", true},
        {"Popup", "AutoDarkColors", false},
        {"Expert", "MinRefineLength", 5},
        {"General", "ExecKey", 13},
        {"Popup", "ExtraButtonsKey", 1062},
        {"General", "QuickSearchShortcut", 115},
        {"General", "PopupModifier", 3},
        {"General", "PopupShortcutType", 4},
        {"General", "PopupSearchInline", false},
        {"General", "PopupSearchCase", true},
        {"General", "PopupSearchRecurse", false},
        {"General", "PopupSearchExtended", true},
        {"General", "PopupSearchMenuText", false},
        {"General", "PopupSearchQJ", false},
    };
    for (const bool useDefaults : {true, false}) {
        SCOPED_TRACE(useDefaults ? "defaults" : "changed");
        PopupWindow w;
        if (!useDefaults)
            for (const auto &[section, name, value] : changed)
                w.Settings.SetValue(section, name, value);
        // Read before loading, so a value altered by either loading or saving is caught. In the
        // run with defaults this collects the default values of the same keys.
        std::vector<QVariant> before;
        for (const auto &[section, name, value] : changed)
            before.push_back(w.Settings.Value(section, name));
        w.Load();
        w.Form->SaveSettings();
        // Compared as text, so a number that comes back as a string with the same digits still
        // counts as equal.
        for (size_t i = 0; i < changed.size(); ++i)
            EXPECT_EQ(w.Settings.Value(std::get<0>(changed[i]), std::get<1>(changed[i])).toString(),
                      before[i].toString())
                << std::get<1>(changed[i]);
    }
}
