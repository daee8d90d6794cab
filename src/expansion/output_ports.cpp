// The output's ports over the X session, the system clipboard and libqozkey.
#include "expansion/output_ports.h"

#include "expansion/output_keys.h"
#include "foundation/clipboard.h"
#include "foundation/system_processes.h"
#include "keyhook/hook_messages.h"
#include "keyhook/qozkey.h"
#include "platform/x11/window_info.h"
#include "platform/x11/x11_selection_watch.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

#include <unistd.h>

namespace bvx {

namespace {

class TX11OutputWindows : public TOutputWindows {
public:
    QString WindowTitle(TWnd Wnd) override { return x11::WindowTitle(Wnd); }
    // The executable's file name, as per-application settings and target
    // rules name it.
    QString WindowExe(TWnd Wnd) override
    {
        return Wnd ? QFileInfo(GetWindowExeName(Wnd)).fileName().toLower() : QString();
    }
    // A window inside an application's window (a terminal's text area) has
    // the class of the window it belongs to.
    QString WindowClass(TWnd Wnd) override
    {
        if (!Wnd)
            return {};
        const QString own = x11::WindowClass(Wnd);
        if (!own.isEmpty())
            return own;
        const x11::TWindowId top = x11::WindowTopLevel(x11::TWindowId(Wnd));
        return top && top != x11::TWindowId(Wnd) ? x11::WindowClass(top) : own;
    }
    bool FocusIsOwn() override
    {
        const x11::TWindowId w = x11::ForegroundWindow();
        return w && x11::WindowPid(w) == int64_t(getpid());
    }
    bool ForceForeground(TWnd Wnd) override { return ForceForegroundWindow(Wnd, true); }
    TWnd ActivateForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers, bool AlwaysReleaseAlt,
                          bool SetForeground) override
    {
        return bvx::ActivateForInput(Wnd, DelayMs, ReleaseModifiers, AlwaysReleaseAlt,
                                     SetForeground);
    }
    uint32_t KeyboardLayout(TWnd Wnd) override { return GetWindowKeyboardLayout(Wnd); }
    void Delay(int Ms) override { DelayWithMessages(Ms); }
};

class TSystemOutputClipboard : public TOutputClipboard {
public:
    void Save() override { SaveClipboard(false, false); }
    void Restore() override { RestoreClipboard(false, false); }
    void MarkOwnChange() override { IgnoreNextClipboardChange = true; }
    bool SetData(const QString &Text, const QString &Rich, const QString &HTML,
                 const QByteArray *Picture) override
    {
        return SetDataToClipboard(Text, Rich, HTML, Picture);
    }
    uint64_t FetchCount() override { return x11::ClipboardFetchCount(); }
    bool WaitFetched(uint64_t Since, int TimeoutMs) override
    {
        return x11::WaitForClipboardFetch(Since, TimeoutMs);
    }
    bool WaitOwned(int TimeoutMs) override { return x11::WaitForClipboardOwned(TimeoutMs); }
    void ServePending() override { x11::ServeClipboardRequests(); }
    bool TakeOver() override
    {
        QClipboard *cb = QGuiApplication::clipboard();
        if (!cb)
            return false;
        if (cb->ownsClipboard())
            return true;
        const QMimeData *theirs = cb->mimeData(QClipboard::Clipboard);
        if (!theirs)
            return false;
        auto copy = std::make_unique<QMimeData>();
        bool any = false;
        for (const QString &format : theirs->formats()) {
            const QByteArray data = theirs->data(format);
            if (data.isEmpty())
                continue;
            copy->setData(format, data);
            any = true;
        }
        if (!any)
            return false;
        // The same content again: no copy of the user's to record.
        IgnoreNextClipboardChange = true;
        cb->setMimeData(copy.release(), QClipboard::Clipboard);
        return x11::WaitForClipboardOwned(1000);
    }
    QString Text() override { return GetClipboardText(); }
};

class TQozkeyOutputHook : public TOutputHook {
public:
    void BlockKeyboard(int On) override { ::BlockKeyboard(On); }
    void SetAutoState(int State) override { ::SetAutoState(State); }
    void ResetKeyBuffer() override { ::ResetKeyBuffer(); }
    void PostBlockEnter(int Value) override
    {
        if (const uint32_t thread = GetThreadID())
            PostHookThreadMessage(thread, WM_BLOCKENTER, uintptr_t(Value), 0);
    }
};

} // namespace

TOutputWindows &SystemOutputWindows()
{
    static TX11OutputWindows windows;
    return windows;
}

TOutputClipboard &SystemOutputClipboard()
{
    static TSystemOutputClipboard clipboard;
    return clipboard;
}

TOutputHook &SystemOutputHook()
{
    static TQozkeyOutputHook hook;
    return hook;
}

} // namespace bvx
