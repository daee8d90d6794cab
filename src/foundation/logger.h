#pragma once
// Diagnostic log of the program: one process-wide writer, one call per line,
// safe to call from any thread. Off until start-up turns it on; then lines go
// to a file (opened and closed per line) or, in memory mode, to a list that is
// written out in one piece at the end.

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace bvx
{

// Lines are kept in memory instead of the file (debug runs).
extern std::atomic<bool> LoggerMemoryMode;
// Most lines kept in memory mode; 0 = no limit. Never negative.
extern std::atomic<int> LoggerMaxLines;

class TLogger
{
public:
    TLogger() = default;
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // One line: "[tt] dd.mm.yyyy hh:nn:ss.zzz " + S with AddTimeStamp, else S.
    void Add(const QString &S, bool AddTimeStamp = true, int MsgType = -1);
    // Writes the kept lines to FileName, replacing it (UTF-8, no byte-order
    // mark, CR LF). Throws Error when the file cannot be written.
    void SaveToFile();

    QString FileName() const;
    // Creates the missing folders; a folder that cannot be made turns file
    // logging off. An existing file is emptied. Errors are swallowed.
    void SetFileName(const QString &Value);

    bool Active() const { return fActive.load(std::memory_order_relaxed); }
    void SetActive(bool Value) { fActive.store(Value, std::memory_order_relaxed); }

    // Copy of the lines kept in memory mode.
    QStringList LogStrings() const;
    // How many error lines (message type 8) were added while active.
    int ErrorCount() const { return fErrorCount.load(std::memory_order_relaxed); }

private:
    struct PendingLine {
        QString text;
        PendingLine *next = nullptr;
    };
    void AddToMemory(QString line);
    void TakePendingLines() const; // with fLock held

    alignas(64) std::atomic<bool> fActive{false};
    std::atomic<int> fErrorCount{0};
    // Memory-mode lines not yet in fLogStrings, newest first. Threads push
    // here and whoever gets the lock moves them over in order, so threads
    // logging at once do not queue up on the lock one line at a time.
    alignas(64) mutable std::atomic<PendingLine *> fPending{nullptr};
    alignas(64) mutable std::mutex fLock;
    QString fFileName;
    QByteArray fFileNameNative;
    mutable QStringList fLogStrings;
};

// The program's log.
extern TLogger Log;

} // namespace bvx
