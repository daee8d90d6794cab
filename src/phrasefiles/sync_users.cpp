// The participants of a database shared through a folder: who they are (user
// files and the users database), who is sync and configuration master, the
// shared configuration, and the small path and folder tests around them.
#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "phrasefiles/cloud_sync.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>

namespace bvx
{

namespace
{

const QString kUsrExt = QStringLiteral(".usr");

// Where everything shared lives, worked out from the sync path alone. For "/share/team.v2.qozdb"
// Folder is "/share" and DBName "team.v2", since only the last suffix is cut; the users database
// sits in the same folder.
struct TSyncPlace {
    QString Folder, DBName, UsersPath;
};

TSyncPlace PlaceOf(const QString &SyncPath)
{
    const QFileInfo hub(SyncPath);
    TSyncPlace p{hub.absolutePath(), hub.completeBaseName(), {}};
    p.UsersPath = QDir(p.Folder).filePath(SyncUsersDBName(p.DBName));
    return p;
}

// The participant's id is part of the name, for example "team_config_<id>.xml". A change of
// configuration master therefore means another file, and the old one has to be deleted separately.
QString ConfigFilePath(const TSyncPlace &P, const QString &UUID)
{
    return QDir(P.Folder).filePath(P.DBName + QStringLiteral("_config_") + UUID +
                                   QStringLiteral(".xml"));
}

// The first user file of a participant ("<name>_<id>_*.usr"); empty when none.
QString UserFileOf(const TSyncPlace &P, const QString &UUID)
{
    // Hidden files are listed too, so a user file with the hidden attribute still counts. Sorting
    // by name makes the choice of the first file repeatable when a participant has several.
    const QStringList names = QDir(P.Folder).entryList(
        {P.DBName + u'_' + UUID + QStringLiteral("_*") + kUsrExt}, QDir::Files | QDir::Hidden,
        QDir::Name);
    return names.isEmpty() ? QString() : QDir(P.Folder).filePath(names.first());
}

// The sync master (the last row with bit 0, else the first row) and the
// configuration master (the last row with bit 1).
void ReadMasters(TDBQuery &Q, QString &Master, QString *Config)
{
    QString first;
    Master.clear();
    Q.ClearParams();
    Q.Open(QStringLiteral("SELECT uuid, ismaster FROM users ORDER BY rowid, ismaster"));
    // Later rows override earlier ones: with A=0, B=1, C=3 both Master and Config end as C. With
    // A=0, B=2 no row has bit 0, so Master falls back to A and Config is B. Rows whose id is not a
    // participant id take no part, not even as the fallback.
    for (; !Q.Eof(); Q.Next()) {
        const QString id = Q.AsString(0);
        if (!IsSyncParticipantId(id))
            continue;
        if (first.isEmpty())
            first = id;
        const qint64 m = Q.AsInteger(1, 0);
        if (m & 1)
            Master = id;
        // Config is written only when a row has bit 1 and is not cleared here, so a caller that
        // reuses a variable must clear it first.
        if (Config && (m & 2))
            *Config = id;
    }
    Q.Close();
    if (Master.isEmpty())
        Master = first;
}

// The configuration master's id and how it names itself; empty when none.
QString ReadConfigMaster(TDBQuery &Q, QString *GlobalUser)
{
    Q.ClearParams();
    // Above 1 means 2 (configuration master only) or 3 (sync master as well).
    Q.Open(QStringLiteral(
        "SELECT uuid, uname, fullname, ismaster FROM users WHERE ismaster > 1 LIMIT 1"));
    QString id;
    if (!Q.Eof()) {
        id = Q.AsString(0);
        // The full name is preferred, the user name stands in when it is empty. This is set before
        // the id is checked, so it means something only when the returned id is not empty.
        if (GlobalUser)
            *GlobalUser = Q.AsString(2).isEmpty() ? Q.AsString(1) : Q.AsString(2);
    }
    Q.Close();
    return IsSyncParticipantId(id) ? id : QString();
}

bool RowExists(TDBQuery &Q, const QString &UUID)
{
    Q.ClearParams();
    Q.SetParam(QStringLiteral("u"), UUID);
    Q.Open(QStringLiteral("SELECT 1 FROM users WHERE uuid = :u"));
    const bool found = !Q.Eof();
    Q.Close();
    return found;
}

void InsertFromUserFile(TDBQuery &Q, const TSyncPlace &P, const QString &UUID, int IsMaster);

} // namespace

// Does not commit, which lets callers group several changes into one transaction. A failed insert
// raises nothing and returns nothing; a caller that must know whether the row is there has to read
// it back, as SetSyncMaster does.
void InsertSyncUserRow(TDBQuery &Q, const TSyncUserData &Rec, const QDateTime &LinkTime,
                       int IsMaster)
{
    try {
        Q.ClearParams();
        Q.SetParam(QStringLiteral("u"), Rec.UUID);
        Q.SetParam(QStringLiteral("n"), Rec.User.left(125));
        Q.SetParam(QStringLiteral("v"), Rec.AppVersion);
        Q.SetParam(QStringLiteral("m"), IsMaster);
        Q.SetParam(QStringLiteral("d"), LinkTime.toUTC());
        Q.SetParam(QStringLiteral("o"), Rec.OS);
        // OR IGNORE passes over a row that breaks a uniqueness rule, so an existing row keeps its
        // values rather than being replaced.
        Q.ExecSQL(QStringLiteral("INSERT OR IGNORE INTO users (uuid, uname, version, ismaster, "
                                 "linkdt, os) VALUES(:u, :n, :v, :m, :d, :o)"));
    } catch (const std::exception &) {
        // Another participant may be writing the same row.
    }
}

void WalkSyncUserFiles(const QString &Folder, const QString &DBName,
                       const std::function<void(const QFileInfo &, TSyncUserData &)> &Each,
                       const std::function<void(const QString &)> &Skipped)
{
    // The folder is listed in full before the first callback runs, so a callback may add or remove
    // files without upsetting the loop.
    for (const QFileInfo &fi :
         QDir(Folder).entryInfoList({u'*' + kUsrExt}, QDir::Files | QDir::Hidden)) {
        TSyncUserData rec;
        // User files of other databases in the same folder are passed over silently. Only a name
        // that fits this database but carries an unusable id is reported to Skipped, which may be
        // empty; Each must be callable.
        if (!ParseSyncFileName(DBName, fi.fileName(), rec.UUID))
            continue;
        if (!IsSyncParticipantId(rec.UUID)) {
            if (Skipped)
                Skipped(fi.fileName());
            continue;
        }
        // The id is already known from the file name; this call is there for the other data of the
        // record.
        ReadSyncUsrData(fi.absoluteFilePath(), rec);
        Each(fi, rec);
    }
}

namespace
{

// A users row made from a participant's user file, when it has one.
void InsertFromUserFile(TDBQuery &Q, const TSyncPlace &P, const QString &UUID, int IsMaster)
{
    const QString file = UserFileOf(P, UUID);
    TSyncUserData rec;
    // Without a user file, or with a name that does not parse, no row is added and the caller is
    // not told.
    if (file.isEmpty() || !ParseSyncFileName(P.DBName, QFileInfo(file).fileName(), rec.UUID))
        return;
    ReadSyncUsrData(file, rec);
    // The file's modification time serves as the link time.
    InsertSyncUserRow(Q, rec, QFileInfo(file).lastModified(), IsMaster);
}

} // namespace

bool TQozFile::ParseUsrFileName(const QString &UsrFileName, QString &AUUID) const
{
    return ParseSyncFileName(PlaceOf(fSyncPath).DBName, UsrFileName, AUUID);
}

// Merges two sources by id, the users database and the user files, then calls back once for each
// participant that has a file. If this participant is the main one, the differences are written
// back to the users database in between. Also refreshes fConfigUUID. A users database that exists
// but cannot be opened does not make the result false, because the files alone are enough for a
// list.
bool TQozFile::ListSyncUsers(const std::function<void(const TSyncUserData &)> &Callback)
{
    if (fSyncPath.isEmpty() || !Callback)
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    const QString own = GetFileGUID();
    fConfigUUID.clear();

    struct TRow {
        TSyncUserData Rec;
        QDateTime LinkTime;
        bool HasFile = false, InUsersDB = false;
    };
    QList<TRow> rows;
    // Finds the row for an id or appends an empty one, so each id occurs once in the list. The
    // reference is good only until the next append, which may move the rows; callers use it up
    // before asking for another.
    auto rowOf = [&](const QString &id) -> TRow & {
        for (TRow &r : rows)
            if (r.Rec.UUID == id)
                return r;
        rows.append(TRow{});
        rows.last().Rec.UUID = id;
        return rows.last();
    };
    QString master;
    // Becomes true only after the users database was read to the end. After a failed open or a
    // broken read it stays false, since rows would then wrongly look absent from the database and
    // the update below would act on that.
    bool isMain = false;
    {
        TAnyDBData udb;
        // This connection has its own scope so that it is closed before the same database is
        // opened again for writing.
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("ReadOnly"), own, true) == 0) {
            try {
                udb.Query.ClearParams();
                udb.Query.Open(QStringLiteral("SELECT uuid, uname, version, linkdt, os FROM users "
                                              "ORDER BY rowid"));
                for (; !udb.Query.Eof(); udb.Query.Next()) {
                    const QString id = udb.Query.AsString(0);
                    if (!IsSyncParticipantId(id))
                        continue;
                    TRow &r = rowOf(id);
                    r.InUsersDB = true;
                    r.Rec.User = udb.Query.AsString(1);
                    r.Rec.AppVersion = int(udb.Query.AsInteger(2, 0));
                    r.LinkTime = udb.Query.Field(3).toDateTime();
                    r.Rec.OS = int(udb.Query.AsInteger(4, 0));
                }
                // ReadMasters runs its own statement on the same query object, so this one is
                // closed first.
                udb.Query.Close();
                ReadMasters(udb.Query, master, &fConfigUUID);
                // With no participant rows at all there is no master, and whoever lists the users
                // takes on the upkeep.
                isMain = master.isEmpty() || master == own;
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Failed to read sync users: ") +
                               QString::fromUtf8(e.what()),
                           1);
            }
        }
        udb.Database.Close();
    }
    // Who has a user file takes part; the main user also brings the users
    // database up to date with the files.
    WalkSyncUserFiles(place.Folder, place.DBName, [&](const QFileInfo &fi, TSyncUserData &rec) {
        TRow &r = rowOf(rec.UUID);
        r.HasFile = true;
        // The name in the users database wins unless it is empty, while versions and OS come from
        // the file. The link time works like the name: the file's time is used only when the
        // database gave none.
        const QString user = r.InUsersDB && !r.Rec.User.isEmpty() ? r.Rec.User : rec.User;
        r.Rec.AppVersion = rec.AppVersion;
        r.Rec.DBVersion = rec.DBVersion;
        r.Rec.OS = rec.OS;
        r.Rec.User = user;
        if (!r.LinkTime.isValid())
            r.LinkTime = fi.lastModified().toUTC();
    }, {});
    if (isMain) {
        TAnyDBData udb;
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("CreateUTF8"), QString(), true) ==
            0) {
            try {
                // With files for A and B and rows for B and C, A is inserted, C is deleted and B
                // is left as it is. A new row gets master bit 0 only if it is this participant's
                // own.
                for (const TRow &r : std::as_const(rows)) {
                    if (r.HasFile && !r.InUsersDB)
                        InsertSyncUserRow(udb.Query, r.Rec, r.LinkTime, r.Rec.UUID == own ? 1 : 0);
                    else if (!r.HasFile && r.InUsersDB) {
                        udb.Query.ClearParams();
                        udb.Query.SetParam(QStringLiteral("u"), r.Rec.UUID);
                        udb.Query.ExecSQL(QStringLiteral("DELETE FROM users WHERE uuid = :u"));
                    }
                }
                // One commit covers all inserts and deletes of the loop.
                CommitIfActive(udb.Query);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Failed to update sync users: ") +
                               QString::fromUtf8(e.what()),
                           1);
            }
        }
        udb.Database.Close();
    }

    // When each one last ran, from what this database applied of them.
    TDBQuery *q = Query();
    for (TRow &r : rows) {
        // A participant known only from the users database has no file any more and is not
        // reported.
        if (!r.HasFile)
            continue;
        TSyncUserData rec = r.Rec;
        rec.IsLocal = rec.UUID == own;
        rec.IsMaster = rec.UUID == master;
        rec.IsConfigMaster = rec.UUID == fConfigUUID;
        rec.LinkTimeStamp = r.LinkTime.isValid() ? r.LinkTime.toLocalTime() : QDateTime();
        // For this participant the running program is the authority, so name and versions replace
        // what its user file says.
        if (rec.IsLocal) {
            rec.User = ClientIdentity();
            rec.AppVersion = ClientVersionNumber();
            rec.DBVersion = kSyncDBVersion;
            rec.SyncTimeStamp =
                fLastSyncDate.isValid() ? fLastSyncDate.toLocalTime() : QDateTime();
        } else if (q) {
            try {
                q->ClearParams();
                q->SetParam(QStringLiteral("u"), rec.UUID);
                q->Open(QStringLiteral("SELECT MAX(syncdate) FROM syncedchanges WHERE uuid = :u"));
                // MAX returns one row even when nothing matches, with a null value, so the null
                // test is the one that catches a participant of whom nothing was applied yet. A
                // failing query likewise costs only the date; the participant is still reported.
                if (!q->Eof() && !q->Field(0).isNull()) {
                    QDateTime d = q->Field(0).toDateTime();
                    // Marks the stored value as UTC without shifting it, and the next line
                    // converts it. A stored 12:00 becomes 14:00 in a zone two hours ahead; without
                    // the mark it could be taken for local time and stay 12:00.
                    d.setTimeZone(QTimeZone::utc());
                    rec.SyncTimeStamp = d.toLocalTime();
                }
                q->Close();
            } catch (const std::exception &) {
            }
        }
        // Both users database connections are closed by now, so the callback does not run while
        // this method holds that database open.
        Callback(rec);
    }
    if (q)
        CommitIfActive(*q);
    return true;
}

