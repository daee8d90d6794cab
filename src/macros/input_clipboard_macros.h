#pragma once
// Macros that ask the user for a text and that read, set and use the clipboard.

#include <QPoint>
#include <QString>

namespace bvx
{

bool HandleInputMacro(const QString &P);
bool HandleOutputAllMacro(const QString &P);
bool HandleClipboardMacro(const QString &P);
bool HandleInsertClipboardMacro(const QString &P);
bool HandleSetClipboardMacro(const QString &P);

// Where the input window was left with its save-position box checked; both
// coordinates INT_MIN while unset.
QPoint &InputWindowPosition();

} // namespace bvx
