#pragma once
// The 8-bit code page of stored and exchanged "ANSI" text: always
// Windows-1252, never the locale, so data written on one machine reads the
// same on every other. Every byte maps to one character and back; the five
// bytes the code page leaves unassigned map to the control characters of the
// same value.

#include <QByteArray>
#include <QString>

namespace bvx
{

// Bytes to text, one character per byte.
QString AnsiToString(const QByteArray &bytes);
// Text to bytes, one byte per character; characters outside the code page
// become "?" (one per code point).
QByteArray StringToAnsi(const QString &text);

} // namespace bvx
