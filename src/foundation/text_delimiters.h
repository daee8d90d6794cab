#pragma once
// Stored form of delimiter character sets: NUL, tab, LF and CR are written as
// "#" and the decimal code ("#0", "#9", "#10", "#13"). A "#" that is followed by
// a digit is written "#35" so that it cannot be taken for a code on reading.

#include <QString>

namespace bvx
{

QString EncodeDelimiterChars(const QString &S);
// One left-to-right pass: "#0", "#9", "#10", "#13" and "#35" become their
// characters; every other text is copied.
QString DecodeDelimiterChars(const QString &S);

} // namespace bvx
