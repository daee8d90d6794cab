// libatspi on the watch's own GLib main context. No Qt header here: the Qt
// keywords clash with the GLib headers.
#include "platform/desktop/atspi_caret.h"

#include <atspi/atspi.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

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
using TClock = std::chrono::steady_clock;
constexpr const char *kFocusEvent = "object:state-changed:focused";
constexpr const char *kCaretEvent = "object:text-caret-moved";

// One caret question handed to the watch's thread; the asker waits on it.
struct TCaretQuery {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    bool Found = false;
    TCaretRect Rect;
    std::int64_t Pid = 0;
    int TimeoutMs = 200;
    TClock::time_point Deadline;

    void Finish(bool Ok, const TCaretRect &R)
    {
        {
            std::lock_guard lock(Lock);
            if (Finished)
                return;
            Finished = true;
            Found = Ok;
            Rect = R;
        }
        Done.notify_all();
    }
};

bool HasState(AtspiAccessible *Object, AtspiStateType State)
{
    AtspiStateSet *set = atspi_accessible_get_state_set(Object);
    if (!set)
        return false;
    const bool has = atspi_state_set_contains(set, State);
    g_object_unref(set);
    return has;
}

// The focused object below Root, visiting only shown objects and at most a
// few thousand of them before the deadline; referenced, or null.
AtspiAccessible *FocusedBelow(AtspiAccessible *Root, TClock::time_point Deadline)
{
    constexpr int kMaxVisited = 4000;
    std::deque<AtspiAccessible *> queue{ATSPI_ACCESSIBLE(g_object_ref(Root))};
    AtspiAccessible *found = nullptr;
    int visited = 0;
    while (!queue.empty() && !found && visited < kMaxVisited && TClock::now() < Deadline) {
        AtspiAccessible *node = queue.front();
        queue.pop_front();
        ++visited;
        const bool root = node == Root;
        if (!root && HasState(node, ATSPI_STATE_FOCUSED)) {
            found = node;
            break;
        }
        // Lists and tables that manage their own rows can hold millions.
        if (root || (HasState(node, ATSPI_STATE_SHOWING) && !HasState(node, ATSPI_STATE_MANAGES_DESCENDANTS))) {
            GError *err = nullptr;
            const gint n = atspi_accessible_get_child_count(node, &err);
            g_clear_error(&err);
            for (gint i = 0; i < n && i < kMaxVisited; ++i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &err))
                    queue.push_back(child);
                g_clear_error(&err);
            }
        }
        g_object_unref(node);
    }
    for (AtspiAccessible *a : queue)
        g_object_unref(a);
    return found;
}

// The application object of process Pid on the desktop; referenced, or null.
AtspiAccessible *ApplicationOf(std::int64_t Pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible *app = nullptr;
    GError *err = nullptr;
    const gint n = atspi_accessible_get_child_count(desktop, &err);
    g_clear_error(&err);
    for (gint i = 0; i < n && !app; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(desktop, i, &err);
        g_clear_error(&err);
        if (!child)
            continue;
        const guint pid = atspi_accessible_get_process_id(child, &err);
        if (!err && std::int64_t(pid) == Pid)
            app = child;
        else
            g_object_unref(child);
        g_clear_error(&err);
    }
    g_object_unref(desktop);
    return app;
}

} // namespace

struct TAtspiCaretWatch::TImpl {
    GMainContext *Context = WatchContext();
    std::mutex Lock; // guards the two wishes below
    bool StopWanted = false;
    bool TrackingWanted = false;
    // The watch's thread only.
    bool Tracking = false;
    bool FocusListened = false;
    std::atomic<bool> *PasswordFocus = nullptr; // the watch's flag, set on focus changes
    AtspiEventListener *Listener = nullptr;
    AtspiAccessible *Latest = nullptr; // object of the latest event, referenced
    bool Pending = false;
    // Caret questions not yet answered, as attached sources.
    std::vector<GSource *> Queries; // guarded by Lock

    ~TImpl() { DropQueries(); }

    void Release()
    {
        DropQueries();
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
        if (!Event->source)
            return;
        GError *err = nullptr;
        const guint pid = atspi_accessible_get_process_id(Event->source, &err);
        if (err)
            g_clear_error(&err);
        else if (pid == guint(::getpid()))
            return; // the program's own windows place nothing and are never asked
        const bool focus = g_str_has_prefix(Event->type, kFocusEvent);
        if (focus)
            self->FocusChanged(Event->source, Event->detail1 != 0);
        // Focus lost says nothing about where the caret is now.
        if (!self->Tracking || (focus && Event->detail1 == 0))
            return;
        if (self->Latest)
            g_object_unref(self->Latest);
        self->Latest = ATSPI_ACCESSIBLE(g_object_ref(Event->source));
        self->Pending = true;
    }

    // Focus events are listened to for as long as the watch is connected
    // (the password flag needs them); caret moves only while tracking.
    void ApplyTracking(bool On)
    {
        if (!FocusListened) {
            GError *err = nullptr;
            FocusListened = atspi_event_listener_register(Listener, kFocusEvent, &err);
            g_clear_error(&err);
        }
        if (On == Tracking)
            return;
        Tracking = On;
        GError *err = nullptr;
        if (On)
            atspi_event_listener_register(Listener, kCaretEvent, &err);
        else
            atspi_event_listener_deregister(Listener, kCaretEvent, &err);
        g_clear_error(&err);
    }

