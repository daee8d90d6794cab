#pragma once
// Hands documents and log lines to the running program over its per-user
// socket. Nothing running: both are dropped without a word.

#include <QString>

#include <memory>
#include <vector>

class QThread;

namespace bvx
{

struct TMailItemValues;

class TMailDelivery
{
public:
    // Path: the program's socket (InstanceSocketPath() in the host).
    explicit TMailDelivery(QString Path);
    ~TMailDelivery(); // waits for the documents still on their way

    // A log line of the add-in, sent at once.
    void SendLog(const QString &Text);
    // A document, sent from a short-lived thread so that reading goes on.
    void SendDocument(const QString &Xml);
    // Builds the item's document (cut to fit, with a log line saying so).
    void SendItem(const TMailItemValues &Item);
    // Waits until every document started so far is delivered or dropped.
    void Wait();

private:
    QString fPath;
    std::vector<std::unique_ptr<QThread>> fThreads;
};

} // namespace bvx
