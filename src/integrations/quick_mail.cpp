#include "integrations/quick_mail.h"

#include "integrations/address_book.h"
#include "integrations/mail_transport.h"
#include "ui/dialog_windows.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

namespace bvx
{

namespace
{

// user_pref("name", value); lines: strings unquoted, numbers and Booleans as text.
QHash<QString, QString> ReadPrefs(const QString &File)
{
    QHash<QString, QString> prefs;
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return prefs;
    static const QRegularExpression line(QStringLiteral(
        R"re(^\s*user_pref\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*("(?:[^"\\]|\\.)*"|[^)\s]+)\s*\)\s*;)re"));
    static const QRegularExpression escape(QStringLiteral(R"(\\(.))"));
    while (!f.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(f.readLine()));
        if (!m.hasMatch())
            continue;
        QString v = m.captured(2);
        if (v.startsWith(u'"'))
            v = v.mid(1, v.size() - 2).replace(escape, QStringLiteral("\\1"));
        prefs.insert(m.captured(1), v);
    }
    return prefs;
}

// A server's protection as the profile stores it (try_ssl, socketType): 0
// none (only when the profile says so), 2 STARTTLS, 3 TLS, else Otherwise.
TMailSecurity PrefSecurity(const QString &Value, TMailSecurity Otherwise)
{
    return Value == QLatin1String("0")   ? TMailSecurity::None
           : Value == QLatin1String("2") ? TMailSecurity::StartTls
           : Value == QLatin1String("3") ? TMailSecurity::Tls
                                         : Otherwise;
}

// An address for a mail header: "Name <addr>" with the name quoted.
QString HeaderAddress(const QString &Name, const QString &Email)
{
    if (Name.isEmpty())
        return Email;
    QString n = Name;
    n.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return QStringLiteral("\"%1\" <%2>").arg(n, Email);
}

// Header text that may hold non-ASCII: an encoded word. Line ends never pass.
QByteArray HeaderText(const QString &Text)
{
    QString t = Text;
    t.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
    bool ascii = true;
    for (QChar c : t)
        ascii = ascii && c.unicode() < 128;
    return ascii ? t.toUtf8() : "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

struct TCurlDeleter {
    void operator()(CURL *C) const { curl_easy_cleanup(C); }
};
struct TMimeDeleter {
    void operator()(curl_mime *M) const { curl_mime_free(M); }
};
struct TSlistDeleter {
    void operator()(curl_slist *L) const { curl_slist_free_all(L); }
};

} // namespace

std::vector<TMailAccount> ReadMailAccounts(const QString &PrefsFile, QString *DefaultKey)
{
    const QHash<QString, QString> p = ReadPrefs(PrefsFile);
    const auto pref = [&p](const QString &Name) { return p.value(Name); };
    std::vector<TMailAccount> accounts;
    // Identities in the order of the accounts, then any left over.
    QStringList keys;
    QHash<QString, QString> serverOf; // identity -> its account's incoming server
    for (const QString &account :
         pref(QStringLiteral("mail.accountmanager.accounts")).split(u',', Qt::SkipEmptyParts))
        for (const QString &id :
             pref(QStringLiteral("mail.account.%1.identities").arg(account.trimmed()))
                 .split(u',', Qt::SkipEmptyParts))
            if (!keys.contains(id.trimmed())) {
                keys << id.trimmed();
                serverOf.insert(id.trimmed(), pref(QStringLiteral("mail.account.%1.server").arg(account.trimmed())));
            }
    static const QRegularExpression identity(
        QStringLiteral(R"(^mail\.identity\.([^.]+)\.useremail$)"));
    QStringList rest;
    for (auto it = p.begin(); it != p.end(); ++it) {
        const QRegularExpressionMatch m = identity.match(it.key());
        if (m.hasMatch() && !keys.contains(m.captured(1)))
            rest << m.captured(1);
    }
    rest.sort();
    keys += rest;
    const QString defaultServer = pref(QStringLiteral("mail.smtp.defaultserver"));
    for (const QString &key : keys) {
        TMailAccount a;
        a.Key = key;
        a.Email = pref(QStringLiteral("mail.identity.%1.useremail").arg(key));
        if (a.Email.isEmpty())
            continue;
        a.Name = pref(QStringLiteral("mail.identity.%1.fullName").arg(key));
        QString server = pref(QStringLiteral("mail.identity.%1.smtpServer").arg(key));
        if (server.isEmpty())
            server = defaultServer;
        const QString s = QStringLiteral("mail.smtpserver.%1.").arg(server);
        a.Host = pref(s + QStringLiteral("hostname"));
        a.Port = pref(s + QStringLiteral("port")).toInt();
        a.User = pref(s + QStringLiteral("username"));
        a.Security = PrefSecurity(pref(s + QStringLiteral("try_ssl")), TMailSecurity::StartTls);
        // The IMAP server of the identity's account keeps the copies of sent mail.
        const QString in = QStringLiteral("mail.server.%1.").arg(serverOf.value(key));
        if (serverOf.contains(key) && pref(in + QStringLiteral("type")) == QLatin1String("imap")) {
            a.ImapHost = pref(in + QStringLiteral("hostname"));
            a.ImapPort = pref(in + QStringLiteral("port")).toInt();
            a.ImapUser = pref(in + QStringLiteral("userName"));
            a.ImapSecurity = PrefSecurity(pref(in + QStringLiteral("socketType")), TMailSecurity::Tls);
            // fcc_folder: "imap://user@host/Sent"; its last step names the folder.
            const QString fcc = pref(QStringLiteral("mail.identity.%1.fcc_folder").arg(key));
            if (!fcc.isEmpty())
                a.SentFolder = QUrl::fromPercentEncoding(fcc.section(u'/', 3).toUtf8());
        }
        accounts.push_back(a);
    }
    if (DefaultKey) {
        const QString account = pref(QStringLiteral("mail.accountmanager.defaultaccount"));
        *DefaultKey = pref(QStringLiteral("mail.account.%1.identities").arg(account))
                          .section(u',', 0, 0)
                          .trimmed();
    }
    return accounts;
}

QString DefaultMailProfilePrefs()
{
    const QString base = QDir::homePath() + QStringLiteral("/.thunderbird/");
    QSettings ini(base + QStringLiteral("profiles.ini"), QSettings::IniFormat);
    QString fallback;
    for (const QString &group : ini.childGroups()) {
        if (!group.startsWith(QLatin1String("Profile")) &&
            !group.startsWith(QLatin1String("Install")))
            continue;
        ini.beginGroup(group);
        QString path =
            ini.value(group.startsWith(QLatin1String("Install")) ? QStringLiteral("Default")
                                                                 : QStringLiteral("Path"))
                .toString();
        const bool relative = group.startsWith(QLatin1String("Install")) ||
                              ini.value(QStringLiteral("IsRelative"), 1).toInt() == 1;
        const bool isDefault = group.startsWith(QLatin1String("Install")) ||
                               ini.value(QStringLiteral("Default")).toInt() == 1;
        ini.endGroup();
        if (path.isEmpty())
            continue;
        const QString prefs = (relative ? base + path : path) + QStringLiteral("/prefs.js");
        if (!QFileInfo::exists(prefs))
            continue;
        if (isDefault)
            return prefs;
        if (fallback.isEmpty())
            fallback = prefs;
    }
    return fallback;
}

TAFQuickMail::TAFQuickMail()
{
    SetErrorMessage(QString());
    QString key;
    std::vector<TMailAccount> accounts = UserMailAccounts(&key);
    SetAccounts(std::move(accounts), key);
}

void TAFQuickMail::SetErrorMessage(const QString &Text)
{
    fErrorMessage = Text.isEmpty() ? QStringLiteral("Error sending mail") : Text;
}

void TAFQuickMail::SetAccounts(std::vector<TMailAccount> Accounts, const QString &DefaultKey)
{
    fAccounts = std::move(Accounts);
    fComboIndex = fAccounts.empty() ? -1 : 0;
    for (size_t i = 0; i < fAccounts.size(); ++i)
        if (fAccounts[i].Key == DefaultKey)
            fComboIndex = int(i);
}

void TAFQuickMail::SetComboAccounts(QComboBox *Combo)
{
    fComboAccounts = Combo;
    if (!Combo)
        return;
    Combo->clear();
    for (const TMailAccount &a : fAccounts)
        Combo->addItem(a.Email);
    Combo->setCurrentIndex(fComboIndex);
}

QString TAFQuickMail::DefaultEmail() const
{
    return fComboIndex >= 0 ? fAccounts[size_t(fComboIndex)].Email : QString();
}

void TAFQuickMail::ResetAll()
{
    TextToSend.clear();
    FileNames.clear();
    ToEmail.clear();
    ToCCEmail.clear();
    ToBCCEmail.clear();
    Subject.clear();
}

const TMailAccount *TAFQuickMail::SendingAccount() const
{
    if (!FromEmail.isEmpty())
        for (const TMailAccount &a : fAccounts)
            if (a.Email.compare(FromEmail, Qt::CaseInsensitive) == 0)
                return &a;
    return fComboIndex >= 0 ? &fAccounts[size_t(fComboIndex)] : nullptr;
}

QStringList TAFQuickMail::ComposeArguments() const
{
    QStringList args;
    if (!Subject.isEmpty())
        args << QStringLiteral("--subject") << Subject;
    if (!TextToSend.isEmpty())
        args << QStringLiteral("--body") << TextToSend.join(QStringLiteral("\r\n"));
    for (const QString &cc : ToCCEmail)
        args << QStringLiteral("--cc") << cc;
    for (const QString &bcc : ToBCCEmail)
        args << QStringLiteral("--bcc") << bcc;
    for (const QString &f : FileNames)
        args << QStringLiteral("--attach") << f;
    // A recipient that reads as an option ("--attach") is no address: the
    // tool would take it as one of its options.
    for (const QString &to : ToEmail)
        if (!to.trimmed().startsWith(u'-'))
            args << to;
    return args;
}

bool TAFQuickMail::Execute()
{
    fLastError.clear();
    if (ShowDialog) {
        // An argument vector, never a shell: no text here can become a command.
        const int rc = QProcess::execute(QStringLiteral("xdg-email"), ComposeArguments());
        if (rc != 0)
            fLastError = rc < 0 ? QStringLiteral("xdg-email did not start")
                                : QStringLiteral("xdg-email ended with %1").arg(rc);
        return rc == 0;
    }
    const TMailAccount *account = SendingAccount();
    if (!account) {
        fLastError = QStringLiteral("No mail account");
        return false;
    }
    return SendSmtp(*account);
}

bool TAFQuickMail::SendSmtp(const TMailAccount &A)
{
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        fLastError = QStringLiteral("Cannot start the mail connection");
        return false;
    }
    if (!SetupSmtp(curl.get(), A, &fLastError))
        return false;
    std::unique_ptr<curl_slist, TSlistDeleter> rcpt, headers;
    const auto append = [](std::unique_ptr<curl_slist, TSlistDeleter> &List,
                           const QByteArray &Text) {
        curl_slist *l = curl_slist_append(List.get(), Text.constData());
        if (l) {
            (void)List.release();
            List.reset(l);
        }
    };
    int count = 0;
    for (const QStringList *list : {&ToEmail, &ToCCEmail, &ToBCCEmail})
        for (const QString &r : *list)
            if (!EnvelopeAddress(r).isEmpty()) {
                append(rcpt, ("<" + EnvelopeAddress(r) + ">").toUtf8());
                ++count;
            }
    if (count == 0) {
        fLastError = QStringLiteral("No recipient");
        return false;
    }
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
    const auto join = [](const QStringList &L) {
        QStringList out;
        for (const QString &r : L)
            if (!EnvelopeAddress(r).isEmpty())
                out << EnvelopeAddress(r);
        return out.join(QStringLiteral(", ")).toUtf8();
    };
    append(headers, "From: " + HeaderText(HeaderAddress(A.Name, EnvelopeAddress(A.Email))));
    if (!ToEmail.isEmpty())
        append(headers, "To: " + join(ToEmail));
    if (!ToCCEmail.isEmpty())
        append(headers, "Cc: " + join(ToCCEmail));
    append(headers, "Subject: " + HeaderText(Subject));
    append(headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8());
    const QString domain = EnvelopeAddress(A.Email).section(u'@', -1);
    append(headers, "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() +
                        "@" + (domain.isEmpty() ? QByteArray("localhost") : domain.toUtf8()) + ">");
    append(headers, "MIME-Version: 1.0");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    std::unique_ptr<curl_mime, TMimeDeleter> mime(curl_mime_init(curl.get()));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = TextToSend.join(QStringLiteral("\r\n")).toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &f : FileNames) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(f).constData()) != CURLE_OK) {
            fLastError = QStringLiteral("Cannot attach ") + f;
            return false;
        }
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        fLastError = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    return true;
}

bool TAFQuickMail::GetAddressBook(QStringList *ToList, QStringList *CCList, const QString &Caption,
                                  int EditFields, QStringList *BCCList)
{
    std::unique_ptr<TAddressBookDlg> dlg = WindowFactory().Create<TAddressBookDlg>();
    if (!dlg)
        return false;
    if (!Caption.isEmpty())
        dlg->setWindowTitle(Caption);
    dlg->SetEditFields(EditFields);
    dlg->SetContacts(MailProfileContacts());
    if (RunModal(*dlg) != mrOk || dlg->EditFields() < 1)
        return false;
    QStringList *lists[3] = {ToList, CCList, BCCList};
    for (int c = 1; c <= 3; ++c)
        if (lists[c - 1])
            *lists[c - 1] += dlg->Chosen(c);
    return true;
}

bool MAPIAvailable(const std::vector<TMailAccount> &Accounts)
{
    return !Accounts.empty() ||
           !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

} // namespace bvx
