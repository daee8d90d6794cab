// Start-up of the main window, in its fixed order.
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/files/cloud_sync.h"
#include "phrasefiles/file_hooks.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/frame/road_ports.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"
#include "mainwindow/tray/main_tray.h"
#include "platform/desktop/secret_store.h"
#include "ui/balloons.h"

#include "ai/ai_macros.h"
#include "integrations/web_functions.h"
#include "ai/ai_registry.h"
#include "ai/register_plugin.h"
#include "dialogs/small_dialogs.h"
#include "mainwindow/frame/dialog_registry.h"

#include "expansion/caret_thread.h"
#include "expansion/event_monitor.h"
#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "foundation/system_processes.h"
#include "foundation/system_users.h"
#include "foundation/system_versions.h"
#include "foundation/text_encoding.h"
#include "foundation/errors.h"
#include "integrations/mail_config.h"
#include "keyhook/qozkey.h"
#include "platform/desktop/logind_session.h"
#include "platform/ipc/instance_channel.h"
#include "integrations/update_check.h"
#include "platform/ipc/named_objects.h"
#include "platform/x11/window_info.h"
#include "settings/settings_file.h"
#include "mainwindow/files/failed_files.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/session_notification.h"
#include "ui/shortcut_text_switch.h"
#include "ui/tray_icon.h"
#include "popupmenu/popup_settings.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWindow>

#include <initializer_list>

#include <sys/stat.h>
#include <unistd.h>

