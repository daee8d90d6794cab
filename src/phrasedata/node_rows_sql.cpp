// Node rows of database phrase files: the "data" row of every node, the
// extra rows of folders and variables, permission rows and lazy loading.

#include "phrasedata/sql_rows.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "foundation/text_encoding.h"
#include "foundation/system_users.h"
#include "database/row_helpers.h"
#include "phrasedata/file_services.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QDateTime>
#include <QTimeZone>

#include <exception>

namespace bvx {

// ---------------------------------------------------------------- helpers

namespace sqlrows {

namespace {

// Ignores case in column names and returns the first match, or -1. The readers below turn -1 into
// their default, so one loader can serve queries with different column sets.
int ColumnIndex(const TDBQuery &q, const QString &name)
{
    const QStringList &cols = q.Columns();
    for (qsizetype i = 0; i < cols.size(); ++i)
        if (cols[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

bool HasColumn(const TDBQuery &q, const QString &name)
{
    return ColumnIndex(q, name) >= 0;
}

// A missing column counts as null. Callers that must tell the two apart ask HasColumn as well.
bool IsNull(const TDBQuery &q, const QString &name)
{
    const int i = ColumnIndex(q, name);
    return i < 0 || q.Field(i).isNull();
}

QString Text(const TDBQuery &q, const QString &name)
{
    const int i = ColumnIndex(q, name);
    return i < 0 ? QString() : q.Field(i).toString();
}

qint64 Int(const TDBQuery &q, const QString &name, qint64 nullValue)
{
    const int i = ColumnIndex(q, name);
    return i < 0 ? nullValue : q.AsInteger(i, nullValue);
}

// Any number but 0 is true, because flags are stored both as 1 and as -1 by the save methods here.
bool Flag(const TDBQuery &q, const QString &name, bool nullValue)
{
    const int i = ColumnIndex(q, name);
    if (i < 0 || q.Field(i).isNull())
        return nullValue;
    return q.AsInteger(i, 0) != 0;
}

QByteArray Bytes(const TDBQuery &q, const QString &name)
{
    const int i = ColumnIndex(q, name);
    return i < 0 ? QByteArray() : q.Field(i).toByteArray();
}

// Turns a stored UTC time into local time. A null or unreadable value gives an invalid QDateTime,
// which callers test before they replace a date they already hold.
QDateTime LocalTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime raw = v.toDateTime();
        // Date and time are taken as they stand and declared UTC; whatever zone the driver
        // attached is ignored, since converting from it would shift the value.
        dt = QDateTime(raw.date(), raw.time(), QTimeZone::utc());
    } else {
        // 19 characters reach up to the seconds, so fractions and zone suffixes are cut off.
        const QString t = v.toString().left(19);
        // The stored text is UTC and is read as UTC. Read through the local
        // time instead, every value asks the C library to read the time zone
        // file again, which was most of the time of reading back many rows.
        if (t.size() == 19 && (t.at(10) == u' ' || t.at(10) == u'T')) {
            const QDate date = QDate::fromString(t.left(10), Qt::ISODate);
            const QTime time = QTime::fromString(t.mid(11), QStringLiteral("hh:mm:ss"));
            if (date.isValid() && time.isValid())
                dt = QDateTime(date, time, QTimeZone::utc());
        }
        // Text in another shape, such as a date alone, gets a second try with the general ISO
        // parser and is then also declared UTC.
        if (!dt.isValid()) {
            dt = QDateTime::fromString(t, Qt::ISODate);
            dt.setTimeZone(QTimeZone::utc());
        }
    }
    return dt.isValid() ? dt.toLocalTime() : QDateTime();
}

QString UnscrambledColumn(const QString &stored)
{
    return UnscrambleStr(Base64DecodeStr(stored), GetBuiltinKey());
}

// Subtracts the milliseconds, so the value has whole seconds, the same precision that LocalTime
// keeps when it reads text.
QDateTime NowUTC()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

// Accepts 36 characters with dashes at positions 8, 13, 18 and 23 in every schema. Schemas with
// integer keys also accept 1 to 18 digits, a length that fits a qint64 without overflow.
bool ValidKey(const QString &key, int schemaVersion)
{
    if (key.size() == 36) {
        for (int i = 0; i < 36; ++i) {
            const QChar c = key[i];
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // At a dash position the character must be a dash. Elsewhere it must be a letter or
            // digit, and the limit of 127 is needed because isLetterOrNumber also accepts letters
            // outside ASCII. Letters beyond F pass too.
            if (dash ? c != u'-' : !c.isLetterOrNumber() || c.unicode() > 127)
                return false;
        }
        return true;
    }
    if (schemaVersion >= 16000008 || key.isEmpty() || key.size() > 18)
        return false;
    for (QChar c : key)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

namespace {

// Node operations open on the query's connection: only the outermost one
// starts and commits; the ones inside it (and reads) leave its transaction open.
bool InsideNodeWrite(const TDBQuery *q)
{
    return q && TransactionHeld(q->Connection());
}

} // namespace

// Holds the transaction of a node write for one scope. Without a transaction object, on a locked
// node or during an import, fOwnRule is false and the object does nothing: whoever opened that
// transaction also ends it. The count of exceptions in flight is kept for the destructor.
TNodeTransaction::TNodeTransaction(TDBQuery *q, bool locked)
    : fQuery(q), fOwnRule(q && q->Transaction() && !locked && !Flags().DataImporting),
      fExceptions(std::uncaught_exceptions())
{
    if (!fOwnRule)
        return;
    // Must be asked before HoldTransaction below, which would make the connection look held and
    // turn every object into an inner one.
    fOuter = !InsideNodeWrite(q);
    // A transaction that is already active but not held is taken over, and this object ends it.
    if (fOuter && !q->Transaction()->Active())
        q->Transaction()->StartTransaction();
    HoldTransaction(q->Connection());
}

// Leaving the scope by an exception rolls back; leaving it by any other way, an early return
// included, commits. Counts are compared because an object created while another exception is
// already unwinding must still commit if its own work succeeds. After an explicit Commit this
// finds fDone set and does nothing.
TNodeTransaction::~TNodeTransaction()
{
    // An exception that leaves a destructor ends the program, so errors stop here. Callers that
    // need to notice a failed commit call Commit themselves.
    try {
        if (std::uncaught_exceptions() > fExceptions)
            Rollback();
        else
            Commit();
    } catch (...) {
    }
}

// Runs once per object, whichever of Commit, Rollback and the destructor comes first. It gives
// back the hold taken in the constructor and returns true only where the real transaction must be
// ended: in the outermost object, while it is still active.
bool TNodeTransaction::Finish()
{
    if (fDone || !fOwnRule)
        return false;
    fDone = true;
    ReleaseTransaction(fQuery->Connection());
    return fOuter && fQuery->Transaction()->Active();
}

void TNodeTransaction::Commit()
{
    if (Finish())
        fQuery->Transaction()->Commit();
}

// In an inner object this only releases the hold and undoes nothing. The rows written so far stay
// in the transaction until the outermost object commits or rolls back.
void TNodeTransaction::Rollback()
{
    if (!Finish())
        return;
    // The result set is closed first, as it belongs to the transaction that is about to end.
    fQuery->Close();
    fQuery->Transaction()->Rollback();
    LogText(QStringLiteral("Change rolled back"), -1);
}

void CommitIfActive(TDBQuery *q)
{
    if (q)
        bvx::CommitIfActive(*q);
}

void LogText(const QString &text, int msgType)
{
    Log.Add(text, true, msgType);
}

// Readies the shared query for a new statement. Old parameters are cleared so none carries over,
// and an open result set is closed. So read what you need from a result before calling a method
// that prepares another statement on the same query.
TDBQuery *Prepared(TDBQuery *q, const QString &sql)
{
    q->Close();
    q->ClearParams();
    q->SetSQL(sql);
    return q;
}

} // namespace sqlrows

using namespace sqlrows;

namespace {

// Key, level and the node reloaded last, for the reload rule without cache.
struct ReloadMemory {
    QString key;
    qint64 tick = 0;
    bool valid = false;
};

// One record for the whole program, not one per file: loading another node replaces it, and going
// back to the first node then reads the database again.
ReloadMemory &LastReload()
{
    static ReloadMemory m;
    return m;
}

// Milliseconds from the settings hook if there is one, otherwise since the first call here. Only
// differences between two values have a meaning.
qint64 Ticks()
{
    const auto &hook = Services().settings.TickCount;
    if (hook)
        return hook();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// Start of the query for a node's main row; the caller adds the WHERE part and must set :lid and
// :uid. The outer joins keep the data row when there is no text in that level, no statistics or no
// known editor. A null leveldesc tells the loader that the level has no text.
// TQozData::LoadMainSQL cuts off the leading "SELECT ", so the text must begin with exactly that.
QString MainRowSelect()
{
    return QStringLiteral("SELECT data.*, datalevels.") + kDesc +
           QStringLiteral(
               " as leveldesc, coalesce(datalevels.lid, 1) as curlid, userstats.") +
           kCount +
           QStringLiteral(" as execcount, userstats.lastexec, users.") + kValue +
           QStringLiteral(" as lasteditor FROM data "
                          "LEFT OUTER JOIN datalevels ON (datalevels.id = data.id AND "
                          "datalevels.lid = :lid) LEFT OUTER JOIN userstats ON (data.id = "
                          "userstats.id AND userstats.uid = :uid) LEFT OUTER JOIN users ON "
                          "(data.lastmoduser = users.uid) ");
}

// Text that cannot be unscrambled is returned as stored, so a bad restore path does not stop the
// loading of the row.
QString ScrambledRestorePath(const QString &stored)
{
    try {
        return UnscrambledColumn(stored);
    } catch (...) {
        return stored;
    }
}

} // namespace

// ---------------------------------------------------------------- state

bool TCustomQozData::IsSQL() const
{
    const TCustomQozFile *file = ParentFile();
    // True only while the database is connected. The two driver checks below ask for a file not
    // loaded from the cache instead, so for a cached file both of them are false.
    return file && file->FileType() == 4 && file->SQLConnected();
}

bool TCustomQozData::IsSQLite() const
{
    const TCustomQozFile *file = ParentFile();
    return file && file->FileType() == 4 && !file->LoadedFromCache() && file->DBDriverType() == 2;
}

bool TCustomQozData::IsSQLNotLite() const
{
    const TCustomQozFile *file = ParentFile();
    return file && file->FileType() == 4 && !file->LoadedFromCache() && file->DBDriverType() != 2;
}

bool TCustomQozData::IsFullDataMode() const
{
    const DataModelSettings &s = Services().settings;
    const TCustomQozFile *file = ParentFile();
    // Nodes of an extended file count as fully loaded whatever the settings say, which spares them
    // the timed reload in CheckSQLLoaded.
    return s.LoadAllSQLData || s.SizeColumnShown || (file && file->DataType() == dtExtendedFile);
}

TDBQuery *TCustomQozData::NodeQuery() const
{
    // A file node is its own file; other nodes ask their parent file.
    const TCustomQozFile *file = IsFileNode() ? static_cast<const TCustomQozFile *>(this)
                                              : ParentFile();
    if (!file)
        return nullptr;
    // A locked node works on the separate lock query. The save methods pass the same fDataLocked
    // to TNodeTransaction, which then leaves the transaction of that query alone.
    return fDataLocked ? file->LockQuery() : file->Query();
}

// Falls back to the user of the main file, or to the system user if there is no main file, while
// no editor has been read from a row.
QString TCustomQozData::LastSQLEditor()
{
    QString name = fLastEditor;
    TQozMainFile *main = ParentMainFile();
    if (name.isEmpty())
        name = main ? main->GetUserName() : GetCurrentUserName();
    return name;
}

// ---------------------------------------------------------------- loading on access

bool TCustomQozData::CheckSQLLoaded(bool needContent)
{
    // Nodes in a dynamic folder are marked as loaded up front, so the checks below treat them like
    // nodes read before.
    if (IsInDynFolder())
        fExtraDataLoaded = true;
    if (!IsSQL()) {
        const TCustomQozFile *file = ParentFile();
        if (file && file->FileType() == 4) {
            // A database file without a connection can give nothing now. The node stays unloaded,
            // so a later call with a connection reads it.
            SetExtraDataLoaded(false);
            return false;
        }
        fExtraDataLoaded = true;
        return true;
    }
    if (fDataRemoved)
        return false;
    const QString key = GetIDStrNoReg();
    if (fExtraDataLoaded) {
        // During a forced save the values in memory are the ones to write; a reload would
        // overwrite them with the stored ones.
        if (ForceSaveData)
            return true;
        const bool phrase = fDataType == dtPhrase;
        // Phrase content belongs to one level. After a change of level the loaded content no
        // longer fits, and the phrase is read again.
        if (!phrase || CurrentLevelID() == LoadedLevel) {
            if (!needContent || Services().settings.CachePhraseContent || IsSQLite() ||
                IsFullDataMode())
                return true;
            const ReloadMemory &m = LastReload();
            // Without a content cache a node is read again unless it was the last one loaded and
            // that was at most 5000 ms ago. Loaded at tick 10000, it is still used at 15000 and
            // read again at 15001.
            if (m.valid && m.key == key && Ticks() - m.tick <= 5000)
                return true;
        }
    }
    ReloadMemory &m = LastReload();
    // Taken before the load, so the time that the load itself takes counts towards the five
    // seconds.
    m.tick = Ticks();
    m.key = key;
    m.valid = true;
    const bool loaded = LoadSQL();
    SetExtraDataLoaded(loaded);
    return loaded;
}

// A node whose row was removed may be created again only while its parent folder still has a row,
// as the new row needs a valid pid.
bool TCustomQozData::CheckCanCreateSQL()
{
    if (!IsSQL() || !fDataRemoved)
        return true;
    return fParentData && fParentData->CheckDataExists();
}

// Asks the database whether the row is still there. A row found missing sets fDataRemoved, and
// later calls answer without a query. A failed query also returns false but leaves the mark unset,
// so a lost connection does not count as a deletion.
bool TCustomQozData::CheckDataExists()
{
    if (fDataRemoved)
        return false;
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q)
        return false;
    try {
        // The {IF ...} parts give each server its own way to ask for one row: FIRST or TOP after
        // SELECT, LIMIT at the end. The same pattern returns in the queries below.
        Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} 1 FROM data WHERE "
                                   "id = :id {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("id"), IDStr());
        q->Open();
        const bool found = !q->Eof();
        q->Close();
        if (!found)
            fDataRemoved = true;
        CommitIfActive(q);
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

// Reads the text of one level without changing the node. The result is empty if the level has no
// text for this node and also if the query fails.
QString TCustomQozData::DescriptionInLevel(int lid)
{
    if (!IsSQL())
        return Description();
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q)
        return {};
    try {
        // Level 1 keeps its text in the data row itself, the other levels in datalevels.
        // SaveMainSQL writes by the same rule.
        if (lid == 1)
            Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} ") + kDesc +
                            QStringLiteral(" as leveldesc FROM data WHERE id = :id {IF SQLite}LIMIT "
                                           "1{fi}{IF MySQL}LIMIT 1{fi}"));
        else {
            Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} ") + kDesc +
                            QStringLiteral(" as leveldesc FROM datalevels WHERE id = :id AND lid = "
                                           ":lid {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
            q->SetParam(QStringLiteral("lid"), lid);
        }
        q->SetParam(QStringLiteral("id"), IDStr());
        q->Open();
        const QString desc = q->Eof() ? QString() : q->AsString(0);
        q->Close();
        CommitIfActive(q);
        return desc;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load level description: %1 (%2)")
                    .arg(fID)
                    .arg(QString::fromUtf8(e.what())),
                1);
        return {};
    }
}

// True means that the current level is gone from the database and has been dropped from the main
// file as well. An error gives false, so a failed query never drops a level.
bool TCustomQozData::ProcLevelRemoved()
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q)
        return false;
    try {
        const int level = CurrentLevelID();
        Prepared(q, QStringLiteral("SELECT 1 FROM levels WHERE lid = :lid"));
        q->SetParam(QStringLiteral("lid"), level);
        q->Open();
        const bool gone = q->Eof();
        q->Close();
        CommitIfActive(q);
        if (!gone)
            return false;
        if (TQozMainFile *main = ParentMainFile())
            main->DropFileLevel(file, level);
        return true;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("ProcLevelRemoved Error: %1").arg(QString::fromUtf8(e.what())), 8);
        return false;
    }
}

