#pragma once
// What the hook tests on the X display share: a private Xvfb, a small X
// client that shows what it was typed (its own keymap and compose table, as
// any X program), a main-window receiver for the hook's messages, and
// xdotool to type from outside.

#include "keyhook/hook_messages.h"
#include "platform/ipc/window_messages.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bvx::test {

// An Xvfb of its own, so grabs and layout changes stay inside the test.
class TPrivateXvfb {
public:
    TPrivateXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&fPid, "Xvfb", nullptr, nullptr, const_cast<char **>(argv), environ) !=
            0) {
            fPid = 0;
        }
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (fPid && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (!number.empty())
            fName = ":" + number;
    }
    ~TPrivateXvfb()
    {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            waitpid(fPid, nullptr, 0);
        }
    }
    const std::string &Name() const { return fName; }

private:
    pid_t fPid = 0;
    std::string fName;
};

// Runs a tool against the display; true when it exited with 0.
inline bool RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool Xdotool(const QStringList &args)
{
    return RunTool(QStringLiteral("xdotool"), args);
}

// Processes the main thread's events until pred holds (false after a generous
// limit, which only guards against a hang).
inline bool WaitUntil(const std::function<bool()> &pred, int limitMs = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

struct THookMsg {
    uint32_t Msg;
    uintptr_t W;
    intptr_t L;
    bool operator==(const THookMsg &o) const { return Msg == o.Msg && W == o.W && L == o.L; }
};

// The main window's side: keeps every message and answers WM_HOOKCHECKCHAR.
class TMainWindowProbe : public QObject {
public:
    std::vector<THookMsg> Messages;
    std::u16string CheckPositiveFor;

    bool event(QEvent *e) override
    {
        if (e->type() != TWindowMessageEvent::EventType())
            return QObject::event(e);
        auto *m = static_cast<TWindowMessageEvent *>(e);
        Messages.push_back({m->Msg, m->WParam, m->LParam});
        if (m->Msg == WM_HOOKCHECKCHAR)
            m->Result = CheckPositiveFor.find(static_cast<char16_t>(m->WParam)) !=
                                std::u16string::npos
                            ? 1
                            : 0;
        return true;
    }
    bool Has(uint32_t msg, uintptr_t w, intptr_t l) const
    {
        for (const auto &m : Messages)
            if (m.Msg == msg && m.W == w && m.L == l)
                return true;
        return false;
    }
    size_t Count(uint32_t msg) const
    {
        size_t n = 0;
        for (const auto &m : Messages)
            n += m.Msg == msg;
        return n;
    }
    std::u16string Chars() const
    {
        std::u16string s;
        for (const auto &m : Messages)
            if (m.Msg == WM_HOOKCHAR)
                s.push_back(static_cast<char16_t>(m.W));
        return s;
    }
    size_t IndexOf(uint32_t msg, uintptr_t w, intptr_t l) const
    {
        for (size_t i = 0; i < Messages.size(); ++i)
            if (Messages[i] == THookMsg{msg, w, l})
                return i;
        return size_t(-1);
    }
};

// A focused top-level window that keeps the text typed into it, composing
// dead keys with the locale's compose table, as X programs do.
class TTargetWindow {
public:
    explicit TTargetWindow(const std::string &display) : fDisplayName(display)
    {
        fThread = std::thread([this] { Run(); });
        std::unique_lock lock(fMutex);
        while (!fReady && !fFailed) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
    }
    ~TTargetWindow()
    {
        fStop = true;
        fThread.join();
    }
    bool Ready() const { return fReady; }
    std::u32string Text()
    {
        std::lock_guard lock(fMutex);
        return fText;
    }
    std::string Utf8Text()
    {
        std::lock_guard lock(fMutex);
        std::string s;
        for (char32_t c : fText) {
            if (c < 0x80)
                s.push_back(char(c));
            else if (c < 0x800) {
                s.push_back(char(0xC0 | (c >> 6)));
                s.push_back(char(0x80 | (c & 0x3F)));
            } else {
                s.push_back(char(0xE0 | (c >> 12)));
                s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
                s.push_back(char(0x80 | (c & 0x3F)));
            }
        }
        return s;
    }
    int Count(const std::string &what)
    {
        std::lock_guard lock(fMutex);
        int n = 0;
        for (const auto &e : fEvents)
            n += e == what;
        return n;
    }
    void Clear()
    {
        std::lock_guard lock(fMutex);
        fText.clear();
        fEvents.clear();
    }
    // Fetches the keymap again (after setxkbmap) and returns once the window
    // uses it: a key typed right after must be read with the new layout.
    void ReloadKeymap()
    {
        const int before = fReloads;
        fReload = true;
        for (int i = 0; i < 500 && fReloads == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    void LoadKeymap()
    {
        if (fState)
            xkb_state_unref(fState);
        if (fKeymap)
            xkb_keymap_unref(fKeymap);
        fKeymap = xkb_x11_keymap_new_from_device(fContext, fXcb, fDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
        fState = fKeymap ? xkb_state_new(fKeymap) : nullptr;
    }
    void Run()
    {
        // On a loaded machine Xlib now and then fails to open a display that
        // answers (the layout was just set through it): try again.
        Display *dpy = nullptr;
        for (int attempt = 0; attempt < 5 && !dpy; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            dpy = XOpenDisplay(fDisplayName.c_str());
        }
        fXcb = xcb_connect(fDisplayName.c_str(), nullptr);
        fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (!dpy || xcb_connection_has_error(fXcb) ||
            !xkb_x11_setup_xkb_extension(fXcb, 1, 0, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                         nullptr, nullptr, nullptr, nullptr)) {
            xkb_context_unref(fContext);
            xcb_disconnect(fXcb);
            if (dpy)
                XCloseDisplay(dpy);
            fFailed = true;
            return;
        }
        fDevice = xkb_x11_get_core_keyboard_device_id(fXcb);
        LoadKeymap();
        auto *table = xkb_compose_table_new_from_locale(fContext, "en_US.UTF-8",
                                                        XKB_COMPOSE_COMPILE_NO_FLAGS);
        auto *compose = table ? xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr;
        Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 300, 0, 0, 0);
        XSelectInput(dpy, w,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask);
        XMapRaised(dpy, w);
        for (;;) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify)
                break;
        }
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
        fReady = true;
        while (!fStop) {
            if (fReload.exchange(false)) {
                LoadKeymap();
                ++fReloads;
            }
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            if (XPending(dpy) == 0)
                poll(&p, 1, 20);
            while (XPending(dpy) > 0) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                std::lock_guard lock(fMutex);
                if (ev.type == ButtonPress)
                    fEvents.push_back("press" + std::to_string(ev.xbutton.button));
                else if (ev.type == ButtonRelease)
                    fEvents.push_back("release" + std::to_string(ev.xbutton.button));
                else if (ev.type == KeyPress && fState)
                    OnKey(ev.xkey, compose);
            }
        }
        if (compose)
            xkb_compose_state_unref(compose);
        if (table)
            xkb_compose_table_unref(table);
        if (fState)
            xkb_state_unref(fState);
        if (fKeymap)
            xkb_keymap_unref(fKeymap);
        xkb_context_unref(fContext);
        xcb_disconnect(fXcb);
        XCloseDisplay(dpy);
    }
    void OnKey(const XKeyEvent &key, xkb_compose_state *compose)
    {
        xkb_state_update_mask(fState, key.state & 0xFF, 0, 0, 0, 0, (key.state >> 13) & 3);
        xkb_keysym_t sym = xkb_state_key_get_one_sym(fState, key.keycode);
        char32_t c = xkb_state_key_get_utf32(fState, key.keycode);
        if (sym == XKB_KEY_Escape) {
            fEvents.push_back("escape");
            return;
        }
        if (key.state & ControlMask) {
            if (c >= 1 && c <= 26)
                fEvents.push_back("ctrl+" + std::string(1, char('a' + c - 1)));
            return;
        }
        if (compose && xkb_compose_state_feed(compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            auto status = xkb_compose_state_get_status(compose);
            if (status == XKB_COMPOSE_COMPOSING)
                return;
            if (status == XKB_COMPOSE_COMPOSED) {
                c = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(compose));
                xkb_compose_state_reset(compose);
            } else if (status == XKB_COMPOSE_CANCELLED) {
                xkb_compose_state_reset(compose);
                return;
            }
        }
        if (sym == XKB_KEY_BackSpace) {
            if (!fText.empty())
                fText.pop_back();
        } else if (c == '\r' || c == '\t') {
            fEvents.push_back(c == '\r' ? "enter" : "tab");
        } else if (c >= 0x20) {
            fText.push_back(c);
        }
    }

    std::string fDisplayName;
    std::thread fThread;
    std::mutex fMutex;
    std::atomic<bool> fReady{false}, fFailed{false}, fStop{false}, fReload{false};
    std::atomic<int> fReloads{0};
    std::u32string fText;
    std::vector<std::string> fEvents;
    xcb_connection_t *fXcb = nullptr;
    xkb_context *fContext = nullptr;
    xkb_keymap *fKeymap = nullptr;
    xkb_state *fState = nullptr;
    int32_t fDevice = -1;
};

} // namespace bvx::test

namespace bvx::test {
inline std::string Dump(const std::vector<THookMsg> &msgs)
{
    std::string s;
    for (const auto &m : msgs)
        s += std::to_string(m.Msg) + ":" + std::to_string(m.W) + ":" + std::to_string(m.L) + " ";
    return s;
}
} // namespace bvx::test
