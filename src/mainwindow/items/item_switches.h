#pragma once
// Item commands of the ribbon that switch something of the selected items:
// "Show in pop-up menus" of folders, "Show as floating toolbar" of the
// focused folder (a phrase stands for its folder), and "New macro": a new
// phrase that opens with the macro choice.

namespace bvx
{

class TqozMWnd4;

void InstallItemSwitchCommands(TqozMWnd4 &Window);

} // namespace bvx
