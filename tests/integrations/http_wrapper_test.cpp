// Web requests with the program's proxy modes against local web services
// and a recording proxy: the fall-backs from one proxy mode to the next, the
// progress codes, local file addresses, verified TLS and the core's status
// and headers.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "ai/ai_mock_server.h"
#include "recording_proxy.h"
#include "support/test_ca.h"

#include "foundation/errors.h"
#include "integrations/http_wrapper.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Runs downloads, wrapper gets and single core requests against servers on the loopback address
// and checks what each side saw. The fixture's origin server answers three fixed paths, and a
// recording proxy notes each request that passes it. Proxy state and web client settings belong to
// the whole process: a test sets them before it makes the wrapper or starts the download that
// should use them, and TearDown puts them back. Tests that need special answers, redirects or TLS
// start their own server on a second thread, wait until it runs, and stop and join it at the end.
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pr0xy-s3cret");

std::string BasicOf(const QString &User, const QString &Password)
{
    return "Basic " + (User + u':' + Password).toUtf8().toBase64().toStdString();
}

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    // The marker makes a file that cannot be opened differ from an empty one, so a comparison
    // fails with a readable text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WebRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fOrigin.Answer("/file.bin", 200, fContent, "application/octet-stream");
        // 300 * 1024 bytes are exactly 300 whole kilobytes, the last value the progress test
        // expects.
        fOrigin.Answer("/big.bin", 200, std::string(300 * 1024, 'b'), "application/octet-stream");
        fOrigin.Answer("/text", 200, "plain text \xc3\xa9", "text/plain");
    }
    void TearDown() override
    {
        // Without this reset the next test would start with the port of a proxy that is already
        // gone, or with another test's CA bundle or user agent.
        SetProxyState(pmNoProxy, {});
        SetWebClientSettings({});
    }
    QString Origin(const char *Path) const { return fOrigin.Root() + QLatin1String(Path); }
    QString File(const char *Name) const { return fDir.filePath(QLatin1String(Name)); }

    QTemporaryDir fDir;
    TAIMockServer fOrigin;
    // 65536 filler bytes and a tail of 24, 65560 in all. The tail shows that the end of the body
    // arrived, and that nothing of a broken try was left around it.
    const std::string fContent = std::string(64 * 1024, 'o') + "end of the origin's file";
};

} // namespace

