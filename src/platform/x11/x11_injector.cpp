#include "platform/x11/x11_injector.h"

#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_error_trap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// The XKB protocol header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <atomic>
#include <thread>
#include <vector>

namespace bvx {

namespace {

// Only when nobody reads the ledger (no observer runs) does it reach this size.
constexpr size_t kLedgerLimit = 1 << 18;
// Time clients that cannot be asked get to read keys typed with a spare
// keycode before it changes; the longest wait for a client's answer to a ping.
constexpr auto kSpareSettle = std::chrono::milliseconds(300);
constexpr int kPingLimitMs = 3000;
// A client that names pings among its protocols is waited for this long: a
// loaded machine can keep it seconds behind the keys, and the keymap must not
// change under keys it has still to read.
constexpr int kPingAnsweredLimitMs = 30000;
// The keys of a text go out in chunks: the grab is lifted once for a chunk
// (each grab and ungrab sends the focused window a focus change). A chunk
// ends after this many characters or this long after it began, so that a
// text typed with pauses still lifts the grab only briefly.
constexpr int kChunkChars = 16;
constexpr auto kChunkSpan = std::chrono::milliseconds(8);

// The keysym of a character: Latin-1 ones are their own code, others the
// Unicode keysym range.
unsigned long KeysymOfChar(char32_t ch)
{
    if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    return 0x1000000 + ch;
}

std::atomic<TX11Injector *> gActive{nullptr};
std::mutex gDefaultMutex;
std::unique_ptr<TX11Injector> gDefault;

} // namespace

std::unique_ptr<TX11Injector> TX11Injector::Open(const std::string &displayName)
{
    InstallX11ErrorTrap();
    Display *display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return nullptr;
    int ev, err, major, minor;
    if (!XTestQueryExtension(display, &ev, &err, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::string name = DisplayString(display);
    std::unique_ptr<TX11Injector> injector(new TX11Injector(display, name));
    if (!injector->fKeymap.IsValid())
        return nullptr;
    return injector;
}

TX11Injector::TX11Injector(Display *display, const std::string &displayName)
    : fDisplay(display), fDisplayName(displayName), fKeymap(displayName)
{
    AdoptX11Display(fDisplay);
    fClientId = uint32_t(XAllocID(fDisplay) & XRecordIdBaseMask(fDisplay));
    XTestGrabControl(fDisplay, True); // our input goes out even while another client grabs the server
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(fDisplay, &opcode, &fXkbEventBase, &error, &major, &minor)) {
        XkbSelectEvents(fDisplay, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
        XkbSelectEventDetails(fDisplay, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                              XkbGroupStateMask);
        XkbStateRec state;
        if (XkbGetState(fDisplay, XkbUseCoreKbd, &state) == Success)
            fKeymap.SetGroup(state.group);
    }
}

TX11Injector::~TX11Injector()
{
    if (gActive.load() == this)
        gActive.store(nullptr);
    RestoreSpareKeys();
    {
        std::lock_guard lock(fMutex);
        if (fGrabbed)
            XUngrabKeyboard(fDisplay, CurrentTime);
        XSync(fDisplay, False);
    }
    ReleaseX11Display(fDisplay);
    XCloseDisplay(fDisplay);
}

void TX11Injector::BeginBurst()
{
    if (fBurstDepth++ == 0) {
        EndChunkLocked();
        DrainLocked();
        if (fGrabbed && !fGrabLifted) {
            // Requests are handled in order: the ungrab comes before the keys.
            XUngrabKeyboard(fDisplay, CurrentTime);
            fGrabLifted = true;
        }
    }
}

// Requests are handled in order, so the grab taken again after the burst holds
// what comes after its keys. With sync the call returns once the server has
// handled the burst; a character's burst leaves that to the round trip that
// begins the next character (or to Sync at the end of the text).
void TX11Injector::EndBurst(bool sync)
{
    if (--fBurstDepth == 0) {
        if (fGrabLifted)
            Regrab();
        if (sync)
            XSync(fDisplay, False);
        else
            XFlush(fDisplay);
    }
}

// An open chunk takes more keys until it is full or old.
bool TX11Injector::ChunkGoesOnLocked() const
{
    return fChunkOpen && fChunkKeys < kChunkChars &&
           std::chrono::steady_clock::now() - fChunkStart < kChunkSpan;
}

// Ends the open chunk, if any, and starts one: lifts the grab for it.
void TX11Injector::StartChunkLocked()
{
    EndChunkLocked();
    DrainLocked();
    if (fGrabbed && !fGrabLifted) {
        XUngrabKeyboard(fDisplay, CurrentTime);
        fGrabLifted = true;
    }
    fChunkStart = std::chrono::steady_clock::now();
    fChunkKeys = 0;
    fChunkOpen = true;
}

// Takes the grab again after a chunk; every other request, and every round
// trip, comes after that.
void TX11Injector::EndChunkLocked()
{
    if (!fChunkOpen)
        return;
    fChunkOpen = false;
    fChunkKeys = 0;
    if (fGrabLifted)
        Regrab();
    XFlush(fDisplay);
}

// The grab goes back without waiting for its answer: only the order of the
// requests matters, and a grab another client holds (an open menu) is not
// ours to break either way.
void TX11Injector::Regrab()
{
    fGrabLifted = false;
    if (!fGrabbed)
        return;
    xcb_connection_t *c = XGetXCBConnection(fDisplay);
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(c, 0, xcb_window_t(DefaultRootWindow(fDisplay)), XCB_CURRENT_TIME,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_discard_reply(c, cookie.sequence);
}

bool TX11Injector::SendKeycodeLocked(uint32_t keycode, bool down, uint32_t tag, bool skip)
{
    if (keycode < 8 || keycode > 255)
        return false;
    {
        std::lock_guard ledger(fLedgerMutex);
        if (fLedger.size() >= kLedgerLimit) // nobody reads the ledger: forget the oldest
            fLedger.pop_front();
        fLedger.push_back({keycode, down, tag, skip});
    }
    return XTestFakeKeyEvent(fDisplay, keycode, down ? True : False, CurrentTime) != 0;
}

int TX11Injector::SendVirtualKeys(const uint16_t *keys, int count, bool down, uint32_t tag)
{
    std::lock_guard lock(fMutex);
    if (fTypingDepth > 0) {
        // Part of a text: the keys join its chunk.
        if (!ChunkGoesOnLocked())
            StartChunkLocked();
        int sent = 0;
        for (int i = 0; i < count; ++i) {
            const uint32_t kc = fKeymap.KeycodeOf(keys[i]);
            if (kc < 8 || kc > 255)
                continue;
            SendKeycodeLocked(kc, down, tag, false);
            ++sent;
        }
        ++fChunkKeys;
        XFlush(fDisplay);
        return sent;
    }
    BeginBurst();
    int sent = 0;
    for (int i = 0; i < count; ++i)
        if (SendKeycodeLocked(fKeymap.KeycodeOf(keys[i]), down, tag, false))
            ++sent;
    EndBurst(fTypingDepth == 0);
    return sent;
}

bool TX11Injector::SendKeycode(uint32_t keycode, bool down, uint32_t tag, bool skip)
{
    std::lock_guard lock(fMutex);
    BeginBurst();
    bool ok = SendKeycodeLocked(keycode, down, tag, skip);
    EndBurst();
    return ok;
}

void TX11Injector::PassOn(uint32_t keycode, bool down)
{
    std::lock_guard lock(fMutex);
    BeginBurst();
    // A key still down on our device (another XTest client typed it) would
    // make the press a no-op: release it first.
    if (down)
        SendKeycodeLocked(keycode, false, 0, true);
    SendKeycodeLocked(keycode, down, 0, true);
    EndBurst();
}

bool TX11Injector::SendChar(char32_t ch, uint32_t tag)
{
    std::lock_guard lock(fMutex);
    DrainLocked();
    if (SendCharLocked(ch, tag))
        return true;
    // Not on the layout: a spare keycode gets it.
    if (!fSpareOf.count(ch)) {
        bool caughtUp = false;
        if (fFreeSpares.empty() && !fSpareOf.empty()) {
            // All spares are taken: once the target has read the keys typed
            // with them, they are all free again.
            WaitFocusClientLocked(kPingLimitMs);
            caughtUp = true;
            for (auto &[c, kc] : fSpareOf)
                fFreeSpares.push_back(kc);
            fSpareOf.clear();
        }
        // This character, then the text's others that have no key, in the
        // order they follow it (round to the start of the text, which a
        // repeated piece of text meets again): one change gives keys to as
        // many of them as there are spares, and this character, the first,
        // gets one whenever there is any.
        std::vector<char32_t> batch{ch};
        const auto at = std::find(fPlanned.begin(), fPlanned.end(), ch);
        if (at != fPlanned.end()) {
            for (auto it = std::next(at); it != fPlanned.end(); ++it)
                if (!fSpareOf.count(*it))
                    batch.push_back(*it);
            for (auto it = fPlanned.begin(); it != at; ++it)
                if (!fSpareOf.count(*it))
                    batch.push_back(*it);
        }
        MapSpareLocked(batch.data(), int(batch.size()), caughtUp);
        if (!fSpareOf.count(ch))
            return false;
    }
    return SendCharLocked(ch, tag);
}

bool TX11Injector::SendCharLocked(char32_t ch, uint32_t tag)
{
    const bool chunked = fTypingDepth > 0;
    const TModifierKeys &modifiers = ModifierKeysLocked(); // asks only after a mapping change
    // A full or old chunk ends before the round trip: keys the user types
    // while we wait are held.
    const bool goesOn = chunked && ChunkGoesOnLocked();
    unsigned locked = 0;
    char down[32] = {};
    if (!goesOn)
        EndChunkLocked();
    {
        // The lock state and the keys held now, asked together: one round
        // trip, which also waits for the server to handle the keys before
        // (another program's keys among them).
        xcb_connection_t *c = XGetXCBConnection(fDisplay);
        const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(c);
        const xcb_xkb_get_state_cookie_t stateCookie =
            xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD);
        std::unique_ptr<xcb_query_keymap_reply_t, decltype(&free)> keymap(
            xcb_query_keymap_reply(c, keymapCookie, nullptr), &free);
        std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&free)> state(
            xcb_xkb_get_state_reply(c, stateCookie, nullptr), &free);
        locked = state ? state->lockedMods : 0;
        if (keymap)
            std::memcpy(down, keymap->keys, sizeof down);
        if (chunked && !goesOn)
            StartChunkLocked();
    }
    const unsigned numMask = modifiers.NumMask;
    TX11KeyChord chord;
    if (!fKeymap.FindCharKey(ch, (locked & LockMask) != 0, numMask && (locked & numMask), chord))
        return false;
    uint32_t shift = fKeymap.KeycodeOf(VK_LSHIFT);
    uint32_t level3 = fKeymap.Level3Keycode();

    // Keys held at the display would change or swallow the character: lift
    // held modifiers (Caps Lock and Num Lock aside) for the character and
    // release the character's own key when it is still down.
    auto isDown = [&down](uint32_t kc) { return kc < 256 && ((down[kc / 8] >> (kc % 8)) & 1); };
    std::vector<uint32_t> lifted;
    for (uint32_t kc : modifiers.Keycodes)
        if (isDown(kc))
            lifted.push_back(kc);
    if (!chunked)
        BeginBurst();
    bool ok = true;
    auto key = [&](uint32_t kc, bool press) { return SendKeycodeLocked(kc, press, tag, false); };
    for (uint32_t kc : lifted)
        key(kc, false);
    if (isDown(chord.Keycode))
        key(chord.Keycode, false);
    if (chord.Shift)
        ok &= key(shift, true);
    if (chord.Level3)
        ok &= key(level3, true);
    ok &= key(chord.Keycode, true);
    ok &= key(chord.Keycode, false);
    if (chord.Level3)
        ok &= key(level3, false);
    if (chord.Shift)
        ok &= key(shift, false);
    for (uint32_t kc : lifted)
        key(kc, true);
    if (chunked) {
        ++fChunkKeys;
        XFlush(fDisplay);
    } else {
        EndBurst(true);
    }
    return ok;
}

void TX11Injector::BeginTyping()
{
    std::lock_guard lock(fMutex);
    ++fTypingDepth;
}

void TX11Injector::EndTyping()
{
    std::lock_guard lock(fMutex);
    if (fTypingDepth > 0 && --fTypingDepth == 0) {
        EndChunkLocked();
        XSync(fDisplay, False);
    }
}

// The modifier keys (Caps Lock and Num Lock aside) change only with the
// modifier mapping, which every client hears of: they are read once and again
// after each such notice.
const TX11Injector::TModifierKeys &TX11Injector::ModifierKeysLocked()
{
    if (!fModifierKeys.Valid) {
        fModifierKeys.Keycodes.clear();
        fModifierKeys.NumMask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
        if (XModifierKeymap *modmap = XGetModifierMapping(fDisplay)) {
            for (int mod = 0; mod < 8; ++mod) {
                if ((1u << mod) == LockMask || (1u << mod) == fModifierKeys.NumMask)
                    continue;
                for (int i = 0; i < modmap->max_keypermod; ++i)
                    if (KeyCode kc = modmap->modifiermap[mod * modmap->max_keypermod + i])
                        fModifierKeys.Keycodes.push_back(kc);
            }
            XFreeModifiermap(modmap);
        }
        fModifierKeys.Valid = true;
    }
    return fModifierKeys;
}

bool TX11Injector::SendMotion(int x, int y, bool relative)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    bool ok;
    if (!relative) {
        ok = XTestFakeMotionEvent(fDisplay, -1, x, y, CurrentTime) != 0;
    } else {
        // One-to-one movement: acceleration off for the move, then put back.
        int num = 1, den = 1, threshold = 0;
        XGetPointerControl(fDisplay, &num, &den, &threshold);
        XChangePointerControl(fDisplay, True, True, 1, 1, 65535);
        ok = XTestFakeRelativeMotionEvent(fDisplay, x, y, CurrentTime) != 0;
        XChangePointerControl(fDisplay, True, True, num, den, threshold);
    }
    XSync(fDisplay, False);
    return ok;
}

bool TX11Injector::MapSpareLocked(const char32_t *chars, int count, bool caughtUp)
{
    EndChunkLocked();
    if (fSavedRows.empty()) {
        XDisplayKeycodes(fDisplay, &fMinKeycode, &fMaxKeycode);
        KeySym *rows = XGetKeyboardMapping(fDisplay, KeyCode(fMinKeycode),
                                           fMaxKeycode - fMinKeycode + 1, &fSymsPerKeycode);
        if (!rows || fSymsPerKeycode < 2) {
            if (rows)
                XFree(rows);
            return false;
        }
        fSavedRows.assign(rows, rows + size_t(fMaxKeycode - fMinKeycode + 1) * fSymsPerKeycode);
        XFree(rows);
        std::vector<bool> modifier(256, false);
        if (XModifierKeymap *modmap = XGetModifierMapping(fDisplay)) {
            for (int i = 0; i < 8 * modmap->max_keypermod; ++i)
                modifier[modmap->modifiermap[i]] = true;
            XFreeModifiermap(modmap);
        }
        // Highest keycodes first: they are the least likely to be on a keyboard.
        for (int kc = fMaxKeycode; kc >= fMinKeycode && kc > 8; --kc) {
            const unsigned long *row = &fSavedRows[size_t(kc - fMinKeycode) * fSymsPerKeycode];
            if (!modifier[kc] && std::all_of(row, row + fSymsPerKeycode,
                                             [](unsigned long k) { return k == NoSymbol; }))
                fFreeSpares.push_back(uint32_t(kc));
        }
        std::reverse(fFreeSpares.begin(), fFreeSpares.end()); // back() is the highest
    }
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const char32_t ch = chars[i];
        if (ch < 0x20 || fSpareOf.count(ch) || fFreeSpares.empty())
            continue;
        const uint32_t kc = fFreeSpares.back();
        fFreeSpares.pop_back();
        fSpareOf[ch] = kc;
        fSpareLow = fSpareLow ? std::min(fSpareLow, kc) : kc;
        fSpareHigh = std::max(fSpareHigh, kc);
        changed = true;
    }
    if (changed) {
        // A client that keeps its own copy of the keymap (Xlib's) fetches a
        // change only at its next key, and loses every change that comes in
        // while that fetch is on its way: the keymap changes only once the
        // target has read every key before, and so fetched the change before.
        if (!caughtUp)
            WaitFocusClientLocked(kPingLimitMs);
        if (!WriteKeyRows(fSpareLow, fSpareHigh, true))
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (!fSpareOf.count(chars[i]))
            return false;
    return true;
}

// Writes the rows of the spare keycodes in first..last: the characters now on
// them (withSpares) or their saved rows. Only runs of spare keycodes are
// written: the server rebuilds every written key from its core row, which
// would change keys of more than one group.
bool TX11Injector::WriteKeyRows(uint32_t first, uint32_t last, bool withSpares)
{
    if (!first || last < first)
        return true;
    const size_t per = size_t(fSymsPerKeycode);
    std::vector<bool> spare(256, false);
    for (uint32_t kc : fFreeSpares)
        spare[kc] = true;
    std::unordered_map<uint32_t, char32_t> charOf;
    for (const auto &[ch, kc] : fSpareOf) {
        spare[kc] = true;
        charOf[kc] = ch;
    }
    for (uint32_t kc = first; kc <= last;) {
        if (!spare[kc]) {
            ++kc;
            continue;
        }
        uint32_t end = kc;
        while (end + 1 <= last && spare[end + 1])
            ++end;
        std::vector<KeySym> rows(fSavedRows.begin() + (kc - fMinKeycode) * per,
                                 fSavedRows.begin() + (end - fMinKeycode + 1) * per);
        if (withSpares)
            for (uint32_t k = kc; k <= end; ++k) {
                auto it = charOf.find(k);
                if (it != charOf.end()) {
                    KeySym *row = &rows[(k - kc) * per];
                    row[0] = row[1] = KeysymOfChar(it->second);
                }
            }
        XChangeKeyboardMapping(fDisplay, int(kc), fSymsPerKeycode, rows.data(),
                               int(end - kc + 1));
        kc = end + 1;
    }
    XSync(fDisplay, False);
    return fKeymap.Reload();
}

int TX11Injector::MapSpareKeys(const char32_t *chars, int count)
{
    std::lock_guard lock(fMutex);
    DrainLocked();
    XkbStateRec state{};
    XkbGetState(fDisplay, XkbUseCoreKbd, &state);
    std::vector<char32_t> missing;
    fPlanned.clear();
    int have = 0;
    for (int i = 0; i < count; ++i) {
        TX11KeyChord chord;
        if (fSpareOf.count(chars[i]) ||
            fKeymap.FindCharKey(chars[i], (state.locked_mods & LockMask) != 0, false, chord))
            ++have;
        else if (std::find(missing.begin(), missing.end(), chars[i]) == missing.end())
            missing.push_back(chars[i]);
    }
    fPlanned = missing;
    if (!missing.empty()) {
        MapSpareLocked(missing.data(), int(missing.size()), false);
        for (char32_t ch : missing)
            have += int(fSpareOf.count(ch) *
                        std::count(chars, chars + count, ch));
    }
    return have;
}

void TX11Injector::RestoreSpareKeys()
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    if (fSpareOf.empty() && !fSpareLow)
        return;
    WaitFocusClientLocked(kPingLimitMs);
    for (auto &[ch, kc] : fSpareOf)
        fFreeSpares.push_back(kc);
    fSpareOf.clear();
    std::sort(fFreeSpares.begin(), fFreeSpares.end());
    WriteKeyRows(fSpareLow, fSpareHigh, false);
    fSpareLow = fSpareHigh = 0;
}

