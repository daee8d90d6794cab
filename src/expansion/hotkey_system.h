#pragma once
// The implementations the program installs for the hotkey code routines and
// the hotkey table: system hotkeys grabbed on the X display and delivered to
// their window as WM_HOTKEY, key names from the display's layout, and thread
// messages to the hook library's thread.

#include "foundation/hotkey_codes.h"
#include "expansion/hotkey_engine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace bvx
{

class TX11HotkeyGrabs;

// Windows are message-window handles (platform/ipc/window_messages.h). A press posts
// WM_HOTKEY with the identifier in wParam and, in lParam, the MOD_* bits in
// the low word and the virtual key in the high word. Runs on the thread that
// made it, in its event loop.
class TX11SystemHotkeys : public TSystemHotkeys
{
public:
    // Empty name: $DISPLAY.
    explicit TX11SystemHotkeys(const std::string &DisplayName = {});
    ~TX11SystemHotkeys() override;

    bool IsValid() const;
    // False when the combination is registered already (by any window) or
    // cannot be grabbed; the same window and identifier again replaces the
    // earlier combination.
    bool RegisterHotKey(uintptr_t Wnd, int Id, unsigned Modifiers, unsigned Key) override;
    bool UnregisterHotKey(uintptr_t Wnd, int Id) override;
    // Name of a key outside the hotkey name table (see SetKeyNameFunction).
    QString KeyName(uint8_t Key) const;

private:
    struct TRegistration {
        unsigned Modifiers;
        unsigned Key;
    };
    void Pressed(uint16_t Key, unsigned Modifiers);

    std::unique_ptr<TX11HotkeyGrabs> fGrabs;
    std::map<std::pair<uintptr_t, int>, TRegistration> fRegistrations;
};

// Posts to the hook thread with the given id through the hook library.
class THookLibraryPoster : public THookThreadPoster
{
public:
    explicit THookLibraryPoster(uint32_t ThreadId = 0) : fThreadId(ThreadId) {}
    void SetThreadId(uint32_t ThreadId) { fThreadId = ThreadId; }
    void PostThreadMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) override;
    bool WaitPosted(int TimeoutMs) override;

private:
    uint32_t fThreadId;
};

// Makes Hotkeys the system hotkeys of the hotkey code routines and its key
// names their names of keys outside the table; nullptr removes both.
void InstallSystemHotkeys(TX11SystemHotkeys *Hotkeys);

} // namespace bvx
