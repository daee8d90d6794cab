// The window focus frame's lists (the programs with windows and every window
// title) with 200 X windows open, against reading the same EWMH properties
// (the window list, each window's name and process id) straight from the
// server. Needs a display: run it on a private X server, for example
// tests/support/on_private_display.sh build-bench/bench/bench_macrodialogs_x11.
#include "macrodialogs/program_frames.h"

#include <QApplication>
#include <QComboBox>

#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <errno.h>
#include <unistd.h>

using namespace bvx;

namespace
{
xcb_atom_t Atom(xcb_connection_t *C, const char *Name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// 200 mapped top-level windows with a title, a process id and the list of
// the windows on the root, as a window manager keeps it.
struct TWindows {
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t name = 0, utf8 = 0, pid = 0, clients = 0;
    std::vector<xcb_window_t> windows;
    TWindows()
    {
        conn = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        root = screen->root;
        name = Atom(conn, "_NET_WM_NAME");
        utf8 = Atom(conn, "UTF8_STRING");
        pid = Atom(conn, "_NET_WM_PID");
        clients = Atom(conn, "_NET_CLIENT_LIST");
        const uint32_t own = uint32_t(getpid());
        for (int i = 0; i < 200; ++i) {
            const xcb_window_t w = xcb_generate_id(conn);
            xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, 0, nullptr);
            const std::string title = "Window " + std::to_string(i);
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, name, utf8, 8, uint32_t(title.size()), title.data());
            // Half of them belong to another process id (none runs with it).
            const uint32_t p = i % 2 ? own : own + 100000;
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, pid, XCB_ATOM_CARDINAL, 32, 1, &p);
            xcb_map_window(conn, w);
            windows.push_back(w);
        }
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, clients, XCB_ATOM_WINDOW, 32,
                            uint32_t(windows.size()), windows.data());
        xcb_flush(conn);
    }
    ~TWindows() { xcb_disconnect(conn); }
};

QApplication &App()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
} // namespace

void BM_FocusFrameWindowLists(benchmark::State &State)
{
    App();
    TWindows windows;
    TFocusForm frame;
    for (auto _ : State) {
        frame.SetParameters(QString());
        benchmark::DoNotOptimize(frame.WndEdit->count());
    }
    State.counters["titles"] = frame.WndEdit->count();
}
BENCHMARK(BM_FocusFrameWindowLists)->Unit(benchmark::kMillisecond);

// Baseline: the client list, then each window's name and process id.
void BM_BareWindowPropertyReads(benchmark::State &State)
{
    TWindows windows;
    xcb_connection_t *c = windows.conn;
    for (auto _ : State) {
        size_t bytes = 0;
        xcb_get_property_reply_t *list = xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows.root, windows.clients, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        const int n = list ? xcb_get_property_value_length(list) / 4 : 0;
        const auto *ids = list ? static_cast<const xcb_window_t *>(xcb_get_property_value(list)) : nullptr;
        for (int i = 0; i < n; ++i) {
            for (const auto &[atom, type] : {std::pair{windows.name, windows.utf8},
                                             std::pair{windows.pid, xcb_atom_t(XCB_ATOM_CARDINAL)}}) {
                xcb_get_property_reply_t *r =
                    xcb_get_property_reply(c, xcb_get_property(c, 0, ids[i], atom, type, 0, 256), nullptr);
                if (r)
                    bytes += size_t(xcb_get_property_value_length(r));
                std::free(r);
            }
        }
        std::free(list);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BareWindowPropertyReads)->Unit(benchmark::kMillisecond);
