#pragma once
// Synthesized keyboard and mouse input through XTest. Every key event is
// entered in a ledger with its tag before it is sent, because X events carry
// no tag: the input observer sees each of our requests in the server's order
// and takes the front entry of the ledger for it. While the keyboard is held
// by SetKeyboardGrab, each burst of input lifts the grab, sends, waits until
// the server has handled the burst and takes the grab again; the observer
// sees the grab requests in the same order as the keys, so it knows which
// keys the grab caught.

#include "platform/x11/x11_keymap.h"

#include <array>
#include <deque>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace bvx {

struct TLedgerEntry {
    uint32_t Keycode = 0;
    bool Down = false;
    uint32_t Tag = 0;
    // Sent again for a key that the keyboard grab caught but that passes:
    // the observer drops it, since it already decided the original.
    bool Skip = false;
};

class TX11Injector {
public:
    // Opens the display (empty name: $DISPLAY); nullptr when it cannot, or
    // when the server lacks XTest.
    static std::unique_ptr<TX11Injector> Open(const std::string &displayName);
    ~TX11Injector();
    TX11Injector(const TX11Injector &) = delete;
    TX11Injector &operator=(const TX11Injector &) = delete;

    // Key events by virtual key; the number of events sent.
    int SendVirtualKeys(const uint16_t *keys, int count, bool down, uint32_t tag);
    // One key event by keycode.
    bool SendKeycode(uint32_t keycode, bool down, uint32_t tag, bool skip = false);
    // Hands a key event that a grab caught on to the focus window, marked
    // so that the observer does not see it twice.
    void PassOn(uint32_t keycode, bool down);
    // A key-down and key-up that type ch in the current layout, with Shift or
    // AltGr around it when its level needs them; false when no key has it.
    bool SendChar(char32_t ch, uint32_t tag);
    // Mouse button press or release (X button numbers).
    bool SendButton(unsigned xButton, bool down);
    // Pointer motion to root pixels x, y, or by x, y with acceleration off.
    bool SendMotion(int x, int y, bool relative);

    // Gives characters the layout lacks a keycode of their own (keycodes
    // without keysyms get the character's keysym), all in one keymap change;
    // chars in the order they will be typed. When there are fewer spares, the
    // rest get theirs in one change once the first ones are used up. Every
    // change of the keymap waits until the client of the focused window has
    // read the keys sent before it (see WaitFocusClientCaughtUp).
    // Returns how many of them have a key now.
    int MapSpareKeys(const char32_t *chars, int count);
    // Puts the keymap back as it was before the first MapSpareKeys, once the
    // client of the focused window has read the keys typed with it.
    void RestoreSpareKeys();
    // Returns once the client of the focused window has read every event
    // sent before: it answered a ping sent after them. False when it cannot
    // be asked or gave no answer within limitMs (30 s for a window that names
    // pings or has answered before, which a loaded machine may keep behind; a
    // client that does not name pings among its protocols and did not answer
    // the first gets a short pause instead).
    bool WaitFocusClientCaughtUp(int limitMs);
    // Around the characters of one text (they nest): the keys go out in
    // chunks of several characters with the grab lifted once for a chunk;
    // each character begins with a round trip, which also waits for the
    // server to handle the one before, and the end of the text waits once.
    void BeginTyping();
    void EndTyping();
    // Characters that have a spare keycode at the moment.
    size_t SpareKeysInUse() const;

    // Modifier flags: 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Super, 0x20 Caps Lock on.
    uint8_t ModifierFlags();
    // 0x8000 when the key of vk is held; bit 0 when Caps, Num or Scroll Lock is on.
    uint16_t KeyState(uint16_t vk);
    // Key of ch in group: low byte the virtual key, 0x100 Shift; -1 when only
    // a third-level chord or no key types it.
    int KeyScan(char32_t ch, uint32_t group);
    // The keycode whose first level types ch in the current group; 0 none.
    uint32_t PlainKeycodeOf(char32_t ch);
    uint32_t Group();
    bool LockGroup(uint32_t group);
    // The layout names of the groups ("us", "de(nodeadkeys)").
    std::vector<std::string> GroupLayouts();

    // The server has handled our request for the key event keycode/down (the
    // observer saw it): its ledger entry is taken and its tag and skip flag
    // returned. False when the ledger has no entry for it.
    bool TakeRequest(uint32_t keycode, bool down, uint32_t &tag, bool &skip);
    // The resource-ID base of our connection, which the observer sees as the
    // client of our requests.
    uint32_t ClientId() const { return fClientId; }

    // Takes or releases the whole keyboard (blocked typing).
    bool SetKeyboardGrab(bool on);

    // A round trip: the server has processed every request sent before.
    void Sync();

    // Reads and drops what arrives on the connection (grab events), following
    // layout changes. The descriptor is for the caller's poll.
    void Drain();
    int ConnectionFd() const;

    const std::string &DisplayName() const { return fDisplayName; }

private:
    TX11Injector(Display *display, const std::string &displayName);
    void BeginBurst();
    void EndBurst(bool sync = true);
    bool ChunkGoesOnLocked() const;
    void StartChunkLocked();
    void EndChunkLocked();
    bool SendKeycodeLocked(uint32_t keycode, bool down, uint32_t tag, bool skip);
    void DrainLocked();
    void HandleEventLocked(const XEvent &ev, bool &reload);
    bool WaitFocusClientLocked(int limitMs);
    uint32_t fPingSerial = 0;
    bool SendCharLocked(char32_t ch, uint32_t tag);
    bool MapSpareLocked(const char32_t *chars, int count, bool caughtUp);
    bool WriteKeyRows(uint32_t first, uint32_t last, bool withSpares);

    mutable std::mutex fMutex;
    Display *fDisplay;
    std::string fDisplayName;
    TX11Keymap fKeymap;
    int fXkbEventBase = 0;
    void Regrab();
    uint32_t fClientId = 0;

    bool fGrabbed = false;    // typing is blocked
    bool fGrabLifted = false; // ... but the grab is lifted for our own input
    int fBurstDepth = 0;
    int fTypingDepth = 0;
    // The open chunk of a text's keys (see kChunkChars): the grab is lifted
    // for it.
    bool fChunkOpen = false;
    int fChunkKeys = 0;
    std::chrono::steady_clock::time_point fChunkStart;
    struct TModifierKeys {
        std::vector<uint32_t> Keycodes; // of the modifiers, lock keys aside
        unsigned NumMask = 0;           // the modifier bit of Num Lock
        bool Valid = false;
    } fModifierKeys;
    const TModifierKeys &ModifierKeysLocked();
    // Spare-key remap: the core keymap before the first change, and the
    // characters now on spare keycodes.
    int fMinKeycode = 0, fMaxKeycode = 0, fSymsPerKeycode = 0;
    std::vector<unsigned long> fSavedRows;
    std::vector<uint32_t> fFreeSpares;
    std::unordered_map<char32_t, uint32_t> fSpareOf;
    std::vector<char32_t> fPlanned; // characters of the text that need spares, in order
    uint32_t fSpareLow = 0, fSpareHigh = 0;

    // Every key event sent whose request the observer has not seen yet,
    // oldest first. A long output runs far ahead of the observer. It has a
    // lock of its own, so that the observer never waits for an output.
    std::mutex fLedgerMutex;
    std::deque<TLedgerEntry> fLedger;
};

// The injector that the keyboard senders use: the one set here, else one
// opened on $DISPLAY at first use.
void SetActiveInjector(TX11Injector *injector);
TX11Injector *ActiveInjector();

} // namespace bvx
