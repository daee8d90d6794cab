#include "keyhook/hook_port.h"

#include "platform/ipc/window_messages.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/x11_injector.h"
#include "platform/x11/x11_keymap.h"

#include <chrono>

namespace bvx {

uint64_t TX11HookPort::TickCount()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TX11HookPort::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    PostWindowMessage(fState.MainWnd, msg, wParam, lParam);
}

intptr_t TX11HookPort::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return SendWindowMessage(fState.MainWnd, msg, wParam, lParam);
}

int TX11HookPort::ToUnicode(uint32_t, uint32_t scan, const uint8_t *keyState, char16_t out[2])
{
    return fKeymap ? fKeymap->ToUnicode(scan + 8, keyState, out) : 0;
}

void TX11HookPort::SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo)
{
    bvx::SendKeyList(keys, count, down, extraInfo);
}

void TX11HookPort::SendUnicodeChar(char16_t ch, uint32_t extraInfo)
{
    bvx::SendUnicodeChar(ch, extraInfo);
}

void TX11HookPort::SendCharsAsKeys(const char16_t *text, int count, uint32_t extraInfo)
{
    bvx::SendCharsAsKeys(text, count, extraInfo);
}

void TX11HookPort::KeyboardBlockChanged(bool blocked)
{
    if (TX11Injector *injector = ActiveInjector())
        injector->SetKeyboardGrab(blocked);
}

} // namespace bvx
