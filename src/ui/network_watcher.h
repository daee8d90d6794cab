#pragma once
// Tells the main window whether the computer is on its domain network, so
// that the directory features (group and user lookups) follow the network.
// Each reachability change of the system's network starts a check on a
// worker thread; its result reaches the main thread after a short settling
// wait, and a changed state raises OnDomainAuthChanged there. One check runs
// at a time: changes that arrive during a check are dropped.

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace bvx
{

// Where reachability changes come from.
class TNetworkChangeSource
{
public:
    virtual ~TNetworkChangeSource() = default;
    // Starts calling Changed on the main thread for each change; false when
    // the system offers no change notices.
    virtual bool Subscribe(std::function<void()> Changed) = 0;
    virtual void Unsubscribe() = 0;
};

// The system's network information (the desktop's network manager, or
// the kernel's links through GLib).
std::unique_ptr<TNetworkChangeSource> SystemNetworkChangeSource();

class TNetworkEvents : public QObject
{
    Q_OBJECT
public:
    using TDomainAuthChanged = std::function<void(TNetworkEvents *Sender, bool IsDomainAuthenticated)>;
    // The check answers whether a controller of the joined domain is
    // reachable; it runs on a worker thread and fails by throwing.
    using TDomainCheck = std::function<bool()>;

    // Without a source the system's, without a check IsDomainControllerReachable.
    explicit TNetworkEvents(std::unique_ptr<TNetworkChangeSource> Source = {}, TDomainCheck Check = {},
                            QObject *Parent = nullptr);
    ~TNetworkEvents() override;

    // Subscribes once; the state is false until the first check ends.
    void Start();
    void Stop();
    bool Subscribed() const { return fSubscribed; }
    bool IsDomainAuthenticated() const { return FIsDomainAuthed; }
    // The network's connectivity changed: starts a check unless one runs.
    void NetworkConnectivityChanged();
    // A check is running.
    bool UpdateRunning() const;
    // The wait between a check and its result (500 ms).
    void SetSettleDelay(int Ms);
    // Replaces the check; only while none runs.
    void SetDomainCheck(TDomainCheck Check);

    TDomainAuthChanged OnDomainAuthChanged;

private:
    struct TShared;
    void CheckDone(bool State);

    std::unique_ptr<TNetworkChangeSource> fSource;
    std::shared_ptr<TShared> fShared;
    bool fSubscribed = false;
    bool FIsDomainAuthed = false;
};

} // namespace bvx
