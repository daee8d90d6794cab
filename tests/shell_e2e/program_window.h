#pragma once
// The running program's window on the display, reached with xdotool.

#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"

#include <QProcess>
#include <QStringList>
#include <QThread>

#include <initializer_list>

namespace bvx::test
{

// The program's visible window, once it shows (empty when it does not).
inline QString ProgramWindow(TProgramRun &Session)
{
    QString window;
    WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(Session.Process().processId())})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 20000);
    return window;
}

// Starts the program on the session's phrase files, opens its window with a
// second start as a user does, waits until the window shows the first file and
// activates it; empty when a step fails (the session's log tells which).
inline QString OpenProgramWindow(TProgramSession &Session)
{
    const QString program = QStringLiteral(BVX_PROGRAM);
    if (!Session.Start(program) || !Session.WaitLog(QStringLiteral("Application is ready")) ||
        Session.StartAgain(program, {}) != 0)
        return {};
    const QString window = ProgramWindow(Session);
    if (window.isEmpty() || !Session.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000))
        return {};
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return window;
}

// Keys pressed one after the other in the window, each given time to act.
inline void PressKeys(const QString &Window, std::initializer_list<const char *> Keys)
{
    for (const char *k : Keys) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), Window, QLatin1String(k)});
        QThread::msleep(150);
    }
}

} // namespace bvx::test
