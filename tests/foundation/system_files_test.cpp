#include "foundation/errors.h"
#include "foundation/system_files.h"

#include "qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

using namespace bvx;

namespace {

void Touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(SystemPaths, JoinPathKeepsTheInputSeparator)
{
    const std::tuple<QString, QString, QString> cases[] = {
        {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"C:\\a", "b", "C:\\a\\b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"/home/u", "b", "/home/u/b"},
        {"/home/u/", "/b", "/home/u/b"},
        {"/", "etc", "/etc"},
    };
    for (const auto &[a, b, want] : cases)
        EXPECT_EQ(JoinPath(a, b), want) << a.toStdString() << " + " << b.toStdString();
}

TEST(SystemPaths, PathShapes)
{
    EXPECT_EQ(ExtractParentPath("X:\\Apps\\Tool\\App\\Tool\\"), "X:\\Apps\\Tool");
    EXPECT_EQ(ExtractParentPath("/opt/pkg/app/bin/"), "/opt/pkg");
    EXPECT_EQ(ExtractParentPath("C:\\a\\"), "C:");
    EXPECT_EQ(ExtractParentPath("C:\\a"), "C:\\a");

    EXPECT_TRUE(HasShortExt("a.txt"));
    EXPECT_FALSE(HasShortExt("a.tx"));
    EXPECT_FALSE(HasShortExt("archive.html"));
    EXPECT_FALSE(HasShortExt(".txt"));

    for (const char *full : {"C:\\x", "\\\\srv\\share", "a/b", "/etc"})
        EXPECT_TRUE(IsFullPath(full)) << full;
    for (const char *rel : {"x\\y", "C:x", "1:\\x", ""})
        EXPECT_FALSE(IsFullPath(rel)) << rel;

    EXPECT_EQ(GetLongPath("C:\\PROGRA~1"), "C:\\PROGRA~1");
    EXPECT_EQ(ReplaceSetChars("a:b/c"), "a_b_c");
    EXPECT_EQ(ReplaceSetChars("\"*<>?\\|x"), "_______x");
}

TEST(SystemPaths, EnvironmentExpansion)
{
    setenv("BVX_T_A", "alpha", 1);
    unsetenv("BVX_T_MISSING");
    EXPECT_EQ(GetEnvVariable("BVX_T_A"), "alpha");
    EXPECT_EQ(GetEnvVariable("BVX_T_MISSING"), "");
    EXPECT_EQ(ExpandEnvVars("%BVX_T_A%\\x"), "alpha\\x");
    EXPECT_EQ(ExpandEnvVars("$BVX_T_A/x ${BVX_T_A}y"), "alpha/x alphay");
    EXPECT_EQ(ExpandEnvVars("%BVX_T_MISSING%/$BVX_T_MISSING"), "%BVX_T_MISSING%/$BVX_T_MISSING");
    EXPECT_EQ(ExpandEnvVars("100% sure"), "100% sure");
}

TEST(SystemPaths, NumbersAndHours)
{
    EXPECT_EQ(PercentOf(5, 0), 0);
    EXPECT_EQ(PercentOf(150, 100), 100);
    EXPECT_EQ(PercentOf(-5, 100), 0);
    EXPECT_EQ(PercentOf(1, 3), 33);
    const QDate saturday(2024, 6, 8), monday(2024, 6, 10);
    EXPECT_FALSE(IsOfficeHoursAt(QDateTime(saturday, QTime(10, 0))));
    EXPECT_FALSE(IsOfficeHoursAt(QDateTime(monday, QTime(19, 0))));
    EXPECT_FALSE(IsOfficeHoursAt(QDateTime(monday, QTime(6, 59))));
    EXPECT_TRUE(IsOfficeHoursAt(QDateTime(monday, QTime(7, 0))));
    EXPECT_TRUE(IsOfficeHoursAt(QDateTime(monday, QTime(18, 59))));
}

TEST(SystemPaths, LanguageOfMessageLocale)
{
    const QByteArray saved = qgetenv("LC_ALL");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetLocaleDefaultLanguage(), 0x0407);
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(GetLocaleDefaultLanguage(), 9);
    if (saved.isNull())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.constData(), 1);
}

