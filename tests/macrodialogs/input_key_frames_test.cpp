// The frames of input, key press, character code, random number, delay,
// clipboard and paste-option macros: parameter texts into controls and back,
// the key table's longest-name-first reading, OK only with a header, and the
// custom expression of the input requirement.
#include "macrodialogs/input_key_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// The literals are UTF-8 because the character code cases contain the euro sign, which Latin-1
// cannot hold.
QString U(const char *S)
{
    return QString::fromUtf8(S);
}
} // namespace

TEST(InputKeyFrames, KeyPressReadsModifiersKeysCharactersAndCount)
{
    // The middle columns are what the controls show after reading Text. Back is what the form
    // writes afterwards, and nullptr there means the same text as was read.
    struct TCase {
        const char *Text;
        const char *Modifier, *Key, *Chars, *Count;
        const char *Back;
    };
    // Each modifier wraps the rest as a nested macro, with the key innermost: "CTRL {#ALT {#DEL}}"
    // is read as Ctrl, then Alt, then Del, and shows Ctrl+Alt with the key Del. The lists show
    // names of their own, so LWIN appears as Win and PGDN as PageDown, but the macro names are
    // written back.
    const TCase cases[] = {
        {"CTRL {#ALT {#DEL}}", "Ctrl+Alt", "Del", "", "1", nullptr},
        // F12, not F1, and its count inside the key macro.
        {"CTRL {#F12 -count 3}", "Ctrl", "F12", "", "3", nullptr},
        {"F5", "", "F5", "", "1", nullptr},
        {"F5 -count 3", "", "F5", "", "3", nullptr},
        {"f5 -count 1", "", "F5", "", "1", "F5"},
        {"NONE -chars abc", "", "", "abc", "1", nullptr},
        {"SHIFT -chars xy -count 2", "Shift", "", "xy", "2", nullptr},
        {"CTRL {#ALT {#SHIFT {#ENTER}}}", "Ctrl+Alt+Shift", "Enter", "", "1", nullptr},
        {"CTRL", "Ctrl", "", "", "1", nullptr},
        {"CTRL {#ALT}", "Ctrl+Alt", "", "", "1", nullptr},
        {"LWIN {#SHIFT {#PGDN -count 4}}", "Win+Shift", "PageDown", "", "4", nullptr},
        // A mouse button has no list entry.
        {"LMB", "", "", "", "1", "NONE -chars "},
        {"", "", "", "", "1", "NONE -chars "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TSimKeyForm f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.ModCombo->currentText(), U(c.Modifier));
        EXPECT_EQ(f.KeysCombo->currentText(), U(c.Key));
        EXPECT_EQ(f.CharsEdit->text(), U(c.Chars));
        // Without -count the field shows 1, and a count of 1 is not written, which is why "f5
        // -count 1" comes back as just F5.
        EXPECT_EQ(f.CountEdit->Text(), U(c.Count));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // Characters and a key exclude each other; an empty count writes none.
    TSimKeyForm f;
    f.SetParameters(QString());
    f.CharsEdit->setText(QStringLiteral("q"));
    EXPECT_FALSE(f.KeysCombo->isEnabled());
    // The characters must be emptied first, since any text there keeps the key list disabled.
    f.CharsEdit->clear();
    f.KeysCombo->setCurrentIndex(f.KeysCombo->findText(QStringLiteral("Tab")));
    EXPECT_FALSE(f.CharsEdit->isEnabled());
    f.CountEdit->SetText(QString());
    f.ModCombo->setCurrentIndex(f.ModCombo->findText(QStringLiteral("Alt")));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("ALT {#TAB}"));
    // The proposed name joins the shown names with plus signs, unlike the nested form of the
    // parameters.
    EXPECT_EQ(f.GetAutoVarName(), QStringLiteral("Alt+Tab"));
}

TEST(InputKeyFrames, InputHeaderDefaultAndRequirement)
{
    // Required is the index in ReqCombo: 0 for no requirement, 1 for a bare -required, 2 for
    // email, 3 for url and 9 for a custom expression.
    struct TCase {
        const char *Text;
        const char *Head, *Def;
        bool Single;
        int Required;
        const char *Expression;
        const char *Back;
    };
    // A word after -required that is no known kind is taken as an expression, so "[0-9]+" selects
    // entry 9. Known kinds are matched without regard to case and written in lower case, and -head
    // is written before -def whatever the order read.
    const TCase cases[] = {
        {"-head Name -def {#clipboard} -single -required email", "Name", "{#clipboard}", true, 2,
         "", nullptr},
        {"-head Name -required", "Name", "", false, 1, "", nullptr},
        {"-head Code -required [0-9]+", "Code", "", false, 9, "[0-9]+", nullptr},
        {"-head Mail -required URL", "Mail", "", false, 3, "", "-head Mail -required url"},
        {"-def x -head H", "H", "x", false, 0, "", "-head H -def x"},
        {"", "", "", false, 0, "", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TInputMForm f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.DescEdit->text(), U(c.Head));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Def));
        EXPECT_EQ(f.SingleCheck->isChecked(), c.Single);
        EXPECT_EQ(f.ReqCombo->currentIndex(), c.Required);
        EXPECT_EQ(f.RegExCombo->isVisibleTo(&f), c.Required == 9);
        if (c.Required == 9) {
            EXPECT_EQ(f.Expression(), U(c.Expression));
        }
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
}

