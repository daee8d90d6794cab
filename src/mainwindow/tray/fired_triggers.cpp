// Triggers that fire outside the typing path: the registry's notifications,
// the delayed report of a new target window and clipboard changes.
#include "mainwindow/tray/target_watch.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_sink.h"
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

TTargetWatch::TTargetWatch(TqozMWnd4 &Window) : W(Window) {}

TTargetWatch::~TTargetWatch() = default;

void TTargetWatch::InstallTriggerEvents()
{
    TEventMonitor &m = EventMonitor();
    m.OnEventChanged = [this](TEventMonitor *, TTriggerEvent *Event) {
        W.Expansion().OnEventChanged(Event);
    };
    m.OnEventsRemoved = [this](TEventMonitor *, void *Data, TEventTypes Types) {
        W.Expansion().OnEventsRemoved(Data, Types);
    };
    m.OnTriggerFreed = [this](TEventMonitor *, TTriggerEvent *Event) {
        W.Expansion().ForgetPosted(Event);
    };
    DelayWndEventTimer.setSingleShot(true);
    DelayWndEventTimer.setInterval(kWndEventDelay);
    connect(&DelayWndEventTimer, &QTimer::timeout, this, &TTargetWatch::DelayWndEventTimerTimer,
            Qt::UniqueConnection);
}

void TTargetWatch::InstallClipboardViewer()
{
    TClipboardViewer &viewer = ClipboardViewer();
    viewer.SetOnClipboardChanged([this](QObject *) { ClipboardChanged(); });
    viewer.SetConnected(W.CommandLine().doWatchClipboard);
}

void TTargetWatch::RemoveTriggerEvents()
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

void TTargetWatch::ClipboardChanged()
{
    if (W.Closing())
        return;
    W.NewItems().DoAddClipboardItem();
    EventMonitor().DoClbChanged(GetClipboardText());
}

void TTargetWatch::UpdateTargetWindow()
{
    W.Sink().RestartAppCaptionTimer(false);
    if (W.Closing())
        return;
    const TWnd w = TWnd(W.WndBeforePopup());
    if (!w)
        return;
    // The program's file name without its folder.
    const QString exe = QFileInfo(W.Expansion().OutWindows->WindowExe(w)).fileName();
    // No elevation on this desktop; a remote-desktop client types for another machine.
    ElevatedAppFocused = false;
    RDPFocused = IsRemoteDesktopClient(exe);
    W.UpdateAppVis(exe, W.Expansion().OutWindows->WindowClass(w), false, nullptr,
                   W.Expansion().OutWindows->WindowTitle(w).left(256));
    W.Tray().UpdateTrayMenu();
}

void TTargetWatch::DelayWndEventTimerTimer()
{
    DelayWndEventTimer.stop();
    if (W.Closing())
        return;
    W.DoLog(QStringLiteral("Window Change Event: %1, [%2]").arg(AppExe, AppTitle), 0);
    EventMonitor().DoWndChanged(AppExe, AppTitle, false);
}

} // namespace bvx