void TCustomQozData::LoadAllSQL()
{
    LoadMainSQL();
    LoadSQL();
}

void TCustomQozData::SaveAllSQL(bool force)
{
    if (!CheckCanChange(false, false))
        return;
    const bool oldForce = ForceSaveData;
    // Forcing matters only for a node without a UUID, one that has not been given its key yet.
    // Other nodes are still written only if modified.
    if (force && fUUID.isEmpty())
        ForceSaveData = true;
    // Puts ForceSaveData back on each way out, exceptions included. Whether to do so is decided
    // here, before the save, because IDStr in SaveMainSQL fills fUUID and the same test would fail
    // afterwards.
    struct Restore {
        bool &field;
        bool value;
        bool active;
        ~Restore()
        {
            if (active)
                field = value;
        }
    } restore{ForceSaveData, oldForce, force && fUUID.isEmpty()};
    const bool hadLevelData = HasLevelData();
    // The main row goes first; if it cannot be saved, the extra rows are not written and
    // DataModified stays set for another try.
    if (SaveMainSQL()) {
        // Extra data that was never read is loaded now; otherwise SaveSQL would write the defaults
        // in memory over the stored values.
        CheckSQLLoaded(false);
        SaveSQL();
        if (HasLevelData() != hadLevelData)
            UpdateVisuals();
        // Cleared last, because ExtraRowsQuery, called from SaveSQL, returns no query once the
        // mark is gone.
        DataModified = false;
    }
}

