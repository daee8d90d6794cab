#pragma once
// Commands whose work is not built yet are shown to nobody: their actions
// stay hidden whoever shows them later (the state refreshes, the tray menu's
// update), and a ribbon group left without a command to show hides with them.

#include <QString>

class QAction;

namespace bvx
{

class TRibbon;

// The object names of the commands not built yet.
bool IsUnbuiltCommand(const QString &Name);
// A, when it is one of them, hidden now and from then on.
void KeepUnbuiltHidden(QAction *A);
// Hides every group of the ribbon that has no shown command (a "More" button
// counts when its menu has one).
void HideEmptyRibbonGroups(TRibbon &Ribbon);

} // namespace bvx
