#pragma once
// The window's search for phrase servers on the local network: one
// discovery thread while the search is switched on in the settings, whose
// event is set while a network file waits for its server or a found server
// would still be offered.

#include <QString>

#include <functional>
#include <memory>

namespace bvx
{

class TUDPScanThread;

class TNetworkDiscovery
{
public:
    struct THooks {
        // General/BroadcastsEnabled.
        std::function<bool()> Enabled;
        // Whether a found server would still be used (the file commands'
        // evaluation of the open files and settings).
        std::function<bool()> ShouldScanForServers;
        std::function<bool()> Closing;
        // Network/WaitThreadsTerminate.
        std::function<bool()> WaitThreadsTerminate;
        std::function<void(const QString &Address)> ServerFound, SQLFound;
    };
    struct TPorts {
        quint16 ServerPort = 1047; // General/ServerUDPPort2
        quint16 ListenPort = 1036; // General/ListenUDPPort
        QString BroadcastAddress = QStringLiteral("255.255.255.255");
        int UdpTimeout = 1500;
    };
    THooks Hooks;
    TPorts Ports;

    TNetworkDiscovery();
    ~TNetworkDiscovery();

    void InitUDPScan();
    void StopUDPScan();
    // Stopped and started again with the settings as they are now.
    void RestartUDPScan();
    // Counts the files waiting for a server (Up: one more).
    void ChangeUDPClients(bool Up);
    // Sets or resets the discovery event.
    void UpdateUDPEvent();

    int UDPClientsCount() const { return udpClientsCount; }
    bool Running() const { return fThread != nullptr; }
    bool EventSet() const;
    TUDPScanThread *Thread() const { return fThread.get(); }

private:
    bool ScanNeeded() const;

    int udpClientsCount = 0;
    std::unique_ptr<TUDPScanThread> fThread;
};

} // namespace bvx
