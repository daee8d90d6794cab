#include "foundation/errors.h"
#include "foundation/text_addresses.h"
#include "foundation/text_filenames.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace bvx
{

TEST(TextFileNames, CleanFileName)
{
    EXPECT_EQ(CleanFileName(u"a:b\\c/d|e?f*g\"h>i<j"), u"a-b_c_d-efghij"_s);
    const QString longName = QString(50, u'x') + u"::"_s + QString(48, u'y');
    const QString clean = CleanFileName(longName);
    EXPECT_EQ(clean.size(), 65);
    EXPECT_EQ(clean, QString(50, u'x') + u"--"_s + QString(13, u'y'));
}

TEST(TextFileNames, ChangeFileNameExt)
{
    struct Case {
        const char16_t *path;
        const char16_t *name;
        const char16_t *ext;
        bool allowDrive;
        bool replaceName;
        const char16_t *result;
    } cases[] = {
        {u"/data/report.final.txt", u"x", u"qzp", false, false, u"/data/report.qzp"},
        {u"/data/report.QZP", u"x", u"qzp", false, false, u"/data/report.QZP"},
        {u"/data/report", u"x", u"qzp", false, false, u"/data/report.qzp"},
        {u"/data/", u"x", u"qzp", false, false, u"/data/x.qzp"},
        {u"/data/.txt", u"x", u"qzp", false, false, u"/data/x.qzp"},
        {u"C:\\data\\old.txt", u"new", u"qzp", false, true, u"C:\\data\\new.qzp"},
        {u"report.txt", u"x", u"qzp", true, false, u"report.txt"},
        {u"report.txt", u"x", u"qzp", false, false, u""},
        {u"C:", u"x", u"qzp", true, true, u"C:x"},
        {u"C:", u"x", u"qzp", true, false, u"C:"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangeFileNameExt(c.path, c.name, c.ext, c.allowDrive, c.replaceName),
                  QString::fromUtf16(c.result))
            << QString::fromUtf16(c.path).toStdString();

    try {
        ChangeFileNameExt(u"C:", u"x", u"qzp", false, false);
        FAIL() << "no exception";
    } catch (const EArgumentError &e) {
        EXPECT_EQ(e.Message(), u"Wrong file name!"_s);
    }
}

TEST(TextFileNames, ReadTextFileByByteOrderMark)
{
    struct Case {
        const char *file;
        QString text;
    } cases[] = {
        {"text/utf8_bom.txt", u"Grüße €"_s},
        {"text/utf16le_bom.txt", u"A€"_s},
        {"text/utf16be_bom.txt", u"A€"_s},
        {"text/cp1252.txt", u"Grüße €"_s},
        // Undecodable after its mark: every byte read as 8-bit text.
        {"text/utf8_bom_invalid.txt", u"\u00EF\u00BB\u00BFbad \u00FF\u00FE"_s},
        {"text/missing.txt", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadTextFileAutoEnc(test::FixturePath(QString::fromLatin1(c.file))), c.text)
            << c.file;
}

TEST(TextAddresses, WebAndMail)
{
    EXPECT_EQ(ExtractURLFileName(u"https://example.org/files/setup.exe"), u"setup.exe"_s);
    EXPECT_EQ(ExtractURLFileName(u"setup.exe"), u"setup.exe"_s);
    EXPECT_EQ(EnsureURLScheme(u"example.org"), u"http://example.org"_s);
    EXPECT_EQ(EnsureURLScheme(u"https://example.org"), u"https://example.org"_s);
    EXPECT_EQ(EnsureURLScheme(u"ftp://host"), u"ftp://host"_s);
    EXPECT_EQ(EnsureURLScheme(u"HTTP://host"), u"http://HTTP://host"_s);

    struct Case {
        const char16_t *text;
        bool web;
    } cases[] = {
        {u"www.a.de", false}, // 8 characters
        {u"www.ab.de", true},
        {u"  HTTPS://example.org ", true},
        {u"http://exa mple.org", false},
        {u"http://example.org\t/x", false},
        {u"example.org/path", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWebAddress(c.text), c.web) << QString::fromUtf16(c.text).toStdString();

    EXPECT_EQ(StrAfterAt(u"user@example.org"), u"example.org"_s);
    EXPECT_EQ(StrAfterAt(u"nobody"), u"nobody"_s);
    EXPECT_EQ(StrAfterBar(u"a|b|c"), u"b|c"_s);
}

TEST(TextAddresses, ConnectionPaths)
{
    QString rest;
    int num = -1;
    bool flag = false;
    ParseFlagIntPrefix(u"13|server:db", rest, num, flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(rest, u"server:db"_s);
    ParseFlagIntPrefix(u"0x|db", rest, num, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(rest, u"db"_s);
    flag = true;
    ParseFlagIntPrefix(u"|db", rest, num, flag);
    EXPECT_TRUE(flag); // untouched without a prefix
    EXPECT_EQ(num, 0);
    EXPECT_EQ(rest, u"|db"_s);

    QString path = u"server:C:\\db\\x.fdb"_s;
    QString host;
    TakeHostPart(path, host);
    EXPECT_EQ(host, u"server"_s);
    EXPECT_EQ(path, u"C:\\db\\x.fdb"_s);
    path = u"C:\\db\\x.fdb"_s;
    TakeHostPart(path, host);
    EXPECT_EQ(host, QString());
    EXPECT_EQ(path, u"C:\\db\\x.fdb"_s);

    EXPECT_TRUE(
        SameConnectionPath(u"11|SRV:C:\\data\\Phrases.mdf", u"01|srv:D:\\other\\phrases.ldf"));
    EXPECT_FALSE(SameConnectionPath(u"10|srv:C:\\a\\x.fdb", u"10|srv:C:\\b\\x.fdb"));
    EXPECT_TRUE(SameConnectionPath(u"10|SRV:C:\\A\\X.FDB", u"10|srv:c:\\a\\x.fdb"));
    EXPECT_FALSE(SameConnectionPath(u"10|srv:x", u"13|srv:x"));
    EXPECT_FALSE(SameConnectionPath(u"13|one:x", u"13|two:x"));
}

} // namespace bvx
