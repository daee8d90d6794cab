#pragma once
// xdotool on the test display: what it prints, trimmed.
#include "support/program_run.h"

#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

namespace bvx::test
{

inline QString Xdotool(const QStringList &Args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), Args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The last shown window of the program Pid, given the keyboard as a
// user's click would; empty when none shows within 20 s.
inline QString FocusProgramWindow(qint64 Pid)
{
    QString window;
    WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(Pid)})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 20000);
    if (window.isEmpty())
        return window;
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    return window;
}

// A point in the empty first row of the trigger list in the detail area of
// the program's Window. Log is the program's log: its "Editor fields" line
// tells where the row's autotext field is; without it the row is taken at
// the top of the area, 250 pixels from the window's right edge, where the
// "Ribbon shown" line tells how far the captions over the trees push it down.
inline QPoint DetailTopRow(const QString &Window, const QString &Log)
{
    // The autotext field of the list's first row, where the window's log
    // tells it for the item shown last (a panel of the item may stand above
    // the list).
    const qsizetype fields = Log.lastIndexOf(QStringLiteral("Editor fields: "));
    if (fields >= 0 && fields > Log.lastIndexOf(QStringLiteral("LoadFrame: "))) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\bAutotext (-?\\d+),(-?\\d+)"))
                .match(Log.mid(fields, Log.indexOf(u'\n', fields) - fields));
        if (m.hasMatch())
            return {m.captured(1).toInt(), m.captured(2).toInt()};
    }
    QMap<QString, int> geometry;
    for (const QString &line : Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window})
                                   .split(u'\n'))
        geometry.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    // The row lies 36 px below the top of the trees (their header and the detail caption).
    const int reported = TreesTopInLog(Log);
    const int trees = reported >= 0 ? reported : 121;
    return {geometry.value(QStringLiteral("X")) + geometry.value(QStringLiteral("WIDTH")) - 250,
            geometry.value(QStringLiteral("Y")) + trees + 36};
}

} // namespace bvx::test
