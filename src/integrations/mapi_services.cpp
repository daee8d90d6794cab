// GLib first: its headers use names that Qt's keywords take.
#include <glib.h>
#include <gmime/gmime.h>

#include "foundation/gmime_objects.h"

#include "integrations/mapi_services.h"

#include "integrations/address_book.h"
#include "integrations/mail_transport.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUuid>


namespace bvx
{

namespace
{

constexpr quint32 kCallFailed = 0x80004005;

const QString kNameResolution =
    QStringLiteral("Name resolution for one or more of the following recipients failed:\r\n%1\r\n\r\n%2");

struct TTestAccounts {
    QMutex Lock;
    bool Set = false;
    std::vector<TMailAccount> Accounts;
    QString DefaultKey;
};

TTestAccounts &TestAccounts()
{
    static TTestAccounts t;
    return t;
}

QByteArray Utf8(const QString &S) { return S.toUtf8(); }

// A header's name from a property's name: letters, digits and "-" only.
QByteArray HeaderName(const QString &PropName)
{
    QByteArray n = "X-";
    for (QChar c : PropName)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-')
            n += char(c.unicode());
    return n;
}

// Header text: one line.
QString OneLine(QString S)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    return S.replace(breaks, QStringLiteral(" "));
}

GMimePart *TextPart(const char *Subtype, const QString &Text)
{
    GMimeTextPart *p = g_mime_text_part_new_with_subtype(Subtype);
    g_mime_text_part_set_text(p, Utf8(Text).constData());
    return GMIME_PART(p);
}

QString Text(const char *S) { return S ? QString::fromUtf8(S) : QString(); }

QByteArray PartContent(GMimePart *Part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(Part);
    if (!content)
        return {};
    TGRef<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

struct TReadState {
    TMapiMailItem *Item;
    QString Plain;
    QList<TMapiMailAttachment> Files;
};

void ReadPart(GMimeObject *, GMimeObject *Part, gpointer User)
{
    auto *st = static_cast<TReadState *>(User);
    if (!GMIME_IS_PART(Part))
        return;
    GMimePart *p = GMIME_PART(Part);
    const char *file = g_mime_part_get_filename(p);
    if (file || g_mime_part_is_attachment(p)) {
        st->Files << TMapiMailAttachment(Text(file), PartContent(p));
        return;
    }
    GMimeContentType *type = g_mime_object_get_content_type(Part);
    if (GMIME_IS_TEXT_PART(Part) && g_mime_content_type_is_type(type, "text", "plain") && st->Plain.isEmpty()) {
        char *t = g_mime_text_part_get_text(GMIME_TEXT_PART(Part));
        st->Plain = Text(t);
        g_free(t);
    }
}

} // namespace

// ---- errors ----------------------------------------------------------------

EMapiProperty::EMapiProperty(const QString &LeadIn, const QString &Component, const QString &ErrorText)
    : EMapiError(QStringLiteral("MAPI Error:\r\n\r\n\"%1\"\r\n").arg(LeadIn) +
                 (Component.isEmpty() ? QStringLiteral("No MAPI error information available.")
                                      : QStringLiteral("Component \"%1\" failed.\r\n%2").arg(Component, ErrorText)))
{
}

namespace
{
QString ProblemLines(const QList<QPair<quint32, quint32>> &Problems)
{
    if (Problems.isEmpty())
        return QStringLiteral("No error information available for interrogation.");
    QStringList lines;
    for (const auto &[code, tag] : Problems)
        lines << QStringLiteral("Error 0x%1 (%2) for property 0x%3")
                     .arg(code, 8, 16, QLatin1Char('0'))
                     .arg(code)
                     .arg(tag, 8, 16, QLatin1Char('0'));
    return lines.join(QStringLiteral("\r\n"));
}
} // namespace

EMapiProperty::EMapiProperty(const QString &LeadIn, const QList<QPair<quint32, quint32>> &Problems)
    : EMapiError(QStringLiteral("MAPI Error:\r\n\r\n\"%1\"\r\n").arg(LeadIn) + ProblemLines(Problems))
{
}

// ---- session ---------------------------------------------------------------

TMapiConnection::TMapiConnection(const QString &ProfileName, bool SharedSession)
    : fProfileName(ProfileName), fSharedSession(SharedSession)
{
    InitGMime();
    Logon();
}

TMapiConnection::~TMapiConnection() { Logoff(); }

void TMapiConnection::SetAccountsForTests(std::vector<TMailAccount> Accounts, QString DefaultKey)
{
    TTestAccounts &t = TestAccounts();
    QMutexLocker l(&t.Lock);
    t.Set = !Accounts.empty();
    t.Accounts = std::move(Accounts);
    t.DefaultKey = std::move(DefaultKey);
}

void TMapiConnection::Logon()
{
    Logoff();
    std::vector<TMailAccount> accounts;
    QString key;
    {
        TTestAccounts &t = TestAccounts();
        QMutexLocker l(&t.Lock);
        if (t.Set) {
            accounts = t.Accounts;
            key = t.DefaultKey;
        }
    }
    if (accounts.empty())
        accounts = UserMailAccounts(&key);
    const TMailAccount *found = nullptr;
    for (const TMailAccount &a : accounts)
        if (fProfileName.isEmpty() ? a.Key == key
                                   : (a.Key == fProfileName || a.Email.compare(fProfileName, Qt::CaseInsensitive) == 0))
            found = &a;
    if (!found && fProfileName.isEmpty() && !accounts.empty())
        found = &accounts.front();
    if (!found)
        throw EMapiError(QStringLiteral("An unknown error (0x%1) occurred logging into the extended MAPI subsystem "
                                        "via the Microsoft Exchange server for \"%2\".")
                             .arg(kCallFailed, 8, 16, QLatin1Char('0'))
                             .arg(fProfileName));
    fAccount = *found;
    fImap = std::make_unique<TImapSession>(fAccount);
}

void TMapiConnection::Logoff() { fImap.reset(); }

TImapSession &TMapiConnection::Imap()
{
    if (!fImap)
        Logon();
    return *fImap;
}

// ---- attachments -----------------------------------------------------------

qint64 TMapiMailAttachment::Copy(QIODevice &Target) const
{
    if (Target.write(fData) != fData.size())
        throw EMapiError(QStringLiteral("One or more of the attachments associated with the current Exchange mail "
                                        "item could not be accessed."));
    return fData.size();
}

TMapiMailAttachment *TMapiMailAttachments::Add(const QString &StreamName, QIODevice &Source)
{
    const qint64 at = Source.pos();
    Source.seek(0);
    const QByteArray data = Source.readAll();
    Source.seek(at);
    return Add(StreamName, data);
}

TMapiMailAttachment *TMapiMailAttachments::Add(const QString &StreamName, const QByteArray &Data)
{
    fItems.push_back(std::make_unique<TMapiMailAttachment>(StreamName, Data));
    return fItems.back().get();
}

TMapiMailAttachment *TMapiMailAttachments::Item(int Index) const
{
    return Index >= 0 && Index < Count() ? fItems[size_t(Index)].get() : nullptr;
}

// ---- mail items ------------------------------------------------------------

TMapiMailItem::TMapiMailItem(TCustomMapiFolder *Folder) : fFolder(Folder) { InitGMime(); }

TMapiMailItem::~TMapiMailItem() = default;

void TMapiMailItem::Writable(quint32 Tag) const
{
    if (fReadOnly)
        throw EMapiProperty(QStringLiteral("Unable to set property %1").arg(Tag, 8, 16, QLatin1Char('0')),
                            QStringLiteral("Mail item"), QStringLiteral("The item is read-only."));
}

QString TMapiMailItem::ResolveByName(const QString &Name) const
{
    for (const TAddressBookContact &c : MailProfileContacts())
        if (c.Name.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
            return c.Email;
    return QString();
}

void TMapiMailItem::SetRecipients(TMapiRecipientRole Role, const QStringList &Recipients, bool)
{
    if (Recipients.isEmpty())
        return;
    if (fReadOnly)
        throw EMapiError(QStringLiteral("An unknown error occurred retrieving the recipients table for this mail "
                                        "item. No TO, CC or BCC destinations could be added to this item."));
    QList<TMapiRecipient> add;
    bool failed = false;
    for (const QString &line : Recipients) {
        TMapiRecipient r{Role, line, line.contains(u'@') ? QStringLiteral("SMTP") : QStringLiteral("EX"), QString()};
        r.Address = r.AddrType == QLatin1String("SMTP") ? EnvelopeAddress(line) : ResolveByName(line);
        failed = failed || r.Address.isEmpty();
        add << r;
    }
    if (failed)
        throw EMapiError(kNameResolution.arg(
            Recipients.join(u','),
            QStringLiteral("An error occurred attempting to resolve one or more of the recipients associated with "
                           "this mail item.")));
    fRecipients += add;
}

void TMapiMailItem::AddRecipient(TMapiRecipientRole Role, const QString &Recipient, bool ShowResolveDialog)
{
    SetRecipients(Role, QStringList{Recipient}, ShowResolveDialog);
}

QVariant TMapiMailItem::PropertyByTag(quint32 Tag) const
{
    switch (Tag) {
    case PR_BODY:
        return fBody;
    case PR_BODY_HTML:
        return HTMLBody();
    case PR_SUBJECT:
        return fSubject;
    case PR_SENDER_NAME:
        return fSender;
    case PR_MESSAGE_CLASS:
        return fMessageClass;
    case PR_IMPORTANCE:
        return fImportance;
    case PR_READ_RECEIPT_REQUESTED:
        return fReadReceipt;
    case PR_CREATION_TIME:
        return fCreateTime;
    case PR_CLIENT_SUBMIT_TIME:
        return SentTime();
    default:
        throw EMapiProperty(QStringLiteral("Unable to get property %1").arg(Tag, 8, 16, QLatin1Char('0')),
                            QString(), QString());
    }
}

bool TMapiMailItem::HasProperty(const QString &PropName) const
{
    const QByteArray n = HeaderName(PropName);
    for (const auto &[name, value] : fHeaders)
        if (name.toUtf8().compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TMapiMailItem::GetProperty(const QString &PropName, TMapiPropertyType PropType, QVariant &Value) const
{
    const QByteArray n = HeaderName(PropName);
    for (const auto &[name, value] : fHeaders)
        if (name.toUtf8().compare(n, Qt::CaseInsensitive) == 0) {
            switch (PropType) {
            case ptBoolean:
                Value = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                break;
            case ptInteger:
                Value = value.toInt();
                break;
            case ptTime:
                Value = QDateTime::fromString(value, Qt::ISODate);
                break;
            case ptString:
                Value = value;
                break;
            }
            return true;
        }
    throw EMapiError(QStringLiteral("The requested message property \"%1\" could not be located in the "
                                    "associated message item.")
                         .arg(PropName));
}

void TMapiMailItem::SetProperty(const QString &PropName, TMapiPropertyType PropType, const QVariant &Value)
{
    const QByteArray n = HeaderName(PropName);
    if (fReadOnly || n.size() <= 2)
        throw EMapiProperty(QStringLiteral("Unable to set property %1 to %2").arg(PropName, Value.toString()),
                            QStringLiteral("Mail item"),
                            fReadOnly ? QStringLiteral("The item is read-only.") : QStringLiteral("No name."));
    QString text;
    switch (PropType) {
    case ptBoolean:
        text = Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case ptInteger:
        text = QString::number(Value.toInt());
        break;
    case ptTime:
        text = Value.toDateTime().toString(Qt::ISODate);
        break;
    case ptString:
        text = OneLine(Value.toString());
        break;
    }
    for (auto &h : fHeaders)
        if (h.first.toUtf8().compare(n, Qt::CaseInsensitive) == 0) {
            h.second = text;
            return;
        }
    fHeaders << qMakePair(QString::fromLatin1(n), text);
}

QByteArray TMapiMailItem::MimeText() const
{
    TGRef<GMimeMessage> msg(g_mime_message_new(TRUE));
    const TMailAccount &a = fFolder->Connection().Account();
    const QString fromName = fSender.isEmpty() ? a.Name : fSender;
    internet_address_list_add(g_mime_message_get_from(msg.get()),
                              internet_address_mailbox_new(Utf8(OneLine(fromName)).constData(),
                                                           Utf8(EnvelopeAddress(a.Email)).constData()));
    for (const TMapiRecipient &r : fRecipients) {
        if (r.Role == mrrBcc)
            continue; // only in the envelope
        InternetAddressList *list = g_mime_message_get_addresses(
            msg.get(), r.Role == mrrTo ? GMIME_ADDRESS_TYPE_TO : GMIME_ADDRESS_TYPE_CC);
        const QString name = r.AddrType == QLatin1String("EX") || r.DisplayName.contains(u'<')
                                 ? OneLine(r.DisplayName).section(u'<', 0, 0).trimmed()
                                 : QString();
        internet_address_list_add(list, internet_address_mailbox_new(name.isEmpty() ? nullptr : Utf8(name).constData(),
                                                                     Utf8(r.Address).constData()));
    }
    g_mime_message_set_subject(msg.get(), Utf8(OneLine(fSubject)).constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    const QString domain = EnvelopeAddress(a.Email).section(u'@', -1);
    g_mime_message_set_message_id(
        msg.get(), Utf8(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' +
                        (domain.isEmpty() ? QStringLiteral("localhost") : domain))
                       .constData());
    GMimeObject *obj = GMIME_OBJECT(msg.get());
    if (fImportance >= 0)
        g_mime_object_set_header(obj, "Importance",
                                 fImportance == 0 ? "low" : fImportance >= 2 ? "high" : "normal", nullptr);
    if (fReadReceipt)
        g_mime_object_set_header(obj, "Disposition-Notification-To", Utf8(EnvelopeAddress(a.Email)).constData(),
                                 nullptr);
    g_mime_object_set_header(obj, "X-Message-Class", Utf8(OneLine(fMessageClass)).constData(), "utf-8");
    for (const auto &[name, value] : fHeaders)
        g_mime_object_set_header(obj, Utf8(name).constData(), Utf8(value).constData(), "utf-8");

    // The text, the HTML beside it, then the attachments.
    GMimeObject *body = nullptr;
    GMimePart *plain = TextPart("plain", fBody);
    if (!fHTMLBody.isEmpty()) {
        GMimeMultipart *alt = g_mime_multipart_new_with_subtype("alternative");
        g_mime_multipart_add(alt, GMIME_OBJECT(plain));
        g_object_unref(plain);
        GMimePart *html = TextPart("html", fHTMLBody);
        g_mime_multipart_add(alt, GMIME_OBJECT(html));
        g_object_unref(html);
        body = GMIME_OBJECT(alt);
    } else
        body = GMIME_OBJECT(plain);
    if (fAttachments.Count() > 0) {
        GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        g_object_unref(body);
        for (int i = 0; i < fAttachments.Count(); ++i) {
            const TMapiMailAttachment *att = fAttachments.Item(i);
            GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
            g_mime_part_set_filename(part, Utf8(att->FileName()).constData());
            GMimeStream *data = g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char *>(att->Data().constData()),
                                                                   size_t(att->Data().size()));
            GMimeDataWrapper *wrapper = g_mime_data_wrapper_new_with_stream(data, GMIME_CONTENT_ENCODING_DEFAULT);
            g_mime_part_set_content(part, wrapper);
            g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
            g_object_unref(wrapper);
            g_object_unref(data);
            g_mime_multipart_add(mixed, GMIME_OBJECT(part));
            g_object_unref(part);
        }
        body = GMIME_OBJECT(mixed);
    }
    g_mime_message_set_mime_part(msg.get(), body);
    g_object_unref(body);

    GMimeFormatOptions *format = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    TGRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(obj, format, out.get());
    g_mime_format_options_free(format);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

void TMapiMailItem::LoadMime(const QByteArray &Mime, qint64 Uid)
{
    fUid = Uid;
    fReadOnly = true;
    TGRef<GMimeStream> in(g_mime_stream_mem_new_with_buffer(Mime.constData(), size_t(Mime.size())));
    TGRef<GMimeParser> parser(g_mime_parser_new_with_stream(in.get()));
    TGRef<GMimeMessage> msg(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!msg.get())
        return;
    fSubject = Text(g_mime_message_get_subject(msg.get()));
    InternetAddressList *from = g_mime_message_get_from(msg.get());
    if (from && internet_address_list_length(from) > 0) {
        InternetAddress *f = internet_address_list_get_address(from, 0);
        fSender = Text(internet_address_get_name(f));
        if (fSender.isEmpty() && INTERNET_ADDRESS_IS_MAILBOX(f))
            fSender = Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(f)));
    }
    for (auto [type, role] : {std::pair{GMIME_ADDRESS_TYPE_TO, mrrTo}, std::pair{GMIME_ADDRESS_TYPE_CC, mrrCc}}) {
        InternetAddressList *list = g_mime_message_get_addresses(msg.get(), type);
        for (int i = 0; list && i < internet_address_list_length(list); ++i) {
            InternetAddress *ia = internet_address_list_get_address(list, i);
            if (INTERNET_ADDRESS_IS_MAILBOX(ia))
                fRecipients << TMapiRecipient{role, Text(internet_address_get_name(ia)), QStringLiteral("SMTP"),
                                              Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)))};
        }
    }
    if (GDateTime *date = g_mime_message_get_date(msg.get()))
        fSentTime = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    GMimeObject *obj = GMIME_OBJECT(msg.get());
    const QString cls = Text(g_mime_object_get_header(obj, "X-Message-Class"));
    if (!cls.isEmpty())
        fMessageClass = cls;
    const QString importance = Text(g_mime_object_get_header(obj, "Importance")).trimmed().toLower();
    fImportance = importance == QLatin1String("low")      ? 0
                  : importance == QLatin1String("normal") ? 1
                  : importance == QLatin1String("high")   ? 2
                                                          : -1;
    fReadReceipt = g_mime_object_get_header(obj, "Disposition-Notification-To") != nullptr;
    GMimeHeaderList *headers = g_mime_object_get_header_list(obj);
    for (int i = 0; headers && i < g_mime_header_list_get_count(headers); ++i) {
        GMimeHeader *h = g_mime_header_list_get_header_at(headers, i);
        const QString name = Text(g_mime_header_get_name(h));
        if (name.startsWith(QLatin1String("X-"), Qt::CaseInsensitive) &&
            name.compare(QLatin1String("X-Message-Class"), Qt::CaseInsensitive) != 0)
            fHeaders << qMakePair(name, Text(g_mime_header_get_value(h)).trimmed());
    }
    TReadState st{this, QString(), {}};
    g_mime_message_foreach(msg.get(), ReadPart, &st);
    fBody = st.Plain;
    for (const TMapiMailAttachment &f : st.Files)
        fAttachments.Add(f.FileName(), f.Data());
}

