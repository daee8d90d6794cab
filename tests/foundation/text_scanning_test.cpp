#include "foundation/text_compare.h"
#include "foundation/text_scanning.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

TEST(TextCompare, ThreeComparisonKinds)
{
    EXPECT_TRUE(SameTextInvariant(u"Straße", u"STRASSE") == false); // simple folding keeps lengths
    EXPECT_TRUE(SameTextInvariant(u"Ärger", u"äRGER"));
    EXPECT_FALSE(SameTextAscii(u"Ärger", u"äRGER")); // only a..z fold
    EXPECT_TRUE(SameTextAscii(u"Hello", u"hELLO"));
    EXPECT_LT(CompareStrExact(u"B", u"a"), 0);
    EXPECT_GT(CompareTextAscii(u"b", u"A"), 0);
    EXPECT_EQ(CompareTextInvariant(u"abc", u"ABC"), 0);
    EXPECT_EQ(CompareTextInvariant(u"a", u"B"), -1);
    EXPECT_EQ(CompareTextInvariant(u"é", u"e"), 1); // accents count
    EXPECT_EQ(CompareTextInvariant(u"Zebra", u"apple"), 1);
}

TEST(TextScanning, UnescapedSearches)
{
    EXPECT_EQ(PosTextNoEsc(u"{#", uR"(\\\{#a}{#b})"), 8);
    EXPECT_EQ(PosTextNoEsc(u"{#", uR"(\\{#a})"), 3);    // two backslashes do not escape
    EXPECT_EQ(PosTextNoEsc(u"{#", uR"(x\\\\{#a})"), 0); // four still end in the escape
    EXPECT_EQ(PosTextUnescaped(uR"(\\{#a)", u"{#", 1, 5, uR"(\\\)"), 3);
    EXPECT_EQ(PosTextUnescaped(u"{#A", u"{#a", 1, 3, uR"(\\\)"), 1); // ignoring case
    EXPECT_EQ(PosTextUnescaped(u"ab{#", u"{#", 1, 2, uR"(\\\)"), 0); // beyond Last
    EXPECT_EQ(PosTextUnescaped(u"{#", u"{#", 0, 5, uR"(\\\)"), 0);
    EXPECT_EQ(PosTextUnescaped(u"{#", u"{#", 3, 2, uR"(\\\)"), 0);
    EXPECT_EQ(PosTextNoEscEx(u"{#", u"{#a}{#b}", 2), 5);
    EXPECT_EQ(FindUnescapedText(u"x{{A}}", u"{{a", u"\\", 0), 2);
    EXPECT_EQ(FindUnescapedText(uR"(\{{a}} {{b}})", u"{{", u"\\", 1), 8);
    EXPECT_EQ(RPosTextUnescaped(uR"({{a}} \{{b)", u"{{", u"\\", 100), 1);
    EXPECT_EQ(RPosTextUnescaped(u"{{a}} {{b", u"{{", u"\\", 6), 1);
    EXPECT_EQ(RPosTextUnescaped(u"{{a", u"{{", u"\\", 0), 0);
}

TEST(TextScanning, MatchingClose)
{
    const QString escape = uR"(\\\)"_s;
    EXPECT_EQ(FindMatchingClose(u"{#a {#b} c} d", 1, u"{#", escape, u"}"), 11);
    EXPECT_EQ(FindMatchingClose(u"{#a {#b c d", 1, u"{#", escape, u"}"), 0);
    EXPECT_EQ(FindMatchingClose(uR"({#a \\\} b})", 1, u"{#", escape, u"}"), 11);
    EXPECT_EQ(FindMatchingClose(u"{{a {{b}} c}} d", 1, u"{{", u"\\", u"}}"), 12);
    EXPECT_EQ(FindMatchingClose(u"(* a (* b *) *)", 1, u"(*", u"\\", u"*)"), 14);
}

