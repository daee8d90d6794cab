// The source dialog while a connection test waits on a local port that
// accepts and never answers: the 10 ms timer ticks it handles over one
// second, against the same second idle.

#include "editors/dyn_source_dialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <functional>

using namespace bvx;

namespace {

// The program's application object is made by the benchmark program's main.
QCoreApplication &App()
{
    return *QCoreApplication::instance();
}

// The ticks of a 10 ms timer over one second; Waiting is sampled at each
// tick, WaitedMs is how long it stayed true.
int TicksOverOneSecond(const std::function<bool()> &Waiting, qint64 &WaitedMs)
{
    int ticks = 0;
    QTimer t;
    t.setInterval(10);
    QElapsedTimer clock;
    WaitedMs = 0;
    QObject::connect(&t, &QTimer::timeout, [&] {
        ++ticks;
        if (Waiting())
            WaitedMs = clock.elapsed();
    });
    t.start();
    clock.start();
    while (clock.elapsed() < 1000)
        App().processEvents(QEventLoop::AllEvents, 5);
    return ticks;
}

void BM_DialogTicks(benchmark::State &state)
{
    App();
    const bool testing = state.range(0) != 0;
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    TDynConnectionDlg dlg;
    dlg.SetConnectionString(QStringLiteral("DriverID=MySQL;Database=d;Server=127.0.0.1;Port=%1;User_Name=u;Password=p;")
                                .arg(silent.serverPort()));
    auto *frame = dynamic_cast<TDynSQLAdvSettingsFrame *>(dlg.Frame());
    frame->ShowTestError = [](const QString &, const QString &) {};
    dlg.show();
    int ticks = 0;
    for (auto _ : state) {
        if (testing)
            frame->TestConnection();
        qint64 waited = 0;
        ticks = TicksOverOneSecond([frame] { return frame->TestRunning(); }, waited);
        state.counters["ticks"] = ticks;
        state.counters["test_waited_ms"] = double(waited);
    }
}
BENCHMARK(BM_DialogTicks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
