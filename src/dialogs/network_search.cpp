#include "dialogs/network_search.h"

#include "platform/desktop/avahi_browse.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace bvx
{

namespace
{

// The most entries one container gives.
constexpr std::size_t kMaxEntries = 513;
// How long one kind of announcement is listened for.
constexpr int kBrowseMs = 3000;

// A workstation announces itself as "name [mac address]".
QString ComputerName(const std::string &Instance)
{
    QString n = QString::fromStdString(Instance);
    const int bracket = n.lastIndexOf(QLatin1String(" ["));
    if (bracket > 0 && n.endsWith(QLatin1Char(']')))
        n.truncate(bracket);
    return n.trimmed();
}

class TAvahiNeighbourhood : public INetworkNeighbourhood
{
public:
    std::vector<TNetworkResource> Enumerate(const TNetworkResource *Container,
                                            const std::function<bool()> &Stop) override
    {
        std::vector<TNetworkResource> r;
        if (!Container) {
            for (const char *type : {"_smb._tcp", "_workstation._tcp"})
                r.push_back({QLatin1String(type), false, true});
            return r;
        }
        for (const std::string &name :
             BrowseServiceNames(Container->RemoteName.toLatin1().constData(), kBrowseMs, kMaxEntries, Stop)) {
            const QString n = ComputerName(name);
            if (!n.isEmpty())
                r.push_back({QStringLiteral("\\\\") + n, true, false});
        }
        return r;
    }
};

void PostToMain(std::function<void()> F)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(F), Qt::QueuedConnection);
}

} // namespace

std::unique_ptr<INetworkNeighbourhood> MakeAvahiNeighbourhood()
{
    return std::make_unique<TAvahiNeighbourhood>();
}

QString ResolveIPv4(const QString &Host)
{
    const QByteArray name = Host.toLocal8Bit();
    if (name.isEmpty())
        return {};
    const auto first = [](const QByteArray &N) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *res = nullptr;
        QString ip;
        if (::getaddrinfo(N.constData(), nullptr, &hints, &res) == 0 && res) {
            char text[INET_ADDRSTRLEN] = {};
            const auto *in = reinterpret_cast<const sockaddr_in *>(res->ai_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                ip = QString::fromLatin1(text);
        }
        if (res)
            ::freeaddrinfo(res);
        return ip;
    };
    QString ip = first(name);
    if (ip.isEmpty() && !name.contains('.'))
        ip = first(name + ".local");
    return ip;
}

TNetworkSearchThread::TNetworkSearchThread(bool FindFirst, std::unique_ptr<INetworkNeighbourhood> Source)
    : Resolve(ResolveIPv4), fFindFirst(FindFirst), fSource(std::move(Source))
{
}

TNetworkSearchThread::~TNetworkSearchThread()
{
    fAttached->store(false);
    Terminate();
    WaitFor();
}

QString TNetworkSearchThread::GetComputerName(int Index) const
{
    std::lock_guard l(fLock);
    return Index >= 0 && Index < NameList.size() ? NameList[Index] : QString();
}

QString TNetworkSearchThread::GetComputerIP(int Index) const
{
    std::lock_guard l(fLock);
    return Index >= 0 && Index < IPList.size() ? IPList[Index] : QString();
}

int TNetworkSearchThread::FoundComputersCount() const
{
    std::lock_guard l(fLock);
    return int(IPList.size());
}

void TNetworkSearchThread::Start(std::function<void(const QString &)> Found, std::function<void()> Done)
{
    OnComputerFound = [Found = std::move(Found)](int, const QString &Name, const QString &) {
        if (Found)
            Found(Name);
    };
    OnTerminate = std::move(Done);
    TThreadEx::Start();
}

void TNetworkSearchThread::Stop()
{
    fAttached->store(false);
    Terminate();
}

void TNetworkSearchThread::Execute()
{
    if (fSource)
        Walk(nullptr);
    const auto attached = fAttached;
    PostToMain([this, attached] {
        if (attached->load() && OnTerminate)
            OnTerminate();
    });
}

void TNetworkSearchThread::Walk(const TNetworkResource *Container)
{
    std::vector<TNetworkResource> entries = fSource->Enumerate(Container, [this] { return Terminated(); });
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    for (const TNetworkResource &e : entries) {
        if (Terminated())
            return;
        if (e.IsServer) {
            bool known;
            {
                std::lock_guard l(fLock);
                known = NameList.contains(e.RemoteName, Qt::CaseInsensitive);
            }
            if (!known) {
                // The remote name without its two leading backslashes.
                const QString ip = Resolve ? Resolve(e.RemoteName.mid(2)) : QString();
                int index;
                {
                    std::lock_guard l(fLock);
                    IPList << ip;
                    NameList << e.RemoteName;
                    index = int(IPList.size()) - 1;
                }
                const auto attached = fAttached;
                PostToMain([this, attached, index, name = e.RemoteName, ip] {
                    if (attached->load() && OnComputerFound)
                        OnComputerFound(index, name, ip);
                });
                if (fFindFirst && index >= 1) {
                    Terminate();
                    return;
                }
            }
        }
        if (e.IsContainer)
            Walk(&e);
    }
}

} // namespace bvx
