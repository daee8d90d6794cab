#include "aiplugins/common/process_runner.h"

#include "aiplugins/common/text_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

extern char **environ;

namespace bvx::plug
{

namespace
{

struct TJob {
    pid_t Pid = 0;
    std::atomic<bool> Killed{false};
};

struct TJobs {
    std::mutex Lock;
    std::map<std::string, std::shared_ptr<TJob>> ByName;
};

TJobs &Jobs()
{
    static TJobs j;
    return j;
}

std::string Errno(int E)
{
    return std::strerror(E);
}

// The environment of the child: own variables win over inherited ones.
std::vector<std::string> ChildEnvironment(const std::vector<std::string> &Own)
{
    std::vector<std::string> own = Own;
    own.emplace_back("PYTHONIOENCODING=utf-8");
    own.emplace_back("PYTHONUNBUFFERED=1");
    std::set<std::string> names;
    std::vector<std::string> env;
    for (const std::string &v : own) {
        const std::string name = v.substr(0, v.find('='));
        if (names.insert(name).second)
            env.push_back(v);
    }
    for (char **e = environ; e && *e; ++e) {
        const std::string v = *e;
        if (!names.count(v.substr(0, v.find('='))))
            env.push_back(v);
    }
    return env;
}

void Wait(std::chrono::milliseconds Ms)
{
    std::this_thread::sleep_for(Ms);
}

// Terminates group Pgid: SIGTERM, SIGKILL when still alive after 2 s, then
// waits until none of it is left.
void EndGroup(pid_t Pgid)
{
    ::kill(-Pgid, SIGTERM);
    for (int i = 0; i < 100 && GroupAlive(Pgid); ++i)
        Wait(std::chrono::milliseconds(20));
    if (GroupAlive(Pgid))
        ::kill(-Pgid, SIGKILL);
    for (int i = 0; i < 500 && GroupAlive(Pgid); ++i)
        Wait(std::chrono::milliseconds(10));
}

} // namespace

void PrepareRunner()
{
    Jobs();
}

bool GroupAlive(int Pgid)
{
    DIR *d = ::opendir("/proc");
    if (!d)
        return ::kill(-Pgid, 0) == 0;
    bool alive = false;
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        // pid (comm) state ppid pgrp ...; comm may hold blanks and brackets.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0, pgrp = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3)
            continue;
        if (pgrp == Pgid && state != 'Z' && state != 'X') {
            alive = true;
            break;
        }
    }
    ::closedir(d);
    return alive;
}

