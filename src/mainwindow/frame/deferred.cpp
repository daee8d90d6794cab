// Work that waits until two seconds after start-up.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"

#include <QDir>
#include <QFileInfo>

namespace bvx
{

namespace
{

struct TConflict {
    const char *Process, *Display;
};
// Keyboard tools that fight over the same keys, in the order they are named.
const TConflict kConflicts[] = {
    {"itype", "Microsoft IntelliType"},
    {"ipoint", "Microsoft IntelliPoint"},
    {"PhraseExpander", "PhraseExpander"},
    {"Breevy", "Breevy"},
    {"AutoHotKey", "AutoHotKey"},
    {"ActiveWords", "ActiveWords"},
    {"Typing Assistant", "Typing Assistant"},
    {"Typing Assistant64", "Typing Assistant"},
    {"TBDeluxe", "Textbausteinverwaltung Deluxe"},
    {"PowerToys.KeyboardManagerEngine", "PowerToys"},
    {"vDos", "vDos"},
};

QStringList RunningExecutables()
{
    QStringList out;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.at(0).isDigit())
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty())
            out << exe;
    }
    return out;
}

} // namespace

QStringList TqozMWnd4::CheckIncompatibleApps(const QStringList &ExeNames) const
{
    QStringList found;
    for (const TConflict &c : kConflicts)
        for (const QString &exe : ExeNames)
            if (QFileInfo(exe).completeBaseName().compare(QLatin1String(c.Process), Qt::CaseInsensitive) == 0)
                found << QLatin1String(c.Display);
    return found;
}

void TqozMWnd4::DelayTimerTimer()
{
    DelayTimer.stop();
    if (fCmd.doFocusRect)
        WndTimer.start();
    if (!fCmd.ProtocolAct.isEmpty()) {
        const QString cmd = fCmd.ProtocolAct;
        fCmd.ProtocolAct.clear();
        fExpansion->ProcRemoteCommand(cmd, TCommandSource::Link);
    }
    if (fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("ShowIcompatDlg"))) {
        const QStringList found = CheckIncompatibleApps(RunningExecutables());
        if (!found.isEmpty())
            Tray().ShowNotification(QStringLiteral("These programs may use the same keys:\r") +
                                        found.join(QLatin1Char('\r')),
                                    QString(), 10000, QString());
    }
    DoLog(QStringLiteral("CheckAsian begin"), 0);
    DoLog(QStringLiteral("CheckAsian end"), 0);
}

} // namespace bvx
