#pragma once
// A hook port without a display: a settable clock, a US-like translator with
// one dead key (the quote key, composing with e), and records of everything
// the core posts, sends and types.

#include "keyhook/hook_state.h"
#include "platform/x11/virtual_keys.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bvx::test {

struct TMsg {
    uint32_t Msg;
    uintptr_t W;
    intptr_t L;
    bool operator==(const TMsg &o) const { return Msg == o.Msg && W == o.W && L == o.L; }
};

// One synthesized input: kind 'k' key list entry, 'u' Unicode char, 'c' chars as keys.
struct TInput {
    char Kind;
    uint32_t Code;
    bool Down;
    uint32_t Extra;
    bool operator==(const TInput &o) const
    {
        return Kind == o.Kind && Code == o.Code && Down == o.Down && Extra == o.Extra;
    }
};

class TFakeHookPort : public THookPort {
public:
    uint64_t Now = 1000;
    bool CapsOn = false;
    std::vector<TMsg> Posted;
    std::vector<TMsg> Sent;
    std::vector<TInput> Inputs;
    std::vector<bool> BlockChanges;
    // Answer to WM_HOOKCHECKCHAR per character.
    std::u16string CheckPositiveFor;
    int Translations = 0;
    bool DeadPending = false;

    uint64_t TickCount() override { return Now; }
    void Post(uint32_t msg, uintptr_t w, intptr_t l) override { Posted.push_back({msg, w, l}); }
    intptr_t Send(uint32_t msg, uintptr_t w, intptr_t l) override
    {
        Sent.push_back({msg, w, l});
        return CheckPositiveFor.find(static_cast<char16_t>(w)) != std::u16string::npos ? 1 : 0;
    }
    int ToUnicode(uint32_t vk, uint32_t, const uint8_t *ks, char16_t out[2]) override
    {
        ++Translations;
        bool shift = (ks[VK_SHIFT] | ks[VK_LSHIFT] | ks[VK_RSHIFT]) & 0x80;
        bool ctrl = (ks[VK_CONTROL] | ks[VK_LCONTROL] | ks[VK_RCONTROL]) & 0x80;
        bool alt = (ks[VK_MENU] | ks[VK_LMENU] | ks[VK_RMENU]) & 0x80;
        bool caps = ks[VK_CAPITAL] & 1;
        if (vk == VK_OEM_7 && !shift) {
            if (DeadPending)
                return -1;
            DeadPending = true;
            return -1;
        }
        char16_t c = 0;
        if (vk >= 'A' && vk <= 'Z') {
            if (ctrl && !alt)
                c = static_cast<char16_t>(vk - 'A' + 1);
            else if (ctrl && alt)
                c = vk == 'E' ? u'\u20AC' : 0;
            else
                c = static_cast<char16_t>((shift != caps) ? vk : vk + 32);
        } else if (vk >= '0' && vk <= '9')
            c = static_cast<char16_t>(vk);
        else if (vk == VK_RETURN)
            c = 13;
        else if (vk == VK_TAB)
            c = 9;
        else if (vk == VK_SPACE)
            c = 32;
        else if (vk == VK_BACK)
            c = 8;
        else if (vk == VK_OEM_PERIOD)
            c = u'.';
        else if (vk == VK_OEM_2 && shift)
            c = u'?';
        if (DeadPending && c) {
            DeadPending = false;
            if (c == u'e')
                c = u'\u00E9';
        }
        if (!c)
            return 0;
        out[0] = c;
        return 1;
    }
    bool CapsLockToggled() override { return CapsOn; }
    void SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extra) override
    {
        for (int i = 0; i < count; ++i)
            Inputs.push_back({'k', keys[i], down, extra});
    }
    void SendUnicodeChar(char16_t ch, uint32_t extra) override
    {
        Inputs.push_back({'u', ch, true, extra});
    }
    void SendCharsAsKeys(const char16_t *text, int count, uint32_t extra) override
    {
        for (int i = 0; i < count; ++i)
            Inputs.push_back({'c', text[i], true, extra});
    }
    void KeyboardBlockChanged(bool blocked) override { BlockChanges.push_back(blocked); }

    std::vector<TMsg> PostedOf(uint32_t msg) const
    {
        std::vector<TMsg> r;
        for (const auto &m : Posted)
            if (m.Msg == msg)
                r.push_back(m);
        return r;
    }
    std::u16string Chars() const;
    bool HasInfo(uint32_t sub, intptr_t l) const;
};

} // namespace bvx::test
