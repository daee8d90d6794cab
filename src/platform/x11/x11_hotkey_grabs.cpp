/*
 * Turns virtual keys with modifier bits into key grabs and reports their presses through
 * OnPressed. Add enters a combination in fByGrab under its keycode and X mask; ReadEvents, run by
 * the socket notifier or by Add itself, looks presses up there. Without a display or a keycode,
 * Add fails and Remove does nothing.
 */
#include "platform/x11/x11_hotkey_grabs.h"

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_grab_registry.h"
#include "platform/x11/x11_keymap.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace bvx {

namespace {
// Alt is taken as Mod1 and Win as Mod4: ModAlt | ModControl (0x3) gives Mod1Mask | ControlMask
// (0xC).
unsigned XMaskOf(unsigned mods)
{
    unsigned m = 0;
    if (mods & TX11HotkeyGrabs::ModShift)
        m |= ShiftMask;
    if (mods & TX11HotkeyGrabs::ModControl)
        m |= ControlMask;
    if (mods & TX11HotkeyGrabs::ModAlt)
        m |= Mod1Mask;
    if (mods & TX11HotkeyGrabs::ModWin)
        m |= Mod4Mask;
    return m;
}

constexpr unsigned kHotkeyMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
} // namespace

TX11HotkeyGrabs::TX11HotkeyGrabs(const std::string &DisplayName)
{
    InstallX11ErrorTrap();
    fDisplay = XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str());
    if (!fDisplay)
        return;
    AdoptX11Display(fDisplay);
    fGrabs = std::make_unique<TX11GrabRegistry>(fDisplay);
    fKeymap = std::make_unique<TX11Keymap>(DisplayName);
    fNotifier = new QSocketNotifier(ConnectionNumber(fDisplay), QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
}

TX11HotkeyGrabs::~TX11HotkeyGrabs()
{
    if (!fDisplay)
        return;
    // The order matters: the notifier goes before its socket closes, and the registry needs the
    // open connection for its ungrabs.
    delete fNotifier;
    fGrabs.reset();
    ReleaseX11Display(fDisplay);
    XCloseDisplay(fDisplay);
}

uint32_t TX11HotkeyGrabs::KeycodeOf(uint16_t VirtualKey) const
{
    return fKeymap && fKeymap->IsValid() ? fKeymap->KeycodeOf(VirtualKey) : 0;
}

bool TX11HotkeyGrabs::Add(uint16_t VirtualKey, unsigned Modifiers)
{
    const uint32_t keycode = fDisplay ? KeycodeOf(VirtualKey) : 0;
    if (keycode == 0)
        return false;
    const unsigned mask = XMaskOf(Modifiers);
    if (!fGrabs->AddKey(keycode, mask))
        return false;
    XFlush(fDisplay);
    // Entered before ReadEvents so that a press already waiting finds it; OnPressed can therefore
    // run before Add returns.
    fByGrab[{keycode, mask}] = {VirtualKey, Modifiers};
    // Events may already wait in the queue that the notifier will not see.
    ReadEvents();
    return true;
}

void TX11HotkeyGrabs::Remove(uint16_t VirtualKey, unsigned Modifiers)
{
    const uint32_t keycode = fDisplay ? KeycodeOf(VirtualKey) : 0;
    if (keycode == 0)
        return;
    const unsigned mask = XMaskOf(Modifiers);
    fGrabs->RemoveKey(keycode, mask);
    // While other Add calls for the combination are outstanding the grab stays, and its entry must
    // stay with it.
    if (!fGrabs->IsKeyGrabbed(keycode, mask))
        fByGrab.erase({keycode, mask});
    XFlush(fDisplay);
}

QString TX11HotkeyGrabs::KeyName(uint16_t VirtualKey) const
{
    const uint32_t keycode = fDisplay ? KeycodeOf(VirtualKey) : 0;
    if (keycode == 0)
        return {};
    const KeySym sym =
        XkbKeycodeToKeysym(fDisplay, KeyCode(keycode), int(fKeymap->Group()), 0);
    const char *name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    return name ? QString::fromLatin1(name) : QString();
}

void TX11HotkeyGrabs::ReadEvents()
{
    while (fDisplay && XPending(fDisplay) > 0) {
        XEvent ev;
        XNextEvent(fDisplay, &ev);
        if (ev.type != KeyPress)
            continue;
        // The grabs freeze the keyboard until we let it go on.
        XAllowEvents(fDisplay, AsyncKeyboard, ev.xkey.time);
        XFlush(fDisplay);
        // The lock bits are masked off to match the stored mask: Ctrl+Alt with Num Lock on Mod2
        // arrives as 0x1C, and 0x1C & 0x4D gives 0xC.
        const auto it = fByGrab.find({ev.xkey.keycode, ev.xkey.state & kHotkeyMasks});
        // The iterator is not used after the call, so the callback may remove this very
        // combination.
        if (it != fByGrab.end() && OnPressed)
            OnPressed(it->second.first, it->second.second);
    }
}

} // namespace bvx