    void StopListening()
    {
        ApplyTracking(false);
        if (FocusListened) {
            GError *err = nullptr;
            atspi_event_listener_deregister(Listener, kFocusEvent, &err);
            g_clear_error(&err);
            FocusListened = false;
        }
    }

    // The role comes with the object's cached properties, so a focus change
    // costs at most one question to its application; typing costs none.
    void FocusChanged(AtspiAccessible *Object, bool Gained)
    {
        GError *err = nullptr;
        const AtspiRole role = atspi_accessible_get_role(Object, &err);
        const bool password = !err && role == ATSPI_ROLE_PASSWORD_TEXT;
        g_clear_error(&err);
        if (Gained)
            PasswordFocus->store(password);
        else if (password)
            PasswordFocus->store(false);
    }

    // Questions the watch no longer answers end unanswered.
    void DropQueries()
    {
        std::vector<GSource *> queries;
        {
            std::lock_guard lock(Lock);
            queries.swap(Queries);
        }
        for (GSource *s : queries) {
            g_source_destroy(s);
            g_source_unref(s);
        }
    }

    // Answers one caret question on the watch's thread.
    void Answer(TCaretQuery &Q)
    {
        // The question's limit is every call's limit; event handling gets
        // the library's usual limits back afterwards.
        atspi_set_timeout(Q.TimeoutMs, Q.TimeoutMs);
        TCaretRect r;
        bool ok = false;
        AtspiAccessible *object = nullptr;
        if (Tracking && Latest) {
            GError *err = nullptr;
            const guint pid = atspi_accessible_get_process_id(Latest, &err);
            if (!err && std::int64_t(pid) == Q.Pid)
                object = ATSPI_ACCESSIBLE(g_object_ref(Latest));
            g_clear_error(&err);
        }
        if (!object && Q.Pid > 0 && Q.Pid != std::int64_t(::getpid()) && TClock::now() < Q.Deadline) {
            if (AtspiAccessible *app = ApplicationOf(Q.Pid)) {
                object = FocusedBelow(app, Q.Deadline);
                g_object_unref(app);
            }
        }
        if (object && TClock::now() < Q.Deadline)
            ok = CaretOf(object, r);
        if (object)
            g_object_unref(object);
        atspi_set_timeout(800, 15000);
        Q.Finish(ok, r);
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
        // An empty field has no character to measure: its caret stands at
        // the field's left edge, as high as the field.
        if (!ok && offset == 0)
            if (AtspiComponent *box = atspi_accessible_get_component_iface(Object)) {
                AtspiRect *e = atspi_component_get_extents(box, ATSPI_COORD_TYPE_SCREEN, &err);
                if (e && !err && e->height > 0 && e->width > 0) {
                    R = {e->x + 1, e->y, 1, e->height};
                    ok = true;
                }
                if (e)
                    g_free(e);
                g_clear_error(&err);
                g_object_unref(box);
            }
        return ok;
    }
};

TAtspiCaretWatch::TAtspiCaretWatch() : f(std::make_unique<TImpl>())
{
    f->PasswordFocus = &fPasswordFocus;
}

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

void TAtspiCaretWatch::Run(const std::function<void(const TCaretRect &)> &Found,
                           const std::function<void(bool)> &PasswordFocus)
{
    g_main_context_push_thread_default(f->Context);
    bool told = false;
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
            if (const bool password = fPasswordFocus; password != told) {
                told = password;
                if (PasswordFocus)
                    PasswordFocus(password);
            }
        }
        // Waits for the next event or wish; what came meanwhile is taken in
        // one go, so only its latest object is asked.
        g_main_context_iteration(f->Context, TRUE);
        while (g_main_context_iteration(f->Context, FALSE)) {
        }
    }
    if (f->Listener)
        f->StopListening();
    fListening = false;
    fPasswordFocus = false;
    f->Release();
    g_main_context_pop_thread_default(f->Context);
}

bool TAtspiCaretWatch::QueryCaret(std::int64_t Pid, int TimeoutMs, TCaretRect &Rect)
{
    if (!fConnected && !Connect())
        return false;
    auto query = std::make_shared<TCaretQuery>();
    query->Pid = Pid;
    query->TimeoutMs = TimeoutMs;
    query->Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
    struct TCall {
        std::shared_ptr<TCaretQuery> Query;
        TImpl *Impl;
        GSource *Source;
    };
    GSource *source = g_idle_source_new();
    auto *call = new TCall{query, f.get(), source};
    g_source_set_callback(
        source,
        [](gpointer Data) -> gboolean {
            auto *c = static_cast<TCall *>(Data);
            {
                std::lock_guard lock(c->Impl->Lock);
                auto &q = c->Impl->Queries;
                for (auto it = q.begin(); it != q.end(); ++it)
                    if (*it == c->Source) {
                        g_source_unref(*it);
                        q.erase(it);
                        break;
                    }
            }
            c->Impl->Answer(*c->Query);
            return G_SOURCE_REMOVE;
        },
        call,
        [](gpointer Data) {
            auto *c = static_cast<TCall *>(Data);
            c->Query->Finish(false, {}); // no effect once answered
            delete c;
        });
    {
        std::lock_guard lock(f->Lock);
        f->Queries.push_back(g_source_ref(source));
    }
    g_source_attach(source, f->Context);
    g_source_unref(source);
    std::unique_lock lock(query->Lock);
    query->Done.wait_until(lock, query->Deadline, [&] { return query->Finished; });
    if (!query->Finished || !query->Found)
        return false;
    Rect = query->Rect;
    return true;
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
