// A target application of the display tests that reads its keys the way
// plain Xlib programs do (terminals, Xt and Motif programs, Tk): one window,
// characters from XLookupString, whose copy of the keymap Xlib keeps in step
// with the server's map notifies. It speaks the line protocol of the text
// target: out "READY <window id>", "LINE <base64 UTF-8>" (with --lengths
// "LINELEN <n>", in UTF-16 units) after each change of its text, "FOCUSED",
// "CLEARED", "GOT"; in "focus", "clear", "get", "quit".
// "--slow-keys MS": every key event waits MS ms before the window reads it,
// as on a machine so loaded that the target falls seconds behind the keys.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libX11\nleak:libxcb\n";
}

namespace
{

void Say(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Utf8(const std::u32string &text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Base64(const std::string &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned(uint8_t(bytes[i])) << 16) |
                           (unsigned(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(uint8_t(bytes[i + 1])) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

size_t Utf16Length(const std::u32string &text)
{
    size_t n = 0;
    for (char32_t c : text)
        n += c >= 0x10000 ? 2 : 1;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    bool lengths = false;
    int slowMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--lengths"))
            lengths = true;
        else if (!std::strcmp(argv[i], "--slow-keys") && i + 1 < argc)
            slowMs = std::atoi(argv[++i]);
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 20, 20, 500, 100, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "Xlib target");
    XClassHint hint{const_cast<char *>("xlibtarget"), const_cast<char *>("XlibTarget")};
    XSetClassHint(display, window, &hint);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom names[2] = {XInternAtom(display, "WM_DELETE_WINDOW", False),
                     XInternAtom(display, "_NET_WM_PING", False)};
    XSetWMProtocols(display, window, names, 2);
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent ev;;) {
        XNextEvent(display, &ev);
        if (ev.type == MapNotify)
            break;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    std::u32string text;
    const auto report = [&] {
        if (lengths)
            Say("LINELEN " + std::to_string(Utf16Length(text)));
        else
            Say("LINE " + Base64(Utf8(text)));
    };
    const auto handleEvent = [&](XEvent &ev) {
        switch (ev.type) {
        case KeyPress:
        case KeyRelease: {
            if (slowMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
            if (ev.type != KeyPress)
                break;
            char buf[64];
            KeySym keysym = NoSymbol;
            XLookupString(&ev.xkey, buf, sizeof buf, &keysym, nullptr);
            if (keysym == XK_BackSpace) {
                if (!text.empty())
                    text.pop_back();
                report();
            } else if (const uint32_t c = xkb_keysym_to_utf32(uint32_t(keysym));
                       c >= 0x20 && c != 0x7F) {
                text += char32_t(c);
                report();
            }
            break;
        }
        case MappingNotify:
            XRefreshKeyboardMapping(&ev.xmapping);
            break;
        case ClientMessage:
            if (ev.xclient.message_type == protocols && Atom(ev.xclient.data.l[0]) == names[1]) {
                ev.xclient.window = root;
                XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                           &ev);
                XFlush(display);
            }
            break;
        default:
            break;
        }
    };

    std::string pending;
    const auto handleCommands = [&]() -> bool {
        char buf[4096];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending.append(buf, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string cmd = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (cmd.rfind("focus", 0) == 0) {
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                XSync(display, False);
                Say("FOCUSED");
            } else if (cmd == "clear") {
                text.clear();
                Say("CLEARED");
            } else if (cmd == "get") {
                Say("LINE " + Base64(Utf8(text)));
                Say("PLAIN ");
                Say("GOT");
            } else if (cmd == "quit") {
                return false;
            }
        }
        return true;
    };

    Say("READY " + std::to_string(window));
    for (bool running = true; running;) {
        while (running && XPending(display) > 0) {
            XEvent ev;
            XNextEvent(display, &ev);
            handleEvent(ev);
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (poll(&in, 1, 0) > 0)
                running = handleCommands();
        }
        if (!running)
            break;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            break;
        if (fds[1].revents)
            running = handleCommands();
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