TEST_F(WebRequests, DownloadFallsBackFromOneProxyModeToTheNext)
{
    using M = TRecordingProxy::TMode;
    const std::string basic = BasicOf(kUser, kPassword);
    // The first case traced: the first try sends one request without a login and, once challenged,
    // one with it; the second try sends the login at once; the third goes straight to the origin.
    // That makes three requests at the proxy and one at the origin.
    struct Case {
        const char *Name;
        bool WithProxy;
        M Mode;
        QString User, Password;
        std::vector<std::string> ProxyLogins; // Proxy-Authorization of each request the proxy saw
        // 0 only where the proxy itself serves the file; otherwise the last try reaches the origin
        // once.
        size_t OriginRequests;
        bool FromProxy; // the file holds the proxy's answer
    } cases[] = {
        // Login: asked on the challenge (nothing sent first), then sent at
        // once, then no proxy.
        {"proxy with login refuses", true, M::Refuse, kUser, kPassword, {"", basic, basic}, 1, false},
        // Without a login: basic mode (no login sent), then no proxy.
        {"proxy without login refuses", true, M::Refuse, QString(), QString(), {""}, 1, false},
        {"user without password", true, M::Refuse, kUser, QString(), {""}, 1, false},
        {"proxy serves", true, M::Serve, QString(), QString(), {""}, 0, true},
        // A try that broke off leaves nothing in front of the next one.
        {"proxy cuts the body", true, M::CutBody, QString(), QString(), {""}, 1, false},
        // No proxy host: exactly one try.
        {"no proxy", false, M::Refuse, QString(), QString(), {}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new proxy for each case starts with an empty record and its own port.
        TRecordingProxy proxy(c.Mode);
        // The origin outlives the loop, so its record is cleared here; otherwise the counts of
        // earlier cases would add up.
        fOrigin.Clear();
        SetProxyState(pmConfigured,
                      {c.WithProxy ? QStringLiteral("127.0.0.1") : QString(), proxy.Port(), c.User, c.Password});
        const QString target = File("download.bin");
        ASSERT_TRUE(DownloadFile(Origin("/file.bin"), target));
        EXPECT_EQ(ReadAll(target), c.FromProxy ? QByteArray("from the proxy") : QByteArray::fromStdString(fContent));
        const auto seen = proxy.Requests();
        // This must stop the test when the sizes differ, because the loop below uses one index for
        // both lists.
        ASSERT_EQ(seen.size(), c.ProxyLogins.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            // Compared without printing: the login is a secret.
            EXPECT_TRUE(seen[i].ProxyAuthorization == c.ProxyLogins[i]);
            // A request to a proxy names the full address and not just the path, which is how the
            // proxy learns the origin's host and port.
            EXPECT_EQ(seen[i].Target, Origin("/file.bin").toStdString());
            EXPECT_EQ(seen[i].Pragma, "no-cache");
        }
        EXPECT_EQ(fOrigin.Requests().size(), c.OriginRequests);
    }
}

TEST_F(WebRequests, AFailedDownloadIsFalseAndKeepsTheFile)
{
    SetProxyState(pmNoProxy, {});
    const QString target = File("missing.bin");
    EXPECT_FALSE(DownloadFile(Origin("/nothing-here"), target));
    // The target exists although the origin had nothing to give, so only the return value tells
    // whether a download worked, not the presence of the file.
    EXPECT_TRUE(QFile::exists(target));
    // No server at all.
    EXPECT_FALSE(DownloadFile(QStringLiteral("http://127.0.0.1:1/file.bin"), target));
    // A file that cannot be made.
    EXPECT_FALSE(DownloadFile(Origin("/file.bin"), File("no/such/folder/file.bin")));
}

TEST_F(WebRequests, ProgressCodesFollowTheTransfer)
{
    // Declared outside the block below so that it outlives the wrapper whose callback writes to
    // it.
    std::vector<std::pair<int, qint64>> seen;
    {
        THTTPWrapper http([&](THTTPWrapper *, int Code, qint64 Value) {
            // Stored before the throw, so calls that fail are still counted.
            seen.emplace_back(Code, Value);
            // A failing callback does not stop the transfer.
            throw std::runtime_error("callback failed");
        });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        http.Get(Origin("/big.bin"), out);
        EXPECT_EQ(out.data().size(), 300 * 1024);
        EXPECT_EQ(http.LastResponse().Status, 200);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), std::make_pair(kHTTPHeadersReady, qint64(0)));
    }
    // The least possible run is headers ready, one work code and done. The last entry is looked at
    // only after the wrapper is destroyed, so codes sent at its end count too.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), std::make_pair(kHTTPWrapperDone, qint64(0)));
    qint64 last = -1;
    // Skips the first and the last entry. Writing i + 1 < size avoids a subtraction on the
    // unsigned size.
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, kHTTPWork);
        // The start value -1 lets a first report of 0 pass, and equal values in a row are allowed.
        EXPECT_GE(seen[i].second, last); // whole kilobytes, growing
        last = seen[i].second;
    }
    EXPECT_EQ(last, 300);
    // The headers code comes once for the whole transfer and not again with later blocks.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::make_pair(kHTTPHeadersReady, qint64(0))), 1);
}

