#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "file_fixture.h"
#include "support/test_ca.h"

#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace {

QByteArray SampleArchive(FileFixture &fx)
{
    TQozFile *f = fx.NewFile(QStringLiteral("Served"));
    FileFixture::AddPhrase(f, QStringLiteral("Secure"), QStringLiteral("text"));
    const QByteArray bytes = f->SaveToArchiveBytes();
    f->Delete(true);
    return bytes;
}

} // namespace

TEST(WebFileTls, VerifiedDownloadsAndNoFallbackToPlainHttp)
{
    TestCA ca;
    ASSERT_TRUE(ca.ok);
    FileFixture fx;
    httplib::SSLServer tls(QFile::encodeName(ca.serverCert).constData(),
                           QFile::encodeName(ca.serverKey).constData());
    ASSERT_TRUE(tls.is_valid());
    httplib::Server plain;
    const std::string archive = SampleArchive(fx).toStdString();
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    plain.Get("/f.qzp", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(archive, "application/octet-stream");
    });
    tls.Get("/f.qzp", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(archive, "application/octet-stream");
    });
    tls.Get("/down.qzp", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/f.qzp");
    });
    const int tlsPort = tls.bind_to_any_port("127.0.0.1");
    std::thread t1([&] { tls.listen_after_bind(); });
    std::thread t2([&] { plain.listen_after_bind(); });
    while (!tls.is_running() || !plain.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    struct Case {
        const char *name;
        const char *path;
        bool withCA;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"verified with the given authority", "/f.qzp", true, true},
        {"unknown authority", "/f.qzp", false, false},
        {"redirect from https to http", "/down.qzp", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileServices().CAFile = c.withCA ? ca.ca : QString();
        TQozFile *f = fx.NewFile(QString());
        const QString url = QStringLiteral("HTTPS://127.0.0.1:%1%2").arg(tlsPort).arg(QLatin1String(c.path));
        ASSERT_EQ(f->SetLocation(url, ftURL, true, false), 1);
        EXPECT_EQ(f->FirstChild() != nullptr, c.loaded);
        EXPECT_EQ(f->BlockReason(), c.loaded ? brNone : brNotLoaded);
        f->Delete(false); // with its cache copy
    }
    tls.stop();
    plain.stop();
    t1.join();
    t2.join();
}
