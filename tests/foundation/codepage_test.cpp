#include "foundation/codepage.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

TEST(Codepage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = AnsiToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToAnsi(text), all);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[b].unicode(), b); // unassigned bytes keep their value
}

TEST(Codepage, Windows1252NotLatin1)
{
    EXPECT_EQ(AnsiToString(QByteArray("\x80")), u"€"_s);
    EXPECT_EQ(StringToAnsi(u"€"_s), QByteArray("\x80"));
    EXPECT_EQ(AnsiToString(QByteArray("\x93\x94\x9f")), u"“”Ÿ"_s);
    EXPECT_EQ(StringToAnsi(u"Grüße"_s), QByteArray("Gr\xfc\xdf"
                                                   "e"));
    // Outside the code page: one "?" per character, also for surrogate pairs.
    EXPECT_EQ(StringToAnsi(u"a\u0414b\U0001F600c\u0080"_s), QByteArray("a?b?c?"));
    EXPECT_EQ(StringToAnsi(QString()), QByteArray());
}

} // namespace bvx
