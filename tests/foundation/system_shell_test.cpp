#include "foundation/system_shell.h"

#include "qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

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

TEST(SystemShell, DeleteFolderStaysInsideItsTree)
{
    QTemporaryDir tmp;
    const QString tree = tmp.path() + "/tree", outside = tmp.path() + "/outside";
    QDir().mkpath(tree + "/sub");
    QDir().mkpath(outside);
    Touch(tree + "/sub/f");
    Touch(outside + "/keep");
    ASSERT_TRUE(QFile::link(outside, tree + "/link"));
    ASSERT_TRUE(QFile::link(outside, tmp.path() + "/folderlink"));

    DeleteFolder(tmp.path() + "/folderlink/");
    EXPECT_TRUE(QFile::exists(outside + "/keep"));

    DeleteFolder(tree + "/");
    EXPECT_FALSE(QFile::exists(tree));
    EXPECT_TRUE(QFile::exists(outside + "/keep"));

    // Refused outright; the home folder of this check is a scratch folder.
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = tmp.path() + "/home";
    QDir().mkpath(home);
    Touch(home + "/keep");
    setenv("HOME", QFile::encodeName(home).constData(), 1);
    for (const QString &bad : {QString(""), home, home + "/", QString("relative/folder")})
        DeleteFolder(bad);
    setenv("HOME", savedHome.constData(), 1);
    EXPECT_TRUE(QFile::exists(home + "/keep"));
    DeleteFolder(tmp.path() + "/missing");
}

TEST(SystemShell, RecycleMovesToTheTrash)
{
    QTemporaryDir tmp;
    // The trash of this test lives in its own data folder.
    setenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + "/data").constData(), 1);
    QDir().mkpath(tmp.path() + "/data");
    const QString f = tmp.path() + "/gone.txt";
    Touch(f);
    RecycleFile(f);
    EXPECT_FALSE(QFile::exists(f));
    RecycleFile(tmp.path() + "/missing");
    RecycleFile("");
}

TEST(SystemShell, ShortcutIsADesktopEntry)
{
    QTemporaryDir tmp;
    const QString link = tmp.path() + "/tool.desktop";
    ASSERT_TRUE(CreateShortcut("/opt/my tool/run", "-a \"two words\" $HOME", link));
    QFile f(link);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my tool/run\" \"-a\" \"two words\" \"\\$HOME\"\n"))
        << text.toStdString();
    EXPECT_FALSE(CreateShortcut("", "", link));
    EXPECT_FALSE(CreateShortcut("/bin/true", "", tmp.path() + "/no/such/dir/x.desktop"));
}

TEST(SystemShell, CloudFolders)
{
    QTemporaryDir tmp;
    const QString box = tmp.path() + "/My Box";
    QDir().mkpath(box);
    QDir().mkpath(tmp.path() + "/.dropbox");
    Touch(tmp.path() + "/.dropbox/host.db", "0123abcd\n" + box.toUtf8().toBase64() + "\n");
    const QString saved = RoamingAppDataFolder;
    RoamingAppDataFolder = tmp.path();
    EXPECT_EQ(GetDropboxFolder(), box);
    EXPECT_TRUE(IsInCloudFolder(box + "/phrases.qzp"));
    EXPECT_FALSE(IsInCloudFolder(tmp.path() + "/elsewhere"));
    Touch(tmp.path() + "/.dropbox/host.db", "0123abcd\n" + QByteArray("/no/such/folder").toBase64());
    EXPECT_EQ(GetDropboxFolder(), "");
    RoamingAppDataFolder = saved;
    EXPECT_EQ(GetSkyDriveFolder(), "");
}

TEST(SystemShell, DocumentProgramsAreThereWhenTheOfficeProgramIsFound)
{
    const QString saved = OfficeProgram();
    struct TCase {
        const char *Program;
        int Version;
    } cases[] = {{"/nonexistent/soffice", 0}, {"/bin/sh", 1}, {"no-such-office-program", 0}, {"sh", 1}};
    for (const TCase &c : cases) {
        OfficeProgram() = QString::fromLatin1(c.Program);
        EXPECT_EQ(GetWordVersion(), c.Version) << c.Program;
        EXPECT_EQ(WordVersionAtLeast(1), c.Version >= 1) << c.Program;
        EXPECT_EQ(OfficeProgramFound(), c.Version >= 1) << c.Program;
    }
    OfficeProgram() = saved;
    EXPECT_TRUE(IsExcelInstalled()) << "spreadsheets need no outside program";
}

TEST(SystemShell, RegistryOnlyAnswersAreNotThere)
{
    EXPECT_TRUE(AreBalloonTipsEnabled());
    EXPECT_FALSE(IsOutlookInstalled());
    EXPECT_EQ(GetDirectAccessDataFile(), "");
    EXPECT_EQ(GetGhostTyperMRU(true), "");
    QStringList found;
    EXPECT_FALSE(FindSecuritySuite(&found));
    EXPECT_TRUE(found.isEmpty());
}

TEST(SystemShell, TopParent)
{
    QWidget top;
    auto *mid = new QWidget(&top);
    auto *leaf = new QWidget(mid);
    EXPECT_EQ(GetTopParent(leaf), &top);
    EXPECT_EQ(GetTopParent(&top), &top);
    EXPECT_EQ(GetTopParent(nullptr), nullptr);
}
