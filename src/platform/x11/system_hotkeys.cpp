/*
 * Keeps a set of hotkey codes and, for each, a key grab on a display connection of its own.
 * Register turns a code into an X keycode and modifier mask for the grab registry; ReadEvents,
 * woken by the connection's socket, turns a key press back into a code and emits Pressed when the
 * set holds it. Both directions use the same evdev table, so they must stay each other's inverse.
 */
#include "platform/x11/system_hotkeys.h"

#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_grab_registry.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>

namespace bvx::x11
{

namespace
{
constexpr uint16_t kShift = 0x200, kCtrl = 0x400, kAlt = 0x800, kWin = 0x1000;

unsigned XMods(uint16_t Code)
{
    return ((Code & kShift) ? ShiftMask : 0) | ((Code & kCtrl) ? ControlMask : 0) |
           ((Code & kAlt) ? Mod1Mask : 0) | ((Code & kWin) ? Mod4Mask : 0);
}

// Other state bits, such as Caps Lock, are dropped here, so a hotkey still matches while a lock is
// on.
uint16_t CodeMods(unsigned State)
{
    return ((State & ShiftMask) ? kShift : 0) | ((State & ControlMask) ? kCtrl : 0) |
           ((State & Mod1Mask) ? kAlt : 0) | ((State & Mod4Mask) ? kWin : 0);
}
} // namespace

struct TSystemHotkeys::TImpl {
    Display *d = nullptr;
    std::unique_ptr<TX11GrabRegistry> grabs;
    std::set<uint16_t> codes;

    // The X keycode of a virtual key (evdev code + 8), 0 when none.
    static uint32_t KeycodeOf(uint8_t Vk)
    {
        // The lowest evdev code wins where two keys share a virtual key: VK_RETURN gives 28 + 8 =
        // 36, not the keypad's 104.
        for (uint32_t evdev = 1; evdev < 248; ++evdev)
            if (VirtualKeyOfEvdevCode(evdev) == Vk)
                return evdev + 8;
        return 0;
    }
};

TSystemHotkeys::TSystemHotkeys(QObject *Parent) : QObject(Parent), f(std::make_unique<TImpl>())
{
    f->d = XOpenDisplay(nullptr);
    if (!f->d)
        return;
    f->grabs = std::make_unique<TX11GrabRegistry>(f->d);
    fNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(f->d), QSocketNotifier::Read);
    connect(fNotifier.get(), &QSocketNotifier::activated, this, &TSystemHotkeys::ReadEvents);
}

TSystemHotkeys::~TSystemHotkeys()
{
    // The notifier watches the connection's socket and the registry uses the display, so both go
    // before XCloseDisplay.
    fNotifier.reset();
    if (f->grabs)
        f->grabs->Clear();
    f->grabs.reset();
    if (f->d)
        XCloseDisplay(f->d);
}

bool TSystemHotkeys::IsValid() const { return f->d != nullptr; }

bool TSystemHotkeys::Register(uint16_t Code)
{
    // A code registered before counts as success without a second grab; code 0 or a missing
    // display gives false.
    if (!f->d || Code == 0 || f->codes.count(Code))
        return f->codes.count(Code) > 0;
    const uint32_t keycode = TImpl::KeycodeOf(uint8_t(Code & 0xFF));
    if (keycode == 0 || !f->grabs->AddKey(keycode, XMods(Code)))
        return false;
    XFlush(f->d);
    f->codes.insert(Code);
    return true;
}

void TSystemHotkeys::Unregister(uint16_t Code)
{
    if (!f->d || !f->codes.erase(Code))
        return;
    f->grabs->RemoveKey(TImpl::KeycodeOf(uint8_t(Code & 0xFF)), XMods(Code));
    XFlush(f->d);
}

void TSystemHotkeys::ReadEvents()
{
    // One wake-up of the socket can bring several events, so the loop runs until none is pending.
    while (XPending(f->d)) {
        XEvent e;
        XNextEvent(f->d, &e);
        if (e.type != KeyPress)
            continue;
        // The grab froze the keyboard: the key is ours, let the rest go on.
        XAllowEvents(f->d, AsyncKeyboard, e.xkey.time);
        XFlush(f->d);
        const uint16_t vk = VirtualKeyOfEvdevCode(e.xkey.keycode - 8);
        // Ctrl+Alt+T arrives as keycode 28, evdev 20, and gives 0x54 | 0x400 | 0x800 = 0xC54.
        const uint16_t code = uint16_t((vk & 0xFF) | CodeMods(e.xkey.state));
        if (f->codes.count(code))
            emit Pressed(code);
    }
}

} // namespace bvx::x11
