// The calendar and message-box frames: parameter texts into controls and
// back, the shift units, the buttons' phrases by key and by autotext, and a
// box whose buttons have no phrase still reading back as the same box.
#include "macrodialogs/calendar_msgbox_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(CalendarMsgBoxFrames, CalendarFormatShiftHeaderAndDefault)
{
    MacroState().LastVisGroup.clear();
    MacroState().FormFieldNames.clear();
    TCalendarForm f;
    f.SetParameters(QStringLiteral("-f dd.mm.yyyy -s 3W -head Date"));
    EXPECT_EQ(f.FormatList->currentRow(), 0);
    EXPECT_TRUE(f.ShiftRadio->isChecked());
    EXPECT_EQ(f.ShEdit->Position(), 3);
    EXPECT_EQ(f.ShCombo->currentIndex(), 2);
    EXPECT_EQ(f.ShCombo->currentText(), QStringLiteral("Work days (Mo-Sa)"));
    EXPECT_EQ(f.HeadEdit->text(), QStringLiteral("Date"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-f dd.mm.yyyy -s 3W -head Date"));
    // An unknown unit letter is days.
    f.SetParameters(QStringLiteral("-f dd.mm.yyyy -s 3x"));
    EXPECT_EQ(f.ShCombo->currentIndex(), 0);
    EXPECT_EQ(f.GetParameters().left(19), QStringLiteral("-f dd.mm.yyyy -s 3D"));
    // A new frame: the first preset, the current date, the default header.
    f.SetParameters(QString());
    EXPECT_TRUE(f.CurRadio->isChecked());
    const QString fresh = f.GetParameters();
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("-f dd.mm.yyyy -head "))) << fresh.toStdString();
    EXPECT_GT(fresh.size(), 20);
    EXPECT_EQ(fresh, QStringLiteral("-f dd.mm.yyyy -head ") + MacroText(1339));
    EXPECT_EQ(MacroText(1339), QStringLiteral("Choose a date"));
    // A format emptied by the user stays empty, with no preset selected.
    f.SetParameters(QStringLiteral("-f  -head H"));
    EXPECT_EQ(f.MacroEditorFormat->Text(), QString());
    EXPECT_EQ(f.FormatList->currentRow(), -1);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-f  -head H"));
    // A fixed date, the manual field, the options the frame has no control for.
    const QDate day(2026, 2, 1);
    const QString shortDay =
        QLocale::system().toString(day, QLocale::system().dateFormat(QLocale::ShortFormat));
    f.SetParameters(QStringLiteral("-f yyyy -d 2 -def ") + shortDay +
                    QStringLiteral(" -manual -head H"));
    EXPECT_TRUE(f.FixedRadio->isChecked());
    EXPECT_EQ(f.DefEdit->date(), day);
    EXPECT_EQ(f.GetParameters(),
              QStringLiteral("-f yyyy -def ") + shortDay + QStringLiteral(" -head H -manual"));
}

TEST(CalendarMsgBoxFrames, CalendarAsAFormFieldHasLocaleAndGroup)
{
    MacroState().LastVisGroup.clear();
    MacroState().FormFieldNames = {QStringLiteral("Extra")};
    TCalendarForm f;
    f.SetCurMacroIndex(48);
    f.SetParameters(QStringLiteral("-f dd.mm.yyyy -head When -locale de-DE -visgroup Extra"));
    EXPECT_TRUE(f.LocaleCombo->isVisibleTo(&f));
    EXPECT_FALSE(f.ManCheck->isVisibleTo(&f));
    EXPECT_EQ(f.LocaleCombo->currentText(), QStringLiteral("de-DE"));
    EXPECT_EQ(f.GetParameters(),
              QStringLiteral("-f dd.mm.yyyy -head When -locale de-DE -visgroup Extra"));
    // As a dialog of its own: no locale, no group.
    TCalendarForm d;
    d.SetCurMacroIndex(14);
    d.SetParameters(QStringLiteral("-f dd.mm.yyyy -head When -locale de-DE -visgroup Extra"));
    EXPECT_EQ(d.GetParameters(), QStringLiteral("-f dd.mm.yyyy -head When"));
    MacroState().FormFieldNames.clear();
}