TEST(InputKeyFrames, InputOkNeedsAHeaderAndCustomStartsWithItsPlaceholder)
{
    TInputMForm f;
    // Starts as true so that the check after SetParameters proves the form itself switched OK off.
    // The callback has to be in place before that call.
    bool ok = true;
    f.ButtonCallback = [&](TMacroButton B, bool On) {
        if (B == TMacroButton::mcbOK)
            ok = On;
    };
    f.SetParameters(QString());
    EXPECT_FALSE(ok);
    // Typed keys need a shown form with the focus in the header field.
    f.show();
    f.DescEdit->setFocus();
    QTest::keyClicks(f.DescEdit, QStringLiteral("Town"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.GetAutoVarName(), QStringLiteral("Town"));
    // Email makes the field single-line; Custom shows the expression field,
    // whose empty text is written as an empty expression.
    f.ReqCombo->setCurrentIndex(2);
    EXPECT_TRUE(f.SingleCheck->isChecked());
    EXPECT_FALSE(f.CanResizeVertically());
    f.ReqCombo->setCurrentIndex(9);
    EXPECT_TRUE(f.RegExCombo->isVisibleTo(&f));
    // With the focus elsewhere the expression field may display its placeholder, which must not be
    // read as an expression.
    f.DescEdit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.Expression(), QString());
    // The single-line choice made by Email stays on after the change to Custom.
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-head Town -single -required "));
    // A preset from the list puts its expression in.
    f.RegExCombo->setFocus();
    f.RegExCombo->setCurrentIndex(1);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the signal is
    // sent by hand.
    emit f.RegExCombo->activated(1);
    EXPECT_EQ(f.Expression(), QStringLiteral("[0-9A-F]+"));
    // An open brace of the expression is escaped.
    f.RegExCombo->setEditText(QStringLiteral("a{#b"));
    // Only the start and the difference from the raw text are checked, which leaves the exact form
    // of the escape open.
    EXPECT_TRUE(f.GetParameters().startsWith(QStringLiteral("-head Town -single -required a")));
    EXPECT_NE(f.GetParameters(), QStringLiteral("-head Town -single -required a{#b"));
}

TEST(InputKeyFrames, CharacterRandomDelayClipboardAndPasteOptions)
{
    {
        struct TCase {
            const char *Text, *Shown, *Back;
        };
        // The text is a character code: 65 shows A, and 128 shows the euro sign as in the Windows
        // code page, not as in Unicode. 321 is 256 + 65 and ends up as A again, while text that is
        // no number falls back to 33, the exclamation mark. Code 9 has no visible character and
        // shows its number.
        const TCase cases[] = {{"65", "A", "65"}, {"9", "9", "9"},  {"128", "€", "128"},
                               {"", "", ""},      {"x", "!", "33"}, {"321", "A", "65"}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Text);
            TAscForm f;
            f.SetParameters(U(c.Text));
            EXPECT_EQ(f.CharCombo->currentText(), U(c.Shown));
            EXPECT_EQ(f.GetParameters(), U(c.Back));
        }
        // A list item leaves its character, and its code is written.
        TAscForm f;
        f.SetParameters(QString());
        // Runs the drop-down handler first, as happens before a user can pick an entry. Entries
        // read as code, two blanks, character.
        f.CharComboDropDown();
        const int euro = f.CharCombo->findText(QStringLiteral("128  €"));
        ASSERT_GE(euro, 0);
        emit f.CharCombo->activated(euro);
        EXPECT_EQ(f.CharCombo->currentText(), QStringLiteral("€"));
        EXPECT_EQ(f.GetParameters(), QStringLiteral("128"));
    }
    {
        struct TCase {
            const char *Text;
            int Random, Sleep;
        };
        // Both forms get the same text but differ in defaults and limits. Empty text gives 1 for
        // the random number and 3000 for the delay, and "abc" gives 100 and 3000. 20000 is kept by
        // the first and cut to 10000 by the second. Zero is raised to 1 in both, and blanks around
        // a number are ignored.
        const TCase cases[] = {{"", 1, 3000},
                               {"20000", 20000, 10000},
                               {"abc", 100, 3000},
                               {" 250 ", 250, 250},
                               {"0", 1, 1}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Text);
            TRndForm r;
            r.SetParameters(U(c.Text));
            EXPECT_EQ(r.GetParameters(), QString::number(c.Random));
            TSleepForm s;
            s.SetParameters(U(c.Text));
            EXPECT_EQ(s.ValueEdit->Position(), c.Sleep);
            EXPECT_EQ(s.GetParameters(), QString::number(c.Sleep));
        }
    }
    {
        struct TCase {
            const char *Text;
            int Item;
            const char *Back;
        };
        // The items are cut, copy and paste, counted from 0. Case and outer blanks do not matter,
        // and anything unknown or empty falls back to paste.
        const TCase cases[] = {
            {"-COPY", 1, "-copy"}, {"", 2, "-paste"}, {" -cut ", 0, "-cut"}, {"x", 2, "-paste"}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Text);
            TClipboardForm f;
            f.SetParameters(U(c.Text));
            EXPECT_EQ(f.ItemIndex(), c.Item);
            EXPECT_EQ(f.GetParameters(), U(c.Back));
        }
    }
    {
        struct TCase {
            const char *Text;
            int Delay, Method;
            const char *Back;
        };
        // A delay above 500 is cut to 500, and a delay of 0 is not written. Method 1 is kbk and 2
        // is cb; an unknown method becomes 0, which writes nothing, so a text with two unreadable
        // values comes back empty.
        const TCase cases[] = {{"-pastespeed 20 -method kbk", 20, 1, nullptr},
                               {"-pastespeed 900", 500, 0, "-pastespeed 500"},
                               {"-method CB", 0, 2, "-method cb"},
                               {"-method other -pastespeed x", 0, 0, ""},
                               {"", 0, 0, nullptr}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Text);
            TPasteOptsForm f;
            f.SetParameters(U(c.Text));
            EXPECT_EQ(f.DelayEdit->Position(), c.Delay);
            EXPECT_EQ(f.ItemIndex(), c.Method);
            EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
        }
    }
}
