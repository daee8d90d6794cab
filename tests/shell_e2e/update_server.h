#pragma once
// A local update server for the display tests: the update document offers
// version 18.1.0 as a major update, and its setup is the signed file given.
// It counts the checks and downloads and keeps the version the last check
// named. Include it before the X11 headers, whose macros clash with
// cpp-httplib's names.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace bvx::test
{

class TUpdateServer
{
public:
    explicit TUpdateServer(const std::string &Setup) : fSetup(Setup)
    {
        const int port = fServer.bind_to_any_port("127.0.0.1");
        fBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        fDocument = QStringLiteral("<?xml version=\"1.0\"?><updates><interval>5</interval><client><versions>"
                                   "<majorupdate>18.1.0</majorupdate></versions><installationtype><standard><files>"
                                   "<majorupdate>%1/dl/brevantix-18.1.0.deb.p7m</majorupdate></files></standard>"
                                   "</installationtype></client></updates>")
                        .arg(fBase)
                        .toStdString();
        fServer.Get("/updates.xml", [this](const httplib::Request &req, httplib::Response &res) {
            ++Checks;
            {
                std::lock_guard l(fLock);
                fQuery = req.get_param_value("version");
            }
            res.set_content(fDocument, "text/xml");
        });
        fServer.Get("/dl/brevantix-18.1.0.deb.p7m", [this](const httplib::Request &, httplib::Response &res) {
            ++Downloads;
            res.set_content(fSetup, "application/octet-stream");
        });
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server ends with the test, also when an assertion ends it early.
    ~TUpdateServer()
    {
        fServer.stop();
        if (fThread.joinable())
            fThread.join();
    }
    TUpdateServer(const TUpdateServer &) = delete;
    TUpdateServer &operator=(const TUpdateServer &) = delete;

    QString Base() const { return fBase; }
    std::string Query()
    {
        std::lock_guard l(fLock);
        return fQuery;
    }

    std::atomic<int> Checks = 0, Downloads = 0;

private:
    httplib::Server fServer;
    std::string fSetup, fDocument, fQuery;
    QString fBase;
    std::mutex fLock;
    std::thread fThread;
};

} // namespace bvx::test
