#pragma once
// The program's single-instance lock: a lock file in the per-user folder,
// held for the life of the process and freed by the system when the process
// ends (a stale lock of a dead process is taken over).

#include <QString>

#include <memory>

class QLockFile;

namespace bvx
{

class TNamedMutex;

class TSingleInstance
{
public:
    // Name is the mutex name ("Brevantix"); "Global\" names map to the same folder.
    explicit TSingleInstance(const QString &Name);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True when this process now owns the lock; false when another instance
    // holds it or no private folder exists (both count as a running instance).
    bool Acquire();
    bool Owned() const { return fOwned; }

    // True when another process holds the lock named Name. Only reads the
    // system's lock table: it never creates the file or takes any lock, so
    // the program starting meanwhile is not disturbed.
    static bool HeldElsewhere(const QString &Name);

private:
    std::unique_ptr<QLockFile> fLock;
    bool fOwned = false;
};

} // namespace bvx
