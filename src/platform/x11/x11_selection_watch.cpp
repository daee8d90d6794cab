#include "platform/x11/x11_selection_watch.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QMimeData>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace bvx::x11 {

namespace {

xcb_atom_t InternAtom(xcb_connection_t *conn, const char *name)
{
    auto cookie = xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(conn, cookie, nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    free(r);
    return atom;
}

// Whether the program's own clipboard content has data for the target atom
// Name (as Qt serves it): a request for anything else (a toolkit's private
// format, a list of targets) is refused and the paste is not over.
bool OwnDataServes(const QByteArray &Name)
{
    QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *m = cb && cb->ownsClipboard() ? cb->mimeData(QClipboard::Clipboard) : nullptr;
    if (!m)
        return false;
    if (Name == "UTF8_STRING" || Name == "STRING" || Name == "TEXT" || Name == "COMPOUND_TEXT" ||
        Name.startsWith("text/plain"))
        return m->hasText();
    if (Name.startsWith("image/") && m->hasImage())
        return true;
    return m->formats().contains(QString::fromLatin1(Name));
}

class TSelectionFilter : public QAbstractNativeEventFilter {
public:
    explicit TSelectionFilter(xcb_connection_t *conn)
        : fConn(conn), fClipboard(InternAtom(conn, "CLIPBOARD")), fTargets(InternAtom(conn, "TARGETS")),
          fTimestamp(InternAtom(conn, "TIMESTAMP")), fMultiple(InternAtom(conn, "MULTIPLE"))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *ev = static_cast<const xcb_generic_event_t *>(message);
        if ((ev->response_type & ~0x80) != XCB_SELECTION_REQUEST)
            return false;
        const auto *req = reinterpret_cast<const xcb_selection_request_event_t *>(ev);
        if (req->selection == fClipboard && req->target != fTargets &&
            req->target != fTimestamp && req->target != fMultiple &&
            OwnDataServes(AtomName(req->target)))
            ++Count;
        return false; // Qt answers it
    }

    // Whether the server has a window of this connection as the owner of CLIPBOARD.
    bool Owned() const
    {
        auto cookie = xcb_get_selection_owner(fConn, fClipboard);
        xcb_get_selection_owner_reply_t *r = xcb_get_selection_owner_reply(fConn, cookie, nullptr);
        const xcb_window_t owner = r ? r->owner : XCB_NONE;
        free(r);
        const xcb_setup_t *setup = xcb_get_setup(fConn);
        return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
    }

    // A round trip: what Qt sent on this connection so far (the answer to a
    // request) has been handled by the server once it returns.
    void Sync() const
    {
        free(xcb_get_input_focus_reply(fConn, xcb_get_input_focus(fConn), nullptr));
    }

    uint64_t Count = 0;

private:
    QByteArray AtomName(xcb_atom_t Atom)
    {
        auto it = fNames.find(Atom);
        if (it != fNames.end())
            return it->second;
        QByteArray name;
        if (xcb_get_atom_name_reply_t *r =
                xcb_get_atom_name_reply(fConn, xcb_get_atom_name(fConn, Atom), nullptr)) {
            name = QByteArray(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
            free(r);
        }
        fNames.emplace(Atom, name);
        return name;
    }

    xcb_connection_t *fConn;
    xcb_atom_t fClipboard, fTargets, fTimestamp, fMultiple;
    std::map<xcb_atom_t, QByteArray> fNames;
};

TSelectionFilter *Filter()
{
    static TSelectionFilter *filter = [] () -> TSelectionFilter * {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!app)
            return nullptr;
        auto *native = app->nativeInterface<QNativeInterface::QX11Application>();
        if (!native || !native->connection())
            return nullptr;
        auto *f = new TSelectionFilter(native->connection());
        app->installNativeEventFilter(f);
        return f;
    }();
    return filter;
}

} // namespace

uint64_t ClipboardFetchCount()
{
    TSelectionFilter *f = Filter();
    return f ? f->Count : 0;
}

bool WaitForClipboardFetch(uint64_t Since, int TimeoutMs)
{
    TSelectionFilter *f = Filter();
    if (!f)
        return false;
    QDeadlineTimer deadline(TimeoutMs);
    while (f->Count <= Since) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (f->Count <= Since)
            QThread::msleep(1);
    }
    // Qt answered the request in the same pass; the answer reaches the target
    // before any key the program sends after this (on another connection).
    f->Sync();
    return true;
}

void ServeClipboardRequests()
{
    TSelectionFilter *f = Filter();
    if (!f)
        return;
    // A request the display server passed on before the round trip's reply
    // is with Qt's event reader once it returns; a few passes dispatch it.
    f->Sync();
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    f->Sync();
}

bool WaitForClipboardOwned(int TimeoutMs)
{
    TSelectionFilter *f = Filter();
    if (!f)
        return false;
    QDeadlineTimer deadline(TimeoutMs);
    while (!f->Owned()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace bvx::x11
