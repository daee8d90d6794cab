#include "platform/desktop/launcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char **environ;

namespace bvx::desktop
{

TLaunchResult SpawnDetached(const QString &Program, const QStringList &Args)
{
    TLaunchResult r;
    if (Program.isEmpty()) {
        r.Error = ENOENT;
        return r;
    }
    std::vector<QByteArray> storage;
    storage.reserve(size_t(Args.size()) + 1);
    storage.push_back(QFile::encodeName(Program));
    for (const QString &a : Args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child gets default signal handling and its own process group, so a
    // terminal's Ctrl+C to the program does not end what it opened.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = Program.contains(u'/') ? posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                                          : posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        r.Error = rc;
        return r;
    }
    r.Pid = pid;
    // Reaped when it ends, so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return r;
}

TLaunchResult OpenWithDesktop(const QString &Target)
{
    if (Target.isEmpty())
        return {0, EINVAL};
    // "--" is not understood by xdg-open; a target that looks like an option
    // is passed as a file address instead.
    QString arg = Target;
    if (arg.startsWith(u'-'))
        arg = QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()).toString();
    return SpawnDetached(QStringLiteral("xdg-open"), {arg});
}

bool ShowInFileManager(const QString &Path, bool Select, const QDBusConnection &Bus)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo info(Path);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnectionInterface *iface = Bus.isConnected() ? Bus.interface() : nullptr;
    bool available = false;
    if (iface) {
        available = iface->isServiceRegistered(service).value();
        if (!available) {
            const QStringList activatable = iface->activatableServiceNames().value();
            available = activatable.contains(service);
        }
    }
    if (available) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                        service, Select ? QStringLiteral("ShowItems")
                                                                        : QStringLiteral("ShowFolders"));
        m << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        if (Bus.send(m))
            return true;
    }
    const QString folder = Select || !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
    return OpenWithDesktop(folder).Started();
}

bool IsRunnableTarget(const QString &Path)
{
    QString p = Path;
    if (p.startsWith(QLatin1String("file:")))
        p = QUrl(p).toLocalFile();
    const QFileInfo info(p);
    if (!info.exists() || info.isDir())
        return false;
    return info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

} // namespace bvx::desktop
