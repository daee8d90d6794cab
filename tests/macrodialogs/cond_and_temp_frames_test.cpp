// The condition frame's rows and the temporary-value frames: texts into
// controls and back.
#include "macrodialogs/cond_frame.h"
#include "macrodialogs/edit_value_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/temp_value_frames.h"
#include "macros/macro_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

TEST(CondFrame, TextsToRowsAndBack)
{
    struct TCase {
        const char *Text;
        int Rows;
        const char *Back;
    };
    const TCase cases[] = {
        {"-if {{a}} == 1 -then yes -else no", 1, nullptr},
        {"-if a == 1 || b != 2 && c =.= x -then t -else e", 3, nullptr},
        {"-if x = 5 -then a -else b", 1, "-if x == 5 -then a -else b"},
        {"", 1, "-if  -then  -else "},
        // A connector inside a nested macro does not split.
        {"-if {#calc 1 || 2} == 3 -then a -else b", 1, nullptr},
        {"-if a == {{b}} -then a -else b", 1, nullptr},
        // An open "{#" in a pattern is escaped.
        {"-if t regex a\\\\\\{#b -then a -else b", 1, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TCondDlg f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(int(f.Sections().size()), c.Rows);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    TCondDlg f;
    f.SetParameters(QStringLiteral("-if a == 1 || b != 2 && c =.= x -then t -else e"));
    EXPECT_EQ(f.Sections()[1]->ConOperator(), QStringLiteral(" || "));
    EXPECT_EQ(f.Sections()[2]->ConOperator(), QStringLiteral(" && "));
    EXPECT_FALSE(f.Sections()[0]->ConPanel->isVisibleTo(f.Sections()[0]));
}

TEST(CondFrame, RowsAddAndRemoveAsClicked)
{
    TCondDlg f;
    f.SetParameters(QStringLiteral("-if a == 1 || b == 2 || c == 3 -then t -else e"));
    // Deleting the first row makes the second the first; it loses its connector.
    f.Sections()[0]->DelBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Sections().size(), 2u);
    EXPECT_TRUE(f.Sections()[0]->IsFirst());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-if b == 2 || c == 3 -then t -else e"));
    // Ctrl on an add button inserts above the row.
    TCondSection *first = f.Sections()[0];
    f.AddSection(first, Qt::ControlModifier);
    ASSERT_EQ(f.Sections().size(), 3u);
    EXPECT_EQ(f.Sections()[1], first);
    EXPECT_FALSE(first->IsFirst());
    // The only row is cleared, never removed.
    TCondDlg one;
    one.SetParameters(QStringLiteral("-if a == 1 -then t -else e"));
    one.Sections()[0]->DelBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(one.Sections().size(), 1u);
    EXPECT_TRUE(one.Sections()[0]->Empty());
}

TEST(TempValueFrames, SetTempStoresItsValueAndGetTempTakesBothForms)
{
    MacroState().TempMacroValues.clear();
    TMacroDlgSetTemp s;
    s.SetParameters(QStringLiteral("-name x -content a b -output"));
    EXPECT_EQ(s.NameEdit->currentText(), QStringLiteral("x"));
    EXPECT_EQ(s.MacroEditor->Text(), QStringLiteral("a b"));
    EXPECT_TRUE(s.OutputCheck->isChecked());
    EXPECT_EQ(s.GetParameters(), QStringLiteral("-name x -content a b -output"));
    EXPECT_EQ(MacroState().TempMacroValues.value(QStringLiteral("x")), QStringLiteral("a b"));
    // "-save" is read and dropped.
    s.SetParameters(QStringLiteral("-name y -content v -save"));
    EXPECT_EQ(s.GetParameters(), QStringLiteral("-name y -content v"));
    // OK only with a name.
    bool okEnabled = true;
    s.ButtonCallback = [&](TMacroButton, bool On) { okEnabled = On; };
    s.NameEdit->setEditText(QString());
    EXPECT_FALSE(okEnabled);
    for (const char *text : {"abc", "-name abc"}) {
        TMacroDlgGetTemp g;
        g.SetParameters(QString::fromUtf8(text));
        EXPECT_EQ(g.GetParameters(), QStringLiteral("abc")) << text;
        EXPECT_EQ(g.GetAutoVarName(), QStringLiteral("abc"));
    }
    // A new gettemp offers the first stored name.
    TMacroDlgGetTemp g;
    g.SetParameters(QString());
    EXPECT_FALSE(g.GetParameters().isEmpty());
    MacroState().TempMacroValues.clear();
}
