// The offline browser of phrase HTML on the display: what it shows, what it
// gives back, that it stays off the net and runs no page scripts, and that
// design mode lets the user type into the document.
// The web server first: the X headers define names it uses.
#include <httplib.h>

#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "platform/webview/page_waiter.h"

#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <atomic>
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

void Pause(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A web server that counts what it is asked for.
struct Served {
    httplib::Server server;
    std::thread thread;
    std::atomic<int> requests{0};
    int port = 0;
    Served()
    {
        server.Get(".*", [this](const httplib::Request &, httplib::Response &res) {
            ++requests;
            res.set_content("x", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Served()
    {
        server.stop();
        thread.join();
    }
};

} // namespace

TEST(WebBrowserOnDisplay, ShowsTheTextAndGivesBackItsDocument)
{
    ASSERT_TRUE(kPrepared);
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
        EXPECT_FALSE(doc.startsWith(QChar(0xFEFF)));
        EXPECT_EQ(doc.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive), c.declared)
            << doc.toStdString();
    }
}

TEST(WebBrowserOnDisplay, StaysOffTheNetAndRunsNoPageScripts)
{
    Served web;
    ASSERT_GT(web.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(web.port);
    TWebBrowserEx b;
    b.resize(400, 200);
    b.show();
    const QString html =
        QStringLiteral(
            "<html><head><link rel=stylesheet href=\"%1/s.css\"></head><body>"
            "<p id=p>as stored</p><img src=\"%1/p.png\"><img src=\"file:///etc/hostname\">"
            "<iframe src=\"%1/frame\"></iframe>"
            "<script>document.getElementById('p').textContent='changed by the page';"
            "location.href='%1/away';</script></body></html>")
            .arg(base);
    ASSERT_EQ(b.LoadFromString(html, false), 0);
    Pause(500);
    QString body;
    b.GetBodyText(body);
    EXPECT_EQ(body.trimmed(), u"as stored");
    EXPECT_EQ(web.requests.load(), 0);
    EXPECT_EQ(b.View()->url().toString(), u"about:blank") << "the page went nowhere";
}

TEST(WebBrowserOnDisplay, DesignModeTakesTypedText)
{
    for (const bool design : {true, false}) {
        TWebBrowserEx b;
        b.resize(400, 200);
        b.show();
        b.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        ASSERT_EQ(
            b.LoadFromString(QStringLiteral("<html><head></head><body><p>start</p></body></html>"),
                             design),
            0);
        // A click into the text, then keys.
        QWidget *target = b.View()->focusProxy() ? b.View()->focusProxy() : b.View();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
        Pause(300);
        QTest::keyClicks(target, QStringLiteral("XY"));
        QString body;
        for (int i = 0; i < 50; ++i) {
            Pause(50);
            b.GetBodyText(body);
            if (body.contains(u'X') == design && body.contains(QLatin1String("start")))
                break;
        }
        EXPECT_EQ(body.contains(QLatin1String("XY")), design) << body.toStdString();
        EXPECT_TRUE(body.contains(QLatin1String("start")) || design) << body.toStdString();
        if (design) {
            // What the user sees, kept for a look.
            if (Display *d = XOpenDisplay(nullptr)) {
                const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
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
