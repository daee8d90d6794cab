#pragma once
// The connections of a mail account over libcurl: SMTP to send, IMAP to keep
// a copy in a folder, list a folder and delete from it. TLS (or STARTTLS) is
// required unless the account says otherwise; certificates are verified;
// passwords never reach an error text.

#include "integrations/mail_accounts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

typedef void CURL;

namespace bvx
{

// The bare address of a recipient line ("Name <a@b>" or "a@b"), as the
// envelope needs it; line ends and angle brackets never pass.
QString EnvelopeAddress(const QString &Line);

// Sets up Curl for the account's SMTP server: address, protection, login and
// envelope sender. False (and Error) when the account cannot log in.
bool SetupSmtp(CURL *Curl, const TMailAccount &A, QString *Error);

// Sends a whole message (headers and body, CR LF line ends) to Recipients.
bool SendSmtpMessage(const TMailAccount &A, const QByteArray &Message, const QStringList &Recipients,
                     QString *Error);

// One logged-in IMAP connection of an account, kept between commands.
class TImapSession
{
public:
    explicit TImapSession(const TMailAccount &A);
    ~TImapSession();
    TImapSession(const TImapSession &) = delete;
    TImapSession &operator=(const TImapSession &) = delete;

    // Adds a message to Folder.
    bool Append(const QString &Folder, const QByteArray &Message);
    // The UIDs of Folder's messages, oldest first.
    bool Uids(const QString &Folder, QList<qint64> &Out);
    // The whole message with UID in Folder.
    bool Fetch(const QString &Folder, qint64 Uid, QByteArray &Out);
    // Marks the message deleted and expunges the folder.
    bool Delete(const QString &Folder, qint64 Uid);
    QString LastError() const { return fError; }

private:
    QByteArray Url(const QString &Folder, const QString &Tail = QString()) const;
    bool Perform(const QByteArray &Url, const QByteArray &Custom, QByteArray *Out,
                 const QByteArray *Upload = nullptr);

    TMailAccount fAccount;
    CURL *fCurl = nullptr;
    QByteArray fUser, fPassword;
    QString fError;
};

} // namespace bvx
