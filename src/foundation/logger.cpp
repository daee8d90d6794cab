/*
 * Formats each logged text as one line and either appends it to a file or keeps it in memory. Add
 * builds the line outside the lock. In file mode it then takes fLock and opens, writes and closes
 * the file for that line. In memory mode it pushes the line on a lock-free stack, which a holder
 * of fLock later drains into fLogStrings. SaveToFile and LogStrings drain the stack first, so they
 * also see lines still waiting. File-mode lines are dropped until SetFileName has stored a usable
 * name.
 */
#include "foundation/logger.h"

#include "foundation/errors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bvx
{

std::atomic<bool> LoggerMemoryMode{false};
std::atomic<int> LoggerMaxLines{0};

TLogger Log;

namespace
{

// Log files carry typed text: only the user may read them.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Writes n as at least `width` decimal digits; returns the end.
char16_t *PutNumber(char16_t *out, unsigned n, int width)
{
    // Digits are collected lowest first and copied out in reverse: n = 7 with width 3 collects 7,
    // 0, 0 and writes "007".
    char16_t digits[12];
    int len = 0;
    // The body runs before the test so that 0 still yields one digit.
    do {
        digits[len++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (len < width)
        digits[len++] = u'0';
    while (len > 0)
        *out++ = digits[--len];
    return out;
}

// "[%.*d] dd.mm.yyyy hh:nn:ss.zzz " with precision 2 for the local time now;
// negative types are written as 0. The local time of the current second is
// kept per thread, so the time-zone conversion runs once a second.
// Returns prefix + text in one allocation.
QString PrefixedLine(int msgType, const QString &text)
{
    struct SecondCache {
        // No present-day clock value equals -1, so the first call on a thread fills the text.
        time_t second = -1;
        // Exactly filled, with no terminator: 2+1+2+1+4 for the date, a blank, 2+1+2+1+2 for the
        // time.
        char16_t text[19]; // dd.mm.yyyy hh:nn:ss
    };
    thread_local SecondCache cache;

    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != cache.second) {
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        char16_t *p = cache.text;
        p = PutNumber(p, unsigned(local.tm_mday), 2);
        *p++ = u'.';
        p = PutNumber(p, unsigned(local.tm_mon + 1), 2);
        *p++ = u'.';
        // The remainder holds the year to four digits; a fifth would run past the 19 units of the
        // cache.
        p = PutNumber(p, unsigned(local.tm_year + 1900) % 10000, 4);
        *p++ = u' ';
        p = PutNumber(p, unsigned(local.tm_hour), 2);
        *p++ = u':';
        p = PutNumber(p, unsigned(local.tm_min), 2);
        *p++ = u':';
        PutNumber(p, unsigned(local.tm_sec), 2);
        cache.second = ts.tv_sec;
    }
    // The longest prefix takes 37 units: a ten-digit type gives 1 + 10 + 2, then 19 for date and
    // time, 1 + 3 for the milliseconds and a blank.
    char16_t buf[48];
    char16_t *p = buf;
    *p++ = u'[';
    p = PutNumber(p, msgType < 0 ? 0u : unsigned(msgType), 2);
    *p++ = u']';
    *p++ = u' ';
    std::copy(std::begin(cache.text), std::end(cache.text), p);
    p += std::size(cache.text);
    *p++ = u'.';
    // Whole milliseconds, cut rather than rounded: 45,678,901 ns is written as 045.
    p = PutNumber(p, unsigned(ts.tv_nsec / 1000000), 3);
    *p++ = u' ';
    QString line;
    line.reserve((p - buf) + text.size());
    line.append(reinterpret_cast<const QChar *>(buf), p - buf);
    line.append(text);
    return line;
}

// write may take fewer bytes than offered, so the loop goes on from the first unwritten byte. On
// failure errno is left for the caller and the bytes already written stay in the file.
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
    struct stat st {
    };
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every missing level of folder; new levels get kFolderMode.
bool MakeFolders(const QByteArray &folder)
{
    if (IsDirectory(folder))
        return true;
    // Starting at 1 keeps the leading slash from being taken as an empty folder name. For "/a/b"
    // the folder "/a" is made at i = 2 and "/a/b" at i = 4.
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        const QByteArray part = folder.left(i);
        // EEXIST also comes back when a plain file has that name; the closing IsDirectory check
        // catches this.
        if (::mkdir(part.constData(), kFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    return IsDirectory(folder);
}

// Appends bytes to the file, creating it with a byte-order mark when missing.
void AppendLine(const QByteArray &path, const QByteArray &line)
{
    // Opened without O_CREAT first, so that the code can tell a new file, which needs the mark,
    // from an existing one.
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        // With O_EXCL a single creator wins. If another process makes the file in between, EEXIST
        // leads to a plain append without a second mark.
        fd =
            ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    if (created) {
        // Mark and line are offered in one write, so that another appender's line does not land
        // between them.
        QByteArray withBom("\xEF\xBB\xBF");
        withBom += line;
        WriteAll(fd, withBom.constData(), size_t(withBom.size()));
    } else {
        WriteAll(fd, line.constData(), size_t(line.size()));
    }
    ::close(fd);
}

} // namespace

TLogger::~TLogger()
{
    PendingLine *p = fPending.exchange(nullptr);
    while (p) {
        // node frees the record at the end of the body, after p has moved on to the next one.
        // Lines still waiting here are discarded, not written.
        std::unique_ptr<PendingLine> node(p);
        p = p->next;
    }
}

void TLogger::AddToMemory(QString line)
{
    auto node = std::make_unique<PendingLine>();
    node->text = std::move(line);
    // From here the stack owns the node; TakePendingLines or the destructor frees it.
    PendingLine *n = node.release();
    // This head may already be out of date. A failed exchange stores the current head in n->next,
    // so the loop can simply try again.
    n->next = fPending.load(std::memory_order_relaxed);
    while (!fPending.compare_exchange_weak(n->next, n))
        ;
    // When another thread holds the lock, the line waits for the next Add or
    // reader; readers always take the waiting lines first.
    if (fLock.try_lock()) {
        TakePendingLines();
        fLock.unlock();
    }
}

void TLogger::TakePendingLines() const
{
    // The whole stack is taken in one step; lines pushed from now on form a new stack and wait for
    // the next call.
    PendingLine *batch = fPending.exchange(nullptr);
    PendingLine *oldestFirst = nullptr;
    // Turns the links round: a stack of C, B, A becomes A, B, C.
    while (batch) {
        PendingLine *next = batch->next;
        batch->next = oldestFirst;
        oldestFirst = batch;
        batch = next;
    }
    const int maxLines = LoggerMaxLines.load(std::memory_order_relaxed);
    while (oldestFirst) {
        std::unique_ptr<PendingLine> node(oldestFirst);
        oldestFirst = node->next;
        // With a limit of 3 and A, B, C kept, D pushes out A. The loop also trims several lines
        // when the limit was lowered meanwhile.
        while (maxLines > 0 && fLogStrings.size() >= maxLines)
            fLogStrings.removeFirst();
        fLogStrings.append(std::move(node->text));
    }
}

void TLogger::Add(const QString &S, bool AddTimeStamp, int MsgType)
{
    if (!Active())
        return;
    if (MsgType == 8)
        fErrorCount.fetch_add(1, std::memory_order_relaxed);
    QString line = AddTimeStamp ? PrefixedLine(MsgType, S) : S;
    if (LoggerMemoryMode.load(std::memory_order_relaxed)) {
        AddToMemory(std::move(line));
        return;
    }
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    std::lock_guard guard(fLock);
    // The name is empty before SetFileName and after a folder could not be made; the line is then
    // dropped.
    if (!fFileNameNative.isEmpty())
        AppendLine(fFileNameNative, bytes);
}

void TLogger::SaveToFile()
{
    std::lock_guard guard(fLock);
    TakePendingLines();
    if (fFileName.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &line : fLogStrings) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // The mode given to open counts only for a new file, so fchmod sets it on an existing one too.
    const int fd =
        ::open(fFileNameNative.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(fFileName, QString::fromLocal8Bit(std::strerror(errno))));
    ::fchmod(fd, kFileMode);
    const bool ok = WriteAll(fd, bytes.constData(), size_t(bytes.size()));
    // Saved before close, which may overwrite errno.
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
    // The earlier name stays in force.
    if (slash < 0)
        return; // no folder part
    const QByteArray path = QFile::encodeName(Value);
    // For "/x.log" the slash is at 0 and left(0) would be empty, so the root is named outright.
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
    // A missing file is not made here; AppendLine creates it, with its mark, at the first line.
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        ::close(fd);
    }
}

QStringList TLogger::LogStrings() const
{
    std::lock_guard guard(fLock);
    TakePendingLines();
    return fLogStrings;
}

} // namespace bvx
