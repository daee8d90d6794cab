// The text-function frames: texts into controls and back, the row switch of
// the position and replace frames, and the output-adjustment form.
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/text_frames.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace bvx;

TEST(TextFrames, SubstrKeepsTheCountOptionItWasWrittenWith)
{
    struct TCase {
        const char *Text, *Source;
        int From, Count;
        const char *Back;
    };
    const TCase cases[] = {
        {"Hello World -from 2 -count 3", "Hello World", 2, 3, nullptr},
        {"", "", 1, 1, " -from 1 -count 1"},
        {"abc -from 2 -to 3", "abc", 2, 3, nullptr},
        {"abc -from 1 -tod 4", "abc", 1, 4, nullptr},
        {"{#clipboard} -count 2", "{#clipboard}", 1, 2, "{#clipboard} -from 1 -count 2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgTextCopy f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Source));
        EXPECT_EQ(f.FromEdit->Position(), c.From);
        EXPECT_EQ(f.CountEdit->Position(), c.Count);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    TMacroDlgTextCopy inner;
    inner.SetOuterEmbedMode(true);
    inner.SetParameters(QString());
    EXPECT_EQ(inner.GetParameters(), QStringLiteral("%[%value%]% -from 1 -count 1"));
    EXPECT_FALSE(inner.DefPanel->isVisibleTo(&inner));
}

TEST(TextFrames, PositionSwitchesBetweenItsTwoRows)
{
    TMacroDlgTextPos f;
    f.SetCurMacroIndex(70);
    f.SetParameters(QStringLiteral("-text abc -expr b+"));
    EXPECT_TRUE(f.RegExCheck->isChecked());
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(f.GetCurMacroIndex(0), 70);
    f.RegExCheck->setChecked(false);
    EXPECT_EQ(f.GetCurMacroIndex(70), 35);
    EXPECT_TRUE(f.GetParameters().startsWith(QStringLiteral("abc -substr ")));
    // Plain: a leading "-substr" has no blank before it and stays in the text.
    TMacroDlgTextPos p;
    p.SetCurMacroIndex(35);
    p.SetParameters(QStringLiteral("-substr x"));
    EXPECT_EQ(p.MacroEditor->Text(), QStringLiteral("-substr x"));
    p.SetParameters(QStringLiteral("abc -substr b"));
    EXPECT_EQ(p.MacroEditorSub->Text(), QStringLiteral("b"));
    EXPECT_EQ(p.GetParameters(), QStringLiteral("abc -substr b"));
    // A regular expression over two lines is written as one, an open "{#" escaped.
    p.RegExCheck->setChecked(true);
    p.MacroEditorSub->SetText(QStringLiteral("a\r\nb  "));
    EXPECT_EQ(p.GetParameters(), QStringLiteral("-text abc -expr ab"));
}

TEST(TextFrames, ReplaceFillsSourceOldAndNew)
{
    TMacroDlgTextReplace f;
    f.SetCurMacroIndex(34);
    f.SetParameters(QStringLiteral("abc -oldtext a -newtext b"));
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(f.MacroEditorOld->Text(), QStringLiteral("a"));
    EXPECT_EQ(f.MacroEditorNew->Text(), QStringLiteral("b"));
    EXPECT_FALSE(f.MacroEditorOld->SingleLineMode());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("abc -oldtext a -newtext b"));
    f.RegExCheck->click();
    EXPECT_TRUE(f.MacroEditorOld->SingleLineMode());
    EXPECT_EQ(f.GetCurMacroIndex(34), 71);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text abc -expr a -repexpr b"));
    TMacroDlgTextReplace r;
    r.SetCurMacroIndex(71);
    r.SetParameters(QStringLiteral("-text {#clipboard} -expr x+ -repexpr y"));
    EXPECT_EQ(r.MacroEditor->Text(), QStringLiteral("{#clipboard}"));
    EXPECT_EQ(r.GetParameters(), QStringLiteral("-text {#clipboard} -expr x+ -repexpr y"));
    r.SetOuterEmbedMode(true);
    EXPECT_EQ(r.GetMacroFormBorderStyle(), TFormBorderStyle::bsDialog);
}

TEST(TextFrames, PlainTextTakesTheWholeParameters)
{
    TMacroDlgText f;
    f.SetParameters(QStringLiteral("a -b {#clipboard}"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("a -b {#clipboard}"));
}
