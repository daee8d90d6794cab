#pragma once
// The "Popup" section of the program settings as the menu engine reads it.

#include "phrasedata/menu_items_toolbars.h"

#include <QString>
#include <QVariant>

namespace bvx {

// Applies one value of the "Popup" section to a pop-up; false for names the
// engine does not read.
bool ApplyPopupSetting(TExPopupMenu &menu, const QString &name, const QVariant &value);

// Names of the "Popup" section the engine reads.
QStringList PopupSettingNames();

// Numbered quick keys of pop-up entries by kind: 1 digits and 2 numeric pad
// (9 each), 3 letters (26), 4 function keys (12); other kinds have none.
int QuickKeyCount(int kind);
// Virtual key of the N-th key of a kind (counted from 1; 0 for other kinds).
int QuickKeyVK(int n, int kind);
// Gives a pop-up the quick keys of a kind with a modifier (0 none, 1 Shift,
// 2 Alt, 3 Ctrl, 4 Win) shown in a caption column; the extra text after
// the entries goes away.
void SetupPopupQuickKeys(TExPopupMenu &menu, int kind, int modifier, int column);

} // namespace bvx
