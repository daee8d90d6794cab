/*
 * Answers questions about X windows and changes their state over one shared connection, which is
 * opened at first use and guarded by one mutex. The public functions take the lock, get the
 * connection and return an empty, zero or false result without a display; the helpers in the
 * unnamed namespace that take a Connection expect the lock to be held already. The mutex is not
 * recursive, so code under the lock must call those helpers and not the public functions. Where a
 * window manager publishes its lists and active window these are used; otherwise the window tree
 * and the input focus stand in. Windows belong to other programs and can vanish between two
 * requests, so a missing reply is an ordinary result.
 */
#include "platform/x11/window_info.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace bvx::x11 {

namespace {

// XCB allocates replies with malloc, so they need free and not delete. Pointers to a reply's value
// or children point into that same block and end with it.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// One private connection for the queries; replies and errors stay local to it.
struct Connection {
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, wmName = 0, utf8 = 0, wmPid = 0, activeWindow = 0, wmState = 0;
    xcb_atom_t clientListStacking = 0, wmCheck = 0, windowType = 0;
    std::vector<xcb_atom_t> skippedTypes;

    // A failed connection is closed at once and conn set to null, which Conn() passes on as "no
    // display". Otherwise the root of the default screen and the atoms are fetched once, one round
    // trip per atom.
    Connection()
    {
        int screenNo = 0;
        conn = xcb_connect(nullptr, &screenNo);
        if (xcb_connection_has_error(conn)) {
            xcb_disconnect(conn);
            conn = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNo && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.data ? it.data->root : 0;
        clientList = Atom("_NET_CLIENT_LIST");
        wmName = Atom("_NET_WM_NAME");
        utf8 = Atom("UTF8_STRING");
        wmPid = Atom("_NET_WM_PID");
        activeWindow = Atom("_NET_ACTIVE_WINDOW");
        wmState = Atom("WM_STATE");
        clientListStacking = Atom("_NET_CLIENT_LIST_STACKING");
        wmCheck = Atom("_NET_SUPPORTING_WM_CHECK");
        windowType = Atom("_NET_WM_WINDOW_TYPE");
        for (const char *type : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP",
                                 "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_MENU",
                                 "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                 "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                                 "_NET_WM_WINDOW_TYPE_NOTIFICATION"})
            skippedTypes.push_back(Atom(type));
    }
    ~Connection()
    {
        if (conn)
            xcb_disconnect(conn);
    }

    xcb_atom_t Atom(const char *name) const
    {
        // The 0 creates the atom when it is new, so the stored atoms also hold for a window
        // manager that starts later.
        const auto cookie = xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name);
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(conn, cookie, nullptr));
        return r ? r->atom : 0;
    }

    Reply<xcb_get_property_reply_t> Property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                             uint32_t maxWords = 4096) const
    {
        // The limit counts 4-byte words: the default 4096 reads at most 16 KB, and anything beyond
        // is cut off. When the property has another type than asked for, the reply names the real
        // type but carries no value.
        const auto cookie = xcb_get_property(conn, 0, w, prop, type, 0, maxWords);
        xcb_generic_error_t *err = nullptr;
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn, cookie, &err));
        std::free(err);
        return r;
    }
};

std::mutex gLock;

Connection *Conn()
{
    // Built on the first call and kept until the program ends. A connection that failed then is
    // not tried again.
    static Connection c;
    return c.conn ? &c : nullptr;
}

// f(connection) under the lock; `none` without a display.
template <class R, class F> R WithConnection(R none, F &&f)
{
    // f runs while the lock is held, so it must not call a public function of this namespace; that
    // would lock the mutex a second time.
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    return c ? f(*c) : none;
}

QString PropertyText(const Connection &c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    // 64 words, so the text is cut at 256 bytes. Format 8 means bytes; a missing property has
    // format 0 and gives an empty string.
    auto r = c.Property(w, prop, type, 64);
    if (!r || r->format != 8)
        return {};
    const int len = xcb_get_property_value_length(r.get());
    const char *p = static_cast<const char *>(xcb_get_property_value(r.get()));
    return type == XCB_ATOM_STRING ? QString::fromLatin1(p, len) : QString::fromUtf8(p, len);
}

