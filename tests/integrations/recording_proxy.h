#pragma once
// A local HTTP proxy for the web tests: it records each request it is sent
// (the absolute address, Pragma and Proxy-Authorization) and either refuses
// it (407, asking for Basic), answers it itself, or sends a cut body.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bvx::test
{

struct TProxiedRequest {
    std::string Target;             // the absolute address asked for
    std::string ProxyAuthorization; // empty when none was sent
    std::string Pragma;
};

class TRecordingProxy
{
public:
    enum class TMode { Refuse, Serve, CutBody };

    explicit TRecordingProxy(TMode Mode, std::string Body = "from the proxy") : fMode(Mode), fBody(std::move(Body))
    {
        const auto handler = [this](const httplib::Request &Req, httplib::Response &Res) {
            {
                std::lock_guard lock(fLock);
                fRequests.push_back({Req.target, Req.get_header_value("Proxy-Authorization"),
                                     Req.get_header_value("Pragma")});
            }
            switch (fMode) {
            case TMode::Refuse:
                Res.status = 407;
                Res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
                Res.set_content("login refused", "text/plain");
                break;
            case TMode::Serve:
                Res.set_content(fBody, "application/octet-stream");
                break;
            case TMode::CutBody:
                // Promises more than it sends, then drops the connection.
                Res.set_content_provider(fBody.size() * 4, "application/octet-stream",
                                         [this](size_t Offset, size_t, httplib::DataSink &Sink) {
                                             if (Offset == 0)
                                                 Sink.write(fBody.data(), fBody.size());
                                             return Offset == 0;
                                         });
                break;
            }
        };
        fServer.Get(".*", handler);
        fServer.Post(".*", handler);
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TRecordingProxy()
    {
        fServer.stop();
        fThread.join();
    }
    int Port() const { return fPort; }
    std::vector<TProxiedRequest> Requests() const
    {
        std::lock_guard lock(fLock);
        return fRequests;
    }

private:
    TMode fMode;
    std::string fBody;
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::vector<TProxiedRequest> fRequests;
};

} // namespace bvx::test
