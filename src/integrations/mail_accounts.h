#pragma once
// The user's mail accounts: those of the mail program's profile (read only)
// and those of the "MailAccounts" setting, with their passwords from the
// secret store. config.xml never holds a password: one found in the setting
// is moved to the store.
//
// The setting's value, e.g.
//   <accounts default="work">
//     <account key="work" email="ann@example.org" name="Ann Example"
//              smtp="smtp.example.org" port="587" security="starttls" user="ann"
//              imap="imap.example.org" imapport="993" imapsecurity="tls" sent="Sent"/>
//   </accounts>
// security: "tls", "starttls" (the default) or "none".

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace bvx
{

class TSecretStore;

// How a connection is protected.
enum class TMailSecurity { None, StartTls, Tls };

struct TMailAccount {
    QString Key;   // the identity's or the setting's key ("id1", "work")
    QString Email; // its sender address
    QString Name;  // its full name
    QString Host;  // SMTP
    int Port = 0;  // 0: the port of the protection (587 or 465)
    TMailSecurity Security = TMailSecurity::StartTls;
    QString User;
    QString Password; // never logged
    // Where a copy of a sent mail goes; no host: none is kept.
    QString ImapHost;
    int ImapPort = 0; // 0: 993 with TLS, else 143
    TMailSecurity ImapSecurity = TMailSecurity::Tls;
    QString ImapUser; // empty: User
    QString ImapPassword;
    QString SentFolder = QStringLiteral("Sent");

    QString ImapLogin() const { return ImapUser.isEmpty() ? User : ImapUser; }
};

// The accounts of the setting's value; DefaultKey gets its "default".
std::vector<TMailAccount> ParseMailAccounts(const QString &Xml, QString *DefaultKey = nullptr);

// A password found in the setting, with the name it is stored under.
using TFoundMailPassword = QPair<QString, QString>;
// Takes the "password" and "imappassword" attributes out of Xml.
QList<TFoundMailPassword> TakeMailAccountPasswords(QString &Xml);

// The name of a server login's password in the store ("smtp:ann@host").
QString MailSecretName(const QString &Protocol, const QString &User, const QString &Host);

// Installed by the main window after every settings load: the setting's
// accounts and the store of their passwords.
void SetConfiguredMailAccounts(std::vector<TMailAccount> Accounts, const QString &DefaultKey);
void SetMailSecretStore(std::shared_ptr<TSecretStore> Store);
std::shared_ptr<TSecretStore> MailSecretStore();

// The setting's accounts, then the mail program's; the passwords of those
// that log in come from the store. DefaultKey: the setting's default, else
// the mail program's default identity.
std::vector<TMailAccount> UserMailAccounts(QString *DefaultKey = nullptr);

} // namespace bvx
