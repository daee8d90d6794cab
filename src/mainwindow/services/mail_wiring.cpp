// The user's mail accounts, handed out after every settings load: the
// "MailAccounts" setting and the secret store their passwords live in; and
// what the mail macro reaches in the main window.
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"

#include "integrations/office_convert.h"
#include "expansion/main_expansion.h"
#include "integrations/directory_signin.h"
#include "integrations/mail_accounts.h"
#include "integrations/mail_macros.h"
#include "macros/data/data_macros.h"
#include "macros/data/mail_names.h"
#include "macrodialogs/frame_registration.h"
#include "platform/desktop/secret_store.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"

namespace bvx
{

void TMainServices::ApplyMailSettings()
{
    const QString section = QStringLiteral("Mail"), name = QStringLiteral("MailAccounts");
    auto secrets = std::make_shared<TSecretStore>(SettingsSecretStore(fSettings.Context(), QStringLiteral("Mail")));
    // A password written into the setting moves to the secret store; the
    // next save leaves it out. One the store refuses is dropped, not kept.
    QString xml = fSettings.Str(section, name);
    const QList<TFoundMailPassword> found = TakeMailAccountPasswords(xml);
    for (const TFoundMailPassword &p : found)
        if (!secrets->Store(p.first, p.second))
            DoLog(QStringLiteral("The password of the mail login %1 could not be stored").arg(p.first), 8);
    if (!found.isEmpty())
        fSettings.SetValue(section, name, xml);
    QString defaultKey;
    std::vector<TMailAccount> accounts = ParseMailAccounts(xml, &defaultKey);
    SetConfiguredMailAccounts(std::move(accounts), defaultKey);
    SetMailSecretStore(std::move(secrets));
}

void TMainServices::InstallMailMacros()
{
    TMailMacroPorts &p = MailMacroPorts();
    p.MailMode = [this] {
        return fSettings.Int(QStringLiteral("Expert"), QStringLiteral("MailMode"));
    };
    // The mail macro's dialog shows the fields of the same mail program.
    MailFrameMode() = p.MailMode;
    p.WebMailURL = [this] {
        return fSettings.Str(QStringLiteral("Web"), QStringLiteral("WebMailURL"));
    };
    p.UpdateStatsChars = [this](int Count) {
        if (UpdateStatsChars)
            UpdateStatsChars(Count);
    };
    p.MailFailed = [this](const QString &Text) {
        DoLog(Text, 8);
        ShowMessageBox(DialogParent(), Text, QStringLiteral("Brevantix"), MB_OK | MB_ICONERROR);
    };
    bvx::InstallMailMacros();
    // The data macros: the mail item the add-in handed over, the directory
    // sign-in and the office conversions.
    TDataMacroPorts &d = DataMacroPorts();
    d.ReadMailItem = [this](TMailItemFields &Item) {
        const TMailItemData *item = MailItem ? MailItem() : nullptr;
        if (!item)
            return false;
        const TMailItemData &m = *item;
        Item = TMailItemFields{m.FromName,  m.FromMail, m.ReplyNames, m.OnBehalf, m.To,      m.Cc,
                               m.Bcc,       m.Subject,  m.Body,       m.HtmlBody, m.RtfBody, m.Companies,
                               m.FirstName, m.LastName, m.Company,    m.NickName, m.Address, m.CreationDate,
                               m.Attachments, m.Gender, m.SecurityKind};
        return true;
    };
    d.DirectorySignIn = [this] { return fAzureAD.get(); };
    d.WordFileAsRtf = [this](const QString &FileName, QByteArray &Rtf, QString &Error) {
        const bool ok = LoadWordFileAsRichText(FileName, Rtf, Error);
        if (!ok)
            DoLog(Error, 8);
        return ok;
    };
    InstallDataMacros();
}

} // namespace bvx
