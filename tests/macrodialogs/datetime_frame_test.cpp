// The datetime frame: parameter texts turned into its controls and back.
#include "macrodialogs/datetime_frame.h"
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace bvx;

TEST(DateTimeFrame, TextsToControlsAndBack)
{
    struct TCase {
        const char *Text;
        int Preset;
        // Counts are signed, and the unit and weekday columns are combo indexes. "2D-3H" gives
        // date 2 with unit 0 and time -3 with unit 0; "3M5N" gives 3 with unit 3 and 5 with unit
        // 1. In "22d" the first 2 is the count and the second the weekday, which is index 1.
        int Date, DateUnit, Time, TimeUnit, Day, Weekday;
        bool Round;
        // Index 0 stands for 15 minutes, 1 for 30 and 2 for 60.
        int RoundIndex;
        bool Positive;
        const char *Back; // null: the text itself
    };
    const TCase cases[] = {
        {"-f dd.mm.yyyy -s 2D-3H -rp 30", 1, 2, 0, -3, 0, 0, 0, true, 1, true, nullptr},
        // A weekday shift: count, weekday 1 (Monday) to 7, "d".
        {"-f c -s 22d", 0, 0, 0, 0, 0, 2, 1, false, 0, false, nullptr},
        {"-f c -s -21d", 0, 0, 0, 0, 0, -2, 0, false, 0, false, nullptr},
        {"-d -s 3M5N", 16, 3, 3, 5, 1, 0, 0, false, 0, false, nullptr},
        // Rounding: below 15 is none, 45 is half hours, 90 a whole hour.
        {"-f c -r 10", 0, 0, 0, 0, 0, 0, 0, false, 0, false, "-f c"},
        {"-f c -r 45", 0, 0, 0, 0, 0, 0, 0, true, 1, false, "-f c -r 30"},
        {"-f c -r 90", 0, 0, 0, 0, 0, 0, 0, true, 2, false, "-f c -r 60"},
        // A format no preset has selects none.
        {"-f yyyy-mm", -1, 0, 0, 0, 0, 0, 0, false, 0, false, nullptr},
        // An unknown locale is dropped.
        {"-f c -locale xx-YY", 0, 0, 0, 0, 0, 0, 0, false, 0, false, "-f c"},
        {"-f c -locale de-DE", 0, 0, 0, 0, 0, 0, 0, false, 0, false, nullptr},
        {"-f dd -value 2020-01-02 10:00", 14, 0, 0, 0, 0, 0, 0, false, 0, false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TDateTimeForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        // A list without a current item returns -1, the value expected for a format that matches
        // no preset.
        EXPECT_EQ(f.FormatList->currentRow(), c.Preset);
        EXPECT_EQ(f.DtShEdit->Position(), c.Date);
        // A unit is compared only when its count is not 0. Without a shift nothing of the unit is
        // written, so the 0 in the table makes no claim about the combo.
        if (c.Date)
            EXPECT_EQ(f.DtShCombo->currentIndex(), c.DateUnit);
        EXPECT_EQ(f.TimeShEdit->Position(), c.Time);
        if (c.Time)
            EXPECT_EQ(f.TimeShCombo->currentIndex(), c.TimeUnit);
        EXPECT_EQ(f.DayShEdit->Position(), c.Day);
        if (c.Day)
            EXPECT_EQ(f.DayShCombo->currentIndex(), c.Weekday);
        EXPECT_EQ(f.RoundCheck->isChecked(), c.Round);
        if (c.Round)
            EXPECT_EQ(f.RoundCombo->currentIndex(), c.RoundIndex);
        EXPECT_EQ(f.PosRoundCheck->isChecked(), c.Positive);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

TEST(DateTimeFrame, EmptyTextSelectsTheFirstPresetAndPreviewsTheDefault)
{
    TDateTimeForm f;
    f.SetParameters(QString());
    EXPECT_EQ(f.FormatList->currentRow(), 0);
    EXPECT_EQ(f.MacroEditorFormat->Text(), QString());
    // Selecting the first preset must not write its option: an untouched empty macro stays empty,
    // although the preview shows a result.
    EXPECT_EQ(f.GetParameters(), QString());
    EXPECT_FALSE(f.PreviewLbl->text().isEmpty());
    EXPECT_EQ(f.FormatList->count(), TDateTimeForm::PresetCount());
}

TEST(DateTimeFrame, ControlsWriteTheTextAndRenewThePreview)
{
    TDateTimeForm f;
    int changes = 0;
    // Counts the frame's notices. The test asks only for more than none, because one action may
    // change several controls.
    f.OnParamsChange = [&] { ++changes; };
    f.SetParameters(QStringLiteral("-f yyyy"));
    // A weekday shift of 2 with Tuesday.
    f.DayShEdit->SetPosition(2);
    f.DayShCombo->setCurrentIndex(1);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-f yyyy -s 22d"));
    // Choosing a preset writes its option into the format field.
    f.FormatList->setCurrentRow(7);
    // setCurrentRow moves the selection but does not emit itemClicked, so the click that writes
    // the preset is emitted by hand.
    emit f.FormatList->itemClicked(f.FormatList->currentItem());
    EXPECT_EQ(f.MacroEditorFormat->Text(), QStringLiteral("-f yyyy"));
    f.FormatList->setCurrentRow(16);
    emit f.FormatList->itemClicked(f.FormatList->currentItem());
    // The preset replaces only the format: "-d" takes the place of "-f yyyy", and the weekday
    // shift set earlier stays.
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-d -s 22d"));
    EXPECT_GT(changes, 0);
    // Positive-only rounding is offered only while rounding is on.
    EXPECT_FALSE(f.PosRoundCheck->isEnabled());
    // No interval has been chosen, so the first entry applies and "-r 15" is written. The option
    // is "-r" and not "-rp", because positive-only is enabled but not ticked.
    f.RoundCheck->setChecked(true);
    EXPECT_TRUE(f.PosRoundCheck->isEnabled());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-d -s 22d -r 15"));
}
