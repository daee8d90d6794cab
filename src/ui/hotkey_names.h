#pragma once
// Display names of hotkey codes for menu shortcut texts. Kept here until the
// hotkey code routines of the expansion engine exist; only what the shortcut
// texts need.

#include <QString>
#include <QStringList>

namespace bvx::ui_private
{

// Key-name table: 24 texts, see KeyNameTable() for the order.
QStringList &KeyNameTable();

// Menu shortcut (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) to hotkey code
// (0x200 Shift, 0x400 Ctrl, 0x800 Alt), key in bits 0-7.
quint16 ShortCutToHotkeyCode(quint16 ShortCut);
// Display text: modifiers "Shift-", "Ctrl-", "Alt-", "Win-" then the key name.
QString HotkeyCodeToText(quint16 Code);

} // namespace bvx::ui_private
