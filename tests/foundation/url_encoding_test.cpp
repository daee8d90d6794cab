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
