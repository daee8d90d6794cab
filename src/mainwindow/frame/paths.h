#pragma once
// Where the program keeps its files: installed (XDG folders) or portable
// (beside the program, also per user, or in a launcher's layout), and the
// 8-hex-digit user id. Every folder ends with "/".

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace bvx
{

struct TProgramPaths {
    QString ProgramFolder;
    QString CommonDataFolder; // templates of an administrator
    QString UserDataFolder;   // config.xml and the user's files
    QString DocumentsFolder;
    QString UserStartupFolder, CommonStartupFolder;
    QString DebugBaseFolder, DebugFolder;
    // TempFolder is this program's own folder below TempRoot, the user's:
    // one program's exit never removes another's clipboard or drag files.
    QString TempFolder, TempRoot, UpdateFolder;
    QString UserId;
    bool DoPortable = false, U3 = false, PortableApps = false, MultiUser = false;
    QString UserNameOverride; // from -user=
    bool NoBeta = false;
};

// The identifier salt of portable user ids; never changes between versions.
extern const char kUserIdSalt[];

// Works out the folders from the program's arguments (argv[1..]) and the
// environment; creates the folders that must exist. ProgramFolder is the
// folder of the executable; Removable tells whether it lies on a removable
// or optical drive (-1: look it up).
TProgramPaths InitPaths(const QStringList &Args, const QString &ProgramFolder,
                        const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment(),
                        int Removable = -1);

// Removes this program's temporary folder and those of the user's programs
// that are no longer running; a folder of a running one stays.
void RemoveTempFolders(const TProgramPaths &Paths);

// True when Path lies on a removable block device or an optical drive.
bool IsOnRemovableDrive(const QString &Path);
// File-system UUID of the volume holding Path, or empty.
QString VolumeSerialOf(const QString &Path);
// Mount point of the volume holding Path.
QString MountPointOf(const QString &Path);
// Whether MountPoint is still mounted.
bool IsMounted(const QString &MountPoint);

} // namespace bvx
