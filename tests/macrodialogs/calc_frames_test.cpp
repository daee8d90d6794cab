// The calc, datecalc, numlist and gender frames: texts into controls and back.
#include "macrodialogs/calc_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "ui/spin_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace bvx;

TEST(CalcFrame, TextsToControlsAndBack)
{
    // Round, DS and TS are combo box indexes, with -1 for no item selected. A null Back means that
    // the text is written back unchanged.
    struct TCase {
        const char *Text, *Expr;
        int Digits, Round, DS, TS;
        const char *Back;
    };
    // Index 0 is "auto" in the three combos and index 1 means the option is absent and is not
    // written. For the marks, 2 is the point and 3 the comma, and 4 in TS is "none". So
    // "-decimalmark , -thousands ." gives DS 3 and TS 2, and "-auto" sets all three combos to 0,
    // which is written out as three options.
    const TCase cases[] = {
        {"2+3 -digits 2 -round auto", "2+3", 2, 0, 1, 1, nullptr},
        {"1/3 -decimalmark , -thousands .", "1/3", 0, 1, 3, 2, nullptr},
        {"1/3 -decimalmark . -thousands none", "1/3", 0, 1, 2, 4, nullptr},
        {"7 -auto", "7", 0, 0, 0, 0, "7 -round auto -decimalmark auto -thousands auto"},
        // Digits are held within 0..128; 0 writes none.
        {"1 -digits 300", "1", 128, 1, 1, 1, "1 -digits 128"},
        {"1 -digits 0", "1", 0, 1, 1, 1, "1"},
        // Text no item stands for stays as written.
        {"5 -round up", "5", 0, -1, 1, 1, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TCalcDlg f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Expr));
        EXPECT_EQ(f.DigEdit->Position(), c.Digits);
        EXPECT_EQ(f.RoundCombo->currentIndex(), c.Round);
        EXPECT_EQ(f.DSCombo->currentIndex(), c.DS);
        EXPECT_EQ(f.TSCombo->currentIndex(), c.TS);
        // For "-round up" the index is -1, yet "up" has to come back, so the index alone is not
        // enough to write the option.
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

TEST(CalcFrame, SeparatorsStayApartAndThePreviewFollows)
{
    TCalcDlg f;
    // Options follow the expression; without one, "-thousands" is the expression.
    f.SetParameters(QStringLiteral("-thousands ."));
    EXPECT_EQ(f.TSCombo->currentIndex(), 1);
    // The same frame is loaded again, so the new text has to replace the earlier selection:
    // TSCombo goes from 1 to 2.
    f.SetParameters(QStringLiteral("x -thousands ."));
    EXPECT_EQ(f.TSCombo->currentIndex(), 2);
    // The expression is emptied here because the sample number checked further down is shown for
    // an empty one.
    f.MacroEditor->SetText(QString());
    // Point as decimal mark while the thousands mark is Point: thousands become Comma.
    f.DSCombo->setCurrentIndex(2);
    EXPECT_EQ(f.TSCombo->currentIndex(), 3);
    // And the other way round.
    f.TSCombo->setCurrentIndex(2);
    EXPECT_EQ(f.DSCombo->currentIndex(), 3);
    // An empty expression previews the sample number in the chosen mark.
    f.DigEdit->SetPosition(2);
    EXPECT_TRUE(f.PreviewLbl->text().startsWith(QStringLiteral("1.578,78"))) << f.PreviewLbl->text().toStdString();
    // The evaluator's failures show no value.
    f.MacroEditor->SetText(QStringLiteral("2(3)"));
    f.DigEdit->SetPosition(3);
    EXPECT_EQ(f.PreviewLbl->text(), QString());
    // In this mode the placeholder is written in place of the "2(3)" in the editor, while the
    // options still come from the controls as the steps above left them.
    f.SetOuterEmbedMode(true);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("%[%value%]% -digits 3 -decimalmark , -thousands ."));
}

TEST(DateCalcAndNumListFrames, TextsToControlsAndBack)
{
    struct TCase {
        const char *Text, *Back;
    };
    // A missing or non-numeric mode becomes 0, and a date that was not given is not written.
    const TCase dates[] = {
        {"", "-mode 0"},
        {"-date1 1.1.2024 -date2 {#date} -mode 0", nullptr},
        {"-date2 x -mode 7", nullptr},
        {"-mode nine", "-mode 0"},
    };
    for (const TCase &c : dates) {
        SCOPED_TRACE(c.Text);
        TMacroDlgDateCalc f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    TMacroDlgNumList n;
    n.SetParameters(QStringLiteral("-style 2 -level 1 -start 5"));
    EXPECT_EQ(n.StyleEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(n.LevelEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(n.StartEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(n.GetParameters(), QStringLiteral("-style 2 -level 1 -start 5"));
    n.SetParameters(QString());
    // The values 2, 1 and 5 loaded before must be gone. Empty style and level are still written,
    // which leaves two spaces after "-style", while an empty start is left out.
    EXPECT_EQ(n.GetParameters(), QStringLiteral("-style  -level "));
}

TEST(GenderFrame, PartsAndAutoFill)
{
    TMacroDlgMTGender f;
    // The first part goes to MacroEditorFem and the second to MacroEditorMal. The missing third
    // part is written as an empty one, hence the closing bar, and the variable name puts the
    // second part first.
    f.SetParameters(QStringLiteral("a|b"));
    EXPECT_EQ(f.MacroEditorFem->Text(), QStringLiteral("a"));
    EXPECT_EQ(f.MacroEditorMal->Text(), QStringLiteral("b"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("a|b|"));
    EXPECT_EQ(f.GetAutoVarName(), QStringLiteral("b/a"));
    struct TFill {
        const char *Typed;
        const char *Fem, *Neu;
    };
    for (const TFill &c : {TFill{"Er", "Sie", "Es"}, TFill{"his", "her", "its"}, TFill{"ihn", "ihr", ""}}) {
        SCOPED_TRACE(c.Typed);
        // A new frame for each word keeps the fills of the previous word out of the checks.
        TMacroDlgMTGender g;
        g.SetParameters(QString());
        // Typed a character at a time, as the user does.
        g.MacroEditorMal->Editor()->setFocus();
        // Typing "his" passes through "h" and "hi", so the fills have to be right after those
        // partial texts as well. "ihn" fills MacroEditorFem but leaves MacroEditorNeu empty.
        for (QChar ch : QString::fromUtf8(c.Typed))
            g.MacroEditorMal->Editor()->insertPlainText(QString(ch));
        EXPECT_EQ(g.MacroEditorFem->Text(), QString::fromUtf8(c.Fem));
        EXPECT_EQ(g.MacroEditorNeu->Text(), QString::fromUtf8(c.Neu));
    }
}