size_t TX11Injector::SpareKeysInUse() const
{
    std::lock_guard lock(fMutex);
    return fSpareOf.size();
}

uint8_t TX11Injector::ModifierFlags()
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    char keys[32] = {};
    XQueryKeymap(fDisplay, keys);
    auto held = [&](uint16_t vk) {
        const uint32_t kc = fKeymap.KeycodeOf(vk);
        return kc && ((keys[kc / 8] >> (kc % 8)) & 1);
    };
    uint8_t flags = 0;
    if (held(VK_LSHIFT) || held(VK_RSHIFT))
        flags |= 0x02;
    if (held(VK_LMENU) || held(VK_RMENU))
        flags |= 0x04;
    if (held(VK_LCONTROL) || held(VK_RCONTROL))
        flags |= 0x08;
    if (held(VK_LWIN) || held(VK_RWIN))
        flags |= 0x10;
    XkbStateRec state{};
    if (XkbGetState(fDisplay, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask))
        flags |= 0x20;
    return flags;
}

uint16_t TX11Injector::KeyState(uint16_t vk)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    uint16_t result = 0;
    char keys[32] = {};
    XQueryKeymap(fDisplay, keys);
    std::vector<uint16_t> vks{vk};
    if (vk == VK_SHIFT)
        vks = {VK_LSHIFT, VK_RSHIFT};
    else if (vk == VK_CONTROL)
        vks = {VK_LCONTROL, VK_RCONTROL};
    else if (vk == VK_MENU)
        vks = {VK_LMENU, VK_RMENU};
    for (uint16_t v : vks) {
        const uint32_t kc = fKeymap.KeycodeOf(v);
        if (kc && ((keys[kc / 8] >> (kc % 8)) & 1))
            result |= 0x8000;
    }
    unsigned mask = 0;
    if (vk == VK_CAPITAL)
        mask = LockMask;
    else if (vk == VK_NUMLOCK)
        mask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
    else if (vk == VK_SCROLL)
        mask = XkbKeysymToModifiers(fDisplay, XK_Scroll_Lock);
    XkbStateRec state{};
    if (mask && XkbGetState(fDisplay, XkbUseCoreKbd, &state) == Success &&
        (state.locked_mods & mask))
        result |= 1;
    return result;
}

