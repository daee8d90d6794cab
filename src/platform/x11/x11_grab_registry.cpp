/*
 * Counts the users of each key or button combination and sends grab requests only when a count
 * leaves zero or returns to it. Combinations are stored without lock bits, so an event's state can
 * be looked up whichever locks are on. The display must outlive the registry, whose destructor
 * still sends ungrab requests.
 */
#include "platform/x11/x11_grab_registry.h"

#include "platform/x11/x11_error_trap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace bvx {

TX11GrabRegistry::TX11GrabRegistry(Display *display) : fDisplay(display)
{
    fNumLockMask = XkbKeysymToModifiers(fDisplay, XK_Num_Lock);
}

TX11GrabRegistry::~TX11GrabRegistry()
{
    Clear();
}

unsigned TX11GrabRegistry::Normalize(unsigned state) const
{
    // The button and group bits above the eight modifiers go too. With Num Lock on 0x10, state
    // 0x2013 becomes 0x01, plain Shift.
    return state & 0xFF & ~(LockMask | fNumLockMask);
}

bool TX11GrabRegistry::Grab(bool key, uint32_t code, unsigned mods, bool on)
{
    Window root = DefaultRootWindow(fDisplay);
    unsigned variants[4] = {0, LockMask, fNumLockMask, LockMask | fNumLockMask};
    // AnyModifier covers the lock states by itself, so one request does. Without a Num Lock
    // modifier the last two variants would repeat the first two, so two do; otherwise all four are
    // needed.
    int count = (mods == kAnyModifiers || !fNumLockMask) ? (mods == kAnyModifiers ? 1 : 2) : 4;
    BeginX11ErrorTrap(fDisplay);
    for (int i = 0; i < count; ++i) {
        unsigned m = mods == kAnyModifiers ? AnyModifier : (mods | variants[i]);
        if (key) {
            if (on)
                XGrabKey(fDisplay, int(code), m, root, False, GrabModeAsync, GrabModeSync);
            else
                XUngrabKey(fDisplay, int(code), m, root);
        } else {
            if (on)
                XGrabButton(fDisplay, code, m, root, False, ButtonPressMask | ButtonReleaseMask,
                            GrabModeSync, GrabModeAsync, None, None);
            else
                XUngrabButton(fDisplay, code, m, root);
        }
    }
    // A refusal arrives as an asynchronous error, so the result is known only after the round trip
    // made here.
    int error = EndX11ErrorTrap(fDisplay);
    if (on && error) {
        Grab(key, code, mods, false); // leave no half-made variants
        return false;
    }
    return true;
}

bool TX11GrabRegistry::AddKey(uint32_t keycode, unsigned mods)
{
    // kAnyModifiers is bit 15, which Normalize would cut away, leaving a grab for no modifiers at
    // all.
    mods = mods == kAnyModifiers ? mods : Normalize(mods);
    // A new entry starts at 0. After a refusal it is erased, because IsKeyGrabbed tests for
    // presence, not for the count.
    int &n = fKeys[{keycode, mods}];
    if (n == 0 && !Grab(true, keycode, mods, true)) {
        fKeys.erase({keycode, mods});
        return false;
    }
    ++n;
    return true;
}

void TX11GrabRegistry::RemoveKey(uint32_t keycode, unsigned mods)
{
    mods = mods == kAnyModifiers ? mods : Normalize(mods);
    auto it = fKeys.find({keycode, mods});
    if (it == fKeys.end())
        return;
    if (--it->second == 0) {
        Grab(true, keycode, mods, false);
        fKeys.erase(it);
    }
}

bool TX11GrabRegistry::AddButton(unsigned button, unsigned mods)
{
    mods = Normalize(mods);
    int &n = fButtons[{button, mods}];
    if (n == 0 && !Grab(false, button, mods, true)) {
        fButtons.erase({button, mods});
        return false;
    }
    ++n;
    return true;
}

void TX11GrabRegistry::RemoveButton(unsigned button, unsigned mods)
{
    mods = Normalize(mods);
    auto it = fButtons.find({button, mods});
    if (it == fButtons.end())
        return;
    if (--it->second == 0) {
        Grab(false, button, mods, false);
        fButtons.erase(it);
    }
}

void TX11GrabRegistry::Clear()
{
    // One release for each entry, however many users it still counts.
    for (auto &[k, n] : fKeys)
        Grab(true, k.first, k.second, false);
    for (auto &[k, n] : fButtons)
        Grab(false, k.first, k.second, false);
    fKeys.clear();
    fButtons.clear();
    XSync(fDisplay, False);
}

bool TX11GrabRegistry::IsKeyGrabbed(uint32_t keycode, unsigned state) const
{
    return fKeys.count({keycode, Normalize(state)}) || fKeys.count({keycode, kAnyModifiers});
}

bool TX11GrabRegistry::IsButtonGrabbed(unsigned button, unsigned state) const
{
    return fButtons.count({button, Normalize(state)}) != 0;
}

} // namespace bvx
