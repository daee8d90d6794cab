// Key-to-message latency on a private Xvfb: a key sent through XTest until
// its WM_HOOKCHAR arrives on the main thread, beside the bare RECORD delivery
// time of the same key measured in the same run.
#include "keyhook/hook_messages.h"
#include "platform/ipc/window_messages.h"
#include "keyhook/qozkey.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/x11_record_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bvx {
namespace {

using TClock = std::chrono::steady_clock;

struct TXvfb {
    pid_t Pid = 0;
    std::string Name;
    TXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&Pid, "Xvfb", nullptr, nullptr, const_cast<char **>(argv), environ))
            Pid = 0;
        close(fds[1]);
        char c;
        pollfd p{fds[0], POLLIN, 0};
        std::string n;
        while (Pid && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            n.push_back(c);
        close(fds[0]);
        if (!n.empty())
            Name = ":" + n;
    }
    ~TXvfb()
    {
        if (Pid) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
};

class TProbe : public QObject {
public:
    int Chars = 0;
    bool Ready = false;
    bool event(QEvent *e) override
    {
        if (e->type() != TWindowMessageEvent::EventType())
            return QObject::event(e);
        auto *m = static_cast<TWindowMessageEvent *>(e);
        Chars += m->Msg == WM_HOOKCHAR;
        Ready |= m->Msg == WM_HOOKREADY;
        return true;
    }
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_KeyToMessage(benchmark::State &st)
{
    static int argc = 1;
    static char name[] = "bench_keyhook";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    TXvfb xvfb;
    if (xvfb.Name.empty()) {
        st.SkipWithError("Xvfb did not start");
        return;
    }
    setenv("DISPLAY", xvfb.Name.c_str(), 1);
    TProbe probe;
    intptr_t handle = RegisterMessageWindow(&probe);
    SetHook(handle);
    auto until = [](auto pred) {
        auto end = TClock::now() + std::chrono::seconds(5);
        while (!pred() && TClock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return pred();
    };
    if (!until([&] { return probe.Ready; })) {
        st.SkipWithError("hook not ready");
        return;
    }
    struct TSeen {
        int Count = 0;
    } seen;
    auto record = TX11RecordSource::Open(
        xvfb.Name,
        [](void *self, const TX11InputEvent &ev) {
            if (ev.Type == 2) // KeyPress
                ++static_cast<TSeen *>(self)->Count;
        },
        &seen);
    std::vector<double> hook, bare;
    const char16_t key = u'a';
    for (auto _ : st) {
        int chars = probe.Chars;
        int presses = seen.Count;
        auto start = TClock::now();
        SendCharsAsKeys(&key, 1, 0);
        double recordMs = -1, hookMs = -1;
        auto end = start + std::chrono::seconds(2);
        while ((recordMs < 0 || hookMs < 0) && TClock::now() < end) {
            record->Process();
            auto now = TClock::now();
            if (recordMs < 0 && seen.Count > presses)
                recordMs = std::chrono::duration<double, std::milli>(now - start).count();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (hookMs < 0 && probe.Chars > chars)
                hookMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        }
        st.SetIterationTime(hookMs / 1000.0);
        hook.push_back(hookMs);
        bare.push_back(recordMs);
    }
    record.reset();
    QuitHookThread();
    UnregisterMessageWindow(handle);
    double p99 = Percentile(hook, 0.99), bareP99 = Percentile(bare, 0.99);
    st.counters["hook_p99_ms"] = p99;
    st.counters["record_p99_ms"] = bareP99;
    st.counters["p99_ratio"] = bareP99 > 0 ? p99 / bareP99 : 0;
    st.counters["hook_median_ms"] = Percentile(hook, 0.5);
    st.counters["record_median_ms"] = Percentile(bare, 0.5);
}
BENCHMARK(BM_KeyToMessage)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bvx