bool TMapiMailItem::Submit(bool DeleteOnSubmit)
{
    fLastError.clear();
    if (fReadOnly || !fFolder)
        return false;
    if (!fFolder->SubmitItem(*this, fLastError))
        return false;
    fReadOnly = true;
    if (DeleteOnSubmit)
        Delete();
    return true;
}

void TMapiMailItem::Delete()
{
    if (fFolder && fUid > 0)
        fFolder->DeleteItem(*this);
    fDeleted = true;
    fReadOnly = true;
}

// ---- folders ---------------------------------------------------------------

TCustomMapiFolder::TCustomMapiFolder(TMapiConnection &Connection, QString FolderName)
    : fConnection(Connection), fFolderName(std::move(FolderName))
{
    // A folder is opened at once when the account keeps its mail on a server.
    if (!fConnection.Account().ImapHost.isEmpty() && !fConnection.Imap().Uids(fFolderName, fUids))
        throw EMapiError(QStringLiteral("A connection was successfully made to the MAPI subsystem, however an "
                                        "unknown error occurred locating one of the mailboxes for profile \"%1\".")
                             .arg(fConnection.ProfileName().isEmpty() ? fConnection.Account().Email
                                                                      : fConnection.ProfileName()));
}

TCustomMapiFolder::~TCustomMapiFolder() = default;

