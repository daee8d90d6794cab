#pragma once
// Message numbers between the hook library and the main window.

#include <cstdint>

namespace bvx {

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_USER = 0x0400;

// Window messages to the main window (posted; the last two are sent).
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

// Mouse messages carried by WM_MOUSEHOOK.
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;

// WM_HOOKINFO sub-codes.
enum THookInfo : uint32_t {
    HookInfoSwallowed = 9,
    HookInfoOutOfRange = 11,
    HookInfoHeldTableFull = 17,
    HookInfoStuckKey = 18,
    HookInfoNotTranslated = 19,
    HookInfoNoCharacter = 20,
    HookInfoInjectedSwallowed = 24,
    HookInfoLockKey = 27,
    HookInfoBlockedKey = 28,
    HookInfoLockToggled = 29,
    HookInfoCapsAtStart = 30,
    // A grab the display refused (another program holds the combination);
    // lParam the hotkey code. The combination is then not swallowed.
    HookInfoGrabRefused = 40,
};

} // namespace bvx
