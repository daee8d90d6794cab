#include "foundation/system_versions.h"

#include "qstring_print.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;

TEST(SystemVersions, IntAndTextForms)
{
    const std::pair<int, QString> toText[] = {
        {13005010, "13.5.10"}, {16000103, "16.0.103"}, {16010100, "16.10.100"},
        {1000, "1.0"}, {100, "100"}, {0, ""}, {-5, ""},
    };
    for (const auto &[v, text] : toText)
        EXPECT_EQ(IntToVersion(v), text) << v;

    const std::pair<QString, int> toInt[] = {
        {"13.5.10", 13005010}, {"16.0.103", 16000103}, {"16.10.100", 16010100},
        {"1.0", 1000}, {"100", 100}, {"abc", 0}, {"", 0}, {"1.x", 0},
    };
    for (const auto &[text, v] : toInt)
        EXPECT_EQ(VersionToInt(3, text), v) << text.toStdString();
    // A beta build's number is its release's; the bare forms are unchanged.
    const std::pair<QString, int> release[] = {
        {"18.1.0 beta 2", 18001000}, {"18.1.0-beta", 18001000}, {"18.1.0beta3", 18001000},
        {"18.0.0", 18000000},        {" 16.0.103 ", 16000103},  {"18.2. beta", 18002},
        {"beta 18.1", 0},            {"", 0},
    };
    for (const auto &[text, v] : release)
        EXPECT_EQ(ReleaseVersionNumber(text), v) << text.toStdString();
    // Round trip for three-digit groups.
    for (int v : {16000008, 3001002, 12345678})
        EXPECT_EQ(VersionToInt(3, IntToVersion(v)), v);
}

TEST(SystemVersions, OwnBinaryCarriesItsVersion)
{
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetFileVersionStr(self), "18.0.0");
    EXPECT_EQ(GetFileDescription(self), "Brevantix");
    EXPECT_FALSE(GetFileCopyright(self).isEmpty());
    EXPECT_EQ(GetAppDisplayName(self), "Brevantix");
}

TEST(SystemVersions, ForeignFilesHaveNoVersion)
{
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/NOTEPAD.EXE";
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ not ours");
    file.close();
    EXPECT_EQ(GetFileVersionStr(f), "0.0.0");
    EXPECT_EQ(GetFileDescription(f), "");
    EXPECT_EQ(GetAppDisplayName(f), "Notepad");
    EXPECT_EQ(GetAppDisplayName("C:\\Tools\\WINWORD.EXE"), "Winword");
    EXPECT_EQ(GetFileVersionStr(tmp.path() + "/missing"), "0.0.0");
    EXPECT_EQ(CapitalizeFirst("word"), "Word");
    EXPECT_EQ(CapitalizeFirst("w"), "w");
    EXPECT_EQ(CapitalizeFirst(""), "");
}
