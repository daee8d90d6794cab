#pragma once
// The running program's window on the display, reached with xdotool.

#include "e2e/e2e_session.h"

#include <QProcess>
#include <QStringList>

namespace bvx::test
{

inline QString Xdotool(const QStringList &Args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), Args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's visible window, once it shows (empty when it does not).
inline QString ProgramWindow(TProgramSession &Session)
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

} // namespace bvx::test
