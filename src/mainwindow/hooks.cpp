// The keyboard hook and the window events.
#include "mainwindow/main_window.h"

#include "expansion/hotkey_engine.h"
#include "keyhook/qozkey.h"
#include "platform/x11/active_window_watch.h"
#include "platform/x11/system_hotkeys.h"
#include "platform/x11/window_info.h"

#include <QCoreApplication>

#include <unistd.h>

namespace bvx
{

void TqozMWnd4::InitKeyboardHook()
{
    if (!fCmd.doHook || fHookThreadId != 0)
        return;
    DoLog(QStringLiteral("Initializing hook"), 0);
    fHookThreadId = SetHook(fHandle);
    if (fHookThreadId != 0) {
        SetHookFunctionsActive(fAppLoaded && !fIsDisabled ? -1 : 0);
        return;
    }
    DoLog(QStringLiteral("Failed to initialize hook"), 8);
    if (ShowMessage)
        ShowMessage(QStringLiteral("Unable to set keyboard hook."));
    fStartupFailed = true;
}

void TqozMWnd4::RemoveKeyboardHook()
{
    fHotkeyEngine->SetEnabled(false);
    DoLog(QStringLiteral("Removing hook"), 0);
    const int32_t removed = RemoveHook();
    if (removed != 0)
        DoLog(QStringLiteral("Hook removed"), 0);
    else if (fHookThreadId > 0)
        DoLog(QStringLiteral("Error: Failed to remove hook: %1").arg(fHookThreadId), 8);
    fHookThreadId = 0;
}

void TqozMWnd4::InstallWinEventHooks()
{
    if (fWindowWatch || !fCmd.doEventHook || !x11::DisplayAvailable())
        return;
    fWindowWatch = std::make_unique<x11::TActiveWindowWatch>();
    if (!fWindowWatch->IsValid()) {
        fWindowWatch.reset();
        return;
    }
    connect(fWindowWatch.get(), &x11::TActiveWindowWatch::Activated, this, &TqozMWnd4::OnActiveWindow);
}

void TqozMWnd4::RemoveWinEventHooks() { fWindowWatch.reset(); }

void TqozMWnd4::GrabTrayHotkey(bool Grab)
{
    const uint16_t code = uint16_t(fSettings.Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut")));
    if (fGrabbedTrayHotkey && (!Grab || fGrabbedTrayHotkey != code)) {
        fSystemHotkeys->Unregister(fGrabbedTrayHotkey);
        fGrabbedTrayHotkey = 0;
    }
    if (!Grab || code == 0 || fGrabbedTrayHotkey == code || fClosing)
        return;
    if (!fSystemHotkeys) {
        if (!x11::DisplayAvailable())
            return;
        fSystemHotkeys = std::make_unique<x11::TSystemHotkeys>();
        connect(fSystemHotkeys.get(), &x11::TSystemHotkeys::Pressed, this,
                [this](uint16_t Code) { PostToSelf(WM_HOTKEY, Code, 1); });
    }
    if (fSystemHotkeys->IsValid() && fSystemHotkeys->Register(code))
        fGrabbedTrayHotkey = code;
    else
        DoLog(QStringLiteral("Hotkey not registered: ") + HotkeyCodeToText(code), 8);
}

void TqozMWnd4::showEvent(QShowEvent *E)
{
    GrabTrayHotkey(false);
    QMainWindow::showEvent(E);
}

void TqozMWnd4::hideEvent(QHideEvent *E)
{
    GrabTrayHotkey(true);
    QMainWindow::hideEvent(E);
}

void TqozMWnd4::OnActiveWindow(const x11::TActiveWindowInfo &Info)
{
    TActivatedWindow w;
    w.Wnd = Info.Wnd;
    w.InfoOk = Info.InfoOk;
    w.WmClass = Info.WmClass;
    w.Types = Info.Types;
    w.OwnWindow = Info.Pid == ::getpid();
    fExpansion->WindowActivated(w, true, fCmd.doDebug);
}

} // namespace bvx
