#pragma once
// A web service on 127.0.0.1 that answers the AI engines' requests from a
// table of canned replies and records each request it was sent.
#include <QString>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bvx::test
{

struct TRecordedRequest {
    std::string Method;
    std::string Path;
    std::string Body;
    httplib::Headers Headers;
    std::multimap<std::string, httplib::MultipartFormData> Files;
    std::string Target; // the address as sent, query included
    std::string Header(const char *Name) const
    {
        const auto it = Headers.find(Name);
        return it == Headers.end() ? std::string() : it->second;
    }
};

struct TCannedReply {
    int Status = 200;
    std::string Body;
    std::string Type = "application/json";
};

class TAIMockServer
{
public:
    TAIMockServer()
    {
        const auto handler = [this](const httplib::Request &Req, httplib::Response &Res) {
            TCannedReply reply{404, "not found", "text/plain"};
            {
                std::unique_lock lock(fLock);
                fRequests.push_back({Req.method, Req.path, Req.body, Req.headers, Req.files, Req.target});
                fChanged.notify_all();
                // A held path answers only once the test lets it go (at most
                // after half a minute, so a failing test still ends).
                if (fHeld == Req.path)
                    fChanged.wait_for(lock, std::chrono::seconds(30), [&] { return fHeld != Req.path; });
                auto it = fReplies.find(Req.path);
                if (it != fReplies.end() && !it->second.empty()) {
                    reply = it->second.front();
                    // The last reply of a path answers every later request.
                    if (it->second.size() > 1)
                        it->second.pop_front();
                }
            }
            Res.status = reply.Status;
            Res.set_content(reply.Body, reply.Type);
        };
        fServer.Get(".*", handler);
        fServer.Post(".*", handler);
        fServer.Delete(".*", handler);
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TAIMockServer()
    {
        fServer.stop();
        fThread.join();
    }
    // Replies to Path, in turn; the last one stays.
    void Answer(const std::string &Path, std::vector<TCannedReply> Replies)
    {
        std::lock_guard lock(fLock);
        fReplies[Path] = std::deque<TCannedReply>(Replies.begin(), Replies.end());
    }
    void Answer(const std::string &Path, int Status, std::string Body, std::string Type = "application/json")
    {
        Answer(Path, std::vector<TCannedReply>{{Status, std::move(Body), std::move(Type)}});
    }
    std::vector<TRecordedRequest> Requests() const
    {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    TRecordedRequest Last() const
    {
        std::lock_guard lock(fLock);
        return fRequests.empty() ? TRecordedRequest() : fRequests.back();
    }
    // Requests of Path wait for Release before they are answered.
    void Hold(const std::string &Path)
    {
        std::lock_guard lock(fLock);
        fHeld = Path;
    }
    void Release()
    {
        std::lock_guard lock(fLock);
        fHeld.clear();
        fChanged.notify_all();
    }
    // Waits until a request of Path has come in; false after the limit.
    bool WaitForRequest(const std::string &Path, std::chrono::milliseconds Limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, Limit, [&] {
            for (const TRecordedRequest &r : fRequests)
                if (r.Path == Path)
                    return true;
            return false;
        });
    }
    void Clear()
    {
        std::lock_guard lock(fLock);
        fRequests.clear();
    }
    QString Root() const { return QStringLiteral("http://127.0.0.1:%1").arg(fPort); }
    int Port() const { return fPort; }

private:
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::string fHeld;
    std::vector<TRecordedRequest> fRequests;
    std::map<std::string, std::deque<TCannedReply>> fReplies;
};

// A chat answer whose choices hold these contents.
inline std::string ChatAnswer(const std::vector<std::string> &Contents)
{
    std::string s = "{\"choices\":[";
    for (size_t i = 0; i < Contents.size(); ++i)
        s += (i ? "," : "") + std::string("{\"message\":{\"role\":\"assistant\",\"content\":\"") + Contents[i] + "\"}}";
    return s + "]}";
}

} // namespace bvx::test