int TX11Injector::KeyScan(char32_t ch, uint32_t group)
{
    std::lock_guard lock(fMutex);
    DrainLocked();
    TX11KeyChord chord;
    if (!fKeymap.FindCharKeyInGroup(ch, group, false, false, chord) || chord.Level3)
        return -1;
    const uint16_t vk = fKeymap.VirtualKeyOf(chord.Keycode);
    if (vk == 0 || vk >= 0xFF || fKeymap.KeycodeOf(vk) != chord.Keycode)
        return -1;
    return vk | (chord.Shift ? 0x100 : 0);
}

uint32_t TX11Injector::PlainKeycodeOf(char32_t ch)
{
    std::lock_guard lock(fMutex);
    DrainLocked();
    TX11KeyChord chord;
    if (!fKeymap.FindCharKey(ch, false, false, chord) || chord.Shift || chord.Level3)
        return 0;
    return chord.Keycode;
}

uint32_t TX11Injector::Group()
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    XkbStateRec state{};
    if (XkbGetState(fDisplay, XkbUseCoreKbd, &state) != Success)
        return 0;
    return state.group;
}

bool TX11Injector::LockGroup(uint32_t group)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    DrainLocked();
    if (group >= std::max<uint32_t>(1, fKeymap.GroupCount()))
        return false;
    const bool ok = XkbLockGroup(fDisplay, XkbUseCoreKbd, group);
    XSync(fDisplay, False);
    if (ok)
        fKeymap.SetGroup(group);
    return ok;
}

