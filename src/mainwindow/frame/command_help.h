#pragma once
// The command line as the user asks about it: the help text that lists the
// switches, the arguments that ask for it, and the arguments no switch knows.

#include <QString>
#include <QStringList>

namespace bvx
{

// "--help", "-help", "-h", "-?" and "/?" (any case).
bool IsHelpSwitch(const QString &Arg);
// One line per switch: the switch, its value if it takes one, what it does.
QString CommandLineHelp(const QString &Program);
// The arguments that look like switches (start with "-") and that none of
// the program's switches takes, in their order. Secret values never show:
// such a switch is known.
QStringList UnknownSwitches(const QStringList &Args);

} // namespace bvx
