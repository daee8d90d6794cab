// The domain watcher: when the computer reaches its domain network, the
// phrase files learn the user's directory identity again.
#include "mainwindow/services/main_services.h"

#include "foundation/system_users.h"
#include "phrasefiles/main_file.h"
#include "ui/network_watcher.h"

namespace bvx
{

void TMainServices::StartDomainWatcher()
{
    DoLog(QStringLiteral("Start the domain watcher..."), 0);
    fNetworkEvents = std::make_unique<TNetworkEvents>();
    fNetworkEvents->OnDomainAuthChanged = [this](TNetworkEvents *Sender, bool Authenticated) {
        DoDomainAuthChanged(Sender, Authenticated);
    };
    fNetworkEvents->Start();
}

void TMainServices::StopDomainWatcher()
{
    if (fNetworkEvents)
        fNetworkEvents->Stop();
}

void TMainServices::DoDomainAuthChanged(TNetworkEvents *, bool Authenticated)
{
    if (!Authenticated)
        return;
    const QString domain = GetWorkgroupName();
    const QString groups = GetUserGroups();
    DoLog(QStringLiteral("Domain authenticated"), 0);
    DoLog(QStringLiteral("Domain: ") + domain, 0);
    DoLog(QStringLiteral("Groups: ") + groups, 0);
    if (TMainFile *main = MainFile ? MainFile() : nullptr)
        main->UpdateUserADInfo(GetCurrentUserName(), groups, domain);
}

} // namespace bvx
