#pragma once
// Environment, path and file queries. Paths may use "\" or "/"; results keep
// "\" where the input uses it (stored paths) and use "/" otherwise.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace bvx {

QString GetEnvVariable(const QString &Name);
// Expands %NAME%, $NAME and ${NAME}; unknown names stay as written.
QString ExpandEnvVars(const QString &Text);
QString ExpandExePath(const QString &Path);
QString GetLongPath(const QString &Path);
QString ExtractParentPath(const QString &Folder);
QString JoinPath(const QString &A, const QString &B);
bool HasShortExt(const QString &Name);
bool IsFullPath(const QString &Path);
// Same filesystem as the program file.
bool IsOnExeDrive(const QString &Path);

// Throws EQozFileError (message, CR, Path) when a folder cannot be created.
bool ForceDirs(const QString &Path);
// Throws EQozFileError when a listed file exists but cannot be deleted.
int DeleteFilesIn(const QString &Folder, const QStringList &Names);
bool IsFolderEmpty(const QString &Folder, const QString &Ext, bool CountFolders);
QString FindFirstFileName(const QString &Folder, const QString &Mask);
bool ListFolderFiles(const QString &Folder, const QString &Mask, QStringList &List);
// Throws EQozFileError when the file cannot be read.
bool IsZipFile(const QString &FileName);
// Which 0: creation (birth) time, 1: last write; the current time on failure.
QDateTime GetFileTimeLocal(const QString &FileName, int Which);
QDateTime GetFileTimeUTC(const QString &FileName, int Which);
std::int64_t GetFileSize64(const QString &FileName);

QString ReplaceSetChars(const QString &Text);
int PercentOf(int A, int B);
bool IsOfficeHours();
bool IsOfficeHoursAt(const QDateTime &LocalTime);
// Language identifier of the message locale: 0x0407 for German, else 9.
int GetLocaleDefaultLanguage();

// Whether a file name matches a mask with "*" and "?" (case-insensitive; "*.*"
// matches every name).
bool MatchesFileMask(const QString &Name, const QString &Mask);

} // namespace bvx
