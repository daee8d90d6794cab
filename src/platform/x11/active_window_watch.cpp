#include "platform/x11/active_window_watch.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace bvx::x11
{

namespace
{
template <class T> struct TReply {
    T *p;
    explicit TReply(T *r) : p(r) {}
    ~TReply() { std::free(p); }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};
} // namespace

struct TActiveWindowWatch::TConn {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t active = 0, type = 0, pid = 0, name = 0, utf8 = 0;

    xcb_atom_t Atom(const char *n)
    {
        TReply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(n)), n), nullptr));
        return r ? r->atom : 0;
    }
    QString AtomName(xcb_atom_t a)
    {
        TReply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
        if (!r)
            return QString();
        return QString::fromLatin1(xcb_get_atom_name_name(r.p), xcb_get_atom_name_name_length(r.p));
    }
    QByteArray Property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, bool &Ok)
    {
        TReply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 4096), nullptr));
        Ok = bool(r) && r->type != XCB_NONE;
        if (!Ok)
            return QByteArray();
        return QByteArray(static_cast<const char *>(xcb_get_property_value(r.p)),
                          xcb_get_property_value_length(r.p));
    }
};

TActiveWindowWatch::TActiveWindowWatch(QObject *Parent) : QObject(Parent), fConn(std::make_unique<TConn>())
{
    int screen = 0;
    fConn->c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(fConn->c)) {
        xcb_disconnect(fConn->c);
        fConn->c = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(fConn->c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    fConn->root = it.data ? it.data->root : 0;
    fConn->active = fConn->Atom("_NET_ACTIVE_WINDOW");
    fConn->type = fConn->Atom("_NET_WM_WINDOW_TYPE");
    fConn->pid = fConn->Atom("_NET_WM_PID");
    fConn->name = fConn->Atom("_NET_WM_NAME");
    fConn->utf8 = fConn->Atom("UTF8_STRING");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(fConn->c, fConn->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(fConn->c);
    fNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(fConn->c), QSocketNotifier::Read);
    connect(fNotifier.get(), &QSocketNotifier::activated, this, &TActiveWindowWatch::ReadEvents);
}

TActiveWindowWatch::~TActiveWindowWatch()
{
    fNotifier.reset();
    if (fConn->c)
        xcb_disconnect(fConn->c);
}

bool TActiveWindowWatch::IsValid() const { return fConn->c != nullptr; }

TActiveWindowInfo TActiveWindowWatch::Describe(uint32_t W)
{
    TActiveWindowInfo info;
    info.Wnd = W;
    if (!fConn->c || W == 0)
        return info;
    bool ok = false;
    const QByteArray cls = fConn->Property(W, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, ok);
    // WM_CLASS: instance NUL class NUL.
    const QList<QByteArray> parts = cls.split('\0');
    info.WmClass = parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
    TReply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(fConn->c, xcb_get_window_attributes(fConn->c, W), nullptr));
    info.InfoOk = bool(attrs);
    const QByteArray types = fConn->Property(W, fConn->type, XCB_ATOM_ATOM, ok);
    for (int i = 0; i + 4 <= types.size(); i += 4) {
        xcb_atom_t a = 0;
        memcpy(&a, types.constData() + i, 4);
        QString n = fConn->AtomName(a);
        n.remove(QStringLiteral("_NET_WM_WINDOW_TYPE_"));
        info.Types << n;
    }
    const QByteArray pid = fConn->Property(W, fConn->pid, XCB_ATOM_CARDINAL, ok);
    if (pid.size() >= 4) {
        uint32_t p = 0;
        memcpy(&p, pid.constData(), 4);
        info.Pid = p;
    }
    info.Title = QString::fromUtf8(fConn->Property(W, fConn->name, fConn->utf8, ok));
    return info;
}

TActiveWindowInfo TActiveWindowWatch::Current()
{
    if (!fConn->c)
        return {};
    bool ok = false;
    const QByteArray v = fConn->Property(fConn->root, fConn->active, XCB_ATOM_WINDOW, ok);
    uint32_t w = 0;
    if (v.size() >= 4) {
        memcpy(&w, v.constData(), 4);
    } else {
        TReply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(fConn->c, xcb_get_input_focus(fConn->c), nullptr));
        if (f && f->focus > 1)
            w = f->focus;
    }
    return Describe(w);
}

void TActiveWindowWatch::Poll()
{
    const TActiveWindowInfo info = Current();
    if (info.Wnd != 0 && (info.Wnd != fLast || (info.Pid != 0 && info.Pid != fLastPid))) {
        fLast = info.Wnd;
        fLastPid = info.Pid;
        emit Activated(info);
    }
}

void TActiveWindowWatch::ReadEvents()
{
    bool changed = false;
    while (xcb_generic_event_t *e = xcb_poll_for_event(fConn->c)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t *>(e)->atom == fConn->active)
            changed = true;
        std::free(e);
    }
    if (changed)
        Poll();
}

QString ExecutableOfPid(int64_t Pid)
{
    if (Pid <= 0)
        return QString();
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(Pid)).symLinkTarget();
}

} // namespace bvx::x11
