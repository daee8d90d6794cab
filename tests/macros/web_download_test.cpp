// Downloads of the macros from local web servers: GET and POST forms, the
// document kind and charset of the reply, the body limit, winding down, the
// program's proxy, and a server whose certificate nobody vouches for.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "foundation/http_options.h"
#include "integrations/recording_proxy.h"
#include "macros/macro_state.h"
#include "macros/web_download.h"
#include "phrasefiles/file_hooks.h"
#include "qstring_print.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

using namespace bvx;

namespace
{

struct Served {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string lastBody, lastPath, lastType, lastAgent;
    Served()
    {
        server.Get("/page", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<p>\xc3\xa4</p>", "text/html; charset=utf-8");
        });
        server.Get("/latin", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("\xe4", "text/plain; charset=ISO-8859-1");
        });
        server.Get("/json", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{}", "application/json");
        });
        server.Get("/big", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(300000, 'x'), "text/plain");
        });
        server.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write("x", 1);
            });
        });
        server.Post("/f", [this](const httplib::Request &req, httplib::Response &res) {
            lastBody = req.body;
            lastPath = req.path;
            lastType = req.get_header_value("Content-Type");
            lastAgent = req.get_header_value("User-Agent");
            res.set_content("posted", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Served()
    {
        server.stop();
        thread.join();
    }
    QString Url(const char *Path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(Path); }
};

} // namespace

TEST(MacroDownload, FormsKindsAndCharsets)
{
    Served s;
    FileServices().UserAgent = QStringLiteral("BrevantixTest/1");
    // A POST to an address ending in "?" posts an empty form to the address.
    EXPECT_EQ(DownloadText(s.Url("/f?"), true), u"posted"_qs);
    EXPECT_EQ(s.lastPath, "/f");
    EXPECT_EQ(s.lastBody, "");
    EXPECT_EQ(s.lastType, "application/x-www-form-urlencoded");
    EXPECT_EQ(s.lastAgent, "BrevantixTest/1");
    // Lines of the form are joined by "&" as they stand.
    DownloadText(s.Url("/f?a=1\r\nb=x%20y\nc"), true);
    EXPECT_EQ(s.lastBody, "a=1&b=x%20y&c");
    FileServices().UserAgent.clear();

    struct Case {
        const char *path;
        QString ext, text;
    } cases[] = {
        {"/page", u".html"_qs, u"<p>\u00e4</p>"_qs},
        {"/latin", QString(), u"\u00e4"_qs},
        {"/json", QString(), u"{}"_qs},
    };
    for (const Case &c : cases) {
        QByteArray page;
        TDownloadThread t(s.Url(c.path), &page, false);
        t.WaitFor();
        EXPECT_EQ(t.ContentExt(), c.ext) << c.path;
        EXPECT_TRUE(t.Error().isEmpty()) << c.path;
        EXPECT_EQ(DownloadText(s.Url(c.path), false), c.text) << c.path;
    }
    EXPECT_EQ(ContentTypeExt("text/xml; charset=utf-8"), u".xml"_qs);
    EXPECT_EQ(ContentTypeExt("image/x-ms-bmp"), u".bmp"_qs);
}

TEST(MacroDownload, BodyLimitAndWindingDown)
{
    Served s;
    QByteArray page;
    {
        TDownloadThread t(s.Url("/big"), &page, false, 1000);
        t.WaitFor();
        EXPECT_TRUE(t.Error().isEmpty());
    }
    EXPECT_EQ(page.size(), 1000);
    // The slow body never ends by itself: winding down the tasks ends it.
    QTimer::singleShot(300, [] { MacroState().MacroTasksClosing = true; });
    const QString partial = DownloadText(s.Url("/slow"), false);
    MacroState().MacroTasksClosing = false;
    EXPECT_LT(partial.size(), 200);
}

// Each download takes the proxy in force when it starts, not one copied at
// the last settings load: set, switched off, set again.
TEST(MacroDownload, GoesThroughTheProxyInForce)
{
    Served s;
    test::TRecordingProxy proxy(test::TRecordingProxy::TMode::Serve, "via proxy");
    const TProxySettings configured{u"127.0.0.1"_qs, proxy.Port(), QString(), QString()};
    SetProxyState(pmConfigured, configured);
    EXPECT_EQ(DownloadText(s.Url("/json"), false), u"via proxy"_qs);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].Target, s.Url("/json").toStdString());
    EXPECT_EQ(proxy.Requests()[0].Pragma, "no-cache");
    SetProxyState(pmNoProxy, {});
    EXPECT_EQ(DownloadText(s.Url("/json"), false), u"{}"_qs);
    EXPECT_EQ(proxy.Requests().size(), 1u);
    SetProxyState(pmConfigured, configured);
    EXPECT_EQ(DownloadText(s.Url("/json"), false), u"via proxy"_qs);
    EXPECT_EQ(proxy.Requests().size(), 2u);
    SetProxyState(pmNoProxy, {});
}

TEST(MacroDownload, UnverifiedCertificateGivesNothing)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(u"c.pem"_qs), key = dir.filePath(u"k.pem"_qs);
    QProcess p;
    p.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs,
                            u"-keyout"_qs, key, u"-out"_qs, cert, u"-days"_qs, u"1"_qs, u"-subj"_qs,
                            u"/CN=127.0.0.1"_qs});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    httplib::SSLServer tls(QFile::encodeName(cert).constData(), QFile::encodeName(key).constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/x", [](const httplib::Request &, httplib::Response &res) { res.set_content("secret", "text/plain"); });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    QString error;
    EXPECT_EQ(DownloadText(QStringLiteral("https://127.0.0.1:%1/x").arg(port), false, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    QByteArray page;
    TDownloadThread d(QStringLiteral("https://127.0.0.1:%1/x").arg(port), &page, false);
    d.WaitFor();
    EXPECT_FALSE(d.Error().isEmpty());
    EXPECT_TRUE(page.isEmpty());
    tls.stop();
    t.join();
}