TEST_F(WebRequests, FileAddressesReadLocalFiles)
{
    QFile f(File("a b.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<local/>");
    // Closing flushes the text to disk before the wrapper reads the file by its name.
    f.close();
    THTTPWrapper http;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Checks two things at once: the scheme may be in capitals, and %20 in the address stands for
    // the blank in the file name. The path begins with a slash, so the address has three in a row.
    http.Get(QStringLiteral("FILE://") + QString(File("a b.xml")).replace(u' ', QLatin1String("%20")), out);
    EXPECT_EQ(out.data(), "<local/>");
    // The wrapper throws for a missing local file, while DownloadFile below reports through its
    // return value.
    EXPECT_THROW(http.Get(QStringLiteral("file://") + File("none.xml"), out), Error);
    // A downloaded file from a local address.
    EXPECT_TRUE(DownloadFile(QStringLiteral("file://") + File("a%20b.xml"), File("copy.xml")));
    EXPECT_EQ(ReadAll(File("copy.xml")), "<local/>");
}

TEST_F(WebRequests, TextAndMemoryGets)
{
    THTTPWrapper http;
    QString text;
    // The address is trimmed of blanks and control characters.
    HTTPGetText(http, QStringLiteral(" \t") + Origin("/text") + QStringLiteral("\r\n"), text);
    EXPECT_EQ(text, QStringLiteral("plain text \u00e9"));
    // The text get throws on a 404, yet the wrapper keeps the response, so the status can still be
    // read afterwards.
    EXPECT_THROW(HTTPGetText(http, Origin("/none"), text), Error);
    EXPECT_EQ(http.LastResponse().Status, 404);
    QByteArray data = "old";
    // Unlike the text get, this one turns the same 404 into false.
    EXPECT_FALSE(HTTPGetStream(http, Origin("/none"), data));
    EXPECT_TRUE(HTTPGetStream(http, Origin("/file.bin"), data));
    // Equality also proves that the "old" bytes were replaced and not added to.
    EXPECT_EQ(data, QByteArray::fromStdString(fContent));
}

TEST_F(WebRequests, TheProgramsUserAgentAndProxyAreTaken)
{
    // The first field is the CA bundle, the second the user agent.
    SetWebClientSettings({QString(), QStringLiteral("Brevantix/9.9")});
    TRecordingProxy proxy(TRecordingProxy::TMode::Serve);
    SetProxyState(pmConfigured, {QStringLiteral("127.0.0.1"), proxy.Port(), QString(), QString()});
    THTTPWrapper http;
    // The wrapper takes over the configured proxy when it is made, but the get below still goes
    // straight to the origin until HTTPBasicAuthProxy switches the proxy on.
    EXPECT_EQ(http.Proxy().Port, proxy.Port());
    QString text;
    // A new wrapper starts without proxy.
    HTTPGetText(http, Origin("/text"), text);
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_EQ(fOrigin.Last().Header("User-Agent"), "Brevantix/9.9");
    EXPECT_TRUE(fOrigin.Last().Header("Pragma").empty());
    http.HTTPBasicAuthProxy();
    HTTPGetText(http, Origin("/text"), text);
    EXPECT_EQ(text, QStringLiteral("from the proxy"));
    // Still one: the first get bypassed the proxy and only the second passed it.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    // Mode 0 means no proxy, whatever is configured.
    SetProxyState(pmNoProxy, {QStringLiteral("127.0.0.1"), proxy.Port(), QString(), QString()});
    THTTPWrapper direct;
    EXPECT_TRUE(direct.Proxy().Address.isEmpty());
}

TEST_F(WebRequests, TheCoreGivesStatusHeadersAndBodies)
{
    httplib::Server server;
    // The handlers write these on the server's thread. They are read after WebRequest has
    // returned, when the handler has already filled them.
    std::string posted, postedType, extra;
    server.Get("/busy", [](const httplib::Request &, httplib::Response &Res) {
        Res.status = 429;
        Res.set_header("Retry-After", "7");
        Res.set_content("slow down", "text/plain");
    });
    server.Post("/echo", [&](const httplib::Request &Req, httplib::Response &Res) {
        posted = Req.body;
        postedType = Req.get_header_value("Content-Type");
        extra = Req.get_header_value("X-Extra");
        Res.set_content("echo:" + Req.body, "text/html; charset=utf-8");
    });
    server.Get("/moved", [](const httplib::Request &, httplib::Response &Res) { Res.set_redirect("/echo-get"); });
    server.Get("/echo-get", [](const httplib::Request &, httplib::Response &Res) {
        Res.set_content("arrived", "text/plain");
    });
    // The system picks a free port. It is bound before the thread starts, so the number is known
    // here, and the loop below waits until the server is running.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);

    TWebRequest busy;
    busy.URL = root + QStringLiteral("/busy");
    // With this off, a 429 counts as an answer: Ok is true and status, headers and body are there.
    // With it on, the same answer is a failure that still carries its status.
    busy.FailOnHttpError = false;
    TWebResponse r = WebRequest(busy);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Status, 429);
    // Header names are found whatever their case, as HTTP requires.
    EXPECT_EQ(r.Header("retry-after"), "7");
    EXPECT_EQ(r.Header("Retry-After"), "7");
    EXPECT_EQ(r.Data, "slow down");
    busy.FailOnHttpError = true;
    r = WebRequest(busy);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Status, 429);
    EXPECT_FALSE(r.Error.isEmpty());

    TWebRequest post;
    post.URL = root + QStringLiteral("/echo");
    post.Post = true;
    post.PostData = "a=1&b=%2B";
    post.Headers << "X-Extra: yes";
    r = WebRequest(post);
    EXPECT_TRUE(r.Ok);
    // The body goes out byte for byte; %2B is neither decoded nor encoded again.
    EXPECT_EQ(posted, "a=1&b=%2B");
    // The type used when a post names none; the JSON post below overrides it.
    EXPECT_EQ(postedType, "application/x-www-form-urlencoded");
    EXPECT_EQ(extra, "yes");
    EXPECT_EQ(r.ContentType, "text/html; charset=utf-8");
    post.PostContentType = "application/json";
    post.PostData = "{}";
    WebRequest(post);
    EXPECT_EQ(postedType, "application/json");

    // Into a file, after a redirect; the headers are the final response's.
    QFile file(File("core.out"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TWebRequest get;
    get.URL = root + QStringLiteral("/moved");
    get.Output = &file;
    r = WebRequest(get);
    // QFile buffers what it writes, so it is closed before the file is read again by name.
    file.close();
    EXPECT_TRUE(r.Ok);
    // With an Output set, the body goes there and Data stays empty.
    EXPECT_TRUE(r.Data.isEmpty());
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.ContentType, "text/plain");
    EXPECT_EQ(ReadAll(File("core.out")), "arrived");

    // Cut at the limit.
    get.URL = root + QStringLiteral("/echo-get");
    get.Output = nullptr;
    // Of the seven bytes of "arrived" three are kept. Reaching the limit is no error: Ok stays
    // true and Truncated tells that something is missing.
    get.MaxBody = 3;
    r = WebRequest(get);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Truncated);
    EXPECT_EQ(r.Data, "arr");

    // An abort from another thread ends the transfer.
    std::atomic<bool> abort{true};
    get.MaxBody = 0;
    get.Abort = &abort;
    EXPECT_FALSE(WebRequest(get).Ok);

    // Stop comes first, because the thread's listen call returns only then and join would
    // otherwise wait for good.
    server.stop();
    t.join();
}

