#include "integrations/mail_transport.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace bvx
{

namespace
{

struct TCurlDeleter {
    void operator()(CURL *C) const { curl_easy_cleanup(C); }
};
struct TSlistDeleter {
    void operator()(curl_slist *L) const { curl_slist_free_all(L); }
};

// The protection options shared by SMTP and IMAP.
void SetupProtection(CURL *Curl, TMailSecurity Security)
{
    curl_easy_setopt(Curl, CURLOPT_USE_SSL,
                     Security == TMailSecurity::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(Curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT, 300L);
}

struct TUpload {
    const QByteArray *Data;
    qsizetype At = 0;
};

size_t ReadUpload(char *Buffer, size_t Size, size_t Count, void *User)
{
    auto *u = static_cast<TUpload *>(User);
    const size_t n = std::min(Size * Count, size_t(u->Data->size() - u->At));
    std::memcpy(Buffer, u->Data->constData() + u->At, n);
    u->At += qsizetype(n);
    return n;
}

size_t WriteDownload(char *Data, size_t Size, size_t Count, void *User)
{
    static_cast<QByteArray *>(User)->append(Data, qsizetype(Size * Count));
    return Size * Count;
}

} // namespace

QString EnvelopeAddress(const QString &Line)
{
    QString a = Line.trimmed();
    const qsizetype lt = a.lastIndexOf(u'<'), gt = a.lastIndexOf(u'>');
    if (lt >= 0 && gt > lt)
        a = a.mid(lt + 1, gt - lt - 1).trimmed();
    a.remove(QRegularExpression(QStringLiteral("[\r\n<>]")));
    return a;
}

bool SetupSmtp(CURL *Curl, const TMailAccount &A, QString *Error)
{
    if (!A.User.isEmpty() && A.Password.isEmpty()) {
        *Error = QStringLiteral("No password stored for %1 on %2").arg(A.User, A.Host);
        return false;
    }
    const bool tls = A.Security == TMailSecurity::Tls;
    const int port = A.Port > 0 ? A.Port : tls ? 465 : 587;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), A.Host)
                               .arg(port)
                               .toUtf8();
    curl_easy_setopt(Curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    SetupProtection(Curl, A.Security);
    if (!A.User.isEmpty()) {
        // libcurl copies the strings it is given.
        curl_easy_setopt(Curl, CURLOPT_USERNAME, A.User.toUtf8().constData());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, A.Password.toUtf8().constData());
    }
    const QByteArray from = ("<" + EnvelopeAddress(A.Email) + ">").toUtf8();
    curl_easy_setopt(Curl, CURLOPT_MAIL_FROM, from.constData());
    return true;
}

bool SendSmtpMessage(const TMailAccount &A, const QByteArray &Message, const QStringList &Recipients,
                     QString *Error)
{
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        *Error = QStringLiteral("Cannot start the mail connection");
        return false;
    }
    if (!SetupSmtp(curl.get(), A, Error))
        return false;
    std::unique_ptr<curl_slist, TSlistDeleter> rcpt;
    for (const QString &r : Recipients) {
        const QString a = EnvelopeAddress(r);
        if (a.isEmpty())
            continue;
        curl_slist *l = curl_slist_append(rcpt.get(), ("<" + a + ">").toUtf8().constData());
        if (l) {
            (void)rcpt.release();
            rcpt.reset(l);
        }
    }
    if (!rcpt) {
        *Error = QStringLiteral("No recipient");
        return false;
    }
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
    TUpload up{&Message};
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &up);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(Message.size()));
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        *Error = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    return true;
}

TImapSession::TImapSession(const TMailAccount &A)
    : fAccount(A), fCurl(curl_easy_init()), fUser(A.ImapLogin().toUtf8()), fPassword(A.ImapPassword.toUtf8())
{
}

TImapSession::~TImapSession()
{
    if (fCurl)
        curl_easy_cleanup(fCurl);
}

QByteArray TImapSession::Url(const QString &Folder, const QString &Tail) const
{
    const bool tls = fAccount.ImapSecurity == TMailSecurity::Tls;
    const int port = fAccount.ImapPort > 0 ? fAccount.ImapPort : tls ? 993 : 143;
    // The folder is one path step, escaped: it never becomes part of a command.
    return QStringLiteral("%1://%2:%3/")
               .arg(tls ? QStringLiteral("imaps") : QStringLiteral("imap"), fAccount.ImapHost)
               .arg(port)
               .toUtf8() +
           QUrl::toPercentEncoding(Folder) + Tail.toUtf8();
}

bool TImapSession::Perform(const QByteArray &Url, const QByteArray &Custom, QByteArray *Out,
                           const QByteArray *Upload)
{
    fError.clear();
    if (!fCurl) {
        fError = QStringLiteral("Cannot start the mail connection");
        return false;
    }
    if (fAccount.ImapHost.isEmpty()) {
        fError = QStringLiteral("The account %1 has no IMAP server").arg(fAccount.Email);
        return false;
    }
    if (!fUser.isEmpty() && fPassword.isEmpty()) {
        fError = QStringLiteral("No password stored for %1 on %2")
                     .arg(fAccount.ImapLogin(), fAccount.ImapHost);
        return false;
    }
    CURL *c = fCurl;
    curl_easy_setopt(c, CURLOPT_URL, Url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "imap,imaps");
    SetupProtection(c, fAccount.ImapSecurity);
    if (!fUser.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, fUser.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, fPassword.constData());
    }
    TUpload up{Upload};
    curl_easy_setopt(c, CURLOPT_UPLOAD, Upload ? 1L : 0L);
    if (Upload) {
        curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &up);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(Upload->size()));
    }
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Custom.isEmpty() ? nullptr : Custom.constData());
    QByteArray sink;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteDownload);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, Out ? Out : &sink);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    if (rc != CURLE_OK) {
        fError = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    return true;
}

bool TImapSession::Append(const QString &Folder, const QByteArray &Message)
{
    return Perform(Url(Folder), QByteArray(), nullptr, &Message);
}

bool TImapSession::Uids(const QString &Folder, QList<qint64> &Out)
{
    Out.clear();
    QByteArray answer;
    if (!Perform(Url(Folder), "UID SEARCH ALL", &answer))
        return false;
    for (const QByteArray &line : answer.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.startsWith("* SEARCH"))
            continue;
        for (const QByteArray &n : l.mid(8).simplified().split(' '))
            if (bool ok = false; n.toLongLong(&ok) > 0 && ok)
                Out << n.toLongLong();
    }
    std::sort(Out.begin(), Out.end());
    return true;
}

bool TImapSession::Fetch(const QString &Folder, qint64 Uid, QByteArray &Out)
{
    Out.clear();
    return Perform(Url(Folder, QStringLiteral(";UID=%1").arg(Uid)), QByteArray(), &Out);
}

bool TImapSession::Delete(const QString &Folder, qint64 Uid)
{
    return Perform(Url(Folder), "UID STORE " + QByteArray::number(Uid) + " +FLAGS (\\Deleted)", nullptr) &&
           Perform(Url(Folder), "EXPUNGE", nullptr);
}

} // namespace bvx
