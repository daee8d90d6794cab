#include "platform/x11/x11_keymap.h"

#include "platform/x11/virtual_keys.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace bvx {

namespace {

int ToUtf16(char32_t c, char16_t out[2])
{
    if (c == 0)
        return 0;
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

const char *ComposeLocale()
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return "C";
}

} // namespace

TX11Keymap::TX11Keymap(const std::string &displayName) : fDisplayName(displayName)
{
    fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!fContext)
        return;
    fComposeTable = xkb_compose_table_new_from_locale(fContext, ComposeLocale(),
                                                      XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!fComposeTable)
        fComposeTable = xkb_compose_table_new_from_locale(fContext, "en_US.UTF-8",
                                                          XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (fComposeTable)
        fCompose = xkb_compose_state_new(fComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    Reload();
}

TX11Keymap::~TX11Keymap()
{
    if (fCompose)
        xkb_compose_state_unref(fCompose);
    if (fComposeTable)
        xkb_compose_table_unref(fComposeTable);
    if (fState)
        xkb_state_unref(fState);
    if (fKeymap)
        xkb_keymap_unref(fKeymap);
    if (fContext)
        xkb_context_unref(fContext);
    if (fConnection)
        xcb_disconnect(fConnection);
}

bool TX11Keymap::Reload()
{
    if (!fConnection) {
        fConnection = xcb_connect(fDisplayName.empty() ? nullptr : fDisplayName.c_str(), nullptr);
        if (xcb_connection_has_error(fConnection)) {
            xcb_disconnect(fConnection);
            fConnection = nullptr;
            return false;
        }
        if (!xkb_x11_setup_xkb_extension(fConnection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                         XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                         nullptr, nullptr))
            return false;
        fDeviceId = xkb_x11_get_core_keyboard_device_id(fConnection);
    }
    if (!fContext || fDeviceId < 0)
        return false;
    xkb_keymap *keymap = xkb_x11_keymap_new_from_device(fContext, fConnection, fDeviceId,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return false;
    if (fState)
        xkb_state_unref(fState);
    if (fKeymap)
        xkb_keymap_unref(fKeymap);
    fKeymap = keymap;
    fState = xkb_state_new(fKeymap);

    auto mask = [this](const char *name) -> uint32_t {
        xkb_mod_index_t i = xkb_keymap_mod_get_index(fKeymap, name);
        return i == XKB_MOD_INVALID ? 0 : (1u << i);
    };
    fShiftMask = mask(XKB_MOD_NAME_SHIFT);
    fLockMask = mask(XKB_MOD_NAME_CAPS);
    fCtrlMask = mask(XKB_MOD_NAME_CTRL);
    fAltMask = mask(XKB_MOD_NAME_ALT);
    fNumMask = mask(XKB_MOD_NAME_NUM);
    // The real modifier behind ISO_Level3_Shift: press the key in a scratch state.
    fLevel3Mask = 0;
    fLevel3Keycode = 0;
    xkb_state *scratch = xkb_state_new(fKeymap);
    for (xkb_keycode_t kc = xkb_keymap_min_keycode(fKeymap);
         kc <= xkb_keymap_max_keycode(fKeymap) && !fLevel3Mask; ++kc) {
        const xkb_keysym_t *syms = nullptr;
        int n = xkb_keymap_key_get_syms_by_level(fKeymap, kc, 0, 0, &syms);
        for (int i = 0; i < n; ++i) {
            if (syms[i] == XKB_KEY_ISO_Level3_Shift) {
                fLevel3Keycode = kc;
                xkb_state_update_key(scratch, kc, XKB_KEY_DOWN);
                fLevel3Mask = xkb_state_serialize_mods(scratch, XKB_STATE_MODS_DEPRESSED);
                xkb_state_update_key(scratch, kc, XKB_KEY_UP);
                break;
            }
        }
    }
    xkb_state_unref(scratch);
    if (!fLevel3Mask)
        fLevel3Mask = mask("Mod5");
    if (fGroup >= xkb_keymap_num_layouts(fKeymap))
        fGroup = 0;
    BuildTables();
    return true;
}

void TX11Keymap::SetGroup(uint32_t group)
{
    if (fKeymap && group < xkb_keymap_num_layouts(fKeymap) && group != fGroup) {
        fGroup = group;
        BuildTables();
    }
}

void TX11Keymap::BuildTables()
{
    std::memset(fVkOfKeycode, 0, sizeof fVkOfKeycode);
    std::memset(fKeycodeOfVk, 0, sizeof fKeycodeOfVk);
    if (!fKeymap)
        return;
    for (uint32_t kc = 8; kc < 256; ++kc) {
        uint16_t vk = VirtualKeyOfEvdevCode(kc - 8);
        const xkb_keysym_t *syms = nullptr;
        if (kc >= xkb_keymap_min_keycode(fKeymap) && kc <= xkb_keymap_max_keycode(fKeymap) &&
            xkb_keymap_key_get_syms_by_level(fKeymap, kc, fGroup, 0, &syms) > 0) {
            xkb_keysym_t s = syms[0];
            if (s >= XKB_KEY_a && s <= XKB_KEY_z)
                vk = static_cast<uint16_t>('A' + (s - XKB_KEY_a));
            else if (s >= XKB_KEY_A && s <= XKB_KEY_Z)
                vk = static_cast<uint16_t>('A' + (s - XKB_KEY_A));
            else if (s >= XKB_KEY_0 && s <= XKB_KEY_9)
                vk = static_cast<uint16_t>('0' + (s - XKB_KEY_0));
            else if (s == XKB_KEY_ISO_Level3_Shift)
                vk = VK_RMENU;
        }
        fVkOfKeycode[kc] = vk;
    }
    // Reverse: the first keycode wins, except that the layout's letters and
    // digits replace their US positions.
    for (uint32_t kc = 8; kc < 256; ++kc) {
        uint16_t vk = fVkOfKeycode[kc];
        if (vk != VK_NONE && vk < 256 && fKeycodeOfVk[vk] == 0)
            fKeycodeOfVk[vk] = static_cast<uint8_t>(kc);
    }
    fKeycodeOfVk[VK_SHIFT] = fKeycodeOfVk[VK_LSHIFT];
    fKeycodeOfVk[VK_CONTROL] = fKeycodeOfVk[VK_LCONTROL];
    fKeycodeOfVk[VK_MENU] = fKeycodeOfVk[VK_LMENU];
}

uint16_t TX11Keymap::VirtualKeyOf(uint32_t keycode) const
{
    if (keycode >= 256)
        return VK_NONE;
    uint16_t vk = fVkOfKeycode[keycode];
    return vk ? vk : VK_NONE;
}

uint32_t TX11Keymap::KeycodeOf(uint16_t virtualKey) const
{
    return virtualKey < 256 && virtualKey != VK_NONE ? fKeycodeOfVk[virtualKey] : 0;
}

uint32_t TX11Keymap::ModsFor(const uint8_t *keyState, bool &level3) const
{
    auto down = [keyState](uint16_t vk) { return (keyState[vk] & 0x80) != 0; };
    bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    bool ctrl = down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
    bool alt = down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
    uint32_t mods = 0;
    if (shift)
        mods |= fShiftMask;
    level3 = ctrl && alt;
    if (level3)
        mods |= fLevel3Mask;
    else if (ctrl)
        mods |= fCtrlMask;
    else if (alt)
        mods |= fAltMask;
    return mods;
}

int TX11Keymap::ToUnicode(uint32_t keycode, const uint8_t *keyState, char16_t out[2])
{
    if (!fKeymap || keycode < 8 || keycode > 255)
        return 0;
    bool level3 = false;
    uint32_t depressed = ModsFor(keyState, level3);
    uint32_t locked = 0;
    if (keyState[VK_CAPITAL] & 1)
        locked |= fLockMask;
    if (keyState[VK_NUMLOCK] & 1)
        locked |= fNumMask;
    xkb_state_update_mask(fState, depressed, 0, locked, 0, 0, fGroup);
    xkb_keysym_t sym = xkb_state_key_get_one_sym(fState, keycode);
    if (fCompose && sym != XKB_KEY_NoSymbol && !(depressed & fCtrlMask)) {
        if (xkb_compose_state_feed(fCompose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(fCompose)) {
            case XKB_COMPOSE_COMPOSING:
                return -1;
            case XKB_COMPOSE_COMPOSED: {
                xkb_keysym_t composed = xkb_compose_state_get_one_sym(fCompose);
                char buf[16];
                int len = xkb_compose_state_get_utf8(fCompose, buf, sizeof buf);
                xkb_compose_state_reset(fCompose);
                char32_t c = composed != XKB_KEY_NoSymbol ? xkb_keysym_to_utf32(composed) : 0;
                if (c == 0 && len > 0) {
                    // A result without a single keysym: take its first character.
                    auto u = reinterpret_cast<const unsigned char *>(buf);
                    if (u[0] < 0x80)
                        c = u[0];
                    else if ((u[0] & 0xE0) == 0xC0 && len >= 2)
                        c = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
                    else if ((u[0] & 0xF0) == 0xE0 && len >= 3)
                        c = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
                }
                return ToUtf16(c, out);
            }
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(fCompose);
                return 0;
            case XKB_COMPOSE_NOTHING:
                break;
            }
        }
    }
    return ToUtf16(xkb_state_key_get_utf32(fState, keycode), out);
}

void TX11Keymap::ResetCompose()
{
    if (fCompose)
        xkb_compose_state_reset(fCompose);
}

bool TX11Keymap::FindCharKey(char32_t ch, bool capsLock, bool numLock, TX11KeyChord &chord) const
{
    return FindCharKeyInGroup(ch, fGroup, capsLock, numLock, chord);
}

uint32_t TX11Keymap::GroupCount() const
{
    return fKeymap ? xkb_keymap_num_layouts(fKeymap) : 0;
}

bool TX11Keymap::FindCharKeyInGroup(char32_t ch, uint32_t group, bool capsLock, bool numLock,
                                    TX11KeyChord &chord) const
{
    if (!fKeymap || ch == 0 || group >= xkb_keymap_num_layouts(fKeymap))
        return false;
    xkb_state *probe = xkb_state_new(fKeymap);
    bool found = false;
    uint32_t locked = (capsLock ? fLockMask : 0) | (numLock ? fNumMask : 0);
    static const bool kShift[4] = {false, true, false, true};
    static const bool kLevel3[4] = {false, false, true, true};
    for (int combo = 0; combo < 4 && !found; ++combo) {
        if (kLevel3[combo] && !fLevel3Mask)
            continue;
        uint32_t mods = (kShift[combo] ? fShiftMask : 0) | (kLevel3[combo] ? fLevel3Mask : 0);
        xkb_state_update_mask(probe, mods, 0, locked, 0, 0, group);
        for (uint32_t kc = 8; kc < 256 && kc <= xkb_keymap_max_keycode(fKeymap); ++kc) {
            if (xkb_state_key_get_utf32(probe, kc) == ch) {
                chord.Keycode = kc;
                chord.Shift = kShift[combo];
                chord.Level3 = kLevel3[combo];
                found = true;
                break;
            }
        }
    }
    xkb_state_unref(probe);
    return found;
}

} // namespace bvx
