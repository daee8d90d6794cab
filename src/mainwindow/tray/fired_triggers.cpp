// Triggers that fire outside the typing path: the registry's notifications,
// the delayed report of a new target window and clipboard changes.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/tray_state.h"

#include "expansion/event_monitor.h"
#include "foundation/clipboard.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace bvx
{

namespace
{
constexpr int kWndEventDelay = 1000; // ms
} // namespace

void TqozMWnd4::InstallTriggerEvents()
{
    TEventMonitor &m = EventMonitor();
    m.OnEventChanged = [this](TEventMonitor *, TTriggerEvent *Event) {
        fExpansion->OnEventChanged(Event);
    };
    m.OnEventsRemoved = [this](TEventMonitor *, void *Data, TEventTypes Types) {
        fExpansion->OnEventsRemoved(Data, Types);
    };
    m.OnTriggerFreed = [this](TEventMonitor *, TTriggerEvent *Event) {
        fExpansion->ForgetPosted(Event);
    };
    DelayWndEventTimer.setSingleShot(true);
    DelayWndEventTimer.setInterval(kWndEventDelay);
    connect(&DelayWndEventTimer, &QTimer::timeout, this, &TqozMWnd4::DelayWndEventTimerTimer,
            Qt::UniqueConnection);
}

void TqozMWnd4::InstallClipboardViewer()
{
    TClipboardViewer &viewer = ClipboardViewer();
    viewer.SetOnClipboardChanged([this](QObject *) { ClipboardChanged(); });
    viewer.SetConnected(fCmd.doWatchClipboard);
}

void TqozMWnd4::RemoveTriggerEvents()
{
    DelayWndEventTimer.stop();
    TEventMonitor &m = EventMonitor();
    m.OnEventChanged = nullptr;
    m.OnEventsRemoved = nullptr;
    m.OnTriggerFreed = nullptr;
    if (QCoreApplication::instance()) {
        ClipboardViewer().SetConnected(false);
        ClipboardViewer().SetOnClipboardChanged(nullptr);
    }
}

void TqozMWnd4::ClipboardChanged()
{
    if (fClosing)
        return;
    NewItems().DoAddClipboardItem();
    EventMonitor().DoClbChanged(GetClipboardText());
}

void TqozMWnd4::UpdateTargetWindow()
{
    AppCaptionTimer.stop();
    if (fClosing)
        return;
    const TWnd w = TWnd(WndBeforePopup());
    if (!w)
        return;
    // The program's file name without its folder.
    const QString exe = QFileInfo(fExpansion->OutWindows->WindowExe(w)).fileName();
    // No elevation on this desktop; a remote-desktop client types for another machine.
    fElevatedAppFocused = false;
    fRDPFocused = IsRemoteDesktopClient(exe);
    UpdateAppVis(exe, fExpansion->OutWindows->WindowClass(w), false, nullptr,
                 fExpansion->OutWindows->WindowTitle(w).left(256));
    Tray().UpdateTrayMenu();
}

void TqozMWnd4::DelayWndEventTimerTimer()
{
    DelayWndEventTimer.stop();
    if (fClosing)
        return;
    DoLog(QStringLiteral("Window Change Event: %1, [%2]").arg(fAppExe, fAppTitle), 0);
    EventMonitor().DoWndChanged(fAppExe, fAppTitle, false);
}

} // namespace bvx
