#include "mainwindow/files/network_discovery.h"

#include "phrasefiles/server_discovery.h"

namespace bvx
{

TNetworkDiscovery::TNetworkDiscovery() = default;

TNetworkDiscovery::~TNetworkDiscovery()
{
    StopUDPScan();
}

bool TNetworkDiscovery::ScanNeeded() const
{
    if (Hooks.Closing && Hooks.Closing())
        return false;
    return udpClientsCount > 0 || (Hooks.ShouldScanForServers && Hooks.ShouldScanForServers());
}

void TNetworkDiscovery::InitUDPScan()
{
    if (fThread || !(Hooks.Enabled && Hooks.Enabled()))
        return;
    fThread = std::make_unique<TUDPScanThread>(
        Ports.ServerPort, Ports.ListenPort, Ports.BroadcastAddress, Ports.UdpTimeout,
        [this](const QString &Address) {
            if (Hooks.ServerFound)
                Hooks.ServerFound(Address);
        },
        [this](const QString &Address) {
            if (Hooks.SQLFound)
                Hooks.SQLFound(Address);
        });
    UpdateUDPEvent();
}

void TNetworkDiscovery::StopUDPScan()
{
    if (!fThread)
        return;
    fThread->SetEvent();
    fThread->Terminate();
    // The thread hears the stop within a short slice; it is joined either
    // way, since it calls back into this object.
    fThread.reset();
}

void TNetworkDiscovery::RestartUDPScan()
{
    StopUDPScan();
    InitUDPScan();
}

void TNetworkDiscovery::ChangeUDPClients(bool Up)
{
    if (Up)
        ++udpClientsCount;
    else if (udpClientsCount > 0)
        --udpClientsCount;
    UpdateUDPEvent();
}

void TNetworkDiscovery::UpdateUDPEvent()
{
    if (!fThread)
        return;
    if (ScanNeeded())
        fThread->SetEvent();
    else
        fThread->ResetEvent();
}

bool TNetworkDiscovery::EventSet() const
{
    return fThread && fThread->EventSet();
}

} // namespace bvx
