#include "mailaddin/native_host/olmail_document.h"

#include "foundation/value_codec.h"
#include "platform/ipc/instance_channel.h"

#include <array>

namespace bvx
{

namespace
{

constexpr const char *kTags[] = {"fromname", "frommail",  "replynames",  "onbehalf", "to",
                                 "bcc",      "cc",        "subj",        "body",     "htmlbody",
                                 "rtfbody",  "companies", "attachments", "msgclass", "contact",
                                 "cdate",    "rdate"};
constexpr int kBody = 8, kHtmlBody = 9, kRtfBody = 10, kContact = 14;
using TValues = std::array<QString, 17>;

QString Fill(const TValues &Escaped)
{
    qsizetype size = 40;
    for (int i = 0; i < 17; ++i)
        size += Escaped[size_t(i)].size() + 2 * qsizetype(qstrlen(kTags[i])) + 9;
    QString d;
    d.reserve(size);
    d += QLatin1String("<xml>\r\n <olmail>\r\n");
    for (int i = 0; i < 17; ++i) {
        d += QLatin1String("  <");
        d += QLatin1String(kTags[i]);
        d += u'>';
        d += Escaped[size_t(i)];
        d += QLatin1String("</");
        d += QLatin1String(kTags[i]);
        d += QLatin1String(">\r\n");
    }
    d += QLatin1String(" </olmail>\r\n</xml>");
    return d;
}

// The item's values by the table of kinds, escaped; the card goes in as built.
TValues EscapedValues(const TMailItemValues &M)
{
    TValues v;
    if (M.Kind == TMailItemKind::Other)
        return v;
    const bool meeting = M.Kind == TMailItemKind::MeetingRequest;
    const bool note =
        !meeting && M.MessageClass.compare(QLatin1String("IPM.Note"), Qt::CaseInsensitive) == 0;
    v[0] = XmlEscape(M.FromName);
    v[1] = XmlEscape(M.FromMail);
    if (!meeting) {
        v[2] = XmlEscape(M.ReplyNames);
        v[3] = XmlEscape(M.OnBehalf);
        v[4] = XmlEscape(M.To);
        v[5] = XmlEscape(M.Bcc);
        v[6] = XmlEscape(M.Cc);
    }
    v[7] = XmlEscape(M.Subject);
    if (note || meeting)
        v[kBody] = XmlEscape(M.Body);
    if (note) {
        v[kHtmlBody] = XmlEscape(M.HtmlBody);
        v[kRtfBody] = XmlEscape(M.RtfBody);
    }
    v[11] = XmlEscape(M.Companies);
    if (note || meeting)
        v[12] = QString::number(M.Attachments);
    v[13] = XmlEscape(M.MessageClass);
    if (!meeting && M.HasContact)
        v[kContact] = ContactToXml(M.Contact);
    v[15] = XmlEscape(M.CreationDate);
    v[16] = XmlEscape(M.ReceivedDate);
    return v;
}

// The longest start of an escaped text that fits in Chars characters, cut
// before an entity or a surrogate pair rather than inside it.
QString CutEscaped(const QString &Escaped, qsizetype Chars)
{
    if (Escaped.size() <= Chars)
        return Escaped;
    qsizetype end = Chars;
    const qsizetype amp = Escaped.lastIndexOf(u'&', end - 1);
    if (amp >= 0 && Escaped.indexOf(u';', amp) >= end)
        end = amp;
    if (end > 0 && Escaped[end - 1].isHighSurrogate())
        --end;
    return Escaped.left(end);
}

} // namespace

QString XmlEscape(const QString &Text)
{
    // Characters XML 1.0 cannot carry (most control characters, lone
    // surrogates, U+FFFE and U+FFFF) would make the whole document unreadable
    // for the program: they are left out.
    QString clean;
    clean.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += Text[++i];
            continue;
        }
        if (c.isSurrogate() || (u < 0x20 && u != 9 && u != 10 && u != 13) || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean += c;
    }
    return XMLEscape(clean);
}

QString ContactToXml(const TMailContact &C)
{
    const QChar sep(0x051E);
    return QLatin1String("<firstname>") + XmlEscape(C.FirstName) + QLatin1String("</firstname>") +
           sep + QLatin1String("<lastname>") + XmlEscape(C.LastName) +
           QLatin1String("</lastname>") + sep + QLatin1String("<company>") + XmlEscape(C.Company) +
           QLatin1String("</company>") + sep + QLatin1String("<nickname>") + XmlEscape(C.NickName) +
           QLatin1String("</nickname>") + sep + QLatin1String("<job>") + XmlEscape(C.JobTitle) +
           QLatin1String("</job>") + sep + QLatin1String("<address>") + XmlEscape(C.Address) +
           QLatin1String("</address>\r\n<gender>") + QString::number(C.Gender) +
           QLatin1String("</gender>");
}

QString BuildMailDocument(const TMailItemValues &Item)
{
    return Fill(EscapedValues(Item));
}

QString BuildFittingMailDocument(const TMailItemValues &Item, qsizetype &CutChars)
{
    CutChars = 0;
    TValues v = EscapedValues(Item);
    const qsizetype limit = qsizetype(kMaxCopyDataBytes / 2);
    qsizetype bodies = 0;
    for (int i : {kBody, kHtmlBody, kRtfBody})
        bodies += v[size_t(i)].size();
    const QString whole = Fill(v);
    if (whole.size() <= limit)
        return whole;
    qsizetype room = limit - (whole.size() - bodies);
    if (room < 0)
        return QString();
    for (int i : {kBody, kHtmlBody, kRtfBody}) {
        QString &b = v[size_t(i)];
        const QString cut = CutEscaped(b, room);
        CutChars += b.size() - cut.size();
        room -= cut.size();
        b = cut;
    }
    return Fill(v);
}

} // namespace bvx
