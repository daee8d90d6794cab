#pragma once
// Message numbers between the hook library and the main window (in the
// program's one message-number header) and the hook's information codes.

#include "platform/ipc/message_numbers.h"

#include <cstdint>

namespace bvx {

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
