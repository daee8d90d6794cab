#pragma once
// The program's message numbers: the system messages it keeps the numbers
// of, the messages between the hook library and the main window, the
// notification-area icon's messages and the main window's own. The system
// hotkey message WM_HOTKEY is in foundation/hotkey_codes.h.

#include <cstdint>

namespace bvx {

constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ENDSESSION = 0x0016;
// A change of the login session (wParam: the session event).
constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
constexpr uint32_t WM_USER = 0x0400;

// Mouse messages (carried by WM_MOUSEHOOK and by the tray icon's message).
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;

// Window messages of the hook library to the main window (posted; the last
// two are sent).
constexpr uint32_t WM_HOOKCHAR = WM_USER + 1;
constexpr uint32_t WM_HOOKKEYDOWN = WM_USER + 2;
constexpr uint32_t WM_HOOKCAPSLOCK = WM_USER + 3;
constexpr uint32_t WM_MOUSEHOOK = WM_USER + 4;
constexpr uint32_t WM_HOOKFAILED = WM_USER + 5;
constexpr uint32_t WM_HOOKINFO = WM_USER + 8;
constexpr uint32_t WM_HOOKKEYUP = WM_USER + 12;
constexpr uint32_t WM_HOOKMOUSEPOS = WM_USER + 14;
constexpr uint32_t WM_HOOKHANDLES = WM_USER + 18;
constexpr uint32_t WM_HOOKMODIFIERS = WM_USER + 20;
constexpr uint32_t WM_HOOKBLOCKSTATE = WM_USER + 21;
constexpr uint32_t WM_HOOKREADY = WM_USER + 22;
constexpr uint32_t WM_HOOKCHECKCHAR = WM_USER + 51;
constexpr uint32_t WM_HOOKFLUSHBUFFER = WM_USER + 52;

// Thread messages to the hook thread.
constexpr uint32_t WM_BLOCK = WM_USER + 6;
constexpr uint32_t WM_BLOCKKEYBORD = WM_USER + 7;
constexpr uint32_t WM_HOOKPAUSE = WM_USER + 9;
constexpr uint32_t WM_BLOCKKEY = WM_USER + 10;
constexpr uint32_t WM_IGNORECAPS = WM_USER + 11;
constexpr uint32_t WM_BLOCKINJECTED = WM_USER + 15;
constexpr uint32_t WM_BLOCKENTER = WM_USER + 17;
constexpr uint32_t WM_HOOKPING = WM_USER + 18;
constexpr uint32_t WM_BLOCKMOD = WM_USER + 19;

// The notification-area icon's dispatcher: its callback message (lParam the
// mouse message or a balloon notice) and the balloon notices.
constexpr uint32_t WM_TRAYICON = WM_USER + 1;
constexpr uint32_t NIN_BALLOONHIDE = WM_USER + 3;
constexpr uint32_t NIN_BALLOONTIMEOUT = WM_USER + 4;
constexpr uint32_t NIN_BALLOONUSERCLICK = WM_USER + 5;

// The main window's own messages.
// A macro parameter dialog defined or changed a global variable.
constexpr uint32_t WM_MACROVARIABLECHANGED = WM_USER + 57;
constexpr uint32_t WM_SAVEONSHUTDOWN = WM_USER + 505;
constexpr uint32_t WM_WINDOWREADY = WM_USER + 509;
constexpr uint32_t WM_FIRSTREADY = WM_USER + 512;
constexpr uint32_t WM_NOTICEDISMISSED = WM_USER + 508;
constexpr uint32_t WM_SKIPBALLOON = WM_USER + 78;
// The update check and download (wParam and lParam as the update code posts them).
constexpr uint32_t WM_UPDATEERROR = WM_USER + 40;       // lParam 0 no connection, 2 setup not genuine
constexpr uint32_t WM_UPDATECHECKDONE = WM_USER + 42;   // wParam success, lParam interval in days
constexpr uint32_t WM_UPDATEVERIFIED = WM_USER + 44;    // a verified setup waits in the update folder
constexpr uint32_t WM_UPDATESFOUND = WM_USER + 46;      // wParam service version, lParam silent
constexpr uint32_t WM_NOUPDATEFOUND = WM_USER + 63;
constexpr uint32_t WM_UPDATEDOWNLOADING = WM_USER + 81; // lParam the offered version

} // namespace bvx
