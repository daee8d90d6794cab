#pragma once
// A small mail object model over one of the user's mail accounts: a
// session (the account), its inbox and outbox (IMAP folders), mail items
// built and read with gmime, and their attachments. An item of the outbox
// is sent over SMTP and a copy kept in the account's Sent folder; items of
// a folder are read-only. Named properties are "X-" headers of the mail.

#include "foundation/errors.h"
#include "integrations/mail_accounts.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace bvx
{

class TImapSession;

class EMapiError : public Error
{
public:
    using Error::Error;
};

// A property that could not be read or written: "MAPI Error:", the lead-in
// in quotes, then what the failing component said.
class EMapiProperty : public EMapiError
{
public:
    // Component empty: "No MAPI error information available."
    EMapiProperty(const QString &LeadIn, const QString &Component, const QString &ErrorText);
    // One line per failing property: (error code, property tag).
    EMapiProperty(const QString &LeadIn, const QList<QPair<quint32, quint32>> &Problems);
};

enum TMapiPropertyType { ptBoolean, ptInteger, ptString, ptTime };
enum TMapiRecipientRole { mrrBcc, mrrCc, mrrTo };

// The property tags an item answers.
enum : quint32 {
    PR_BODY = 0x1000001E,
    PR_BODY_HTML = 0x1013001F,
    PR_SUBJECT = 0x0037001E,
    PR_SENDER_NAME = 0x0C1A001E,
    PR_MESSAGE_CLASS = 0x001A001E,
    PR_IMPORTANCE = 0x00170003,
    PR_READ_RECEIPT_REQUESTED = 0x0029000B,
    PR_CREATION_TIME = 0x30070040,
    PR_CLIENT_SUBMIT_TIME = 0x00390040,
};

// A logged-on account. ProfileName: an account's key or address; empty:
// the default account.
class TMapiConnection
{
public:
    explicit TMapiConnection(const QString &ProfileName = QString(), bool SharedSession = false);
    virtual ~TMapiConnection();

    virtual void Logon();
    virtual void Logoff();
    const TMailAccount &Account() const { return fAccount; }
    QString ProfileName() const { return fProfileName; }
    TImapSession &Imap();
    // The accounts the session chooses from (the user's, unless set).
    static void SetAccountsForTests(std::vector<TMailAccount> Accounts, QString DefaultKey);

private:
    QString fProfileName;
    bool fSharedSession;
    TMailAccount fAccount;
    std::unique_ptr<TImapSession> fImap;
};

class TMapiMailItem;
class TCustomMapiFolder;

class TMapiMailAttachment
{
public:
    TMapiMailAttachment(QString FileName, QByteArray Data) : fFileName(std::move(FileName)), fData(std::move(Data)) {}
    QString FileName() const { return fFileName; }
    const QByteArray &Data() const { return fData; }
    // Writes the attachment into Target; its size.
    qint64 Copy(QIODevice &Target) const;

private:
    QString fFileName;
    QByteArray fData;
};

class TMapiMailAttachments
{
public:
    // The whole of Source from its start; its position is kept.
    TMapiMailAttachment *Add(const QString &StreamName, QIODevice &Source);
    TMapiMailAttachment *Add(const QString &StreamName, const QByteArray &Data);
    int Count() const { return int(fItems.size()); }
    TMapiMailAttachment *Item(int Index) const;

private:
    std::vector<std::unique_ptr<TMapiMailAttachment>> fItems;
};

struct TMapiRecipient {
    TMapiRecipientRole Role;
    QString DisplayName;
    QString AddrType; // "SMTP" or "EX"
    QString Address;  // the resolved address
};

class TMapiMailItem
{
public:
    // A new, writable item; Folder sends and keeps it.
    explicit TMapiMailItem(TCustomMapiFolder *Folder);
    virtual ~TMapiMailItem();

    // Adds one recipient per line; "SMTP" with "@", else "EX" resolved by
    // display name in the address books. An empty list adds nothing.
    void SetRecipients(TMapiRecipientRole Role, const QStringList &Recipients, bool ShowResolveDialog = false);
    void AddRecipient(TMapiRecipientRole Role, const QString &Recipient, bool ShowResolveDialog = false);
    const QList<TMapiRecipient> &Recipients() const { return fRecipients; }

    QString Body() const { return fBody; }
    void SetBody(const QString &V) { Writable(PR_BODY), fBody = V; }
    QString HTMLBody() const { return QString(); } // written only
    void SetHTMLBody(const QString &V) { Writable(PR_BODY_HTML), fHTMLBody = V; }
    QString Subject() const { return fSubject; }
    void SetSubject(const QString &V) { Writable(PR_SUBJECT), fSubject = V; }
    QString Sender() const { return fSender; }
    void SetSender(const QString &V) { Writable(PR_SENDER_NAME), fSender = V; }
    QString MessageClass() const { return fMessageClass; }
    void SetMessageClass(const QString &V) { Writable(PR_MESSAGE_CLASS), fMessageClass = V; }
    int Importance() const { return fImportance; } // -1: none given
    void SetImportance(int V) { Writable(PR_IMPORTANCE), fImportance = V; }
    bool ReadReceiptRequested() const { return fReadReceipt; }
    void SetReadReceiptRequested(bool V) { Writable(PR_READ_RECEIPT_REQUESTED), fReadReceipt = V; }
    QDateTime CreateTime() const { return fCreateTime; }
    QDateTime SentTime() const { return fSentTime.isValid() ? fSentTime : QDateTime::currentDateTime(); }

    // A property by its tag; a tag without a header raises EMapiProperty.
    QVariant PropertyByTag(quint32 Tag) const;
    // Named properties: the "X-<name>" header.
    bool GetProperty(const QString &PropName, TMapiPropertyType PropType, QVariant &Value) const;
    void SetProperty(const QString &PropName, TMapiPropertyType PropType, const QVariant &Value);
    bool HasProperty(const QString &PropName) const;

    TMapiMailAttachments &Attachments() { return fAttachments; }

    // Sends: false for a read-only item or when sending fails (LastError).
    bool Submit(bool DeleteOnSubmit = false);
    virtual void Delete();
    bool ReadOnly() const { return fReadOnly; }
    bool Deleted() const { return fDeleted; }
    qint64 Uid() const { return fUid; }
    QString LastError() const { return fLastError; }

    // The mail as it goes out (gmime; CR LF line ends, no Bcc header).
    QByteArray MimeText() const;
    // Reads a fetched mail into a read-only item.
    void LoadMime(const QByteArray &Text, qint64 Uid);

private:
    friend class TCustomMapiFolder;
    void Writable(quint32 Tag) const;
    QString ResolveByName(const QString &Name) const;

    TCustomMapiFolder *fFolder;
    QList<TMapiRecipient> fRecipients;
    QString fBody, fHTMLBody, fSubject, fSender, fMessageClass = QStringLiteral("IPM.Note");
    int fImportance = -1;
    bool fReadReceipt = false;
    QDateTime fCreateTime = QDateTime::currentDateTime(), fSentTime;
    QList<QPair<QString, QString>> fHeaders; // named properties: name, text
    TMapiMailAttachments fAttachments;
    bool fReadOnly = false, fDeleted = false;
    qint64 fUid = 0;
    QString fLastError;
};

class TCustomMapiFolder
{
public:
    TCustomMapiFolder(TMapiConnection &Connection, QString FolderName);
    virtual ~TCustomMapiFolder();

    virtual void ClearContents();
    virtual void LoadContents();
    // Items of the folder, read-only; null when none is left or it cannot be read.
    virtual std::unique_ptr<TMapiMailItem> GetItem(int Index);
    virtual std::unique_ptr<TMapiMailItem> GetFirst();
    virtual std::unique_ptr<TMapiMailItem> GetNext();
    // 0 when the item was deleted from the folder.
    virtual int DeleteItem(TMapiMailItem &MailItem);
    int Count() const { return int(fUids.size()); }
    QString FolderName() const { return fFolderName; }
    TMapiConnection &Connection() const { return fConnection; }
    // Sends Item; false with Error when that fails.
    virtual bool SubmitItem(TMapiMailItem &Item, QString &Error);

protected:
    TMapiConnection &fConnection;
    QString fFolderName;
    QList<qint64> fUids;
    int fItemIndex = -1;
};

// The account's inbox.
class TInbox : public TCustomMapiFolder
{
public:
    explicit TInbox(TMapiConnection &Connection, const QString &FolderName = QStringLiteral("INBOX"));
};

// Where new mail is written: sent over SMTP, a copy kept in the Sent folder.
class TOutbox : public TInbox
{
public:
    explicit TOutbox(TMapiConnection &Connection);
    std::unique_ptr<TMapiMailItem> NewMailItem();
    QString SentItems() const { return fSentItems; }
    bool SubmitItem(TMapiMailItem &Item, QString &Error) override;

private:
    QString fSentItems;
};

} // namespace bvx