std::vector<std::string> TX11Injector::GroupLayouts()
{
    std::lock_guard lock(fMutex);
    std::vector<std::string> out;
    const Atom names = XInternAtom(fDisplay, "_XKB_RULES_NAMES", True);
    if (names == None)
        return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(fDisplay, DefaultRootWindow(fDisplay), names, 0, 1024, False,
                           XA_STRING, &type, &format, &count, &after, &data) != Success ||
        !data)
        return out;
    // rules, model, layouts, variants, options: NUL-separated
    std::vector<std::string> fields;
    std::string cur;
    for (unsigned long i = 0; i < count; ++i) {
        if (data[i] == 0) {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(char(data[i]));
        }
    }
    fields.push_back(cur);
    XFree(data);
    auto split = [](const std::string &s) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t pos; (pos = s.find(',', start)) != std::string::npos; start = pos + 1)
            parts.push_back(s.substr(start, pos - start));
        parts.push_back(s.substr(start));
        return parts;
    };
    if (fields.size() < 3)
        return out;
    out = split(fields[2]);
    const std::vector<std::string> variants = fields.size() > 3 ? split(fields[3])
                                                                : std::vector<std::string>{};
    for (size_t i = 0; i < out.size() && i < variants.size(); ++i)
        if (!variants[i].empty())
            out[i] += "(" + variants[i] + ")";
    return out;
}

