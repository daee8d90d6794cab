/*
 * Presents the mounts listed in /proc/self/mountinfo as drives and tells what kind of drive a path
 * lies on. ReadMounts parses the table and has DriveKindOf classify each mount; TLogicalDrives
 * keeps the result as a snapshot, while the path functions read the table anew on a call and pick
 * the mount with MountOf. The classes report failures by throwing, whereas the path and free-space
 * functions turn an Error into 0 or false.
 */
#include "foundation/system_drives.h"

#include "foundation/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/statvfs.h>

namespace bvx {

namespace {

// Kernel-internal filesystems that are no drives.
bool IsPseudoFs(const QString &t)
{
    // tmpfs and ramfs are not in the set, so they are listed as drives and get kind 6.
    static const QSet<QString> pseudo = {
        "proc", "sysfs", "devpts", "cgroup", "cgroup2", "mqueue", "securityfs", "debugfs",
        "tracefs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc",
        "devtmpfs", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"};
    return pseudo.contains(t);
}

// "\040" style escapes of mountinfo.
QString Unescape(const QByteArray &s)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Three octal digits make one byte: "\040" is 32, a blank. Bytes are collected first and
        // decoded as UTF-8 at the end, because one character may span several escapes.
        if (s[i] == '\\' && i + 3 < s.size()) {
            bool ok = false;
            const int v = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return QString::fromUtf8(out);
}

bool IsRemovableDevice(const QString &source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return false;
    // Resolves links such as those under /dev/disk to the real device, whose name sysfs uses; the
    // result is empty if the device does not exist.
    const QString dev = QFileInfo(source).canonicalFilePath();
    const QString name = QFileInfo(dev.isEmpty() ? source : dev).fileName();
    // A partition's removable flag sits on its parent disk.
    for (const QString &p : {QStringLiteral("/sys/class/block/%1/removable").arg(name),
                             QStringLiteral("/sys/class/block/%1/../removable").arg(name)}) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

struct Mount {
    QString point;
    std::uint16_t kind;
};

QList<Mount> ReadMounts()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        throw EQozFileError(f.errorString() + QStringLiteral("\r/proc/self/mountinfo"));
    QList<Mount> mounts;
    QSet<QString> seen;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields before the "-" varies, so type and source are located from
        // the dash, while the mount point has a fixed place.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QString point = Unescape(fields[4]);
        const QString type = QString::fromUtf8(fields[dash + 1]);
        const QString source = Unescape(fields[dash + 2]);
        // A pseudo filesystem is skipped before its point is noted, so a real one mounted on the
        // same point, as with autofs, still gets in.
        if (IsPseudoFs(type) || seen.contains(point))
            continue;
        seen.insert(point);
        mounts.append({point, DriveKindOf(type, source)});
    }
    return mounts;
}

// Mount whose point is the longest folder prefix of an absolute native path.
const Mount *MountOf(const QList<Mount> &mounts, const QString &path)
{
    // The result points into mounts, so that list must outlive it; null means no mount contains
    // the path.
    const QString clean = QDir::cleanPath(path);
    const Mount *best = nullptr;
    for (const Mount &m : mounts) {
        // The added slash keeps "/mnt/usbstick" from matching "/mnt/usb". The root needs its own
        // test, as "/" plus a slash would match no cleaned path.
        const bool prefix = m.point == QLatin1String("/") || clean == m.point ||
                            clean.startsWith(m.point + u'/');
        if (prefix && (!best || m.point.size() > best->point.size()))
            best = &m;
    }
    return best;
}

bool IsNativeAbsolute(const QString &p) { return p.startsWith(u'/') && !p.startsWith(QLatin1String("//")); }

} // namespace

// The filesystem type decides before the device is asked, so an iso9660 disc in a removable drive
// is 5, not 2.
std::uint16_t DriveKindOf(const QString &FsType, const QString &Source)
{
    if (FsType.startsWith(QLatin1String("nfs")) || FsType == QLatin1String("cifs") ||
        FsType == QLatin1String("smb3") || FsType == QLatin1String("smbfs") ||
        FsType == QLatin1String("fuse.sshfs"))
        return 4;
    if (FsType == QLatin1String("tmpfs") || FsType == QLatin1String("ramfs"))
        return 6;
    if (FsType == QLatin1String("iso9660") || FsType == QLatin1String("udf"))
        return 5;
    if (IsRemovableDevice(Source))
        return 2;
    return 3;
}

TDriveSize::TDriveSize(const QString &Root)
{
    struct statvfs st {};
    const QByteArray path = QFile::encodeName(Root);
    if (statvfs(path.constData(), &st) != 0)
        throw EQozFileError(QString::fromLocal8Bit(strerror(errno)) + u'\r' + Root);
    // f_bavail leaves out blocks reserved for privileged users, which f_bfree includes. Widening
    // to 64 bits before multiplying avoids overflow where the fields are narrower.
    FAvailableBytes = std::uint64_t(st.f_bavail) * st.f_frsize;
    FFreeBytes = std::uint64_t(st.f_bfree) * st.f_frsize;
    FTotalBytes = std::uint64_t(st.f_blocks) * st.f_frsize;
}

std::shared_ptr<IDriveSize> TLogicalDrive::Size() const { return std::make_shared<TDriveSize>(FName); }

TLogicalDrives::TLogicalDrives()
{
    for (const Mount &m : ReadMounts()) {
        FDrives << m.point;
        FKinds << m.kind;
    }
}

std::shared_ptr<ILogicalDrive> TLogicalDrives::Drives(int Index) const
{
    if (Index < 0 || Index >= FDrives.size())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return std::make_shared<TLogicalDrive>(FDrives[Index], FKinds[Index]);
}

std::shared_ptr<ILogicalDrives> GetLogicalDriveList() { return std::make_shared<TLogicalDrives>(); }

// Uses its own numbering, not that of DriveKindOf: 3 network, 2 removable or optical, 1 other
// mounts, 0 undetermined. Double-slash paths are answered first, since IsNativeAbsolute rejects
// them.
int GetPathDriveKind(const QString &Path)
{
    if (Path.startsWith(QLatin1String("\\\\")) || Path.startsWith(QLatin1String("//")))
        return 3;
    if (!IsNativeAbsolute(Path))
        return 0;
    try {
        const QList<Mount> mounts = ReadMounts();
        const Mount *m = MountOf(mounts, Path);
        if (!m)
            return 0;
        if (m->kind == 4)
            return 3;
        if (m->kind == 2 || m->kind == 5)
            return 2;
        return 1;
    } catch (const Error &) {
        return 0;
    }
}

// DriveRoot must name the mount point itself, not a folder below it. Whole megabytes are returned,
// rounded down; 0 can also mean an unknown drive or a failed query.
int GetDriveFreeMB(const QString &DriveRoot)
{
    try {
        const auto drives = GetLogicalDriveList();
        for (int i = 0; i < drives->Count(); ++i) {
            const auto d = drives->Drives(i);
            if (d->Name().compare(DriveRoot, Qt::CaseInsensitive) == 0)
                return int(d->Size()->AvailableBytes() / 1024 / 1024);
        }
    } catch (const Error &) {
    }
    return 0;
}

bool IsRemotePath(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    if (IsNativeAbsolute(Path)) {
        try {
            const QList<Mount> mounts = ReadMounts();
            const Mount *m = MountOf(mounts, Path);
            if (!m)
                return false;
            return m->kind == 0 || m->kind == 1 || m->kind == 4 || m->kind == 6;
        } catch (const Error &) {
            return false;
        }
    }
    // UNC and relative paths; a drive-letter path names no mounted drive here.
    if (Path.size() < 3 || Path.at(1) != u':' || Path.at(2) != u'\\')
        return true;
    return false;
}

} // namespace bvx
