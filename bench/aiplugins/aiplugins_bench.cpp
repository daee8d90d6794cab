// The plug-in host's calls, the process runner and the two libraries'
// work, each against the bare operation it wraps.
#include "ai/external_ai_engine.h"
#include "aiplugins/common/process_runner.h"
#include "aiplugins/routelume/routelume_engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; posix_spawn needs it to hand this
// process's environment to the child.
extern char **environ;

using namespace bvx;

namespace
{

// One iteration makes this many calls, so a reported 1 ms means 10 ns a call.
constexpr int kCalls = 100000;

// The provider name through the host: the export is looked up at each call.
void BM_ContractCallResolved(benchmark::State &State)
{
    TExternalAITextEngine host;
    host.SetLibraryPath(QStringLiteral(BVX_FIXTURE_TEXT));
    for (auto _ : State)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(host.EngineProviderName());
}

// The same call and copy through a pointer kept from one lookup.
void BM_ContractCallCached(benchmark::State &State)
{
    void *h = ::dlopen(BVX_FIXTURE_TEXT, RTLD_NOW | RTLD_LOCAL);
    // The pointer is valid while the library stays loaded, so dlclose comes after the loop.
    const auto f = reinterpret_cast<plugin::FnText>(::dlsym(h, "GetEngineProviderName"));
    for (auto _ : State)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(QString::fromUtf16(f()));
    ::dlclose(h);
}

void BM_RunnerTrue(benchmark::State &State)
{
    plug::TRunOptions o;
    // The child exits at once, which leaves the cost of starting it, waiting for it and collecting
    // its result.
    o.Argv = {"/bin/true"};
    for (auto _ : State)
        benchmark::DoNotOptimize(plug::RunProcess(o).Ok);
}

void BM_BareSpawnTrue(benchmark::State &State)
{
    // A writable array, because argv takes char pointers that are not const.
    char arg0[] = "/bin/true";
    char *argv[] = {arg0, nullptr};
    for (auto _ : State) {
        // Each child is waited for in the iteration that started it, so no zombies pile up while
        // the loop runs.
        pid_t pid = 0;
        ::posix_spawn(&pid, arg0, nullptr, nullptr, argv, environ);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

// 104857600 is 100 * 1024 * 1024. tr turns the zero bytes into the letter a, so the output is
// plain ASCII text, which needs one UTF-16 unit for each byte.
const char *kHundredMB = "head -c 104857600 /dev/zero | tr '\\0' 'a'";

long MaxRssKb()
{
    // ru_maxrss is a high-water mark, in kilobytes on Linux. It never falls, so the difference of
    // two readings shows only growth beyond the earlier peak. RUSAGE_SELF leaves the children out.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_RunnerCapture100MB(benchmark::State &State)
{
    const long before = MaxRssKb();
    for (auto _ : State) {
        size_t got = 0;
        plug::TRunOptions o;
        o.Argv = {"/bin/sh", "-c", kHundredMB};
        // Counts the characters of each piece and keeps none of them, so memory growth comes from
        // the runner and not from this callback.
        o.OnOutput = [&](const std::u16string &P) { got += P.size(); };
        plug::RunProcess(o);
        benchmark::DoNotOptimize(got);
    }
    // A runner that held the whole output as UTF-16 would show about 204,800 KB here.
    State.counters["rss_growth_kb"] = double(MaxRssKb() - before);
    State.SetBytesProcessed(State.iterations() * 104857600LL);
}

void BM_BarePipeRead100MB(benchmark::State &State)
{
    for (auto _ : State) {
        // popen also runs the command through a shell, so both benchmarks pay for the same shell
        // and pipeline.
        FILE *p = ::popen(kHundredMB, "r");
        char buf[65536];
        size_t got = 0, n;
        // fread returns 0 at the end of the output, which ends the loop; 100 MB fill the 64 KB
        // buffer 1,600 times.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            got += n;
        ::pclose(p);
        benchmark::DoNotOptimize(got);
    }
    State.SetBytesProcessed(State.iterations() * 104857600LL);
}

// A 500-model list as the gateway sends it.
std::string ModelList()
{
    std::string s = "{\"data\":[";
    for (int i = 0; i < 500; ++i) {
        // The comma goes before each entry except the first, as JSON allows none after the last.
        // Entry 7 has the id "vendor/model-7" and the name "Model 7".
        s += (i ? "," : "") + std::string("{\"id\":\"vendor/model-") + std::to_string(i) +
             "\",\"name\":\"Model " + std::to_string(i) + "\",\"description\":\"" +
             std::string(400, 'd') +
             "\",\"supported_parameters\":[\"temperature\",\"max_tokens\",\"top_p\",\"presence_"
             "penalty\"],"
             "\"architecture\":{\"input_modalities\":[\"text\",\"image\"],\"output_modalities\":["
             "\"text\"]}}";
    }
    return s + "]}";
}

void BM_RoutelumeModels(benchmark::State &State)
{
    // The list is built outside the loop. The bare parse below gets the same text, so the gap
    // between the two is what ParseModels adds to plain JSON parsing.
    const std::string body = ModelList();
    for (auto _ : State)
        benchmark::DoNotOptimize(plug::TRoutelumeAIEngine::ParseModels(body));
}

void BM_RoutelumeModelsBareParse(benchmark::State &State)
{
    const std::string body = ModelList();
    for (auto _ : State)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(body));
}

// A generation through lanternai.so against the stand-in package.
void BM_LanternaiGeneration(benchmark::State &State)
{
    // Declared before the host, so the folder is removed only after the host is destroyed.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("models"));
    // Creates an empty model file; the temporary QFile closes it at the end of the statement.
    QFile(dir.filePath("models/a.gguf")).open(QIODevice::WriteOnly);
    ::setenv("LANTERNAI_STUB_MODEL_DIR", QFile::encodeName(dir.filePath("models")).constData(), 1);
    ::setenv("PYTHONPATH", BVX_LANTERNAI_STUB, 1);
    QFile::copy(QStringLiteral(BVX_LANTERNAI), dir.filePath("lanternai.so"));
    QFile json(dir.filePath("lanternai.json"));
    json.open(QIODevice::WriteOnly);
    // Writes one JSON object whose ModelFolder is the models folder with a slash at its end.
    json.write(R"({"Interpreter":"/usr/bin/python3","ModelFolder":")" +
               QFile::encodeName(dir.filePath("models")) + R"(/"})");
    // Closing flushes the settings to disk before the host is given the library.
    json.close();
    TExternalAIGenTextEngine host;
    host.SetLibraryPath(dir.filePath("lanternai.so"));
    for (auto _ : State) {
        QString out;
        benchmark::DoNotOptimize(host.GenerateText("Hi", "Length=10", out));
    }
}

void BM_PythonImport(benchmark::State &State)
{
    ::setenv("PYTHONPATH", BVX_LANTERNAI_STUB, 1);
    plug::TRunOptions o;
    o.Argv = {"/usr/bin/python3", "-c", "import lanternai"};
    for (auto _ : State)
        benchmark::DoNotOptimize(plug::RunProcess(o).Ok);
}

} // namespace

BENCHMARK(BM_ContractCallResolved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractCallCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerTrue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSpawnTrue)->Unit(benchmark::kMicrosecond);
// Three fixed iterations move 300 MB through the pipe.
BENCHMARK(BM_RunnerCapture100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePipeRead100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoutelumeModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutelumeModelsBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanternaiGeneration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonImport)->Unit(benchmark::kMillisecond);