bool TX11Injector::SendButton(unsigned xButton, bool down)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    bool ok = XTestFakeButtonEvent(fDisplay, xButton, down ? True : False, CurrentTime) != 0;
    XSync(fDisplay, False);
    return ok;
}

bool TX11Injector::TakeRequest(uint32_t keycode, bool down, uint32_t &tag, bool &skip)
{
    std::lock_guard lock(fLedgerMutex);
    // Requests reach the server in the order they were entered, so the
    // front entry is this request; the search only guards a ledger that
    // lost entries for room.
    for (size_t i = 0; i < fLedger.size(); ++i) {
        if (fLedger[i].Keycode == keycode && fLedger[i].Down == down) {
            tag = fLedger[i].Tag;
            skip = fLedger[i].Skip;
            fLedger.erase(fLedger.begin(), fLedger.begin() + std::ptrdiff_t(i) + 1);
            return true;
        }
    }
    return false;
}

bool TX11Injector::SetKeyboardGrab(bool on)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    if (on == fGrabbed)
        return true;
    fGrabbed = on;
    if (fBurstDepth > 0 || fGrabLifted) {
        if (!on)
            fGrabLifted = false;
        return true;
    }
    if (on) {
        int r = XGrabKeyboard(fDisplay, DefaultRootWindow(fDisplay), False, GrabModeAsync,
                              GrabModeAsync, CurrentTime);
        XSync(fDisplay, False);
        if (r != GrabSuccess) {
            fGrabbed = false;
            return false;
        }
    } else {
        XUngrabKeyboard(fDisplay, CurrentTime);
        XSync(fDisplay, False);
    }
    return true;
}