// True only if, after the update, the first row with bit 0 is the wanted participant.
bool TQozFile::SetSyncMaster(const QString &AUUID)
{
    if (fSyncPath.isEmpty() || !IsSyncParticipantId(AUUID))
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    TAnyDBData udb;
    if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("CreateUTF8"), QString(), true) != 0)
        return false;
    bool result = false;
    try {
        // Asked before the update, because an UPDATE does nothing for a missing row. Such a
        // participant is inserted from its user file afterwards, already as master.
        const bool exists = RowExists(udb.Query, AUUID);
        udb.Query.ClearParams();
        udb.Query.SetParam(QStringLiteral("u"), AUUID);
        // Moves bit 0 to the chosen row while the others keep bit 1. With A=1, B=2 and B chosen, A
        // becomes 0 and B becomes 3; with A=3, B=0 and B chosen, A becomes 2 and B becomes 1.
        udb.Query.ExecSQL(QStringLiteral(
            "UPDATE users SET ismaster = CASE WHEN uuid = :u AND ismaster = 2 THEN 3 WHEN uuid = "
            ":u THEN 1 WHEN uuid <> :u AND ismaster = 2 THEN 2 WHEN uuid <> :u AND ismaster = 3 "
            "THEN 2 ELSE 0 END"));
        if (!exists)
            InsertFromUserFile(udb.Query, place, AUUID, 1);
        // The outcome is read back rather than assumed, since the insert reports no failure. With
        // neither a row nor a user file for the id, no row has bit 0 here and the result stays
        // false.
        udb.Query.ClearParams();
        udb.Query.Open(QStringLiteral("SELECT uuid, ismaster FROM users ORDER BY rowid, ismaster"));
        for (; !udb.Query.Eof(); udb.Query.Next())
            if (udb.Query.AsInteger(1, 0) & 1) {
                result = udb.Query.AsString(0) == AUUID;
                break;
            }
        udb.Query.Close();
        CommitIfActive(udb.Query);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to set the sync master: ") + QString::fromUtf8(e.what()),
                   1);
        result = false;
    }
    udb.Database.Close();
    return result;
}

