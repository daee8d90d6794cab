/*
 * Describes the system and the session as short texts, read anew at each call from os-release,
 * uname, the DMI product name, the SSH variables and logind. VersionNameFrom and
 * VirtualMachinePrefix work on given texts alone, while the functions around them do the reading.
 * Sources that cannot be read lead to plain answers such as "Linux" or "Local session".
 */
#include "foundation/system_winver.h"

#include "foundation/system_files.h"

#include <QFile>

#include <systemd/sd-login.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

namespace bvx {

namespace {

QString ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool IsRemoteSession()
{
    if (!GetEnvVariable(QStringLiteral("SSH_CONNECTION")).isEmpty() ||
        !GetEnvVariable(QStringLiteral("SSH_CLIENT")).isEmpty())
        return true;
    char *session = nullptr;
    bool remote = false;
    // sd_pid_get_session allocates the session name, which has to be freed here; a process without
    // a session counts as local.
    if (sd_pid_get_session(getpid(), &session) >= 0 && session) {
        remote = sd_session_is_remote(session) > 0;
        std::free(session);
    }
    return remote;
}

} // namespace

QString VersionNameFrom(const QString &OsRelease, const QString &KernelRelease, bool ShowBuild)
{
    QString name;
    for (const QString &line : OsRelease.split(u'\n')) {
        if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
            continue;
        // The key with its "=" is 12 characters long. PRETTY_NAME="Debian 12" gives Debian 12;
        // quotes are removed only when both ends carry the same one.
        name = line.mid(12).trimmed();
        if (name.size() >= 2 && (name.startsWith(u'"') || name.startsWith(u'\'')) &&
            name.endsWith(name.at(0)))
            name = name.mid(1, name.size() - 2);
        break;
    }
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    if (ShowBuild && !KernelRelease.isEmpty())
        name += QStringLiteral(" (Build %1)").arg(KernelRelease);
    return name.trimmed();
}

QString VirtualMachinePrefix(const QString &ProductName)
{
    const QString p = ProductName.trimmed();
    if (p.contains(QLatin1String("VMware"), Qt::CaseInsensitive))
        return QStringLiteral("VMWare ");
    if (p.contains(QLatin1String("Virtual Machine"), Qt::CaseInsensitive))
        return QStringLiteral("Virtual PC ");
    return {};
}

QString GetWindowsVersionName(bool ShowBuild, bool WithUBR)
{
    Q_UNUSED(WithUBR);
    QString osRelease = ReadFile(QStringLiteral("/etc/os-release"));
    // The file in /usr/lib is used when the one in /etc is absent or empty.
    if (osRelease.isEmpty())
        osRelease = ReadFile(QStringLiteral("/usr/lib/os-release"));
    utsname u {};
    const QString kernel = uname(&u) == 0 ? QString::fromLatin1(u.release) : QString();
    return VersionNameFrom(osRelease, kernel, ShowBuild);
}

QString GetSessionTypeName()
{
    const QString prefix = VirtualMachinePrefix(ReadFile(QStringLiteral("/sys/class/dmi/id/product_name")));
    return prefix + (IsRemoteSession() ? QStringLiteral("Remote session") : QStringLiteral("Local session"));
}

} // namespace bvx