// Common entry check for saving extra rows. Null means that there is nothing to write: no
// connected database, no change, or no key. The key is read without creating one, since
// SaveMainSQL has done that by then.
TDBQuery *TCustomQozData::ExtraRowsQuery(QString &key)
{
    key = GetIDStrNoReg();
    if (!IsSQL() || (!DataModified && !ForceSaveData) || key.isEmpty())
        return nullptr;
    return NodeQuery();
}

// Nodes without a row of their own (files) write nothing.
bool TCustomQozData::SaveMainSQL()
{
    return true;
}

bool TCustomQozData::LoadSQL()
{
    // Makes the history be read again after the node's data was loaded anew.
    fHistoryLoaded = false;
    return true;
}

// ---------------------------------------------------------------- reading a data row

void TCustomQozData::LoadFromDataQuery(TDBQuery &q)
{
    const int schema = SQLDBVersion();
    // The id column holds the UUID in new schemas and the number in old ones, where the UUID has a
    // guid column of its own.
    if (schema >= 16000008) {
        SetUUID(Text(q, QStringLiteral("id")));
    } else {
        // Assigned directly, because SetID would mark a node as modified that is just being read.
        fID = int(Int(q, QStringLiteral("id"), -1));
        SetUUID(Text(q, QStringLiteral("guid")));
    }
    fPosition = int(Int(q, QStringLiteral("pos"), 0));
    const QDateTime created = LocalTime(q.FieldByName(QStringLiteral("createdate")));
    if (created.isValid())
        fCreateDate = created;
    // The class name switches off virtual dispatch, so just the shared columns are read here and
    // derived classes add theirs afterwards.
    TCustomQozData::RefreshFromDataQuery(q);
    QString restore = Text(q, QStringLiteral("restorepath"));
    // Only old schemas store this path scrambled; unscrambling the plain text of a new schema
    // would spoil it.
    if (schema < 16000008 && !restore.isEmpty())
        restore = ScrambledRestorePath(restore);
    fRestorePath = restore;
    // Null means that the join found no text in the requested level. The description from the data
    // row then serves as fallback, and fHasLevelData records that the text is not the level's own.
    if (!IsNull(q, QStringLiteral("leveldesc"))) {
        fDescription = Text(q, QStringLiteral("leveldesc"));
        LastAvailableLevel = int(Int(q, QStringLiteral("curlid"), 1));
        fHasLevelData = true;
    } else {
        fDescription = Text(q, QStringLiteral("desc"));
        fHasLevelData = false;
    }
    DataModified = false;
}

// Reads what starts the phrase: the application lists and then the autotext and hotkey, from one
// binary column in new schemas and from single columns in old ones. With refresh set, the triggers
// of the node are first removed from the sink; on a first load just the fields are cleared.
void TQozData::ReadRowTriggers(TDBQuery &q, int textType, bool refresh)
{
    const int schema = SQLDBVersion();
    if (fIsLink) {
        // A link has no triggers of its own, so its path uses one of their columns: allowedapps in
        // new schemas, where SaveMainSQL writes it, and atext in old ones.
        fLinkPath = Text(q, schema >= 16000008 ? QStringLiteral("allowedapps") : QStringLiteral("atext"));
        fLinkData = nullptr;
        UpdateLinkState();
        return;
    }
    ApplyAppText(Text(q, QStringLiteral("allowedapps")), fAllowedApps, AllowedAppList);
    ApplyAppText(Text(q, QStringLiteral("declinedapps")), fDeclineApps, DeclineAppList);
    if (schema >= 16000008) {
        // A null column leaves the triggers that the node has now untouched; removal happens only
        // when there is a stream to replace them.
        if (!IsNull(q, QStringLiteral("trigger"))) {
            TriggerSink *sink = Services().triggers;
            if (refresh) {
                if (sink)
                    sink->DeleteEvents(this, ~TriggerKinds(0), -1);
            } else {
                fAutotext.clear();
                fHotkey = 0;
            }
            if (sink)
                sink->LoadTriggersFromStream(Bytes(q, QStringLiteral("trigger")), this, IsActive(false),
                                             fParentAutotextOptions && !refresh ? fParentData : nullptr);
        }
    } else {
        const QString atext = Text(q, QStringLiteral("atext"));
        // In old schemas the type tells whether the one text column holds a regular expression or
        // plain autotext.
        if (textType == 1)
            fRegEx = atext;
        else
            fAutotext = atext;
        const qint64 hk = Int(q, QStringLiteral("hk"), 0);
        const qint64 lm = Int(q, QStringLiteral("leftcharsmode"), 2);
        const qint64 rm = Int(q, QStringLiteral("rightcharsmode"), 2);
        // Checked before the casts: a hotkey of 65536 would turn into 0 in a quint16 and pass
        // unnoticed as no hotkey. The modes run from 0 to 13, with 2 for null.
        if (hk < 0 || hk > 65535 || lm < 0 || lm > 13 || rm < 0 || rm > 13)
            throw ERangeError(QStringLiteral("Range check error"));
        fHotkey = quint16(hk);
        fLeftChars = Text(q, QStringLiteral("leftchars"));
        fRightChars = Text(q, QStringLiteral("rightchars"));
        // A regular expression forces the left mode to 13, whatever the row says; a stored 2 is
        // used only without one.
        SetStoredModes(fRegEx.isEmpty() ? int(lm) : 13, int(rm));
        fAutoPaste = Flag(q, QStringLiteral("autopaste"));
        fDoReplace = Flag(q, QStringLiteral("replace"));
        fRemoveChar = Flag(q, QStringLiteral("removechar"));
        fCaseSensitive = Flag(q, QStringLiteral("casesensitive"));
    }
    // A null or 0 in timingtype marks a row as old. SaveMainSQL writes 2 there, so the flag is off
    // once a node was saved and read again.
    OldRTFDecode = Int(q, QStringLiteral("timingtype"), 0) == 0;
}

