// libatspi on the watch's own GLib main context. No Qt header here: the Qt
// keywords clash with the GLib headers.
#include "platform/desktop/atspi_caret.h"

#include <atspi/atspi.h>

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace bvx
{

namespace
{
// libatspi keeps its bus connection on one main context for the whole
// process, so every watch uses this one, never freed.
GMainContext *WatchContext()
{
    static GMainContext *context = g_main_context_new();
    return context;
}
} // namespace

struct TAtspiCaretWatch::TImpl {
    GMainContext *Context = WatchContext();
    std::mutex Lock; // guards the two wishes below
    bool StopWanted = false;
    bool TrackingWanted = false;
    // The watch's thread only.
    bool Tracking = false;
    AtspiEventListener *Listener = nullptr;
    AtspiAccessible *Latest = nullptr; // object of the latest event, referenced
    bool Pending = false;

    void Release()
    {
        if (Latest)
            g_object_unref(Latest);
        Latest = nullptr;
        if (Listener)
            g_object_unref(Listener);
        Listener = nullptr;
    }

    static void OnEvent(AtspiEvent *Event, void *Data)
    {
        auto *self = static_cast<TImpl *>(Data);
        // Focus lost says nothing about where the caret is now.
        if (g_str_has_prefix(Event->type, "object:state-changed:focused") && Event->detail1 == 0)
            return;
        if (!Event->source)
            return;
        GError *err = nullptr;
        const guint pid = atspi_accessible_get_process_id(Event->source, &err);
        if (err)
            g_clear_error(&err);
        else if (pid == guint(::getpid()))
            return; // the program's own windows place nothing
        if (self->Latest)
            g_object_unref(self->Latest);
        self->Latest = ATSPI_ACCESSIBLE(g_object_ref(Event->source));
        self->Pending = true;
    }

    void ApplyTracking(bool On)
    {
        if (On == Tracking)
            return;
        Tracking = On;
        const char *types[] = {"object:state-changed:focused", "object:text-caret-moved"};
        for (const char *type : types) {
            GError *err = nullptr;
            if (On)
                atspi_event_listener_register(Listener, type, &err);
            else
                atspi_event_listener_deregister(Listener, type, &err);
            g_clear_error(&err);
        }
    }

    // The insertion point: the left edge of the character after the caret,
    // or the right edge of the last one at the end of the text.
    static bool CaretOf(AtspiAccessible *Object, TCaretRect &R)
    {
        AtspiText *text = atspi_accessible_get_text_iface(Object);
        if (!text)
            return false;
        bool ok = false;
        GError *err = nullptr;
        const gint offset = atspi_text_get_caret_offset(text, &err);
        if (!err && offset >= 0) {
            AtspiRect *c = atspi_text_get_character_extents(text, offset, ATSPI_COORD_TYPE_SCREEN, &err);
            if (c && !err && c->height > 0) {
                R = {c->x, c->y, 1, c->height};
                ok = true;
            } else if (offset > 0) {
                g_clear_error(&err);
                if (c)
                    g_free(c);
                c = atspi_text_get_character_extents(text, offset - 1, ATSPI_COORD_TYPE_SCREEN, &err);
                if (c && !err && c->height > 0) {
                    R = {c->x + c->width, c->y, 1, c->height};
                    ok = true;
                }
            }
            if (c)
                g_free(c);
        }
        g_clear_error(&err);
        g_object_unref(text);
        return ok;
    }
};

TAtspiCaretWatch::TAtspiCaretWatch() : f(std::make_unique<TImpl>()) {}

TAtspiCaretWatch::~TAtspiCaretWatch() = default;

bool TAtspiCaretWatch::Connect()
{
    static bool connected = false;
    if (!connected) {
        // Without a bus address libdbus would try to launch a session bus of its own.
        if (!std::getenv("AT_SPI_BUS_ADDRESS") && !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        if (atspi_init() < 0 || !atspi_get_a11y_bus())
            return false;
        atspi_set_main_context(WatchContext());
        connected = true;
    }
    fConnected = true;
    g_main_context_wakeup(f->Context);
    return true;
}

void TAtspiCaretWatch::Run(const std::function<void(const TCaretRect &)> &Found)
{
    g_main_context_push_thread_default(f->Context);
    for (;;) {
        bool stop, tracking;
        {
            std::lock_guard lock(f->Lock);
            stop = f->StopWanted;
            tracking = f->TrackingWanted;
        }
        if (stop)
            break;
        if (fConnected) {
            if (!f->Listener)
                f->Listener = atspi_event_listener_new(&TImpl::OnEvent, f.get(), nullptr);
            f->ApplyTracking(tracking);
            fListening = f->Tracking;
            if (f->Pending && f->Tracking) {
                f->Pending = false;
                TCaretRect r;
                if (TImpl::CaretOf(f->Latest, r))
                    Found(r);
            }
        }
        // Waits for the next event or wish; what came meanwhile is taken in
        // one go, so only its latest object is asked.
        g_main_context_iteration(f->Context, TRUE);
        while (g_main_context_iteration(f->Context, FALSE)) {
        }
    }
    if (f->Listener)
        f->ApplyTracking(false);
    fListening = false;
    f->Release();
    g_main_context_pop_thread_default(f->Context);
}

void TAtspiCaretWatch::Stop()
{
    {
        std::lock_guard lock(f->Lock);
        f->StopWanted = true;
    }
    g_main_context_wakeup(f->Context);
}

void TAtspiCaretWatch::SetTracking(bool On)
{
    {
        std::lock_guard lock(f->Lock);
        f->TrackingWanted = On;
    }
    g_main_context_wakeup(f->Context);
}

} // namespace bvx
