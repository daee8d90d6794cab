// A small target application for the display tests: one window with a line
// edit and a plain-text edit. It writes what it receives on stdout and takes
// commands on stdin, one line each.
//
// Out: "READY <window id>", then "LINE <base64 UTF-8>" / "PLAIN <base64 UTF-8>"
//      after each change of that field's text (with --lengths only
//      "LINELEN <n>" / "PLAINLEN <n>"), "CLIP" once it owns the clipboard;
//      with --rich a third, formatted field reports "RICH <base64 HTML>";
//      "KEY <Qt key>" for each press of Escape that reaches a field.
// In:  "focus line|plain|rich", "refocus" (the line loses the focus and takes
//      it again: a focus change that accessibility reports also where the
//      window's deactivation went unnoticed, as without a window manager), "clear", "get" (both texts), "setclip <base64 text>
//      <base64 html>", "select" (all of the line), "quit".
// "--slow-keys MS": every key event waits MS ms before the window handles it,
// as on a machine so loaded that the target falls seconds behind the keys.
// "--unlisted-ping": the window answers pings without naming them among its
// protocols (as some toolkits do).
// "--password": the line edit is a password field (its reports unchanged).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libfontconfig\nleak:libX11\nleak:libxcb\nleak:libglib\n"
           "leak:libQt6Gui\nleak:libQt6DBus\nleak:libQt6XcbQpa\nleak:libEGL\nleak:libGLX\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

namespace
{

void Say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray B64(const QString &text)
{
    return text.toUtf8().toBase64();
}

// Keys that change no text are told as they reach a field.
class TKeyReport : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            Say("KEY " + QByteArray::number(static_cast<QKeyEvent *>(event)->key()));
        return QObject::eventFilter(watched, event);
    }
};

// Holds up each key event before Qt reads it.
class TSlowKeys : public QAbstractNativeEventFilter
{
public:
    explicit TSlowKeys(int ms) : fDelay(ms) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const uint8_t kind = static_cast<xcb_generic_event_t *>(message)->response_type & 0x7F;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
            std::this_thread::sleep_for(fDelay);
        return false;
    }

private:
    std::chrono::milliseconds fDelay;
};

// Leaves the ping out of the window's protocols (Qt answers pings either way).
void UnlistPing(WId window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS"), ping = atom("_NET_WM_PING");
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window), protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!r)
        return;
    const auto *list = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
    std::vector<xcb_atom_t> kept;
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
        if (list[i] != ping)
            kept.push_back(list[i]);
    free(r);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), protocols, XCB_ATOM_ATOM,
                        32, uint32_t(kept.size()), kept.data());
    xcb_flush(c);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // "--title T" names the window (tests that tell two targets apart).
    const qsizetype titleAt = app.arguments().indexOf(QStringLiteral("--title"));
    window.setWindowTitle(titleAt > 0 ? app.arguments().value(titleAt + 1)
                                      : QStringLiteral("Text target"));
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit;
    if (app.arguments().contains(QStringLiteral("--password")))
        line->setEchoMode(QLineEdit::Password);
    auto *plain = new QPlainTextEdit;
    layout->addWidget(line);
    layout->addWidget(plain);
    // A formatted field takes pasted HTML as formatted text.
    QTextEdit *rich = nullptr;
    if (app.arguments().contains(QStringLiteral("--rich"))) {
        rich = new QTextEdit;
        rich->setAcceptRichText(true);
        layout->addWidget(rich);
        QObject::connect(rich, &QTextEdit::textChanged,
                         [rich] { Say("RICH " + B64(rich->toHtml())); });
    }
    const bool lengths = app.arguments().contains(QStringLiteral("--lengths"));
    QObject::connect(line, &QLineEdit::textChanged, [lengths](const QString &t) {
        Say(lengths ? "LINELEN " + QByteArray::number(t.size()) : "LINE " + B64(t));
    });
    QObject::connect(plain, &QPlainTextEdit::textChanged, [lengths, plain] {
        const QString t = plain->toPlainText();
        Say(lengths ? "PLAINLEN " + QByteArray::number(t.size()) : "PLAIN " + B64(t));
    });
    TKeyReport keys;
    for (QWidget *field : {static_cast<QWidget *>(line), static_cast<QWidget *>(plain),
                           static_cast<QWidget *>(rich)})
        if (field)
            field->installEventFilter(&keys);
    const qsizetype slowAt = app.arguments().indexOf(QStringLiteral("--slow-keys"));
    TSlowKeys slow(slowAt > 0 ? app.arguments().value(slowAt + 1).toInt() : 0);
    if (slowAt > 0)
        app.installNativeEventFilter(&slow);
    window.resize(500, 300);
    window.move(20, 20);
    window.show();
    window.activateWindow();
    line->setFocus();
    if (app.arguments().contains(QStringLiteral("--unlisted-ping")))
        UnlistPing(window.winId());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, int(n));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            const QByteArray cmd = words.value(0);
            if (cmd == "focus") {
                window.activateWindow();
                QWidget *field = line;
                if (words.value(1) == "plain")
                    field = plain;
                else if (words.value(1) == "rich" && rich)
                    field = rich;
                field->setFocus();
                Say("FOCUSED");
            } else if (cmd == "refocus") {
                window.activateWindow();
                line->clearFocus();
                line->setFocus();
                Say("FOCUSED");
            } else if (cmd == "clear") {
                line->clear();
                plain->clear();
                if (rich)
                    rich->clear();
                Say("CLEARED");
            } else if (cmd == "get") {
                Say("LINE " + B64(line->text()));
                Say("PLAIN " + B64(plain->toPlainText()));
                Say("GOT");
            } else if (cmd == "setclip") {
                auto *mime = new QMimeData;
                mime->setText(QString::fromUtf8(QByteArray::fromBase64(words.value(1))));
                mime->setHtml(QString::fromUtf8(QByteArray::fromBase64(words.value(2))));
                QGuiApplication::clipboard()->setMimeData(mime);
                Say("CLIP");
            } else if (cmd == "select") {
                line->selectAll();
                Say("SELECTED");
            } else if (cmd == "quit") {
                app.quit();
            }
        }
    });
    Say("READY " + QByteArray::number(qulonglong(window.winId())));
    return app.exec();
}
