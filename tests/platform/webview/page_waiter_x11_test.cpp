// The program's browser window on the display, with pages from a local web
// server: one whose picture comes after two seconds, one that never
// finishes, addresses that are not web pages, and a wait that is called off.
// The web server first: the X headers define names it uses.
#include <httplib.h>

#include "platform/webview/page_waiter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/screen_grab.h"

#include <X11/Xlib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace bvx;

// Sanitizer builds: the web engine library frees some of its own objects
// with another size than it made them with, and keeps others for the life
// of the process; the other checks stay on.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_options()
{
    return "suppressions=" BVX_WEBVIEW_LSAN;
}

namespace
{

// The engine's set-up comes before the test program's application object.
const bool kPrepared = (PrepareWebEngine(), true);

struct Served {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> pictureSent{false};
    std::atomic<bool> stopping{false};
    Served()
    {
        server.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(
                "<html><head><title>Slow page</title></head><body style=\"background:#fff\">"
                "<h1>Slow page</h1><p>Its picture comes after two seconds.</p>"
                "<img src=\"/picture\" width=\"64\" height=\"64\"></body></html>",
                "text/html; charset=utf-8");
        });
        server.Get("/picture", [this](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            // A 1x1 grey GIF.
            static const unsigned char gif[] = {
                0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                0x00, 0x00, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
            res.set_content(reinterpret_cast<const char *>(gif), sizeof gif, "image/gif");
            pictureSent = true;
        });
        server.Get("/never", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><title>Never page</title></head><body><h1>Never page</h1>"
                            "<img src=\"/hang\"></body></html>",
                            "text/html; charset=utf-8");
        });
        // Sends nothing until the test ends (at most 30 s).
        server.Get("/hang", [this](const httplib::Request &, httplib::Response &res) {
            for (int i = 0; i < 600 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            res.status = 404;
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Served()
    {
        stopping = true;
        server.stop();
        thread.join();
    }
    QString Url(const char *Path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(Path);
    }
};

class PageWaiterOnDisplay : public ::testing::Test
{
protected:
    // What the engine's start leaves on this thread is the engine's.
    static void SetUpTestSuite() { LeakCheck(false); }
    static void TearDownTestSuite()
    {
        TWebPageWaiter::CloseWindow();
        LeakCheck(true);
    }
    static void LeakCheck(bool On)
    {
#if defined(__SANITIZE_ADDRESS__)
        On ? __lsan_enable() : __lsan_disable();
#else
        (void)On;
#endif
    }
    Served fServer;
};

} // namespace

TEST_F(PageWaiterOnDisplay, OnlyWebPagesAreShown)
{
    ASSERT_TRUE(kPrepared);
    TWebPageWaiter waiter;
    for (const char *address :
         {"file:///etc/passwd", "mailto:a@example.org", "javascript:alert(1)", "", "http://"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(waiter.WaitFor(QString::fromUtf8(address), 1000));
    }
    // None of them opened the window.
    EXPECT_EQ(TWebPageWaiter::Window(), nullptr);
}

TEST_F(PageWaiterOnDisplay, APageThatLoadsInTwoSecondsIsReportedAfterItsSettleTime)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenURLAndWait(fServer.Url("/slow"), 20000));
    // The wait ended after the page's last part, and after the settle time.
    EXPECT_TRUE(fServer.pictureSent);
    EXPECT_GE(clock.elapsed(), 3000);
    QWidget *w = TWebPageWaiter::Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Slow page")))
        << w->windowTitle().toStdString();
    if (Display *d = XOpenDisplay(nullptr)) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp"));
        test::GrabRootWindow(d).save(dir + QStringLiteral("/brevantix_page_waiter.png"));
        XCloseDisplay(d);
    }
}

TEST_F(PageWaiterOnDisplay, APageThatNeverCompletesFailsAtItsTimeoutInTheSameWindow)
{
    ASSERT_TRUE(TWebPageWaiter().WaitFor(fServer.Url("/slow"), 20000));
    QWidget *first = TWebPageWaiter::Window();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(OpenURLAndWait(fServer.Url("/never"), 3000));
    EXPECT_GE(clock.elapsed(), 3000);
    // The navigation happened in the window of the earlier wait.
    EXPECT_EQ(TWebPageWaiter::Window(), first);
}

TEST_F(PageWaiterOnDisplay, AWaitCalledOffEndsWithoutThePage)
{
    int pauses = 0;
    TPageWaitPorts ports;
    ports.Pause = [&](int SliceMs) {
        ++pauses;
        QEventLoop loop;
        QTimer::singleShot(SliceMs, &loop, &QEventLoop::quit);
        loop.exec();
    };
    ports.Stop = [&] { return pauses >= 10; };
    EXPECT_FALSE(OpenURLAndWait(fServer.Url("/never"), 0, ports));
    EXPECT_EQ(pauses, 10);
}
