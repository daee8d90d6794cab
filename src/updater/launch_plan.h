#pragma once
// Starting the program in a user's desktop session from a root service. The
// start is built as data first (who, what, where, with which environment)
// and carried out second, so that what would run can be checked without
// running it.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <vector>

namespace bvx
{

// A user's active graphical session on the main seat.
struct TUserSession {
    QString Id;
    QString Seat;
    // DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS as the
    // session has them ("NAME=value"); those it lacks are left out.
    QStringList Environment;
};

// The user's active session on "seat0" as logind knows it, with the
// environment of one of the user's processes in it.
std::optional<TUserSession> FindSeatSession(uid_t Uid);

struct TLaunchPlan {
    uid_t Uid = uid_t(-1);
    gid_t Gid = gid_t(-1);
    std::vector<gid_t> Groups;
    QString UserName;
    QString SessionId;
    QString Program;
    QStringList Arguments; // argv[0] first
    QString WorkingFolder;
    QStringList Environment; // the whole environment, nothing of the service's
};

// The plan to start Program as Uid in Session: the user's groups, home
// folder, the session's display variables and a plain PATH. Empty when the
// user is unknown.
std::optional<TLaunchPlan> BuildLaunchPlan(uid_t Uid, const QString &Program,
                                           const TUserSession &Session);

// Carries the plan out: a new process drops to the user's groups and ids,
// makes sure it cannot regain root, changes to the working folder and runs
// the program (detached, its output to /dev/null). True when it started.
bool StartInUserSession(const TLaunchPlan &Plan);

} // namespace bvx
