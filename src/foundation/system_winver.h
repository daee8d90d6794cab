#pragma once
// Name of the operating system and of the kind of session, for the
// diagnostic log and the error report.
#include <QString>

namespace bvx {

// PRETTY_NAME of os-release, with " (Build <kernel release>)" when ShowBuild.
QString GetWindowsVersionName(bool ShowBuild, bool WithUBR);
// Optional virtual-machine prefix, then "Local session" or "Remote session".
QString GetSessionTypeName();

// Pieces of the above, from given texts.
QString VersionNameFrom(const QString &OsRelease, const QString &KernelRelease, bool ShowBuild);
QString VirtualMachinePrefix(const QString &ProductName);

} // namespace bvx
