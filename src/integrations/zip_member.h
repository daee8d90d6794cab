#pragma once
// One member of a zip file from outside (office documents, word-processor
// lists): members over 256 MiB, or over 200 times their packed size, and
// members that hold more than the directory says are refused.
#include <QByteArray>
#include <QString>

namespace bvx
{

// Member is matched without regard to case. False with Error when the file
// is no zip, has no such member or the member is refused.
bool ReadZipMember(const QString &FileName, const char *Member, QByteArray &Out, QString &Error);

} // namespace bvx
