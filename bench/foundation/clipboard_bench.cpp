// Clipboard save and restore against a plain read of the same targets plus one
// set, with the targets held by another program on the X display; window and
// process queries against bare X and /proc reads.
#include "foundation/clipboard.h"
#include "foundation/system_processes.h"
#include "platform/x11/window_info.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

QGuiApplication *DisplayApp()
{
    static QGuiApplication *app = [] () -> QGuiApplication * {
        if (!std::getenv("DISPLAY") || QCoreApplication::instance())
            return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "bench_foundation";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

bool PumpUntil(const std::function<bool()> &cond)
{
    QDeadlineTimer until(20000);
    while (!cond()) {
        if (until.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The companion program holding the clipboard or showing windows.
class Owner
{
public:
    explicit Owner(const QStringList &args)
    {
        p.start(QStringLiteral(BVX_X11_HELPER), args);
        ok = p.waitForStarted(10000) && PumpUntil([this] { return p.canReadLine(); }) &&
             p.readLine().trimmed() == "ready";
    }
    ~Owner()
    {
        p.closeWriteChannel();
        PumpUntil([this] { return p.state() == QProcess::NotRunning; });
    }
    QProcess p;
    bool ok = false;
};

struct Targets {
    QTemporaryDir dir;
    QStringList args{"clip"};
    Targets()
    {
        const char *names[] = {"text/plain", "text/html", "application/x-bench"};
        const qsizetype sizes[] = {64 * 1024, 960 * 1024, 1024 * 1024};
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.path() + QStringLiteral("/t%1").arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(sizes[i], char('a' + i)));
            args << QString::fromLatin1(names[i]) + u'=' + path;
        }
    }
};

bool HeldByOther()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return !QGuiApplication::clipboard()->ownsClipboard() && m && m->hasFormat("application/x-bench");
}

void BM_ClipboardSaveRestore(benchmark::State &state)
{
    if (!DisplayApp()) {
        state.SkipWithError("needs an X display");
        return;
    }
    Targets targets;
    for (auto _ : state) {
        state.PauseTiming();
        auto owner = std::make_unique<Owner>(targets.args);
        if (!owner->ok || !PumpUntil(HeldByOther)) {
            state.SkipWithError("clipboard owner did not start");
            return;
        }
        state.ResumeTiming();
        bvx::SaveClipboard(true, false);
        bvx::RestoreClipboard(true, false);
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClipboardSaveRestore)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ClipboardBareReadAndSet(benchmark::State &state)
{
    if (!DisplayApp()) {
        state.SkipWithError("needs an X display");
        return;
    }
    Targets targets;
    for (auto _ : state) {
        state.PauseTiming();
        auto owner = std::make_unique<Owner>(targets.args);
        if (!owner->ok || !PumpUntil(HeldByOther)) {
            state.SkipWithError("clipboard owner did not start");
            return;
        }
        state.ResumeTiming();
        const QMimeData *m = QGuiApplication::clipboard()->mimeData();
        qsizetype total = 0;
        for (const char *f : {"text/plain", "text/html", "application/x-bench"})
            total += m->data(QLatin1String(f)).size();
        benchmark::DoNotOptimize(total);
        auto *mine = new QMimeData;
        mine->setText(QStringLiteral("x"));
        QGuiApplication::clipboard()->setMimeData(mine);
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClipboardBareReadAndSet)->Unit(benchmark::kMillisecond)->Iterations(15);

bvx::x11::TWindowId BenchWindow(std::unique_ptr<Owner> &owner)
{
    owner = std::make_unique<Owner>(QStringList{"windows", "1", "BvxBenchWindow"});
    bvx::x11::TWindowId found = 0;
    PumpUntil([&] {
        for (auto w : bvx::x11::TopLevelWindows())
            if (bvx::x11::WindowTitle(w) == QLatin1String("BvxBenchWindow 1"))
                found = w;
        return found != 0;
    });
    return found;
}

void BM_GetWindowExeName(benchmark::State &state)
{
    if (!DisplayApp()) {
        state.SkipWithError("needs an X display");
        return;
    }
    std::unique_ptr<Owner> owner;
    const auto w = BenchWindow(owner);
    for (auto _ : state)
        benchmark::DoNotOptimize(bvx::GetWindowExeName(w));
}
BENCHMARK(BM_GetWindowExeName);

void BM_BarePidPropertyAndReadlink(benchmark::State &state)
{
    if (!DisplayApp()) {
        state.SkipWithError("needs an X display");
        return;
    }
    std::unique_ptr<Owner> owner;
    const auto w = BenchWindow(owner);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const char *name = "_NET_WM_PID";
    auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t pidAtom = atom->atom;
    free(atom);
    for (auto _ : state) {
        auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                                         nullptr);
        const uint32_t pid = *static_cast<uint32_t *>(xcb_get_property_value(r));
        free(r);
        char buf[PATH_MAX];
        const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
        const ssize_t n = readlink(link.constData(), buf, sizeof buf);
        benchmark::DoNotOptimize(QString::fromLocal8Bit(buf, int(n)));
    }
    xcb_disconnect(c);
}
BENCHMARK(BM_BarePidPropertyAndReadlink);

void BM_ListProcesses(benchmark::State &state)
{
    QList<bvx::TProcessEntry> list;
    for (auto _ : state) {
        bvx::ListProcesses(list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ListProcesses)->Unit(benchmark::kMicrosecond);

void BM_BareProcScanWithExeLinks(benchmark::State &state)
{
    for (auto _ : state) {
        QList<QPair<QString, qint64>> list;
        for (const QString &e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint64 pid = e.toLongLong(&ok);
            if (!ok)
                continue;
            char buf[PATH_MAX];
            const QByteArray link = "/proc/" + e.toLatin1() + "/exe";
            const ssize_t n = readlink(link.constData(), buf, sizeof buf);
            list.append({n > 0 ? QString::fromLocal8Bit(buf, int(n)).section(u'/', -1) : QString(), pid});
        }
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_BareProcScanWithExeLinks)->Unit(benchmark::kMicrosecond);

} // namespace