bool HasProperty(const Connection &c, xcb_window_t w, xcb_atom_t prop)
{
    // Asks for any type and looks at the type alone, so a property that is present but empty
    // counts as present.
    auto r = c.Property(w, prop, XCB_GET_PROPERTY_TYPE_ANY, 1);
    return r && r->type != XCB_NONE;
}

std::vector<xcb_window_t> Children(const Connection &c, xcb_window_t w)
{
    std::vector<xcb_window_t> out;
    // The server lists children from bottom to top of the stacking order, which
    // TopLevelWindowsTopDown builds on.
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c.conn, xcb_query_tree(c.conn, w), nullptr));
    if (!r)
        return out;
    const xcb_window_t *kids = xcb_query_tree_children(r.get());
    out.assign(kids, kids + xcb_query_tree_children_length(r.get()));
    return out;
}

xcb_window_t Parent(const Connection &c, xcb_window_t w)
{
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c.conn, xcb_query_tree(c.conn, w), nullptr));
    return r ? r->parent : 0;
}

std::vector<xcb_window_t> WindowList(const Connection &c, xcb_atom_t prop, bool &have)
{
    std::vector<xcb_window_t> out;
    auto r = c.Property(c.root, prop, XCB_ATOM_WINDOW);
    // have separates an absent list from an empty one: callers fall back to the window tree in the
    // first case and accept "no windows" in the second.
    have = r && r->type == XCB_ATOM_WINDOW && r->format == 32;
    if (have) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
        // The length is in bytes and an id takes 4, so 12 bytes are 3 windows.
        out.assign(ids, ids + xcb_get_property_value_length(r.get()) / 4);
    }
    return out;
}

bool ClientListed(const Connection &c, xcb_window_t w, bool &haveList)
{
    const std::vector<xcb_window_t> ids = WindowList(c, c.clientList, haveList);
    return std::find(ids.begin(), ids.end(), w) != ids.end();
}

std::vector<TWindowId> TopLevelsLocked(const Connection &c)
{
    bool have = false;
    std::vector<TWindowId> out = WindowList(c, c.clientList, have);
    if (have)
        return out;
    // No window manager: the root's children that are program windows, or the
    // client inside a frame that carries WM_STATE.
    for (xcb_window_t w : Children(c, c.root)) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
            c.conn, xcb_get_window_attributes(c.conn, w), nullptr));
        // Override-redirect windows are menus, tooltips and the like that bypass window
        // management, and input-only windows show nothing. A window that has vanished since the
        // tree was read gives no reply and is passed over too.
        if (!a || a->override_redirect || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        if (HasProperty(c, w, c.wmState) || HasProperty(c, w, XCB_ATOM_WM_CLASS)) {
            out.push_back(w);
            continue;
        }
        // A frame has neither property itself, so its first child with WM_STATE is taken as the
        // client. One client per frame is enough.
        for (xcb_window_t k : Children(c, w))
            if (HasProperty(c, k, c.wmState)) {
                out.push_back(k);
                break;
            }
    }
    return out;
}

// The first 32-bit value of a property; 0 when there is none.
uint32_t Card32Property(const Connection &c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    auto r = c.Property(w, prop, type, 1);
    // The length test keeps an empty property from being read. A stored 0 and a missing property
    // look the same to the caller.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return *static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
}

xcb_window_t WindowProperty(const Connection &c, xcb_window_t w, xcb_atom_t prop)
{
    return Card32Property(c, w, prop, XCB_ATOM_WINDOW);
}

// A window manager that says so on the root and on its check window.
bool HaveWindowManager(const Connection &c)
{
    // The root property can outlive the window manager that set it. The check window must
    // therefore still exist and name itself, or the property is not believed.
    const xcb_window_t check = WindowProperty(c, c.root, c.wmCheck);
    return check && WindowProperty(c, check, c.wmCheck) == check;
}