TEST_F(WebRequests, SecureOnlyRequestsRefusePlainHttpElsewhere)
{
    TWebRequest r;
    r.URL = QStringLiteral("http://web.example/data");
    r.SecureOnly = true;
    const TWebResponse w = WebRequest(r);
    EXPECT_FALSE(w.Ok);
    // The exact text shows that the address rule refused the request and not a failed connection
    // or name lookup.
    EXPECT_EQ(w.Error, QStringLiteral("Only secure web addresses are allowed"));
    // SecureOnly is off here, so it is not that rule which turns the ftp address down.
    r.URL = QStringLiteral("ftp://127.0.0.1/data");
    r.SecureOnly = false;
    EXPECT_FALSE(WebRequest(r).Ok);
    // Plain http to this computer stays allowed.
    r.URL = Origin("/text");
    r.SecureOnly = true;
    EXPECT_TRUE(WebRequest(r).Ok);
}

TEST_F(WebRequests, TheProxyLoginNeverReachesErrorTexts)
{
    TRecordingProxy proxy(TRecordingProxy::TMode::Refuse);
    TWebRequest r;
    // The password stands both in the address and in the proxy login, so an error text that quotes
    // either one would show it.
    r.URL = QStringLiteral("http://ann:") + kPassword + QStringLiteral("@127.0.0.1:1/x");
    r.Proxy = {QStringLiteral("127.0.0.1"), proxy.Port(), kUser, kPassword};
    const TWebResponse w = WebRequest(r);
    EXPECT_FALSE(w.Ok);
    EXPECT_FALSE(w.Error.isEmpty());
    EXPECT_FALSE(w.Error.contains(kPassword));
    THTTPWrapper http;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        http.Get(QStringLiteral("http://ann:") + kPassword + QStringLiteral("@127.0.0.1:1/x"), out);
        // Reached only if Get did not throw; without it the test would pass having checked
        // nothing.
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_FALSE(e.Message().contains(kPassword));
    }
}

TEST_F(WebRequests, SecureDownloadsTrustOnlyTheGivenAuthority)
{
    TestCA ca;
    ASSERT_TRUE(ca.ok);
    httplib::SSLServer tls(QFile::encodeName(ca.serverCert).constData(), QFile::encodeName(ca.serverKey).constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/setup.deb", [](const httplib::Request &, httplib::Response &Res) {
        Res.set_content("signed bytes", "application/octet-stream");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString url = QStringLiteral("https://127.0.0.1:%1/setup.deb").arg(port);
    const QString target = File("setup.deb");
    // The system store does not know the test authority.
    SetWebClientSettings({});
    // The same address and server as in the next download; only the CA bundle differs between the
    // two.
    EXPECT_FALSE(DownloadFile(url, target));
    // The program's CA bundle does.
    SetWebClientSettings({ca.ca, QString()});
    EXPECT_TRUE(DownloadFile(url, target));
    EXPECT_EQ(ReadAll(target), "signed bytes");
    // TLS below 1.2 is refused.
    httplib::SSLServer old(QFile::encodeName(ca.serverCert).constData(), QFile::encodeName(ca.serverKey).constData());
    // OpenSSL's higher security levels rule out the old protocol versions by themselves. Level 0
    // lets this server really offer them, so the refusal has to come from the client.
    SSL_CTX_set_security_level(old.ssl_context(), 0);
    SSL_CTX_set_min_proto_version(old.ssl_context(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(old.ssl_context(), TLS1_1_VERSION);
    old.Get("/setup.deb", [](const httplib::Request &, httplib::Response &Res) { Res.set_content("old", "text/plain"); });
    const int oldPort = old.bind_to_any_port("127.0.0.1");
    std::thread t2([&] { old.listen_after_bind(); });
    while (!old.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The CA bundle is still set and the certificate is the same one, so what differs from the
    // download that worked is the protocol version, 1.0 to 1.1.
    EXPECT_FALSE(DownloadFile(QStringLiteral("https://127.0.0.1:%1/setup.deb").arg(oldPort), target));
    old.stop();
    t2.join();
    tls.stop();
    t.join();
}
