#pragma once
// The program's shared windows in the window factory, and the hooks they
// call into the macro engine.

#include <QRect>

#include <functional>

namespace bvx
{

class TSettings;

// One question for the caret of a window's application (at most 200 ms);
// false when it has none or does not answer in time.
using TCaretQuery = std::function<bool(quintptr Wnd, QRect &Caret)>;

// Registers the windows and installs their hooks and the window placement's
// X11 answers; called while the main window is created. CaretThreadRect is
// the caret thread's last rectangle, QueryCaret asks when that is not the
// window's.
void RegisterDialogWindows(std::function<QRect()> CaretThreadRect, TCaretQuery QueryCaret = {});
// The caret fall-back mode, the fixed caret position, the accessibility
// switch, the input windows' keep-on-top choice and the fill-in form's last
// choices from the settings; the form's choices go back with StoreFormSettings.
void ApplyPlacementSettings(const TSettings &Settings);
void StoreFormSettings(TSettings &Settings);
// Back to the factory's defaults and no hooks.
void UnregisterDialogWindows();

} // namespace bvx
