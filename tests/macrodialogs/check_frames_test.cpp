// The check-box and check-list frames: parameter texts into controls and
// back, the value pair of a check box and of an embedded one, the proposed
// delimiters of a new check list and its three split lists.
#include "macrodialogs/check_frames.h"
#include "macrodialogs/macro_edit_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
QString U(const char *S)
{
    return QString::fromUtf8(S);
}

// A list editor's text with its lines ending in line feeds.
QString JoinLines(QString Text)
{
    return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
} // namespace

TEST(CheckFrames, CheckBoxIntoControlsAndBack)
{
    struct TCase {
        const char *Text;
        const char *Label, *Checked, *Unchecked, *Hint;
        bool Def, Required;
        const char *Back;
    };
    const TCase cases[] = {
        {"", "", "", "", "", false, false, nullptr},
        {"-text Agree -vals yes|no -def True", "Agree", "yes", "no", "", true, false, nullptr},
        {"-text Agree -hint Tick it -vals yes -required", "Agree", "yes", "", "Tick it", false,
         true, nullptr},
        {"-vals |no", "", "", "no", "", false, false, nullptr},
        // The value pair splits at its first bar, also inside a nested macro.
        {"-vals a|{#x b|c}", "", "a", "{#x b|c}", "", false, false, nullptr},
        // The default's value is not read: any value ticks it.
        {"-def 1 -text T", "T", "", "", "", true, false, "-text T -def True"},
        // Values are not trimmed.
        {"-vals  on ", "", " on ", "", "", false, false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgCheckbox f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TextEdit->text(), U(c.Label));
        EXPECT_EQ(f.MacroEditorChecked->Text(), U(c.Checked));
        EXPECT_EQ(f.MacroEditorUnChecked->Text(), U(c.Unchecked));
        EXPECT_EQ(f.HintEdit->text(), U(c.Hint));
        EXPECT_EQ(f.DefCheck->isChecked(), c.Def);
        EXPECT_EQ(f.ReqCheck->isChecked(), c.Required);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // Only the checked or only the unchecked value filled in.
    TMacroDlgCheckbox f;
    f.SetParameters(QString());
    f.MacroEditorChecked->SetText(QStringLiteral("a"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-vals a"));
    f.MacroEditorChecked->SetText(QString());
    f.MacroEditorUnChecked->SetText(QStringLiteral("b"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-vals |b"));
}

TEST(CheckFrames, EmbeddedCheckBoxValuesSplitAtTheLastTopLevelBar)
{
    struct TCase {
        const char *Values, *Unchecked, *Checked;
    };
    const TCase cases[] = {
        {"n|{#x a|b}|y", "n|{#x a|b}", "y"}, {"abc", "abc", ""}, {"off|on", "off", "on"},
        {"{#x a|b}", "{#x a|b}", ""},        {"|on", "", "on"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Values);
        TMacroDlgCheckbox f;
        f.SetParameters(QString());
        f.MacroEditorChecked->SetText(QStringLiteral("old"));
        f.SetCheckValues(U(c.Values));
        EXPECT_EQ(f.MacroEditorUnChecked->Text(), U(c.Unchecked));
        EXPECT_EQ(f.MacroEditorChecked->Text(), U(c.Checked));
    }
}

TEST(CheckFrames, CheckListIntoControlsAndBack)
{
    struct TCase {
        const char *Text;
        const char *Items, *Values, *Unchecked, *Delim, *LastDelim;
        const char *Back;
    };
    const TCase cases[] = {
        {"-text Fruit -hint h -items a|b -vals 1|2 -uncheckedvals x|y -enum , -lastenum  or ",
         "a\nb", "1\n2", "x\ny", ",", " or ", nullptr},
        // Delimiters keep their blanks.
        {"-hint h -enum ,  -lastenum  & ", "", "", "", ", ", " & ", nullptr},
        // An empty line of a list is dropped.
        {"-hint h -items a||b -enum ; -lastenum ;", "a\nb", "", "", ";", ";",
         "-hint h -items a|b -enum ; -lastenum ;"},
        // Read in any order, written in the frame's.
        {"-lastenum + -enum - -items i -text T -hint h", "i", "", "", "-", "+",
         "-text T -hint h -items i -enum - -lastenum +"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgCheckCombo f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(JoinLines(f.MacroEditorItems->Text()), U(c.Items));
        EXPECT_EQ(JoinLines(f.MacroEditorValues->Text()), U(c.Values));
        EXPECT_EQ(JoinLines(f.MacroEditorUnValues->Text()), U(c.Unchecked));
        EXPECT_EQ(f.DelimEdit->text(), U(c.Delim));
        EXPECT_EQ(f.LastDelimEdit->text(), U(c.LastDelim));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // A new check list proposes its hint and last delimiter and always
    // writes both delimiters.
    TMacroDlgCheckCombo f;
    f.SetParameters(QString());
    EXPECT_EQ(f.LastDelimEdit->text(), QStringLiteral(" and "));
    EXPECT_FALSE(f.HintEdit->text().isEmpty());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-hint ") + f.HintEdit->text() +
                                     QStringLiteral(" -enum  -lastenum  and "));
    f.MacroEditorItems->SetText(QStringLiteral("a\n\nb"));
    EXPECT_TRUE(f.GetParameters().contains(QStringLiteral(" -items a|b -enum ")));
}

TEST(CheckFrames, CheckListSplittersKeepTheirSharesAndMinimums)
{
    TMacroDlgCheckCombo f;
    f.SetParameters(QString());
    f.resize(900, 400);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_NEAR(f.ItemsPanel->width(), f.MainPanel->width() * 0.33, 8);
    EXPECT_NEAR(f.UnPanel->width(), f.MainPanel->width() * 0.33, 8);
    // Dragged to the edge: each part keeps its 100 pixels.
    f.Splitter->setSizes({5, 5, 2000});
    EXPECT_GE(f.ItemsPanel->width(), 100);
    EXPECT_GE(f.ValPanel->width(), 100);
    f.SplX1 = 20;
    f.SplX2 = 40;
    f.resize(1000, 400);
    QApplication::processEvents();
    EXPECT_NEAR(f.ItemsPanel->width(), f.MainPanel->width() * 0.2, 8);
    EXPECT_NEAR(f.UnPanel->width(), f.MainPanel->width() * 0.4, 8);
}