TRunResult RunProcess(const TRunOptions &Options)
{
    TRunResult result;
    if (Options.Argv.empty()) {
        result.ErrorMessage = "[CreateProcess failed] no program";
        return result;
    }
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    const bool captureOut = bool(Options.OnOutput), captureErr = bool(Options.OnError);
    if ((captureOut && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (captureErr && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        result.ErrorMessage = std::string("[") +
                              (captureOut && outPipe[0] < 0 ? "hStdOutput" : "hStdError") +
                              " CreatePipe failed] " + Errno(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                ::close(fd);
        return result;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (captureOut)
        posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    if (captureErr)
        posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    if (!Options.WorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&fa, Options.WorkingFolder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group; default signal handling in the child.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> env = ChildEnvironment(Options.Environment);
    std::vector<char *> envp, argv;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = Options.Argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    auto job = std::make_shared<TJob>();
    pid_t pid = 0;
    // Registered before the start, so a cancel that comes at once finds it.
    if (!Options.JobName.empty()) {
        std::lock_guard lock(Jobs().Lock);
        Jobs().ByName[Options.JobName] = job;
    }
    const auto unregister = [&] {
        if (Options.JobName.empty())
            return;
        std::lock_guard lock(Jobs().Lock);
        auto it = Jobs().ByName.find(Options.JobName);
        if (it != Jobs().ByName.end() && it->second == job)
            Jobs().ByName.erase(it);
    };
    int rc;
    {
        std::lock_guard lock(Jobs().Lock);
        rc = ::posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
        if (rc == 0)
            job->Pid = pid;
    }
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc == 0 && job->Killed)
        EndGroup(pid);
    if (captureOut)
        ::close(outPipe[1]);
    if (captureErr)
        ::close(errPipe[1]);
    if (rc != 0) {
        if (captureOut)
            ::close(outPipe[0]);
        if (captureErr)
            ::close(errPipe[0]);
        unregister();
        result.ErrorMessage = "[CreateProcess failed] " + Errno(rc);
        return result;
    }

    // Reads both streams until they end; UTF-8 split between two pieces is
    // carried over to the next one.
    std::string outCarry, errCarry;
    int fds[2] = {captureOut ? outPipe[0] : -1, captureErr ? errPipe[0] : -1};
    const auto start = std::chrono::steady_clock::now();
    char buf[65536];
    // One piece buffer for the whole run: a fresh one per read would be
    // mapped, cleared and unmapped by the allocator at this size.
    std::u16string piece;
    bool readFailed = false;
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[2];
        int n = 0;
        int which[2];
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                p[n] = {fds[i], POLLIN, 0};
                which[n++] = i;
            }
        // One stream and no time limit: nothing to wait for but that stream,
        // so the read itself waits (a kill ends it through the closed pipe).
        const bool waitInRead = n == 1 && Options.TimeLimitMs <= 0;
        if (waitInRead)
            p[0].revents = POLLIN;
        const int r = waitInRead ? 1 : ::poll(p, nfds_t(n), 200);
        if (r < 0 && errno != EINTR) {
            result.ErrorMessage = "[Polling WaitForProcessCompletion failed] " + Errno(errno);
            readFailed = true;
            break;
        }
        for (int k = 0; k < n && r > 0; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int i = which[k];
            const ssize_t got = ::read(fds[i], buf, sizeof buf);
            if (got > 0) {
                DecodeUtf8(i == 0 ? outCarry : errCarry, std::string_view(buf, size_t(got)), piece);
                if (!piece.empty())
                    (i == 0 ? Options.OnOutput : Options.OnError)(piece);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (Options.TimeLimitMs > 0 && !result.TimedOut &&
            std::chrono::steady_clock::now() - start >
                std::chrono::milliseconds(Options.TimeLimitMs)) {
            result.TimedOut = true;
            EndGroup(pid);
        }
    }
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    if (!outCarry.empty())
        Options.OnOutput(u"\uFFFD");
    if (!errCarry.empty())
        Options.OnError(u"\uFFFD");
    int status = 0;
    pid_t w;
    while ((w = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    unregister();
    if (w < 0) {
        result.ErrorMessage = "[WaitForProcessCompletion failed] " + Errno(errno);
        return result;
    }
    // What the job left running in its group goes with it.
    if (job->Killed || result.TimedOut)
        EndGroup(pid);
    result.Killed = job->Killed;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                        : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (result.Killed)
        result.ExitCode = 0;
    if (readFailed)
        return result;
    if (result.TimedOut) {
        result.ErrorMessage = "The program took longer than its time limit and was ended";
        return result;
    }
    if (result.ExitCode != 0) {
        result.ErrorMessage =
            "Child process completed with ExitCode " + std::to_string(result.ExitCode);
        return result;
    }
    result.Ok = true;
    return result;
}

bool KillProcess(const std::string &JobName)
{
    std::shared_ptr<TJob> job;
    {
        std::lock_guard lock(Jobs().Lock);
        auto it = Jobs().ByName.find(JobName);
        if (it == Jobs().ByName.end())
            return false;
        job = it->second;
        job->Killed = true;
        // Not started yet: the runner ends it as soon as it runs.
        if (job->Pid <= 0)
            return true;
    }
    EndGroup(job->Pid);
    return true;
}

} // namespace bvx::plug