// An empty id is allowed and means that nobody shares a configuration any more.
bool TQozFile::SetSyncConfig(const QString &AUUID)
{
    if (fSyncPath.isEmpty() || (!AUUID.isEmpty() && !IsSyncParticipantId(AUUID)))
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    {
        // The scope ends this writing connection before LoadSyncConfig below opens the users
        // database itself.
        TAnyDBData udb;
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("CreateUTF8"), QString(),
                                  true) != 0)
            return false;
        try {
            if (!AUUID.isEmpty()) {
                const bool exists = RowExists(udb.Query, AUUID);
                udb.Query.ClearParams();
                udb.Query.SetParam(QStringLiteral("u"), AUUID);
                // Moves bit 1 to the chosen row and leaves bit 0 where it is. With A=3, B=0 and B
                // chosen, A becomes 1 and B becomes 2; if B was 1 it becomes 3.
                udb.Query.ExecSQL(QStringLiteral(
                    "UPDATE users SET ismaster = CASE WHEN uuid = :u AND ismaster IN (1, 3) THEN 3 "
                    "WHEN uuid = :u THEN 2 WHEN uuid <> :u AND ismaster IN (1, 3) THEN 1 ELSE 0 "
                    "END"));
                if (!exists)
                    InsertFromUserFile(udb.Query, place, AUUID, 2);
            } else {
                // The present holder has to be read before the update wipes the bit, because its
                // id names the file to delete below. If there was none, both ids are empty and the
                // rest is skipped.
                fConfigUUID = ReadConfigMaster(udb.Query, nullptr);
                udb.Query.ClearParams();
                udb.Query.ExecSQL(QStringLiteral(
                    "UPDATE users SET ismaster = CASE WHEN ismaster IN (1, 3) THEN 1 ELSE 0 END"));
            }
            CommitIfActive(udb.Query);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Failed to set the configuration master: ") +
                           QString::fromUtf8(e.what()),
                       1);
        }
        udb.Database.Close();
    }
    // Nothing is deleted or announced when the configuration master stays the same. On a change
    // the old file goes first, while fConfigUUID still holds the old id; a failed deletion is
    // logged and does not stop the switch.
    if (AUUID != fConfigUUID) {
        if (!fConfigUUID.isEmpty()) {
            const QString old = ConfigFilePath(place, fConfigUUID);
            if (QFileInfo::exists(old) && !QFile::remove(old))
                LogMessage(QStringLiteral("Failed to delete shared config file %1").arg(old), 1);
        }
        fConfigUUID = AUUID;
        if (TMainFile *main = Main())
            main->DoFileConfigChanged(this, !AUUID.isEmpty());
        // Reads fConfigUUID afresh from the users database. If this participant is the new master
        // the call ends early, as there is nothing to fetch from others.
        if (!AUUID.isEmpty())
            LoadSyncConfig();
    }
    return true;
}

