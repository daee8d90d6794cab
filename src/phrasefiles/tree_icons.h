#pragma once
// The picture index of a node in the item picker and the generated
// documents: an index into the main window's tree pictures, the node's
// kind's base picture plus its state.

namespace bvx
{

class TCustomQozData;

// Shown is the item a tree row shows, Link the link it stands for (null
// when the row is not a link); Expanded for the open-folder pictures.
int PickerImageIndex(TCustomQozData *Shown, TCustomQozData *Link, bool Expanded);

} // namespace bvx
