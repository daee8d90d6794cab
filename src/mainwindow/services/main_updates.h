#pragma once
// The update area of the main window: whether a check is due, the messages
// of the check and the download, the choice of an offer and the install
// step that hands a verified setup over and ends the program. The window
// owns it and hands it what it needs through the hooks below
// (services_wiring.cpp); nothing here reaches the window itself.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace bvx
{

class TMainTray;
class TSettings;
class TUpdateThread;
struct TCommandLine;
struct TProgramPaths;

class TMainUpdates : public QObject
{
    Q_OBJECT
public:
    TMainUpdates(TSettings &Settings, const TProgramPaths &Paths, const TCommandLine &Cmd);
    ~TMainUpdates() override;

    // ------------------------------------------------------------ what the updates need
    // The window's handle the check and the download post their messages to.
    std::function<intptr_t()> Handle;
    // The parent of the questions asked.
    std::function<QWidget *()> DialogParent;
    std::function<void(const QString &Text, int MsgType)> Log;
    std::function<TMainTray &()> Tray;
    // What the tray menu and the status bar show of the updates: one waits
    // to be installed / one is available; the status notice asks for a check.
    std::function<bool()> NeedInstallUpdate, UpdateAvailable, StatusCheckMode;
    std::function<void(bool NeedInstall, bool Available)> SetUpdateState;
    // The status notice that asks for a check (Text with its link).
    std::function<void(const QString &Text)> ShowCheckNotice;
    std::function<void()> UpdateTrayMenu;
    // The window caption tells the version; it changed.
    std::function<void()> UpdateCaption;
    std::function<void()> SaveSettings;
    std::function<void()> CloseWindow;
    // The settings window, when it is shown, takes the end of a check (Error
    // -1) and the failures of a check the user started (0 or 1 the server
    // not reached, 2 a setup not genuine); false: no window took it.
    std::function<bool(int Error)> SettingsCheckEnded;

    // ------------------------------------------------------------ checks
    // A check when one is due, the messages of the check and the download,
    // the choice of an offer. A verified setup waiting in the update folder
    // keeps that folder at shutdown (the install step sets the same flag).
    void CheckForUpdates();
    bool GetUpdates(bool isAuto, bool doMsg, bool Local);
    // Whether this installation may look for updates at all, and whether it
    // looks on its own (a channel is chosen).
    bool UpdatesEnabled() const;
    bool GetUpdatesEnabled() const;
    void DoUpdatesFound(bool Manual);
    // The "Check for updates" command.
    void UpdatesActExecute();
    void UpdatePendingItemClick();
    void UpdateBalloonClick(int Kind);
    // Asks for the update channel, then checks; due when the checks are off
    // and none ran for 180 days.
    void DoUpdateNag();
    bool UpdateNagDue() const;
    // The window's messages of the check and the download; false: not one of them.
    bool UpdateMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam);
    // The running check ends (at shutdown).
    void EndCheck();

    // ------------------------------------------------------------ install
    // 1, 2 a verified setup is ready, 4 its installation failed or was tried.
    int UpdateInstallState() const { return fUpdateInstallState; }
    // Installs the verified setup (InstallPath, else the update folder's)
    // through the update service or the installer helper and ends the
    // program; false when nothing was handed over (update_install.cpp).
    bool DoInstallUpdate(const QString &InstallPath, bool Silent);
    void SetKeepUpdateFolder(bool Value) { fKeepUpdateFolder = Value; }
    bool KeepUpdateFolder() const { return fKeepUpdateFolder; }

private:
    void DoLog(const QString &Text, int MsgType) const;
    void UpdateCheckDone(bool Success, int Interval);
    void ApplyUpdateEnvironment();
    void StoreUpdateState();

    TSettings &fSettings;
    const TProgramPaths &fPaths;
    const TCommandLine &fCmd;
    // The running update check, the download's state and the shutdown hand-over.
    std::unique_ptr<TUpdateThread> fUpdateThread;
    bool fUpdateDownloading = false, fKeepUpdateFolder = false;
    int fUpdateInstallState = 1;
};

} // namespace bvx
