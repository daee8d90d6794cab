// The keyboard hook and the window events.
#include "mainwindow/frame/window_hooks.h"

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

TWindowHooks::TWindowHooks(TqozMWnd4 &Window)
    : W(Window), fPoster(std::make_unique<THookLibraryPoster>()),
      fHotkeyEngine(std::make_unique<THKEngine>(fPoster.get()))
{
}

TWindowHooks::~TWindowHooks() = default;

void TWindowHooks::InitKeyboardHook()
{
    if (!W.fCmd.doHook || fHookThreadId != 0)
        return;
    W.DoLog(QStringLiteral("Initializing hook"), 0);
    fHookThreadId = SetHook(W.Handle());
    fPoster->SetThreadId(fHookThreadId);
    if (fHookThreadId != 0) {
        // The hook's hotkey table now holds the grabs of its combinations.
        GrabTrayHotkey(false);
        SetHookFunctionsActive(W.fAppLoaded && !W.fIsDisabled ? -1 : 0);
        return;
    }
    W.DoLog(QStringLiteral("Failed to initialize hook"), 8);
    if (W.ShowMessage)
        W.ShowMessage(QStringLiteral("Unable to set keyboard hook."));
    W.fStartupFailed = true;
}

void TWindowHooks::RemoveKeyboardHook()
{
    fHotkeyEngine->SetEnabled(false);
    W.DoLog(QStringLiteral("Removing hook"), 0);
    const int32_t removed = RemoveHook();
    if (removed != 0)
        W.DoLog(QStringLiteral("Hook removed"), 0);
    else if (fHookThreadId > 0)
        W.DoLog(QStringLiteral("Error: Failed to remove hook: %1").arg(fHookThreadId), 8);
    fHookThreadId = 0;
    fPoster->SetThreadId(0);
}

void TWindowHooks::InstallHotkeySystem()
{
    if (fSystemHotkeys || !x11::DisplayAvailable())
        return;
    auto hotkeys = std::make_unique<TX11SystemHotkeys>();
    if (!hotkeys->IsValid())
        return;
    fSystemHotkeys = std::move(hotkeys);
    InstallSystemHotkeys(fSystemHotkeys.get());
}

void TWindowHooks::RemoveHotkeySystem()
{
    if (fSystemHotkeys) {
        InstallSystemHotkeys(nullptr);
        fSystemHotkeys.reset();
    }
}

void TWindowHooks::InstallWinEventHooks()
{
    if (fWindowWatch || !W.fCmd.doEventHook || !x11::DisplayAvailable())
        return;
    fWindowWatch = std::make_unique<x11::TActiveWindowWatch>();
    if (!fWindowWatch->IsValid()) {
        fWindowWatch.reset();
        return;
    }
    QObject::connect(fWindowWatch.get(), &x11::TActiveWindowWatch::Activated, &W,
                     [this](const x11::TActiveWindowInfo &Info) { OnActiveWindow(Info); });
    fCaretThread = std::make_unique<TCaretThread>();
    QObject::connect(fCaretThread.get(), &TCaretThread::CaretFound, &W,
                     [this](const QRect &R) { W.fCaretRect = R; });
    QObject::connect(fCaretThread.get(), &TCaretThread::PasswordFocusChanged, &W, [this](bool Password) {
        W.DoLog(Password ? QStringLiteral("Focus in a password field: typing is not learned")
                         : QStringLiteral("Focus left the password field"),
                3);
    });
    QObject::connect(fCaretThread.get(), &TCaretThread::Failed, &W,
                     [this](const QString &Text) { W.DoLog(Text, 8); });
    // Connects to the accessibility bus: the focus is followed from now on
    // (typing into a password field is never learned), the caret as set.
    fCaretThread->SetTracking(W.fSettings.Bool(QStringLiteral("Expert"), QStringLiteral("DoACC")));
    W.DoLog(fCaretThread->Connected() ? QStringLiteral("Accessibility bus connected")
                                      : QStringLiteral("No accessibility bus: password fields are not recognised"),
            3);
}

void TWindowHooks::RemoveWinEventHooks()
{
    fCaretThread.reset();
    fWindowWatch.reset();
}

void TWindowHooks::GrabTrayHotkey(bool Grab)
{
    const uint16_t code = uint16_t(W.fSettings.Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut")));
    if (fGrabbedTrayHotkey && (!Grab || fGrabbedTrayHotkey != code || fHookThreadId != 0)) {
        UnregisterHotkeyCode(uintptr_t(W.Handle()), fGrabbedTrayHotkey);
        fGrabbedTrayHotkey = 0;
    }
    // A running hook reports the combination from its hotkey table, which
    // holds the display's one grab of it and swallows the key: a second grab
    // would be refused, and a second report would show the menu twice.
    if (!Grab || code == 0 || fGrabbedTrayHotkey == code || W.fClosing || fHookThreadId != 0 || !fSystemHotkeys)
        return;
    if (RegisterHotkeyCode(uintptr_t(W.Handle()), code)) {
        fGrabbedTrayHotkey = code;
    } else {
        W.DoLog(QStringLiteral("Hotkey not registered: ") + HotkeyCodeToText(code), 8);
        if (W.PopupCommands().PopupHotkeyNotice())
            W.PopupCommands().PopupHotkeyNotice()->GrabRefused(code);
    }
}

void TWindowHooks::OnActiveWindow(const x11::TActiveWindowInfo &Info)
{
    TActivatedWindow w;
    w.Wnd = Info.Wnd;
    w.InfoOk = Info.InfoOk;
    w.WmClass = Info.WmClass;
    w.Types = Info.Types;
    w.OwnWindow = Info.Pid == ::getpid();
    w.Pid = Info.Pid;
    W.fExpansion->WindowActivated(w, true, W.fCmd.doDebug);
}

void TqozMWnd4::showEvent(QShowEvent *E)
{
    Hooks().GrabTrayHotkey(false);
    EnableActionHotkeys(true);
    QMainWindow::showEvent(E);
}

void TqozMWnd4::hideEvent(QHideEvent *E)
{
    Hooks().GrabTrayHotkey(true);
    EnableActionHotkeys(false);
    QMainWindow::hideEvent(E);
}

} // namespace bvx
