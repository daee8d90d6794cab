#include "updater/command_runner.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char **environ;

namespace bvx
{

namespace
{

// The texts of a vector and the pointer array posix_spawn takes.
struct TCStrings {
    std::vector<QByteArray> Texts;
    std::vector<char *> Pointers;
    explicit TCStrings(const QStringList &List)
    {
        for (const QString &s : List)
            Texts.push_back(QFile::encodeName(s));
        for (QByteArray &t : Texts)
            Pointers.push_back(t.data());
        Pointers.push_back(nullptr);
    }
};

pid_t Spawn(const QStringList &Argv, const QStringList &Env, int OutFd, bool NewSession)
{
    if (Argv.isEmpty() || Argv.first().isEmpty())
        return 0;
    TCStrings args(Argv);
    TCStrings env(Env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (OutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, OutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (NewSession)
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args.Pointers[0], &actions, &attr, args.Pointers.data(),
                                Env.isEmpty() ? environ : env.Pointers.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

} // namespace

int WaitForCommand(pid_t Pid)
{
    if (Pid <= 0)
        return -1;
    int status = 0;
    while (::waitpid(Pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TCommandResult RunAndWait(const QStringList &Argv)
{
    TCommandResult r;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return r;
    const pid_t pid = Spawn(Argv, {}, out[1], false);
    ::close(out[1]);
    if (pid <= 0) {
        ::close(out[0]);
        return r;
    }
    r.Started = true;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0)
            r.Output.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(out[0]);
    r.ExitCode = WaitForCommand(pid);
    return r;
}

pid_t SpawnCommand(const QStringList &Argv, const QStringList &Env)
{
    return Spawn(Argv, Env, -1, true);
}

} // namespace bvx