void TQozData::LoadFromDataQuery(TDBQuery &q)
{
    TCustomQozData::LoadFromDataQuery(q);
    const int schema = SQLDBVersion();
    // The codes seen here are 1 for a regular expression, 2 for a link and 3 for options taken
    // from the parent. Code 3 is honoured only in new schemas. SaveMainSQL writes 2, 3 or 0.
    const int textType = int(Int(q, QStringLiteral("atexttype"), 0));
    fIsLink = textType == 2;
    fParentAutotextOptions = schema >= 16000008 && textType == 3;
    const bool oldSuppress = Flags().SuppressModified;
    Flags().SuppressModified = true;
    ReadRowTriggers(q, textType, false);
    // A link shows the data of its target, so its own statistics, paste options and hint are not
    // read.
    if (fIsLink) {
        UpdateVisuals();
    } else {
        fExecCount = int(Int(q, QStringLiteral("execcount"), 0));
        fLastExec = LocalTime(q.FieldByName(QStringLiteral("lastexec")));
        fLastEditor = Text(q, QStringLiteral("lasteditor"));
        const qint64 target = Int(q, QStringLiteral("pastetarget"), 0);
        // Paste targets are 0 to 5. Another value throws, and LoadMainSQL reports the row as not
        // loaded.
        if (target < 0 || target > 5)
            throw ERangeError(QStringLiteral("Range check error"));
        fExecPasteTarget = int(target);
        fExecPasteParams = Text(q, QStringLiteral("pasteparams"));
        fHint = Text(q, QStringLiteral("hint"));
    }
    Flags().SuppressModified = oldSuppress;
    DataModified = false;
}

void TCustomQozFolder::LoadFromDataQuery(TDBQuery &q)
{
    // Read before the base class runs, because loading the triggers there asks IsActive for the
    // state of this folder.
    if (HasColumn(q, QStringLiteral("active")) && !IsNull(q, QStringLiteral("active")))
        fActive = Flag(q, QStringLiteral("active"));
    TQozData::LoadFromDataQuery(q);
    // The columns below describe a folder's own content, which a link does not have.
    if (fIsLink)
        return;
    fTag = int(Int(q, QStringLiteral("tag"), -1));
    // The folder columns come along only in queries that join the folders row. If they are here,
    // the row needs no query of its own, and the folder is marked as loaded below.
    if (HasColumn(q, QStringLiteral("popupvis")) && !IsNull(q, QStringLiteral("popupvis"))) {
        try {
            fInfo = Text(q, QStringLiteral("info"));
            fEmbedParams = Text(q, QStringLiteral("ltextadd"));
            fShowPopupItem = Flag(q, QStringLiteral("popupvis"));
            fTemplate = Flag(q, QStringLiteral("istemplate"));
            fSortField = int(Int(q, QStringLiteral("sortfield"), 0));
            fSortMode = int(Int(q, QStringLiteral("sortmode"), 0));
            fSortDir = Flag(q, QStringLiteral("sortdir"));
            fSortField2 = int(Int(q, QStringLiteral("sortfield2"), -2));
            fSortDir2 = Flag(q, QStringLiteral("sortdir2"));
        } catch (...) {
        }
        if (fTemplate)
            if (TQozMainFile *main = ParentMainFile())
                main->AddTemplateFolder(this);
        // The joined row holds no permissions, so they still have to be read when needed.
        PermissionsLoaded = false;
        fExtraDataLoaded = true;
    }
    // IsNull also holds for a missing column, so a query without the toolbar join leaves the
    // toolbar fields as they are.
    if (!IsNull(q, QStringLiteral("floatid"))) {
        showToolbar = true;
        toolX = int(Int(q, QStringLiteral("x"), 0));
        toolY = int(Int(q, QStringLiteral("y"), 0));
        toolW = int(Int(q, QStringLiteral("width"), 400));
        toolH = int(Int(q, QStringLiteral("height"), 0));
    }
    DataModified = false;
}

// ---------------------------------------------------------------- main rows

bool TCustomQozData::LoadMainSQL()
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        Prepared(q, MainRowSelect() + QStringLiteral("WHERE data.id = :id"));
        // Asks for level 1 whatever the current level is, unlike TQozData::LoadMainSQL.
        q->SetParam(QStringLiteral("lid"), 1);
        q->SetParam(QStringLiteral("uid"), ParentFile()->UserUID());
        q->SetParam(QStringLiteral("id"), IDStr());
        q->Open();
        const bool found = !q->Eof();
        // Calls the base reader by name, so the trigger and folder columns are not looked at.
        if (found)
            TCustomQozData::LoadFromDataQuery(*q);
        q->Close();
        CommitIfActive(q);
        return found;
    } catch (const std::exception &) {
        LogText(QStringLiteral("Failed to load main SQL for separator: %1").arg(fID), 8);
        return false;
    }
}

bool TQozData::LoadMainSQL()
{
    fHistoryLoaded = false;
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    TCustomQozFile *file = ParentFile();
    try {
        // The inverted empty set stands for all kinds of trigger. They go before the row is read,
        // so the ones loaded with it do not come on top of the old ones.
        if (TriggerSink *sink = Services().triggers)
            sink->DeleteEvents(this, ~TriggerKinds(0), -1);
        // The row of a file is found by its data type, not by id, so it can be read before the
        // node knows its key.
        if (IsFileNode()) {
            // The mid(7) drops the seven characters of "SELECT ", so that the row limit can stand
            // directly behind the new SELECT.
            Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} ") +
                            MainRowSelect().mid(7) +
                            QStringLiteral("WHERE data.datatype = 2 {IF SQLite}LIMIT 1{fi}"
                                           "{IF MySQL}LIMIT 1{fi}"));
        } else {
            Prepared(q, MainRowSelect() + QStringLiteral("WHERE data.id = :id"));
            q->SetParam(QStringLiteral("id"), IDStr());
        }
        q->SetParam(QStringLiteral("lid"), CurrentLevelID());
        q->SetParam(QStringLiteral("uid"), file->UserUID());
        q->Open();
        const bool found = !q->Eof();
        // A virtual call: a folder reads its own columns here too.
        if (found)
            LoadFromDataQuery(*q);
        q->Close();
        // Old schemas fill just the fields, so autotext and hotkey are activated here. In new ones
        // the sink has already taken the triggers from the stream.
        if (found && SQLDBVersion() < 16000008) {
            UpdateAutotext();
            UpdateHotkey();
        }
        UpdateVisuals();
        return found;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load main SQL: %1 (%2)").arg(fID).arg(QString::fromUtf8(e.what())), 1);
        return false;
    }
}

