#include "macros/macro_syntax.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(MacroSyntax, StartsAndEnds)
{
    bool var = false;
    // unclosed macro
    EXPECT_EQ(FindNextMacroStart(u"{#date abc", 1, var), 1);
    EXPECT_FALSE(var);
    EXPECT_EQ(FindMacroEnd(u"{#date abc", 3, false), 0);
    // variable reference whose name starts with "#"
    EXPECT_EQ(FindNextMacroStart(u"{{#date}}", 1, var), 1);
    EXPECT_TRUE(var);
    // the same closed by a single brace: a literal "{" and a macro
    EXPECT_EQ(FindNextMacroStart(u"{{#date}", 1, var), 2);
    EXPECT_FALSE(var);
    // escaped start
    EXPECT_EQ(FindNextMacroStart(u"\\\\\\{#date}", 1, var), 0);
    // a closing brace at positions 1..3 is always syntax
    EXPECT_TRUE(IsMacroEndAt(u"}", 1));
    EXPECT_TRUE(IsMacroEndAt(u"\\}", 2));
    EXPECT_TRUE(IsMacroEndAt(u"\\\\}", 3));
    EXPECT_FALSE(IsMacroEndAt(u"\\\\\\}", 4));
    // nested macros and variables
    EXPECT_EQ(FindMacroEnd(u"{#a {#b x} {{v}} y}", 3, false), 19);
    EXPECT_EQ(FindMacroEnd(u"{{v}}", 3, true), 4);
    int depth = 0;
    EXPECT_EQ(FindMacroClose(u"{#a {#b} c}", 0, depth), 11);
}

TEST(MacroSyntax, Balance)
{
    struct Case {
        const char16_t *Text;
        bool Balanced;
    } cases[] = {{u"plain", true},        {u"{#a}", true},          {u"{#a {#b}}", true},
                 {u"{#a", false},         {u"{{v}}", true},         {u"{{v", false},
                 {u"\\\\\\{#a", true},    {u"{#a {{v}} b}", true},  {u"a}", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsBalancedMacroText(c.Text), c.Balanced) << QString::fromUtf16(c.Text).toStdString();
    EXPECT_TRUE(HasNoMacros(u"short {#a}"));
    EXPECT_FALSE(HasNoMacros(u"a longer text {#date}"));
}

TEST(MacroSyntax, TopLevelSplitting)
{
    EXPECT_EQ(SplitTopLevel(u"a|{#x b|c}|d", u'|', false),
              (QStringList{u"a"_qs, u"{#x b|c}"_qs, u"d"_qs}));
    EXPECT_EQ(SplitTopLevel(u"a||b|", u'|', false), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(SplitTopLevel(u"a||b", u'|', true), (QStringList{u"a"_qs, QString(), u"b"_qs}));
    EXPECT_EQ(SplitTopLevel(u"a|{{v|w}}|b", u'|', false),
              (QStringList{u"a"_qs, u"{{v|w}}"_qs, u"b"_qs}));
    QStringList parts;
    EXPECT_EQ(SplitTopLevelAny(u"one,two;three", u",;", false, parts), 3);
    EXPECT_EQ(parts, (QStringList{u"three"_qs, u"two"_qs, u"one"_qs}));
    EXPECT_EQ(SplitTopLevelAny(u"", u",", true, parts), 0);
    int p = 14;
    EXPECT_TRUE(PrevTopLevelPos(u"ab {#x {#y}} c", p));
    EXPECT_EQ(p, 13);
    EXPECT_TRUE(PrevTopLevelPos(u"ab {#x {#y}} c", p));
    EXPECT_EQ(p, 3);
    p = 0;
    EXPECT_TRUE(NextTopLevelPos(u"{#x} c", p));
    EXPECT_EQ(p, 5);
}

TEST(MacroSyntax, EscapeAndUnescape)
{
    QString s = u"a \\\\\\} b ~pipe~ \\{{"_qs;
    UnescapeMacroText(s, true);
    EXPECT_EQ(s, u"a \\\\\\} b | {{"_qs);
    s = u"a \\\\\\} \\\\\\{#x \\(* \\*) \\}}"_qs;
    UnescapeMacroText(s, false);
    EXPECT_EQ(s, u"a } {#x (* *) }}"_qs);
    EXPECT_EQ(UnescapeMacroTextAll(u"\\\\\\{#a\\\\\\} ~pipe~"_qs), u"{#a} |"_qs);
    s = u"{#a} (*c*)"_qs;
    EscapeMacroText(s);
    EXPECT_EQ(s, u"\\\\\\{#a\\\\\\} \\(*c\\*)"_qs);
    QString back = s;
    UnescapeMacroText(back, false);
    EXPECT_EQ(back, u"{#a} (*c*)"_qs);

    struct Case {
        const char16_t *In, *Out;
    } stray[] = {{u"{#date", u"\\\\\\{#date"},
                 {u"{#date} x", u"{#date} x"},
                 {u"a } b", u"a \\\\\\} b"},
                 {u"a|b {#x a|b}", u"a~pipe~b {#x a|b}"},
                 {u"{{v", u"\\{{v"},
                 {u"{{v}} (*", u"{{v}} \\(*"}};
    for (const auto &c : stray)
        EXPECT_EQ(EscapeStrayBraces(QString::fromUtf16(c.In)), QString::fromUtf16(c.Out));
    EXPECT_TRUE(IsBalancedMacroText(EscapeStrayBraces(u"{#a {#b} } } {#c"_qs)));
}

TEST(MacroSyntax, ControlCharsAndWrapping)
{
    EXPECT_EQ(StripControlChars(u"  a\tb  "), u"  ab"_qs);
    EXPECT_EQ(StripControlChars(u"  ab  "), u"ab"_qs);
    EXPECT_EQ(StripControlChars(u"a\r\nb"), u"ab"_qs);
    QString s = u"x {#a {#b}} y"_qs;
    WrapMacros(s, u"@"_qs);
    EXPECT_EQ(s, u"x @{#a @{#b}@}@ y"_qs);
    QString u = u"{#a"_qs;
    WrapMacros(u, u"@"_qs);
    EXPECT_EQ(u, u"{#a"_qs);
    EXPECT_TRUE(IsInsideMacroAt(u"{#a -x {#b -y} -z}", 12, u"{#", u"}"));
}

TEST(MacroSyntax, MapTextOutsideMacros)
{
    QStringList seen;
    auto up = [&seen](const QString &t, int, int) {
        seen << t;
        return t.toUpper();
    };
    EXPECT_EQ(MapTextOutsideMacros(u"{#mail -to ab -subject cd}"_qs, up),
              u"{#mail -to AB -subject CD}"_qs);
    EXPECT_EQ(seen, (QStringList{u" ab "_qs, u" cd"_qs}));
    EXPECT_EQ(MapTextOutsideMacros(u"{#date}"_qs, up), u"{#date}"_qs);
    EXPECT_EQ(MapTextOutsideMacros(u"{#x ab|cd {#y ef} gh}"_qs, up), u"{#x AB|CD {#y EF} GH}"_qs);
}
