#pragma once
// The typed-text road's ports over the program and the macro engine's hooks
// into it (road_ports.cpp): the loaded phrase files, the views, the saved
// macro-variables file, the macro menus' and parameter dialogs' view of the
// files and the window, the forms and the desktop's ports. The window owns it.

namespace bvx
{

class TqozMWnd4;

class TWindowRoadPorts
{
public:
    explicit TWindowRoadPorts(TqozMWnd4 &Window);

    void InstallRoadPorts();
    void InstallMacroStateHooks();
    void InstallFormHooks();
    // The macro menus' and parameter dialogs' view of the files and the window.
    void InstallMacroMenuHooks();
    void InstallMacroDialogHooks();
    void InstallDesktopMacroPorts();
    void RemoveMacroStateHooks();

private:
    TqozMWnd4 &W;
};

} // namespace bvx
