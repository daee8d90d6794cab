#pragma once
// Migration packages (".qozmigration"): a whole installation - settings,
// learned words, the update list and the open phrase files - in one
// encrypted archive, and its restore on another computer or account, with
// the phrase files placed in folders that exist here and their paths in the
// settings file rewritten.
#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

// The oldest program version that reads the packages written here.
inline constexpr int kMigrationMinVersion = 16002000;

// The data folders of one computer.
struct TMigrationFolders {
    QString LocalAppData;  // the user data folder
    QString CommonAppData; // the common data folder
    QString UserMyDocs;    // the program's folder in the documents folder
    // Where the user's settings file is read from when not in LocalAppData
    // (a restore puts the packed one there).
    QString SettingsFile;
};

// What a package holds besides the phrase files.
struct TMigrationSource {
    TMigrationFolders Folders;
    int Version = 0;              // the writing program's version number
    QString ConfigFile;           // the user data folder's config.xml
    QString CommonConfigFile;     // the common data folder's, when it differs
    QString LearnedWordsFile;     // the learned-words file
    QString UpdatesFile;          // the user data folder's updates.xml
    QStringList PhraseFiles;      // the open phrase files (local archives and databases)
};

// Writes the package Target (under a temporary name in its folder, renamed
// at the end: an old package survives a failure). Files that do not exist
// are left out. False with Error on failure.
bool WriteMigrationPackage(const QString &Target, const TMigrationSource &Source, QString &Error);

// The key of a phrase file's folder in a package: the MD5 of the folder
// path as stored (with its trailing separator), upper-case hexadecimal.
QString MigrationFolderKey(const QString &FolderWithSeparator);

// The folder part of a stored path, with its trailing "\" or "/".
QString StoredFolderOf(const QString &Path);
// Two stored folders are one folder: case ignored, "\" and "/" alike, the
// trailing separator optional.
bool SameStoredFolder(const QString &A, const QString &B);

struct TMigrationHooks {
    // Where a phrase file whose old folder is unknown here goes: the full
    // path chosen (FileName proposed in the documents folder); empty: the
    // user data folder.
    std::function<QString(const QString &FileName)> AskPhraseFilePath;
    // The hub file of a synchronised file whose hub folder is missing;
    // empty leaves the stored value.
    std::function<QString(const QString &HubName)> AskHubFile;
    // A backup folder for a stored one that is missing here; empty: the user
    // data folder.
    std::function<QString()> AskBackupFolder;
};

struct TMigrationResult {
    bool Restored = false;
    bool TooNew = false;        // MinVersion above what this program reads
    int MinVersion = kMigrationMinVersion;
    QString Error;              // why not restored (names the file)
    QString ConfigFile;         // the settings file rewritten
    QStringList PhraseFiles;    // where the phrase files went
};

// Restores Package into the folders Here. Nothing is written when the
// package is too new, damaged, or holds an entry named with ".." or larger
// than 1 GiB or 200 times its compressed size.
TMigrationResult RestoreMigrationPackage(const QString &Package, const TMigrationFolders &Here,
                                         const TMigrationHooks &Hooks);

} // namespace bvx