bool TQozData::SaveMainSQL()
{
    // Nothing to write counts as success, so SaveAllSQL goes on to the extra rows.
    if (!IsSQL() || (!DataModified && !ForceSaveData))
        return true;
    // Unlike GetIDStrNoReg, IDStr may create the missing key, which a new node needs before its
    // first save.
    const QString key = IDStr();
    if (key.isEmpty())
        return false;
    TDBQuery *q = NodeQuery();
    TCustomQozFile *file = ParentFile();
    if (!q || !file)
        return false;
    const int level = CurrentLevelID();
    // A version is kept only for a real change to a known node in the level it was loaded in, not
    // for an import or a forced save. This must be worked out before the lines below, which set
    // LastAvailableLevel to the current level and would make the comparison always true.
    const bool history = ID() >= 0 && !fUUID.isEmpty() && LastAvailableLevel == level &&
                         !Flags().DataImporting && DataModified;
    if (DataModified) {
        fHasLevelData = true;
        LastAvailableLevel = level;
        LoadedLevel = level;
    }
    // Autotext and hotkey can sit in plain fields without the mark, as after loading from an old
    // schema, so they set it here and get into the stream.
    if (!fAutotext.isEmpty() || fHotkey != 0)
        fTriggersModified = true;
    const int textType = fIsLink ? 2 : (fParentAutotextOptions ? 3 : 0);
    // For a link this column carries the path, cut to 125 characters; for other nodes the
    // application list, cut to 512, or nothing while application lists are off.
    const QString apps = fIsLink ? Cut(fLinkPath, 125) : (AppsEnabled() ? Cut(fAllowedApps, 512) : QString());
    const QString declined = fIsLink ? QString() : (AppsEnabled() ? Cut(fDeclineApps, 512) : QString());
    auto *folder = AsFolder();
    QString set = QStringLiteral(
        "lastmoduser = :muser, pid = :pid, pos = :pos, color = :color, icon = :icon,");
    // Only level 1 has its text in the data row. In another level the row's description must stay,
    // as it is the fallback for levels without a text.
    if (level == 1)
        set += QStringLiteral(" ") + kDesc + QStringLiteral(" = :d,");
    set += QStringLiteral(" atexttype = :atype, timingtype = 2, timinginterval = :tint, "
                          "allowedapps = :apps, declinedapps = :dapps, cm = :cm, editlid = :lid, "
                          "tag = :tag, restorepath = :rpath, comment = ''");
    set += QStringLiteral(", pastetarget = :ptarget, pasteparams = :pparams, hint = :hint");
    // On SQLite the modification date is set from here, and only for a real change; a forced save
    // keeps the old date.
    if (IsSQLite() && DataModified)
        set += QStringLiteral(", moddate = :mdate");
    QByteArray triggers;
    try {
        // The stream is made before the transaction opens, so a failure returns without a row
        // touched.
        if (fTriggersModified) {
            set += QStringLiteral(", ") + kTrigger + QStringLiteral(" = :trig");
            if (TriggerSink *sink = Services().triggers)
                triggers = sink->TriggerStream(this, level);
        }
    } catch (const std::exception &) {
        LogText(QStringLiteral("Failed to save main SQL for data: %1").arg(fID), 8);
        return false;
    }
    try {
        // Covers the version copy, the row, its options and the level text, so they are stored
        // together or not at all. It does nothing for a locked node.
        TNodeTransaction tx(q, fDataLocked);
        // SQLite has no update trigger: the version is copied before the row changes.
        if (history && IsSQLite())
            SaveSQLHistory();
        Prepared(q, QStringLiteral("UPDATE data SET ") + set + QStringLiteral(" WHERE id = :id"));
        q->SetParam(QStringLiteral("muser"), file->UserUID());
        const QString pid = fParentData ? fParentData->GetIDStrNoReg() : QString();
        // Files and nodes without a parent key get a null pid, not an empty text.
        q->SetParam(QStringLiteral("pid"), IsFileNode() || pid.isEmpty() ? QVariant() : QVariant(pid));
        q->SetParam(QStringLiteral("pos"), fPosition);
        // In the column 0 means no colour, so a real colour of value 0 is stored as 1, next to it.
        q->SetParam(QStringLiteral("color"), fColor == NoColor ? 0 : (fColor == 0 ? 1 : qint64(fColor)));
        q->SetParam(QStringLiteral("icon"), fIconIndex < 0 ? QVariant() : QVariant(fIconIndex));
        if (level == 1)
            q->SetParam(QStringLiteral("d"), Cut(StoredDescription(), 127));
        q->SetParam(QStringLiteral("atype"), textType);
        q->SetParam(QStringLiteral("tint"), fTimingInterval);
        q->SetParam(QStringLiteral("apps"), apps);
        q->SetParam(QStringLiteral("dapps"), declined);
        // Tells the servers' triggers to keep a version of this change; the second UPDATE below
        // takes the mark away again.
        q->SetParam(QStringLiteral("cm"), history ? -1 : 0);
        q->SetParam(QStringLiteral("lid"), level);
        q->SetParam(QStringLiteral("tag"), folder ? folder->Tag() : -1);
        q->SetParam(QStringLiteral("rpath"), fRestorePath);
        q->SetParam(QStringLiteral("ptarget"), fExecPasteTarget);
        q->SetParam(QStringLiteral("pparams"), Cut(fExecPasteParams, 512));
        q->SetParam(QStringLiteral("hint"), fHint);
        if (IsSQLite() && DataModified)
            q->SetParam(QStringLiteral("mdate"), NowUTC());
        if (fTriggersModified)
            q->SetParam(QStringLiteral("trig"), triggers);
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
        if (history && !IsSQLite()) {
            // The servers' update triggers make a version from the mark; left
            // at -1 it would make one from every later update of the row.
            Prepared(q, QStringLiteral("UPDATE data SET cm = 0 WHERE id = :id"));
            q->SetParam(QStringLiteral("id"), key);
            q->ExecSQL();
        }
        SaveOwnAutotextOptionsSQL(q, key);
        // Reached only after the options were written too. If a statement fails, the mark stays
        // and the next save writes the triggers again.
        fTriggersModified = false;
        SaveLevelDescription(q, key, level);
        tx.Commit();
        // The dates may come from the database, so memory takes over what the row holds now. This
        // runs after the commit, as ReadBackDates ends the transaction of its own read.
        ReadBackDates(q, key);
        return true;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to save main SQL for data %1").arg(QString::fromUtf8(e.what())), 8);
        return false;
    }
}

namespace sqlrows {

// MariaDB counts only changed rows as affected, so an unchanged UPDATE does
// not mean that the row is missing.
bool LevelRowExists(TDBQuery *q, const QString &table, const QString &key, int level)
{
    q->Close();
    q->ClearParams();
    // A table name cannot be a bound parameter, so it is put into the text; pass a fixed name,
    // never input.
    q->SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = :id AND lid = :lid").arg(table));
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lid"), level);
    q->Open();
    const bool found = !q->Eof() && q->AsInteger(0) > 0;
    q->Close();
    return found;
}

} // namespace sqlrows

