#pragma once
// Rows that leave the folder tree's selection take the output target that
// was changed in the shown item's frame (detail/detail_commands.cpp).

namespace bvx
{

class TqozMWnd4;

// Watches the folder tree: the target is taken as the frame has it when a
// click or key begins to change the selection, before the frame moves on to
// the next item; every row that then leaves the selection gets it
// (TDetailCommands::ProcSetPasteTargetSelected).
void InstallPasteTargetCopy(TqozMWnd4 &Wnd);

} // namespace bvx
