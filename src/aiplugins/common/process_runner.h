#pragma once
// Runs console programs for the plug-in libraries: an argument vector (no
// shell), standard output and standard error captured through pipes, each
// job in its own process group so that a cancel ends all it started.

#include <functional>
#include <string>
#include <vector>

namespace bvx::plug
{

using TOnCaptureProc = std::function<void(const std::u16string &)>;

struct TRunOptions {
    std::vector<std::string> Argv;
    // Name=Value pairs over the program's own environment.
    std::vector<std::string> Environment;
    std::string WorkingFolder;
    TOnCaptureProc OnOutput, OnError;
    // Running jobs can be killed by name (none: not registered).
    std::string JobName;
    // 0: no limit; past it the job's group is killed and the run fails.
    long TimeLimitMs = 0;
};

struct TRunResult {
    bool Ok = false;
    int ExitCode = 0;
    bool Killed = false;
    bool TimedOut = false;
    std::string ErrorMessage;
};

// Blocks until the program ended. A program ending with 0, or killed through
// KillProcess, succeeds; another exit code gives "Child process completed
// with ExitCode N".
TRunResult RunProcess(const TRunOptions &Options);
// Ends the running job JobName: SIGTERM to its group, SIGKILL after 2 s, and
// waits until no process of the group is left. False when none runs by that name.
bool KillProcess(const std::string &JobName);
// Whether any live (not yet ended) process belongs to process group Pgid.
bool GroupAlive(int Pgid);
// Makes the job registry (called before a library makes its engine).
void PrepareRunner();

} // namespace bvx::plug
