#include "foundation/web_texts.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(WebTexts, Digests)
{
    EXPECT_EQ(MD5Hex(QString()), u"D41D8CD98F00B204E9800998ECF8427E"_qs);
    EXPECT_EQ(MD5Hex(u"abc"_qs), u"900150983CD24FB0D6963F7D28E17F72"_qs);
    // Characters outside 7-bit ASCII count as "?".
    EXPECT_EQ(MD5Hex(u"M\u00fcller\u20ac"_qs), MD5Hex(u"M?ller?"_qs));
    EXPECT_NE(MD5HexUtf8(u"M\u00fcller"_qs), MD5Hex(u"M\u00fcller"_qs));
    EXPECT_EQ(MD5HexUtf8(u"abc"_qs), MD5Hex(u"abc"_qs));
}

TEST(WebTexts, LineBreakForms)
{
    struct Case {
        QString In, Br, Plus;
    } cases[] = {
        {u"a<br/>b<BR>c<Br />d"_qs, u"a\r\nb\r\nc\r\nd"_qs, u"a<br/>b<BR>c<Br+/>d"_qs},
        {u"one\r\ntwo\nthree\rfour"_qs, u"one\r\ntwo\nthree\rfour"_qs, u"one+two+three+four"_qs},
        {u"Tom & Jerry"_qs, u"Tom & Jerry"_qs, u"Tom+++Jerry"_qs},
        {u"<bra>"_qs, u"<bra>"_qs, u"<bra>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        EXPECT_EQ(BrToCRLF(c.In), c.Br);
        EXPECT_EQ(LineBreaksToPlus(c.In), c.Plus);
    }
}

TEST(WebTexts, JsonQuotes)
{
    EXPECT_EQ(UnescapeJSONQuotes(u"say \\u0026quot;hi\\u0026quot;"_qs), u"say \"hi\""_qs);
    EXPECT_EQ(UnescapeJSONQuotes(u"a\\\\b\\\\\\\\c"_qs), u"a\\b\\\\c"_qs);
    // Case-sensitive.
    EXPECT_EQ(UnescapeJSONQuotes(u"\\U0026QUOT;"_qs), u"\\U0026QUOT;"_qs);
}