void TCustomMapiFolder::ClearContents()
{
    fUids.clear();
    fItemIndex = -1;
}

void TCustomMapiFolder::LoadContents()
{
    ClearContents();
    if (!fConnection.Imap().Uids(fFolderName, fUids))
        fUids.clear();
}

std::unique_ptr<TMapiMailItem> TCustomMapiFolder::GetItem(int Index)
{
    if (Index < 0 || Index >= fUids.size())
        return nullptr;
    QByteArray text;
    if (!fConnection.Imap().Fetch(fFolderName, fUids[Index], text) || text.isEmpty())
        return nullptr;
    auto item = std::make_unique<TMapiMailItem>(this);
    item->LoadMime(text, fUids[Index]);
    return item;
}

std::unique_ptr<TMapiMailItem> TCustomMapiFolder::GetFirst()
{
    LoadContents();
    if (fUids.isEmpty()) {
        fItemIndex = -1;
        return nullptr;
    }
    fItemIndex = 0;
    return GetItem(0);
}

std::unique_ptr<TMapiMailItem> TCustomMapiFolder::GetNext()
{
    if (fItemIndex < 0 || fItemIndex + 1 >= fUids.size())
        return nullptr;
    return GetItem(++fItemIndex);
}

int TCustomMapiFolder::DeleteItem(TMapiMailItem &MailItem)
{
    if (MailItem.fDeleted || MailItem.fUid <= 0 || !fConnection.Imap().Delete(fFolderName, MailItem.fUid))
        return int(kCallFailed);
    MailItem.fReadOnly = true;
    MailItem.fDeleted = true;
    fUids.removeAll(MailItem.fUid);
    return 0;
}

