#include "foundation/text_delimiters.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
struct DelimCase {
    QString Decoded;
    QString Encoded;
};

QString Chars(std::initializer_list<char16_t> C)
{
    QString s;
    for (char16_t c : C)
        s += QChar(c);
    return s;
}
} // namespace

TEST(DelimiterChars, EncodesAndDecodesBothWays)
{
    const DelimCase cases[] = {
        {Chars({' ', '.', ','}), " .,"},
        {Chars({0, 9, 10, 13}), "#0#9#10#13"},
        {Chars({9, '|', '#'}), "#9|#"},
        // A "#" before a digit must not turn into a code on reading.
        {Chars({'#', '1', '3'}), "#3513"},
        {Chars({'#', '9'}), "#359"},
        {Chars({'#', '#', '0'}), "##350"},
        // Codes followed by digits.
        {Chars({9, '3'}), "#93"},
        {Chars({10, '5'}), "#105"},
        {Chars({0, '0'}), "#00"},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeDelimiterChars(c.Decoded), c.Encoded);
        EXPECT_EQ(DecodeDelimiterChars(c.Encoded), c.Decoded) << c.Encoded.toStdString();
    }
}

TEST(DelimiterChars, DecodesStoredTextsOfEarlierVersions)
{
    const DelimCase cases[] = {
        {Chars({' ', 13, 10, 9}), " #13#10#9"},
        {Chars({'#', 'x'}), "#x"},
        {Chars({'#'}), "#"},
        {Chars({'#', '1', '2'}), "#12"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeDelimiterChars(c.Encoded), c.Decoded) << c.Encoded.toStdString();
}
