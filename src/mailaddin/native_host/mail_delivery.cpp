#include "mailaddin/native_host/mail_delivery.h"

#include "mailaddin/native_host/olmail_document.h"
#include "platform/ipc/instance_channel.h"

#include <QThread>

namespace bvx
{

namespace
{
constexpr quint32 kMailDataCode = 10, kLogCode = 11;
}

TMailDelivery::TMailDelivery(QString Path) : fPath(std::move(Path)) {}

TMailDelivery::~TMailDelivery()
{
    Wait();
}

void TMailDelivery::SendLog(const QString &Text)
{
    if (!fPath.isEmpty())
        SendCopyDataTo(fPath, kLogCode, Text);
}

void TMailDelivery::SendDocument(const QString &Xml)
{
    if (fPath.isEmpty())
        return;
    // One document after the other: the program keeps only the newest, so
    // an older one must not overtake it.
    Wait();
    std::unique_ptr<QThread> t(
        QThread::create([path = fPath, Xml] { SendCopyDataTo(path, kMailDataCode, Xml); }));
    t->start();
    fThreads.push_back(std::move(t));
}

void TMailDelivery::SendItem(const TMailItemValues &Item)
{
    qsizetype cut = 0;
    const QString xml = BuildFittingMailDocument(Item, cut);
    if (xml.isEmpty()) {
        SendLog(QStringLiteral("Mail data too large to send"));
        return;
    }
    if (cut > 0)
        SendLog(QStringLiteral("Mail body cut by %1 characters to fit the message size").arg(cut));
    SendDocument(xml);
}

void TMailDelivery::Wait()
{
    for (auto &t : fThreads)
        t->wait();
    fThreads.clear();
}

} // namespace bvx