TEST(CalendarMsgBoxFrames, MessageBoxButtonsModesAndPhrases)
{
    TreeFixture t;
    TQozFolder *folder = t.Folder(t.file, QStringLiteral("Answers"));
    TQozPhrase *yes = t.Phrase(folder, QStringLiteral("Yes answer"), QStringLiteral("y"));
    TQozPhrase *no = t.Phrase(folder, QStringLiteral("No answer"), QStringLiteral("n"));
    no->AddDefaultAutotextTriggerWithText(QStringLiteral("nop"));
    yes->SetID(12);
    no->SetID(13);
    const QString yesKey = yes->IDStr(), noKey = no->IDStr();
    DataPathHook() = [&](const QString &Path, bool) -> TCustomQozData * {
        return Path == yesKey ? yes : Path == noKey ? no : nullptr;
    };
    DataAutotextHook() = [&](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (Text == u"nop")
            List.push_back(no);
    };
    struct TCase {
        QString Text;
        int Mode, Default;
        TCustomQozData *B1, *B2, *B3;
        QString Back;
    };
    const TCase cases[] = {
        {QStringLiteral("-text Continue? -yesid ") + yesKey + QStringLiteral(" -defaultno"), 0, 1,
         yes, nullptr, nullptr,
         QStringLiteral("-text Continue? -yesid ") + yesKey +
             QStringLiteral(" -no -cancel -defaultno")},
        // By autotext; an autotext that names no phrase is the button's text.
        {QStringLiteral("-head Q -text Go? -yes Sure -no nop"), 0, 0, nullptr, no, nullptr,
         QStringLiteral("-head Q -text Go? -yes Sure -noid ") + noKey + QStringLiteral(" -cancel")},
        // A box whose buttons have no phrase reads back as the same box.
        {QStringLiteral("-text Sure? -yes -no -cancel"), 0, 0, nullptr, nullptr, nullptr,
         QString()},
        {QStringLiteral("-text Sure? -cancel -defaultcancel"), 1, 1, nullptr, nullptr, nullptr,
         QString()},
        {QStringLiteral("-text Done -okid ") + yesKey, 2, 0, yes, nullptr, nullptr, QString()},
        {QStringLiteral("-text Done"), 2, 0, nullptr, nullptr, nullptr, QString()},
        // A key that names no phrase is kept.
        {QStringLiteral("-text X -yesid 99999 -no -cancel"), 0, 0, nullptr, nullptr, nullptr,
         QString()},
        // An option inside a nested macro is not the box's.
        {QStringLiteral("-text {#calc 1 -yes} -cancel"), 1, 0, nullptr, nullptr, nullptr,
         QString()},
        {QStringLiteral("-text {#calc 1 -no}"), 2, 0, nullptr, nullptr, nullptr, QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TMsgBoxDlg f;
        f.SetParameters(c.Text);
        EXPECT_EQ(f.Mode(), c.Mode);
        EXPECT_EQ(f.DefaultButton(), c.Default);
        EXPECT_EQ(f.ButtonData(0), c.B1);
        EXPECT_EQ(f.ButtonData(1), c.B2);
        EXPECT_EQ(f.ButtonData(2), c.B3);
        EXPECT_EQ(f.GetParameters(), c.Back.isEmpty() ? c.Text : c.Back);
    }
    // A pasted title of 200 characters keeps 128.
    TMsgBoxDlg f;
    f.SetParameters(QString());
    f.HeadEdit->setText(QString(200, u't'));
    EXPECT_EQ(f.HeadEdit->text().size(), 128);
    DataPathHook() = nullptr;
    DataAutotextHook() = nullptr;
}
