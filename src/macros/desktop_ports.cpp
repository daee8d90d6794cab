#include "macros/desktop_ports.h"

#include "macros/macro_dispatch.h"
#include "platform/x11/window_info.h"

namespace bvx
{

TMacroDesktopPorts &MacroDesktopPorts()
{
    static TMacroDesktopPorts ports;
    return ports;
}

void BeginMacroWindow()
{
    const auto &p = MacroDesktopPorts();
    if (p.OnModalBegin)
        p.OnModalBegin();
}

void EndMacroWindow()
{
    if (MacroTargetWindow && x11::DisplayAvailable())
        x11::ActivateWindow(x11::TWindowId(MacroTargetWindow), false);
    const auto &p = MacroDesktopPorts();
    if (p.OnModalEnd)
        p.OnModalEnd();
}

} // namespace bvx
