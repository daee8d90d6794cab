#include "mailaddin/native_host/host_input.h"

#include "mailaddin/native_host/mail_delivery.h"
#include "mailaddin/native_host/olmail_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cerrno>
#include <exception>
#include <utility>

#include <unistd.h>

namespace bvx
{

bool THostInput::ReadExact(char *Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::read(fFd, Data, Size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= size_t(n);
    }
    return true;
}

bool THostInput::Skip(quint64 Size)
{
    char buffer[65536];
    while (Size > 0) {
        const size_t n = size_t(qMin<quint64>(Size, sizeof buffer));
        if (!ReadExact(buffer, n))
            return false;
        Size -= n;
    }
    return true;
}

bool THostInput::Next(QByteArray &Frame, QString &Rejected)
{
    Frame.clear();
    Rejected.clear();
    char header[4];
    if (!ReadExact(header, 4))
        return false;
    const quint32 length = qFromLittleEndian<quint32>(header);
    if (length > kMaxHostFrameBytes) {
        Rejected = QStringLiteral("Message of %1 bytes refused (the limit is %2)")
                       .arg(length)
                       .arg(kMaxHostFrameBytes);
        return Skip(length);
    }
    Frame.resize(qsizetype(length));
    return length == 0 || ReadExact(Frame.data(), length);
}

bool ParseHostMessage(const QByteArray &Json, QString &LogText, TMailItemValues &Item, bool &IsItem,
                      QString &Error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(Json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        Error = QStringLiteral("Malformed message: ") + (pe.error != QJsonParseError::NoError
                                                             ? pe.errorString()
                                                             : QStringLiteral("not an object"));
        return false;
    }
    const QJsonObject o = doc.object();
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("log")) {
        IsItem = false;
        LogText = o.value(QLatin1String("text")).toString();
        return true;
    }
    if (type != QLatin1String("item")) {
        Error = QStringLiteral("Malformed message: unknown type \"%1\"").arg(type);
        return false;
    }
    IsItem = true;
    Item = TMailItemValues();
    const QString kind = o.value(QLatin1String("kind")).toString();
    Item.Kind = kind == QLatin1String("mail")      ? TMailItemKind::Mail
                : kind == QLatin1String("meeting") ? TMailItemKind::MeetingRequest
                                                   : TMailItemKind::Other;
    const QJsonObject m = o.value(QLatin1String("item")).toObject();
    const auto text = [](const QJsonObject &J, const char *Name) {
        return J.value(QLatin1String(Name)).toString();
    };
    using TItem = TMailItemValues;
    static const std::pair<const char *, QString TItem::*> kTexts[] = {
        {"fromname", &TItem::FromName},
        {"frommail", &TItem::FromMail},
        {"replynames", &TItem::ReplyNames},
        {"onbehalf", &TItem::OnBehalf},
        {"to", &TItem::To},
        {"bcc", &TItem::Bcc},
        {"cc", &TItem::Cc},
        {"subj", &TItem::Subject},
        {"body", &TItem::Body},
        {"htmlbody", &TItem::HtmlBody},
        {"rtfbody", &TItem::RtfBody},
        {"companies", &TItem::Companies},
        {"msgclass", &TItem::MessageClass},
        {"cdate", &TItem::CreationDate},
        {"rdate", &TItem::ReceivedDate}};
    for (const auto &[name, member] : kTexts)
        Item.*member = text(m, name);
    Item.Attachments = qMax(0, m.value(QLatin1String("attachments")).toInt());
    const QJsonValue contact = m.value(QLatin1String("contact"));
    Item.HasContact = contact.isObject();
    if (Item.HasContact) {
        const QJsonObject c = contact.toObject();
        static const std::pair<const char *, QString TMailContact::*> kCard[] = {
            {"firstname", &TMailContact::FirstName}, {"lastname", &TMailContact::LastName},
            {"company", &TMailContact::Company},     {"nickname", &TMailContact::NickName},
            {"job", &TMailContact::JobTitle},        {"address", &TMailContact::Address}};
        for (const auto &[name, member] : kCard)
            Item.Contact.*member = text(c, name);
        const int g = c.value(QLatin1String("gender")).toInt();
        Item.Contact.Gender = g == 1 || g == 2 ? g : 0;
    }
    return true;
}

int RunHost(int Fd, TMailDelivery &Delivery)
{
    THostInput in(Fd);
    QByteArray frame;
    QString rejected;
    while (true) {
        try {
            if (!in.Next(frame, rejected))
                break;
            if (!rejected.isEmpty()) {
                Delivery.SendLog(rejected);
                continue;
            }
            QString log, error;
            TMailItemValues item;
            bool isItem = false;
            if (!ParseHostMessage(frame, log, item, isItem, error))
                Delivery.SendLog(error);
            else if (isItem)
                Delivery.SendItem(item);
            else
                Delivery.SendLog(log);
        } catch (const std::exception &e) {
            Delivery.SendLog(QStringLiteral("Native host error: ") + QString::fromUtf8(e.what()));
        }
    }
    Delivery.Wait();
    return 0;
}

} // namespace bvx
