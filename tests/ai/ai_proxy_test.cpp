// Both built-in engines send every request through the proxy in force when it
// is made, and straight to the service once the proxy is switched off. A
// local listener stands in for the proxy: it records the tunnel requests and
// refuses them.
#include "ai/deepl_engine.h"
#include "ai/openai_engine.h"
#include "foundation/http_options.h"
#include "macros/qstring_print.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace bvx;

namespace
{

// A proxy on 127.0.0.1 that answers every request with 502 after reading
// its head, and keeps the first line of each.
class TProxyRecorder
{
public:
    TProxyRecorder()
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fSocket < 0 || ::bind(fSocket, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(fSocket, 8) != 0 ||
            ::getsockname(fSocket, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        fPort = ntohs(a.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TProxyRecorder()
    {
        fStop = true;
        ::shutdown(fSocket, SHUT_RDWR);
        ::close(fSocket);
        if (fThread.joinable())
            fThread.join();
    }
    int Port() const { return fPort; }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(fLock);
        return fLines;
    }

private:
    void Serve()
    {
        while (!fStop) {
            const int c = ::accept(fSocket, nullptr, nullptr);
            if (c < 0)
                return;
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, size_t(n));
            }
            {
                std::lock_guard lock(fLock);
                fLines.push_back(head.substr(0, head.find("\r\n")));
            }
            const char reply[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int fSocket = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
    mutable std::mutex fLock;
    std::vector<std::string> fLines;
};

// The proxy state of the program for one case, put back to none after.
class EngineProxy : public ::testing::Test
{
protected:
    void TearDown() override { SetProxyState(pmNoProxy, {}); }
};

} // namespace

TEST_F(EngineProxy, EveryRequestGoesThroughTheProxyInForce)
{
    TProxyRecorder proxy;
    ASSERT_GT(proxy.Port(), 0);
    TOpenAIEngine openai;
    openai.SetRoot(u"https://ai.invalid"_qs);
    openai.SetAPIKey(u"sk-proxy-test"_qs);
    TDeeplAIEngine deepl;
    deepl.SetRoots(u"https://paid.invalid"_qs, u"https://free.invalid"_qs);
    deepl.SetTiming({2000, 2000, 0, 10});
    deepl.SetAPIKey(u"deepl-proxy-test"_qs);

    struct TCase {
        const char *Name;
        std::string Host; // the tunnel asked of the proxy
        std::function<bool()> Run;
    };
    QString out;
    const std::vector<TCase> cases = {
        {"chat", "ai.invalid:443", [&] { return openai.GenerateText(u"Hello"_qs, QString(), out); }},
        {"image", "ai.invalid:443", [&] { return openai.GenerateImage(u"a cat"_qs, QString(), out); }},
        {"image edit", "ai.invalid:443",
         [&] { return openai.EditImage(u"add a hat"_qs, u"Size=256"_qs, QByteArray("PNG").toBase64(), out); }},
        {"translation", "paid.invalid:443",
         [&] { return deepl.TranslateText(u"Hello"_qs, QString(), u"DE"_qs, QString(), out); }},
    };
    const TProxySettings configured{u"127.0.0.1"_qs, proxy.Port(), QString(), QString()};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetProxyState(pmConfigured, configured);
        const size_t before = proxy.Lines().size();
        EXPECT_FALSE(c.Run());
        const std::vector<std::string> lines = proxy.Lines();
        ASSERT_GT(lines.size(), before);
        EXPECT_EQ(lines[before], "CONNECT " + c.Host + " HTTP/1.1");

        // Switched off: the request goes straight on (and fails to resolve).
        SetProxyState(pmNoProxy, {});
        const size_t seen = proxy.Lines().size();
        EXPECT_FALSE(c.Run());
        EXPECT_EQ(proxy.Lines().size(), seen);
    }
}
