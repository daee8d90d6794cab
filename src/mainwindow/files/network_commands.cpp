// Network phrase files in the window: the two commands, the answers to the
// files' network and password events, and the search for servers.
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/file_events.h"
#include "mainwindow/files/network_discovery.h"
#include "mainwindow/files/network_files.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"
#include "mainwindow/trees/phrase_views.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/network_client.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/server_discovery.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace bvx
{

namespace
{

const QString kNetwork = QStringLiteral("Network");
const QString kGeneral = QStringLiteral("General");

TQozFile *FileOfItem(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    return dynamic_cast<TQozFile *>(Item->IsFileNode() ? Item : Item->ParentFile());
}

} // namespace

void TFileCommands::InstallNetworkEvents()
{
    fNetworkEvents = std::make_unique<TNetworkFileEvents>();
    TNetworkFileEvents::THooks &h = fNetworkEvents->Hooks;
    h.Log = [this](const QString &Text, int MsgType) { W.DoLog(Text, MsgType); };
    h.TrayChanged = [this] {
        if (!W.Closing())
            W.Tray().UpdateTrayIcon();
    };
    h.CaptionChanged = [this] {
        if (!W.Closing())
            UpdateAppCaption(W);
    };
    h.SetDoStatistics = [this](bool On) { W.Tray().SetDoStatistics(On); };
    h.EnableProgram = [this](bool Enable) { W.EnableProgram(Enable); };
    h.LoadCount = [this] { return W.fFileEvents ? W.FileEvents().LoadCount() : 0u; };
    h.Message = [this](const QString &Caption, const QString &Text, bool Warning) {
        // While the program or the session ends no box waits for an answer.
        if (W.fDestroyed || W.Closing() || W.Session().SessionEnding()) {
            W.DoLog(Caption + QStringLiteral(": ") + Text, 1);
            return;
        }
        ShowMessageBox(&W, Text, Caption,
                       MB_OK | (Warning ? MB_ICONWARNING : MB_ICONERROR | MB_SYSTEMMODAL));
    };
    h.FileStateChanged = [this](TCustomQozFile *) {
        if (W.Closing())
            return;
        W.ActionStates().UpdateMenuStatesFocused();
        W.StatusBar().UpdateStatusBar();
    };
    h.PoliciesChanged = [this](bool CanWrite, bool CanConfig, bool) {
        // Editing is offered only where the files may be written.
        if (QAction *open = W.findChild<QAction *>(QStringLiteral("OpenMainWndMenu")))
            open->setVisible(CanWrite);
        if (QAction *edit = W.findChild<QAction *>(QStringLiteral("EditPhrasesMenu")))
            edit->setVisible(CanWrite);
        if (QAction *settings = W.findChild<QAction *>(QStringLiteral("SettingsMenu")))
            settings->setEnabled(CanConfig);
        if (!W.Closing())
            W.ActionStates().UpdateMenuStatesFocused();
    };
    h.AskPassword = [](const QString &Caption, const QString &Prompt) {
        return PasswordInputBox(Caption, Prompt);
    };
    h.SaveSettings = [this] { W.SaveSettings(); };
    TMainFile &main = W.PhraseFiles()->MainFile();
    fNetworkEvents->Install(main.Events);
    // Files of the stored list that are network files count from the start.
    for (TCustomQozFile *f : main.Files())
        if (auto *q = dynamic_cast<TQozFile *>(f); q && q->IsNetwork())
            fNetworkEvents->FileNetworkChange(q, true);
    const TNetworkClientSettings defaults;
    TNetworkTimes &t = NetworkClientSettings().Times;
    t.ConnectTimeout = W.Settings().Int(kNetwork, QStringLiteral("ConnectTimeout"));
    t.ReadTimeout = W.Settings().Int(kNetwork, QStringLiteral("ReadTimeout"));
    t.WaitTimeout = W.Settings().Int(kNetwork, QStringLiteral("WaitTimeout"));
    t.RetryRegister = W.Settings().Int(kNetwork, QStringLiteral("RetryRegister"));
    t.RetryConnect = W.Settings().Int(kNetwork, QStringLiteral("RetryConnect"));
    t.RetryPass = W.Settings().Int(kNetwork, QStringLiteral("RetryPass"));
    t.RetryPassCancel = W.Settings().Int(kNetwork, QStringLiteral("RetryPassCancel"));
    t.SuspendTimeout = W.Settings().Int(kNetwork, QStringLiteral("SuspendTimeout"));
    t.UdpTimeout = W.Settings().Int(kNetwork, QStringLiteral("UdpTimeout"));

    fUDPScan = std::make_unique<TNetworkDiscovery>();
    TNetworkDiscovery::THooks &d = fUDPScan->Hooks;
    d.Enabled = [this] { return W.Settings().Bool(kGeneral, QStringLiteral("BroadcastsEnabled")); };
    d.ShouldScanForServers = [this] { return fDiscovery.Searching; };
    d.Closing = [this] { return W.Closing(); };
    d.WaitThreadsTerminate = [this] {
        return W.Settings().Bool(kNetwork, QStringLiteral("WaitThreadsTerminate"));
    };
    d.ServerFound = [this](const QString &Address) { DoUDPServerFound(Address); };
    d.SQLFound = [this](const QString &Address) { DoUDPSQLFound(Address); };
    // The saved totals go to servers that asked for them.
    std::function<void()> statusBefore = W.Tray().StatusChanged;
    W.Tray().StatusChanged = [this, statusBefore] {
        if (statusBefore)
            statusBefore();
        if (W.PhraseFiles() && !W.Closing())
            W.PhraseFiles()->MainFile().UpdateStats(int(W.Tray().TypingStats().TotalTimeSaved),
                                                     W.Tray().TypingStats().TotalMoneySaved);
    };
    QPointer<TFileCommands> self(this);
    main.SetUDPCallback([self](bool Up) {
        if (self && self->fUDPScan)
            self->fUDPScan->ChangeUDPClients(Up);
    });
    InitUDPScan();
    InstallServerCheck();
}

void TFileCommands::InstallServerCheck()
{
    // The server choice checks its answer: the address typed (or, with the
    // automatic choice, the first server that answers a broadcast) must
    // greet as a phrase server.
    TServerSelectDlg::ServerCheck() =
        [this](const QString &Address, int Port,
               std::function<void(const QString &, int, bool)> Done) -> std::function<void()> {
        const QString list =
            Address.isEmpty() ? QString() : Address + u':' + QString::number(Port);
        auto thread = std::make_shared<std::unique_ptr<TServerCheckThread>>();
        const QString target = W.Settings().Str(kGeneral, QStringLiteral("UDPBroadcastAddress"));
        *thread = std::make_unique<TServerCheckThread>(
            list,
            [Done](const QString &Server, quint16 P, bool Found) {
                // Told after this event: the dialog frees the check meanwhile.
                QMetaObject::invokeMethod(
                    qApp, [Done, Server, P, Found] { Done(Server, int(P), Found); },
                    Qt::QueuedConnection);
            },
            quint16(W.Settings().Int(kGeneral, QStringLiteral("ServerUDPPort2"))),
            quint16(W.Settings().Int(kGeneral, QStringLiteral("ListenUDPPort"))), quint16(Port),
            target.isEmpty() ? QStringLiteral("255.255.255.255") : target);
        return [thread] {
            if (*thread)
                (*thread)->Terminate();
            thread->reset();
        };
    };
}

void TFileCommands::ReleaseNetworkEvents()
{
    TServerSelectDlg::ServerCheck() = nullptr;
    if (fNetworkEvents)
        fNetworkEvents->Hooks = {};
    if (fUDPScan)
        fUDPScan->StopUDPScan();
}

void TFileCommands::InitUDPScan()
{
    if (!fUDPScan)
        return;
    TNetworkDiscovery::TPorts &p = fUDPScan->Ports;
    p.ServerPort = quint16(W.Settings().Int(kGeneral, QStringLiteral("ServerUDPPort2")));
    p.ListenPort = quint16(W.Settings().Int(kGeneral, QStringLiteral("ListenUDPPort")));
    const QString target = W.Settings().Str(kGeneral, QStringLiteral("UDPBroadcastAddress"));
    p.BroadcastAddress = target.isEmpty() ? QStringLiteral("255.255.255.255") : target;
    p.UdpTimeout = NetworkClientSettings().Times.UdpTimeout;
    ReevaluateDiscovery();
    fUDPScan->InitUDPScan();
    fUDPScan->UpdateUDPEvent();
}

void TFileCommands::RestartUDPScan()
{
    if (!fUDPScan)
        return;
    fUDPScan->StopUDPScan();
    InitUDPScan();
}

TQozFile *TFileCommands::AddNetworkPhraseFile(const QString &Server)
{
    if (!W.PhraseFiles())
        return nullptr;
    QString server = Server;
    if (server.isEmpty()) {
        if (fUDPScan)
            fUDPScan->StopUDPScan();
        server = ChooseFileServer ? ChooseFileServer(QString(), true)
                                  : ShowServerSelectDlg(QString(), true);
        InitUDPScan();
        if (server.isEmpty())
            return nullptr;
    }
    TMainFile &main = W.PhraseFiles()->MainFile();
    auto *file = dynamic_cast<TQozFile *>(main.InsertNew(
        main.LastChild(), dtFile, AppTextOr(2977, "Network phrase file"), QString(), false));
    if (!file)
        return nullptr;
    if (W.PhraseViews())
        W.PhraseViews()->ResetPhraseSortOrder();
    file->AskForPassword = true;
    int answer = 1;
    if (server.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        // The file waits for a server found on the network.
        answer = file->SetLocation(file->ServerLocation(), ftNetwork, false, false);
        file->SetDoUDP(true);
        main.AddToWaitList(file);
        ReevaluateDiscovery();
    } else {
        file->SetDoUDP(false);
        answer = file->SetLocation(server, ftNetwork, false, false);
    }
    if (answer != 1) {
        ShowMessageBox(&W,
                       answer == 2 ? AppTextOr(993, "This phrase file is open already.")
                                   : AppTextOr(866, "The phrase server refused the connection."),
                       AppTextOr(825, "Error"), MB_OK | MB_ICONWARNING);
        file->Delete(true);
        return nullptr;
    }
    W.DoLog(QStringLiteral("Network phrase file added: ") + server, 0);
    if (W.PhraseViews()) {
        W.PhraseViews()->DirModel().Flush();
        W.PhraseViews()->SelectDataNode(file, true, true, true);
    }
    W.HelpBubbles().ShowDataHint(file, AppTextOr(2593, "The phrase file is open."));
    W.SaveSettings();
    return file;
}

void TFileCommands::NewNetworkFileActExecute()
{
    AddNetworkPhraseFile(QString());
}

void TFileCommands::OpenNetworkFileActExecute()
{
    TQozFile *file = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file)
        return;
    if (fUDPScan)
        fUDPScan->StopUDPScan();
    const QString server = ChooseFileServer ? ChooseFileServer(file->ServerLocation(), true)
                                            : ShowServerSelectDlg(file->ServerLocation(), true);
    InitUDPScan();
    if (!server.isEmpty() && SetFileServer(file, server) == 0)
        W.SaveSettings();
}

} // namespace bvx
