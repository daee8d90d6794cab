#pragma once
// The "olmail" document: the data of one mail item as the running program
// reads it, and the contact card of its sender.

#include <QString>

namespace bvx
{

// What kind of item the mail client reported.
enum class TMailItemKind { Mail, MeetingRequest, Other };

struct TMailContact {
    QString FirstName, LastName, Company, NickName, JobTitle, Address;
    int Gender = 0; // 0 not known, 1 female, 2 male
};

// The item's values as the mail client gives them, not yet escaped.
struct TMailItemValues {
    TMailItemKind Kind = TMailItemKind::Other;
    QString FromName, FromMail, ReplyNames, OnBehalf, To, Bcc, Cc, Subject;
    QString Body, HtmlBody, RtfBody, Companies;
    int Attachments = 0;
    QString MessageClass;
    bool HasContact = false;
    TMailContact Contact;
    QString CreationDate, ReceivedDate;
};

// The five XML entities.
QString XmlEscape(const QString &Text);
// The contact card: six escaped values joined by U+051E, CR LF, the gender.
QString ContactToXml(const TMailContact &Contact);
// The document of an item: which values it carries depends on the kind and,
// for mails, on whether the message class is a plain note.
QString BuildMailDocument(const TMailItemValues &Item);

// A document fits in one copy-data message; over it, the bodies are cut at
// a character boundary (the plain body kept longest). CutChars says how many
// characters of the bodies were dropped. Empty when even the document
// without bodies does not fit.
QString BuildFittingMailDocument(const TMailItemValues &Item, qsizetype &CutChars);

} // namespace bvx
