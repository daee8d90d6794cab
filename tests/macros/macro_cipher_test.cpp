#include "macros/macro_cipher.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(MacroCipher, RoundTripsAndReadableParts)
{
    const QString texts[] = {
        u"plain text without macros"_qs,
        u"Hi {#mail -to a@b.c -subject Hello} bye"_qs,
        u"{#uppercase abc {#date -f yyyy} déf} {{var}} {#insert -id 0123}"_qs,
        u"{#sql -query select {{v}} from t}"_qs,
        u"{#x {#y}} {#z }"_qs,
    };
    for (const QString &t : texts)
        EXPECT_EQ(DecryptMacroParams(EncryptMacroParams(t)), t);
    const QString rtf = u"{\\rtf1 a \\{#mail -to x\\} b}"_qs;
    EXPECT_EQ(DecryptMacroParams(EncryptMacroParams(rtf, false, true), false, true), rtf);

    EXPECT_EQ(EncryptMacroParams(texts[0]), texts[0]);
    const QString mail = EncryptMacroParams(texts[1]);
    EXPECT_TRUE(mail.startsWith(u"Hi {#mail "_qs));
    EXPECT_FALSE(mail.contains(u"a@b.c"_qs));
    EXPECT_FALSE(mail.contains(u"-subject"_qs));
    const QString ref = EncryptMacroParams(u"{#insert -id 0123 x}"_qs);
    EXPECT_EQ(ref, u"{#insert -id 0123 x}"_qs);
    const QString nested = EncryptMacroParams(texts[2]);
    EXPECT_TRUE(nested.contains(u"{#date "_qs));
    EXPECT_FALSE(nested.contains(u"abc"_qs));
}

TEST(MacroCipher, StretchesAndKeys)
{
    EXPECT_EQ(DecryptMacroStretch(u"not base64!"_qs), u"not base64!"_qs);
    EXPECT_EQ(DecryptMacroStretch(u"YWJj"_qs), u"YWJj"_qs); // not whole blocks
    const QString c = EncryptMacroStretch(u"secret"_qs);
    const auto saved = MacroCipherKeys();
    SetMacroCipherKeys(QByteArray(16, 'k'), QByteArray(16, 'i'));
    EXPECT_NE(EncryptMacroStretch(u"secret"_qs), c);
    MacroCipherKeys() = saved;
    EXPECT_EQ(DecryptMacroStretch(c), u"secret"_qs);
}
