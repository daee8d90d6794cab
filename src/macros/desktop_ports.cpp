#include "macros/desktop_ports.h"

namespace bvx
{

TMacroDesktopPorts &MacroDesktopPorts()
{
    static TMacroDesktopPorts ports;
    return ports;
}

} // namespace bvx
