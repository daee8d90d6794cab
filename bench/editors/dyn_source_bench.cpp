// The source dialog while a connection test waits on a local port that
// accepts and never answers: the 10 ms timer ticks it handles over one
// second, against the same second idle.

#include "editors/dyn_source_dialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

using namespace bvx;

namespace {

// The program's application object is made by the benchmark program's main.
QCoreApplication &App()
{
    return *QCoreApplication::instance();
}

int TicksOverOneSecond()
{
    int ticks = 0;
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start();
    QElapsedTimer clock;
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
        ticks = TicksOverOneSecond();
        state.counters["ticks"] = ticks;
        state.counters["test_waiting"] = frame->TestRunning() ? 1 : 0;
    }
}
BENCHMARK(BM_DialogTicks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
