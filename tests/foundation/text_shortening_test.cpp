#include "foundation/errors.h"
#include "foundation/text_shortening.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

TEST(TextShortening, ShortenText)
{
    const QString path = u"/home/someone/Documents/Phrases/archive/2024/customer-letters.qzp"_s;
    EXPECT_EQ(ShortenText(path, 40, 8, 6, u"/\\"), u"/home/someone/…/customer-letters.qzp"_s);
    // Plain cut as callers ask for it.
    EXPECT_EQ(ShortenText(u"abcdefghij", 5, 4, -1, u""), u"abcd…"_s);
    EXPECT_EQ(ShortenText(u"abcdefghij", 5, 2, 0, u""), u"abcd…"_s);
    EXPECT_EQ(ShortenText(u"abcdefghij", 5, 0, 2, u""), u"…ghij"_s);
    // No break character: MinRight characters and one more on the right.
    EXPECT_EQ(ShortenText(u"abcdefghijklmnop", 10, 3, 3, u"/"), u"abcde…mnop"_s);
    // A description cut at blanks.
    const QString text = u"The quick brown fox jumps over the lazy dog"_s;
    const QString shortText = ShortenText(text, 30, 8, 6, u" .;!?„“\t\r\n");
    EXPECT_LE(shortText.size(), 30);
    EXPECT_EQ(shortText, u"The quick brown fox …azy dog"_s);
    // Minimums that use up all the room still give a result within MaxLen.
    EXPECT_EQ(ShortenText(u"abcdefghij", 9, 4, 4, u""), u"abc…fghij"_s);

    for (const QString &s : {path, text}) {
        for (int max = 15; max < 50; ++max)
            EXPECT_LE(ShortenText(s, max, 8, 6, u"/\\ ").size(), max) << max;
    }
}

TEST(TextShortening, WrongMinimumsOnlyMatterWhenCutting)
{
    try {
        ShortenText(u"abcdefghij", 5, 3, 3, u"");
        FAIL() << "no exception";
    } catch (const EArgumentError &e) {
        EXPECT_EQ(e.Message(), u"Wrong minimum values!"_s);
    }
    EXPECT_EQ(ShortenText(u"abcde", 5, 30, 30, u""), u"abcde"_s);
}

TEST(TextShortening, Truncate)
{
    EXPECT_EQ(TruncateText(u"abcdef", 3), u"abc…"_s);
    EXPECT_EQ(TruncateText(u"abc", 3), u"abc"_s);
}

TEST(TextShortening, Wildcards)
{
    struct Case {
        const char16_t *pattern;
        const char16_t *text;
        bool matches;
    } cases[] = {
        {u"*", u"anything", true},    {u"*", u"  ", false},       {u"*abc", u"abc", false},
        {u"*abc", u"xABC", true},     {u"*ab", u"abxab", true}, // ends with the rest though it also
                                                                // starts with it
        {u"abc*", u"abc", true},      {u"abc*", u"abcdef", true}, {u"abc*", u"xabc", false},
        {u"*bc*", u"abcd", true},     {u"*bc*", u"acbd", false},  {u" Title ", u"title", true},
        {u"title", u"titles", false}, {u"a*c", u"a*c", true}, // an inner star is a character
        {u"a*c", u"abc", false},      {u"ÄBC*", u"äbcd", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.text), c.matches)
            << QString::fromUtf16(c.pattern).toStdString() << " / "
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace bvx
