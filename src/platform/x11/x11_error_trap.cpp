/*
 * Sorts Xlib protocol errors by display: those of an adopted display end here, others go to the
 * previous handler. Begin and End bracket a run of requests, and End returns the first error code.
 * The table of displays is shared under one mutex, which TrapHandler takes as well.
 */
#include "platform/x11/x11_error_trap.h"

#include <mutex>
#include <vector>

namespace bvx {

namespace {

struct TTrapEntry {
    Display *Dpy;
    bool Recording;
    int FirstError;
};

std::mutex gTrapMutex;
std::vector<TTrapEntry> gTraps;
XErrorHandler gPrevious = nullptr;
std::once_flag gInstallOnce;

int TrapHandler(Display *display, XErrorEvent *error)
{
    {
        std::lock_guard lock(gTrapMutex);
        for (auto &t : gTraps) {
            if (t.Dpy == display) {
                if (t.Recording && t.FirstError == 0)
                    t.FirstError = error->error_code;
                return 0;
            }
        }
    }
    return gPrevious ? gPrevious(display, error) : 0;
}

// Callers hold gTrapMutex; the pointer is good only until gTraps changes.
TTrapEntry *Find(Display *display)
{
    for (auto &t : gTraps)
        if (t.Dpy == display)
            return &t;
    return nullptr;
}

} // namespace

void InstallX11ErrorTrap()
{
    std::call_once(gInstallOnce, [] { gPrevious = XSetErrorHandler(TrapHandler); });
}

void AdoptX11Display(Display *display)
{
    InstallX11ErrorTrap();
    std::lock_guard lock(gTrapMutex);
    if (!Find(display))
        gTraps.push_back({display, false, 0});
}

void ReleaseX11Display(Display *display)
{
    std::lock_guard lock(gTrapMutex);
    std::erase_if(gTraps, [display](const TTrapEntry &t) { return t.Dpy == display; });
}

void BeginX11ErrorTrap(Display *display)
{
    AdoptX11Display(display);
    std::lock_guard lock(gTrapMutex);
    if (auto *t = Find(display)) {
        t->Recording = true;
        t->FirstError = 0;
    }
}

int EndX11ErrorTrap(Display *display)
{
    // Brings in the errors of requests still on their way. It must come before the lock:
    // TrapHandler runs inside this call and takes the same mutex, which is not recursive.
    XSync(display, False);
    std::lock_guard lock(gTrapMutex);
    auto *t = Find(display);
    if (!t)
        return 0;
    t->Recording = false;
    return t->FirstError;
}

} // namespace bvx
