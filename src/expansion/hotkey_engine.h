#pragma once
// Program-wide hotkey table: who registered each of the 65536 hotkey codes,
// presses in a row per code, and the copy of the swallow flags that the hook
// thread keeps, updated by posted thread messages.

#include "foundation/hotkey_codes.h"
#include "expansion/trigger_clock.h"
#include "keyhook/hook_messages.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

namespace bvx
{

// Thread messages to the hook thread (posted, never sent).
class THookThreadPoster
{
public:
    virtual ~THookThreadPoster() = default;
    virtual void PostThreadMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) = 0;
    // Waits until the hook thread has acted on what was posted so far, at
    // most TimeoutMs; false when the time ran out.
    virtual bool WaitPosted(int TimeoutMs)
    {
        (void)TimeoutMs;
        return true;
    }
};

enum THotkeyDataState { hdsAny = 0, hdsSet = 1, hdsNil = 2, hdsNone = 3 };

struct TBlockInfo {
    void *Data = nullptr;
    int32_t Count = 0;
    bool Block = false;
};

class THKEngine
{
public:
    static constexpr int CodeCount = 65536;
    // Presses closer together than this count as a row.
    static constexpr uint32_t PressInterval = 300;

    // Poster and clock are not owned and must outlive the table; a null
    // poster drops the messages.
    explicit THKEngine(THookThreadPoster *Poster = nullptr,
                       TTriggerClock *Clock = &SystemTriggerClock());
    ~THKEngine();
    THKEngine(const THKEngine &) = delete;
    THKEngine &operator=(const THKEngine &) = delete;

    void SetPoster(THookThreadPoster *Poster) { fPoster = Poster; }
    // Waits until the hook holds the table as changed so far, at most
    // TimeoutMs; false when the time ran out.
    bool WaitApplied(int TimeoutMs) { return !fPoster || fPoster->WaitPosted(TimeoutMs); }

    void hke_RegisterHotkey(TExShortcut AKey, void *KeyData);
    void hke_RegisterHotkey(TExShortcut AKey, void *KeyData, int32_t Count, bool ABlock);
    void hke_UnregisterHotkey(TExShortcut AKey, void *KeyData);
    void hke_UnregisterHotkeys(void *KeyData);
    void FindActiveHotkeys(TExShortcut AKey, QList<void *> &AList) const;
    // Counts the press; call once per key press.
    bool IsActiveHotkey(TExShortcut AKey, THotkeyDataState DataState);
    bool IsActiveHotkey(TExShortcut AKey, THotkeyDataState DataState, bool &ABlock, int32_t &Count);
    void SendKeyTable();

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool Value);
    THotkeyDataState DisabledDataState() const { return fDisabledDataState; }
    void SetDisabledDataState(THotkeyDataState Value);

    // Read access for the main window and tests.
    uint8_t KeyBlockMode(TExShortcut AKey) const { return curKeyBlockMode[AKey]; }
    int32_t KeyBlockCount(TExShortcut AKey) const { return curKeyBlockCount[AKey]; }
    const std::vector<TBlockInfo> &KeyBlockData(TExShortcut AKey) const
    {
        return curKeyBlockData[AKey];
    }
    int32_t KeyCount(TExShortcut AKey) const { return curKeyCount[AKey]; }

private:
    bool HasEnabledEntry(TExShortcut AKey, bool AnyEntry) const;
    bool IsSwitchedOff(const TBlockInfo &Info) const;
    void PostKeyState(TExShortcut AKey);
    void Post(uint32_t Msg, uintptr_t WParam, intptr_t LParam);

    std::unique_ptr<uint8_t[]> curKeyBlockMode;
    std::unique_ptr<int32_t[]> curKeyBlockCount;
    std::unique_ptr<std::vector<TBlockInfo>[]> curKeyBlockData;
    std::unique_ptr<int32_t[]> curKeyCount;
    std::unique_ptr<uint32_t[]> curKeyTime;
    bool fEnabled = false;
    THotkeyDataState fDisabledDataState = hdsNone;
    THookThreadPoster *fPoster;
    TTriggerClock *fClock;
};

} // namespace bvx
