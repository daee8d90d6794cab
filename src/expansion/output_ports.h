#pragma once
// What the output into the target application needs of the window system,
// the clipboard and the hook library, and the system ports over the X
// session, the clipboard and libqozkey.

#include "expansion/keybd.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bvx {

// What the output needs of the window system.
class TOutputWindows {
public:
    virtual ~TOutputWindows() = default;
    virtual QString WindowTitle(TWnd Wnd) = 0;
    // File name of the window's program, lower case ("gedit").
    virtual QString WindowExe(TWnd Wnd) = 0;
    virtual QString WindowClass(TWnd Wnd) = 0;
    // The window with the keyboard is one of the program's own (which cannot
    // answer a ping while the output waits for it).
    virtual bool FocusIsOwn() { return false; }
    virtual bool ForceForeground(TWnd Wnd) = 0;
    virtual TWnd ActivateForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers,
                                  bool AlwaysReleaseAlt, bool SetForeground) = 0;
    virtual uint32_t KeyboardLayout(TWnd Wnd) = 0;
    // Waits, processing events.
    virtual void Delay(int Ms) = 0;
};

// What the output needs of the clipboard.
class TOutputClipboard {
public:
    virtual ~TOutputClipboard() = default;
    virtual void Save() = 0;
    virtual void Restore() = 0;
    // The next change is the program's own (not reported by the viewer).
    virtual void MarkOwnChange() = 0;
    virtual bool SetData(const QString &Text, const QString &Rich, const QString &HTML,
                         const QByteArray *Picture) = 0;
    // Fetches of the clipboard's data by other programs so far, and waiting
    // for one more.
    virtual uint64_t FetchCount() = 0;
    virtual bool WaitFetched(uint64_t Since, int TimeoutMs) = 0;
    // Processes what is pending (requests for the data among it) without
    // waiting for more.
    virtual void ServePending() {}
    // Waits, at most TimeoutMs, until the data just set is what a paste gets.
    virtual bool WaitOwned(int TimeoutMs) = 0;
    // Puts a copy of what another program offers on the clipboard, so that
    // the fetch of a paste is seen; true when the program serves it now.
    virtual bool TakeOver() { return false; }
    // The clipboard's plain text.
    virtual QString Text() { return {}; }
};

// What the output needs of the hook library.
class TOutputHook {
public:
    virtual ~TOutputHook() = default;
    virtual void BlockKeyboard(int On) = 0;
    virtual void SetAutoState(int State) = 0;
    // WM_BLOCKENTER to the hook thread.
    virtual void PostBlockEnter(int Value) = 0;
    // Drops the keys typed while the keyboard was blocked.
    virtual void ResetKeyBuffer() = 0;
};

// The system ports.
TOutputWindows &SystemOutputWindows();
TOutputClipboard &SystemOutputClipboard();
TOutputHook &SystemOutputHook();

// The texts of a paste's office rules: these programs get leading and
// trailing blanks and line ends typed around the paste.
bool IsOfficeTarget(const QString &Exe);

} // namespace bvx
