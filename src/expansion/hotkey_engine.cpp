#include "expansion/hotkey_engine.h"

#include <algorithm>

namespace bvx
{

THKEngine::THKEngine(THookThreadPoster *Poster, TTriggerClock *Clock)
    : curKeyBlockMode(new uint8_t[CodeCount]()), curKeyBlockCount(new int32_t[CodeCount]()),
      curKeyBlockData(new std::vector<TBlockInfo>[CodeCount]), curKeyCount(new int32_t[CodeCount]),
      curKeyTime(new uint32_t[CodeCount]()), fPoster(Poster), fClock(Clock)
{
    std::fill_n(curKeyCount.get(), CodeCount, 1);
}

THKEngine::~THKEngine()
{
    SetEnabled(false);
}

void THKEngine::Post(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    if (fPoster)
        fPoster->PostThreadMessage(Msg, WParam, LParam);
}

// Every post for a code carries the swallow state the whole table gives it,
// so the hook's copy never depends on which call came last.
void THKEngine::PostKeyState(TExShortcut AKey)
{
    Post(WM_BLOCKKEY, AKey, HasEnabledEntry(AKey, false) ? 1 : 0);
}

void THKEngine::hke_RegisterHotkey(TExShortcut AKey, void *KeyData)
{
    if (AKey == 0)
        return;
    auto &list = curKeyBlockData[AKey];
    const bool known = std::any_of(list.begin(), list.end(),
                                   [KeyData](const TBlockInfo &i) { return i.Data == KeyData; });
    if (!known) {
        // A registration without a press count is swallowed by the hook.
        list.push_back(TBlockInfo{KeyData, 0, true});
        curKeyBlockCount[AKey] = int32_t(list.size());
        curKeyBlockMode[AKey] = 1;
    }
    PostKeyState(AKey);
}

void THKEngine::hke_RegisterHotkey(TExShortcut AKey, void *KeyData, int32_t Count, bool ABlock)
{
    auto &list = curKeyBlockData[AKey];
    if (list.empty()) {
        list.push_back(TBlockInfo{KeyData, Count, ABlock});
        curKeyBlockCount[AKey] = 1;
        curKeyBlockMode[AKey] = 1;
    } else {
        for (TBlockInfo &i : list) {
            if (i.Data == KeyData) {
                i.Count = Count;
                i.Block = ABlock;
                break;
            }
        }
    }
    PostKeyState(AKey);
}

void THKEngine::hke_UnregisterHotkey(TExShortcut AKey, void *KeyData)
{
    auto &list = curKeyBlockData[AKey];
    auto it = std::find_if(list.begin(), list.end(),
                           [KeyData](const TBlockInfo &i) { return i.Data == KeyData; });
    if (it == list.end())
        return;
    list.erase(it);
    curKeyBlockCount[AKey] = int32_t(list.size());
    if (list.empty())
        curKeyBlockMode[AKey] = 0;
    PostKeyState(AKey);
}

void THKEngine::hke_UnregisterHotkeys(void *KeyData)
{
    for (int code = 0; code < CodeCount; ++code) {
        auto &list = curKeyBlockData[code];
        if (list.empty())
            continue;
        const auto before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [KeyData](const TBlockInfo &i) { return i.Data == KeyData; }),
                   list.end());
        if (list.size() == before)
            continue;
        curKeyBlockCount[code] = int32_t(list.size());
        if (list.empty())
            curKeyBlockMode[code] = 0;
        PostKeyState(TExShortcut(code));
    }
}

void THKEngine::FindActiveHotkeys(TExShortcut AKey, QList<void *> &AList) const
{
    if (!fEnabled)
        return;
    for (const TBlockInfo &i : curKeyBlockData[AKey]) {
        if (i.Data)
            AList.append(i.Data);
    }
}

bool THKEngine::IsSwitchedOff(const TBlockInfo &Info) const
{
    return (Info.Data && fDisabledDataState == hdsSet) ||
           (!Info.Data && fDisabledDataState == hdsNil);
}

bool THKEngine::HasEnabledEntry(TExShortcut AKey, bool AnyEntry) const
{
    const auto &list = curKeyBlockData[AKey];
    if (!fEnabled || list.empty() || fDisabledDataState == hdsAny)
        return false;
    for (const TBlockInfo &i : list) {
        if (IsSwitchedOff(i) || curKeyCount[AKey] < i.Count)
            continue;
        return AnyEntry || i.Block;
    }
    return false;
}

bool THKEngine::IsActiveHotkey(TExShortcut AKey, THotkeyDataState DataState)
{
    const uint32_t now = fClock->TickCount();
    if (now - curKeyTime[AKey] >= PressInterval)
        curKeyCount[AKey] = 1;
    else
        ++curKeyCount[AKey];
    curKeyTime[AKey] = now;

    const bool active = fEnabled && HasEnabledEntry(AKey, true);
    if (!active || DataState == hdsAny)
        return active;
    // Only registrations that are switched on count for the owner filter.
    const auto &list = curKeyBlockData[AKey];
    if (DataState != hdsNil && DataState != hdsSet)
        return false;
    const bool wantData = DataState == hdsSet;
    return std::any_of(list.begin(), list.end(), [&](const TBlockInfo &i) {
        return (i.Data != nullptr) == wantData && !IsSwitchedOff(i);
    });
}

bool THKEngine::IsActiveHotkey(TExShortcut AKey, THotkeyDataState DataState, bool &ABlock,
                               int32_t &Count)
{
    const bool r = IsActiveHotkey(AKey, DataState);
    Count = curKeyCount[AKey];
    if (r) {
        ABlock = false;
        for (const TBlockInfo &i : curKeyBlockData[AKey]) {
            const bool selected = DataState == hdsAny || (DataState == hdsNil && !i.Data) ||
                                  (DataState == hdsSet && i.Data);
            if (selected && i.Block) {
                ABlock = true;
                break;
            }
        }
    }
    return r;
}

void THKEngine::SendKeyTable()
{
    for (int code = 0; code < CodeCount; ++code) {
        if (curKeyBlockData[code].empty())
            continue;
        Post(WM_BLOCKKEY, uintptr_t(code), HasEnabledEntry(TExShortcut(code), false) ? 1 : 0);
    }
}

void THKEngine::SetEnabled(bool Value)
{
    if (fEnabled == Value)
        return;
    fEnabled = Value;
    Post(WM_BLOCK, Value ? 1 : 0, 0);
    if (Value)
        SendKeyTable();
}

void THKEngine::SetDisabledDataState(THotkeyDataState Value)
{
    if (fDisabledDataState == Value)
        return;
    fDisabledDataState = Value;
    SendKeyTable();
}

} // namespace bvx
