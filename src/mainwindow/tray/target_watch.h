#pragma once
// The target program and the triggers that fire outside the typing path
// (fired_triggers.cpp): the registry's notifications go to the expansion
// methods; a new target application updates what is visible in it and, a
// second later, the window triggers; clipboard changes reach the clipboard
// triggers. The window owns it.

#include <QObject>
#include <QString>
#include <QTimer>

namespace bvx
{

class TqozMWnd4;

class TTargetWatch : public QObject
{
    Q_OBJECT
public:
    explicit TTargetWatch(TqozMWnd4 &Window);
    ~TTargetWatch() override;

    void InstallTriggerEvents();
    void InstallClipboardViewer();
    void RemoveTriggerEvents();
    void UpdateTargetWindow();
    void DelayWndEventTimerTimer();
    void ClipboardChanged();
    QTimer DelayWndEventTimer;

    // The target program as last seen.
    QString AppExe, AppTitle, AppClass;
    // It may use the program's functions (its global lists), it runs
    // elevated, it is a remote-desktop client.
    bool TargetAppAllowed = true;
    bool ElevatedAppFocused = false, RDPFocused = false;

private:
    TqozMWnd4 &W;
};

} // namespace bvx
