#pragma once
// A notification area on the X display for the display tests: it owns the
// system-tray selection, takes the icons that ask to dock (the desktop's
// embedding protocol) and shows them in a strip at the top right.
// Xlib's macros (None, Bool, Status, KeyPress…) break the Qt and GoogleTest
// headers read after it, so those come first.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace bvx::test {

class TTrayHost {
public:
    TTrayHost()
    {
        fDpy = XOpenDisplay(nullptr);
        if (!fDpy)
            return;
        const int screen = DefaultScreen(fDpy);
        const Window root = RootWindow(fDpy, screen);
        const int width = DisplayWidth(fDpy, screen);
        fTray = XCreateSimpleWindow(fDpy, root, width - 200, 0, 200, 32, 0, 0, 0x404040);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(fDpy, fTray, CWOverrideRedirect, &a);
        XSelectInput(fDpy, fTray, SubstructureNotifyMask | StructureNotifyMask);
        XMapRaised(fDpy, fTray);
        const Atom selection = XInternAtom(fDpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        fOpcode = XInternAtom(fDpy, "_NET_SYSTEM_TRAY_OPCODE", False);
        XSetSelectionOwner(fDpy, selection, fTray, CurrentTime);
        // Clients waiting for a tray learn that one is there.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root;
        e.xclient.message_type = XInternAtom(fDpy, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = long(selection);
        e.xclient.data.l[2] = long(fTray);
        XSendEvent(fDpy, root, False, StructureNotifyMask, &e);
        XFlush(fDpy);
        fRun = true;
        fThread = std::thread([this] { Loop(); });
    }
    ~TTrayHost()
    {
        fRun = false;
        if (fThread.joinable())
            fThread.join();
        if (fDpy)
            XCloseDisplay(fDpy);
    }
    bool Valid() const { return fDpy != nullptr; }
    // The docked icons' windows.
    std::vector<Window> Icons()
    {
        std::lock_guard<std::mutex> l(fLock);
        return fIcons;
    }
    // The middle of the first icon on the screen; false when none docked.
    bool IconCenter(int &X, int &Y)
    {
        const std::vector<Window> icons = Icons();
        if (icons.empty())
            return false;
        std::lock_guard<std::mutex> l(fLock);
        Window child = 0;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(fDpy, icons.front(), &a))
            return false;
        XTranslateCoordinates(fDpy, icons.front(), DefaultRootWindow(fDpy), a.width / 2, a.height / 2, &X, &Y,
                              &child);
        return true;
    }

private:
    void Loop()
    {
        while (fRun) {
            {
                std::lock_guard<std::mutex> l(fLock);
                while (XPending(fDpy)) {
                    XEvent e;
                    XNextEvent(fDpy, &e);
                    if (e.type == ClientMessage && e.xclient.message_type == fOpcode &&
                        e.xclient.data.l[1] == 0 /* dock request */)
                        Dock(Window(e.xclient.data.l[2]));
                    else if (e.type == DestroyNotify)
                        std::erase(fIcons, e.xdestroywindow.window);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Dock(Window Icon)
    {
        XSelectInput(fDpy, Icon, StructureNotifyMask);
        XReparentWindow(fDpy, Icon, fTray, int(fIcons.size()) * 32 + 4, 4);
        XResizeWindow(fDpy, Icon, 24, 24);
        XMapRaised(fDpy, Icon);
        XFlush(fDpy);
        fIcons.push_back(Icon);
    }

    Display *fDpy = nullptr;
    Window fTray = 0;
    Atom fOpcode = 0;
    std::atomic<bool> fRun{false};
    std::thread fThread;
    std::mutex fLock;
    std::vector<Window> fIcons;
};

} // namespace bvx::test
