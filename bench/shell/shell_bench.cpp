// Start-up, hand-over and settings-file speed of the program shell.
#include "platform/ipc/instance_channel.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace bvx;

namespace
{

// Times loading and saving the settings file, passing a command line to a listening instance, and
// starting the real program. Load and save share one fixture file, and each benchmark works in
// this process except the cold start, which launches the program and watches its log files. The
// hand-over runs its server on a second thread, so the two sides meet only through the socket and
// two atomics. One QCoreApplication serves all benchmarks; it is built on first use and refers to
// the static argc and argv for as long as it lives.
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_shell";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

const QString kFixture = QStringLiteral(BVX_FIXTURES_DIR "/settings/config_all.xml");

// The settings file with every key, read into a fresh model.
void BM_LoadFullConfig(benchmark::State &State)
{
    App();
    for (auto _ : State) {
        TXMLConfigFile ini(kFixture, QStringLiteral("utf-8"), kSettingsSkeleton);
        TSettings s;
        s.Load(ini, true, false, true);
        benchmark::DoNotOptimize(s.Int(QStringLiteral("Expert"), QStringLiteral("FocusDelay")));
    }
}
BENCHMARK(BM_LoadFullConfig)->Unit(benchmark::kMillisecond);

// Every key written and the file replaced.
void BM_SaveFullConfig(benchmark::State &State)
{
    App();
    QTemporaryDir dir;
    TXMLConfigFile ini(kFixture, QStringLiteral("utf-8"), kSettingsSkeleton);
    TSettings s;
    s.Load(ini, true, false, true);
    const QString target = dir.filePath(QStringLiteral("config.xml"));
    // Puts a file at the target beforehand, so that the first timed save meets an existing file
    // just as the later ones do.
    QFile::copy(kFixture, target);
    for (auto _ : State)
        SaveSettingsFile(s, target);
}
BENCHMARK(BM_SaveFullConfig)->Unit(benchmark::kMillisecond);

// From connecting to the socket until the running side has handled the
// command and answered.
void BM_HandOver(benchmark::State &State)
{
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mainwnd"));
    std::atomic<QEventLoop *> loop{nullptr};
    std::atomic<int> handled{0};
    // The lambda captures path, loop and handled by reference, so this function must not return
    // before the thread has ended.
    QThread *server = QThread::create([&] {
        TInstanceServer s;
        s.OnCopyData = [&](quint32, const QString &) {
            ++handled;
            return qint64(0);
        };
        // Listening comes before the loop pointer is published; the other thread waits for that
        // pointer and so cannot send too early.
        s.Listen(path);
        QEventLoop l;
        loop = &l;
        l.exec();
    });
    server->start();
    while (!loop)
        QThread::msleep(1);
    const QString tail = QStringLiteral("-open=\"/tmp/A B.qzp\"");
    for (auto _ : State)
        if (!SendCopyDataTo(path, 18, tail))
            State.SkipWithError("hand-over failed");
    // The loop object belongs to the server thread, so this call is queued there and runs inside
    // exec(), even if exec() has not quite begun.
    QMetaObject::invokeMethod(loop.load(), &QEventLoop::quit);
    // A QThread must have finished before it is deleted.
    server->wait();
    delete server;
    State.counters["handled"] = handled.load();
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMicrosecond);

// The program from its start to "Application is ready" (needs a display).
void BM_ColdStart(benchmark::State &State)
{
    App();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        State.SkipWithError("no display");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each pass gets its own empty set of these folders, so a start does not find settings or
        // logs that an earlier pass left in them.
        for (const char *v : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            QDir().mkpath(home.filePath(QLatin1String(v)));
            env.insert(QLatin1String(v), home.filePath(QLatin1String(v)));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        const QString logDir = home.filePath(QStringLiteral("XDG_STATE_HOME/Brevantix"));
        State.ResumeTiming();
        p.start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")});
        p.waitForStarted();
        bool ready = false;
        QElapsedTimer t;
        t.start();
        // Polls until a log holds the ready line or 30 seconds pass. The list is simply empty
        // while the log folder does not exist. The half-millisecond sleep between polls limits how
        // finely the start is timed.
        while (!ready && t.elapsed() < 30000) {
            for (const QString &f : QDir(logDir).entryList({QStringLiteral("*.txt")})) {
                QFile file(logDir + QLatin1Char('/') + f);
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Application is ready"))
                    ready = true;
            }
            if (!ready)
                QThread::usleep(500);
        }
        State.PauseTiming();
        p.terminate();
        // Shutting down is not timed, but the process gets up to 20 seconds to end before p and
        // its temporary folders are destroyed.
        p.waitForFinished(20000);
        if (!ready)
            State.SkipWithError("program did not get ready");
        State.ResumeTiming();
    }
}
// The count is fixed because each pass launches a whole process.
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
