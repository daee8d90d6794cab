// The mail host's native messages: frames of a length and UTF-8 JSON on its
// standard input, each a log line or an item, and the mail data document
// built from an item (which the command socket's reader then gets).
#include "fuzz_target.h"

#include "mailaddin/native_host/host_input.h"
#include "mailaddin/native_host/olmail_document.h"

#include <QDomDocument>

#include <unistd.h>

using namespace bvx;

namespace
{

void Parse(const QByteArray &Json)
{
    QString log, error;
    TMailItemValues item;
    bool isItem = false;
    if (!ParseHostMessage(Json, log, item, isItem, error) || !isItem)
        return;
    qsizetype cut = 0;
    const QString doc = BuildFittingMailDocument(item, cut);
    // What the program reads back must be well-formed XML.
    QDomDocument check;
    if (!doc.isEmpty() && !check.setContent(doc))
        __builtin_trap();
}

} // namespace

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    fuzz::Refusable([&] { Parse(bytes); });
    // The same bytes as the host's input stream: frames read to the end.
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    // A pipe holds 64 KiB: larger inputs are cut, as -max_len keeps them.
    const ssize_t written = ::write(fds[1], bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), 65536)));
    (void)written;
    ::close(fds[1]);
    THostInput in(fds[0]);
    QByteArray frame;
    QString rejected;
    int frames = 0;
    while (frames++ < 1000 && in.Next(frame, rejected))
        fuzz::Refusable([&] { Parse(frame); });
    ::close(fds[0]);
    return 0;
}
