#include "mainwindow/files/network_files.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file_events.h"
#include "phrasefiles/phrase_file.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"

namespace bvx
{

namespace
{

template <class Event, class Handler> void Chain(Event &E, Handler H)
{
    Event before = E;
    E = [before, H](auto &&...Args) {
        H(Args...);
        if (before)
            before(Args...);
    };
}

} // namespace

void TNetworkFileEvents::Install(TMainFileEvents &Events)
{
    Chain(Events.OnFileNetworkChange, [this](TCustomQozFile *F, bool N) { FileNetworkChange(F, N); });
    Chain(Events.OnNetworkConnected, [this](TCustomQozFile *F) { NetConnected(F); });
    Chain(Events.OnNetworkDisconnected, [this](TCustomQozFile *F) { NetDisconnected(F); });
    Chain(Events.OnNetworkDoStats, [this](TCustomQozFile *F, bool V) { NetworkDoStats(F, V); });
    Chain(Events.OnNetworkError, [this](TCustomQozFile *F, int E) { NetworkError(F, E); });
    Chain(Events.OnNetworkFileStart, [this](TCustomQozFile *F) { NetworkFileStart(F); });
    Chain(Events.OnNetworkFileEnd, [this](TCustomQozFile *F) { NetworkFileEnd(F); });
    Chain(Events.OnNetworkFileStateChange, [this](TCustomQozFile *F) { NetworkFileStateChange(F); });
    Chain(Events.OnNetworkPoliciesChanged,
          [this](bool W, bool C, bool L) { NetworkPoliciesChanged(W, C, L); });
    Chain(Events.OnPasswordFailed, [this](TCustomQozFile *F) { PasswordFailed(F); });
    Chain(Events.OnCancelPassword, [this](TCustomQozFile *F) { CancelPassword(F); });
    Chain(Events.OnChangeRefused, [this](TCustomQozFile *F) { ChangeRefused(F); });
    // One answer only: the window asks for the password.
    Events.OnPasswordNeeded = [this](TCustomQozFile *F, bool Retry, QString &Pwd) {
        PasswordNeeded(F, Retry, Pwd);
    };
}

void TNetworkFileEvents::Log(const QString &Text, int MsgType) const
{
    if (Hooks.Log)
        Hooks.Log(Text, MsgType);
}

void TNetworkFileEvents::ForgetFile(TCustomQozFile *File)
{
    if (fNeedPassword == File)
        fNeedPassword = nullptr;
}

void TNetworkFileEvents::SetConnectCount(unsigned Value)
{
    fConnectCount = Value;
    if (Hooks.TrayChanged)
        Hooks.TrayChanged();
}

void TNetworkFileEvents::FileNetworkChange(TCustomQozFile *, bool IsNetwork)
{
    if (IsNetwork)
        ++fNetworkCount;
    else if (fNetworkCount > 0)
        --fNetworkCount;
    Log(QStringLiteral("Network changed [%1]").arg(fNetworkCount), 0);
    if (Hooks.TrayChanged)
        Hooks.TrayChanged();
    if (Hooks.CaptionChanged)
        Hooks.CaptionChanged();
}

void TNetworkFileEvents::NetConnected(TCustomQozFile *)
{
    Log(QStringLiteral("Network -> Connected"), 1);
    SetConnectCount(fConnectCount + 1);
}

void TNetworkFileEvents::NetDisconnected(TCustomQozFile *)
{
    Log(QStringLiteral("Network -> Disconnected"), 1);
    SetConnectCount(fConnectCount > 0 ? fConnectCount - 1 : 0);
}

void TNetworkFileEvents::NetworkDoStats(TCustomQozFile *, bool Value)
{
    if (Hooks.SetDoStatistics)
        Hooks.SetDoStatistics(Value);
}

void TNetworkFileEvents::NetworkFileStart(TCustomQozFile *)
{
    Log(QStringLiteral("Network -> Loading file intiated"), 1);
    if (!fLoading && Hooks.EnableProgram)
        Hooks.EnableProgram(false);
    fLoading = true;
}

void TNetworkFileEvents::NetworkFileEnd(TCustomQozFile *)
{
    Log(QStringLiteral("Network -> Loading file finished"), 1);
    if (fLoading && Hooks.EnableProgram)
        Hooks.EnableProgram(true);
    fLoading = false;
}

void TNetworkFileEvents::NetworkError(TCustomQozFile *, int ErrorID)
{
    Log(QStringLiteral("Network Error: ") + QString::number(ErrorID), 1);
    const unsigned loads = Hooks.LoadCount ? Hooks.LoadCount() : 0;
    if (fLoading && loads == 0) {
        fLoading = false;
        if (Hooks.EnableProgram)
            Hooks.EnableProgram(true);
        if (Hooks.TrayChanged)
            Hooks.TrayChanged();
    }
    switch (ErrorID) {
    case 1237:
        if (doNotCompatMsg) {
            doNotCompatMsg = false;
            if (Hooks.TrayChanged)
                Hooks.TrayChanged();
            if (Hooks.Message)
                Hooks.Message(AppTextOr(825, "Error"),
                              AppTextOr(866, "The phrase server refused the connection."), false);
        }
        break;
    case 1251:
        if (Hooks.Message)
            Hooks.Message(AppTextOr(825, "Error"),
                          AppTextOr(5900, "The phrase server did not take the phrase file."), true);
        break;
    default:
        break;
    }
}

void TNetworkFileEvents::NetworkFileStateChange(TCustomQozFile *File)
{
    if (Hooks.FileStateChanged)
        Hooks.FileStateChanged(File);
}

void TNetworkFileEvents::NetworkPoliciesChanged(bool CanWrite, bool CanConfig, bool CanConfigLocal)
{
    if (Hooks.PoliciesChanged)
        Hooks.PoliciesChanged(CanWrite, CanConfig, CanConfigLocal);
}

void TNetworkFileEvents::PasswordNeeded(TCustomQozFile *File, bool Retry, QString &Password)
{
    Password.clear();
    auto *file = dynamic_cast<TQozFile *>(File);
    const bool first = file && file->GetFirstPassword();
    if (!(first || (Retry && !fNeedPassword))) {
        // Asked before and cancelled, or nothing new to ask: no question.
        fNeedPassword = File;
        return;
    }
    fNeedPassword = nullptr;
    const QString caption = Retry ? AppTextOr(881, "Wrong password")
                                  : AppTextOr(880, "Network phrase file");
    const QString prompt = AppTextOr(882, "Password of the network phrase file:");
    const QString typed = Hooks.AskPassword ? Hooks.AskPassword(caption, prompt) : QString();
    if (typed.isEmpty() || typed == kCanceledPassword) {
        fNeedPassword = File;
        return;
    }
    Password = typed;
}

void TNetworkFileEvents::PasswordFailed(TCustomQozFile *File)
{
    // Local files say so in their own password window.
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file || !file->IsNetwork() || !Hooks.Message)
        return;
    Hooks.Message(AppTextOr(825, "Error"),
                  AppTextOr(2216, "The password of the phrase file %s is wrong.")
                      .replace(QLatin1String("%s"), File->Description()),
                  false);
}

void TNetworkFileEvents::ChangeRefused(TCustomQozFile *File)
{
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file || !Hooks.Message)
        return;
    Hooks.Message(AppTextOr(825, "Error"),
                  AppTextOr(6575, "The phrase server %1 did not let this program change the phrase "
                                  "file \"%2\": another program is changing it, or the server did not "
                                  "answer. Nothing was changed on the server; try again later.")
                      .arg(file->ServerLocation(), file->Description()),
                  true);
}

void TNetworkFileEvents::PasswordSave()
{
    if (Hooks.SaveSettings)
        Hooks.SaveSettings();
}

void TNetworkFileEvents::CancelPassword(TCustomQozFile *File)
{
    fNeedPassword = File;
}

} // namespace bvx