namespace bvx
{

namespace
{

// Logs "Init Time" once when start-up is left, whichever way.
struct TInitTimeGuard {
    std::function<void()> Done;
    ~TInitTimeGuard() { Done(); }
};

// Key names of hotkey texts, menu shortcuts and the window's hotkey editors
// in the current language.
void TranslateSharedControls(QWidget *Window)
{
    TranslateKeyNameTable();
    ShortCutTextHook().SetHooked(true);
    TranslateHotkeyEdits(Window);
}

// Owned by root or the user and writable by no one else.
bool TrustedPath(const QString &Path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Debug mode: the command line and every running process into the log.
void LogRunningProcesses(const QStringList &Args, const std::function<void(const QString &)> &Log)
{
    // The command line first: a secret value shows only its switch.
    QStringList args;
    for (const QString &arg : Args)
        args << (IsSecretArgument(arg) ? arg.section(QLatin1Char('='), 0, 0) : arg);
    Log(QStringLiteral("Command line: ") + args.join(u' '));
    const QString dashes(102, u'-');
    Log(dashes);
    Log(QStringLiteral("Running proccesses:"));
    QList<TProcessEntry> list;
    ListProcesses(list);
    for (const TProcessEntry &p : list) {
        // The program's description where its file has one, else where it runs from.
        const QString image = GetProcessImagePath(p.Pid);
        QString about = image.isEmpty() ? QString() : GetFileDescription(image);
        if (about.isEmpty())
            about = image;
        Log(p.Name + QStringLiteral(" - ") + about);
    }
    Log(dashes);
}

} // namespace

TSettingsContext TqozMWnd4::MakeSettingsContext() const
{
    TSettingsContext c;
    c.UserDataFolder = fPaths.UserDataFolder;
    c.DocumentsFolder = fPaths.DocumentsFolder;
    c.ProgramFolder = fPaths.ProgramFolder;
    c.CommonFolder = fPaths.CommonDataFolder;
    c.ConfigFileArg = fCmd.ConfigPath;
    c.Portable = fPaths.DoPortable;
    c.ProxyForced = fCmd.ProxyLoaded;
    c.AIEngineNames = RegisteredAIEngineNames();
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        c.ScreenHeight = s->size().height();
        c.PixelsPerInch = int(s->logicalDotsPerInch());
    }
    c.ProgramVersion = QCoreApplication::applicationVersion().isEmpty()
                           ? QStringLiteral("18.0.0")
                           : QCoreApplication::applicationVersion();
    return c;
}

void TqozMWnd4::LoadCommandLine()
{
    fCmd = TCommandLine();
    // A beta build says so in its version text; "-nobeta" still turns it off.
    fCmd.BetaBuild = ProgramIsBetaBuild();
    TCommandLineEnv env;
    env.IsRoot = ::geteuid() == 0;
    env.CurrentUserName = GetCurrentUserName();
    for (const QString &arg : fOptions.Args) {
        const TSwitchResult r = bvx::ProcCommandLine(fCmd, arg, env);
        if (r == TSwitchResult::Rejected)
            DoLog(QStringLiteral("Command-line value refused: ") +
                      (IsSecretArgument(arg) ? arg.section(QLatin1Char('='), 0, 0) : arg),
                  8);
    }
    // Shift held while the program starts: the debug mode is offered.
    if (QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier) {
        TDebugMsgDlg ask(QApplication::applicationDisplayName());
        if (RunModal(ask) == mrYes) {
            fCmd.doDebug = true;
            fCmd.ScanFormatting = ask.ScanFmtCheck->isChecked();
            fCmd.ScanLinks = ask.ScanLinksCheck->isChecked();
        }
    }
    if (fCmd.FullDebug)
        LoggerMemoryMode = true;
    if (fCmd.doDebug && !bvx::Log.Active()) {
        QString folder = fCmd.DebugFolder;
        if (folder.isEmpty()) {
            QString base = qEnvironmentVariable("XDG_STATE_HOME");
            if (base.isEmpty())
                base = QDir::homePath() + QStringLiteral("/.local/state");
            folder = base + QStringLiteral("/Brevantix");
        }
        bvx::Log.SetFileName(folder + QStringLiteral("/Debug_Brevantix_%1.txt")
                                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_hh.mm"))));
        bvx::Log.SetActive(true);
    }
    if (fCmd.doDebug) {
        DoLog(QStringLiteral("Starting Brevantix"), 0);
        LogRunningProcesses(fOptions.Args, [this](const QString &Line) { DoLog(Line, 0); });
    }
    if (fCmd.ScanFormatting || fCmd.ScanLinks)
        DoLog(QStringLiteral("Debug scans chosen at start: formatting %1, links %2")
                  .arg(int(fCmd.ScanFormatting))
                  .arg(int(fCmd.ScanLinks)),
              0);
    if (fCmd.LogCount >= 0)
        LoggerMaxLines = fCmd.LogCount;
    fNoSettings = fNoSettings || fCmd.NoSettings;
}

void TqozMWnd4::ProcCommandLine(const QString &Arg)
{
    TCommandLineEnv env;
    env.IsRoot = ::geteuid() == 0;
    env.CurrentUserName = GetCurrentUserName();
    DoLog(QStringLiteral("ProcCommandLine: ") +
              (IsSecretArgument(Arg) ? Arg.section(QLatin1Char('='), 0, 0) + QStringLiteral("=(value removed)") : Arg),
          0);
    if (bvx::ProcCommandLine(fCmd, Arg, env) == TSwitchResult::Shutdown) {
        // An open help or wizard balloon goes first: it is a window of its own.
        CloseBubble();
        // So do the floating toolbars, whose windows refuse a close from outside.
        if (fPhraseFiles) {
            const auto shown = fPhraseFiles->MainFile().Toolbars();
            for (TCustomQozFolder *t : shown)
                t->CloseToolbar();
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void TqozMWnd4::ApplyCommandLineToSettings()
{
    if (fCmd.ProxyLoaded) {
        fSettings.SetValue(QStringLiteral("General"), QStringLiteral("DoProxy"), 1);
        if (!fCmd.ProxyAddr.isEmpty())
            fSettings.SetValue(QStringLiteral("General"), QStringLiteral("ProxyServer"), fCmd.ProxyAddr);
        if (fCmd.ProxyPort >= 0)
            fSettings.SetValue(QStringLiteral("General"), QStringLiteral("ProxyPort"), fCmd.ProxyPort);
        if (!fCmd.ProxyName.isEmpty())
            fSettings.SetValue(QStringLiteral("General"), QStringLiteral("ProxyUsername"), fCmd.ProxyName);
        if (!fCmd.ProxyPass.isEmpty())
            fSettings.SetValue(QStringLiteral("General"), QStringLiteral("ProxyPassword"), fCmd.ProxyPass);
    }
    if (fCmd.HasClientPassword) {
        fClientPassword = fCmd.ClientPassword;
        if (QFileInfo::exists(SettingsFileToWrite(MakeSettingsContext())))
            SaveClientPwd();
    }
}

void TqozMWnd4::LoadPlugins()
{
    const QString folder = fPaths.ProgramFolder + QStringLiteral("plugins");
    if (!QFileInfo(folder).isDir())
        return;
    if (!TrustedPath(folder)) {
        DoLog(QStringLiteral("Plugin folder skipped (owner or rights): ") + folder, 8);
        return;
    }
    AIPluginLog() = [this](const QString &Line) { DoLog(Line, 0); };
    for (const QFileInfo &fi : QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files)) {
        if (!TrustedPath(fi.absoluteFilePath())) {
            DoLog(QStringLiteral("Plugin skipped (owner or rights): ") + fi.fileName(), 8);
            continue;
        }
        DoLog(QStringLiteral("Register plugin: ") + fi.fileName(), 0);
        if (RegisterAIPlugin(fi.absoluteFilePath()))
            fPluginsLoaded << fi.absoluteFilePath();
    }
}

void TqozMWnd4::LogInitTime()
{
    ++fInitTimeLogged;
    DoLog(QStringLiteral("Init Time: %1 ms").arg(fStartTick.isValid() ? fStartTick.elapsed() : 0), 0);
    fIsDisabled = false;
}

void TqozMWnd4::FormCreate()
{
    // 1. Run marker and the socket other processes reach us by.
    fRunEvent = CreateGlobalEvent(QStringLiteral("Global\\QozRunEvent"), true, false);
    // The quit event an installer sets to end the program.
    fQuitWait = std::make_unique<TWaitThread>(
        [this] { QMetaObject::invokeMethod(this, [this] { PostToSelf(WM_TERMINATEREQUEST); }, Qt::QueuedConnection); },
        QStringLiteral("Global\\BrevantixEvent"));
    fAppLoaded = fClosing = false;
    if (!fOptions.SocketPath.isEmpty()) {
        fServer = std::make_unique<TInstanceServer>();
        fServer->OnCopyData = [this](quint32 Code, const QString &Text) { return fExpansion->CopyData(Code, Text); };
        fServer->OnRequest = [this](quint32 Msg) { return PeerRequest(Msg); };
        fServer->OnPost = [this](quint32 Msg) {
            // Other processes may only ask to show the window or to quit.
            if (Msg == WM_SHOWREQUEST || Msg == WM_TERMINATEREQUEST)
                PostToSelf(Msg);
        };
        fServer->OnRejected = [this](const QString &Why) { DoLog(Why, 8); };
        if (!fServer->Listen(fOptions.SocketPath))
            DoLog(QStringLiteral("Cannot listen for other instances: ") + fOptions.SocketPath, 8);
    }
    // 2. Folders, user id, portable mode.
    fPaths = InitPaths(fOptions.Args, fOptions.ProgramFolder, QProcessEnvironment::systemEnvironment(),
                       fOptions.Removable);
    if (!fPaths.UserNameOverride.isEmpty())
        UserNameOverride = fPaths.UserNameOverride;
    // 3. Command line.
    LoadCommandLine();
    RegisterDialogWindows([this] { return CachedCaretRect(); },
                          [this](quintptr Wnd, QRect &Caret) {
                              const qint64 pid = x11::WindowPid(x11::TWindowId(Wnd));
                              return Hooks().CaretThread() && pid > 0 && Hooks().CaretThread()->QueryCaret(pid, 200, Caret);
                          });
    fSettings.SetContext(MakeSettingsContext());
    // 6. Tray icon; without a tray the timer tries again.
    ShowTrayIcon();
    // Session end, lock and unlock from the login manager and the desktop session.
    Session().Start();
    // 12. Start tick; expansion off until the end.
    fStartTick.start();
    fIsDisabled = true;
    TInitTimeGuard guard{[this] { LogInitTime(); }};
    // 13.-18. Version, language, phrase-file manager and frames.
    DoLog(QStringLiteral("Brevantix %1").arg(QCoreApplication::applicationVersion()), 0);
    // 14. The language data beside the program.
    Language().LoadLanguageData();
    // Pop-up menus before the files: folders shown as toolbars open with them.
    PopupCommands().CreatePopupMenus();
    // 15. The trigger registry reports fired triggers to the main window.
    Target().InstallTriggerEvents();
    {
        TPhraseFilesWiring::TOptions o;
        o.Window = fHandle;
        o.UserDataFolder = fPaths.UserDataFolder;
        o.TempFolder = fPaths.TempFolder;
        o.UserName = GetCurrentUserName();
        o.Portable = fPaths.DoPortable;
        o.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
        // A file that cannot be read says so (a damaged database among them).
        o.ShowError = [this](const QString &, const QString &Text) { ShowErrorMessage(Text); };
        auto secrets = std::make_shared<TSecretStore>(
            SettingsSecretStore(MakeSettingsContext(), QStringLiteral("PhraseFiles")));
        o.StoreSecret = [secrets](const QString &Name, const QString &Secret) {
            return secrets->Store(Name, Secret);
        };
        o.LookupSecret = [secrets](const QString &Name) { return secrets->Lookup(Name); };
        o.DirTree = fPhraseViews->DirTreeAdapter();
        o.PhraseTree = fPhraseViews->PhraseTreeAdapter();
        fPhraseFiles = std::make_unique<TPhraseFilesWiring>(EventMonitor(), std::move(o));
        // Settings published by another participant of a shared file.
        FileServices().SharedConfig = [this](TQozFile *, const QString &Text, const QString &GlobalUser) {
            if (fCloudSync)
                fCloudSync->HubSetConfig(Text, GlobalUser);
        };
        fPhraseViews->SetMainFile(&fPhraseFiles->MainFile());
        RoadPorts().InstallRoadPorts();
        FileCommands().InstallFileEvents();
        RoadPorts().InstallMacroStateHooks();
    }
    fPhraseManagerReady = true;
    PopupCommands().ConnectPhraseMenus();
    PopupCommands().ConnectItemEditingEvents();
    // 20. The built-in AI engines and their macros, then the engine plug-ins.
    RegisterBuiltInAIEngines();
    InstallAIMacros();
    // A macro without a ready engine is asked about after its phrase.
    AIEngineMissingHook = [this](bool Translation) {
        if (fExpansion)
            fExpansion->MarkAIEngineMissing(Translation);
    };
    InstallWebMacros();
    fMainServices->InstallMailMacros();
    LoadPlugins();
    // The plug-in engines' keys are read and written with the built-in ones.
    fSettings.SetContext(MakeSettingsContext());
    // 21. Password of the built-in SQL client login.
    {
        TXMLConfigFile ini(SettingsFileToWrite(MakeSettingsContext()), QStringLiteral("utf-8"), kSettingsSkeleton);
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        ini.ReadBinaryStream(QStringLiteral("Server"), QStringLiteral("UserData"), buf);
        // It lives in the secret store; an older copy in config.xml moves there once.
        TSecretStore secrets = SettingsSecretStore(MakeSettingsContext(), QStringLiteral("SQLClient"));
        try {
            const QByteArray stored = buf.data();
            if (!stored.isEmpty()) {
                const QString old = UnscrambleStr(Base64DecodeStr(QString::fromUtf8(stored)), fPaths.UserId);
                if (!old.isEmpty() && secrets.Store(QStringLiteral("UserData"), old)) {
                    ini.WriteString(QStringLiteral("Server"), QStringLiteral("UserData"), QString());
                    ini.UpdateFile(false);
                }
                if (fClientPassword.isEmpty())
                    fClientPassword = old;
            }
        } catch (const std::exception &e) {
            DoLog(QStringLiteral("Client password not read: ") + QString::fromUtf8(e.what()), 8);
        }
        if (fClientPassword.isEmpty())
            fClientPassword = secrets.Lookup(QStringLiteral("UserData"));
    }
    // 22. Settings, then what the command line forces over them.
    LoadSettings(true, QString(), false);
    ApplyCommandLineToSettings();
    // 26. The learning engine takes its settings and reads its dictionary.
    Learning().ApplySettings();
    Learning().LoadDictionary();
    // A file that failed at the last start and again now: kept or taken out, once.
    if (fPhraseFiles &&
        ReviewFilesFailedAtStart(
            fPhraseFiles->MainFile(), fSettings, [this](const QString &Q) { return Confirm(Q); },
            [this](const QString &Line) { DoLog(Line, 0); }))
        SaveSettings(QString(), true);
    // 24. The shared settings of the shared files.
    if (fPhraseFiles) {
        DoLog(QStringLiteral("Checking sync config"), 0);
        try {
            fPhraseFiles->MainFile().LoadSyncConfig();
        } catch (const std::exception &e) {
            DoLog(QStringLiteral("Failed loading sync config file: \r") + QString::fromUtf8(e.what()), 8);
        }
    }
    // A new user (the first-start balloon was never shown) or a first start
    // asked for again: the wizard is offered at the first opening.
    fFirstStartPending = fCmd.doFirstStart &&
                         (fSettings.Bool(QStringLiteral("General"), QStringLiteral("FirstStart")) ||
                          fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("FirstStart")));
    // A file to open given on the command line joins the loaded files.
    if (!fCmd.OpenOnStart.isEmpty()) {
        const QString open = fCmd.OpenOnStart;
        fCmd.OpenOnStart.clear();
        OpenLocalPhraseFile(open);
    }
    // Until a target program is known every folder and phrase is visible.
    UpdateAppVis(QString(), QString(), true, nullptr, QString());
    // Values equal to their start value raised no change: the hotkeys and hook
    // switches they stand for are applied here once.
    const auto applyOnce = [this](const char *Section, std::initializer_list<const char *> Names,
                                  const QVariant &Old) {
        const QString section = QLatin1String(Section);
        for (const char *name : Names) {
            const int k = FindSettingKey(section, QLatin1String(name));
            ApplySettingChange(SettingsCatalog()[size_t(k)], Old, fSettings.Value(section, QLatin1String(name)));
        }
    };
    applyOnce("General",
              {"NewPhraseShortcut", "LastUsedShortcut", "OpenSetShortcut", "EnDisAppShortcut",
               "TrayPopupShortcut", "ClearClbCacheHotkey", "QuickSearchShortcut", "SkipHotkey",
               "ExecKey", "PopupShortcutType", "PopupMaxItems"},
              0);
    applyOnce("Popup", {"ExtraButtonsKey"}, 0);
    // The menu windows' own settings.
    for (const QString &name : PopupSettingNames()) {
        const int k = FindSettingKey(QStringLiteral("Popup"), name);
        if (k >= 0)
            ApplySettingChange(SettingsCatalog()[size_t(k)], QVariant(),
                               fSettings.Value(QStringLiteral("Popup"), name));
    }
    PopupCommands().ApplyPopupSearchSettings();
    PopupCommands().ApplyShowPopupTitle();
    applyOnce("Auto", {"DoFirstCaps", "FixDoubleCaps", "FixAllCaps2"}, QVariant());
    // The settings chose the language: the shared controls follow it.
    TranslateSharedControls(this);
    // 23.-33. Dictionaries, sync, user interface, learning, mail, clipboard.
    DoLog(QStringLiteral("Loading UI"), 0);
    DoLog(QStringLiteral("UI Loaded"), 0);
    // 29. The mail data of the mail macros: the first "mailconfig.dat" found.
    if (!fPaths.DoPortable) {
        SetMailConfigPassword(fSettings.Str(QStringLiteral("General"), QStringLiteral("MailConfigPassword")));
        const QString mailData = FindMailConfigFile({fPaths.UserDataFolder, fPaths.CommonDataFolder, fPaths.ProgramFolder});
        try {
            if (!mailData.isEmpty())
                LoadMailConfig(mailData);
        } catch (const Error &e) {
            DoLog(QStringLiteral("Failed to load outlook plugin configuration: ") + e.Message(), 0);
        }
    }
    // 27. The domain watcher.
    fMainServices->StartDomainWatcher();
    // 31. Shared files: those connected since their last run, or all of them
    // when the settings ask for a synchronisation at start.
    CloudSync().SyncAllFiles(
        !fSettings.Bool(QStringLiteral("Phrase File"), QStringLiteral("AutoSyncStart")));
    // 32. Clipboard changes reach the clipboard triggers.
    Target().InstallClipboardViewer();
    // 34.-35. Hotkeys (entered by the settings) and the keyboard hook.
    Hooks().InstallHotkeySystem();
    Hooks().InstallWinEventHooks();
    Hooks().InitKeyboardHook();
    if (fStartupFailed)
        return;
    // 39. Deferred work; the window starts hidden, so the tray hotkey is the session's.
    DelayTimer.start();
    Hooks().GrabTrayHotkey(true);
    // A portable program ends when its drive goes away.
    if (fPaths.DoPortable && !fPaths.ProgramFolder.isEmpty()) {
        fAppMount = MountPointOf(fPaths.ProgramFolder);
        if (fAppMount != QLatin1String("/")) {
            DriveTimer.setInterval(2000);
            connect(&DriveTimer, &QTimer::timeout, this, [this] {
                if (!IsMounted(fAppMount)) {
                    DriveTimer.stop();
                    Session().ProgramDriveRemoved();
                }
            });
            DriveTimer.start();
        }
    }
    // 40. The quit command comes through the socket (posted 1534).
    if (!isActiveWindow())
        fExpansion->Road().WndBeforePopup = ForegroundWindow();
}

void TqozMWnd4::ShowTrayIcon()
{
    if (!fTray) {
        fTray = std::make_unique<TCustomTrayIconEx>();
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("accessories-text-editor"));
        if (icon.isNull()) {
            QPixmap pm(32, 32);
            pm.fill(QColor(0x2a, 0x6f, 0xdb));
            icon = QIcon(pm);
        }
        fTray->SetIcon(icon);
        Tray().LoadTrayIcons(icon);
        fTray->SetIcons(Tray().TrayIcons());
        // Busy until the first refresh after loading.
        fTray->SetIconIndex(2);
        fTray->SetHint(QApplication::applicationDisplayName());
        fTray->SetBalloonTimeout(2000);
        fTray->OnBalloonClick = [this] { Tray().TrayIconBalloonClick(); };
        CreateTrayMenu();
        PopupCommands().InstallPopupHotkeyNotice();
        Tray().UpdateTrayIconEvents(true);
    }
    if (TryShowTrayIcon()) {
        TrayTimer.stop();
        DoLog(QStringLiteral("Tray icon shown"), 0);
    } else {
        if (!TrayTimer.isActive())
            TrayTimer.start();
        DoLog(QStringLiteral("Tray icon not shown; trying again"), 0);
    }
}

bool TqozMWnd4::TrayIconShown() const
{
    return QSystemTrayIcon::isSystemTrayAvailable() && fTray && fTray->IconShown();
}

bool TqozMWnd4::TryShowTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    fTray->SetVisible(true);
    if (fTray->IconShown())
        return true;
    fTray->SetVisible(false);
    return false;
}

void TqozMWnd4::ShowWindowWithoutTray()
{
    if (!fOptions.ShowWithoutTray || QSystemTrayIcon::isSystemTrayAvailable() || isVisible())
        return;
    DoLog(QStringLiteral("No system tray: the program window is shown"), 0);
    OpenMain();
    // The window takes the focus when the display has mapped it; that is done
    // before the program reports itself ready, so a window the user (or a
    // test) focuses afterwards keeps the focus.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && !(windowHandle() && windowHandle()->isExposed() && isActiveWindow())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void TqozMWnd4::TrayTimerTimer()
{
    if (fClosing) {
        TrayTimer.stop();
        return;
    }
    if (fTray && !TrayIconShown() && TryShowTrayIcon()) {
        TrayTimer.stop();
        DoLog(QStringLiteral("Tray icon shown"), 0);
    }
}

} // namespace bvx
