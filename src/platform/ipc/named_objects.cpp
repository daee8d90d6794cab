#include "platform/ipc/named_objects.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <thread>

namespace bvx {

namespace {

// A folder we own, mode 0700, that is not a link.
bool PrivateFolder(const QByteArray &path)
{
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// File-name-safe form of an object name: the "Global\" prefix dropped, any
// character outside [A-Za-z0-9._-] written as %XX.
QByteArray ObjectFileName(const QString &name, const char *suffix)
{
    QString n = name;
    if (n.startsWith(QLatin1String("Global\\"), Qt::CaseInsensitive))
        n = n.mid(7);
    else if (n.startsWith(QLatin1String("Local\\"), Qt::CaseInsensitive))
        n = n.mid(6);
    QByteArray out;
    for (const char c : n.toUtf8()) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-' || (c == '.' && !out.isEmpty());
        if (safe)
            out += c;
        else
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return out + suffix;
}

int OpenObject(const QString &name, const char *suffix, bool *created)
{
    const QString folder = NamedObjectFolder();
    if (folder.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(folder) + '/' + ObjectFileName(name, suffix);
    int fd = open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        if (created)
            *created = true;
        return fd;
    }
    if (created)
        *created = false;
    return open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
}

QByteArray PathOfFd(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

bool LockWithTimeout(int fd, int op, int timeoutMs)
{
    if (timeoutMs < 0) {
        while (flock(fd, op) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (flock(fd, op | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

namespace {

// Without a runtime folder the objects live in the temporary folder. Should
// another user own the usual name there (made first, to make this program
// think it runs already), a folder of our own made by mkdtemp takes its place;
// its path is kept in the user's cache folder so that every process of the
// user finds the same one.
// Which folder the last look-up took; any thread may look one up.
std::mutex gSwitchLock;
TNamedObjectFolderSwitch gSwitch;

void SetFolderSwitch(const TNamedObjectFolderSwitch &S)
{
    const std::lock_guard<std::mutex> hold(gSwitchLock);
    gSwitch = S;
}

QByteArray SwitchedTo(const QByteArray &Usual, const QByteArray &Used)
{
    SetFolderSwitch({QFile::decodeName(Usual), QFile::decodeName(Used)});
    return Used;
}

QByteArray FallbackFolder()
{
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    const QByteArray usual = tmp + "/brevantix-" + QByteArray::number(getuid());
    if (PrivateFolder(usual)) {
        SetFolderSwitch({});
        return usual;
    }
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = qgetenv("HOME") + "/.cache";
    const QByteArray memoFolder = cache + "/brevantix";
    const QByteArray memo = memoFolder + "/runtime-folder";
    QFile in(QFile::decodeName(memo));
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray kept = in.readAll().trimmed();
        if (kept.startsWith(usual + "-") && !kept.contains("/..") && PrivateFolder(kept))
            return SwitchedTo(usual, kept);
    }
    QByteArray pattern = usual + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    qWarning("The folder %s belongs to another user or is not a folder; this program uses its "
             "private folder %s instead.",
             usual.constData(), pattern.constData());
    QDir().mkpath(QFile::decodeName(memoFolder));
    QFile out(QFile::decodeName(memo));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(pattern + '\n');
    }
    return SwitchedTo(usual, pattern);
}

} // namespace

TNamedObjectFolderSwitch NamedObjectFolderSwitch()
{
    const std::lock_guard<std::mutex> hold(gSwitchLock);
    return gSwitch;
}

QString NamedObjectFolder()
{
    QByteArray base = qgetenv("XDG_RUNTIME_DIR");
    if (!base.isEmpty() && PrivateFolder(base + "/brevantix")) {
        SetFolderSwitch({});
        return QFile::decodeName(base + "/brevantix");
    }
    const QByteArray fallback = FallbackFolder();
    return fallback.isEmpty() ? QString() : QFile::decodeName(fallback);
}

TNamedMutex::TNamedMutex(const QString &Name) { fFd = OpenObject(Name, ".mutex", nullptr); }

TNamedMutex::~TNamedMutex()
{
    Release();
    if (fFd >= 0)
        close(fFd);
}

bool TNamedMutex::Acquire(int TimeoutMs)
{
    if (fFd < 0)
        return false;
    if (fOwned)
        return true;
    fOwned = LockWithTimeout(fFd, LOCK_EX, TimeoutMs);
    return fOwned;
}

void TNamedMutex::Release()
{
    if (fFd >= 0 && fOwned) {
        flock(fFd, LOCK_UN);
        fOwned = false;
    }
}

TNamedEvent::TNamedEvent(const QString &Name, bool ManualReset) : fManualReset(ManualReset)
{
    fFd = OpenObject(Name, ".event", &fCreated);
    if (fFd < 0)
        return;
    fNotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fNotify >= 0) {
        const QByteArray path = PathOfFd(fFd);
        char target[4096];
        const ssize_t n = readlink(path.constData(), target, sizeof target - 1);
        if (n <= 0 || inotify_add_watch(fNotify, QByteArray(target, n).constData(), IN_MODIFY) < 0) {
            close(fNotify);
            fNotify = -1;
        }
    }
}

TNamedEvent::~TNamedEvent()
{
    if (fNotify >= 0)
        close(fNotify);
    if (fFd >= 0)
        close(fFd);
}

void TNamedEvent::SetEvent()
{
    if (fFd < 0 || !LockWithTimeout(fFd, LOCK_EX, -1))
        return;
    (void)pwrite(fFd, "1", 1, 0);
    flock(fFd, LOCK_UN);
}

void TNamedEvent::ResetEvent()
{
    if (fFd < 0 || !LockWithTimeout(fFd, LOCK_EX, -1))
        return;
    (void)pwrite(fFd, "0", 1, 0);
    flock(fFd, LOCK_UN);
}

bool TNamedEvent::TakeIfSet()
{
    if (!LockWithTimeout(fFd, LOCK_EX, -1))
        return false;
    char state = '0';
    const bool set = pread(fFd, &state, 1, 0) == 1 && state == '1';
    if (set && !fManualReset)
        (void)pwrite(fFd, "0", 1, 0);
    flock(fFd, LOCK_UN);
    return set;
}

bool TNamedEvent::WaitFor(int TimeoutMs)
{
    if (fFd < 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (TakeIfSet())
            return true;
        int wait = 50; // also re-checks when change notification is unavailable
        if (TimeoutMs >= 0) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start).count();
            if (spent >= TimeoutMs)
                return false;
            wait = int(std::min<long long>(wait, TimeoutMs - spent));
        }
        if (fNotify >= 0) {
            pollfd p{fNotify, POLLIN, 0};
            if (poll(&p, 1, wait) > 0) {
                char buf[4096];
                while (read(fNotify, buf, sizeof buf) > 0) {
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
    }
}

std::unique_ptr<TNamedEvent> CreateGlobalEvent(const QString &Name, bool ManualReset, bool InitialState)
{
    auto event = std::make_unique<TNamedEvent>(Name, ManualReset);
    if (!event->IsValid())
        return nullptr;
    if (event->Created() && InitialState)
        event->SetEvent();
    return event;
}

std::unique_ptr<TNamedMutex> CreateGlobalMutex(const QString &Name, bool InitialOwner)
{
    auto mutex = std::make_unique<TNamedMutex>(Name);
    if (!mutex->IsValid())
        return nullptr;
    if (InitialOwner)
        mutex->Acquire(0);
    return mutex;
}

} // namespace bvx
