// Cost of the key decision per event: the hook procedure with key state,
// hotkey lookups and automatic capitalisation, characters from a real
// xkbcommon keymap compiled from names. Heap allocations per event are
// counted and reported beside the time.
#include "keyhook/hook_messages.h"
#include "keyhook/hook_state.h"
#include "platform/x11/virtual_keys.h"

#include <benchmark/benchmark.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<uint64_t> gAllocations{0};

} // namespace

void *operator new(std::size_t n)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace bvx {
namespace {

// Translation through a keymap compiled from rule names, as the display's
// keymap would be; everything else does nothing.
class TBenchPort : public THookPort {
public:
    TBenchPort()
    {
        fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        fKeymap = xkb_keymap_new_from_names(fContext, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        fState = xkb_state_new(fKeymap);
        fShift = 1u << xkb_keymap_mod_get_index(fKeymap, XKB_MOD_NAME_SHIFT);
    }
    ~TBenchPort() override
    {
        xkb_state_unref(fState);
        xkb_keymap_unref(fKeymap);
        xkb_context_unref(fContext);
    }
    uint64_t TickCount() override { return Now; }
    void Post(uint32_t, uintptr_t, intptr_t) override { ++Posts; }
    intptr_t Send(uint32_t, uintptr_t, intptr_t) override { return 0; }
    int ToUnicode(uint32_t, uint32_t scan, const uint8_t *ks, char16_t out[2]) override
    {
        bool shift = (ks[VK_SHIFT] | ks[VK_LSHIFT] | ks[VK_RSHIFT]) & 0x80;
        xkb_state_update_mask(fState, shift ? fShift : 0, 0, 0, 0, 0, 0);
        uint32_t c = xkb_state_key_get_utf32(fState, scan + 8);
        if (!c || c > 0xFFFF)
            return 0;
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    bool CapsLockToggled() override { return false; }
    void SendKeyList(const uint16_t *, int, bool, uint32_t) override {}
    void SendUnicodeChar(char16_t, uint32_t) override {}
    void SendCharsAsKeys(const char16_t *, int, uint32_t) override {}
    void KeyboardBlockChanged(bool) override {}

    uint64_t Now = 0;
    uint64_t Posts = 0;

private:
    xkb_context *fContext;
    xkb_keymap *fKeymap;
    xkb_state *fState;
    uint32_t fShift;
};

struct TStroke {
    uint32_t VK, Scan;
    bool Down;
};

// Mixed typing: letters, a shifted capital, a space, a full stop and a hotkey.
std::vector<TStroke> MixedTyping()
{
    std::vector<TStroke> s;
    auto press = [&](uint32_t vk, uint32_t scan) {
        s.push_back({vk, scan, true});
        s.push_back({vk, scan, false});
    };
    press('H', 35);
    press('E', 18);
    s.push_back({VK_LSHIFT, 42, true});
    press('L', 38);
    s.push_back({VK_LSHIFT, 42, false});
    press('O', 24);
    press(VK_SPACE, 57);
    press(VK_OEM_PERIOD, 52);
    press(VK_SPACE, 57);
    s.push_back({VK_LCONTROL, 29, true});
    press('Q', 16); // hotkey Ctrl+Q
    s.push_back({VK_LCONTROL, 29, false});
    press('T', 20);
    return s;
}

void BM_KeyDecision(benchmark::State &st)
{
    auto s = std::make_unique<HookState>();
    ResetHookState(*s);
    TBenchPort port;
    s->AutoFirstCaps = true;
    s->AutoFixDoubleCaps = true;
    s->AutoFixAllCaps = true;
    s->HotkeysEnabled = true;
    s->HotkeyTable[0x400 | 'Q'] = 1;
    std::vector<TStroke> strokes = MixedTyping();
    uint64_t events = 0;
    uint64_t before = gAllocations.load();
    for (auto _ : st) {
        for (const TStroke &k : strokes) {
            THookKeyEvent ev;
            ev.VK = k.VK;
            ev.Scan = k.Scan;
            ev.Down = k.Down;
            ev.Time = ++port.Now;
            benchmark::DoNotOptimize(KeyboardHookProc(*s, port, ev));
        }
        events += strokes.size();
    }
    uint64_t allocations = gAllocations.load() - before;
    st.SetItemsProcessed(static_cast<int64_t>(events));
    st.counters["ns_per_event"] = benchmark::Counter(
        static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.counters["allocs_per_event"] = events ? double(allocations) / double(events) : 0.0;
}
BENCHMARK(BM_KeyDecision);

} // namespace
} // namespace bvx
