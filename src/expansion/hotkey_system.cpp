#include "expansion/hotkey_system.h"

#include "platform/ipc/window_messages.h"
#include "keyhook/qozkey.h"
#include "platform/x11/x11_hotkey_grabs.h"

namespace bvx
{

static_assert(TX11HotkeyGrabs::ModAlt == MOD_ALT && TX11HotkeyGrabs::ModControl == MOD_CONTROL &&
              TX11HotkeyGrabs::ModShift == MOD_SHIFT && TX11HotkeyGrabs::ModWin == MOD_WIN);

TX11SystemHotkeys::TX11SystemHotkeys(const std::string &DisplayName)
    : fGrabs(std::make_unique<TX11HotkeyGrabs>(DisplayName))
{
    fGrabs->OnPressed = [this](uint16_t Key, unsigned Modifiers) { Pressed(Key, Modifiers); };
}

TX11SystemHotkeys::~TX11SystemHotkeys()
{
    for (const auto &r : fRegistrations)
        fGrabs->Remove(uint16_t(r.second.Key), r.second.Modifiers);
}

bool TX11SystemHotkeys::IsValid() const
{
    return fGrabs->IsValid();
}

bool TX11SystemHotkeys::RegisterHotKey(uintptr_t Wnd, int Id, unsigned Modifiers, unsigned Key)
{
    Modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
    if (Key == 0 || Key > 0xFF)
        return false;
    for (const auto &r : fRegistrations) {
        if (r.second.Key == Key && r.second.Modifiers == Modifiers)
            return r.first == std::make_pair(Wnd, Id);
    }
    if (!fGrabs->Add(uint16_t(Key), Modifiers))
        return false;
    UnregisterHotKey(Wnd, Id);
    fRegistrations[{Wnd, Id}] = {Modifiers, Key};
    return true;
}

bool TX11SystemHotkeys::UnregisterHotKey(uintptr_t Wnd, int Id)
{
    const auto it = fRegistrations.find({Wnd, Id});
    if (it == fRegistrations.end())
        return false;
    fGrabs->Remove(uint16_t(it->second.Key), it->second.Modifiers);
    fRegistrations.erase(it);
    return true;
}

QString TX11SystemHotkeys::KeyName(uint8_t Key) const
{
    return fGrabs->KeyName(Key);
}

void TX11SystemHotkeys::Pressed(uint16_t Key, unsigned Modifiers)
{
    for (const auto &r : fRegistrations) {
        if (r.second.Key == Key && r.second.Modifiers == Modifiers) {
            PostWindowMessage(intptr_t(r.first.first), WM_HOTKEY, uintptr_t(r.first.second),
                                  intptr_t(Modifiers | (unsigned(Key) << 16)));
            return;
        }
    }
}

void THookLibraryPoster::PostThreadMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    if (fThreadId != 0)
        PostHookThreadMessage(fThreadId, Msg, WParam, LParam);
}

bool THookLibraryPoster::WaitPosted(int TimeoutMs)
{
    return fThreadId == 0 || WaitHookThreadMessages(fThreadId, TimeoutMs) != 0;
}

void InstallSystemHotkeys(TX11SystemHotkeys *Hotkeys)
{
    SetSystemHotkeys(Hotkeys);
    if (Hotkeys)
        SetKeyNameFunction([Hotkeys](uint8_t Key) { return Hotkeys->KeyName(Key); });
    else
        SetKeyNameFunction(nullptr);
}

} // namespace bvx