void TX11Injector::Sync()
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    XSync(fDisplay, False);
}

void TX11Injector::Drain()
{
    std::lock_guard lock(fMutex);
    DrainLocked();
}

void TX11Injector::HandleEventLocked(const XEvent &ev, bool &reload)
{
    if (ev.type == MappingNotify)
        fModifierKeys.Valid = false;
    if (fXkbEventBase && ev.type == fXkbEventBase) {
        auto *xkb = reinterpret_cast<const XkbEvent *>(&ev);
        if (xkb->any.xkb_type == XkbStateNotify)
            fKeymap.SetGroup(xkb->state.group);
        else if (xkb->any.xkb_type == XkbNewKeyboardNotify || xkb->any.xkb_type == XkbMapNotify)
            reload = true;
    }
}

bool TX11Injector::WaitFocusClientCaughtUp(int limitMs)
{
    std::lock_guard lock(fMutex);
    EndChunkLocked();
    return WaitFocusClientLocked(limitMs);
}

// The client answers a ping once it has handled every event queued before
// it, the keys sent so far among them (events reach a client in order).
// Clients answer on the root window with different event masks (some as
// structure, some as substructure notifications), so both are selected. Only
// a window that names the protocol is asked: a client may take any message of
// the window-manager protocols it did not ask for as a request to close (a
// terminal of the X toolkit quits on it). Any other gets the fixed pause.
bool TX11Injector::WaitFocusClientLocked(int limitMs)
{
    EndChunkLocked();
    const Atom protocols = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(fDisplay, "_NET_WM_PING", False);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(fDisplay, &focus, &revert);
    // The focused window or the nearest window above it that takes pings.
    Window target = None;
    for (Window w = focus; w != None && w != PointerRoot && target == None;) {
        Atom *list = nullptr;
        int n = 0;
        if (XGetWMProtocols(fDisplay, w, &list, &n)) {
            if (std::find(list, list + n, ping) != list + n)
                target = w;
            XFree(list);
        }
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(fDisplay, w, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    if (target == None) {
        std::this_thread::sleep_for(kSpareSettle);
        return false;
    }
    // A window that names pings answers them, if late on a loaded machine: a
    // fixed pause would change the keymap under keys it has still to read.
    limitMs = std::max(limitMs, kPingAnsweredLimitMs);
    // A window that goes (its program ended or closed it) answers nothing:
    // its destruction ends the wait.
    XWindowAttributes targetAttributes{};
    if (!XGetWindowAttributes(fDisplay, target, &targetAttributes))
        return false;
    XSelectInput(fDisplay, target, targetAttributes.your_event_mask | StructureNotifyMask);
    // Gone before the selection took: no notice comes, the query fails.
    XWindowAttributes selected{};
    if (!XGetWindowAttributes(fDisplay, target, &selected))
        return false;
    const Window root = DefaultRootWindow(fDisplay);
    XWindowAttributes attributes{};
    XGetWindowAttributes(fDisplay, root, &attributes);
    XSelectInput(fDisplay, root, attributes.your_event_mask | StructureNotifyMask | SubstructureNotifyMask);
    XEvent msg{};
    msg.xclient.type = ClientMessage;
    msg.xclient.window = target;
    msg.xclient.message_type = protocols;
    msg.xclient.format = 32;
    msg.xclient.data.l[0] = long(ping);
    msg.xclient.data.l[1] = long(++fPingSerial); // our mark, in the place of a time
    msg.xclient.data.l[2] = long(target);
    XSendEvent(fDisplay, target, False, NoEventMask, &msg);
    XFlush(fDisplay);
    bool answered = false, gone = false, reload = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!answered && !gone && std::chrono::steady_clock::now() < deadline) {
        if (XPending(fDisplay) == 0) {
            pollfd fd{ConnectionNumber(fDisplay), POLLIN, 0};
            poll(&fd, 1, 5);
            continue;
        }
        XEvent ev;
        XNextEvent(fDisplay, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
            Atom(ev.xclient.data.l[0]) == ping && ev.xclient.data.l[1] == long(fPingSerial) &&
            Window(ev.xclient.data.l[2]) == target)
            answered = true;
        else if (ev.type == DestroyNotify && ev.xdestroywindow.window == target)
            gone = true;
        else
            HandleEventLocked(ev, reload);
    }
    XSelectInput(fDisplay, root, attributes.your_event_mask);
    if (!gone)
        XSelectInput(fDisplay, target, targetAttributes.your_event_mask);
    XFlush(fDisplay);
    if (reload)
        fKeymap.Reload();
    return answered;
}

void TX11Injector::DrainLocked()
{
    bool reload = false;
    while (XPending(fDisplay) > 0) {
        XEvent ev;
        XNextEvent(fDisplay, &ev);
        HandleEventLocked(ev, reload);
    }
    if (reload)
        fKeymap.Reload();
}

int TX11Injector::ConnectionFd() const
{
    return ConnectionNumber(fDisplay);
}

void SetActiveInjector(TX11Injector *injector)
{
    gActive.store(injector);
}

TX11Injector *ActiveInjector()
{
    if (TX11Injector *active = gActive.load())
        return active;
    std::lock_guard lock(gDefaultMutex);
    if (!gDefault)
        gDefault = TX11Injector::Open({});
    return gDefault.get();
}

} // namespace bvx
