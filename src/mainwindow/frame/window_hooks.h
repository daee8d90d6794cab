#pragma once
// The main window's hooks (window_hooks.cpp): the keyboard hook of the hook
// library and its poster, the hotkey engine, the display's system hotkeys,
// the session grab of the tray pop-up hotkey, and the window events: the
// active-window watch and the caret thread. The window owns it.

#include <cstdint>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class THKEngine;
class TCaretThread;
class THookLibraryPoster;
class TX11SystemHotkeys;
namespace x11
{
class TActiveWindowWatch;
struct TActiveWindowInfo;
} // namespace x11

class TWindowHooks
{
public:
    explicit TWindowHooks(TqozMWnd4 &Window);
    ~TWindowHooks();

    // System hotkeys on the display and the hotkey names of its layout.
    void InstallHotkeySystem();
    void RemoveHotkeySystem();
    void InitKeyboardHook();
    void RemoveKeyboardHook();
    void InstallWinEventHooks();
    void RemoveWinEventHooks();
    uint32_t HookThreadId() const { return fHookThreadId; }
    // The tray pop-up hotkey is a session hotkey while the window is hidden.
    void GrabTrayHotkey(bool Grab);

    THKEngine &HotkeyEngine() { return *fHotkeyEngine; }
    // The display's system hotkeys (null: none).
    TX11SystemHotkeys *SystemHotkeys() const { return fSystemHotkeys.get(); }
    // The caret finder of the window events (null: not running).
    TCaretThread *CaretThread() const { return fCaretThread.get(); }
    // The window in front (null: no watch).
    x11::TActiveWindowWatch *WindowWatch() const { return fWindowWatch.get(); }

private:
    void OnActiveWindow(const x11::TActiveWindowInfo &Info);

    TqozMWnd4 &W;
    // Freed in reverse order: the system hotkeys, the caret thread and the
    // window watch (ended at shutdown already), then the engine and its poster.
    std::unique_ptr<THookLibraryPoster> fPoster;
    std::unique_ptr<THKEngine> fHotkeyEngine;
    std::unique_ptr<x11::TActiveWindowWatch> fWindowWatch;
    std::unique_ptr<TCaretThread> fCaretThread;
    std::unique_ptr<TX11SystemHotkeys> fSystemHotkeys;
    uint16_t fGrabbedTrayHotkey = 0;
    uint32_t fHookThreadId = 0;
};

} // namespace bvx
