#pragma once
// The sender's title, first and last name derived from a received mail (its
// display name, address and the salutation or signature in its body), the
// gender of a first name and the mail's language, read from the mail data
// lists.

#include <QString>

namespace bvx
{

struct TMailItemFields {
    QString FromName, FromMail, ReplyNames, OnBehalf, To, Cc, Bcc, Subject, Body, HtmlBody, RtfBody,
        Companies;
    QString FirstName, LastName, Company, NickName, Address, CreationDate;
    int Attachments = 0;
    int Gender = 0;       // 0 not known, 1 female, 2 male
    int SecurityKind = 0; // 0 none, 1 signed, 2 encrypted
    bool operator==(const TMailItemFields &) const = default;
};

struct TMailItemState {
    TMailItemFields Item;
    QString FromTitle, FromFirstName, FromLastName;
    bool Formal = false;
    QString SalutationLanguage;
    bool Analysed = false;
};

// The mail item the name macros read.
TMailItemState &MailItemData();
void ClearMailItemData();

struct TSenderName {
    QString Title, First, Last;
    int Filled() const
    {
        return int(!Title.isEmpty()) + int(!First.isEmpty()) + int(!Last.isEmpty());
    }
};

QString CutQuotedMailPart(const QString &Body);
bool IsValidNameCandidate(const QString &Text);
bool IsKnownFirstName(const QString &Name);
QString FoldUmlauts(const QString &Text);
QString CapitalizeName(const QString &Text);
// Brackets, "on behalf" words and the address part removed; "Last, First"
// turned round. FromAddress tells that the text was a mail address.
QString CleanSenderName(const QString &Text, bool &FromAddress);
QString SplitNameTitle(QString &Text);
TSenderName ParseSenderName(const QString &Text, bool Formal);
// Finds a firm line at Pos (moves Pos past it); the firm text, or empty.
QString SkipFirmLine(const QString &Text, qsizetype &Pos);
QString ExtractNameAfterSalutation(const QString &Text, qsizetype Pos);
// The name after the first salutation of the mail data lists; Formal and
// Language of that salutation.
QString FindSalutationName(const QString &Text, bool &Formal, QString &Language);
QString FindSignatureName(const QString &Text);
QString NameFromMailBody(const QString &Body);
// Fills the derived names of the mail item once.
void AnalyzeMailSender();
QString DetectMailLanguage(const QString &Body);
QString MailLanguage();
// 0 in neither list, 1 female only, 2 male only, 3 both.
int GuessGender(const QString &Name);

} // namespace bvx