TEST(TextScanning, MacroCallsAndPositions)
{
    EXPECT_EQ(FindMacroCall(u"x {#insert Path}", u"Path"), 3);
    EXPECT_EQ(FindMacroCall(u"{#INSERT Path x}", u"Path"), 1);
    EXPECT_EQ(FindMacroCall(u"{#insert Pathology}", u"Path"), 0);
    EXPECT_EQ(FindMacroCall(u"{#insert Path", u"Path"), 0); // nothing after the pattern
    EXPECT_EQ(FindMacroCall(u"{#date dd}", u"dd", u"date"), 1);

    EXPECT_EQ(PosUndoubledChar(u'|', u"a||b|c", 1), 5);
    EXPECT_EQ(PosUndoubledChar(u'|', u"a||", 1), 0);
    EXPECT_EQ(PosUndoubledChar(u'|', u"a|||", 1), 4);
    EXPECT_EQ(PosUndoubledChar(u'|', u"|", 0), 1);

    EXPECT_EQ(LastPosText(u"abcABC", u"b"), 5);
    EXPECT_EQ(LastPosText(u"ab", u"abc"), 0);
    EXPECT_EQ(LastPosText(u"", u"a"), 0);
    EXPECT_EQ(LastPosStr(u"abcABC", u"b"), 2);
    EXPECT_EQ(CountTextOccurrences(u"aa", u"AAAAA"), 2);
    EXPECT_EQ(CountTextOccurrences(u"", u"abc"), 0);
    EXPECT_EQ(PosAnyOf(u"hello world", {u"xyz"_s, u"world"_s, u"hello"_s}), 7);
    EXPECT_EQ(PosAnyOf(u"hello", {u"x"_s}), 0);
    EXPECT_EQ(CopyFromText(u"Name: Value", u"NAME"), u"Name: Value"_s);
    EXPECT_EQ(CopyFromText(u"Name: Value", u"v"), u"Value"_s);
    EXPECT_EQ(CopyFromText(u"abc", u"x"), QString());
    EXPECT_EQ(CopyUntilAnyChar(u"key=value;x", u";="), u"key"_s);
    EXPECT_EQ(CopyUntilAnyChar(u"key", u";="), u"key"_s);
    EXPECT_EQ(FirstCharInSet(CharSetOf(u"0123456789"), u"ab€3"), 4);
    EXPECT_EQ(FirstCharInSet(CharSetOf(u"€"), u"ab€"), 0); // above 255 never belongs
}

TEST(TextScanning, WordStart)
{
    struct Case {
        const char16_t *s;
        int pos;
        int expected;
    } cases[] = {
        {u"hello world", 9, 6},                                 // inside the second word
        {u"hello world", 3, 0},                                 // first word: no delimiter before
        {u"hello world", 6, 0},                                 // on the blank: back to "hello"
        {u"ab  cd", 4, 0},      {u"x  ", 3, 0}, {u"   ", 2, 1}, // only delimiters
        {u"abc", 0, 0},         {u"abc", 7, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindWordStart(c.s, c.pos, u" "), c.expected)
            << QString::fromUtf16(c.s).toStdString();
}

TEST(TextScanning, RemoveMacroComments)
{
    struct Case {
        QString in;
        bool unescapeBraces;
        bool keepEscapes;
        QString out;
    } cases[] = {
        {u"a(*x*)b"_s, false, false, u"ab"_s},
        {uR"(a\(*x*)b)"_s, false, false, u"a(*x*)b"_s},
        {uR"(a\(*x*)b)"_s, false, true, uR"(a\(*x*)b)"_s},
        {u"(* a (* b *) c *)"_s, false, false, u"(* a  c *)"_s},
        {uR"(\\\{#x\\\})"_s, true, false, u"{#x}"_s},
        {uR"(\\\{#x\\\})"_s, false, false, uR"(\\\{#x\\\})"_s},
        {uR"(a(*x\*)y*)b)"_s, false, false, u"ab"_s},        // escaped end inside a comment
        {uR"(a(*x\*)y*)b(*c*)d)"_s, false, false, u"abd"_s}, // text after it intact
        {uR"(a\*)b)"_s, false, false, u"a*)b"_s},
        {u"a(*x"_s, false, false, u"a(*x"_s}, // no end: kept
        {u"(*"_s, false, false, u"(*"_s},
        {u"x"_s, true, false, u"x"_s},
        {u"(*one*)(*two*)3"_s, false, false, u"3"_s},
        {uR"((*{#a \\\}*)z)"_s, true, false, u"z"_s},
    };
    for (const Case &c : cases) {
        QString s = c.in;
        RemoveMacroComments(s, c.unescapeBraces, c.keepEscapes);
        EXPECT_EQ(s, c.out) << c.in.toStdString();
    }
}

TEST(TextScanning, EnclosedTextAndElements)
{
    EXPECT_EQ(RemoveEnclosedText(u"a<b<c>d>e>f", u"<", u">"), u"ae>f"_s);
    EXPECT_EQ(RemoveEnclosedText(u"a[[x]]b", u"[[", u"]]"), u"ab"_s);
    EXPECT_EQ(RemoveEnclosedText(u"a<b", u"<", u">"), u"a"_s);

    QString s = u"<p>1</p><P class=x>2<p>3</p></P>"_s;
    RenameLastElement(u"p", u"div", s);
    EXPECT_EQ(s, u"<p>1</p><div class=x>2<p>3</p></div>"_s);
    QString none = u"<p>1</p>"_s;
    RenameLastElement(u"b", u"i", none);
    EXPECT_EQ(none, u"<p>1</p>"_s);
    QString unopened = u"x</p>"_s;
    RenameLastElement(u"p", u"div", unopened);
    EXPECT_EQ(unopened, u"x</p>"_s);
    QString prefix = u"<pre>a</pre>"_s; // "<pre" is not an opening "<p"
    RenameLastElement(u"p", u"div", prefix);
    EXPECT_EQ(prefix, u"<pre>a</pre>"_s);
}

} // namespace bvx