// Stores the text of one level, whether or not its row exists yet. SQLite does it in one REPLACE,
// which relies on a unique key to find the old row. Other servers try an UPDATE and insert only if
// that changed nothing and the row is really missing.
void TCustomQozData::SaveLevelDescription(TDBQuery *q, const QString &key, int level)
{
    if (IsSQLite()) {
        Prepared(q, QStringLiteral("REPLACE INTO datalevels (") + kDesc +
                        QStringLiteral(", id, lid) VALUES(:d, :id, :lid)"));
        q->SetParam(QStringLiteral("d"), Cut(StoredDescription(), 125));
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("lid"), level);
        q->ExecSQL();
        return;
    }
    Prepared(q, QStringLiteral("UPDATE datalevels SET ") + kDesc +
                    QStringLiteral(" = :d WHERE id = :id AND lid = :lid"));
    q->SetParam(QStringLiteral("d"), Cut(StoredDescription(), 127));
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lid"), level);
    q->ExecSQL();
    // The count query runs only when no row was affected. Without it, saving an unchanged text on
    // MariaDB would try to insert a second row.
    if (q->RowsAffected() == 0 && !LevelRowExists(q, QStringLiteral("datalevels"), key, level)) {
        Prepared(q, QStringLiteral("INSERT INTO datalevels (id, lid, ") + kDesc +
                        QStringLiteral(") VALUES(:id, :lid, :d)"));
        q->SetParam(QStringLiteral("d"), Cut(StoredDescription(), 127));
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("lid"), level);
        q->ExecSQL();
    }
}

void TCustomQozData::ReadBackDates(TDBQuery *q, const QString &key)
{
    Prepared(q, QStringLiteral("SELECT moddate, createdate FROM data WHERE id = :id"));
    q->SetParam(QStringLiteral("id"), key);
    q->Open();
    if (!q->Eof()) {
        const QDateTime m = LocalTime(q->Field(0));
        const QDateTime c = LocalTime(q->Field(1));
        // A null or unreadable date leaves the one in memory alone.
        if (m.isValid())
            fModDate = m;
        if (c.isValid())
            fCreateDate = c;
    }
    q->Close();
    CommitIfActive(q);
}

bool TQozSeparator::LoadMainSQL()
{
    return TCustomQozData::LoadMainSQL();
}

bool TQozSeparator::SaveMainSQL()
{
    // There is no test for DataModified, so a separator is written on each call. It has no
    // triggers, history or level texts: its description goes to the data row alone.
    if (!IsSQL())
        return true;
    TDBQuery *q = NodeQuery();
    TCustomQozFile *file = ParentFile();
    const QString key = IDStr();
    if (!q || !file || key.isEmpty())
        return false;
    try {
        TNodeTransaction tx(q, fDataLocked);
        Prepared(q, QStringLiteral("UPDATE data SET lastmoduser = :muser, pid = :pid, pos = :pos, "
                                   "color = :color, ") +
                        kDesc + QStringLiteral(" = :d, restorepath = :rpath WHERE id = :id"));
        q->SetParam(QStringLiteral("muser"), file->UserUID());
        q->SetParam(QStringLiteral("pid"), fParentData ? fParentData->GetIDStrNoReg() : QString());
        q->SetParam(QStringLiteral("pos"), fPosition);
        q->SetParam(QStringLiteral("color"), fColor == NoColor ? 0 : (fColor == 0 ? 1 : qint64(fColor)));
        q->SetParam(QStringLiteral("d"), Cut(StoredDescription(), 125));
        q->SetParam(QStringLiteral("rpath"), fRestorePath);
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
        tx.Commit();
        ReadBackDates(q, key);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------- folders

bool TCustomQozFolder::LoadMainSQL()
{
    const bool main = TQozData::LoadMainSQL();
    // The toolbar is read even if the main row failed. With the operands swapped, a failed main
    // row would skip it.
    return LoadToolbarSQL() && main;
}

// Toolbar positions are kept per user, so the same folder can float for one user and not for
// another. Having a row is itself the sign that the toolbar is shown.
bool TCustomQozFolder::LoadToolbarSQL()
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM floats "
                                   "WHERE id = :id AND uid = :uid {IF SQLite}LIMIT 1{fi}"
                                   "{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("id"), IDStr());
        q->SetParam(QStringLiteral("uid"), ParentFile()->UserUID());
        q->Open();
        showToolbar = !q->Eof();
        if (showToolbar) {
            toolX = int(Int(*q, QStringLiteral("x"), 0));
            toolY = int(Int(*q, QStringLiteral("y"), 0));
            toolW = int(Int(*q, QStringLiteral("width"), 400));
            toolH = int(Int(*q, QStringLiteral("height"), 0));
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &) {
        // An error leaves before the toolbar is handed to the main file below.
        return false;
    }
    if (showToolbar) {
        needUpdate = true;
        if (TQozMainFile *main = ParentMainFile())
            main->AddToolbar(this);
    }
    return true;
}

// Reads just the few flags needed before the full folder data is loaded. A missing row or key
// keeps the present values and still returns true. Exceptions are not caught here and reach the
// caller.
bool TCustomQozFolder::ReadPopupState(const QString &table, bool withTemplate)
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return true;
    Prepared(q, QStringLiteral("SELECT popupvis, active%1 FROM %2 WHERE id = :id")
                    .arg(withTemplate ? QStringLiteral(", istemplate") : QString(), table));
    q->SetParam(QStringLiteral("id"), key);
    q->Open();
    if (!q->Eof()) {
        fShowPopupItem = Flag(*q, QStringLiteral("popupvis"));
        fActive = Flag(*q, QStringLiteral("active"));
        if (withTemplate)
            fTemplate = Flag(*q, QStringLiteral("istemplate"));
        if (IsTemplate())
            if (TQozMainFile *main = ParentMainFile())
                main->AddTemplateFolder(this);
    }
    q->Close();
    CommitIfActive(q);
    return true;
}

bool TCustomQozFolder::LoadPopupState()
{
    const bool file = fDataType == dtMainFile || fDataType == dtFile || fDataType == dtExtendedFile;
    // Files keep these flags in their own table; no template flag is read for them.
    return ReadPopupState(file ? QStringLiteral("files") : QStringLiteral("folders"), false);
}

bool TQozFolder::LoadPopupState()
{
    return ReadPopupState(QStringLiteral("folders"), true);
}

bool TCustomQozFolder::SaveMainSQL()
{
    const bool ok = TQozData::SaveMainSQL();
    if (ok && IsSQL() && showToolbar) {
        TDBQuery *q = NodeQuery();
        const QString key = GetIDStrNoReg();
        if (q && !key.isEmpty()) {
            try {
                // The position is a side matter: an error here is dropped, and the result still
                // tells whether the main row was saved.
                SaveFloatPos(*q, key, ParentFile()->UserUID(), toolX, toolY, toolW, toolH);
            } catch (const std::exception &) {
            }
        }
    }
    return ok;
}

bool TCustomQozFolder::LoadPermissionsSQL()
{
    // Without a database or a permissions object there is nothing to read, which counts as
    // success.
    if (PermissionsLoaded || !IsSQL() || !fPermissions)
        return true;
    TDBQuery *q = ParentFile()->Query();
    if (!q)
        return false;
    if (!fPermissions->LoadSQL(*q, IDStr(), true)) {
        LogText(QStringLiteral("Failed to load permissions for: %1").arg(fID), 8);
        return false;
    }
    // Set only after a successful read, so a failed one is tried again on the next call.
    PermissionsLoaded = true;
    return true;
}

bool TCustomQozFolder::LoadSQL()
{
    fHistoryLoaded = false;
    fExtraDataLoaded = true;
    return LoadPermissionsSQL();
}

void TCustomQozFolder::SaveSQL()
{
    if (fPermissions && IsSQL())
        if (TDBQuery *q = ParentFile()->Query())
            fPermissions->SaveSQL(*q, GetIDStrNoReg(), false);
}