bool TQozFile::ForceUnLinkUser(const QString &AUUID)
{
    if (fSyncPath.isEmpty() || !IsSyncParticipantId(AUUID))
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    {
        TAnyDBData udb;
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("CreateUTF8"), QString(),
                                  true) == 0) {
            // The user file goes before the row. While the file exists, the main user's next
            // ListSyncUsers would insert the row again, so if the file cannot be deleted the row
            // is kept and the call fails.
            const QString file = UserFileOf(place, AUUID);
            if (!file.isEmpty()) {
                QFile f(file);
                if (!f.remove()) {
                    LogMessage(QStringLiteral("Failed to delete sync user file ") + file +
                                   QStringLiteral(": ") + f.errorString(),
                               1);
                    udb.Database.Close();
                    return false;
                }
            }
            // A failure here is only logged: a row without a user file is also removed when the
            // main user next lists the users.
            try {
                udb.Query.ClearParams();
                udb.Query.SetParam(QStringLiteral("u"), AUUID);
                udb.Query.ExecSQL(QStringLiteral("DELETE FROM users WHERE uuid = :u"));
                CommitIfActive(udb.Query);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Failed to delete user from DB: ") +
                               QString::fromUtf8(e.what()),
                           1);
            }
        }
        udb.Database.Close();
    }
    // A shared configuration left by the participant goes too. Failure to delete it does not
    // change the result.
    const QString config = ConfigFilePath(place, AUUID);
    if (QFileInfo::exists(config) && !QFile::remove(config))
        LogMessage(QStringLiteral("Failed to delete shared config file %1").arg(config), 1);
    return true;
}

