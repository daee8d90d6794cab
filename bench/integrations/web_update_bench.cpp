// What the user waits for while an update arrives: a large download from a
// local web service through DownloadFile (against a bare libcurl transfer
// into a file), and how far the resident program grows while it runs.
#include "integrations/http_wrapper.h"

#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <httplib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace bvx;

namespace
{

constexpr size_t kSize = 200u << 20; // 200 MiB

// A local service that streams kSize bytes in 64 KiB pieces, without
// holding the whole body.
class TLargeFileServer
{
public:
    TLargeFileServer() : fChunk(64 << 10, 'u')
    {
        fServer.Get("/setup.deb", [this](const httplib::Request &, httplib::Response &Res) {
            Res.set_content_provider(kSize, "application/octet-stream",
                                     [this](size_t Offset, size_t Length, httplib::DataSink &Sink) {
                                         const size_t n = std::min({Length, fChunk.size(), kSize - Offset});
                                         Sink.write(fChunk.data(), n);
                                         return true;
                                     });
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TLargeFileServer()
    {
        fServer.stop();
        fThread.join();
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/setup.deb").arg(fPort); }

private:
    std::string fChunk;
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
};

TLargeFileServer &Server()
{
    static TLargeFileServer s;
    return s;
}

// Peak resident size of this process so far (VmHWM), in kB.
long PeakRSSkB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

size_t WriteToFile(char *Ptr, size_t Size, size_t N, void *User)
{
    return std::fwrite(Ptr, Size, N, static_cast<FILE *>(User)) * Size;
}

void BM_DownloadFile200MB(benchmark::State &State)
{
    QTemporaryDir dir;
    const QString url = Server().URL();
    const long before = PeakRSSkB();
    for (auto _ : State) {
        if (!DownloadFile(url, dir.filePath(QStringLiteral("setup.deb"))))
            State.SkipWithError("download failed");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(kSize));
    State.counters["peak_rss_growth_MB"] = double(PeakRSSkB() - before) / 1024.0;
}

void BM_BareCurlToFile200MB(benchmark::State &State)
{
    QTemporaryDir dir;
    const QByteArray url = Server().URL().toUtf8();
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bare.deb")));
    for (auto _ : State) {
        FILE *f = std::fopen(path.constData(), "wb");
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
        if (curl_easy_perform(curl) != CURLE_OK)
            State.SkipWithError("download failed");
        curl_easy_cleanup(curl);
        std::fclose(f);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(kSize));
}

} // namespace

// The download first: its peak resident growth is measured from a process
// that has not yet run the bare transfer.
BENCHMARK(BM_DownloadFile200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareCurlToFile200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
