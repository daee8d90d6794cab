// Names and small records of the shared-folder synchronisation of database
// files: user files, change files and the users database in the folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QFileInfo;

namespace bvx
{

// Database version written into user files and compared with the
// participants' ones; hub and change files of kSyncNewerDBVersion or later
// come from a newer program and are not applied.
inline constexpr int kSyncDBVersion = 18000044;
inline constexpr int kSyncNewerDBVersion = 18000045;
inline constexpr int kSyncUserFileVersion = 16000156;

struct TSyncUserData {
    QString UUID, User;
    int AppVersion = 0, DBVersion = 0, OS = 0;
    QDateTime LinkTimeStamp, SyncTimeStamp;
    bool IsLocal = false, IsMaster = false, IsConfigMaster = false;
};

// "<DBName>_<id>_<n>.usr", "<DBName>_users.db", "<DBName>_<id>_<n>.qozdbupd".
QString SyncUserFileName(const QString &DBName, const QString &UUID, int Number);
QString SyncUsersDBName(const QString &DBName);
QString SyncChangeFileName(const QString &DBName, const QString &UUID, qint64 Number);
// The participant id of a user or change file of DBName (the 8 characters
// after "<DBName>_"); false for a file of another database.
bool ParseSyncFileName(const QString &DBName, const QString &FileName, QString &AUUID);
// Reads a user file; fields that cannot be read stay as they are. Only the
// file's first kSyncUserFileMaxBytes are read (another participant wrote it).
inline constexpr qint64 kSyncUserFileMaxBytes = 64 * 1024;
bool ReadSyncUsrData(const QString &UsrFilePath, TSyncUserData &AUserRec);
// The lines of this program's user file: the file version, the participant
// (computer\\user), the program version, the system and the database version.
QString SyncUserFileText(const QString &Identity, int AppVersion);
// Reads the bytes of a user file as ReadSyncUsrData does.
void ReadSyncUsrText(const QByteArray &Bytes, TSyncUserData &AUserRec);
// A participant id as this program writes them: 8 hex digits. Files and
// users rows naming anything else are skipped.
bool IsSyncParticipantId(const QString &UUID);
// The change files of DBName waiting in the folder, oldest first; those of
// a malformed participant id go to Skipped.
QStringList ListSyncChangeFiles(const QString &SyncFolder, const QString &DBName,
                                QStringList *Skipped = nullptr);

class TDBQuery;
// Calls Each for every user file of DBName in Folder, read into a record
// with its participant id; files of a malformed id go to Skipped.
void WalkSyncUserFiles(const QString &Folder, const QString &DBName,
                       const std::function<void(const QFileInfo &, TSyncUserData &)> &Each,
                       const std::function<void(const QString &)> &Skipped);
// A users row for a participant unless it has one (a failure is ignored:
// another participant may be writing the same row).
void InsertSyncUserRow(TDBQuery &Q, const TSyncUserData &Rec, const QDateTime &LinkTime,
                       int IsMaster);

} // namespace bvx