// Publishes AFileName as the shared configuration, which only the configuration master may do; for
// others it returns false and leaves the folder untouched.
bool TQozFile::SaveSyncConfig(const QString &AFileName)
{
    if (fSyncPath.isEmpty())
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    const QString own = GetFileGUID();
    {
        TAnyDBData udb;
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("ReadOnly"), own, true) != 0)
            return false;
        try {
            // The role is read again because another participant may have changed it since
            // fConfigUUID was last set. A failed read clears the id, which the test below turns
            // into false.
            fConfigUUID = ReadConfigMaster(udb.Query, nullptr);
        } catch (const std::exception &) {
            fConfigUUID.clear();
        }
        udb.Database.Close();
    }
    if (fConfigUUID.isEmpty() || fConfigUUID != own)
        return false;
    const QString target = ConfigFilePath(place, fConfigUUID);
    // QFile::copy does not overwrite, so an existing target must be removed first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(AFileName, target);
}

// True only when another participant's configuration file was opened and read. A false result also
// covers having no configuration master or being it.
bool TQozFile::LoadSyncConfig()
{
    // Cleared ahead of the checks so that an early return leaves no outdated id behind.
    fConfigUUID.clear();
    if (fSyncPath.isEmpty())
        return false;
    const TSyncPlace place = PlaceOf(fSyncPath);
    if (!QFileInfo::exists(place.UsersPath))
        return false;
    const QString own = GetFileGUID();
    QString globalUser;
    {
        TAnyDBData udb;
        if (udb.OpenUsersDatabase(place.UsersPath, QStringLiteral("ReadOnly"), own, true) == 0) {
            try {
                fConfigUUID = ReadConfigMaster(udb.Query, &globalUser);
            } catch (const std::exception &) {
                fConfigUUID.clear();
            }
        }
        udb.Database.Close();
    }
    // The master's own configuration is the source of the shared one, so it is not loaded back.
    if (!fConfigUUID.isEmpty() && fConfigUUID == own)
        return false;
    // No longer the configuration master: the own shared copy goes.
    const QString mine = ConfigFilePath(place, own);
    if (QFileInfo::exists(mine))
        QFile::remove(mine);
    if (fConfigUUID.isEmpty())
        return false;
    const QString path = ConfigFilePath(place, fConfigUUID);
    QString text;
    bool found = false;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        // The encoding is detected from the first bytes: FF FE gives UTF-16 little endian, for
        // example. Where nothing is recognised the text is read as UTF-8.
        auto encoding = QStringConverter::encodingForData(bytes);
        QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
        text = decode(bytes);
        // A byte order mark still in the decoded text would stand in front of the XML, so it is
        // dropped.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        found = true;
    }
    // The hook is optional. It is called even when the file could not be opened, then with an
    // empty text, and still gets the configuration master's name.
    if (FileServices().SharedConfig)
        FileServices().SharedConfig(this, text, globalUser);
    return found;
}

// Tries sync.qozdb, then sync2.qozdb, sync3.qozdb and so on until a name is free. No file is
// created, so a second call returns the same path until the caller has made the file.
QString TQozFile::GenerateLocalSyncFilePath()
{
    const QDir dir(UserDataFolder());
    QString path = dir.filePath(QStringLiteral("sync.qozdb"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("sync%1.qozdb").arg(n));
    return path;
}

bool TQozFile::IsCloudFile() const
{
    if (fFileType != ftLocal)
        return false;
    // Judged by the path text alone. Forward slashes on both sides of each name demand a whole
    // folder name: "C:\Users\x\Dropbox\a" matches regardless of case, "C:\Dropbox2\a" does not.
    const QString where = QDir::fromNativeSeparators(LocalLocation());
    for (const char *folder : {"/iCloudDrive/", "/Google Drive/", "/DropBox/", "/OneDrive/"})
        if (where.contains(QLatin1String(folder), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace bvx
