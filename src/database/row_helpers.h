#pragma once
#include <functional>
// Bookkeeping rows of the phrase and statistics databases, written on a query
// handed in by the caller. Every value is bound as a parameter; new surrogate
// keys come from the server's own last-insert value, never from max().

#include "database/db_connection.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace bvx {

// Texts are cut to this many characters before they are stored.
constexpr int SQLKeyTextLength = 125;

// Status of the deleting helpers.
constexpr int drDone = 0;
constexpr int drLocked = 1;
constexpr int drFailed = 2;

qint64 GetUserIdOrInsert(TDBQuery &Query, const QString &Name);
qint64 GetWorkgroupIdOrInsert(TDBQuery &Query, const QString &Name);
qint64 GetDomainIdOrInsert(TDBQuery &Query, const QString &Name);

// Kind: 0 users, 1 workgroups, 2 domains. A negative KeyID is found or created by Name.
bool SetItemRights(TDBQuery &Query, const QString &ID, int Kind, qint64 KeyID, const QString &Name, int Rights);
bool DeleteItemRights(TDBQuery &Query, const QString &ID, int Kind, qint64 KeyID, const QString &Name, int Rights);

qint64 AddItemTag(TDBQuery &Query, const QString &TagName, qint64 LevelID, const QString &ID);
bool RemoveItemTag(TDBQuery &Query, qint64 TagID, const QString &ID);
void SetTagLevelName(TDBQuery &Query, const QString &TagName, const QString &NewName, qint64 LevelID);
qint64 AddLevel(TDBQuery &Query);
// Databases before version 16 only (integer node keys, table folderlevels).
qint64 GetOrAddLevel(TDBQuery &Query, const QString &Desc, int HK, bool &Existed, qint64 FolderID);

// Inserts a node row, its detail row and, for files and folders, write
// rights for every user. NewID is the new key, "-1" on failure.
bool InsertDataRow(TDBQuery &Query, const QString &Desc, const QString &ID, const QString &ParentID,
                   qint64 Owner, qint64 ParentIntID, int Pos, int DataType, bool IdIsKey,
                   QString &NewID);
int DeleteDataRow(TDBQuery &Query, const QString &ID);
int DeleteVariable(TDBQuery &Query, qint64 VID);
// Where is a condition on "data" written by the calling code (never from
// data); its values are bound through WhereParams. Kind: 0 plain, 1 record
// the deletions in deleteditems, 2 apply the deletions of the attached
// synchronisation database "impdb".
// KeepSkipped: the ids of the connection's table skipdeldata stay.
int DeleteDataItems(TDBQuery &Query, const QString &Where, int Kind, qint64 SyncRowID,
                    TDriverType DriverType, const QHash<QString, QVariant> &WhereParams = {},
                    bool KeepSkipped = false);
bool PurgeMarkedItems(TDBQuery &Query);
bool SaveFloatPos(TDBQuery &Query, const QString &ID, qint64 UID, int X, int Y, int Width, int Height);
qint64 SaveEmbeddedFile(TDBQuery &Query, const QString &ID, qint64 LID, bool Overwrite,
                        const QByteArray &Data, const QString &FileName, int FileType);
qint64 GetVariableIdOrInsert(TDBQuery &Query, const QString &Name, bool OwnTransaction);

// Statistics database.
qint64 GetStatsFileId(TDBQuery &Query, const QString &FileGUID);
// The statistics of one phrase file: the file's id by its GUID (0 when the
// database has none), then for each of its items that was run, a row of
// (dataid, exec count, last execution date as text), ordered by dataid.
// Throws on database errors.
qint64 ReadStatsOfFile(TDBQuery &Query, const QString &FileGUID,
                       const std::function<void(TDBQuery &Row)> &EachRow);
qint64 GetStatsDomainId(TDBQuery &Query, const QString &Name);
qint64 GetStatsUserId(TDBQuery &Query, const QString &Name, const QString &Domain, const QString &Groups);

// A caller's transaction held open on a connection across many statements
// (nested node writes). While one is held the helpers end no transaction on
// that connection: the outermost holder commits.
void HoldTransaction(const TDBConnection *Connection);
void ReleaseTransaction(const TDBConnection *Connection);
bool TransactionHeld(const TDBConnection *Connection);
// Commits the query's transaction when it is active and not held.
void CommitIfActive(TDBQuery &Query);

// Runs an INSERT (columns and bound values given) and answers the key the
// server generated for KeyColumn; -1 when there is none.
qint64 InsertReturningKey(TDBQuery &Query, const QString &Table, const QString &Columns,
                          const QString &Values, const QString &KeyColumn);

} // namespace bvx
