/*
 * Decides where settings, documents, temporary files and debug output go, and tidies the temporary
 * ones. InitPaths settles arguments, mode, user id and folders in that order, since each step uses
 * the one before. The drive helpers read what Linux reports under /sys, /dev/disk and /proc: one
 * can switch portable mode on, one feeds the portable user id and one places the documents of a
 * launcher's layout. PrivateFolder reports refusal as an empty string, which a caller must expect
 * in the folders made through it. RemoveTempFolders later works on the same TProgramPaths.
 */
#include "mainwindow/frame/paths.h"

#include "foundation/text_filenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace bvx
{

const char kUserIdSalt[] = "5A17C3E9";

namespace
{

// An empty path stays empty; adding the slash would turn "no folder" into the root folder.
QString Slash(const QString &P)
{
    if (P.isEmpty())
        return P;
    return P.endsWith(QLatin1Char('/')) ? P : P + QLatin1Char('/');
}

QString Md5Hex(const QString &S)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(S.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// A folder only this user may enter.
QString PrivateFolder(const QString &P)
{
    // mkpath also succeeds for a folder that already exists, so owner and kind are checked
    // afterwards. Pass P without a trailing slash: with one, lstat would follow a link instead of
    // reporting it.
    if (P.isEmpty() || !QDir().mkpath(P))
        return QString();
    const QByteArray native = QFile::encodeName(P);
    struct stat st {};
    // Someone else's folder (or a link) in a shared place is not used.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    ::chmod(native.constData(), 0700);
    return Slash(P);
}

// A variable that is set but empty counts as missing, so the fallback applies then too.
QString EnvPath(const QProcessEnvironment &Env, const char *Name, const QString &Fallback)
{
    const QString v = Env.value(QLatin1String(Name));
    return v.isEmpty() ? Fallback : v;
}

// Turns the device number of the file system into its sysfs folder: 8:1 leads through
// /sys/dev/block/8:1 to a path ending in sda/sda1. Empty when Path can't be read or the device has
// no such entry.
QString SysBlockOf(const QString &Path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return QString();
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
    return QFileInfo(link).canonicalFilePath();
}

} // namespace

bool IsOnRemovableDrive(const QString &Path)
{
    QString dev = SysBlockOf(Path);
    // A partition's own folder has no "removable"; its disk (the parent) has.
    for (int i = 0; i < 3 && !dev.isEmpty(); ++i) {
        if (QFileInfo(dev).fileName().startsWith(QLatin1String("sr")))
            return true;
        QFile f(dev + QStringLiteral("/removable"));
        // The first "removable" file that opens decides. For sda1 the first round finds none, the
        // second reads the one of sda.
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
        dev = QFileInfo(dev).path();
    }
    return false;
}

QString VolumeSerialOf(const QString &Path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return QString();
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // QDir::System is needed because the entries lead to device nodes, which QDir otherwise leaves
    // out. stat follows each link, and the node's own number (st_rdev) is compared with the device
    // that Path lies on (st_dev).
    for (const QFileInfo &fi : byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat dst {};
        if (::stat(QFile::encodeName(fi.absoluteFilePath()).constData(), &dst) == 0 &&
            S_ISBLK(dst.st_mode) && dst.st_rdev == st.st_dev)
            return fi.fileName().toUpper();
    }
    return QString();
}

QString MountPointOf(const QString &Path)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // mountinfo lists resolved paths, so links in Path must be resolved first. A path that doesn't
    // exist becomes empty, matches nothing and yields "/".
    const QString canon = QFileInfo(Path).canonicalFilePath();
    QString best = QStringLiteral("/");
    if (!f.open(QIODevice::ReadOnly))
        return best;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 5)
            continue;
        const QString mp = QString::fromUtf8(parts[4]).replace(QLatin1String("\\040"), QLatin1String(" "));
        // The longest match wins, as mounts nest. Slash keeps /media/usb from matching
        // /media/usb2/x.
        if ((canon == mp || canon.startsWith(Slash(mp))) && mp.size() > best.size())
            best = mp;
    }
    return best;
}

// Compares the whole text, so MountPoint must be written as MountPointOf returns it, without a
// trailing slash.
bool IsMounted(const QString &MountPoint)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return true; // cannot tell: assume it is there
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 5 &&
            QString::fromUtf8(parts[4]).replace(QLatin1String("\\040"), QLatin1String(" ")) == MountPoint)
            return true;
    }
    return false;
}

