#pragma once
// Top-level windows of the X session by the EWMH properties (_NET_CLIENT_LIST,
// _NET_WM_NAME, WM_CLASS, _NET_WM_PID). Without a window manager the mapped
// children of the root window stand in for the client list.
#include <QString>

#include <cstdint>
#include <vector>

namespace bvx::x11 {

using TWindowId = std::uint32_t;

// False when no X display can be reached.
bool DisplayAvailable();

// Client windows in stacking or creation order as the window manager lists them.
std::vector<TWindowId> TopLevelWindows();
// Process id from _NET_WM_PID; 0 when the window does not say.
std::int64_t WindowPid(TWindowId w);
// _NET_WM_NAME (UTF-8), else WM_NAME.
QString WindowTitle(TWindowId w);
// Class part of WM_CLASS.
QString WindowClass(TWindowId w);
// Mapped and viewable.
bool WindowIsViewable(TWindowId w);
// The top-level window containing w (w itself for a client window).
TWindowId WindowTopLevel(TWindowId w);
// _NET_ACTIVE_WINDOW; 0 when unknown.
TWindowId ActiveWindow();
// Whether w is a top-level (client) window.
bool IsTopLevel(TWindowId w);

// Whether w names an existing window.
bool WindowExists(TWindowId w);
// Client windows from the top of the stack down: _NET_CLIENT_LIST_STACKING,
// else the root's children in stacking order.
std::vector<TWindowId> TopLevelWindowsTopDown();
// Whether the window is a candidate for output: viewable, with a WM_CLASS and
// not a dock, desktop, tool tip, menu or notification.
bool IsOrdinaryWindow(TWindowId w);
// The window that has the input focus (0 none, PointerRoot included).
TWindowId FocusedWindow();
// Whether w is inner or one of its descendants.
bool IsInside(TWindowId inner, TWindowId w);
// The foreground top-level window: _NET_ACTIVE_WINDOW under a window manager,
// else the top-level window holding the input focus.
TWindowId ForegroundWindow();
// Makes w the active window (the window manager is asked with source 2 and
// the window raised; without one, the input focus is set). Restores an
// iconified window when restore is set. True when w is foreground afterwards.
bool ActivateWindow(TWindowId w, bool restore);

// The window's outer rectangle in root coordinates; false when it is gone.
bool WindowScreenRect(TWindowId w, int &x, int &y, int &width, int &height);
// The owner of the system tray selection _NET_SYSTEM_TRAY_S<screen>; 0 when
// no notification area runs.
TWindowId SystemTrayOwner();

// Show states a macro may ask for.
enum class TShowState { Maximize, Minimize, Restore, Hide, Show };
// Maximize and restore through _NET_WM_STATE, minimize as an iconify request,
// hide by withdrawing the window, show by mapping it again.
bool SetWindowShowState(TWindowId w, TShowState state);
// Sends w a 32-bit client message of the named type with two values.
bool SendWindowMessage(TWindowId w, const char *type, long l0, long l1);

} // namespace bvx::x11
