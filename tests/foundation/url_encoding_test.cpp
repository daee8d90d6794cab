#include "foundation/url_encoding.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(UrlEncoding, EncodeAndDecode)
{
    EXPECT_EQ(URLEncode(u"a & b/c"_qs, true, true, false), u"a+%26+b%2Fc"_qs);
    EXPECT_EQ(URLEncode(u"a b?"_qs, false, false, true), u"a%20b"_qs);
    EXPECT_EQ(URLEncode(u"x:/é"_qs, true, true, true), u"x:/%E9"_qs);
    EXPECT_EQ(URLDecode(u"a+b%41%00%zz%4"_qs), u"a+bA%4"_qs);
}

TEST(UrlEncoding, BlankBehindAmpersandGoesOnlyWithALeftOutAmpersand)
{
    struct Case {
        QString In;
        bool Plus, AmpQuestion, KeepSlash;
        QString Out;
    } cases[] = {
        {u"Tom & Jerry"_qs, true, false, false, u"Tom+Jerry"_qs},
        {u"Tom & Jerry"_qs, true, true, false, u"Tom+%26+Jerry"_qs},
        {u"Tom & Jerry"_qs, false, false, false, u"Tom%20Jerry"_qs},
        // Only the blank directly behind " &" goes.
        {u"a &  b"_qs, true, false, false, u"a++b"_qs},
        {u"a& b"_qs, true, false, false, u"a+b"_qs},
        {u"why? not"_qs, true, false, false, u"why+not"_qs},
        {u"http://x.example/a"_qs, true, false, true, u"http://x.example/a"_qs},
        {u"\u20ac"_qs, true, false, false, u"%20AC"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        EXPECT_EQ(URLEncode(c.In, c.Plus, c.AmpQuestion, c.KeepSlash), c.Out);
    }
}

TEST(UrlEncoding, BytesAreEncodedOneByOne)
{
    EXPECT_EQ(URLEncodeBytes(u"caf\u00e9 & co?"_qs.toUtf8(), true, false), u"caf%C3%A9+co"_qs);
    EXPECT_EQ(URLEncodeBytes("a/b:c d", false, true), u"a/b:c%20d"_qs);
    EXPECT_EQ(URLEncodeBytes("a/b", false, false), u"a%2Fb"_qs);
    EXPECT_EQ(URLEncodeBytes(QByteArray("\x01\x7f", 2), false, false), u"%01%7F"_qs);
}

TEST(UrlEncoding, DecodeDropsBadEscapesAndJoinsUtf8Runs)
{
    struct Case {
        QString In, Out;
    } cases[] = {
        {u"%41%zz%00B"_qs, u"AB"_qs},
        {u"caf%C3%A9"_qs, u"caf\u00e9"_qs},
        {u"%E2%82%AC+%F0%9F%98%80"_qs, u"\u20ac+\U0001F600"_qs},
        // Bytes that are no UTF-8 stay single characters of their code.
        {u"%E9t%E9"_qs, u"\u00e9t\u00e9"_qs},
        {u"%C3%28"_qs, u"\u00c3("_qs},
        // Overlong forms and surrogates are no UTF-8.
        {u"%C0%AF"_qs, u"\u00c0\u00af"_qs},
        {u"%ED%A0%80"_qs, u"\u00ed\u00a0\u0080"_qs},
        // A cut sequence at the end.
        {u"%E2%82"_qs, u"\u00e2\u0082"_qs},
        {u"%+1x"_qs, u"x"_qs},
        {u"a%4"_qs, u"a%4"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        EXPECT_EQ(URLDecode(c.In), c.Out);
    }
    // What URLEncode gives, URLDecode reads back, "+" aside.
    const QString text = u"a/b:c d\u00e9"_qs;
    EXPECT_EQ(URLDecode(URLEncode(text, false, true, false)), text);
}
