#pragma once
// The program's shared windows in the window factory, and the hooks they
// call into the macro engine.

#include <QRect>

#include <functional>

namespace bvx
{

class TSettings;

// Registers the windows and installs their hooks and the window placement's
// X11 answers; called while the main window is created. CaretThreadRect is
// the caret thread's last rectangle.
void RegisterDialogWindows(std::function<QRect()> CaretThreadRect);
// The caret fall-back mode, the fixed caret position, the accessibility
// switch and the input windows' keep-on-top choice from the settings.
// switch, the input windows' keep-on-top choice and the fill-in form's last
// choices from the settings; the form's choices go back with StoreFormSettings.
void ApplyPlacementSettings(const TSettings &Settings);
void StoreFormSettings(TSettings &Settings);
// Back to the factory's defaults and no hooks.
void UnregisterDialogWindows();

} // namespace bvx
