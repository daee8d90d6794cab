// Loading and saving a large phrase file against the archive and document
// work it is made of, peak memory of a load, and path lookups by size.

#include "file_fixture.h" // tests/phrasefiles, on the include path

#include "foundation/xml_event_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace {

constexpr int PhraseCount = 50000;

long StatusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// Resets the peak resident size of the process.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString PhraseText(int i)
{
    QString s = QStringLiteral("Phrase %1: ").arg(i);
    while (s.size() < 300)
        s += QStringLiteral("the quick brown fox jumps over the lazy dog ");
    return s.left(300);
}

// 50k phrases of 300 characters in folders of 500.
struct LargeFile {
    FileFixture fx;
    TQozFile *file = nullptr;
    QByteArray archive, document;
    LargeFile()
    {
        file = fx.NewFile(QStringLiteral("Large"));
        TCustomQozFolder *folder = nullptr;
        for (int i = 0; i < PhraseCount; ++i) {
            if (i % 500 == 0)
                folder = static_cast<TCustomQozFolder *>(file->Add(
                    dtFolder, QStringLiteral("Folder %1").arg(i / 500), QString(), false));
            auto *p = static_cast<TQozPhrase *>(
                folder->Add(dtPhrase, QStringLiteral("Phrase %1").arg(i), QString(), false));
            p->SetData(PhraseText(i), {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        document = file->GenerateDocument();
        archive = file->SaveToArchiveBytes();
    }
};

LargeFile &Large()
{
    static LargeFile f;
    return f;
}

// Peak and final resident growth of one load, measured in a child process so
// that memory freed by earlier work does not hide the growth.
struct LoadMemory {
    long peakKiB = 0, treeKiB = 0;
};

LoadMemory MeasureLoadMemory(LargeFile &l)
{
    int fds[2];
    LoadMemory m;
    if (pipe(fds) != 0)
        return m;
    const pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0);
        TQozFile *reader = l.fx.NewFile(QStringLiteral("Reader"));
        const long base = StatusKiB("VmRSS:");
        ResetPeak();
        reader->LoadFromArchiveBytes(l.archive, false);
        LoadMemory r{StatusKiB("VmHWM:") - base, StatusKiB("VmRSS:") - base};
        (void)!write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    (void)!read(fds[0], &m, sizeof m);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return m;
}

void BM_LoadFile(benchmark::State &state)
{
    LargeFile &l = Large();
    // Measured first, before loads here leave freed memory to reuse.
    static const LoadMemory m = MeasureLoadMemory(l);
    TQozFile *reader = l.fx.NewFile(QStringLiteral("Reader"));
    for (auto _ : state) {
        state.PauseTiming();
        reader->Clear(true);
        state.ResumeTiming();
        reader->LoadFromArchiveBytes(l.archive, false);
    }
    reader->Clear(true);
    const double docKiB = double(l.document.size()) / 1024;
    state.counters["doc_MiB"] = docKiB / 1024;
    state.counters["peak_growth_MiB"] = double(m.peakKiB) / 1024;
    state.counters["tree_MiB"] = double(m.treeKiB) / 1024;
    // Goal: peak growth at most three document sizes plus the tree.
    state.counters["peak_vs_budget"] = double(m.peakKiB) / (3.0 * docKiB + m.treeKiB);
}

void BM_LoadBaseline(benchmark::State &state)
{
    LargeFile &l = Large();
    for (auto _ : state) {
        TZipReader zip(l.archive);
        const QByteArray entry = zip.Extract(QString::fromLatin1(QzpEntryName), QzpArchivePassword());
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(entry.constData() + 2), (entry.size() - 2) / 2);
        ParseXMLText(text, [](const QString &, const QString &) {}, [](PXMLTag) {});
        benchmark::DoNotOptimize(text.size());
    }
}

void BM_SaveFile(benchmark::State &state)
{
    LargeFile &l = Large();
    for (auto _ : state)
        benchmark::DoNotOptimize(l.file->SaveToArchiveBytes().size());
}

void BM_SaveBaseline(benchmark::State &state)
{
    LargeFile &l = Large();
    for (auto _ : state) {
        const QByteArray doc = l.file->GenerateDocument();
        TZipWriter w;
        w.Add(QString::fromLatin1(QzpEntryName), doc, QzpArchivePassword());
        benchmark::DoNotOptimize(w.Save({}).size());
    }
}

void BM_FindDataByPath(benchmark::State &state)
{
    const int n = int(state.range(0));
    FileFixture fx;
    TQozFile *file = fx.NewFile(QStringLiteral("Ids"));
    std::vector<QString> paths;
    const QString guid = file->GetFileGUID();
    TCustomQozFolder *folder = nullptr;
    // The same number of distinct path texts at every size, spread over the
    // nodes (repeated as separate copies when there are fewer nodes), so both
    // sizes read as much query text and differ only by the index they search.
    constexpr int PathCount = 16384;
    const int every = std::max(1, n / PathCount);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        if (i % 1000 == 0)
            folder = static_cast<TCustomQozFolder *>(file->Add(dtFolder, QString(), QString(), false));
        TCustomQozData *d = folder->Add(dtSeparator, QString(), QString(), false);
        if (i % every == 0)
            ids.push_back(d->ID());
    }
    for (int k = 0; k < PathCount; ++k)
        paths.push_back(guid + u'|' + QString::number(ids[size_t(k) % ids.size()]));
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx.main->FindDataByPath(paths[k], false));
        k = (k + 7919) % paths.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_FindDataByPath)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);
