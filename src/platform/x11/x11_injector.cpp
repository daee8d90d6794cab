#include "platform/x11/x11_injector.h"

#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_error_trap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <vector>

namespace bvx {

namespace {

constexpr auto kStaleAfter = std::chrono::seconds(2);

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
        DrainLocked();
        if (fGrabbed && !fGrabLifted) {
            XUngrabKeyboard(fDisplay, CurrentTime);
            XSync(fDisplay, False);
            fGrabLifted = true;
        }
        fRegrabPending = false;
    }
}

void TX11Injector::EndBurst()
{
    if (--fBurstDepth == 0) {
        XSync(fDisplay, False);
        if (fGrabLifted) {
            if (fCount == 0)
                Regrab();
            else
                fRegrabPending = true;
        }
    }
}

void TX11Injector::Regrab()
{
    fRegrabPending = false;
    fGrabLifted = false;
    if (!fGrabbed)
        return;
    XGrabKeyboard(fDisplay, DefaultRootWindow(fDisplay), False, GrabModeAsync, GrabModeAsync,
                  CurrentTime);
    XSync(fDisplay, False);
}

bool TX11Injector::SendKeycodeLocked(uint32_t keycode, bool down, uint32_t tag, bool skip,
                                     bool optional)
{
    if (keycode < 8 || keycode > 255)
        return false;
    auto now = std::chrono::steady_clock::now();
    if (fCount == fLedger.size()) { // nobody reads the ledger: forget the oldest
        fHead = (fHead + 1) % fLedger.size();
        --fCount;
    }
    fLedger[(fHead + fCount) % fLedger.size()] = {keycode, down, tag, skip, optional, now};
    ++fCount;
    return XTestFakeKeyEvent(fDisplay, keycode, down ? True : False, CurrentTime) != 0;
}

int TX11Injector::SendVirtualKeys(const uint16_t *keys, int count, bool down, uint32_t tag)
{
    std::lock_guard lock(fMutex);
    BeginBurst();
    int sent = 0;
    for (int i = 0; i < count; ++i)
        if (SendKeycodeLocked(fKeymap.KeycodeOf(keys[i]), down, tag, false))
            ++sent;
    EndBurst();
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
        SendKeycodeLocked(keycode, false, 0, true, true);
    SendKeycodeLocked(keycode, down, 0, true);
    EndBurst();
}

bool TX11Injector::SendChar(char32_t ch, uint32_t tag)
{
    std::lock_guard lock(fMutex);
    DrainLocked();
    XkbStateRec state{};
    XkbGetState(fDisplay, XkbUseCoreKbd, &state);
    unsigned numMask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
    TX11KeyChord chord;
    if (!fKeymap.FindCharKey(ch, (state.locked_mods & LockMask) != 0,
                             numMask && (state.locked_mods & numMask), chord))
        return false;
    uint32_t shift = fKeymap.KeycodeOf(VK_LSHIFT);
    uint32_t level3 = fKeymap.Level3Keycode();

    // Keys held at the display would change or swallow the character: lift
    // held modifiers (Caps Lock and Num Lock aside) for the character and
    // release the character's own key when it is still down.
    char down[32] = {};
    XQueryKeymap(fDisplay, down);
    auto isDown = [&down](uint32_t kc) { return (down[kc / 8] >> (kc % 8)) & 1; };
    std::vector<uint32_t> lifted;
    if (XModifierKeymap *modmap = XGetModifierMapping(fDisplay)) {
        for (int mod = 0; mod < 8; ++mod) {
            if ((1u << mod) == LockMask || (1u << mod) == numMask)
                continue;
            for (int i = 0; i < modmap->max_keypermod; ++i) {
                KeyCode kc = modmap->modifiermap[mod * modmap->max_keypermod + i];
                if (kc && isDown(kc))
                    lifted.push_back(kc);
            }
        }
        XFreeModifiermap(modmap);
    }
    BeginBurst();
    bool ok = true;
    for (uint32_t kc : lifted)
        SendKeycodeLocked(kc, false, tag, false, true);
    if (isDown(chord.Keycode))
        SendKeycodeLocked(chord.Keycode, false, tag, false, true);
    if (chord.Shift)
        ok &= SendKeycodeLocked(shift, true, tag, false);
    if (chord.Level3)
        ok &= SendKeycodeLocked(level3, true, tag, false);
    ok &= SendKeycodeLocked(chord.Keycode, true, tag, false);
    ok &= SendKeycodeLocked(chord.Keycode, false, tag, false);
    if (chord.Level3)
        ok &= SendKeycodeLocked(level3, false, tag, false);
    if (chord.Shift)
        ok &= SendKeycodeLocked(shift, false, tag, false);
    for (uint32_t kc : lifted)
        SendKeycodeLocked(kc, true, tag, false);
    EndBurst();
    return ok;
}

bool TX11Injector::SendButton(unsigned xButton, bool down)
{
    std::lock_guard lock(fMutex);
    bool ok = XTestFakeButtonEvent(fDisplay, xButton, down ? True : False, CurrentTime) != 0;
    XSync(fDisplay, False);
    return ok;
}

bool TX11Injector::MatchLedger(uint32_t keycode, bool down, uint32_t &tag, bool &skip)
{
    std::lock_guard lock(fMutex);
    auto now = std::chrono::steady_clock::now();
    while (fCount > 0) {
        const TLedgerEntry &e = fLedger[fHead];
        if (e.Keycode == keycode && e.Down == down) {
            tag = e.Tag;
            skip = e.Skip;
            fHead = (fHead + 1) % fLedger.size();
            --fCount;
            if (fCount == 0 && fRegrabPending && fBurstDepth == 0)
                Regrab();
            return true;
        }
        if (!e.Optional && now - e.Sent < kStaleAfter)
            return false;
        fHead = (fHead + 1) % fLedger.size(); // the server never showed it: drop
        --fCount;
    }
    return false;
}

bool TX11Injector::SetKeyboardGrab(bool on)
{
    std::lock_guard lock(fMutex);
    if (on == fGrabbed)
        return true;
    fGrabbed = on;
    if (fBurstDepth > 0 || fGrabLifted) {
        if (!on) {
            fGrabLifted = false;
            fRegrabPending = false;
        }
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

bool TX11Injector::KeyboardGrabbed() const
{
    std::lock_guard lock(fMutex);
    return fGrabbed && !fGrabLifted;
}

void TX11Injector::Drain()
{
    std::lock_guard lock(fMutex);
    DrainLocked();
}

void TX11Injector::DrainLocked()
{
    bool reload = false;
    while (XPending(fDisplay) > 0) {
        XEvent ev;
        XNextEvent(fDisplay, &ev);
        if (fXkbEventBase && ev.type == fXkbEventBase) {
            auto *xkb = reinterpret_cast<XkbEvent *>(&ev);
            if (xkb->any.xkb_type == XkbStateNotify)
                fKeymap.SetGroup(xkb->state.group);
            else if (xkb->any.xkb_type == XkbNewKeyboardNotify || xkb->any.xkb_type == XkbMapNotify)
                reload = true;
        }
    }
    if (reload)
        fKeymap.Reload();
    if (fRegrabPending && fBurstDepth == 0 &&
        (fCount == 0 || std::chrono::steady_clock::now() - fLedger[fHead].Sent > kStaleAfter))
        Regrab();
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
