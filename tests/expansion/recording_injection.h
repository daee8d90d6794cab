#pragma once
// A key injection that records what would be sent, for the keyboard-unit and
// output tests.

#include "expansion/keybd.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bvx::test {

// Records every event as text: "+vk"/"-vk" for key lists, "s+scan"/"s-scan"
// for scan keys, "u:XXXX" for characters, "sleep:n" for pauses; tags kept apart.
class TRecordingInjection : public TKeyInjection {
public:
    std::vector<std::string> Events;
    std::vector<uint32_t> Tags;
    uint8_t Flags = 0;
    std::map<char16_t, int> Keys; // layout: character -> KeyScan result

    int KeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo) override
    {
        for (int i = 0; i < count; ++i)
            Add((down ? "+" : "-") + std::to_string(keys[i]), extraInfo);
        return count;
    }
    bool ScanKey(uint16_t, uint16_t scanCode, bool down, uint32_t extraInfo) override
    {
        Add(std::string(down ? "s+" : "s-") + std::to_string(scanCode), extraInfo);
        return true;
    }
    bool UnicodeChar(char32_t ch, uint32_t extraInfo) override
    {
        char buf[16];
        snprintf(buf, sizeof buf, "u:%X", unsigned(ch));
        Add(buf, extraInfo);
        return true;
    }
    uint8_t KeyStateFlags() override { return Flags; }
    int KeyScan(char16_t ch, uint32_t) override
    {
        auto it = Keys.find(ch);
        return it == Keys.end() ? -1 : it->second;
    }
    void Sleep(int ms) override
    {
        Events.push_back("sleep:" + std::to_string(ms));
        if (--UpAfterSleeps == 0)
            Down.clear();
    }
    int KeysDown(uint8_t *vks, int max) override
    {
        for (size_t i = 0; vks && i < Down.size() && int(i) < max; ++i)
            vks[i] = Down[i];
        return int(Down.size());
    }
    uint16_t KeyState(uint16_t vk) override
    {
        auto it = States.find(vk);
        return it == States.end() ? 0 : it->second;
    }
    uint16_t PlainScanOf(char32_t ch) override
    {
        auto it = PlainScans.find(ch);
        return it == PlainScans.end() ? 0 : it->second;
    }
    std::map<uint16_t, uint16_t> States;     // virtual key -> key state
    std::map<char32_t, uint16_t> PlainScans; // letter -> scan code of its key
    std::vector<uint8_t> Down; // keys the hook sees down ...
    int UpAfterSleeps = -1;    // ... until this many pauses passed

private:
    void Add(std::string e, uint32_t tag)
    {
        Events.push_back(std::move(e));
        Tags.push_back(tag);
    }
};

} // namespace bvx::test
