/*
 * Plays a user's keyboard through its own X connection, opened in the constructor and closed in
 * the destructor. Characters and keysyms are turned into keycodes by the server's current mapping,
 * then sent as XTest events, which reach whichever window has the input focus; so FocusWindow
 * comes before typing.
 */
#include "e2e_keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace bvx::test
{

namespace
{
Display *D(void *P)
{
    return static_cast<Display *>(P);
}
} // namespace

TKeyboard::TKeyboard() : fDisplay(XOpenDisplay(nullptr)) {}

TKeyboard::~TKeyboard()
{
    if (fDisplay)
        XCloseDisplay(D(fDisplay));
}

void TKeyboard::SetActiveWindow(unsigned long W)
{
    const Atom active = XInternAtom(D(fDisplay), "_NET_ACTIVE_WINDOW", False);
    const Window w = W;
    // Format 32 makes Xlib read the data as an array of longs, which is the size of Window.
    XChangeProperty(D(fDisplay), DefaultRootWindow(D(fDisplay)), active, XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&w), 1);
    XSync(D(fDisplay), False);
}

// Gives the key only, not the shift level the character needs.
unsigned TKeyboard::Code(char Ch) const
{
    // Printable ASCII characters are their own keysyms.
    return XKeysymToKeycode(D(fDisplay), KeySym(static_cast<unsigned char>(Ch)));
}

void TKeyboard::Press(char Ch)
{
    XTestFakeKeyEvent(D(fDisplay), Code(Ch), True, 0);
    XFlush(D(fDisplay));
}

bool TKeyboard::Held(char Ch) const
{
    char keys[32] = {};
    XQueryKeymap(D(fDisplay), keys);
    const unsigned code = Code(Ch);
    // One bit per keycode: keycode 38 is bit 6 of byte 4.
    return (keys[code / 8] >> (code % 8)) & 1;
}

std::vector<unsigned long> TKeyboard::Keymap() const
{
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(D(fDisplay), &low, &high);
    KeySym *syms = XGetKeyboardMapping(D(fDisplay), KeyCode(low), high - low + 1, &per);
    // Copied because Xlib owns the array until XFree; each keycode takes per consecutive entries.
    std::vector<unsigned long> map(syms, syms + size_t(high - low + 1) * size_t(per));
    XFree(syms);
    return map;
}

void TKeyboard::Release(char Ch)
{
    XTestFakeKeyEvent(D(fDisplay), Code(Ch), False, 0);
    XFlush(D(fDisplay));
}

void TKeyboard::TypeKeysym(unsigned long Keysym)
{
    const unsigned code = XKeysymToKeycode(D(fDisplay), KeySym(Keysym));
    XTestFakeKeyEvent(D(fDisplay), code, True, 0);
    XTestFakeKeyEvent(D(fDisplay), code, False, 0);
    XFlush(D(fDisplay));
}

void TKeyboard::FocusWindow(unsigned long W)
{
    XRaiseWindow(D(fDisplay), W);
    XSetInputFocus(D(fDisplay), W, RevertToParent, CurrentTime);
    SetActiveWindow(W);
}

} // namespace bvx::test
