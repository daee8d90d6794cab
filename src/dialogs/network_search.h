#pragma once
// The computers of the local network with their addresses, listed by a
// worker thread for the connection-path dialog's host names.

#include "database/sql_path_dialog.h"
#include "foundation/system_thread.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bvx
{

// One entry of the network neighbourhood: a computer ("\\NAME"), a
// container of more entries, or something else (a printer, a share).
struct TNetworkResource {
    QString RemoteName;
    bool IsServer = false;
    bool IsContainer = false;
};

// Where the entries come from; the thread asks it from its own thread.
class INetworkNeighbourhood
{
public:
    virtual ~INetworkNeighbourhood() = default;
    // The entries of Container; Container null for the top level.
    virtual std::vector<TNetworkResource> Enumerate(const TNetworkResource *Container,
                                                    const std::function<bool()> &Stop) = 0;
};

// The computers that announce file sharing or a workstation over multicast
// DNS (the Avahi daemon): one container per kind of announcement. Without a
// daemon the neighbourhood is empty.
std::unique_ptr<INetworkNeighbourhood> MakeAvahiNeighbourhood();

class TNetworkSearchThread : public TThreadEx, public INetworkSearch
{
public:
    // With FindFirst the search ends as soon as more than one computer is listed.
    explicit TNetworkSearchThread(bool FindFirst,
                                  std::unique_ptr<INetworkNeighbourhood> Source = MakeAvahiNeighbourhood());
    ~TNetworkSearchThread() override;

    // Called on the main thread for each new computer, while not terminated.
    std::function<void(int Index, const QString &Name, const QString &IP)> OnComputerFound;
    // Called on the main thread once the search has ended by itself or by Terminate.
    std::function<void()> OnTerminate;
    // The first IPv4 address of a host name as dotted text, empty when it
    // has none; the system's resolver unless replaced before Start.
    std::function<QString(const QString &Host)> Resolve;

    QString GetComputerName(int Index) const;
    QString GetComputerIP(int Index) const;
    int FoundComputersCount() const;

    // INetworkSearch: Found gets each name, Done the end.
    void Start(std::function<void(const QString &)> Found, std::function<void()> Done) override;
    void Stop() override;

    using TThreadEx::Start;

protected:
    void Execute() override;

private:
    void Walk(const TNetworkResource *Container);

    bool fFindFirst;
    std::unique_ptr<INetworkNeighbourhood> fSource;
    mutable std::mutex fLock; // guards the two lists
    QStringList NameList, IPList;
    // False once the owner no longer wants to hear: queued reports die.
    std::shared_ptr<std::atomic<bool>> fAttached = std::make_shared<std::atomic<bool>>(true);
};

// The first IPv4 address of Host by getaddrinfo; a bare name is tried in
// the multicast DNS domain too.
QString ResolveIPv4(const QString &Host);

} // namespace bvx
