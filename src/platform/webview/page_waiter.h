#pragma once
// A browser window of the program's own that shows a web page and tells when
// the page has loaded. The window is made at the first wait and reused by
// every later one, so each navigation happens in it.

#include <QString>

#include <functional>

class QWidget;

namespace bvx
{

// Before the application object exists: the web engine shares its drawing
// contexts with the program's windows, and runs without its sandbox when the
// program runs as the superuser (the engine refuses to start otherwise).
void PrepareWebEngine();

struct TPageWaitPorts {
    // Lets events be processed for about SliceMs milliseconds.
    std::function<void(int SliceMs)> Pause;
    // True once the wait is to end early (the macro tasks are wound down).
    std::function<bool()> Stop;
};

class TWebPageWaiter
{
public:
    // Navigates the window to URL and waits until the page has loaded, with
    // TimeoutMs above 0 at most that long; true when it loaded. Addresses
    // other than http and https (a "www." address is taken as http) are not
    // shown and give false.
    bool WaitFor(const QString &URL, int TimeoutMs, const TPageWaitPorts &Ports = {});
    // The window (nil before the first wait).
    static QWidget *Window();
    // Closes and frees the window (at shutdown).
    static void CloseWindow();
};

// WaitFor, then on success another 1000 ms with events processed before true.
bool OpenURLAndWait(const QString &URL, int TimeoutMs, const TPageWaitPorts &Ports = {});

} // namespace bvx
