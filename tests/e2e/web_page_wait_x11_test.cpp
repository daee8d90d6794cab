// Phrases that wait for a web page, typed into another application with the
// real program running: the page shows in the program's browser window, and
// the rest of the phrase comes once the page has loaded; a page that never
// completes stops the phrase with the wait's message.
// The web server first: the X headers define names it uses.
#include <httplib.h>

#include "e2e_program_suite.h"
#include "platform/x11/window_info.h"
#include "support/screen_grab.h"

#include <QThread>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A small web server on its own thread with two pages. Each page's HTML is answered at once and
// names a picture, and the picture's route decides when the page is complete: after two seconds
// for /slow, not within the phrase's timeout for /never.
struct TPages {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Both flags are atomic because the handlers run on the server's threads while the test's
    // thread reads or writes the same flags.
    std::atomic<bool> pictureSent{false};
    std::atomic<bool> stopping{false};
    TPages()
    {
        server.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(
                "<html><head><title>Order form</title></head><body style=\"background:#fff\">"
                "<h1>Order form</h1><p>The picture of this page comes after two seconds.</p>"
                "<img src=\"/picture\" width=\"48\" height=\"48\"></body></html>",
                "text/html; charset=utf-8");
        });
        server.Get("/picture", [this](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            static const unsigned char gif[] = {
                0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                0x00, 0x00, 0x20, 0x60, 0xc0, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
            // Set after the delay but before the answer leaves the handler. A page that has really
            // received its picture can therefore not be seen with the flag still false.
            pictureSent = true;
            res.set_content(reinterpret_cast<const char *>(gif), sizeof gif, "image/gif");
        });
        server.Get("/never", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><title>Never done</title></head><body><h1>Never done</h1>"
                            "<img src=\"/hang\"></body></html>",
                            "text/html; charset=utf-8");
        });
        server.Get("/hang", [this](const httplib::Request &, httplib::Response &res) {
            // Holds the request for up to 600 times 50 ms, that is 30 seconds, well beyond the
            // 3000 ms the phrase waits. Looking at the flag in each round lets the destructor end
            // it early.
            for (int i = 0; i < 600 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            res.status = 404;
        });
        // The port is bound here, before the thread starts, so it is known when Url builds the
        // addresses for the phrase file. The system picks a free one, which avoids a clash with
        // other servers.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The constructor returns only once the server is running, so its user needs no wait of
        // its own before the first request.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TPages()
    {
        // The order matters: the flag releases a handler still held in /hang, stop ends the
        // listening, and join waits for the thread. Without the flag the join could last until the
        // 30 seconds are over. Without the join, destroying a running std::thread would end the
        // process.
        stopping = true;
        server.stop();
        thread.join();
    }
    QString Url(const char *Path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(Path);
    }
};

// Compares only the beginning of the title, so a window that shows more text after the page's
// title is found too. The result is 0 when no viewable window fits, which the callers use as "not
// yet" in their waits.
x11::TWindowId ViewableWindowTitled(const QString &Start)
{
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowIsViewable(w) && x11::WindowTitle(w).startsWith(Start))
            return w;
    return 0;
}

void Screenshot(const QString &Name)
{
    // Uses a display connection of its own for the one picture. If none can be opened the picture
    // is left out and the test goes on.
    if (Display *d = XOpenDisplay(nullptr)) {
        GrabRootWindow(d).save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                               u'/' + Name);
        XCloseDisplay(d);
    }
}

