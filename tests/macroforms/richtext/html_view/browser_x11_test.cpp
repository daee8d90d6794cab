// The offline browser of phrase HTML on the display: what it shows, what it
// gives back, that it stays off the net and runs no page scripts, and that
// design mode lets the user type into the document.
// The web server first: the X headers define names it uses.
#include <httplib.h>

#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "platform/webview/page_waiter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

// X last: its headers define names Qt uses.
#include "support/screen_grab.h"

using namespace bvx;

// Sanitizer builds: the web engine library frees some of its own objects
// with another size than it made them with. A browser drawn inside another
// widget leaves two small blocks of the graphics driver, loaded and unloaded
// at run time (no module left to name in a suppression), so this program
// goes without the leak check; the other checks stay on.
extern "C" const char *__asan_default_options()
{
    // The sanitizer's runtime looks this function up by its name while the process starts, hence
    // the C linkage. Options are separated by colons.
    return "new_delete_type_mismatch=0:detect_leaks=0";
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// The engine's set-up comes before the test program's application object.
const bool kPrepared = (PrepareWebEngine(), true);

// Waits by running an event loop instead of sleeping. The browser's replies, painting and input
// are handled in this thread, so a sleep would hold up the very work a test waits for.
void Pause(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A web server that counts what it is asked for.
struct Served {
    // The handler runs on the server's own threads while the test reads the count, which is why
    // the counter is atomic.
    httplib::Server server;
    std::thread thread;
    std::atomic<int> requests{0};
    int port = 0;
    Served()
    {
        // The pattern matches any path, so a GET request from the page is counted no matter which
        // of its links caused it.
        server.Get(".*", [this](const httplib::Request &, httplib::Response &res) {
            ++requests;
            res.set_content("x", "text/plain");
        });
        // The system picks a free port. Binding happens before the thread starts, so the port is
        // known when the constructor returns and a test can write it into its page.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Served()
    {
        // The order matters: stop makes listen_after_bind return, and join then waits for the
        // thread to end. Joining first would wait forever, and destroying a thread that is still
        // joinable ends the program.
        server.stop();
        thread.join();
    }
};

} // namespace

TEST(WebBrowserOnDisplay, ShowsTheTextAndGivesBackItsDocument)
{
    // The constant is initialised before main: the comma operator runs PrepareWebEngine for its
    // effect and then yields true.
    ASSERT_TRUE(kPrepared);
    // The pages differ in whether they bring a head of their own. One that does, in either letter
    // case, is left as it is; a fragment or a bare body gets the UTF-8 declaration, without which
    // its accented letters could be misread.
    struct Case {
        QString html;
        QString body;
        bool declared; // the UTF-8 declaration was added
    } cases[] = {
        {QString::fromUtf8("<p>caf\xC3\xA9 \xE2\x82\xAC <b>bold</b></p>"),
         QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC bold"), true},
        {QStringLiteral(
             "<html><head><title>t</title></head><body><div>own head</div></body></html>"),
         QStringLiteral("own head"), false},
        {QStringLiteral("<HTML><HEAD></HEAD><BODY>upper head</BODY></HTML>"),
         QStringLiteral("upper head"), false},
        {QStringLiteral("<body></body>"), QString(), true},
    };
    for (const Case &c : cases) {
        TWebBrowserEx b;
        b.resize(400, 200);
        b.show();
        EXPECT_EQ(b.LoadFromString(c.html, false), 0) << c.html.toStdString();
        QString body, doc;
        b.GetBodyText(body);
        EXPECT_EQ(body.trimmed(), c.body) << c.html.toStdString();
        b.GetDocumentHTML(doc);
        // A byte order mark used for loading must not come back as part of the document.
        EXPECT_FALSE(doc.startsWith(QChar(0xFEFF)));
        EXPECT_EQ(doc.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive), c.declared)
            << doc.toStdString();
    }
}

TEST(WebBrowserOnDisplay, StaysOffTheNetAndRunsNoPageScripts)
{
    // Declared before the browser, so it is destroyed after it and keeps counting for as long as
    // the page exists.
    Served web;
    ASSERT_GT(web.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(web.port);
    TWebBrowserEx b;
    b.resize(400, 200);
    b.show();
    // Each way out is tried once: a style sheet, a picture from the server, a local file, a frame,
    // and a script that rewrites the paragraph and then navigates away. One arg call fills in all
    // four %1.
    const QString html =
        QStringLiteral(
            "<html><head><link rel=stylesheet href=\"%1/s.css\"></head><body>"
            "<p id=p>as stored</p><img src=\"%1/p.png\"><img src=\"file:///etc/hostname\">"
            "<iframe src=\"%1/frame\"></iframe>"
            "<script>document.getElementById('p').textContent='changed by the page';"
            "location.href='%1/away';</script></body></html>")
            .arg(base);
    ASSERT_EQ(b.LoadFromString(html, false), 0);
    // A request would arrive some time after the load is reported, so the count is read after a
    // wait; read at once, zero would prove little.
    Pause(500);
    QString body;
    b.GetBodyText(body);
    EXPECT_EQ(body.trimmed(), u"as stored");
    EXPECT_EQ(web.requests.load(), 0);
    EXPECT_EQ(b.View()->url().toString(), u"about:blank") << "the page went nowhere";
}

TEST(WebBrowserOnDisplay, DesignModeTakesTypedText)
{
    // The same clicks and keys run with design mode on and off, so the second pass shows that the
    // typed text gets in because of the mode.
    for (const bool design : {true, false}) {
        TWebBrowserEx b;
        b.resize(400, 200);
        b.show();
        b.activateWindow();
        // Mouse and key input needs a window that is really on the display, so the test waits for
        // it to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        ASSERT_EQ(
            b.LoadFromString(QStringLiteral("<html><head></head><body><p>start</p></body></html>"),
                             design),
            0);
        // A click into the text, then keys.
        QWidget *target = b.View()->focusProxy() ? b.View()->focusProxy() : b.View();
        // The click gives the page the focus and sets the caret in the paragraph. The web engine
        // handles input in a child widget, the view's focus proxy, so events go there when it
        // exists.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
        Pause(300);
        QTest::keyClicks(target, QStringLiteral("XY"));
        QString body;
        // Typed keys reach the page asynchronously, so the body is read up to 50 times, 50 ms
        // apart. In design mode the loop ends once an X shows up, otherwise at the first look that
        // still finds "start".
        for (int i = 0; i < 50; ++i) {
            Pause(50);
            b.GetBodyText(body);
            if (body.contains(u'X') == design && body.contains(QLatin1String("start")))
                break;
        }
        EXPECT_EQ(body.contains(QLatin1String("XY")), design) << body.toStdString();
        // In design mode the caret may lie inside the word, and typing then splits it, so the word
        // has to be intact only with the mode off.
        EXPECT_TRUE(body.contains(QLatin1String("start")) || design) << body.toStdString();
        if (design) {
            // What the user sees, kept for a look.
            if (Display *d = XOpenDisplay(nullptr)) {
                const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
                // geometry leaves out the window frame, so the cut-out is widened by 10 pixels,
                // and by 30 at the top to take in the title bar. The picture is saved and not
                // compared with anything.
                test::GrabRootWindow(d)
                    .copy(b.geometry().adjusted(-10, -30, 10, 10))
                    .save(dir + QStringLiteral("/brevantix_html_design_mode.png"));
                XCloseDisplay(d);
            }
            QString doc;
            b.GetDocumentHTML(doc);
            EXPECT_TRUE(doc.contains(QLatin1String("XY"))) << doc.toStdString();
        }
    }
}

TEST(WebBrowserOnDisplay, AnEventObjectAnswersItsEventOnly)
{
    // An event object answers number 0 and refuses others with E_NOTIMPL, without calling the
    // handler. With no handler set, number 0 still succeeds and simply does nothing.
    struct Case {
        int dispId;
        bool withHandler;
        int result;
        int calls;
    } cases[] = {
        {0, true, TEventObject::S_OK, 1},
        {1, true, TEventObject::E_NOTIMPL, 0},
        {-1, true, TEventObject::E_NOTIMPL, 0},
        {0, false, TEventObject::S_OK, 0},
    };
    for (const Case &c : cases) {
        int calls = 0;
        // Both arms of the conditional need one type, so the lambda is wrapped in TOnEvent. The
        // empty TOnEvent stands for an object without a handler.
        TEventObject o(c.withHandler ? TEventObject::TOnEvent([&](const QVariantMap &) { ++calls; })
                                     : TEventObject::TOnEvent());
        EXPECT_EQ(o.Invoke(c.dispId, {}), c.result) << c.dispId;
        EXPECT_EQ(calls, c.calls) << c.dispId;
    }
}

namespace
{
// A red picture of 40 x 30 as a data: address.
QString RedPicture(const QColor &Color = Qt::red)
{
    // The colour is a parameter, so two pictures of the same size but with different contents can
    // be told apart in a document.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Color);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The picture travels inside the address itself, so the page can show it without a request.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Returns the widget that takes input for the page: the web engine's inner widget if the view has
// one as focus proxy, otherwise the view. It is looked up on each call, since the inner widget may
// change with a load.
QWidget *Target(TWebBrowserEx &B)
{
    return B.View()->focusProxy() ? B.View()->focusProxy() : B.View();
}

// Two clicks in quick succession, as a user gives them on the display
// (the test library keeps its clicks apart in time).
void DoubleClick(QWidget *W, const QPoint &At)
{
    // The tool works in screen coordinates, so the point is converted first. The call blocks until
    // the tool ends; if the tool cannot run, the test notices because no dblclick event arrives.
    const QPoint g = W->mapToGlobal(At);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
}

// Waits until Check holds (at most 3 s).
bool WaitFor(const std::function<bool()> &Check)
{
    // 60 rounds of 50 ms make the 3 seconds. The check comes before the pause, so a condition that
    // already holds costs no time, and once more after the last pause.
    for (int i = 0; i < 60; ++i) {
        if (Check())
            return true;
        Pause(50);
    }
    return Check();
}
} // namespace

TEST(WebBrowserOnDisplay, TheDocumentsMouseEventsReachTheProgramsHandlers)
{
    TWebBrowserEx b;
    b.resize(500, 300);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QList<QVariantMap> over, dbl;
    // The handlers are set before the document is loaded, and must be in force for the page that
    // comes afterwards.
    b.SetDocumentEvent(QStringLiteral("mouseover"),
                       new TEventObject([&](const QVariantMap &E) { over << E; }));
    b.SetDocumentEvent(QStringLiteral("dblclick"),
                       new TEventObject([&](const QVariantMap &E) { dbl << E; }));
    const QString pic = RedPicture();
    // Without margins and with paragraphs 40 pixels high, the rows cover 0 to 40, 40 to 80 and 80
    // to 120. The heights 8, 55 and 100 used below fall into the link, the picture and the plain
    // words.
    ASSERT_EQ(b.LoadFromString(
                  QStringLiteral("<html><head><style>body{margin:0} p{margin:0;height:40px}"
                                 "</style></head><body>"
                                 "<p><a href=\"https://example.org/x\">a link</a></p>"
                                 "<p><img id=i src=\"%1\"></p><p>plain words</p></body></html>")
                      .arg(pic),
                  true),
              0);
    struct Case {
        QPoint at;
        QString tag, href, src;
    } cases[] = {
        {{10, 8}, QStringLiteral("a"), QStringLiteral("https://example.org/x"), QString()},
        {{20, 55}, QStringLiteral("img"), QString(), pic},
        {{20, 100}, QStringLiteral("p"), QString(), QString()},
    };
    // The pointer is first parked below the last paragraph, so that the move onto the link is a
    // real entry and raises a mouseover.
    QTest::mouseMove(Target(b), QPoint(400, 250));
    Pause(200);
    for (const Case &c : cases) {
        // Events from the previous position are dropped, so the wait below is satisfied by a new
        // one.
        over.clear();
        QTest::mouseMove(Target(b), c.at);
        ASSERT_TRUE(WaitFor([&] { return !over.isEmpty(); })) << c.tag.toStdString();
        const QVariantMap e = over.last();
        EXPECT_EQ(e.value(QStringLiteral("tag")).toString(), c.tag);
        EXPECT_EQ(e.value(QStringLiteral("href")).toString(), c.href);
        EXPECT_EQ(e.value(QStringLiteral("src")).toString(), c.src);
        // Two pixels of tolerance allow for rounding on the way between the widget and the page.
        EXPECT_NEAR(e.value(QStringLiteral("x")).toInt(), c.at.x(), 2);
        EXPECT_NEAR(e.value(QStringLiteral("y")).toInt(), c.at.y(), 2);
    }
    // A double click on the picture is told and selects it: a new picture
    // takes its place.
    DoubleClick(Target(b), QPoint(20, 55));
    ASSERT_TRUE(WaitFor([&] { return !dbl.isEmpty(); }));
    EXPECT_EQ(dbl.last().value(QStringLiteral("tag")).toString(), u"img");
    const QString blue = RedPicture(Qt::blue);
    // The command replaces the selection, so it relies on the double click having selected the old
    // picture. Otherwise the red one would still be in the document below.
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("InsertImage"), blue));
    QString doc;
    b.GetDocumentHTML(doc);
    EXPECT_TRUE(doc.contains(blue.left(200)));
    // Both addresses begin with the same 22 characters, data:image/png;base64, and the comma, so
    // the sample starts at 30. It is 100 long to reach past the opening PNG bytes, which pictures
    // of equal size share.
    EXPECT_FALSE(doc.contains(pic.mid(30, 100)));
    EXPECT_TRUE(doc.contains(QLatin1String("plain words")));
}

TEST(WebBrowserOnDisplay, EditingCommandsChangeTheDocument)
{
    TWebBrowserEx b;
    b.resize(500, 200);
    // Commands need a loaded document; before that they report false and have no effect to wait
    // for.
    EXPECT_FALSE(b.ExecCommand(QStringLiteral("SelectAll"))) << "no document yet";
    b.show();
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    ASSERT_EQ(
        b.LoadFromString(
            QStringLiteral("<html><head></head><body><p>soup and bread</p></body></html>"), true),
        0);
    QTest::mouseClick(Target(b), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Pause(200);
    // Emptied first, so that the text found later must come from the Copy command.
    QGuiApplication::clipboard()->clear();
    const auto body = [&] {
        QString t;
        b.GetBodyText(t);
        return t.trimmed();
    };
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("SelectAll")));
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("Copy")));
    // The engine hands the copied text to the clipboard some time after the command returns, so
    // the result is waited for. The same goes for the changes to the body below.
    EXPECT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->text() == u"soup and bread"; }))
        << QGuiApplication::clipboard()->text().toStdString();
    // Cut relies on the selection that SelectAll made and Copy left in place. It empties the body
    // and leaves the text on the clipboard for the two pastes.
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("Cut")));
    EXPECT_TRUE(WaitFor([&] { return body().isEmpty(); })) << body().toStdString();
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("Paste")));
    EXPECT_TRUE(WaitFor([&] { return body() == u"soup and bread"; })) << body().toStdString();
    // The first paste leaves the caret behind its text, so the second one adds to it: the phrase
    // stands twice, with no blank between.
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("Paste")));
    EXPECT_TRUE(WaitFor([&] { return body() == u"soup and breadsoup and bread"; }))
        << body().toStdString();
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("SelectAll")));
    Pause(100);
    EXPECT_TRUE(b.ExecCommand(QStringLiteral("Delete")));
    EXPECT_TRUE(WaitFor([&] { return body().isEmpty(); })) << body().toStdString();
    // A name outside the commands the view offers is refused with false, even though a document is
    // loaded and can be edited.
    EXPECT_FALSE(b.ExecCommand(QStringLiteral("Bold"))) << "not a command of the view";
}
