#pragma once
// Xlib reports protocol errors through one process-wide handler whose default
// ends the process. This one records errors of the displays our input code
// opened and hands all others to the handler that was there before.

#include <X11/Xlib.h>

namespace bvx {

// Installs the handler once; safe to call more than once.
void InstallX11ErrorTrap();
// Starts recording errors of display; returns the error code of the first
// error since then (0 none) when finished with EndX11ErrorTrap.
void BeginX11ErrorTrap(Display *display);
int EndX11ErrorTrap(Display *display);
// Keeps the errors of display quiet (the display belongs to our input code).
void AdoptX11Display(Display *display);
void ReleaseX11Display(Display *display);

} // namespace bvx
