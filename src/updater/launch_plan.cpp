#include "updater/launch_plan.h"

#include <QDir>
#include <QFile>

#include <systemd/sd-login.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bvx
{

namespace
{

const char *const kSessionVariables[] = {"DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                         "DBUS_SESSION_BUS_ADDRESS"};

QString TakeString(char *Text)
{
    const QString s = Text ? QString::fromUtf8(Text) : QString();
    std::free(Text);
    return s;
}

// The session variables of process Pid ("NAME=value").
QStringList SessionVariablesOf(const QString &Pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(Pid));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &entry : f.readAll().split('\0'))
        for (const char *name : kSessionVariables)
            if (entry.startsWith(QByteArray(name) + '='))
                out << QString::fromUtf8(entry);
    return out;
}

bool HasVariable(const QStringList &Env, const char *Name)
{
    const QString prefix = QLatin1String(Name) + QLatin1Char('=');
    for (const QString &e : Env)
        if (e.startsWith(prefix))
            return true;
    return false;
}

} // namespace

std::optional<TUserSession> FindSeatSession(uid_t Uid)
{
    char **sessions = nullptr;
    const int n = sd_uid_get_sessions(Uid, 1, &sessions);
    std::optional<TUserSession> found;
    for (int i = 0; i < n; ++i) {
        char *seat = nullptr;
        if (!found && sd_session_get_seat(sessions[i], &seat) >= 0 && seat &&
            std::strcmp(seat, "seat0") == 0 && sd_session_is_active(sessions[i]) > 0) {
            TUserSession s;
            s.Id = QString::fromUtf8(sessions[i]);
            s.Seat = QStringLiteral("seat0");
            // A process of the user in that session tells its display
            // variables; the one with the most of them wins.
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                bool number = false;
                const pid_t p = pid_t(pid.toInt(&number));
                uid_t owner = 0;
                char *session = nullptr;
                if (!number || sd_pid_get_owner_uid(p, &owner) < 0 || owner != Uid)
                    continue;
                const bool same = sd_pid_get_session(p, &session) >= 0 && session &&
                                  std::strcmp(session, sessions[i]) == 0;
                std::free(session);
                if (!same)
                    continue;
                const QStringList env = SessionVariablesOf(pid);
                if (env.size() > s.Environment.size())
                    s.Environment = env;
            }
            char *display = nullptr;
            if (!HasVariable(s.Environment, "DISPLAY") && sd_session_get_display(sessions[i], &display) >= 0)
                s.Environment << QStringLiteral("DISPLAY=") + TakeString(display);
            else
                std::free(display);
            found = s;
        }
        std::free(seat);
        std::free(sessions[i]);
    }
    std::free(sessions);
    return found;
}

std::optional<TLaunchPlan> BuildLaunchPlan(uid_t Uid, const QString &Program, const TUserSession &Session)
{
    passwd pw{};
    passwd *result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(Uid, &pw, buf.data(), buf.size(), &result) != 0 || !result)
        return std::nullopt;
    TLaunchPlan plan;
    plan.Uid = Uid;
    plan.Gid = pw.pw_gid;
    plan.UserName = QString::fromUtf8(pw.pw_name);
    plan.SessionId = Session.Id;
    int count = 64;
    plan.Groups.resize(size_t(count));
    if (getgrouplist(pw.pw_name, pw.pw_gid, plan.Groups.data(), &count) < 0) {
        plan.Groups.resize(size_t(count));
        getgrouplist(pw.pw_name, pw.pw_gid, plan.Groups.data(), &count);
    }
    plan.Groups.resize(size_t(count));
    plan.Program = Program;
    plan.Arguments = {Program};
    const QString home = QString::fromUtf8(pw.pw_dir);
    plan.WorkingFolder = QDir(home).exists() ? home : QStringLiteral("/");
    plan.Environment = {QStringLiteral("HOME=") + home, QStringLiteral("USER=") + plan.UserName,
                        QStringLiteral("LOGNAME=") + plan.UserName,
                        QStringLiteral("SHELL=") + QString::fromUtf8(pw.pw_shell),
                        QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin")};
    for (const QString &e : Session.Environment)
        for (const char *name : kSessionVariables)
            if (e.startsWith(QLatin1String(name) + QLatin1Char('=')) && !HasVariable(plan.Environment, name))
                plan.Environment << e;
    const QString runtime = QStringLiteral("/run/user/%1").arg(Uid);
    if (!HasVariable(plan.Environment, "XDG_RUNTIME_DIR"))
        plan.Environment << QStringLiteral("XDG_RUNTIME_DIR=") + runtime;
    if (!HasVariable(plan.Environment, "DBUS_SESSION_BUS_ADDRESS") && QFile::exists(runtime + QStringLiteral("/bus")))
        plan.Environment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + runtime + QStringLiteral("/bus");
    return plan;
}

bool StartInUserSession(const TLaunchPlan &Plan)
{
    if (Plan.Program.isEmpty() || Plan.Arguments.isEmpty() || Plan.Uid == uid_t(-1))
        return false;
    // Everything the child needs is made before the fork: after it only
    // system calls run.
    std::vector<QByteArray> args, env;
    for (const QString &a : Plan.Arguments)
        args.push_back(QFile::encodeName(a));
    for (const QString &e : Plan.Environment)
        env.push_back(e.toUtf8());
    std::vector<char *> argv, envp;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray program = QFile::encodeName(Plan.Program);
    const QByteArray folder = QFile::encodeName(Plan.WorkingFolder);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        // A grandchild runs the program, so that the service need not reap it.
        ::close(ready[0]);
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        // The service blocks its stop signals; the program must not inherit that.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        char fail = 1;
        if (::setgroups(Plan.Groups.size(), Plan.Groups.data()) != 0 || ::setgid(Plan.Gid) != 0 ||
            ::setuid(Plan.Uid) != 0 || (Plan.Uid != 0 && ::setuid(0) == 0) || ::chdir(folder.constData()) != 0) {
            (void)!::write(ready[1], &fail, 1);
            ::_exit(127);
        }
        ::execve(program.constData(), argv.data(), envp.data());
        (void)!::write(ready[1], &fail, 1);
        ::_exit(127);
    }
    ::close(ready[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes on exec: nothing read means the program runs.
    char fail = 0;
    ssize_t n;
    do
        n = ::read(ready[0], &fail, 1);
    while (n < 0 && errno == EINTR);
    ::close(ready[0]);
    return n == 0;
}

} // namespace bvx
