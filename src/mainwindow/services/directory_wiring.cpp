// The directory sign-in of the main window: its registration and addresses
// from the settings, the stored sign-in read at the first load and saved
// with the settings, and the directory identity handed to the phrase files.
#include "mainwindow/frame/theme.h"
#include "mainwindow/services/account_popup.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"

#include "foundation/xml_config_file.h"
#include "integrations/directory_signin.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/secret_store.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "ui/network_watcher.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QToolButton>

namespace bvx
{

namespace
{

const QString kDirectory = QStringLiteral("Directory");

// The file the sign-in is saved in: the one the settings are saved in.
// Processes events until Done holds or Ms passed, looking every 100 ms.
void WaitProcessing(const std::function<bool()> &Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
    }
}

} // namespace

TMainServices::TMainServices(TSettings &Settings) : fSettings(Settings) {}

TMainServices::~TMainServices() = default;

void TMainServices::DoLog(const QString &Text, int MsgType) const
{
    if (Log)
        Log(Text, MsgType);
}

void TMainServices::EndDirectorySignIn()
{
    if (fAzureAD && Services().signIn == static_cast<DirectorySignIn *>(fAzureAD.get()))
        Services().signIn = nullptr;
}

void TMainServices::ApplyDirectorySettings(bool FirstLoad)
{
    if (!fAzureAD) {
        fAzureAD = std::make_unique<TAzureAD>();
        fAzureAD->OnLog = [this](const QString &Text) { DoLog(Text, 0); };
        fAzureAD->OnAuthEnd = [this] {
            DoLog(QStringLiteral("Signed in to the directory"), 0);
            if (UpdateAzureButton)
                UpdateAzureButton();
            fAzureAD->BufferUserData();
        };
        fAzureAD->OnUserDataChanged = [this] {
            if (TMainFile *main = MainFile ? MainFile() : nullptr)
                DoLog(QStringLiteral("Directory user: ") + main->GetUserName(), 0);
            if (UpdateAzureButton)
                UpdateAzureButton();
            // The files' user checks follow the directory identity.
            if (AppLoaded && AppLoaded() && RefreshAll)
                RefreshAll();
        };
        fAzureAD->OnUserExtrasChanged = [this] {
            if (UpdateAzureButton)
                UpdateAzureButton();
        };
        Services().signIn = fAzureAD.get();
        SetAccountState([this] {
            TAccountState s;
            s.Authorized = fAzureAD->IsAuthorized();
            s.DisplayName = fAzureAD->UserDisplayName();
            s.UserName = fAzureAD->UserName();
            s.Initials = fAzureAD->UserInitials();
            s.Photo = fAzureAD->UserPhoto();
            return s;
        });
    }
    TDirectorySettings d;
    d.Tenant = fSettings.Str(kDirectory, QStringLiteral("Tenant"));
    d.ClientId = fSettings.Str(kDirectory, QStringLiteral("ClientId"));
    d.ClientSecret = fSettings.Str(kDirectory, QStringLiteral("ClientSecret"));
    d.Scope = fSettings.Str(kDirectory, QStringLiteral("Scope"));
    d.IdentityURL = fSettings.Str(kDirectory, QStringLiteral("IdentityURL"));
    d.GraphURL = fSettings.Str(kDirectory, QStringLiteral("GraphURL"));
    d.RedirectPort = fSettings.Int(kDirectory, QStringLiteral("RedirectPort"));
    d.BrowserCommand = fSettings.Str(kDirectory, QStringLiteral("BrowserCommand"));
    d.CAFile = fSettings.Str(kDirectory, QStringLiteral("CAFile"));
    d.CredentialPassPhrase = fSettings.Str(kDirectory, QStringLiteral("CredentialPassPhrase"));
    fAzureAD->SetSettings(d);
    if (!FirstLoad)
        return;
    const QString file = OwnSettingsFile(fSettings.Context());
    fAzureAD->SetSecretStore(
        std::make_unique<TSecretStore>(SettingsSecretStore(fSettings.Context(), QStringLiteral("AzureAD"))));
    try {
        TXMLConfigFile ini(file, QStringLiteral("utf-8"), kSettingsSkeleton);
        fAzureAD->LoadCredentials(ini, QString());
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Directory sign-in not read: ") + QString::fromUtf8(e.what()), 8);
    }
    StartDirectorySignIn();
}

void TMainServices::StartDirectorySignIn()
{
    if (!fAzureAD->IsAuthorized())
        return;
    if (fAzureAD->CheckConnection()) {
        fAzureAD->BufferUserData();
    } else {
        // The new token's OnAuthEnd fetches the user data.
        fAzureAD->CheckAuthorization();
        WaitProcessing([this] { return fAzureAD->CheckConnection(); }, 10000);
    }
    WaitProcessing([this] { return !fAzureAD->UserName().isEmpty(); }, 5000);
}

void TMainServices::AzureAccountBtnClick()
{
    if (!fAzureAD)
        return;
    if (!fAzureAD->IsAuthorized()) {
        // A new sign-in in the browser; its token brings the user data.
        fAzureAD->ResetAuthorization();
        fAzureAD->CheckAuthorization();
        return;
    }
    if (!AccountPopup) {
        AccountPopup = new TAzureAccPopup(DialogParent());
        AccountPopup->OnSignOut = [this] {
            if (!fAzureAD)
                return;
            fAzureAD->SignOut();
            DoLog(QStringLiteral("Signed out of the directory"), 0);
            if (UpdateAzureButton)
                UpdateAzureButton();
            // The files' user checks go back to the local user.
            if (AppLoaded && AppLoaded() && RefreshAll)
                RefreshAll();
        };
    }
    AccountPopup->Account = AccountState ? AccountState() : TAccountState();
    AccountPopup->show();
    // Under the button, its right edge at the button's.
    const QPoint at = AccountPopupAt ? AccountPopupAt() : QCursor::pos();
    AccountPopup->move(at.x() - AccountPopup->width() + 1, at.y() + 1);
    AccountPopup->raise();
    AccountPopup->activateWindow();
    const QRect out = AccountPopup->SignOutLbl->geometry().translated(AccountPopup->pos());
    DoLog(QStringLiteral("Account pop-up: %1, %2, sign out at %3,%4")
              .arg(AccountPopup->UserDispNameLbl->text(), AccountPopup->UserNameLbl->text())
              .arg(out.center().x())
              .arg(out.center().y()),
          3);
}

void TMainServices::SaveDirectoryCredentials()
{
    if (!fAzureAD || (NoSettings && NoSettings()))
        return;
    try {
        TXMLConfigFile ini(OwnSettingsFile(fSettings.Context()), QStringLiteral("utf-8"),
                           kSettingsSkeleton);
        fAzureAD->SaveCredentials(ini, QString());
        ini.UpdateFile(false);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Directory sign-in not saved: ") + QString::fromUtf8(e.what()), 8);
    }
}

} // namespace bvx