// The result tells whether this call read a folders row. It is also false if the extra data was
// already there, although the permissions are looked after in that case too.
bool TQozFolder::LoadSQL()
{
    LogText(QStringLiteral("Loading folder data: %1").arg(fID), 1);
    bool result = false;
    if (!fExtraDataLoaded && IsSQL()) {
        if (TDBQuery *q = NodeQuery()) {
            try {
                Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM "
                                           "folders WHERE id = :id {IF SQLite}LIMIT 1{fi}"
                                           "{IF MySQL}LIMIT 1{fi}"));
                q->SetParam(QStringLiteral("id"), IDStr());
                q->Open();
                if (!q->Eof()) {
                    fInfo = Text(*q, QStringLiteral("info"));
                    fEmbedParams = Text(*q, QStringLiteral("ltextadd"));
                    // A null here means shown and active, so a row without these values does not
                    // hide or switch off the folder.
                    fShowPopupItem = Flag(*q, QStringLiteral("popupvis"), true);
                    fActive = Flag(*q, QStringLiteral("active"), true);
                    fTemplate = Flag(*q, QStringLiteral("istemplate"));
                    fSortField = int(Int(*q, QStringLiteral("sortfield"), 0));
                    fSortMode = int(Int(*q, QStringLiteral("sortmode"), 0));
                    fSortDir = Flag(*q, QStringLiteral("sortdir"));
                    fSortField2 = int(Int(*q, QStringLiteral("sortfield2"), -2));
                    fSortDir2 = Flag(*q, QStringLiteral("sortdir2"));
                    if (fTemplate)
                        if (TQozMainFile *main = ParentMainFile())
                            main->AddTemplateFolder(this);
                    result = true;
                }
                q->Close();
                CommitIfActive(q);
            } catch (const std::exception &) {
                LogText(QStringLiteral("Failed to load SQL folder: %1").arg(fID), 1);
                result = false;
            }
        }
    }
    // Must come last: the base method sets fExtraDataLoaded, and the test at the top would then
    // skip the folders row.
    TCustomQozFolder::LoadSQL();
    return result;
}

void TQozFolder::SaveSQL()
{
    QString key;
    TDBQuery *q = ExtraRowsQuery(key);
    if (!q)
        return;
    try {
        TNodeTransaction tx(q, fDataLocked);
        // On the same connection, the transaction object inside the permissions' save is an inner
        // one, so rights and folder row are committed together below.
        TCustomQozFolder::SaveSQL();
        // Just an update: without a folders row nothing is stored and no error arises.
        Prepared(q, QStringLiteral(
                        "UPDATE folders SET popupvis = :pv, active = :act, istemplate = :tpl, "
                        "sortfield = :sf, sortmode = :sm, sortdir = :sd, sortfield2 = :sf2, "
                        "sortdir2 = :sd2, info = :NEWDATA, ltextadd = :NEWLDATA WHERE id = :id"));
        q->SetParam(QStringLiteral("pv"), fShowPopupItem ? 1 : 0);
        q->SetParam(QStringLiteral("act"), fActive ? 1 : 0);
        q->SetParam(QStringLiteral("tpl"), fTemplate ? 1 : 0);
        q->SetParam(QStringLiteral("sf"), fSortField);
        q->SetParam(QStringLiteral("sm"), fSortMode);
        // True is stored as -1 here and as 1 in the flags above; Flag reads both.
        q->SetParam(QStringLiteral("sd"), fSortDir ? -1 : 0);
        q->SetParam(QStringLiteral("sf2"), fSortField2);
        q->SetParam(QStringLiteral("sd2"), fSortDir2 ? -1 : 0);
        q->SetParam(QStringLiteral("NEWDATA"), fInfo);
        q->SetParam(QStringLiteral("NEWLDATA"), fEmbedParams);
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
        tx.Commit();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to save SQL for folder: %1: %2").arg(fID).arg(QString::fromUtf8(e.what())), 8);
    }
}

// ---------------------------------------------------------------- variables

bool TQozVariable::LoadSQL()
{
    const QString key = GetIDStrNoReg();
    LogText(QStringLiteral("Loading variable data: %1").arg(key), 1);
    fHistoryLoaded = false;
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM vars WHERE "
                                   "id = :id {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("id"), key);
        q->Open();
        const bool found = !q->Eof();
        // Without a row, value and increment keep what they have and the result is false. A null
        // increment becomes 1.
        if (found) {
            fValue = int(Int(*q, QStringLiteral("value"), 0));
            fIncrement = int(Int(*q, QStringLiteral("inc"), 1));
        }
        q->Close();
        CommitIfActive(q);
        return found;
    } catch (const std::exception &) {
        LogText(QStringLiteral("Failed to load SQL variable: %1").arg(key), 8);
        return false;
    }
}

void TQozVariable::SaveSQL()
{
    QString key;
    // Returns null for an unchanged variable, so the row is written only after a change or in a
    // forced save.
    TDBQuery *q = ExtraRowsQuery(key);
    if (!q)
        return;
    try {
        TNodeTransaction tx(q, fDataLocked);
        Prepared(q, QStringLiteral("UPDATE vars SET ") + kValue +
                        QStringLiteral(" = :v, inc = :inc WHERE id = :id"));
        q->SetParam(QStringLiteral("v"), fValue);
        q->SetParam(QStringLiteral("inc"), fIncrement);
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
        tx.Commit();
    } catch (const std::exception &) {
    }
}

// ---------------------------------------------------------------- permissions

namespace {

// Builds a comma-separated list: "a" and then "b" give "a,b". A list that is just "*" takes no
// further names.
void AppendName(QString &list, const QString &name)
{
    if (list == QLatin1String("*"))
        return;
    if (!list.isEmpty())
        list += u',';
    list += name;
}

} // namespace

// Sorts one row into the lists. Kinds 1, 2 and 3 are users, groups and domains; kind 4 is the
// owner, whose rights value is ignored. Other kinds are skipped.
void TQozPermissions::TakeRightsRow(int kind, const QString &value, int rights)
{
    QString *read = nullptr, *write = nullptr;
    switch (kind) {
    case 1: read = &fReadUsers; write = &fWriteUsers; break;
    case 2: read = &fReadGroups; write = &fWriteGroups; break;
    case 3: read = &fReadDomains; write = &fWriteDomains; break;
    case 4: fOwner = value; return;
    default: return;
    }
    // Each right includes reading. A user row with rights 2 therefore puts the name into both
    // lists, one with rights 1 only into the read list.
    AppendName(*read, value);
    if (rights == 2)
        AppendName(*write, value);
}

// Takes the snapshot against which SaveSQL finds a changed owner and removed names. It belongs
// after each complete load or save.
void TQozPermissions::RememberLoaded()
{
    OldOwner = fOwner;
    OldReadUsers = fReadUsers;
    OldWriteUsers = fWriteUsers;
    OldReadGroups = fReadGroups;
    OldWriteGroups = fWriteGroups;
    OldReadDomains = fReadDomains;
    OldWriteDomains = fWriteDomains;
}

void TQozPermissions::ClearRights()
{
    // Must be off for rights from the database, because SaveSQL writes nothing while it is on.
    UseSimpleRights = false;
    fOwner.clear();
    fReadUsers.clear();
    fWriteUsers.clear();
    fReadGroups.clear();
    fWriteGroups.clear();
    fReadDomains.clear();
    fWriteDomains.clear();
}

