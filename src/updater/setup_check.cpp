#include "updater/setup_check.h"

#include "updater/command_runner.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace bvx
{

namespace
{

const QRegularExpression &VersionPattern()
{
    // Debian versions start with a digit; nothing that a tool could read as
    // an option gets through.
    static const QRegularExpression re(QStringLiteral("^[0-9][A-Za-z0-9.+~:-]*$"));
    return re;
}

const QRegularExpression &PackagePattern()
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9+.-]+$"));
    return re;
}

QByteArray Native(const QString &Path) { return QFile::encodeName(Path); }

} // namespace

QString DefaultSignerFile() { return QStringLiteral("/etc/brevantix/update-signer.conf"); }

bool ReadSignerFile(const QString &Path, TSetupSigner &Signer)
{
    const int fd = ::open(Native(Path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022) != 0 ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    TSetupSigner read;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name.compare(QLatin1String("Thumbprint"), Qt::CaseInsensitive) == 0)
            read.Thumbprints << value;
        else if (name.compare(QLatin1String("Publisher"), Qt::CaseInsensitive) == 0)
            read.Publisher = value;
        else if (name.compare(QLatin1String("SetupCAFile"), Qt::CaseInsensitive) == 0)
            read.CAFile = value;
        else if (name.compare(QLatin1String("SetupCRLFile"), Qt::CaseInsensitive) == 0)
            read.CRLFile = value;
    }
    if (!read.Thumbprints.isEmpty())
        Signer.Thumbprints = read.Thumbprints;
    if (!read.Publisher.isEmpty())
        Signer.Publisher = read.Publisher;
    if (!read.CAFile.isEmpty())
        Signer.CAFile = read.CAFile;
    if (!read.CRLFile.isEmpty())
        Signer.CRLFile = read.CRLFile;
    return true;
}

bool IsSetupName(const QString &Path)
{
    return Path.endsWith(QLatin1String(".deb.p7m"), Qt::CaseInsensitive);
}

bool MakePrivateFolder(const QString &Path)
{
    const QByteArray p = Native(Path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(p.constData(), 0700) == 0;
}

bool CopyDescriptorTo(int Fd, const QString &Target, qint64 MaxBytes, QString *Message)
{
    auto fail = [Message](const QString &Why) {
        if (Message)
            *Message = Why;
        return false;
    };
    struct stat st {};
    if (Fd < 0 || ::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(QStringLiteral("Setup is not a regular file"));
    if (st.st_size > MaxBytes)
        return fail(QStringLiteral("Setup is too large"));
    const QByteArray target = Native(Target);
    ::unlink(target.constData());
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        return fail(QStringLiteral("Setup copy cannot be made"));
    // Read from the start whatever position the sender left the file at,
    // and no further than the limit even if the file grows meanwhile.
    char buf[65536];
    qint64 offset = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::pread(Fd, buf, sizeof buf, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        offset += n;
        if (offset > MaxBytes) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ok = ::fsync(out) == 0 && ok;
    ::close(out);
    if (!ok) {
        ::unlink(target.constData());
        return fail(QStringLiteral("Setup copy cannot be made"));
    }
    return true;
}

bool ReadPackageFields(const TPackageTools &Tools, const QString &Deb, QString *Package,
                       QString *Version)
{
    const TCommandResult r = RunAndWait({Tools.DpkgDeb, QStringLiteral("--field"), Deb,
                                         QStringLiteral("Package"), QStringLiteral("Version")});
    if (!r.Succeeded())
        return false;
    QString package, version;
    for (const QByteArray &raw : r.Output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Package:")))
            package = line.mid(8).trimmed();
        else if (line.startsWith(QLatin1String("Version:")))
            version = line.mid(8).trimmed();
    }
    if (!PackagePattern().match(package).hasMatch() || !VersionPattern().match(version).hasMatch())
        return false;
    *Package = package;
    *Version = version;
    return true;
}

QString InstalledVersion(const TPackageTools &Tools, const QString &Package)
{
    const TCommandResult r =
        RunAndWait({Tools.DpkgQuery, QStringLiteral("-W"), QStringLiteral("-f=${Version}"), Package});
    if (!r.Succeeded())
        return QString();
    const QString version = QString::fromUtf8(r.Output).trimmed();
    return VersionPattern().match(version).hasMatch() ? version : QString();
}

bool VersionIsNewer(const TPackageTools &Tools, const QString &A, const QString &B)
{
    if (!VersionPattern().match(A).hasMatch() || !VersionPattern().match(B).hasMatch())
        return false;
    return RunAndWait({Tools.Dpkg, QStringLiteral("--compare-versions"), A, QStringLiteral("gt"), B})
        .Succeeded();
}

QString InstallPathLookup(const TPackageTools &Tools, const QString &Package, const QString &Program)
{
    const TCommandResult r = RunAndWait({Tools.Dpkg, QStringLiteral("-L"), Package});
    if (!r.Succeeded())
        return QString();
    const QString tail = QStringLiteral("/bin/") + Program;
    for (const QByteArray &raw : r.Output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('/')) && line.endsWith(tail))
            return line;
    }
    return QString();
}

} // namespace bvx
