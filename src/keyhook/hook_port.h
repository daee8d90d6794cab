#pragma once
// THookPort over the X display: messages through the hook-window channel,
// input through the XTest injector, characters through the hook thread's
// keymap.

#include "keyhook/hook_state.h"

#include <atomic>

namespace bvx {

class TX11Keymap;

class TX11HookPort : public THookPort {
public:
    explicit TX11HookPort(HookState &state) : fState(state) {}

    uint64_t TickCount() override;
    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int ToUnicode(uint32_t vk, uint32_t scan, const uint8_t *keyState, char16_t out[2]) override;
    bool CapsLockToggled() override { return fCapsLock.load(); }
    void SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo) override;
    void SendUnicodeChar(char16_t ch, uint32_t extraInfo) override;
    void SendCharsAsKeys(const char16_t *text, int count, uint32_t extraInfo) override;
    void KeyboardBlockChanged(bool blocked) override;

    // Set by the hook thread while it runs.
    void SetKeymap(TX11Keymap *keymap) { fKeymap = keymap; }
    void SetCapsLock(bool on) { fCapsLock.store(on); }

private:
    HookState &fState;
    TX11Keymap *fKeymap = nullptr;
    std::atomic<bool> fCapsLock{false};
};

} // namespace bvx
