#pragma once
// The program's shared windows in the window factory, and the hooks they
// call into the macro engine.

namespace bvx
{

// Registers the windows and installs their hooks; called while the main
// window is created.
void RegisterDialogWindows();
// Back to the factory's defaults and no hooks.
void UnregisterDialogWindows();

} // namespace bvx
