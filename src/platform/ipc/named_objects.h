#pragma once
// Named events and mutexes shared between the processes of one user. They live
// as files in a private folder ($XDG_RUNTIME_DIR/brevantix, mode 0700); names
// in the "Global\" namespace map to the same objects.
#include <QString>

#include <memory>

namespace bvx {

// Folder of the per-user objects; created with mode 0700 when missing. Empty
// when no private folder can be had.
QString NamedObjectFolder();
// When the usual folder of the objects was taken by someone else (another
// user's folder or a link under its name in the temporary folder), the two
// folders: the usual one and the private one used instead; both empty
// otherwise. Set by NamedObjectFolder.
struct TNamedObjectFolderSwitch {
    QString Usual, Used;
};
TNamedObjectFolderSwitch NamedObjectFolderSwitch();

class TNamedMutex
{
public:
    explicit TNamedMutex(const QString &Name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex &) = delete;
    TNamedMutex &operator=(const TNamedMutex &) = delete;

    bool IsValid() const { return fFd >= 0; }
    // TimeoutMs < 0 waits without limit.
    bool Acquire(int TimeoutMs = -1);
    void Release();
    bool Owned() const { return fOwned; }

private:
    int fFd = -1;
    bool fOwned = false;
};

class TNamedEvent
{
public:
    TNamedEvent(const QString &Name, bool ManualReset);
    ~TNamedEvent();
    TNamedEvent(const TNamedEvent &) = delete;
    TNamedEvent &operator=(const TNamedEvent &) = delete;

    bool IsValid() const { return fFd >= 0; }
    // True when this handle created the object.
    bool Created() const { return fCreated; }
    void SetEvent();
    void ResetEvent();
    // Waits until the event is set (an auto-reset event is reset by the
    // waiter that sees it); TimeoutMs < 0 waits without limit.
    bool WaitFor(int TimeoutMs = -1);

private:
    bool TakeIfSet();

    int fFd = -1;
    int fNotify = -1;
    bool fManualReset = false;
    bool fCreated = false;
};

std::unique_ptr<TNamedEvent> CreateGlobalEvent(const QString &Name, bool ManualReset, bool InitialState);
std::unique_ptr<TNamedMutex> CreateGlobalMutex(const QString &Name, bool InitialOwner);

} // namespace bvx
