#include "ui/network_watcher.h"

#include "foundation/system_users.h"

#include <QMetaObject>
#include <QNetworkInformation>

#include <chrono>
#include <mutex>
#include <thread>

namespace bvx
{

namespace
{

class TSystemNetworkChangeSource : public TNetworkChangeSource
{
public:
    bool Subscribe(std::function<void()> Changed) override
    {
        // The desktop's network manager, else any plug-in that tells reachability.
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend() &&
            !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return false;
        QNetworkInformation *info = QNetworkInformation::instance();
        if (!info)
            return false;
        fConnection = QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                                       [Changed](QNetworkInformation::Reachability) { Changed(); });
        return true;
    }
    void Unsubscribe() override { QObject::disconnect(fConnection); }

private:
    QMetaObject::Connection fConnection;
};

} // namespace

std::unique_ptr<TNetworkChangeSource> SystemNetworkChangeSource()
{
    return std::make_unique<TSystemNetworkChangeSource>();
}

// What a worker thread shares with the watcher; it outlives a watcher that
// goes while a check still runs.
struct TNetworkEvents::TShared {
    std::atomic<int> FUpdateRunning{0};
    std::atomic<int> SettleMs{500};
    TDomainCheck Check;
    // The watcher, until it goes; results are posted to it under the lock.
    std::mutex Lock;
    TNetworkEvents *Owner = nullptr;
};

TNetworkEvents::TNetworkEvents(std::unique_ptr<TNetworkChangeSource> Source, TDomainCheck Check,
                               QObject *Parent)
    : QObject(Parent), fSource(Source ? std::move(Source) : SystemNetworkChangeSource()),
      fShared(std::make_shared<TShared>())
{
    fShared->Check = Check ? std::move(Check) : TDomainCheck([] { return IsDomainControllerReachable(); });
    fShared->Owner = this;
}

TNetworkEvents::~TNetworkEvents()
{
    Stop();
    std::lock_guard lock(fShared->Lock);
    fShared->Owner = nullptr;
}

void TNetworkEvents::Start()
{
    if (fSubscribed)
        return;
    FIsDomainAuthed = false;
    fSubscribed = fSource->Subscribe([this] { NetworkConnectivityChanged(); });
}

void TNetworkEvents::Stop()
{
    if (!fSubscribed)
        return;
    fSource->Unsubscribe();
    fSubscribed = false;
}

bool TNetworkEvents::UpdateRunning() const { return fShared->FUpdateRunning.load() != 0; }

void TNetworkEvents::SetSettleDelay(int Ms) { fShared->SettleMs = Ms; }

void TNetworkEvents::SetDomainCheck(TDomainCheck Check)
{
    if (Check && !UpdateRunning())
        fShared->Check = std::move(Check);
}

void TNetworkEvents::NetworkConnectivityChanged()
{
    if (fShared->FUpdateRunning.exchange(1) == 1)
        return; // a check is running
    std::thread([shared = fShared] {
        bool state = false;
        try {
            state = shared->Check();
        } catch (...) {
            // A failed check tells nothing; the next change checks again.
            shared->FUpdateRunning.exchange(0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(shared->SettleMs.load()));
        // The watcher lives on the main thread: the result is handed there. A
        // result posted to a watcher that goes before it arrives is dropped.
        std::lock_guard lock(shared->Lock);
        if (TNetworkEvents *owner = shared->Owner)
            QMetaObject::invokeMethod(owner, [owner, state] { owner->CheckDone(state); }, Qt::QueuedConnection);
        else
            shared->FUpdateRunning.exchange(0);
    }).detach();
}

void TNetworkEvents::CheckDone(bool State)
{
    if (State != FIsDomainAuthed) {
        FIsDomainAuthed = State;
        if (OnDomainAuthChanged)
            OnDomainAuthChanged(this, State);
    }
    fShared->FUpdateRunning.exchange(0);
}

} // namespace bvx
