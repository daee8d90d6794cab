#include "foundation/logger.h"

#include "foundation/errors.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bvx {

std::atomic<bool> LoggerMemoryMode{false};
std::atomic<int> LoggerMaxLines{0};

TLogger Log;

namespace {

// Log files carry typed text: only the user may read them.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// "[%.*d] dd.mm.yyyy hh:nn:ss.zzz " for the local time now; negative types as 0.
QString LinePrefix(int msgType)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "[%.*d] %02d.%02d.%04d %02d:%02d:%02d.%03d ", 2,
                                msgType < 0 ? 0 : msgType, local.tm_mday, local.tm_mon + 1,
                                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                                int(ts.tv_nsec / 1000000));
    return QString::fromLatin1(buf, n);
}

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool IsDirectory(const QByteArray &path)
{
    struct stat st{};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every missing level of folder; new levels get kFolderMode.
bool MakeFolders(const QByteArray &folder)
{
    if (IsDirectory(folder))
        return true;
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        const QByteArray part = folder.left(i);
        if (::mkdir(part.constData(), kFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    return IsDirectory(folder);
}

// Appends bytes to the file, creating it with a byte-order mark when missing.
void AppendLine(const QByteArray &path, const QByteArray &line)
{
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC,
                    kFileMode);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    if (created) {
        QByteArray withBom("\xEF\xBB\xBF");
        withBom += line;
        WriteAll(fd, withBom.constData(), size_t(withBom.size()));
    } else {
        WriteAll(fd, line.constData(), size_t(line.size()));
    }
    ::close(fd);
}

} // namespace

void TLogger::Add(const QString &S, bool AddTimeStamp, int MsgType)
{
    if (!Active())
        return;
    QString line = AddTimeStamp ? LinePrefix(MsgType) + S : S;
    if (LoggerMemoryMode.load(std::memory_order_relaxed)) {
        const int maxLines = LoggerMaxLines.load(std::memory_order_relaxed);
        std::lock_guard guard(fLock);
        while (maxLines > 0 && fLogStrings.size() >= maxLines)
            fLogStrings.removeFirst();
        fLogStrings.append(std::move(line));
        return;
    }
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    std::lock_guard guard(fLock);
    if (!fFileNameNative.isEmpty())
        AppendLine(fFileNameNative, bytes);
}

void TLogger::SaveToFile()
{
    std::lock_guard guard(fLock);
    if (fFileName.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &line : fLogStrings) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    const int fd = ::open(fFileNameNative.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          kFileMode);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(fFileName, QString::fromLocal8Bit(std::strerror(errno))));
    ::fchmod(fd, kFileMode);
    const bool ok = WriteAll(fd, bytes.constData(), size_t(bytes.size()));
    const int writeErrno = errno;
    if (::close(fd) != 0 || !ok)
        throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(fFileName, QString::fromLocal8Bit(std::strerror(writeErrno))));
}

QString TLogger::FileName() const
{
    std::lock_guard guard(fLock);
    return fFileName;
}

void TLogger::SetFileName(const QString &Value)
{
    const qsizetype slash = Value.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return; // no folder part
    const QByteArray path = QFile::encodeName(Value);
    const QByteArray folder = slash == 0 ? QByteArray("/") : QFile::encodeName(Value.left(slash));
    std::lock_guard guard(fLock);
    if (!MakeFolders(folder)) {
        fFileName.clear();
        fFileNameNative.clear();
        return;
    }
    fFileName = Value;
    fFileNameNative = path;
    // A file named again starts empty; later lines are appended without a mark.
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        ::close(fd);
    }
}

QStringList TLogger::LogStrings() const
{
    std::lock_guard guard(fLock);
    return fLogStrings;
}

} // namespace bvx
