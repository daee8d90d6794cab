/*
 * Opens a short-lived connection, asks the server for the root window's property and cuts its
 * third field at the commas. The connection is closed on both ways out, and a failure at any step
 * leaves the list empty.
 */
#include "platform/x11/keyboard_layouts.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace bvx::x11
{

QStringList ServerKeyboardLayouts()
{
    QStringList out;
    int screenNo = 0;
    xcb_connection_t *conn = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return out;
    }
    // xcb_connect gives the screen as a number, so the iterator steps that many times to reach its
    // root.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNo && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data ? it.data->root : 0;
    static const char kName[] = "_XKB_RULES_NAMES";
    // The 1 asks for the atom without creating it; a server that has no such name answers
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, uint16_t(std::strlen(kName)), kName), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE && root) {
        xcb_get_property_reply_t *prop = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (prop) {
            const int len = xcb_get_property_value_length(prop);
            const char *data = static_cast<const char *>(xcb_get_property_value(prop));
            // rules, model, layouts, variants, options: NUL-separated
            const QList<QByteArray> fields = QByteArray(data, len).split('\0');
            // Empty fields are kept by split, so the index holds: "evdev\0pc105\0us,de\0\0" gives
            // us and de.
            if (fields.size() >= 3)
                for (const QByteArray &l : fields[2].split(','))
                    if (!l.trimmed().isEmpty())
                        out << QString::fromLatin1(l.trimmed());
            std::free(prop);
        }
    }
    std::free(atom);
    xcb_disconnect(conn);
    return out;
}

} // namespace bvx::x11
