#include "foundation/errors.h"
#include "foundation/rtf_blanks.h"
#include "foundation/text_chars.h"
#include "foundation/text_encoding.h"
#include "foundation/text_numbers.h"

#include <QBuffer>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

namespace
{

// Sets the default locale for one test and restores it.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(fOld); }

private:
    QLocale fOld;
};

} // namespace

TEST(TextEncoding, Base64BreaksLinesAndReadsThemBack)
{
    const QString text = QString(100, u'é') + u"€ end"_s;
    const QString encoded = Base64EncodeStr(text);
    const QStringList lines = encoded.split(u"\r\n"_s);
    ASSERT_GT(lines.size(), 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_FALSE(encoded.endsWith(u"\r\n"_s));
    EXPECT_EQ(Base64DecodeStr(encoded), text);
    EXPECT_EQ(Base64DecodeStr(QString(encoded).remove(u"\r\n"_s)), text);

    EXPECT_EQ(Base64DecodeToBytes("AAEC\r\n/w=="), QByteArray("\x00\x01\x02\xff", 4));

    QByteArray raw;
    for (int i = 0; i < 300; ++i)
        raw.append(char(i));
    QBuffer in(&raw), mid, out;
    in.open(QIODevice::ReadOnly);
    mid.open(QIODevice::ReadWrite);
    Base64EncodeStream(in, mid);
    EXPECT_TRUE(mid.data().contains("\r\n"));
    mid.seek(0);
    out.open(QIODevice::WriteOnly);
    Base64DecodeStream(mid, out);
    EXPECT_EQ(out.data(), raw);
}

TEST(TextEncoding, Utf8AndHex)
{
    EXPECT_EQ(Utf8EncodeStr(u"aé€"_s), u"a\u00C3\u00A9\u00E2\u201A\u00AC"_s);
    EXPECT_EQ(Utf8EncodeStr(QString()), QString());

    EXPECT_EQ(HexToUtf16BEText(u"00410042"), QByteArray("AB"));
    EXPECT_EQ(HexToUtf16BEText(u"20AC00E9"), QByteArray("\x80\xe9"));
    EXPECT_EQ(HexToUtf16BEText(u"0041F"), QByteArray("A"));     // odd digit: a lone byte
    EXPECT_EQ(HexToUtf16BEText(u"04140041"), QByteArray("?A")); // outside the code page
    EXPECT_THROW(HexToUtf16BEText(u"a"), EConvertError);
    EXPECT_THROW(HexToUtf16BEText(u"g"), EConvertError);
    EXPECT_THROW(HexToUtf16BEText(u"00 1"), EConvertError);

    EXPECT_TRUE(IsHexStr(u"00aF"));
    EXPECT_TRUE(IsHexStr(u""));
    EXPECT_FALSE(IsHexStr(u"00g1"));
    EXPECT_TRUE(IsHexStr(u"00g1", 2));
    EXPECT_FALSE(IsHexStr(u"00g1", 9));

    EXPECT_TRUE(IsBase64Block("QUJD"));
    EXPECT_TRUE(IsBase64Block(QByteArray("QU\r\nJD==", 8)));
    EXPECT_FALSE(IsBase64Block("QUJ"));
    EXPECT_FALSE(IsBase64Block(""));
    EXPECT_FALSE(IsBase64Block("QU-D"));

    EXPECT_EQ(EncodeSpacesForURL(u"a b  c"), u"a%20b%20%20c"_s);

    const QString guid = NewGUIDString();
    EXPECT_TRUE(
        QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
            .match(guid)
            .hasMatch())
        << guid.toStdString();
    EXPECT_NE(guid, NewGUIDString());
}

TEST(TextNumbers, ByteSizes)
{
    LocaleScope c(QLocale::c());
    struct Case {
        qint64 n;
        const char16_t *text;
    } cases[] = {
        {-5, u"-5 B"},
        {0, u"0 B"},
        {1023, u"1023 B"},
        {1024, u"1 KB"},
        {524287, u"512 KB"},
        {524288, u"0.50 MB"},
        {536870911, u"512.00 MB"},
        {536870912, u"0.50 GB"},
        {549755813887LL, u"512.00 GB"},
        {549755813888LL, u"0.50 TB"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(FormatByteSize(k.n), QString::fromUtf16(k.text)) << k.n;

    LocaleScope de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatByteSize(524288), u"0,50 MB"_s);
}

TEST(TextNumbers, FloatTexts)
{
    LocaleScope c(QLocale::c());
    EXPECT_EQ(FloatToStrDec(2, 3.14159), u"3.14"_s);
    EXPECT_EQ(FloatToStrDec(2, 42.0), u"42"_s);
    EXPECT_EQ(FloatToStrDec(0, -7.0), u"-7"_s);

    struct Case {
        double x;
        const char16_t *text;
    } cases[] = {
        {0.0, u"0"},         {1.5, u"1,5"},           {-2.25, u"-2,25"},
        {0.1 + 0.2, u"0,3"}, {100.0, u"100"},         {123456789012345.0, u"123456789012345"},
        {1e15, u"1E15"},     {1.5e20, u"1,5E20"},     {0.00001, u"0,00001"},
        {0.000001, u"1E-6"}, {-1.25e-7, u"-1,25E-7"}, {2.0 / 3.0, u"0,666666666666667"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(FloatToStrSep(u',', k.x), QString::fromUtf16(k.text)) << k.x;
    EXPECT_EQ(FloatToStrSep(u'.', 1.5), u"1.5"_s);
}

TEST(TextNumbers, ReadingWithEitherSeparator)
{
    {
        LocaleScope c(QLocale::c());
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1.5"), 1.5);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1,5"), 1.5);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u" -2.5e3 "), -2500.0);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"+7"), 7.0);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1,000.5"), 0.0); // no group separators
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"abc"), 0.0);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u""), 0.0);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1e"), 0.0);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"inf"), 0.0);
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(u"x", -1.0), -1.0);
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(u"2,75", -1.0), 2.75);
    }
    LocaleScope de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1.5"), 1.5);
}