bool TCustomMapiFolder::SubmitItem(TMapiMailItem &, QString &Error)
{
    Error = QStringLiteral("Only items of the outbox are sent");
    return false;
}

TInbox::TInbox(TMapiConnection &Connection, const QString &FolderName) : TCustomMapiFolder(Connection, FolderName) {}

TOutbox::TOutbox(TMapiConnection &Connection)
    : TInbox(Connection, Connection.Account().SentFolder), fSentItems(Connection.Account().SentFolder)
{
}

std::unique_ptr<TMapiMailItem> TOutbox::NewMailItem() { return std::make_unique<TMapiMailItem>(this); }

bool TOutbox::SubmitItem(TMapiMailItem &Item, QString &Error)
{
    QStringList envelope;
    for (const TMapiRecipient &r : Item.Recipients())
        envelope << r.Address;
    const QByteArray text = Item.MimeText();
    if (!SendSmtpMessage(fConnection.Account(), text, envelope, &Error))
        return false;
    // The copy in Sent: the mail is gone either way, so a failure here is
    // only reported.
    if (!fConnection.Account().ImapHost.isEmpty() && !fConnection.Imap().Append(fSentItems, text))
        Error = QStringLiteral("Sent, but no copy kept in %1: %2").arg(fSentItems, fConnection.Imap().LastError());
    return true;
}

} // namespace bvx
