#pragma once
// xdotool on the test display: what it prints, trimmed.
#include <QProcess>
#include <QString>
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

} // namespace bvx::test