TEST(TextNumbers, ProgramNumberFormat)
{
    LocaleScope c(QLocale::c());
    {
        const TNumberFormatSaver saved;
        SetProgramNumberFormat({u'\u00B7', u' '});
        EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, u'\u00B7');
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1\u00B75"), 1.5);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1.5"), 1.5); // "." when the mark is not "."
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1,5"), 0.0);
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(u"1,5", -1.0), -1.0);
        SetProgramNumberFormat({u',', u'.'});
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1,5"), 1.5);
        EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1.5"), 1.5);
    }
    // Put back, the format follows the locale again.
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, u'.');
    EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, u',');
    LocaleScope de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, u',');
    EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, u'.');
    EXPECT_DOUBLE_EQ(StrToFloatSwapSep(u"1\u00B75"), 0.0);
}

TEST(TextNumbers, ConversionsAgreeAcrossThreads)
{
    LocaleScope c(QLocale::c());
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            const QChar sep = (t % 2) ? QLatin1Char(',') : QLatin1Char('.');
            for (int i = 0; i < 2000; ++i) {
                const double x = i + 0.25;
                const QString s = FloatToStrSep(sep, x);
                if (s != QString::number(i) + sep + u"25"_s || StrToFloatAnySep(s, -1) != x)
                    ++wrong[t];
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(TextChars, ClassesAndWords)
{
    EXPECT_EQ(UpperFirstChar(u"élan", true), u"Élan"_s);
    EXPECT_EQ(UpperFirstChar(u"élan", false), u"élan"_s);
    EXPECT_EQ(UpperFirstChar(u"", true), QString());
    EXPECT_EQ(UpperFirstChar(u"ßx", true), u"ßx"_s);
    EXPECT_EQ(UpperFirstChar(u"\U00010428x", true), u"\U00010400x"_s); // outside the BMP
    EXPECT_TRUE(HasUpperCaseChar(u"abcÄ"));
    EXPECT_FALSE(HasUpperCaseChar(u"abc1!"));
    EXPECT_TRUE(HasAsciiLetter(u"12a"));
    EXPECT_FALSE(HasAsciiLetter(u"12ä"));
    EXPECT_EQ(TrimToLetters(u"  (Hello, wörld!) "), u"Hello, wörld"_s);
    EXPECT_EQ(TrimToLetters(u"123"), QString());
    EXPECT_EQ(TrimLeadingNonAlnum(u"--3 items"), u"3 items"_s);
    EXPECT_EQ(TrimLeadingNonAlnum(u"--"), QString());

    for (QChar c : u"0123456789~`!@#$%^&*()-_=+{}[];:\"'<>,.?/|\\¤°§ç¨£ß\r\n"_s)
        EXPECT_TRUE(IsDelimiterChar(c)) << int(c.unicode());
    for (QChar c : u"aZ \tÄé€"_s)
        EXPECT_FALSE(IsDelimiterChar(c)) << int(c.unicode());

    EXPECT_EQ(CountWords(u"one two  three", u" "), 3);
    EXPECT_EQ(CountWords(u"  one ", u" "), 1);
    EXPECT_EQ(CountWords(u",,,", u","), 1);
    EXPECT_EQ(CountWords(u"   ", u" "), 0);
    EXPECT_EQ(CountWords(u"\t \t", u" "), 1); // the tab is a word character here
    EXPECT_EQ(CountWords(u"a,b;c", u",;"), 3);
    EXPECT_EQ(CountOtherChars(u"a-b-c", u'-'), 3);

    EXPECT_EQ(CharBefore(u"abc", 2), u"a"_s);
    EXPECT_EQ(CharBefore(u"abc", 1), QString(QChar(0)));
    EXPECT_EQ(CharBefore(u"abc", 9), QString(QChar(0)));
    EXPECT_EQ(CharAt(u"abc", 0), u"a"_s);
    EXPECT_EQ(CharAt(u"abc", 3), QString(QChar(0)));
    EXPECT_EQ(CharAt(u"abc", -1), QString(QChar(0)));
}

TEST(TextChars, AsciiClassesTakeNoOtherCharacter)
{
    struct Case {
        const char *Name;
        bool (*Test)(QChar);
        QString Members;
    } cases[] = {
        {"digit", IsAsciiDigit, u"0123456789"_s},
        {"letter", IsAsciiLetter, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s},
        {"lower hex", IsAsciiLowerHex, u"0123456789abcdef"_s},
        {"hex", IsAsciiHexDigit, u"0123456789ABCDEFabcdef"_s},
    };
    for (const Case &c : cases) {
        QString found;
        for (int u = 0; u <= 0xFFFF; ++u)
            if (c.Test(QChar(char16_t(u))))
                found += QChar(char16_t(u));
        EXPECT_EQ(found, c.Members) << c.Name; // not U+0660 or fullwidth forms, say
    }
}

TEST(TextChars, Edits)
{
    EXPECT_EQ(PadForAmpersands(u"&File &&"), u"&File &&      "_s);
    EXPECT_EQ(ReplaceControlChars(u"\t a\tb\r\nc \n"), u"a b  c"_s);
    EXPECT_EQ(RemoveChars(u"a-b_c", u"-_"), u"abc"_s);
    EXPECT_EQ(StripChars(u"a-b_c", u"-"), u"ab_c"_s);
    EXPECT_EQ(CollapseChars(u"a  b\t \tc", u" \t", u' '), u"a b c"_s);
    EXPECT_EQ(CollapseChars(u"--a--b", u"-", u'_'), u"-a_b"_s); // first character kept
    EXPECT_EQ(CollapseChars(u"a_-b", u"-", u'_'), u"a_b"_s);
    EXPECT_EQ(TrimTrailingRepeats(u"Hi!!!", u"!?"), u"Hi!"_s);
    EXPECT_EQ(TrimTrailingRepeats(u"Hi!?", u"!?"), u"Hi!?"_s);
    EXPECT_EQ(TrimTrailingRepeats(u"!!", u"!"), u"!"_s);
    EXPECT_EQ(TrimRtfLastPar(u"{\\rtf1 x\\par}"), u"{\\rtf1 x}"_s);
    EXPECT_EQ(TrimRtfLastPar(u"\\par}"), u"}"_s);
    EXPECT_EQ(TrimRtfLastPar(u"x}"), u"x}"_s);
}

TEST(TextChars, LineBreaksBecomeCrLf)
{
    const struct {
        QString In, Out;
    } cases[] = {
        {u"a\nb\rc\r\nd"_s, u"a\r\nb\r\nc\r\nd"_s}, // lone LF, lone CR, a pair
        {u"\n\r"_s, u"\r\n\r\n"_s},
        {u"\r\r\n\n"_s, u"\r\n\r\n\r\n"_s},
        {u"\r"_s, u"\r\n"_s},
        {u"x\r\n"_s, u"x\r\n"_s},
        {u"plain"_s, u"plain"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        QString t = c.In;
        NormalizeLineBreaks(t);
        EXPECT_EQ(t, c.Out) << c.In.toStdString();
        NormalizeLineBreaks(t);
        EXPECT_EQ(t, c.Out) << "again: " << c.In.toStdString();
    }
}

} // namespace bvx
