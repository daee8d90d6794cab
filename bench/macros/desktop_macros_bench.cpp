// Waits of the macros on the event loop and the macros' download against a
// bare libcurl transfer of the same body over loopback.
#include "macros/macro_dispatch.h"
#include "macros/wait_macros.h"
#include "macros/web_download.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace bvx;

namespace
{
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_macros";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// sleep 100: how much later than asked the wait ends (a pause the user sees).
void BM_Sleep100Overshoot(benchmark::State &state)
{
    App();
    std::vector<double> over;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ExecuteMacro(QStringLiteral("sleep 100"));
        over.push_back(double(t.nsecsElapsed()) / 1e6 - 100.0);
    }
    std::sort(over.begin(), over.end());
    state.counters["p50_overshoot_ms"] = over[over.size() / 2];
    state.counters["p99_overshoot_ms"] = over[std::min(over.size() - 1, size_t(over.size() * 0.99))];
    state.counters["max_overshoot_ms"] = over.back();
}
BENCHMARK(BM_Sleep100Overshoot)->Iterations(200)->Unit(benchmark::kMillisecond);

// sleep 1000: the share of one core the waiting program uses.
void BM_Sleep1000Cpu(benchmark::State &state)
{
    App();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        QElapsedTimer t;
        t.start();
        ExecuteMacro(QStringLiteral("sleep 1000"));
        wall += double(t.nsecsElapsed()) / 1e9;
        cpu += CpuSeconds() - c0;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_Sleep1000Cpu)->Iterations(5)->Unit(benchmark::kMillisecond);

struct BigServer {
    httplib::Server server;
    std::thread thread;
    std::string body = std::string(50u << 20, 'x');
    int port = 0;
    BigServer()
    {
        server.Get("/big", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "text/plain; charset=utf-8");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BigServer()
    {
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big"; }
};

BigServer &Server()
{
    static BigServer s;
    return s;
}

size_t ToString(char *p, size_t size, size_t n, void *user)
{
    static_cast<std::string *>(user)->append(p, size * n);
    return size * n;
}

// The baseline: libcurl into memory, nothing else.
void BM_Download50MBBareCurl(benchmark::State &state)
{
    const std::string url = Server().Url();
    for (auto _ : state) {
        std::string out;
        CURL *c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ToString);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Server().body.size()));
}
BENCHMARK(BM_Download50MBBareCurl)->Iterations(5)->Unit(benchmark::kMillisecond);

// DownloadText: the worker, the wait on the event loop and the UTF-8 text.
void BM_Download50MBDownloadText(benchmark::State &state)
{
    App();
    const QString url = QString::fromStdString(Server().Url());
    for (auto _ : state) {
        const QString text = DownloadText(url, false);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Server().body.size()));
}
BENCHMARK(BM_Download50MBDownloadText)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
