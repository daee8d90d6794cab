#include "file_fixture.h"

#include <QFileInfo>

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace {

// A loopback web server for the duration of a test.
class LocalServer {
public:
    LocalServer()
    {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        server.stop();
        thread.join();
    }
    QString URL(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

QByteArray SampleArchive(FileFixture &fx, const QString &phrase)
{
    TQozFile *f = fx.NewFile(QStringLiteral("Served"));
    FileFixture::AddPhrase(f, phrase, QStringLiteral("text"));
    const QByteArray bytes = f->SaveToArchiveBytes();
    f->Delete(true);
    return bytes;
}

} // namespace

TEST(WebFile, DownloadsByReplyKind)
{
    FileFixture fx;
    LocalServer web;
    const std::string archive = SampleArchive(fx, QStringLiteral("From the web")).toStdString();
    web.server.Get("/ok.qzp", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(archive, "application/octet-stream");
    });
    web.server.Get("/login.qzp", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html>please sign in</html>", "text/html; charset=utf-8");
    });
    web.server.Get("/missing.qzp", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
    });
    // /r2/x.qzp redirects twice before the archive, /r3/x.qzp three times.
    for (int hops = 1; hops <= 3; ++hops) {
        for (int left = hops; left >= 1; --left) {
            const std::string from = "/r" + std::to_string(hops) + "/" + std::to_string(left) + ".qzp";
            const std::string to = left == 1 ? "/ok.qzp"
                                             : "/r" + std::to_string(hops) + "/" +
                                                   std::to_string(left - 1) + ".qzp";
            web.server.Get(from, [to](const httplib::Request &, httplib::Response &res) {
                res.set_redirect(to);
            });
        }
    }

    struct Case {
        const char *name;
        const char *path;
        bool loaded;
        int block;
        int emptyMessages;
    };
    const std::vector<Case> cases = {
        {"archive", "/ok.qzp", true, brNone, 0},
        {"html page", "/login.qzp", false, brNone, 1},
        {"not found", "/missing.qzp", false, brNotLoaded, 0},
        {"two redirects", "/r2/2.qzp", true, brNone, 0},
        {"three redirects", "/r3/3.qzp", false, brNotLoaded, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fx.window.messages.clear();
        TQozFile *f = fx.NewFile(QString());
        ASSERT_EQ(f->SetLocation(web.URL(c.path), ftURL, true, false), 1);
        EXPECT_EQ(f->BlockReason(), c.block);
        EXPECT_EQ(f->FirstChild() != nullptr && f->FirstChild()->Description() ==
                                                    QStringLiteral("From the web"),
                  c.loaded);
        EXPECT_EQ(fx.window.Count(WM_URLFILEEMPTY), c.emptyMessages);
        if (c.emptyMessages) {
            EXPECT_TRUE(fx.window.messages.back().sent);
        }
        if (c.block == brNone) {
            EXPECT_TRUE(f->ReadOnlyFlag()); // downloaded files are read-only
        }
        f->Delete(true);
    }
}

TEST(WebFile, FailedDownloadShowsTheCacheCopy)
{
    FileFixture fx;
    LocalServer web;
    bool up = true;
    const std::string archive = SampleArchive(fx, QStringLiteral("Cached")).toStdString();
    web.server.Get("/f.qzp", [&](const httplib::Request &, httplib::Response &res) {
        if (up)
            res.set_content(archive, "application/octet-stream");
        else
            res.status = 503;
    });
    TQozFile *f = fx.NewFile(QString());
    ASSERT_EQ(f->SetLocation(web.URL("/f.qzp"), ftURL, true, false), 1);
    ASSERT_TRUE(f->FirstChild());
    const QString cache = f->CachePath();
    ASSERT_TRUE(QFileInfo::exists(cache));

    up = false;
    f->LoadFile(false);
    EXPECT_TRUE(f->CacheLoaded());
    EXPECT_EQ(f->BlockReason(), brNone);
    ASSERT_TRUE(f->FirstChild());
    EXPECT_EQ(f->FirstChild()->Description(), QStringLiteral("Cached"));
    EXPECT_EQ(f->GetCurrentFile(true), cache);
}

TEST(WebFile, CredentialsInAddressesAreMaskedInTheLog)
{
    FileFixture fx;
    LocalServer web;
    web.server.Get("/c.qzp", [](const httplib::Request &, httplib::Response &res) { res.status = 500; });
    TQozFile *f = fx.NewFile(QString());
    const QString url = QStringLiteral("http://bob:hunter2@127.0.0.1:%1/c.qzp").arg(web.port);
    f->SetLocation(url, ftURL, true, false);
    ASSERT_FALSE(fx.log.isEmpty());
    for (const QString &line : fx.log)
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
}
