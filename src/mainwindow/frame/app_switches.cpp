#include "mainwindow/frame/app_switches.h"

#include "foundation/text_scanning.h"
#include "phrasedata/data_utils.h"

namespace bvx
{

QString AppSwitchEntry(const QString &Exe, const QString &Title, const QString &List)
{
    if (PosTextNoEsc(Exe, List) == 0)
        return Exe;
    QString quoted = Title;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return Exe + QStringLiteral(" \"") + quoted + u'"';
}

void SwitchAppDetection(bool Checked, const QString &Exe, const QString &Title, QString &Allowed,
                        QString &Declined)
{
    if (Exe.isEmpty())
        return;
    QString &from = Checked ? Allowed : Declined;
    QString &to = Checked ? Declined : Allowed;
    // The program leaves the one list and, alone or with this window, joins the other.
    const QString entry = AppSwitchEntry(Exe, Title, to);
    from = SubtractAppLists(from, Exe);
    to = MergeAppLists(to, entry);
}

} // namespace bvx
