// Migration packages: a package written from one set of data folders
// restores into another, phrase files placed by where they were; packages
// made here as another computer writes them (Windows paths, names with
// blanks) restore into this computer's folders; too new, damaged or
// dangerous packages write nothing.
#include "datatools/migration_package.h"

#include "foundation/codepage.h"
#include "foundation/xml_config_file.h"
#include "phrasefiles/qzp_archive.h"
#include "platform/archive/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

bool WriteBytes(const QString &Path, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

QByteArray ReadBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file listing phrase files (kind, sql value, sync path) and a
// backup folder.
QByteArray ConfigXml(const QList<std::pair<QString, QString>> &Files, const QString &Backup,
                     const QString &SyncPath = {})
{
    QString x = QStringLiteral("<xml>\r<qozconfig>\r<PhraseFile>\r<BackupPath>") + Backup.toHtmlEscaped() +
                QStringLiteral("</BackupPath>\r<Data>\r<phrases>\r");
    for (const auto &[kind, sql] : Files) {
        x += u'<' + kind + QStringLiteral("><sql>") + sql.toHtmlEscaped() + QStringLiteral("</sql>");
        if (!SyncPath.isEmpty() && kind == QLatin1String("file"))
            x += QStringLiteral("<syncpath>") + SyncPath.toHtmlEscaped() + QStringLiteral("</syncpath>");
        x += QStringLiteral("</") + kind + QStringLiteral(">\r");
    }
    x += QStringLiteral("</phrases>\r</Data>\r</PhraseFile>\r</qozconfig>\r</xml>");
    return x.toUtf8();
}

QStringList SqlValues(const QString &Config)
{
    TXMLConfigFile xml(Config, QStringLiteral("utf-8"), QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
    QStringList out;
    for (QDomElement e = xml.FindNode(QStringLiteral("qozconfig/PhraseFile/Data/phrases")).firstChildElement();
         !e.isNull(); e = e.nextSiblingElement())
        out << e.firstChildElement(QStringLiteral("sql")).text();
    return out;
}

QStringList FilesBelow(const QString &Folder)
{
    QStringList out;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(Folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Info text as the writing computer puts it: Windows-1252, lines split by CR.
QByteArray InfoTxt(int MinVersion, const QString &Local, const QString &Common, const QString &Docs)
{
    return StringToAnsi(QStringList{QStringLiteral("Version=16005001"), QStringLiteral("MinVersion=%1").arg(MinVersion),
                                    QStringLiteral("LocalAppData=") + Local, QStringLiteral("CommonAppData=") + Common,
                                    QStringLiteral("UserMyDocs=") + Docs}
                            .join(u'\r'));
}

bool WritePackage(const QString &Path, const std::vector<std::pair<QString, QByteArray>> &Entries)
{
    TZipWriter w;
    for (const auto &[name, data] : Entries)
        w.Add(name, data, QzpArchivePassword());
    return WriteBytes(Path, w.Save({}));
}

class MigrationPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fHere.LocalAppData = fDir.filePath(QStringLiteral("new/data/"));
        fHere.CommonAppData = fDir.filePath(QStringLiteral("new/common/"));
        fHere.UserMyDocs = fDir.filePath(QStringLiteral("new/docs/"));
        fHooks.AskPhraseFilePath = [this](const QString &Name) {
            fAsked << Name;
            return fAnswer;
        };
        fHooks.AskBackupFolder = [this] {
            fAsked << QStringLiteral("backup");
            return QString();
        };
    }
    QTemporaryDir fDir;
    TMigrationFolders fHere;
    TMigrationHooks fHooks;
    QStringList fAsked;
    QString fAnswer;
};

// Written from one computer's folders and restored into another's: the
// settings and learned words land in the user data folder; of two phrase
// files of one name, the one from the old user data folder goes into the
// new one and the other, whose folder is unknown here (the user cancels
// the question), into a folder-key sub-folder of it; the settings name the
// new places.
TEST_F(MigrationPackage, APackageWrittenHereRestoresIntoAnotherComputersFolders)
{
    const QString oldLocal = fDir.filePath(QStringLiteral("old/data/"));
    const QString oldDocs = fDir.filePath(QStringLiteral("old/docs/"));
    const QString first = oldLocal + QStringLiteral("phrases.qozdb");
    const QString second = fDir.filePath(QStringLiteral("old/elsewhere/phrases.qozdb"));
    ASSERT_TRUE(WriteBytes(first, "first database"));
    ASSERT_TRUE(WriteBytes(second, "second database"));
    ASSERT_TRUE(WriteBytes(oldLocal + QStringLiteral("config.xml"),
                           ConfigXml({{QStringLiteral("file"), QStringLiteral("12|") + first},
                                      {QStringLiteral("file"), QStringLiteral("12|") + second}},
                                     oldLocal + QStringLiteral("backups/"))));
    ASSERT_TRUE(WriteBytes(oldLocal + QStringLiteral("learned.dat"), "words"));
    TMigrationSource src;
    src.Folders = {oldLocal, oldLocal, oldDocs};
    src.Version = 16005001;
    src.ConfigFile = oldLocal + QStringLiteral("config.xml");
    src.LearnedWordsFile = oldLocal + QStringLiteral("learned.dat");
    src.UpdatesFile = oldLocal + QStringLiteral("updates.xml"); // missing: left out
    src.PhraseFiles = {first, second};
    const QString package = fDir.filePath(QStringLiteral("move.qozmigration"));
    QString error;
    ASSERT_TRUE(WriteMigrationPackage(package, src, error)) << error.toStdString();

    // The entries as another computer reads them.
    TZipReader reader(ReadBytes(package));
    QStringList names;
    for (const TZipEntryInfo &e : reader.Entries()) {
        names << e.Name;
        EXPECT_TRUE(e.Encrypted) << e.Name.toStdString();
    }
    names.sort();
    const QString key1 = MigrationFolderKey(oldLocal), key2 = MigrationFolderKey(StoredFolderOf(second));
    QStringList expected{QStringLiteral("LocalAppData\\config.xml"), QStringLiteral("LocalAppData\\learned.dat"),
                                  QStringLiteral("PhraseFiles\\") + key1 + QStringLiteral("\\phrases.qozdb"),
                                  QStringLiteral("PhraseFiles\\") + key2 + QStringLiteral("\\phrases.qozdb"),
                                  QStringLiteral("info.txt")};
    expected.sort();
    EXPECT_EQ(names.join(u'|').toStdString(), expected.join(u'|').toStdString());
    const QStringList info = AnsiToString(reader.Extract(QStringLiteral("info.txt"), QzpArchivePassword())).split(u'\r');
    EXPECT_EQ(info.value(1), QStringLiteral("MinVersion=16002000"));
    EXPECT_EQ(info.value(2), QStringLiteral("LocalAppData=") + oldLocal);

    // The old computer's folders are gone.
    QDir(fDir.filePath(QStringLiteral("old"))).removeRecursively();
    const TMigrationResult r = RestoreMigrationPackage(package, fHere, fHooks);
    ASSERT_TRUE(r.Restored) << r.Error.toStdString();
    EXPECT_EQ(fAsked, (QStringList{QStringLiteral("phrases.qozdb"), QStringLiteral("backup")}));
    EXPECT_EQ(ReadBytes(fHere.LocalAppData + QStringLiteral("phrases.qozdb")), QByteArray("first database"));
    EXPECT_EQ(ReadBytes(fHere.LocalAppData + key2 + QStringLiteral("/phrases.qozdb")), QByteArray("second database"));
    EXPECT_EQ(ReadBytes(fHere.LocalAppData + QStringLiteral("learned.dat")), QByteArray("words"));
    EXPECT_EQ(SqlValues(r.ConfigFile),
              (QStringList{QStringLiteral("12|") + fHere.LocalAppData + QStringLiteral("phrases.qozdb"),
                           QStringLiteral("12|") + fHere.LocalAppData + key2 + QStringLiteral("/phrases.qozdb")}));
    TXMLConfigFile xml(r.ConfigFile, QStringLiteral("utf-8"), {});
    EXPECT_EQ(xml.ReadString(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"), {}), fHere.LocalAppData);
}

// A package from a Windows computer: folders with blanks read whole, stored
// folders matched without regard to case or the kind of slash, files of the
// old user data and documents folders mapped to this computer's, the
// special files into the user data folder, an entry whose file is not in
// the package left as it is, the old backup folder mapped to the user data
// folder.
TEST_F(MigrationPackage, APackageFromWindowsPathsRestoresIntoThisComputersFolders)
{
    const QString local = QStringLiteral("C:\\Users\\Ann Lee\\AppData\\Roaming\\Brevantix\\");
    const QString docs = QStringLiteral("C:\\Users\\Ann Lee\\Documents\\Brevantix\\");
    const QString present = fDir.filePath(QStringLiteral("present.qozdb"));
    ASSERT_TRUE(WriteBytes(present, "here already"));
    const QByteArray config =
        ConfigXml({{QStringLiteral("file"), QStringLiteral("12|") + local + QStringLiteral("phrases.qozdb")},
                   {QStringLiteral("file"), QStringLiteral("12|c:/users/ann lee/documents/brevantix/work.qozdb")},
                   {QStringLiteral("file"), QStringLiteral("12|") + present},
                   {QStringLiteral("file"), QString()},
                   {QStringLiteral("lastused"), QStringLiteral("12|") + local + QStringLiteral("lastused.qozdb")}},
                  local + QStringLiteral("Backup\\"));
    const QString package = fDir.filePath(QStringLiteral("windows.qozmigration"));
    ASSERT_TRUE(WritePackage(
        package,
        {{QStringLiteral("info.txt"), InfoTxt(16002000, local, QStringLiteral("C:\\ProgramData\\Brevantix\\"), docs)},
         {QStringLiteral("LocalAppData\\config.xml"), config},
         {QStringLiteral("PhraseFiles\\") + MigrationFolderKey(local) + QStringLiteral("\\phrases.qozdb"), "main"},
         {QStringLiteral("PhraseFiles\\") + MigrationFolderKey(local) + QStringLiteral("\\lastused.qozdb"), "last"},
         {QStringLiteral("PhraseFiles\\") + MigrationFolderKey(QStringLiteral("c:/users/ann lee/documents/brevantix/")) +
              QStringLiteral("\\work.qozdb"),
          "work"}}));
    const TMigrationResult r = RestoreMigrationPackage(package, fHere, fHooks);
    ASSERT_TRUE(r.Restored) << r.Error.toStdString();
    EXPECT_TRUE(fAsked.isEmpty()) << fAsked.join(u',').toStdString();
    EXPECT_EQ(r.ConfigFile, fHere.LocalAppData + QStringLiteral("config.xml"));
    EXPECT_EQ(SqlValues(r.ConfigFile),
              (QStringList{QStringLiteral("12|") + fHere.LocalAppData + QStringLiteral("phrases.qozdb"),
                           QStringLiteral("12|") + fHere.UserMyDocs + QStringLiteral("work.qozdb"),
                           QStringLiteral("12|") + present, QString(),
                           QStringLiteral("12|") + fHere.LocalAppData + QStringLiteral("lastused.qozdb")}));
    EXPECT_EQ(ReadBytes(fHere.LocalAppData + QStringLiteral("phrases.qozdb")), QByteArray("main"));
    EXPECT_EQ(ReadBytes(fHere.UserMyDocs + QStringLiteral("work.qozdb")), QByteArray("work"));
    EXPECT_EQ(ReadBytes(fHere.LocalAppData + QStringLiteral("lastused.qozdb")), QByteArray("last"));
    EXPECT_EQ(ReadBytes(present), QByteArray("here already"));
    TXMLConfigFile xml(r.ConfigFile, QStringLiteral("utf-8"), {});
    EXPECT_EQ(xml.ReadString(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"), {}), fHere.LocalAppData);
}

// A file whose old folder exists here goes back there without a question.
TEST_F(MigrationPackage, AFileWhoseFolderExistsHereGoesThereWithoutAQuestion)
{
    const QString folder = fDir.filePath(QStringLiteral("shared/"));
    QDir().mkpath(folder);
    const QString package = fDir.filePath(QStringLiteral("same.qozmigration"));
    ASSERT_TRUE(WritePackage(
        package, {{QStringLiteral("info.txt"), InfoTxt(16002000, QStringLiteral("C:\\x\\"), QStringLiteral("C:\\y\\"),
                                                       QStringLiteral("C:\\z\\"))},
                  {QStringLiteral("LocalAppData\\config.xml"),
                   ConfigXml({{QStringLiteral("file"), QStringLiteral("12|") + folder + QStringLiteral("team.qozdb")}},
                             folder)},
                  {QStringLiteral("PhraseFiles\\") + MigrationFolderKey(folder) + QStringLiteral("\\team.qozdb"),
                   "team"}}));
    const TMigrationResult r = RestoreMigrationPackage(package, fHere, fHooks);
    ASSERT_TRUE(r.Restored) << r.Error.toStdString();
    EXPECT_TRUE(fAsked.isEmpty());
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("team.qozdb")), QByteArray("team"));
    EXPECT_EQ(SqlValues(r.ConfigFile), QStringList{QStringLiteral("12|") + folder + QStringLiteral("team.qozdb")});
}

// Packages that restore nothing: too new (refused before anything is
// extracted), not an archive, an entry climbing out with "..", an entry
// far larger than it is packed, a package without settings.
TEST_F(MigrationPackage, BadPackagesWriteNothing)
{
    const QByteArray info = InfoTxt(16002000, QStringLiteral("C:\\a\\"), QStringLiteral("C:\\b\\"), QStringLiteral("C:\\c\\"));
    const QByteArray config = ConfigXml({}, QString());
    const struct {
        const char *Name;
        std::vector<std::pair<QString, QByteArray>> Entries;
        QByteArray Raw; // instead of entries
        bool TooNew;
        const char *Says;
    } cases[] = {
        {"newer.qozmigration",
         {{QStringLiteral("info.txt"), InfoTxt(16002001, QStringLiteral("C:\\a\\"), {}, {})},
          {QStringLiteral("LocalAppData\\config.xml"), config}},
         {}, true, ""},
        {"damaged.qozmigration", {}, QByteArray("PK\x03\x04 not really a zip file at all"), false, "damaged"},
        {"climbing.qozmigration",
         {{QStringLiteral("info.txt"), info},
          {QStringLiteral("LocalAppData\\config.xml"), config},
          {QStringLiteral("LocalAppData\\..\\..\\evil.sh"), "boom"}},
         {}, false, "climbing"},
        {"bomb.qozmigration",
         {{QStringLiteral("info.txt"), info},
          {QStringLiteral("LocalAppData\\config.xml"), config},
          {QStringLiteral("LocalAppData\\zeros.bin"), QByteArray(8 << 20, '\0')}},
         {}, false, "bomb"},
        {"nosettings.qozmigration", {{QStringLiteral("info.txt"), info}}, {}, false, "Configuration file not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString package = fDir.filePath(QLatin1String(c.Name));
        if (c.Raw.isEmpty())
            ASSERT_TRUE(WritePackage(package, c.Entries));
        else
            ASSERT_TRUE(WriteBytes(package, c.Raw));
        const TMigrationResult r = RestoreMigrationPackage(package, fHere, fHooks);
        EXPECT_FALSE(r.Restored);
        EXPECT_EQ(r.TooNew, c.TooNew);
        if (c.TooNew)
            EXPECT_EQ(r.MinVersion, 16002001);
        else
            EXPECT_TRUE(r.Error.contains(QLatin1String(c.Says))) << r.Error.toStdString();
        EXPECT_TRUE(FilesBelow(fDir.filePath(QStringLiteral("new"))).isEmpty())
            << FilesBelow(fDir.filePath(QStringLiteral("new"))).join(u',').toStdString();
        EXPECT_FALSE(QFileInfo::exists(fDir.filePath(QStringLiteral("evil.sh"))));
    }
}

// Folder keys are the MD5 of the stored folder as it is written.
TEST(MigrationFolderKeys, AreTheUpperCaseMd5OfTheStoredFolder)
{
    EXPECT_EQ(MigrationFolderKey(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_NE(MigrationFolderKey(QStringLiteral("C:\\a\\")), MigrationFolderKey(QStringLiteral("C:\\a")));
    const struct {
        const char *A, *B;
        bool Same;
    } cases[] = {{"C:\\Users\\Ann\\", "c:/users/ann", true},
                 {"/home/ann/", "/home/ann", true},
                 {"/home/ann/", "/home/bob/", false},
                 {"", "", false}};
    for (const auto &c : cases)
        EXPECT_EQ(SameStoredFolder(QLatin1String(c.A), QLatin1String(c.B)), c.Same) << c.A << " " << c.B;
    EXPECT_EQ(StoredFolderOf(QStringLiteral("C:\\x y\\file.qozdb")), QStringLiteral("C:\\x y\\"));
}

} // namespace
