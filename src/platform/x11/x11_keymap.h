#pragma once
// The X display's core-keyboard keymap through xkbcommon: virtual keys of
// keycodes and back, characters of keys for a given key state (with the
// locale's compose table for dead keys), and the key that types a character.

#include <cstdint>
#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;
struct xcb_connection_t;

namespace bvx {

// Modifiers needed to type a character with one key.
struct TX11KeyChord {
    uint32_t Keycode = 0;
    bool Shift = false;
    bool Level3 = false;
};

class TX11Keymap {
public:
    // Opens its own connection to the display (empty name: $DISPLAY).
    explicit TX11Keymap(const std::string &displayName);
    ~TX11Keymap();
    TX11Keymap(const TX11Keymap &) = delete;
    TX11Keymap &operator=(const TX11Keymap &) = delete;

    bool IsValid() const { return fKeymap != nullptr; }
    // Fetches the keymap again (after a layout change).
    bool Reload();

    // Layout group of the display (X has one for all windows).
    void SetGroup(uint32_t group);
    uint32_t Group() const { return fGroup; }

    // Letters and digits by the key's level-1 symbol in the current group,
    // other keys by position; VK_NONE when the key has none.
    uint16_t VirtualKeyOf(uint32_t keycode) const;
    // The keycode that sends a virtual key; 0 when none does.
    uint32_t KeycodeOf(uint16_t virtualKey) const;

    // Characters of a key-down for a key state of 256 bytes (bit 7 down,
    // bit 0 toggled): >0 code units written (at most 2), 0 none, -1 a dead
    // key that waits for the next key. Ctrl+Alt acts as AltGr.
    int ToUnicode(uint32_t keycode, const uint8_t *keyState, char16_t out[2]);
    // Forgets a pending dead key.
    void ResetCompose();

    // A key of the current group that types ch with the given Caps Lock and
    // Num Lock state; false when the layout has none.
    bool FindCharKey(char32_t ch, bool capsLock, bool numLock, TX11KeyChord &chord) const;
    // The same in a given group.
    bool FindCharKeyInGroup(char32_t ch, uint32_t group, bool capsLock, bool numLock,
                            TX11KeyChord &chord) const;
    // Number of groups (layouts) of the keymap.
    uint32_t GroupCount() const;
    // The key that selects the third level (AltGr); 0 when the layout has none.
    uint32_t Level3Keycode() const { return fLevel3Keycode; }

private:
    void BuildTables();
    uint32_t ModsFor(const uint8_t *keyState, bool &level3) const;

    std::string fDisplayName;
    xcb_connection_t *fConnection = nullptr;
    int32_t fDeviceId = -1;
    xkb_context *fContext = nullptr;
    xkb_keymap *fKeymap = nullptr;
    xkb_state *fState = nullptr;
    xkb_compose_table *fComposeTable = nullptr;
    xkb_compose_state *fCompose = nullptr;
    uint32_t fGroup = 0;
    uint32_t fShiftMask = 0, fLockMask = 0, fCtrlMask = 0, fAltMask = 0, fNumMask = 0,
             fLevel3Mask = 0;
    uint32_t fLevel3Keycode = 0;
    uint16_t fVkOfKeycode[256] = {};
    uint8_t fKeycodeOfVk[256] = {};
};

} // namespace bvx
