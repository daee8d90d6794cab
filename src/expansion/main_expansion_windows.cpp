// Activated windows: which window the user now works in; triggers that
// fired outside the typing path.
#include "expansion/main_expansion.h"

#include "expansion/trigger_events.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/nodes.h"

namespace bvx
{

namespace
{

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
    if (W.Wnd == fSink.WndBeforePopup() && W.Pid == fActivePid) {
        fSink.Log(QStringLiteral("Same window activated: %1").arg(Hex8(W.Wnd)), 10);
        fSink.RestartAppCaptionTimer(true);
        return;
    }
    const bool reused = W.Wnd == fSink.WndBeforePopup();
    fActivePid = W.Pid;
    fSink.ClearCaretRectCache();
    fReCheckWnd = W.Wnd != fSink.ForegroundWindow();
    if (reused) {
        // Another program under the same id: its name, and with it the
        // restrictions that apply, are looked up again. The typed text
        // stays: the report may come after the user typed in it already.
        fSink.Log(QStringLiteral("Window id of another program activated: %1").arg(Hex8(W.Wnd)), 10);
        if (AutoWordRec *b = FindInputBuffer(W.Wnd))
            NameBufferProgram(*b);
    }
    fSink.SetWndBeforePopup(W.Wnd);
    if (DoDebug) {
        fSink.Log(QStringLiteral("Window activated: %1").arg(Hex8(W.Wnd)), 10);
        if (fReCheckWnd)
            fSink.Log(QStringLiteral("Window could be wrong. ReCheck needed."), 10);
    }
}

void TMainExpansion::OnEvents(const QList<TTriggerEvent *> &List)
{
    if ((fPorts.DataBusy && fPorts.DataBusy()) || IsDisabled || fSink.IsTempDisabled())
        return;
    const uint64_t wnd = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    const QString typed = GetAutotextBuffer(FindInputBuffer(wnd));
    QList<TQozData *> nodes;
    bool singleFolder = false, needChoice = false;
    for (TTriggerEvent *t : List) {
        auto *node = t->Data ? static_cast<TCustomQozData *>(t->Data)->AsData() : nullptr;
        if (!node || !node->IsActive(true) || nodes.contains(node) ||
            !node->IsCurrentTriggerLevel(t->Level))
            continue;
        // The removal takes back only typed characters: a time, a clipboard
        // text or a window never were, and the last typed execution's
        // position and delimiter are not this one's.
        const bool wasTyped = t->AType == etChars && !t->ExecValue.isEmpty() &&
                              typed.endsWith(t->ExecValue, Qt::CaseInsensitive);
        node->fLastExecAutotext = wasTyped ? t->ExecValue : QString();
        node->fLastExecPostfix.clear();
        node->fLastExecPrefix.clear();
        node->fLastExecPos = 0;
        nodes.append(node);
        singleFolder = singleFolder || node->IsFolder();
        needChoice = needChoice || !t->AutoPaste;
    }
    if (nodes.isEmpty())
        return;
    singleFolder = singleFolder && nodes.size() == 1;
    needChoice = needChoice || (!singleFolder && nodes.size() > 1);
    fRoad.HotkeyPopup = false;
    fRoad.AutotextExec = true;
    fRoad.LastPopup = 0;
    fRoad.TypedAfter.clear();
    fRoad.CharsTypedAfter = 0;
    if (!needChoice && !singleFolder)
        fRoad.FromMenuMode = 0;
    if (needChoice) {
        AutoWordRec &b = GetInputBuffer();
        MacroTargetWindow = quintptr(b.MainWindow);
        TargetIsFrameHost = false;
        fSink.PopupDataList(nodes, 1, Windows().WindowText(b.MainWindow), b.AppExe, -1);
    } else {
        PostExecPhrase(nodes.first());
    }
}

void TMainExpansion::OnEventChanged(TTriggerEvent *Event)
{
    auto *node = Event && Event->Data ? static_cast<TCustomQozData *>(Event->Data)->AsData() : nullptr;
    if (!node)
        return;
    if (auto *a = dynamic_cast<const TAutotextEvent *>(Event)) {
        node->SetTmpAutotext(a->AValue);
        node->SetTmpAutoMode(a->RightAutoCharsMode == 12 ? 6 : a->UserAutoMode());
    } else if (auto *h = dynamic_cast<const THotkeyEvent *>(Event)) {
        node->SetTmpHotkey(quint16(h->AValue));
    }
}

void TMainExpansion::OnEventsRemoved(void *AData, uint32_t ATypes)
{
    auto *node = AData ? dynamic_cast<TQozData *>(static_cast<TCustomQozData *>(AData)) : nullptr;
    if (!node)
        return;
    // An empty set stands for every type.
    if (ATypes == 0 || InEventTypes(etAutotext, TEventTypes(ATypes))) {
        node->SetTmpAutotext(QString());
        node->SetTmpAutoMode(0);
    }
    if (ATypes == 0 || InEventTypes(etHotkey, TEventTypes(ATypes)))
        node->SetTmpHotkey(0);
}

} // namespace bvx
