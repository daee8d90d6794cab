#pragma once
// Synthesized keyboard and mouse input through XTest. Every key event is
// entered in a ledger with its tag before it is sent, because X events carry
// no tag: the input observer takes the tag of its own events from the ledger.
// While the keyboard is held by SetKeyboardGrab, each burst of input lifts
// the grab and sends; the grab is taken again once the observer has seen the
// burst's last event come back, so the burst cannot run into the grab.

#include "platform/x11/x11_keymap.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct _XDisplay Display;

namespace bvx {

struct TLedgerEntry {
    uint32_t Keycode = 0;
    bool Down = false;
    uint32_t Tag = 0;
    // Sent again for a key that the keyboard grab caught but that passes:
    // the observer drops it, since it already decided the original.
    bool Skip = false;
    // A release sent in case the key is down; the server drops it when the
    // key is not down on our device, so it may never come back.
    bool Optional = false;
    std::chrono::steady_clock::time_point Sent;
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

    // Whether keycode/down is the oldest event still expected back; if so the
    // entry is taken and its tag and skip flag returned.
    bool MatchLedger(uint32_t keycode, bool down, uint32_t &tag, bool &skip);

    // Takes or releases the whole keyboard (blocked typing).
    bool SetKeyboardGrab(bool on);
    // The keyboard grab is in force (not lifted for a burst).
    bool KeyboardGrabbed() const;

    // Reads and drops what arrives on the connection (grab events), following
    // layout changes. The descriptor is for the caller's poll.
    void Drain();
    int ConnectionFd() const;

    const std::string &DisplayName() const { return fDisplayName; }

private:
    TX11Injector(Display *display, const std::string &displayName);
    void BeginBurst();
    void EndBurst();
    bool SendKeycodeLocked(uint32_t keycode, bool down, uint32_t tag, bool skip,
                           bool optional = false);
    void DrainLocked();

    mutable std::mutex fMutex;
    Display *fDisplay;
    std::string fDisplayName;
    TX11Keymap fKeymap;
    int fXkbEventBase = 0;
    void Regrab();

    bool fGrabbed = false;    // typing is blocked
    bool fGrabLifted = false; // ... but the grab is lifted for our own input
    bool fRegrabPending = false;
    int fBurstDepth = 0;
    std::array<TLedgerEntry, 512> fLedger;
    size_t fHead = 0, fCount = 0;
};

// The injector that the keyboard senders use: the one set here, else one
// opened on $DISPLAY at first use.
void SetActiveInjector(TX11Injector *injector);
TX11Injector *ActiveInjector();

} // namespace bvx
