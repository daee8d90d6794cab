// Num Lock on the X server's core keyboard.
#include "dialogs/num_lock.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace bvx
{

bool NumLockIsOn()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *d = x11 ? x11->display() : nullptr;
    unsigned state = 0;
    if (!d || XkbGetIndicatorState(d, XkbUseCoreKbd, &state) != Success)
        return false;
    // The indicator named "Num Lock".
    int index = -1;
    Bool on = False;
    if (XkbGetNamedIndicator(d, XInternAtom(d, "Num Lock", False), &index, &on, nullptr, nullptr))
        return on;
    return state & 2u;
}

void SwitchNumLockOn()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display *d = x11 ? x11->display() : nullptr) {
        const unsigned mask = XkbKeysymToModifiers(d, XStringToKeysym("Num_Lock"));
        if (mask)
            XkbLockModifiers(d, XkbUseCoreKbd, mask, mask);
        XFlush(d);
    }
}

} // namespace bvx
