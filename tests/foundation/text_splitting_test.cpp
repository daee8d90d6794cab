#include "foundation/text_splitting.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

TEST(TextSplitting, Splitters)
{
    TSplitResult items{u"stale"_s};
    EXPECT_EQ(SplitText(u"a|b|", items, u"|"), 2);
    EXPECT_EQ(items, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(SplitText(u"|a", items, u"|"), 2);
    EXPECT_EQ(items, (QStringList{QString(), u"a"_s}));
    EXPECT_EQ(SplitText(u"", items, u"|"), 0);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(SplitText(u"oneANDtwoandthree", items, u"and"), 3);
    EXPECT_EQ(items, (QStringList{u"one"_s, u"two"_s, u"three"_s}));

    EXPECT_EQ(SplitByChars(u"a,,b", items, u",", false), 2);
    EXPECT_EQ(SplitByChars(u"a,,b", items, u",", true), 3);
    EXPECT_EQ(SplitByChars(u"a,b;", items, u",;", true), 3);
    EXPECT_EQ(items, (QStringList{u"a"_s, u"b"_s, QString()}));
    EXPECT_EQ(SplitByChars(u"a,b;", items, u",;", false), 2);
    EXPECT_EQ(SplitByChars(u"", items, u",", true), 0);
    EXPECT_EQ(SplitByCharsFromEnd(u"a.b.c", items, u".", false), 3);
    EXPECT_EQ(items, (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(SplitByCharsFromEnd(u".a..", items, u".", true), 4);
    EXPECT_EQ(items, (QStringList{QString(), QString(), u"a"_s, QString()}));
    EXPECT_EQ(SplitByChar(u"x y", items, u' ', false), 2);
}

TEST(TextSplitting, QuotedFields)
{
    struct Case {
        const char16_t *in;
        QStringList out;
    } cases[] = {
        {u"a||b|c", {u"a|b"_s, u"c"_s}}, {u"a|||b|", {u"a|"_s, u"b"_s}},
        {u"|a", {QString(), u"a"_s}},    {u"a||", {u"a|"_s}},
        {u"a||||b", {u"a||b"_s}},        {u"", {}},
    };
    TSplitResult items;
    for (const Case &c : cases) {
        EXPECT_EQ(SplitQuotedFields(c.in, items, u'|'), c.out.size());
        EXPECT_EQ(items, c.out) << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(TextSplitting, QuotedWithLimits)
{
    TSplitResult items;
    EXPECT_EQ(SplitQuoted(u"a|NULL|c", items, u'|', 0, 0, u"NULL"), 3);
    EXPECT_EQ(items, (QStringList{u"a"_s, QString(), u"c"_s}));
    EXPECT_EQ(SplitQuoted(u"a", items, u'|', 0, 3, u""), 3);
    EXPECT_EQ(items, (QStringList{u"a"_s, QString(), QString()}));
    EXPECT_EQ(SplitQuoted(u"a|b|c|d", items, u'|', 2, 0, u""), 4);
    EXPECT_EQ(items, (QStringList{u"a"_s, u"b|c|d"_s}));
    // MaxFields below MinFields is raised to MinFields.
    EXPECT_EQ(SplitQuoted(u"a|b|c|d", items, u'|', 1, 3, u""), 4);
    EXPECT_EQ(items, (QStringList{u"a"_s, u"b"_s, u"c|d"_s}));

    EXPECT_EQ(JoinSplitResult({u"a"_s, u"b"_s, u"c"_s}, u", ", 1), u"b, c"_s);
    EXPECT_EQ(JoinSplitResult({u"a"_s}, u", ", 5), QString());
}

TEST(TextSplitting, QuotedListsAndProgramEntries)
{
    TSplitResult items;
    EXPECT_EQ(SplitQuotedList(uR"( "a" x "b ""c""" "open)", items, u'"'), 3);
    EXPECT_EQ(items, (QStringList{u"a"_s, uR"(b ""c"")"_s, u"open"_s}));
    EXPECT_EQ(SplitQuotedList(uR"("")", items, u'"'), 1);
    EXPECT_EQ(items, (QStringList{QString()}));
    EXPECT_EQ(SplitQuotedList(u"none", items, u'"'), 0);

    EXPECT_EQ(JoinQuotedList({u"a"_s, uR"(b"c)"_s}), uR"( "a" "b""c")"_s);
    EXPECT_EQ(JoinQuotedList({}), QString());

    struct Case {
        const char16_t *in;
        const char16_t *name;
        const char16_t *titles;
    } cases[] = {
        {uR"(  app.exe "T1" "T2" )", u"app.exe", uR"("T1" "T2")"},
        {uR"(x.com "t")", u"x.com", uR"("t")"},
        {uR"(a.bat "x" b.exe "y")", uR"(a.bat "x" b.exe)", uR"("y")"}, // ".exe" first
        {uR"(app.EXE "t")", uR"(app.EXE "t")", u""},                   // markers are exact
        {u"notepad.exe", u"notepad.exe", u""},
        {uR"("Only title")", u"", uR"("Only title")"},
        // Names of this system's programs have no extension.
        {uR"(gedit "Untitled" "x*")", u"gedit", uR"("Untitled" "x*")"},
        {uR"(gnome-terminal "a b" c)", u"gnome-terminal", uR"("a b" c)"},
        {uR"(my.app "t")", uR"(my.app "t")", u""}, // a dot before: one name
        {u"gedit", u"gedit", u""},
    };
    for (const Case &c : cases) {
        QString titles, name;
        SplitProgramAndArgs(c.in, titles, name);
        EXPECT_EQ(name, QString::fromUtf16(c.name)) << QString::fromUtf16(c.in).toStdString();
        EXPECT_EQ(titles, QString::fromUtf16(c.titles)) << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(TextSplitting, BarListRoundTripKeepsRealTitles)
{
    const QString text = uR"(winword.exe "Letter ""A""" "Memo"|notepad.exe)"_s;
    TBarList list;
    ParseBarList(text, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Name, u"winword.exe"_s);
    ASSERT_TRUE(list[0].Titles.has_value());
    EXPECT_EQ(*list[0].Titles, (QStringList{uR"(Letter "A")"_s, u"Memo"_s}));
    EXPECT_EQ(list[1].Name, u"notepad.exe"_s);
    EXPECT_FALSE(list[1].Titles.has_value());
    EXPECT_EQ(BuildBarList(list), text);

    // Writing and reading again many times leaves the titles alone.
    QString again = text;
    for (int round = 0; round < 3; ++round) {
        TBarList l;
        ParseBarList(again, l);
        again = BuildBarList(l);
    }
    EXPECT_EQ(again, text);

    ClearSplitResultList(list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TextSplitting, BarListMergesNamesAndKeepsFirstTitles)
{
    TBarList list;
    ParseBarList(uR"(A.exe|a.exe "late"|| "any"|b.exe "x" "y"|B.exe "z")", list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].Name, u"A.exe"_s);
    EXPECT_EQ(list[0].Titles, (QStringList{u"late"_s})); // first titles given for the name
    EXPECT_EQ(list[1].Name, QString());                  // empty part and title-only part
    EXPECT_EQ(list[1].Titles, (QStringList{u"any"_s}));
    EXPECT_EQ(list[2].Titles, (QStringList{u"x"_s, u"y"_s}));
    EXPECT_EQ(BuildBarList(list), uR"(A.exe "late"| "any"|b.exe "x" "y")"_s);

    TBarList exact(true);
    ParseBarList(u"A.exe|a.exe", exact);
    EXPECT_EQ(exact.Count(), 2);
}

TEST(TextSplitting, Quoting)
{
    EXPECT_EQ(QuoteWith(u"abc", u'"'), uR"("abc")"_s);
    EXPECT_EQ(QuoteWith(uR"("abc")", u'"'), uR"("abc")"_s);
    EXPECT_EQ(QuoteWith(u"", u'"'), QString());
    EXPECT_EQ(UnquoteText(u"  \"a b\"\t"), u"a b"_s);
    EXPECT_EQ(UnquoteText(u"\"a"), u"\"a"_s);
    EXPECT_EQ(UnquoteText(u"\""), u"\""_s);
    EXPECT_EQ(StripAsterisks(u"*abc*"), u"abc"_s);
    EXPECT_EQ(StripAsterisks(u"**abc"), u"*abc"_s);
    EXPECT_EQ(StripAsterisks(u"*"), QString());
}

} // namespace bvx
