#include "integrations/mail_accounts.h"
#include "foundation/xml_event_reader.h"

#include "integrations/quick_mail.h"
#include "platform/desktop/secret_store.h"

#include <QDomDocument>
#include <QMutex>
#include <QTextStream>

namespace bvx
{

namespace
{

struct TConfigured {
    QMutex Lock;
    std::vector<TMailAccount> Accounts;
    QString DefaultKey;
    std::shared_ptr<TSecretStore> Store;
};

TConfigured &Configured()
{
    static TConfigured c;
    return c;
}

TMailSecurity SecurityOf(const QString &Text, TMailSecurity Default)
{
    const QString t = Text.trimmed().toLower();
    if (t == QLatin1String("none"))
        return TMailSecurity::None;
    if (t == QLatin1String("tls") || t == QLatin1String("ssl"))
        return TMailSecurity::Tls;
    if (t == QLatin1String("starttls"))
        return TMailSecurity::StartTls;
    return Default;
}

// The value as a document; its root is <accounts>.
bool ParseXml(const QString &Xml, QDomDocument &Doc)
{
    return !Xml.trimmed().isEmpty() && SetBoundedContent(Doc, Xml) &&
           Doc.documentElement().tagName() == QLatin1String("accounts");
}

} // namespace

std::vector<TMailAccount> ParseMailAccounts(const QString &Xml, QString *DefaultKey)
{
    std::vector<TMailAccount> accounts;
    if (DefaultKey)
        DefaultKey->clear();
    QDomDocument doc;
    if (!ParseXml(Xml, doc))
        return accounts;
    const QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(QStringLiteral("account")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("account"))) {
        TMailAccount a;
        a.Email = e.attribute(QStringLiteral("email")).trimmed();
        if (a.Email.isEmpty())
            continue;
        a.Key = e.attribute(QStringLiteral("key"), a.Email).trimmed();
        a.Name = e.attribute(QStringLiteral("name"));
        a.Host = e.attribute(QStringLiteral("smtp")).trimmed();
        a.Port = e.attribute(QStringLiteral("port")).toInt();
        a.Security = SecurityOf(e.attribute(QStringLiteral("security")), TMailSecurity::StartTls);
        a.User = e.attribute(QStringLiteral("user"));
        a.ImapHost = e.attribute(QStringLiteral("imap")).trimmed();
        a.ImapPort = e.attribute(QStringLiteral("imapport")).toInt();
        a.ImapSecurity = SecurityOf(e.attribute(QStringLiteral("imapsecurity")), TMailSecurity::Tls);
        a.ImapUser = e.attribute(QStringLiteral("imapuser"));
        a.SentFolder = e.attribute(QStringLiteral("sent"), QStringLiteral("Sent"));
        accounts.push_back(a);
    }
    if (DefaultKey)
        *DefaultKey = root.attribute(QStringLiteral("default")).trimmed();
    return accounts;
}

QList<TFoundMailPassword> TakeMailAccountPasswords(QString &Xml)
{
    QList<TFoundMailPassword> found;
    QDomDocument doc;
    if (!ParseXml(Xml, doc))
        return found;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("account"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("account"))) {
        const QString user = e.attribute(QStringLiteral("user"));
        const QString imapUser = e.attribute(QStringLiteral("imapuser"), user);
        if (e.hasAttribute(QStringLiteral("password"))) {
            found << TFoundMailPassword(
                MailSecretName(QStringLiteral("smtp"), user, e.attribute(QStringLiteral("smtp")).trimmed()),
                e.attribute(QStringLiteral("password")));
            e.removeAttribute(QStringLiteral("password"));
        }
        if (e.hasAttribute(QStringLiteral("imappassword"))) {
            found << TFoundMailPassword(
                MailSecretName(QStringLiteral("imap"), imapUser, e.attribute(QStringLiteral("imap")).trimmed()),
                e.attribute(QStringLiteral("imappassword")));
            e.removeAttribute(QStringLiteral("imappassword"));
        }
    }
    if (!found.isEmpty()) {
        Xml.clear();
        QTextStream s(&Xml);
        doc.documentElement().save(s, -1);
    }
    return found;
}

QString MailSecretName(const QString &Protocol, const QString &User, const QString &Host)
{
    return Protocol + u':' + User + u'@' + Host.toLower();
}

void SetConfiguredMailAccounts(std::vector<TMailAccount> Accounts, const QString &DefaultKey)
{
    TConfigured &c = Configured();
    QMutexLocker l(&c.Lock);
    c.Accounts = std::move(Accounts);
    c.DefaultKey = DefaultKey;
}

void SetMailSecretStore(std::shared_ptr<TSecretStore> Store)
{
    TConfigured &c = Configured();
    QMutexLocker l(&c.Lock);
    c.Store = std::move(Store);
}

std::shared_ptr<TSecretStore> MailSecretStore()
{
    TConfigured &c = Configured();
    QMutexLocker l(&c.Lock);
    return c.Store;
}

std::vector<TMailAccount> UserMailAccounts(QString *DefaultKey)
{
    std::vector<TMailAccount> accounts;
    QString key;
    std::shared_ptr<TSecretStore> store;
    {
        TConfigured &c = Configured();
        QMutexLocker l(&c.Lock);
        accounts = c.Accounts;
        key = c.DefaultKey;
        store = c.Store;
    }
    QString profileDefault;
    const QString prefs = DefaultMailProfilePrefs();
    if (!prefs.isEmpty())
        for (TMailAccount &a : ReadMailAccounts(prefs, &profileDefault))
            accounts.push_back(std::move(a));
    bool known = false;
    for (const TMailAccount &a : accounts)
        known = known || (!key.isEmpty() && a.Key == key);
    if (!known)
        key = profileDefault;
    if (store)
        for (TMailAccount &a : accounts) {
            if (!a.User.isEmpty() && a.Password.isEmpty())
                a.Password = store->Lookup(MailSecretName(QStringLiteral("smtp"), a.User, a.Host));
            if (!a.ImapHost.isEmpty() && !a.ImapLogin().isEmpty() && a.ImapPassword.isEmpty())
                a.ImapPassword =
                    store->Lookup(MailSecretName(QStringLiteral("imap"), a.ImapLogin(), a.ImapHost));
        }
    if (DefaultKey)
        *DefaultKey = key;
    return accounts;
}

} // namespace bvx
