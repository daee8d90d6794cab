/*
 * Checks that macro parameters survive encryption and decryption, and that macro names, braces and
 * the text around macros stay readable. The text-level calls work on whole texts with macros in
 * them, the stretch-level calls on one run of parameter text. Both use one shared key pair, so a
 * test that changes it must put it back before the stored forms are compared.
 */
#include "macros/macro_cipher.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(MacroCipher, RoundTripsAndReadableParts)
{
    // The checks below pick entries 0 to 2 by index, so the order matters.
    const QString texts[] = {
        u"plain text without macros"_qs,
        u"Hi {#mail -to a@b.c -subject Hello} bye"_qs,
        u"{#uppercase abc {#date -f yyyy} déf} {{var}} {#insert -id 0123}"_qs,
        u"{#sql -query select {{v}} from t}"_qs,
        u"{#x {#y}} {#z }"_qs,
    };
    for (const QString &t : texts)
        EXPECT_EQ(DecryptMacroParams(EncryptMacroParams(t)), t);
    // In RTF the macro braces carry a backslash; both directions need the same flag to find them.
    const QString rtf = u"{\\rtf1 a \\{#mail -to x\\} b}"_qs;
    EXPECT_EQ(DecryptMacroParams(EncryptMacroParams(rtf, false, true), false, true), rtf);

    EXPECT_EQ(EncryptMacroParams(texts[0]), texts[0]);
    const QString mail = EncryptMacroParams(texts[1]);
    EXPECT_TRUE(mail.startsWith(u"Hi {#mail "_qs));
    EXPECT_FALSE(mail.contains(u"a@b.c"_qs));
    EXPECT_FALSE(mail.contains(u"-subject"_qs));
    // An insert with -id comes back unchanged, its parameters unencrypted.
    const QString ref = EncryptMacroParams(u"{#insert -id 0123 x}"_qs);
    EXPECT_EQ(ref, u"{#insert -id 0123 x}"_qs);
    const QString nested = EncryptMacroParams(texts[2]);
    EXPECT_TRUE(nested.contains(u"{#date "_qs));
    EXPECT_FALSE(nested.contains(u"abc"_qs));
}

TEST(MacroCipher, StretchesAndKeys)
{
    // Text that is no valid stored form is returned as it stands, not as an error. YWJj is valid
    // Base64, but for 3 bytes, and a cipher block has 16.
    EXPECT_EQ(DecryptMacroStretch(u"not base64!"_qs), u"not base64!"_qs);
    EXPECT_EQ(DecryptMacroStretch(u"YWJj"_qs), u"YWJj"_qs); // not whole blocks
    const QString c = EncryptMacroStretch(u"secret"_qs);
    const auto saved = MacroCipherKeys();
    SetMacroCipherKeys(QByteArray(16, 'k'), QByteArray(16, 'i'));
    EXPECT_NE(EncryptMacroStretch(u"secret"_qs), c);
    // c was made under the saved pair, so it can be read again only after this.
    MacroCipherKeys() = saved;
    EXPECT_EQ(DecryptMacroStretch(c), u"secret"_qs);
}

// Stored forms written by earlier versions: AES-128-CBC over zero-filled
// UTF-8 under the default key pair, Base64.
TEST(MacroCipher, StoredFormsStayReadable)
{
    const struct {
        QString Plain, Stored;
    } stretches[] = {
        {u"secret"_qs, u"srJmsDI5n70cc63z+muzwY=="_qs},
        {u"0123456789abcdef"_qs, u"BsSK1B22qFxJJB+ylXCpsw=="_qs}, // one whole block, no fill
        {u"déf ünïcödé 16+ bytes long text"_qs,
         u"hJSM53FUFUJDEupnrwgwwoObW/u7TOz4SlErx+U69lbLt4U4keZ/ugJNKk7KbHJ0"_qs},
        {QString(), QString()},
    };
    for (const auto &s : stretches) {
        EXPECT_EQ(EncryptMacroStretch(s.Plain), s.Stored) << s.Plain.toStdString();
        EXPECT_EQ(DecryptMacroStretch(s.Stored), s.Plain) << s.Stored.toStdString();
    }

    // In the nested case the text before and after the inner macro forms two separate stretches,
    // and the inner macro has its own between them.
    const struct {
        QString Text, Stored;
        bool Rtf;
    } texts[] = {
        {u"Hi {#mail -to a@b.c -subject Hello} bye"_qs,
         u"Hi {#mail saW7wfuqJS2idkpSVukklM/3TVsdBLPtyVcpkiQuUaQ=} bye"_qs, false},
        {u"{#uppercase abc {#date -f yyyy} déf}"_qs,
         u"{#uppercase BeHt/7Ps1SHe+j75j6Xkdg=={#date L4ToRQZLP9lU/xJlBuianw==}xi2TRK4JwbgEEOp0Imr+/A==}"_qs,
         false},
        {u"{\\rtf1 a \\{#mail -to x\\} b}"_qs, u"{\\rtf1 a \\{#mail MWm/5amtN30+FofFKoaf3A==\\} b}"_qs,
         true},
    };
    for (const auto &t : texts) {
        EXPECT_EQ(EncryptMacroParams(t.Text, false, t.Rtf), t.Stored) << t.Text.toStdString();
        EXPECT_EQ(DecryptMacroParams(t.Stored, false, t.Rtf), t.Text) << t.Stored.toStdString();
    }
}
