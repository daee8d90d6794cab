#include "macros/macro_table.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(MacroTable, LookupsByName)
{
    struct Case {
        const char16_t *Name;
        int Row;
    } cases[] = {{u"Email", 6},      {u"ENTER", 40},  {u"date", 12},  {u"DATE", 12},
                 {u"mail", 6},       {u"leftmousebutton", -1},        {u"", -1},
                 {u"nosuchmacro", -1}, {u"numpad7", 40}, {u"f16", 40}, {u"setlevel", 149},
                 {u"sqchars", 40}};
    for (const auto &c : cases)
        EXPECT_EQ(MacroIndexOf(QString::fromUtf16(c.Name)), c.Row) << QString::fromUtf16(c.Name).toStdString();
    EXPECT_EQ(MacroKeyNames().size(), 79);
}

TEST(MacroTable, KindsNamesAndParams)
{
    EXPECT_EQ(MacroKindOf(u"leftmousebutton"), 4);
    EXPECT_EQ(MacroKindOf(u"phrase abc"), 2);
    EXPECT_EQ(MacroKindOf(u"var x"), 2);
    EXPECT_EQ(MacroKindOf(u"email -to x"), 3);
    EXPECT_EQ(MacroKindOf(u"nothing here"), 0);
    EXPECT_EQ(MacroKindOf(u"TAB 3"), 4);
    EXPECT_EQ(MacroParamsOf(u"TAB 3"), u"TAB 3"_qs);
    EXPECT_EQ(MacroParamsOf(u"date"), QString());
    EXPECT_EQ(MacroParamsOf(u"date -f yyyy"), u"-f yyyy"_qs);
    EXPECT_EQ(MacroNameOf(u"UpperCase abc"), u"uppercase"_qs);
}

TEST(MacroTable, TextAndColours)
{
    EXPECT_EQ(BuildMacroText(12, QString(), QString()), u"{#date }"_qs);
    EXPECT_EQ(BuildMacroText(37, u"x"_qs, u"v"_qs), u"{#uppercase x -variablename v}"_qs);
    EXPECT_EQ(MacroColorOf(u"unknown"), kDefaultMacroColor);
    EXPECT_EQ(MacroColorOf(u"date"), 0xF5D8D8u);
    EXPECT_EQ(MacroCaptionIdOf(150), -1);
    EXPECT_EQ(MacroCaptionIdOf(0), 1120);
}

TEST(MacroTable, StaticRows)
{
    struct Case {
        int Row;
        bool Static;
    } cases[] = {{-1, true},  {500, true}, {16, false}, {12, true},  {139, true},
                 {144, true}, {0, false},  {37, true},  {25, true},  {10, true},
                 // rows that act outside the text are never static
                 {27, false}, {28, false}, {5, false},  {84, false}, {8, false},
                 {132, false}, {147, false}, {6, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsStaticMacro(c.Row), c.Static) << c.Row;
    EXPECT_TRUE(IsInlineTextMacro(41));
    EXPECT_FALSE(IsInlineTextMacro(93));
    EXPECT_TRUE(IsInlineTextMacro(139));
    EXPECT_FALSE(IsInlineTextMacro(-1));
}

TEST(MacroTable, NamePredicates)
{
    EXPECT_TRUE(IsPhraseRefMacroName(u"Insert"));
    EXPECT_FALSE(IsPhraseRefMacroName(u"mail"));
    EXPECT_TRUE(IsInteractiveMacroName(u"calendar"));
    EXPECT_TRUE(IsFocusChangingMacroName(u"pastefile"));
    EXPECT_TRUE(IsTargetActionMacro(u"enter"));
    EXPECT_TRUE(IsTargetActionMacro(u"input"));
    EXPECT_FALSE(IsTargetActionMacro(u"uppercase"));
}
