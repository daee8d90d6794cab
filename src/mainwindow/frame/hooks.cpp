// The keyboard hook and the window events.
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"

#include "expansion/caret_thread.h"
#include "expansion/hotkey_engine.h"
#include "expansion/hotkey_system.h"
#include "keyhook/qozkey.h"
#include "platform/x11/active_window_watch.h"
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
    fPoster->SetThreadId(fHookThreadId);
    if (fHookThreadId != 0) {
        // The hook's hotkey table now holds the grabs of its combinations.
        GrabTrayHotkey(false);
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
    fPoster->SetThreadId(0);
}

void TqozMWnd4::InstallHotkeySystem()
{
    if (fSystemHotkeys || !x11::DisplayAvailable())
        return;
    auto hotkeys = std::make_unique<TX11SystemHotkeys>();
    if (!hotkeys->IsValid())
        return;
    fSystemHotkeys = std::move(hotkeys);
    InstallSystemHotkeys(fSystemHotkeys.get());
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
    fCaretThread = std::make_unique<TCaretThread>();
    connect(fCaretThread.get(), &TCaretThread::CaretFound, this, [this](const QRect &R) { fCaretRect = R; });
    connect(fCaretThread.get(), &TCaretThread::Failed, this, [this](const QString &Text) { DoLog(Text, 8); });
    fCaretThread->SetTracking(fSettings.Bool(QStringLiteral("Expert"), QStringLiteral("DoACC")));
}

void TqozMWnd4::RemoveWinEventHooks()
{
    fCaretThread.reset();
    fWindowWatch.reset();
}

void TqozMWnd4::GrabTrayHotkey(bool Grab)
{
    const uint16_t code = uint16_t(fSettings.Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut")));
    if (fGrabbedTrayHotkey && (!Grab || fGrabbedTrayHotkey != code || fHookThreadId != 0)) {
        UnregisterHotkeyCode(uintptr_t(fHandle), fGrabbedTrayHotkey);
        fGrabbedTrayHotkey = 0;
    }
    // A running hook reports the combination from its hotkey table, which
    // holds the display's one grab of it and swallows the key: a second grab
    // would be refused, and a second report would show the menu twice.
    if (!Grab || code == 0 || fGrabbedTrayHotkey == code || fClosing || fHookThreadId != 0 || !fSystemHotkeys)
        return;
    if (RegisterHotkeyCode(uintptr_t(fHandle), code)) {
        fGrabbedTrayHotkey = code;
    } else {
        DoLog(QStringLiteral("Hotkey not registered: ") + HotkeyCodeToText(code), 8);
        if (PopupCommands().PopupHotkeyNotice())
            PopupCommands().PopupHotkeyNotice()->GrabRefused(code);
    }
}

void TqozMWnd4::showEvent(QShowEvent *E)
{
    GrabTrayHotkey(false);
    EnableActionHotkeys(true);
    QMainWindow::showEvent(E);
}

void TqozMWnd4::hideEvent(QHideEvent *E)
{
    GrabTrayHotkey(true);
    EnableActionHotkeys(false);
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
