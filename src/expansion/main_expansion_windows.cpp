// Activated windows: which window the user now works in.
#include "expansion/main_expansion.h"

namespace bvx
{

namespace
{

QString Hex8(uint64_t W) { return QStringLiteral("%1").arg(W, 8, 16, QLatin1Char('0')).toUpper(); }

// Windows that never become the target: panels, the desktop, tool tips,
// notifications and menus; the log text says which kind it was.
QString IgnoredKind(const TActivatedWindow &W)
{
    for (const QString &t : W.Types) {
        if (t == QLatin1String("DOCK") || t == QLatin1String("DESKTOP"))
            return QStringLiteral("Activated window is a tray window -> Ignore");
        if (t == QLatin1String("TOOLTIP") || t == QLatin1String("NOTIFICATION"))
            return QStringLiteral("Activated window is a balloon hint -> Ignore");
        if (t == QLatin1String("MENU") || t == QLatin1String("DROPDOWN_MENU") ||
            t == QLatin1String("POPUP_MENU"))
            return QStringLiteral("Activated window is a menu -> Ignore");
    }
    if (W.OwnWindow)
        return QStringLiteral("Activated window is a Float -> Ignore");
    if (W.WmClass.isEmpty())
        return QStringLiteral("Activated window is of an unknown class %1 -> Ignore").arg(Hex8(W.Wnd));
    return QString();
}

} // namespace

void TMainExpansion::WindowActivated(const TActivatedWindow &W, bool Foreground, bool DoDebug)
{
    (void)Foreground;
    if (W.Wnd == 0)
        return;
    fSink.RestartAppCaptionTimer(false);
    if (!W.InfoOk) {
        fSink.Log(QStringLiteral("Failed to get window info"), 10);
        return;
    }
    const QString ignored = IgnoredKind(W);
    if (!ignored.isEmpty()) {
        fSink.Log(QLatin1Char('[') + ignored + QLatin1Char(']'), 10);
        return;
    }
    if (W.Wnd == fSink.WndBeforePopup()) {
        fSink.Log(QStringLiteral("Same window activated: %1").arg(Hex8(W.Wnd)), 10);
        fSink.RestartAppCaptionTimer(true);
        return;
    }
    fSink.ClearCaretRectCache();
    fReCheckWnd = W.Wnd != fSink.ForegroundWindow();
    fSink.SetWndBeforePopup(W.Wnd);
    if (DoDebug) {
        fSink.Log(QStringLiteral("Window activated: %1").arg(Hex8(W.Wnd)), 10);
        if (fReCheckWnd)
            fSink.Log(QStringLiteral("Window could be wrong. ReCheck needed."), 10);
    }
}

} // namespace bvx
