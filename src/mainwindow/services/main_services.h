#pragma once
// The outside services of the main window: the AI engines, the web client,
// the mail accounts and the mail macro, the directory sign-in with its
// account pop-up, and the domain watch (ai_wiring.cpp, web_wiring.cpp,
// mail_wiring.cpp, directory_wiring.cpp, domain_watch.cpp). Their settings
// are handed out after every settings load and collected again before a
// save. The window owns it and hands it what it needs through the hooks
// below (services_wiring.cpp); nothing here reaches the window itself.

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace bvx
{

class TAzureAccPopup;
class TAzureAD;
class TMainFile;
class TNetworkEvents;
class TSettings;
struct TAccountState;
struct TMailItemData;

class TMainServices : public QObject
{
    Q_OBJECT
public:
    explicit TMainServices(TSettings &Settings);
    ~TMainServices() override;

    // ------------------------------------------------------------ what the services need
    // The parent of the messages and of the account pop-up.
    std::function<QWidget *()> DialogParent;
    std::function<void(const QString &Text, int MsgType)> Log;
    // The phrase files' manager; null before start-up and after the end.
    std::function<TMainFile *()> MainFile;
    // The mail item the add-in handed over (null: none).
    std::function<const TMailItemData *()> MailItem;
    std::function<void(int Count)> UpdateStatsChars;
    // The account button shows the directory user; the position the pop-up
    // opens at (under the button, its right edge at the button's).
    std::function<void()> UpdateAzureButton;
    std::function<QPoint()> AccountPopupAt;
    // The window's state of the signed-in user: read from the sign-in once
    // there is one (SetAccountState), shown by the account pop-up (AccountState).
    std::function<void(const std::function<TAccountState()> &State)> SetAccountState;
    std::function<TAccountState()> AccountState;
    // The files' user checks follow a new directory identity (while loaded).
    std::function<void()> RefreshAll;
    std::function<bool()> AppLoaded, NoSettings;

    // ------------------------------------------------------------ AI, web, mail
    // The AI engines and their settings: handed over after a load, collected before a save.
    void ApplyAISettings();
    // The engines' texts in the interface language, at every change of it.
    void ApplyAIUsageFormat();
    void StoreAISettings();
    void ApplyWebSettings();
    // A proxy password found in the settings moves to the secret store, and
    // the settings keep its place empty; the password in force.
    QString MoveProxyPasswordToSecrets();
    void ApplyMailSettings();
    // The mail macro's handler and what it reaches here.
    void InstallMailMacros();

    // ------------------------------------------------------------ directory and domain
    // The directory sign-in: settings after every load, the stored sign-in at
    // the first, saved with the settings.
    void ApplyDirectorySettings(bool FirstLoad);
    void SaveDirectoryCredentials();
    void StartDirectorySignIn();
    // Signed out: starts the sign-in; signed in: offers the sign-out.
    void AzureAccountBtnClick();
    // The signed-in user's pop-up under the account button (made at its first click).
    TAzureAccPopup *AccountPopup = nullptr;
    // The sign-in (null before the first settings load).
    TAzureAD *SignIn() const { return fAzureAD.get(); }
    // The sign-in is no longer the data model's (at the end).
    void EndDirectorySignIn();
    // The domain watcher: directory features follow the domain network.
    void StartDomainWatcher();
    void DoDomainAuthChanged(TNetworkEvents *Sender, bool Authenticated);
    TNetworkEvents *NetworkEvents() const { return fNetworkEvents.get(); }
    void StopDomainWatcher();

private:
    void DoLog(const QString &Text, int MsgType) const;

    TSettings &fSettings;
    std::unique_ptr<TAzureAD> fAzureAD;
    std::unique_ptr<TNetworkEvents> fNetworkEvents;
};

} // namespace bvx
