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

} // namespace bvx
