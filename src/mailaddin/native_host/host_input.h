#pragma once
// What the extension writes to the host's standard input: frames of a 4-byte
// little-endian length and that many bytes of UTF-8 JSON, one message each.
//
//   {"type": "log", "text": "..."}
//   {"type": "item", "kind": "mail" | "meeting" | "other", "item": {...}}
//
// The item's members are named like the document's elements ("fromname",
// "subj", "attachments" as a number, "contact" as an object or null with
// "firstname", "lastname", "company", "nickname", "job", "address" and
// "gender").

#include <QByteArray>
#include <QString>

namespace bvx
{

class TMailDelivery;
struct TMailItemValues;

// Frames larger than this are skipped unread, with a log line.
constexpr quint32 kMaxHostFrameBytes = 64u * 1024 * 1024;

// Reads frames from a file descriptor until its end.
class THostInput
{
public:
    explicit THostInput(int Fd) : fFd(Fd) {}
    // The next frame; a frame too large is skipped and Rejected says so
    // (Frame then empty). False at the end of the input or on a read error.
    bool Next(QByteArray &Frame, QString &Rejected);

private:
    bool ReadExact(char *Data, size_t Size);
    bool Skip(quint64 Size);
    int fFd;
};

// Parses one message: a log line (IsItem false, LogText) or an item. False
// with the reason when it is neither.
bool ParseHostMessage(const QByteArray &Json, QString &LogText, TMailItemValues &Item, bool &IsItem,
                      QString &Error);

// Reads the input to its end and delivers every message; never throws.
int RunHost(int Fd, TMailDelivery &Delivery);

} // namespace bvx
