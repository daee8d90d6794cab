#pragma once
// The autotext options of a trigger row made the default of its folder:
// asked in the folder-defaults dialog, stored as the folder's defaults
// trigger, applied to the items below as the user chose, and handed back to
// the trigger list for its new rows.

class QWidget;

namespace bvx
{

class TAutotextEvent;
class TCustomQozFolder;
class TEventMonitor;
class TTriggersFrame;

// The folder whose defaults the trigger's options become: its own item when
// that is a folder, else the item's parent folder; null for none.
TCustomQozFolder *FolderForAutotextDefaults(const TAutotextEvent *Trigger);

// Shows the dialog for Trigger's folder; on OK the folder's defaults take
// the trigger's options. False when there was no folder or the user said no.
bool SetFolderAutotextDefaults(TEventMonitor &Monitor, TTriggersFrame *List, const TAutotextEvent *Trigger,
                               QWidget *Parent);

} // namespace bvx
