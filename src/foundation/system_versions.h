#pragma once
// Version texts of files and programs. The program's own binaries carry a
// file-information marker (version, description, copyright); other files
// give "0.0.0" and empty texts.
#include <QString>

namespace bvx {

QString GetFileVersionStr(const QString &FileName);
QString GetFileDescription(const QString &FileName);
QString GetFileCopyright(const QString &FileName);
QString GetAppDisplayName(const QString &FileName);
QString CapitalizeFirst(const QString &Text);
// 13005010 -> "13.5.10"; 0 -> "".
QString IntToVersion(int V);
// Width 3: "13.5.10" -> 13005010; 0 when Text is no version.
int VersionToInt(int Width, const QString &Text);
// The running program's version (the application's version text) as such a number.
int ProgramVersionNumber();
// The version number of a version text, a beta build's as for its release:
// the number of the leading digits and dots ("18.1.0 beta 2" gives 18001000);
// 0 when the text does not start with a number.
int ReleaseVersionNumber(const QString &VersionText);
// A beta build says so in its version text ("18.1.0 beta 2", "18.1.0-beta");
// a release build's text is the bare number.
bool IsBetaVersionText(const QString &Version);
// Whether the running program is a beta build (its version text decides).
bool ProgramIsBetaBuild();

} // namespace bvx