bool InsideLocked(const Connection &c, xcb_window_t inner, xcb_window_t w)
{
    // Climbs from inner towards the root at one round trip per level. A window counts as inside
    // itself; the root as w gives false, because the climb stops before comparing it. A window
    // that vanishes on the way gives parent 0 and ends the loop.
    for (xcb_window_t cur = inner; cur && cur != c.root; cur = Parent(c, cur))
        if (cur == w)
            return true;
    return false;
}

xcb_window_t FocusLocked(const Connection &c)
{
    Reply<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(c.conn, xcb_get_input_focus(c.conn), nullptr));
    // None and PointerRoot are special focus values, not window ids, and must not reach callers as
    // windows.
    if (!r || r->focus == XCB_NONE || r->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return r->focus;
}

xcb_window_t ForegroundLocked(const Connection &c)
{
    // The active-window property is used only while a window manager is running, since it could be
    // left over from one that ended. A value of 0 falls through to the focus.
    if (HaveWindowManager(c))
        if (xcb_window_t w = WindowProperty(c, c.root, c.activeWindow))
            return w;
    const xcb_window_t focus = FocusLocked(c);
    if (!focus)
        return 0;
    const std::vector<TWindowId> tops = TopLevelsLocked(c);
    // The focus often lies on a child window, so the climb looks for the first ancestor, or the
    // window itself, that is a known top-level window. When none matches, the focus window is
    // returned as it is.
    for (xcb_window_t cur = focus; cur && cur != c.root; cur = Parent(c, cur))
        for (TWindowId t : tops)
            if (t == cur)
                return cur;
    return focus;
}

bool Iconic(const Connection &c, xcb_window_t w)
{
    auto r = c.Property(w, c.wmState, c.wmState, 2);
    // The first word of WM_STATE is the ICCCM state, and 3 is IconicState.
    return r && r->format == 32 && xcb_get_property_value_length(r.get()) >= 4 &&
           *static_cast<const uint32_t *>(xcb_get_property_value(r.get())) == 3;
}

} // namespace

bool DisplayAvailable()
{
    std::lock_guard lock(gLock);
    return Conn() != nullptr;
}

std::vector<TWindowId> TopLevelWindows()
{
    return WithConnection(std::vector<TWindowId>{}, TopLevelsLocked);
}

std::int64_t WindowPid(TWindowId w)
{
    return WithConnection(std::int64_t(0), [w](const Connection &c) -> std::int64_t {
        return w ? Card32Property(c, w, c.wmPid, XCB_ATOM_CARDINAL) : 0;
    });
}

QString WindowTitle(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return {};
    // The UTF-8 name of the newer convention comes first; the Latin-1 WM_NAME serves windows that
    // lack it or leave it empty.
    QString t = PropertyText(*c, w, c->wmName, c->utf8);
    if (t.isEmpty())
        t = PropertyText(*c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return t;
}

QString WindowClass(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return {};
    auto r = c->Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64);
    if (!r || r->format != 8)
        return {};
    const int len = xcb_get_property_value_length(r.get());
    const char *p = static_cast<const char *>(xcb_get_property_value(r.get()));
    // "instance\0class\0"
    const int first = int(qstrnlen(p, len));
    // For "xterm\0XTerm\0" len is 12 and first is 5, so the text from offset 6 is returned: XTerm.
    // With a single string there is nothing behind the NUL and that string itself is the answer.
    if (first + 1 >= len)
        return QString::fromLatin1(p, first);
    return QString::fromLatin1(p + first + 1, int(qstrnlen(p + first + 1, len - first - 1)));
}