TProgramPaths InitPaths(const QStringList &Args, const QString &ProgramFolder,
                        const QProcessEnvironment &Env, int Removable)
{
    TProgramPaths p;
    p.ProgramFolder = Slash(ProgramFolder);
    for (const QString &a : Args) {
        if (a.compare(QLatin1String("-nobeta"), Qt::CaseInsensitive) == 0)
            p.NoBeta = true;
        else if (a.toLower().startsWith(QLatin1String("-user=")))
            p.UserNameOverride = a.mid(6);
    }
    const QString home = EnvPath(Env, "HOME", QDir::homePath());
    const QString userName = !p.UserNameOverride.isEmpty() ? p.UserNameOverride
                                                           : EnvPath(Env, "USER", QString::fromLocal8Bit(qgetenv("USER")));
    const QString u3Serial = Env.value(QStringLiteral("U3_DEVICE_SERIAL"));
    if (!u3Serial.isEmpty()) {
        p.U3 = p.DoPortable = true;
        // Characters 9 to 16 of the serial make the id. A serial shorter than 16 leaves UserId
        // empty, and the volume's id is used further down.
        const QString part = u3Serial.mid(8, 8);
        p.UserId = part.size() > 7 ? Md5Hex(part + QLatin1String(kUserIdSalt)).left(8) : QString();
    } else {
        p.DoPortable = Removable < 0 ? IsOnRemovableDrive(ProgramFolder) : Removable == 1;
        // -PortableApps and -portable end the scan, so -portablemultiuser counts only when it
        // stands before them. If both -portablemultiuser and a later -PortableApps are given, the
        // launcher's layout wins below.
        for (const QString &a : Args) {
            if (a.compare(QLatin1String("-PortableApps"), Qt::CaseInsensitive) == 0) {
                p.PortableApps = p.DoPortable = true;
                break;
            }
            if (a.compare(QLatin1String("-portablemultiuser"), Qt::CaseInsensitive) == 0) {
                p.MultiUser = p.DoPortable = true;
                continue;
            }
            if (a.compare(QLatin1String("-portable"), Qt::CaseInsensitive) == 0) {
                p.DoPortable = true;
                break;
            }
        }
    }
    if (p.UserId.isEmpty()) {
        // A portable id follows the volume and so stays the same on another computer; an installed
        // one follows the user name, ignoring case.
        p.UserId = p.DoPortable ? Md5Hex(VolumeSerialOf(ProgramFolder) + QLatin1String(kUserIdSalt)).left(8)
                                : Md5Hex(EnvPath(Env, "USER", userName).toLower()).right(8);
    }

    if (p.U3) {
        p.UserDataFolder = p.DebugBaseFolder = Slash(Env.value(QStringLiteral("U3_APP_DATA_PATH")));
        p.DocumentsFolder = Slash(Env.value(QStringLiteral("U3_DEVICE_DOCUMENT_PATH"))) + QStringLiteral("Brevantix/");
        p.CommonDataFolder = p.UserDataFolder;
    } else if (p.PortableApps) {
        // Two levels up from /media/usb/PortableApps/X/App/Y gives
        // /media/usb/PortableApps/X/Data/, while the documents go to the top of the drive,
        // /media/usb/Documents/Brevantix/.
        QDir up(ProgramFolder);
        up.cdUp();
        up.cdUp();
        p.UserDataFolder = p.DebugBaseFolder = Slash(up.absolutePath()) + QStringLiteral("Data/");
        p.DocumentsFolder = Slash(MountPointOf(ProgramFolder)) + QStringLiteral("Documents/Brevantix/");
        p.CommonDataFolder = p.UserDataFolder;
    } else if (p.DoPortable) {
        p.UserDataFolder = p.ProgramFolder;
        if (p.MultiUser)
            p.UserDataFolder = p.ProgramFolder + QStringLiteral("users/") + CleanFileName(userName) + QLatin1Char('/');
        p.CommonDataFolder = p.ProgramFolder;
        p.DebugBaseFolder = p.DocumentsFolder = p.UserDataFolder;
    } else {
        // Only this branch sets the startup folders; they stay empty in the portable modes.
        const QString config = EnvPath(Env, "XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        p.UserDataFolder = PrivateFolder(config + QStringLiteral("/Brevantix"));
        p.CommonDataFolder = QStringLiteral("/etc/xdg/Brevantix/");
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        p.DocumentsFolder = Slash(docs.isEmpty() ? home + QStringLiteral("/Documents") : docs) + QStringLiteral("Brevantix/");
        p.UserStartupFolder = Slash(config) + QStringLiteral("autostart/");
        p.CommonStartupFolder = QStringLiteral("/etc/xdg/autostart/");
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        p.DebugBaseFolder = Slash(desktop.isEmpty() ? home : desktop);
        const QString tmp = EnvPath(Env, "TMPDIR", QStringLiteral("/tmp"));
        // The user id in the name keeps users who share /tmp apart, which is why UserId must be
        // known by now.
        p.TempFolder = PrivateFolder(Slash(tmp) + QStringLiteral("BrevantixTemp-") + p.UserId);
        const QString cache = EnvPath(Env, "XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
        p.UpdateFolder = PrivateFolder(cache + QStringLiteral("/Brevantix/BrevantixTemp"));
    }
    if (p.DoPortable || p.U3) {
        QDir().mkpath(p.UserDataFolder);
        p.TempFolder = p.UpdateFolder = PrivateFolder(p.UserDataFolder + QStringLiteral("BrevantixTemp"));
    }
    // Process 4711 gets the subfolder 4711/ of the root. When the root was refused both fields
    // stay empty; appending the number to an empty root would create a folder in the working
    // directory.
    if (!p.TempFolder.isEmpty()) {
        p.TempRoot = p.TempFolder;
        p.TempFolder = PrivateFolder(p.TempRoot + QString::number(::getpid()));
    }
    // DebugFolder, unlike its base, ends without a slash.
    QString base = p.DebugBaseFolder;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    p.DebugFolder = base + QStringLiteral("/Debug_Brevantix");
    return p;
}

// Call it once the temporary files are no longer needed, as this process's own folder goes first.
void RemoveTempFolders(const TProgramPaths &Paths)
{
    if (!Paths.TempFolder.isEmpty())
        QDir(Paths.TempFolder).removeRecursively();
    if (Paths.TempRoot.isEmpty())
        return;
    const QDir root(Paths.TempRoot);
    for (const QString &name :
         root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        // Names that are no process number are left alone. Zero or a negative number would make
        // kill address process groups, and one above INT_MAX doesn't fit pid_t.
        if (!number || pid <= 0 || pid > INT_MAX || pid == ::getpid())
            continue;
        // Only a process that is gone; one of another user answers EPERM.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(root.filePath(name)).removeRecursively();
    }
}

} // namespace bvx