class WebPageWaitOnDisplay : public TProgramSuite<WebPageWaitOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        // The pages come first because the phrases written below contain the server's port, which
        // is known only when it runs.
        fPages = std::make_unique<TPages>();
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("web.qzp")),
            {{QStringLiteral("wpl"),
              QStringLiteral("{#url %1 -wait -timeout 30000}loaded").arg(fPages->Url("/slow"))},
             {QStringLiteral("wpn"),
              QStringLiteral("{#waitfor -webpageloaded %1 -timeout 3000}after")
                  .arg(fPages->Url("/never"))}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"),
                     {QStringLiteral("Phrase files loaded: 1 files, 2 autotexts"),
                      QStringLiteral("Main window ready")});
    }
    static void TearDownTestSuite()
    {
        // The page server outlives the base class's teardown, so a page still open has its server
        // until then.
        TProgramSuite::TearDownTestSuite();
        fPages.reset();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    std::string Log() const { return fSession->LogText().right(4000).toStdString(); }
    static inline std::unique_ptr<TPages> fPages;
};

} // namespace

TEST_F(WebPageWaitOnDisplay, TheRestOfThePhraseComesOnceThePageHasLoaded)
{
    // The pages are shared by the whole suite, so the flag is reset in case the picture was
    // already fetched earlier.
    fPages->pictureSent = false;
    ASSERT_TRUE(TypeSeen(QStringLiteral("wpl ")));
    // The page shows in the program's window while it loads.
    ASSERT_TRUE(fTarget->Wait(
        [] { return ViewableWindowTitled(QStringLiteral("Order form")) != 0; }, 30000))
        << Log();
    // The exact line matters: "loaded" is the rest of the phrase, the blank is the typed one, and
    // nothing of the abbreviation may be left.
    EXPECT_TRUE(fTarget->Wait([&] { return fTarget->Line() == u"loaded "_qs; }, 30000))
        << fTarget->Line().toStdString() << "\n"
        << Log();
    // Not before the page's last part had come.
    EXPECT_TRUE(fPages->pictureSent);
    EXPECT_TRUE(
        fSession->LogText().contains(QStringLiteral("Web page loaded: ") + fPages->Url("/slow")))
        << Log();
    QThread::msleep(300);
    Screenshot(QStringLiteral("brevantix_web_page_loaded.png"));
}

TEST_F(WebPageWaitOnDisplay, APageThatNeverCompletesStopsThePhrase)
{
    // The message window is found by exclusion, not by its title, so the windows already on the
    // display are noted before the phrase is typed.
    QList<x11::TWindowId> before;
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowIsViewable(w))
            before << w;
    ASSERT_TRUE(TypeSeen(QStringLiteral("wpn ")));
    // The phrase gives up after 3000 ms; the 30000 ms here are only the limit for the log line to
    // appear.
    ASSERT_TRUE(
        fSession->WaitLog(QStringLiteral("Web page not loaded: ") + fPages->Url("/never"), 30000))
        << Log();
    // The page shows as far as it came.
    x11::TWindowId page = 0;
    // The page's window is also new since the list was taken. It has to be known before the search
    // for the message, which would otherwise pick it up.
    ASSERT_TRUE(fTarget->Wait([&] {
        return (page = ViewableWindowTitled(QStringLiteral("Never done"))) != 0;
    })) << Log();
    // The wait's message tells why; the rest of the phrase does not come.
    x11::TWindowId box = 0;
    ASSERT_TRUE(fTarget->Wait([&] {
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowIsViewable(w) && !before.contains(w) && w != page)
                box = w;
        return box != 0;
    })) << Log();
    QThread::msleep(300);
    Screenshot(QStringLiteral("brevantix_web_page_never.png"));
    // The message must have the focus before Return is sent, or the key would go to another
    // window. The pauses before and after give the windows time to settle.
    fKeys.FocusWindow(box);
    QThread::msleep(300);
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(fTarget->Wait([&] { return x11::WindowIsViewable(box) == false; }))
        << x11::WindowTitle(box).toStdString() << " " << x11::WindowTitle(page).toStdString()
        << "\n"
        << Log();
    // Read only after the message is gone, so the phrase has had its chance to go on. The
    // abbreviation has been removed, and neither "after" nor the typed blank was written.
    EXPECT_EQ(fTarget->Line().toStdString(), "");
}