bool WindowIsViewable(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c->conn, xcb_get_window_attributes(c->conn, w), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped frame gives false.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

TWindowId WindowTopLevel(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return 0;
    const std::vector<TWindowId> tops = TopLevelsLocked(*c);
    // Takes the nearest listed window on the way up, w itself included. When none is listed the
    // result is w, so 0 stands for a zero id or no display and not for "not found".
    for (TWindowId cur = w; cur && cur != c->root; cur = Parent(*c, cur))
        for (TWindowId t : tops)
            if (t == cur)
                return cur;
    return w;
}

bool IsTopLevel(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    bool haveList = false;
    if (ClientListed(*c, w, haveList))
        return true;
    // An existing client list has the last word. Without one, a direct child of the root counts as
    // top-level.
    if (haveList)
        return false;
    return Parent(*c, w) == c->root;
}

TWindowId ActiveWindow()
{
    // Reads the property as it stands, without the window manager check and the focus fallback of
    // ForegroundWindow.
    return WithConnection(TWindowId(0),
                          [](const Connection &c) { return WindowProperty(c, c.root, c.activeWindow); });
}

bool WindowExists(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c->conn, xcb_get_window_attributes(c->conn, w), nullptr));
    // Attributes can be asked of any existing window, so a missing reply means the id is no
    // longer, or never was, a window.
    return a != nullptr;
}

std::vector<TWindowId> TopLevelWindowsTopDown()
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c)
        return {};
    bool have = false;
    std::vector<TWindowId> out = WindowList(*c, c->clientListStacking, have);
    if (!have)
        out = TopLevelsLocked(*c); // the query-tree order, bottom first
    // The stacking list runs from bottom to top as well, so reversing puts the topmost window
    // first.
    return {out.rbegin(), out.rend()};
}

bool IsOrdinaryWindow(TWindowId w)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c->conn, xcb_get_window_attributes(c->conn, w), nullptr));
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    auto cls = c->Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64);
    // A window without a class is not counted as a program's window.
    if (!cls || cls->format != 8 || xcb_get_property_value_length(cls.get()) == 0)
        return false;
    auto types = c->Property(w, c->windowType, XCB_ATOM_ATOM, 32);
    // A window may list several types, and one skipped type is enough to rule it out. A window
    // that states no type passes.
    if (types && types->format == 32) {
        const auto *ids = static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
        const int n = xcb_get_property_value_length(types.get()) / 4;
        for (int i = 0; i < n; ++i)
            for (xcb_atom_t skipped : c->skippedTypes)
                if (ids[i] == skipped)
                    return false;
    }
    return true;
}

TWindowId FocusedWindow()
{
    return WithConnection(TWindowId(0), FocusLocked);
}

bool IsInside(TWindowId inner, TWindowId w)
{
    return WithConnection(false, [&](const Connection &c) { return w && InsideLocked(c, inner, w); });
}

TWindowId ForegroundWindow()
{
    return WithConnection(TWindowId(0), ForegroundLocked);
}

bool ActivateWindow(TWindowId w, bool restore)
{
    {
        std::lock_guard lock(gLock);
        const Connection *c = Conn();
        if (!c || !w)
            return false;
        // Mapping a minimized window is the ICCCM way to ask for its normal state. With restore
        // false it stays minimized here.
        if (restore && Iconic(*c, w))
            xcb_map_window(c->conn, w);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c->conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // A window manager decides about the focus itself and is asked by a message to the root;
        // without one the focus is set directly.
        if (HaveWindowManager(*c)) {
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = w;
            ev.type = c->activeWindow;
            ev.data.data32[0] = 2; // source: a pager, i.e. the user's wish
            ev.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c->conn, 0, c->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&ev));
        } else {
            xcb_set_input_focus(c->conn, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        }
        // The reply itself is not needed. Waiting for it sends the buffered requests and makes
        // sure the server has processed them before the foreground window is read.
        free(xcb_get_input_focus_reply(c->conn, xcb_get_input_focus(c->conn), nullptr));
        if (ForegroundLocked(*c) == w)
            return true;
    }
    // A window manager answers in its own time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // Runs after the block above has released the lock, because ForegroundWindow takes it again;
    // other threads can also query during the sleeps. At 5 ms a round there are at most about 40
    // tries. False means not active in time, and the window may still come forward later.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (ForegroundWindow() == w)
            return true;
    }
    return false;
}

