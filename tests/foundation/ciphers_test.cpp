#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bvx;

namespace
{

const QString kIV = QStringLiteral("1234567890123456");

QString WriteTempFile(QTemporaryDir &Dir, const QByteArray &Content)
{
    const QString path = Dir.filePath(QStringLiteral("data.bin"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Content);
    return path;
}

} // namespace

TEST(FileCRC32, KnownValuesAndMissingFile)
{
    QTemporaryDir dir;
    EXPECT_EQ(FileCRC32(WriteTempFile(dir, "123456789")), 0xCBF43926u);
    EXPECT_EQ(FileCRC32(WriteTempFile(dir, QByteArray())), 0u);
    EXPECT_EQ(FileCRC32(dir.filePath(QStringLiteral("missing"))), 0u);
    // Larger than one read chunk: same as zlib over the whole content.
    QByteArray big(200000, 'x');
    big[150000] = 'y';
    const std::uint32_t a = FileCRC32(WriteTempFile(dir, big));
    big[150000] = 'z';
    EXPECT_NE(a, FileCRC32(WriteTempFile(dir, big)));
}

TEST(EncryptStrAES, KnownCipherTextsPerKeySize)
{
    struct Case {
        const char *key;
        const char *cipher;
    };
    const Case cases[] = {
        {"0123456789abcdef", "HEXHcQmUzmO5eejgbn501Q=="},                  // AES-128
        {"0123456789abcdefg", "LQqWr/hB7DDizOmCC+Pr3g=="},                 // AES-192
        {"0123456789abcdef0123456789abcdef", "yw9bDBuBWUCAfK3w+UFV8Q=="},  // AES-256
        {"0123456789abcdef0123456789abcdefX", "yw9bDBuBWUCAfK3w+UFV8Q=="}, // first 32 bytes
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString cipher = EncryptStrAES(QStringLiteral("Hello, World!"), key, kIV);
        EXPECT_EQ(cipher, QString::fromLatin1(c.cipher)) << c.key;
        EXPECT_EQ(DecryptStrAES(cipher, key, kIV), QStringLiteral("Hello, World!")) << c.key;
    }
}

TEST(EncryptStrAES, BlocksZeroFillAndRoundTrips)
{
    const QString key = QStringLiteral("0123456789abcdef");
    // Exactly one block of UTF-8 stays one block; empty text becomes a block of zeros.
    EXPECT_EQ(QByteArray::fromBase64(
                  EncryptStrAES(QStringLiteral("0123456789ABCDEF"), key, kIV).toLatin1())
                  .size(),
              16);
    EXPECT_EQ(QByteArray::fromBase64(EncryptStrAES(QString(), key, kIV).toLatin1()).size(), 16);
    EXPECT_EQ(DecryptStrAES(EncryptStrAES(QString(), key, kIV), key, kIV), QString());
    // Trailing NUL characters are lost, as the zero fill cannot tell them apart.
    const QString withNul = QStringLiteral("abc") + QChar(0) + QChar(0);
    EXPECT_EQ(DecryptStrAES(EncryptStrAES(withNul, key, kIV), key, kIV), QStringLiteral("abc"));
    const QString texts[] = {QStringLiteral("äöü ß €"), QString::fromUtf8("emoji \xF0\x9F\x98\x80"),
                             QString(1000, u'x'), QStringLiteral("line\r\nbreak")};
    for (const QString &t : texts)
        EXPECT_EQ(DecryptStrAES(EncryptStrAES(t, key, kIV), key, kIV), t);
    // Empty key and IV are zero-filled, not rejected.
    EXPECT_EQ(DecryptStrAES(EncryptStrAES(QStringLiteral("x"), QString(), QString()), QString(),
                            QString()),
              QStringLiteral("x"));
}

TEST(DecryptStrAES, DamagedCipherTextGivesTextNotCrash)
{
    const QString key = QStringLiteral("0123456789abcdef");
    const QString cipher = EncryptStrAES(QString(40, u'a'), key, kIV); // 48 bytes
    QByteArray bytes = QByteArray::fromBase64(cipher.toLatin1());
    // A partial last block is ignored; the whole blocks still decrypt.
    const QByteArray partial = bytes.left(37);
    EXPECT_EQ(DecryptStrAES(QString::fromLatin1(partial.toBase64()), key, kIV), QString(32, u'a'));
    EXPECT_EQ(DecryptStrAES(QString::fromLatin1(bytes.left(5).toBase64()), key, kIV), QString());
    DecryptStrAES(QStringLiteral("not base64 at all!"), key, kIV); // must not crash
    // A wrong key gives a meaningless text, not an error.
    EXPECT_NE(DecryptStrAES(cipher, QStringLiteral("fedcba9876543210"), kIV), QString(40, u'a'));
}

TEST(EncryptStrAESBase64, EightBitTextAndEmptyInput)
{
    const QString key = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(EncryptStrAESBase64(QString(), key, kIV), QString());
    EXPECT_EQ(DecryptStrAESBase64(QString(), key, kIV), QString());
    // The 8-bit form of "Hello, World!" is its ASCII bytes: same cipher as the UTF-8 form.
    EXPECT_EQ(EncryptStrAESBase64(QStringLiteral("Hello, World!"), key, kIV),
              QStringLiteral("HEXHcQmUzmO5eejgbn501Q=="));
    const QString latin = QStringLiteral("Größe € – ok");
    EXPECT_EQ(DecryptStrAESBase64(EncryptStrAESBase64(latin, key, kIV), key, kIV), latin);
    // A character outside the code page cannot travel in 8 bits.
    EXPECT_EQ(DecryptStrAESBase64(EncryptStrAESBase64(QStringLiteral("中"), key, kIV), key, kIV),
              QStringLiteral("?"));
}

TEST(EncryptStr, EmptyInputGivesEmptyOutput)
{
    EXPECT_EQ(EncryptStr(QString(), QStringLiteral("k"), kIV), QString());
    EXPECT_EQ(DecryptStr(QString(), QStringLiteral("k"), kIV), QString());
    const QString c = EncryptStr(QStringLiteral("p"), QStringLiteral("k"), kIV);
    EXPECT_EQ(c, EncryptStrAES(QStringLiteral("p"), QStringLiteral("k"), kIV));
    EXPECT_EQ(DecryptStr(c, QStringLiteral("k"), kIV), QStringLiteral("p"));
}

TEST(TStrCipher, EachTextAsEncryptStrGivesIt)
{
    // One cipher object over many texts, directions mixed: every text starts
    // from the IV again, as a separate EncryptStr / DecryptStr call does.
    const QString keys[] = {QStringLiteral("k"), QStringLiteral("0123456789abcdefghij"),
                            QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz")};
    const QString texts[] = {QStringLiteral("p"), QString(), QStringLiteral("exactly sixteen!"),
                             QStringLiteral("a longer text over several blocks ä €"), QStringLiteral("p")};
    for (const QString &key : keys) {
        const TStrCipher cipher(key, kIV);
        for (const QString &t : texts) {
            const QString c = cipher.Encrypt(t);
            EXPECT_EQ(c, EncryptStr(t, key, kIV)) << t.toStdString();
            EXPECT_EQ(cipher.Decrypt(c), t) << t.toStdString();
            EXPECT_EQ(cipher.Decrypt(c), DecryptStr(c, key, kIV)) << t.toStdString();
        }
    }
}

TEST(ScrambleStr, TrailerAndShortData)
{
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRST"); // 20 characters
    const QString s = ScrambleStr(QStringLiteral("x"), key);
    ASSERT_EQ(s.size(), 22);
    EXPECT_EQ(s.mid(20), QStringLiteral("4") + QChar(1));
    EXPECT_EQ(UnscrambleStr(s, key), QStringLiteral("x"));
    EXPECT_EQ(ScrambleStr(QString(), key), QString());
    EXPECT_EQ(ScrambleStr(QStringLiteral("x"), QString()), QString());
    EXPECT_EQ(UnscrambleStr(QString(), key), QString());
    // Longer data than key: one output character per Base64 character.
    const QString long1 = ScrambleStr(QString(100, u'a'), QStringLiteral("k"));
    // 100 bytes: 136 Base64 characters plus one CR LF.
    EXPECT_EQ(long1.size(), 138 + 4);
    EXPECT_TRUE(long1.endsWith(QStringLiteral("138") + QChar(3)));
}

TEST(ScrambleStr, RoundTripsOverTextsAndKeys)
{
    QString allCodes;
    for (int c = 1; c <= 255; ++c)
        allCodes += QChar(char16_t(c));
    QStringList keys = {QStringLiteral("k"),
                        QStringLiteral("abc"),
                        QStringLiteral("01234567890123456789"),
                        allCodes.left(64),
                        allCodes.mid(100, 64),
                        allCodes.right(64),
                        allCodes};
    const QStringList texts = {QStringLiteral("a"),       QStringLiteral("Hello, World!"),
                               QStringLiteral("äöüÄÖÜß"), QString::fromUtf8("\xF0\x9F\x98\x80 ok"),
                               QString(1000, u'z'),       QStringLiteral("line\r\nbreak\ttab")};
    for (const QString &k : keys)
        for (const QString &t : texts)
            EXPECT_EQ(UnscrambleStr(ScrambleStr(t, k), k), t) << k.size() << " " << t.size();
}

TEST(UnscrambleStr, InvalidTrailerFailsWithConversionError)
{
    const QString key = QStringLiteral("key");
    const QString cases[] = {
        QStringLiteral("abc"),             // last code 'c' = 99 digits
        QStringLiteral("abc") + QChar(0),  // no digits
        QStringLiteral("abcx") + QChar(1), // not a number
        QStringLiteral("ab99") + QChar(2), // count beyond the data
        QStringLiteral("ab+1") + QChar(2), // sign is not a digit
        QString(QChar(5)),                 // trailer longer than the text
    };
    for (const QString &c : cases)
        EXPECT_THROW(UnscrambleStr(c, key), EConvertError) << c.toStdString();
}

TEST(UnscrambleXorText, StagesOfStoredValues)
{
    const QString key = GetBuiltinKey();
    // XOR stage alone: a value XORed with the key plus its trailer.
    const QString value = QStringLiteral("secret");
    QString xored;
    for (qsizetype i = 0; i < value.size(); ++i)
        xored += QChar(char16_t(value[i].unicode() ^ key[i % key.size()].unicode()));
    const QString stored = xored + QStringLiteral("6") + QChar(1);
    EXPECT_EQ(UnscrambleXorText(stored, key), value);
    EXPECT_EQ(UnscrambleBase64Str(QString::fromLatin1(stored.toUtf8().toBase64()), key), value);

    // Bytes combined with the key from its second byte on.
    const QByteArray plain = QStringLiteral("päss").toUtf8();
    const QByteArray k = StringToAnsi(key);
    QByteArray combined = plain;
    for (qsizetype i = 0; i < combined.size(); ++i)
        combined[i] = char(combined[i] ^ k[(i + 1) % k.size()]);
    EXPECT_EQ(UnscrambleBytesStr(QString::fromLatin1(combined.toBase64()), key),
              QStringLiteral("päss"));
}

TEST(Base64Text, MatchesStandardEncodingAtEveryLength)
{
    QByteArray bytes;
    for (int n = 0; n <= 200; ++n) {
        const QString flat = QString::fromLatin1(bytes.toBase64());
        EXPECT_EQ(Base64Text(bytes, false), flat) << n;
        QString lines;
        for (qsizetype i = 0; i < flat.size(); i += 76)
            lines += (i > 0 ? QStringLiteral("\r\n") : QString()) + flat.mid(i, 76);
        EXPECT_EQ(Base64Text(bytes, true), lines) << n;
        bytes.append(char(n * 37 + 11));
    }
}
