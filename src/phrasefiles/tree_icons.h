#pragma once
// The picture index of a node in the item picker and the generated
// documents: an index into the main window's tree pictures, the node's
// kind's base picture plus its state.

namespace bvx
{

class TCustomQozData;

// Whether the user may change the item (its file and rights allow it).
bool NodeMayChange(TCustomQozData *Item);
// Whether the item's phrase file is busy (loading or saving).
bool NodeFileBusy(TCustomQozData *Item);

// Shown is the item a tree row shows, Link the link it stands for (null
// when the row is not a link); Expanded for the open-folder pictures.
int PickerImageIndex(TCustomQozData *Shown, TCustomQozData *Link, bool Expanded);

} // namespace bvx