bool TQozPermissions::LoadSQL(TDBQuery &q, const QString &id, bool updateOldValues)
{
    ClearRights();
    try {
        q.Close();
        q.ClearParams();
        const QString v = kValue;
        // Collects all rights in one result of three columns, with ptype as the kind that
        // TakeRightsRow expects. The owner comes as kind 4 with rights 2. On SQLite that last part
        // is wrapped in a SELECT of its own, since a LIMIT at the end would otherwise apply to the
        // whole union.
        q.SetSQL(QStringLiteral("SELECT 1 as ptype, users.%1 as %1, datausers.rights as rights FROM "
                                "datausers INNER JOIN users ON datausers.uid = users.uid WHERE id = "
                                ":id1 UNION SELECT 2 as ptype, workgroups.%1 as %1, "
                                "dataworkgroups.rights as rights FROM dataworkgroups INNER JOIN "
                                "workgroups ON dataworkgroups.wid = workgroups.wid WHERE id = :id2 "
                                "UNION SELECT 3 as ptype, domains.%1 as %1, datadomains.rights as "
                                "rights FROM datadomains INNER JOIN domains ON datadomains.did = "
                                "domains.did WHERE id = :id3 UNION {IF SQLite}SELECT * FROM ({fi}"
                                "SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} 4 as ptype, %1 as %1, "
                                "2 as rights FROM users INNER JOIN data ON ((data.id = :id4) AND "
                                "(users.uid = data.owner)) {IF SQLite}LIMIT 1){fi}")
                     .arg(v));
        // The same id is bound under four names, one for each part of the union.
        for (const char *p : {"id1", "id2", "id3", "id4"})
            q.SetParam(QLatin1String(p), id);
        q.Open();
        for (; !q.Eof(); q.Next())
            TakeRightsRow(int(q.AsInteger(0)), q.AsString(1), int(q.AsInteger(2)));
        q.Close();
        CommitIfActive(&q);
    } catch (const std::exception &) {
        return false;
    }
    // With false the snapshot stays as it was, so the next SaveSQL treats the lists just read as
    // changes against it.
    if (updateOldValues)
        RememberLoaded();
    return true;
}

// Takes the rights of one node from a running query that covers many. It reads until another id
// appears and leaves the query on that row for the next node. The rows must therefore be grouped
// by id and the query must stand on this node's first row. The lists are not cleared here, so rows
// are added to what they hold.
void TQozPermissions::QueryToData(TDBQuery &q, const QString &id)
{
    try {
        for (; !q.Eof() && q.FieldByName(QStringLiteral("id")).toString() == id; q.Next())
            TakeRightsRow(int(Int(q, QStringLiteral("ptype"), 0)), Text(q, QStringLiteral("value")),
                          int(Int(q, QStringLiteral("rights"), 0)));
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error loading permissions: ") + QString::fromUtf8(e.what()), -1);
    }
    RememberLoaded();
}

void TQozPermissions::SaveSQL(TDBQuery &q, const QString &id, bool dataLocked)
{
    if (UseSimpleRights || id.isEmpty())
        return;
    try {
        TNodeTransaction tx(&q, dataLocked);
        if (fOwner != OldOwner) {
            // An empty owner becomes -1 and is stored as null. The helper may add a user that the
            // database does not know yet.
            const qint64 uid = fOwner.isEmpty() ? -1 : GetUserIdOrInsert(q, fOwner);
            q.Close();
            q.ClearParams();
            // With cm at 0, a change of owner does not ask the servers' triggers for a new
            // version.
            q.SetSQL(QStringLiteral("UPDATE data SET owner = :owner, cm = 0 WHERE id = :id"));
            q.SetParam(QStringLiteral("owner"), uid < 0 ? QVariant() : QVariant(uid));
            q.SetParam(QStringLiteral("id"), id);
            q.ExecSQL();
        }
        // The kinds count from 0 here, but from 1 in the rows that TakeRightsRow reads. Each read
        // list stands before its write list, so a name in both is passed with rights 1 first and 2
        // last.
        const struct {
            const QString *now;
            const QString *old;
            int kind;
            int rights;
        } lists[] = {{&fReadUsers, &OldReadUsers, 0, 1},     {&fWriteUsers, &OldWriteUsers, 0, 2},
                     {&fReadGroups, &OldReadGroups, 1, 1},   {&fWriteGroups, &OldWriteGroups, 1, 2},
                     {&fReadDomains, &OldReadDomains, 2, 1}, {&fWriteDomains, &OldWriteDomains, 2, 2}};
        // All present names are set again, changed or not; names found only in the snapshot are
        // deleted. From "a,b" to "a,c", a and c are set and b is deleted.
        for (const auto &l : lists) {
            const QStringList now = l.now->split(u',', Qt::SkipEmptyParts);
            const QStringList old = l.old->split(u',', Qt::SkipEmptyParts);
            for (const QString &name : now)
                SetItemRights(q, id, l.kind, -1, name, l.rights);
            for (const QString &name : old)
                if (!now.contains(name))
                    DeleteItemRights(q, id, l.kind, -1, name, l.rights);
        }
        tx.Commit();
        // After the commit only. If saving fails, the old snapshot stays, and the next save sees
        // the same differences.
        RememberLoaded();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to save permissions: ") + QString::fromUtf8(e.what()), 8);
    }
}

// ---------------------------------------------------------------- execution statistics

void TQozData::IncExecStats()
{
    // With statistics switched off, the counters in memory do not move either.
    if (!Services().settings.DoSQLStats)
        return;
    ++fAllExecCount;
    ++fExecCount;
    fLastExec = QDateTime::currentDateTime();
    TCustomQozFile *file = ParentFile();
    // For a read-only file or one without a database, the use is counted in memory and not stored.
    if (!IsSQL() || !file || file->GetReadOnly(false))
        return;
    TDBQuery *q = file->Query();
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return;
    try {
        TNodeTransaction tx(q, false);
        // The database adds the 1 itself, so uses counted elsewhere for the same user since this
        // node was loaded are kept.
        Prepared(q, QStringLiteral("UPDATE userstats SET ") + kCount + QStringLiteral(" = ") + kCount +
                        QStringLiteral(" + 1, synccount = synccount + 1, lastexec = :now WHERE "
                                       "id = :id AND uid = :uid"));
        q->SetParam(QStringLiteral("now"), NowUTC());
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("uid"), file->UserUID());
        q->ExecSQL();
        // No row affected means the first use by this user, as the count changes in an existing
        // row. The new row takes fExecCount, which already includes this use: 0 in memory became 1
        // above, and 1 is stored.
        if (q->RowsAffected() == 0) {
            // SQLite and MySQL use REPLACE, which also succeeds if the row has appeared in the
            // meantime; the other two use a plain INSERT.
            Prepared(q, QStringLiteral("{IF SQLite}REPLACE{fi}{IF FB}INSERT{fi}{IF MSSQL}INSERT{fi}"
                                       "{IF MySQL}REPLACE{fi} INTO userstats (id, uid, ") +
                            kCount + QStringLiteral(", lastexec) VALUES(:id, :uid, :n, :now)"));
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("uid"), file->UserUID());
            q->SetParam(QStringLiteral("n"), fExecCount);
            q->SetParam(QStringLiteral("now"), NowUTC());
            q->ExecSQL();
        }
        tx.Commit();
    } catch (const std::exception &e) {
        // A failure is only logged; the counters in memory keep the use.
        LogText(QStringLiteral("Failed to save exec stats for ID %1, user %2: %3")
                    .arg(fID)
                    .arg(file->UserUID())
                    .arg(QString::fromUtf8(e.what())),
                1);
    }
}

} // namespace bvx
