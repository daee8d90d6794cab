#pragma once
// Desktop and shell services, installed-software queries and cloud-storage
// folders. Answers that only the Windows registry holds are "not there".
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace bvx {

// Roaming application-data folder, set at start-up (used by GetDropboxFolder);
// the home folder when not set.
extern QString RoamingAppDataFolder;

QWidget *GetTopParent(QWidget *Control);
// Writes a .desktop launcher for Target with Arguments to LinkFile.
bool CreateShortcut(const QString &Target, const QString &Arguments, const QString &LinkFile);
QString BrowseForFolder(const QString &Caption, const QString &Prompt, const QString &InitialFolder);
// Moves the file to the desktop trash.
void RecycleFile(const QString &FileName);
// Deletes a folder tree; refuses "/", the home folder and relative paths, and
// never follows symbolic links out of the tree.
void DeleteFolder(const QString &Folder);
bool AreBalloonTipsEnabled();
// From the desktop's color-scheme setting; False when it cannot be read.
bool GetWindowsLightTheme(bool &AppsLight, bool &SystemLight);

// The office program's command (unset: "soffice" from PATH).
QString &OfficeProgram();
// The office program can be started (its file found and executable).
bool OfficeProgramFound();
// 1 when the office program is found, else 0.
int GetWordVersion();
bool WordVersionAtLeast(int V);
// The normal template: Brevantix/Templates/Normal.dotm (or .dot) in the
// user's data folder; empty when neither exists (file dialogs then start in
// the desktop's templates folder).
QString GetNormalTemplatePath();
int GetOutlookVersion();
bool IsOutlookInstalled();
int GetExcelVersion();
// True: spreadsheets need no outside program.
bool IsExcelInstalled();
QString GetAutoHotkeyScript();
QString GetDirectAccessDataFile();
QString GetGhostTyperMRU(bool FirstOnly);
bool FindSecuritySuite(QStringList *List);

QString GetDropboxFolder();
QString GetSkyDriveFolder();
QString GetOneDriveFolder();
QString GetGoogleDriveFolder();
QString GetICloudFolder();
bool IsInCloudFolder(const QString &Path);

} // namespace bvx