TEST(SystemFiles, FolderListingAndMasks)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Touch(d + "/b.TXT");
    Touch(d + "/a.txt");
    Touch(d + "/c.log");
    QDir(d).mkdir("sub.txt");

    QStringList list;
    EXPECT_TRUE(ListFolderFiles(d, "*.txt", list));
    EXPECT_EQ(list, QStringList({d + "/a.txt", d + "/b.TXT"}));
    EXPECT_TRUE(ListFolderFiles(d, "", list));
    EXPECT_EQ(list.size(), 3);
    EXPECT_FALSE(ListFolderFiles(d, "*.zip", list));
    EXPECT_TRUE(list.isEmpty());

    EXPECT_EQ(FindFirstFileName(d, "*.log"), d + "/c.log");
    EXPECT_EQ(FindFirstFileName(d + "/", "*.zip"), "");
    EXPECT_EQ(FindFirstFileName("", "*.*"), "");

    EXPECT_FALSE(IsFolderEmpty(d, "log", false));
    EXPECT_TRUE(IsFolderEmpty(d, "zip", false));
    QDir(d).mkdir("only");
    QDir(d).mkdir("only/x.dat");
    EXPECT_TRUE(IsFolderEmpty(d + "/only", "dat", false));
    EXPECT_FALSE(IsFolderEmpty(d + "/only", "dat", true));

    EXPECT_EQ(DeleteFilesIn(d, {"a.txt", "missing.txt", "c.log"}), 2);
    EXPECT_FALSE(QFile::exists(d + "/a.txt"));
    EXPECT_TRUE(QFile::exists(d + "/b.TXT"));
}

TEST(SystemFiles, ForceDirsAndErrors)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(ForceDirs(""));
    EXPECT_TRUE(ForceDirs(tmp.path() + "/x/y/z"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/x/y/z").isDir());
    Touch(tmp.path() + "/file");
    try {
        ForceDirs(tmp.path() + "/file/sub");
        FAIL() << "no error for a folder below a file";
    } catch (const EQozFileError &e) {
        EXPECT_TRUE(e.Message().endsWith("\r" + tmp.path() + "/file/sub"));
    }
}

TEST(SystemFiles, ZipSignatureSizeAndTimes)
{
    QTemporaryDir tmp;
    const QString zip = tmp.path() + "/a.zip", txt = tmp.path() + "/a.txt";
    Touch(zip, QByteArray("PK\x03\x04", 4));
    Touch(txt, "hello\nPK");
    EXPECT_TRUE(IsZipFile(zip));
    EXPECT_FALSE(IsZipFile(txt));
    EXPECT_THROW(IsZipFile(tmp.path() + "/missing"), EQozFileError);

    // A sparse file shows sizes beyond 32 bits without using the disk.
    const QString big = tmp.path() + "/big";
    const int fd = ::open(QFile::encodeName(big).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5368709120LL), 0);
    ::close(fd);
    EXPECT_EQ(GetFileSize64(big), 5368709120LL);
    EXPECT_EQ(GetFileSize64(tmp.path() + "/missing"), 0);

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    const QDateTime written = GetFileTimeUTC(txt, 1);
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentDateTimeUtc().addSecs(5));
    EXPECT_LE(GetFileTimeUTC(txt, 0), written.addSecs(1));
    EXPECT_EQ(GetFileTimeLocal(txt, 1).toUTC(), written);
    // Missing files and unknown kinds give the current time.
    EXPECT_GE(GetFileTimeUTC(tmp.path() + "/missing", 1), before);
    EXPECT_GE(GetFileTimeUTC(txt, 2), before);
}

TEST(SystemFiles, MasksAreCaseInsensitive)
{
    EXPECT_TRUE(MatchesFileMask("A.TXT", "*.txt"));
    EXPECT_TRUE(MatchesFileMask("noext", "*.*"));
    EXPECT_TRUE(MatchesFileMask("ab1.txt", "ab?.txt"));
    EXPECT_FALSE(MatchesFileMask("a.txt.bak", "*.txt"));
}
