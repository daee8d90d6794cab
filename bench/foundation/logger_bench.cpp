// Log writer: per-line file appends against a bare open+write+close, and
// memory mode under eight threads against one.
#include "foundation/logger.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{

QTemporaryDir &BenchDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString kText = QStringLiteral("Failed to unblock data with ID: 12");

void BM_LogAddFile(benchmark::State &state)
{
    bvx::TLogger log;
    bvx::LoggerMemoryMode = false;
    log.SetFileName(BenchDir().filePath(QStringLiteral("file-mode.txt")));
    log.SetActive(true);
    for (auto _ : state)
        log.Add(kText, true, 8);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogAddFile);

void BM_BareOpenWriteClose(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(BenchDir().filePath(QStringLiteral("bare.txt")));
    const QByteArray line = "[08] 05.03.2024 09:07:02.041 " + kText.toUtf8() + "\r\n";
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, line.constData(), size_t(line.size())));
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareOpenWriteClose);

bvx::TLogger gMemoryLog;

void BM_LogAddMemory(benchmark::State &state)
{
    if (state.thread_index() == 0) {
        bvx::LoggerMemoryMode = true;
        bvx::LoggerMaxLines = 1000;
        gMemoryLog.SetActive(true);
    }
    for (auto _ : state)
        gMemoryLog.Add(kText, true, -1);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        bvx::LoggerMemoryMode = false;
}
BENCHMARK(BM_LogAddMemory)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
