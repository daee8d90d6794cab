// Mail-item data sent by the mail add-in as XML.
#include "expansion/main_expansion.h"
#include "foundation/xml_event_reader.h"
#include "macros/macro_shared.h"

#include <QDomDocument>

namespace bvx
{

namespace
{

void ReadFields(const QDomElement &Parent, TMailItemData &M, bool Contact)
{
    for (QDomElement e = Parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString n = e.tagName();
        const QString v = e.text();
        const auto number = [&v] {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            return ok ? i : 0;
        };
        if (Contact) {
            if (n == QLatin1String("firstname")) M.FirstName = v;
            else if (n == QLatin1String("lastname")) M.LastName = v;
            else if (n == QLatin1String("nickname")) M.NickName = v;
            else if (n == QLatin1String("company")) M.Company = v;
            else if (n == QLatin1String("address")) {
                QString a = v;
                a.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                M.Address = a.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            } else if (n == QLatin1String("gender")) M.Gender = number();
            continue;
        }
        if (n == QLatin1String("fromname")) M.FromName = v;
        else if (n == QLatin1String("frommail")) M.FromMail = v;
        else if (n == QLatin1String("replynames")) M.ReplyNames = v;
        else if (n == QLatin1String("onbehalf")) M.OnBehalf = v;
        else if (n == QLatin1String("to")) M.To = v;
        else if (n == QLatin1String("cc")) M.Cc = v;
        else if (n == QLatin1String("bcc")) M.Bcc = v;
        else if (n == QLatin1String("subj")) M.Subject = v;
        else if (n == QLatin1String("companies")) M.Companies = v;
        else if (n == QLatin1String("msgclass")) M.SecurityKind = MailSecurityKind(v);
        else if (n == QLatin1String("cdate")) M.CreationDate = v;
        else if (n == QLatin1String("rdate")) M.ReceivedDate = v;
        else if (n == QLatin1String("body")) M.Body = v;
        else if (n == QLatin1String("htmlbody")) M.HtmlBody = v;
        else if (n == QLatin1String("rtfbody")) M.RtfBody = v;
        else if (n == QLatin1String("attachments")) M.Attachments = number();
        else if (n == QLatin1String("contact")) ReadFields(e, M, true);
    }
}

} // namespace

void TMainExpansion::ProcMailData(const QString &Xml)
{
    fSink.SetMailDataAvailable(true);
    fMail = TMailItemData();
    QDomDocument doc;
    QString error;
    if (!SetBoundedContent(doc, Xml, &error)) {
        fSink.Log(QStringLiteral("Malformed XML for Outlook Email Data: ") + error, 0);
        return;
    }
    const QDomElement item = doc.documentElement().firstChildElement();
    if (item.isNull()) {
        fSink.Log(QStringLiteral("Malformed XML for Outlook Email Data: no mail item"), 0);
        return;
    }
    ReadFields(item, fMail, false);
}

} // namespace bvx