bool WindowScreenRect(TWindowId w, int &x, int &y, int &width, int &height)
{
    return WithConnection(false, [&](const Connection &c) {
        xcb_generic_error_t *err = nullptr;
        // Geometry gives a position relative to the parent, often a frame, so just the size is
        // taken from it.
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c.conn, xcb_get_geometry(c.conn, w), &err));
        std::free(err);
        if (!g)
            return false;
        // Translates the window's own corner (0, 0) to the root: a client at 2, 24 in a borderless
        // frame at 100, 100 gives 102, 124. The out arguments are written after both replies are
        // there, so a failure leaves them unchanged.
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c.conn, xcb_translate_coordinates(c.conn, w, c.root, 0, 0), &err));
        std::free(err);
        if (!t)
            return false;
        x = t->dst_x;
        y = t->dst_y;
        width = g->width;
        height = g->height;
        return true;
    });
}

TWindowId SystemTrayOwner()
{
    return WithConnection(TWindowId(0), [](const Connection &c) {
        int screenNo = 0;
        // The screen of the connection's root window.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.conn));
        // The tray selection is named after the screen's number, which the connection does not
        // keep, so it is found again by its root: the first screen gives _NET_SYSTEM_TRAY_S0.
        for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
            if (it.data->root == c.root) {
                screenNo = i;
                break;
            }
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNo);
        const xcb_atom_t atom = c.Atom(name.c_str());
        if (!atom)
            return TWindowId(0);
        Reply<xcb_get_selection_owner_reply_t> r(
            xcb_get_selection_owner_reply(c.conn, xcb_get_selection_owner(c.conn, atom), nullptr));
        // The owner is 0 as well when no tray is running.
        return r ? TWindowId(r->owner) : TWindowId(0);
    });
}

bool SetWindowShowState(TWindowId w, TShowState state)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    // Goes to the root with the two substructure masks, where the window manager listens. For
    // _NET_WM_STATE d0 is the action and d1 and d2 are the states it applies to, so both
    // directions of maximizing change in one message.
    auto clientMessage = [&](xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = type;
        ev.data.data32[0] = d0;
        ev.data.data32[1] = d1;
        ev.data.data32[2] = d2;
        ev.data.data32[3] = 2;
        xcb_send_event(c->conn, 0, c->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&ev));
    };
    const xcb_atom_t netState = c->Atom("_NET_WM_STATE");
    const xcb_atom_t maxV = c->Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t maxH = c->Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    switch (state) {
    case TShowState::Maximize:
        // Mapping comes first so that a minimized or hidden window appears as well; the state
        // message alone would not ask for that.
        xcb_map_window(c->conn, w);
        clientMessage(netState, 1, maxV, maxH); // add
        break;
    case TShowState::Restore:
        xcb_map_window(c->conn, w);
        clientMessage(netState, 0, maxV, maxH); // remove
        break;
    case TShowState::Minimize:
        // The ICCCM request to iconify (what XIconifyWindow sends).
        clientMessage(c->Atom("WM_CHANGE_STATE"), 3, 0, 0);
        break;
    case TShowState::Hide: {
        // Withdrawing: unmap, and tell the window manager with a synthetic unmap.
        xcb_unmap_window(c->conn, w);
        xcb_unmap_notify_event_t ev{};
        ev.response_type = XCB_UNMAP_NOTIFY;
        ev.event = c->root;
        ev.window = w;
        xcb_send_event(c->conn, 0, c->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&ev));
        break;
    }
    case TShowState::Show:
        xcb_map_window(c->conn, w);
        break;
    }
    // XCB holds requests back in a buffer, so without the flush they could wait until a later
    // query. The true that follows says the requests were sent, not that the window manager
    // carried them out.
    xcb_flush(c->conn);
    return true;
}

bool SendWindowMessage(TWindowId w, const char *type, long l0, long l1)
{
    std::lock_guard lock(gLock);
    const Connection *c = Conn();
    if (!c || !w)
        return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = c->Atom(type);
    // A message carries 32-bit values, so the upper half of a 64-bit long is dropped: -1 arrives
    // as 0xFFFFFFFF. The remaining three values stay 0.
    ev.data.data32[0] = uint32_t(l0);
    ev.data.data32[1] = uint32_t(l1);
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it has selected.
    xcb_send_event(c->conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c->conn);
    return true;
}

} // namespace bvx::x11
