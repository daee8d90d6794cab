/*
 * Runs the core of one phrase file: registries that find its nodes by id, flags that decide
 * whether it may be written, its storage location, and the cycle of loading, clearing and
 * deleting. SetLocation takes the longest path: it checks the new place, saves to the old one,
 * switches the storage kind, clears the tree and calls LoadFile, which branches by kind. The write
 * flags meet in GetReadOnly, and several setters compare its answer before and after a change to
 * decide whether listeners hear of it. The main file is looked up at each use and may be absent,
 * so calls to it are guarded.
 */
#include "phrasefiles/phrase_file.h"

#include "database/any_db_data.h"
#include "foundation/errors.h"
#include "foundation/http_options.h"
#include "foundation/system_drives.h"
#include "foundation/system_files.h"
#include "foundation/text_shortening.h"
#include "phrasedata/data_text.h"
#include "phrasedata/services.h"
#include "phrasefiles/network_client.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/file_threads.h"
#include "phrasefiles/main_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace bvx {

// Built on the first call and shared from then on: a change made through the reference is seen by
// every later caller.
PhraseFileServices &FileServices()
{
    static PhraseFileServices s;
    return s;
}

// A configured folder wins over the platform's data location. The result ends in a slash, so
// callers can append a file name directly.
QString UserDataFolder()
{
    QString folder = FileServices().DataFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Only the end of the lowered text counts, so "Notes.QZA.BAK" matches; the disk is not touched.
bool IsMobilePath(const QString &path)
{
    const QString p = path.toLower();
    return p.endsWith(QLatin1String(".qza")) || p.endsWith(QLatin1String(".qzi")) ||
           p.endsWith(QLatin1String(".qza.bak")) || p.endsWith(QLatin1String(".qzi.bak"));
}

namespace {

// A path that can be written: an existing file, or one that can be created
// (the probe creates the file exclusively and removes only what it created).
bool PathUsable(const QString &path, QString &error)
{
    // An existing path is accepted without being opened, so its content stays untouched.
    if (QFileInfo::exists(path))
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    try {
        // Folders made here stay, even when the probe below fails.
        if (!QDir(folder).exists() && !ForceDirs(folder)) {
            error = QStringLiteral("Folder cannot be created");
            return false;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL covers the gap after the existence test: a file made meanwhile by another process
    // gives an error here and is not unlinked below.
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // errno is read at once, before another call can change it.
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    ::close(fd);
    ::unlink(native.constData());
    return true;
}

// Needs both a web prefix and the archive extension at the very end, so an address with a query
// after ".qzp" is refused. Case and outer blanks do not matter.
bool IsWebArchiveAddress(const QString &path)
{
    const QString p = path.trimmed().toLower();
    const bool scheme = p.startsWith(QLatin1String("http://")) ||
                        p.startsWith(QLatin1String("https://")) ||
                        p.startsWith(QLatin1String("www."));
    return scheme && p.endsWith(QLatin1String(".qzp"));
}

// Cuts characters with codes below 33, thus blanks and control characters, from both ends and
// keeps inner ones. For tab, blank, "a b", CR, LF the bounds become 2 and 5, which gives "a b"; a
// text of blanks alone gives an empty string.
QString TrimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() < 33)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 33)
        --e;
    return s.mid(b, e - b);
}

} // namespace

// ---------------------------------------------------------------- lifetime

TQozFile::TQozFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                   const QString &nDesc, const QString &nOwner)
    : TQozFile(dtFile, pMain, pFile, pData, nDesc, nOwner)
{
}

// The public constructor delegates here. Without pFile the node passes itself to the base as its
// own file, which makes it the root of its tree.
TQozFile::TQozFile(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                   TCustomQozData *pData, const QString &nDesc, const QString &nOwner)
    : TCustomQozFile(kind, pMain, pFile ? pFile : this, pData, nDesc, nOwner)
{
    fContext = std::make_unique<QObject>();
    fStatusThread = std::make_unique<TStatusThread>(this);
    if (auto *main = dynamic_cast<TMainFile *>(pMain); main && main != static_cast<void *>(this))
        main->RegisterFile(this);
    // A file nested in another one starts with the prompt switches of that file; they are copied,
    // so later changes there do not follow.
    if (auto *parent = dynamic_cast<TQozFile *>(pFile); parent && parent != this) {
        AskForPassword = parent->AskForPassword;
        AskIfOnStart = parent->AskIfOnStart;
    }
    // The file itself holds id 1, which is why fNextID starts at 2.
    fIDs.Set(1, this);
}

namespace
{
std::atomic<TQozFile *> gLastFailedFile{nullptr};
} // namespace

TQozFile *TQozFile::LastFailedFile()
{
    return gLastFailedFile.load();
}

void TQozFile::SetLastFailedFile(TQozFile *File)
{
    gLastFailedFile.store(File);
}

// The order matters: background work is ended first, then the main file forgets this file, then
// the nodes and variables go, and the database is released last.
TQozFile::~TQozFile()
{
    // The exchange below writes the stored pointer into its first argument on a mismatch, so it
    // needs a local copy. The record is cleared only if it still names this file; a later failure
    // of another file stays.
    TQozFile *self = this;
    gLastFailedFile.compare_exchange_strong(self, nullptr);
    TFileCheckThread::ForgetFile(this);
    EndAsyncBackup();
    FreeResources();
    // Destroying the context object drops the calls still queued for it, so none of them reaches a
    // file that is half gone.
    fContext.reset();
    // The reload timer lives until its file is released.
    StopReloadTimer();
    if (TMainFile *main = Main()) {
        main->DeleteFromWaitList(this);
        if (IsNetwork())
            Fire(main->Events.OnFileNetworkChange, this, false);
        main->UnRegisterFile(this);
        main->UnRegisterFileLevels(this);
    }
    fClearing = true;
    // The folder's own Clear is called directly: the events, log lines and resets of
    // TQozFile::Clear are not wanted for a file that ends. fClearing stays set from here on.
    TCustomQozFolder::Clear(true);
    // The file's own rows go while it is still a whole file: the views ask a
    // row that goes for its flags, and the base destructors could no longer
    // answer as a file.
    RemoveTreeNode(true);
    RemoveTreeNodes();
    ClearVariables();
    ReleaseDatabase();
}

// Null when the file has no main file or its root is of another class, so each caller must test
// the result.
TMainFile *TQozFile::Main() const
{
    return dynamic_cast<TMainFile *>(ParentMainFile());
}

void TQozFile::FreeResources()
{
    EndNetworkConnection();
    if (fStatusThread)
        fStatusThread->Stop(FileServices().WaitThreadsTerminate);
}

void TQozFile::LogMessage(const QString &m, int errNum)
{
    if (TMainFile *main = Main())
        Fire(main->Events.OnLog, m, errNum);
}

// ---------------------------------------------------------------- keys

int TQozFile::NewID(TCustomQozData *)
{
    // The number is only proposed, not reserved: two calls without a RegisterID between them give
    // the same id.
    return fNextID;
}

// Hyphens stay in, which gives 36 characters; GetDataByID recognises a UUID by that length.
QString TQozFile::NewUUID(TCustomQozData *)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The counter only moves up. With fNextID at 2, registering id 7 sets it to 8, and registering 3
// afterwards leaves it at 8, so ids read from a document are not handed out again.
void TQozFile::RegisterID(int id, TCustomQozData *node)
{
    fIDs.Set(id, node);
    if (fNextID <= id)
        fNextID = id + 1;
}

void TQozFile::UnregisterID(int id, TCustomQozData *node)
{
    fIDs.Remove(id, node);
}

// When two nodes carry the same UUID, the one registered last is found.
void TQozFile::RegisterUID(const QString &uuid, TCustomQozData *node)
{
    if (!uuid.isEmpty())
        fUIDs[uuid] = node;
}

void TQozFile::UnregisterUID(const QString &uuid, TCustomQozData *node)
{
    if (uuid.isEmpty())
        return;
    // The entry goes only if it still points at this node; otherwise a duplicate that took over
    // the UUID would become unreachable.
    auto it = fUIDs.find(uuid);
    if (it != fUIDs.end() && it.value() == node)
        fUIDs.erase(it);
}

TCustomQozData *TQozFile::GetDataByUID(const QString &uuid)
{
    // The file answers to its own GUID. The test for empty keeps an empty key from matching a file
    // that has none yet.
    if (!fFileGUID.isEmpty() && uuid == fFileGUID)
        return this;
    return fUIDs.value(uuid);
}

// A key of 36 characters is taken as a UUID, everything else as a decimal id. Text that is no
// number is looked up as -1.
TCustomQozData *TQozFile::GetDataByID(const QString &key)
{
    if (key.size() == 36)
        return GetDataByUID(key);
    bool ok = false;
    const int id = key.toInt(&ok);
    return fIDs.Value(ok ? id : -1);
}

// Made on first request from the first 8 characters of a random UUID, then kept until the location
// changes or another value is stored.
QString TQozFile::GetFileGUID()
{
    if (fFileGUID.isEmpty())
        fFileGUID = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return fFileGUID;
}

QString TQozFile::GetExportGUID()
{
    if (fExportGUID.isEmpty())
        fExportGUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return fExportGUID;
}

// The index is a position in the main file's list, found by search at each call; -1 means no main
// file or not listed.
int TQozFile::GetFileIndex() const
{
    const TMainFile *main = Main();
    if (!main)
        return -1;
    const auto &files = main->Files();
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] == this)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- state

bool TQozFile::GetReadOnly(bool includeBusy) const
{
    // The read-only flag, and the busy flag when asked for, bind special files too. Block reasons,
    // missing write rights and the program-wide NoEdit apply only to the others.
    if (fReadOnly || (includeBusy && fBusy))
        return true;
    if (IsSpecialFile())
        return false;
    return !fCanWrite || fBlockReason != brNone || FileServices().NoEdit;
}

// To be called after a change to anything GetReadOnly looks at, so that the insert menu flag and
// the main file follow.
void TQozFile::DoFileWriteChanged()
{
    fShowInsertMenu = !GetReadOnly(true);
    if (TMainFile *main = Main())
        main->DoFileWriteChanged(this, !GetReadOnly(true));
}

// False means the reason was already set and nothing was done. On a writable local file, going
// from 0 to 5 turns it read-only and fires the state event; going on from 5 to 12 leaves it
// read-only, so only the general write notice follows.
bool TQozFile::SetBlockReason(int reason)
{
    if (reason == fBlockReason)
        return false;
    const bool wasReadOnly = GetReadOnly(true);
    fBlockReason = reason;
    // A database that failed is closed until a reload opens it again.
    if (reason == brLoadFailed && fFileType == ftSQL)
        ReleaseDatabase();
    UpdateVisuals();
    if (wasReadOnly != GetReadOnly(true))
        if (TMainFile *main = Main())
            Fire(main->Events.OnNetworkFileStateChange, this);
    DoFileWriteChanged();
    return true;
}

void TQozFile::SetBlockWrite(bool reason)
{
    // The tree blocks a document that needs a newer program.
    SetBlockReason(reason ? brNewerVersion : brNone);
}

void TQozFile::SetModified(bool value)
{
    // Marking is ignored while a document is being read or the file is read-only; clearing the
    // mark is always let through.
    if (value && (fLoading || GetReadOnly(true)))
        return;
    // What was packed for the server is no longer the file.
    if (value)
        fPendingUpload.clear();
    // A database writes as it goes: its files only note that something was written.
    if (fFileType == ftSQL) {
        // For a database fModified stays as it was and OnFileModified does not fire.
        fSQLModified = value;
        return;
    }
    // This test comes after the packed upload is dropped, so a further edit of an already modified
    // file still discards it.
    if (fModified == value)
        return;
    fModified = value;
    if (TMainFile *main = Main())
        Fire(main->Events.OnFileModified, this, value);
}

void TQozFile::SetCacheLoaded(bool value)
{
    if (fCacheLoaded == value)
        return;
    fCacheLoaded = value;
    if (!value)
        fTempCacheLoaded = false;
    RepaintNode();
    if (TMainFile *main = Main())
        main->SetModified(true);
}

void TQozFile::SetCanCache(bool v)
{
    fCanCache = v;
    SetModified(true);
}

// Works one way: setting the mark turns fDoUDP off, but clearing it does not turn it on again.
void TQozFile::SetLocationChanged(bool v)
{
    fLocationChanged = v;
    if (v)
        fDoUDP = false;
}

void TQozFile::SetReadOnly(bool v)
{
    if (fReadOnly == v)
        return;
    fReadOnly = v;
    DoFileWriteChanged();
}

void TQozFile::SetBusy(bool v)
{
    if (fBusy == v)
        return;
    fBusy = v;
    DoFileWriteChanged();
    if (TMainFile *main = Main())
        Fire(main->Events.OnNetworkBusyChange, this, v);
}

void TQozFile::SetCanWrite(bool v)
{
    if (fCanWrite == v)
        return;
    // A file that is blocked for another reason stays read-only whichever value comes in, so
    // listeners are told only when the overall answer changes.
    const bool wasReadOnly = GetReadOnly(true);
    fCanWrite = v;
    DoFileWriteChanged();
    if (wasReadOnly != GetReadOnly(true))
        if (TMainFile *main = Main())
            Fire(main->Events.OnNetworkFileStateChange, this);
}

bool TQozFile::CanConfig() const
{
    return CanConfigLocal();
}

void TQozFile::SetCanConfig(bool v)
{
    if (fCanConfig == v)
        return;
    fCanConfig = v;
    fShowInsertMenu = !GetReadOnly(true);
    // The effective right is passed rather than v: only a network file can lose it, see
    // CanConfigLocal.
    if (TMainFile *main = Main())
        main->DoFileConfigChanged(this, CanConfig());
}

void TQozFile::SetQozFileType(int value)
{
    if (value == fFileType)
        return;
    // Must be read before the assignment, because IsNetwork looks at fFileType.
    const bool wasNetwork = IsNetwork();
    fFileType = value;
    TMainFile *main = Main();
    if (!main)
        return;
    if (wasNetwork != IsNetwork())
        Fire(main->Events.OnFileNetworkChange, this, IsNetwork());
    // The wait list holds network files with fDoUDP on; a change to any other kind takes the file
    // off it.
    if (IsNetwork() && fDoUDP)
        main->AddToWaitList(this);
    else
        main->DeleteFromWaitList(this);
    main->DoFileConfigChanged(this, CanConfig());
    main->DoFileWriteChanged(this, !GetReadOnly(true));
}

bool TQozFile::IsMobileFile() const
{
    return fFileType == ftLocal && IsMobilePath(fLocalLocation);
}

// A file without a main file counts as the main one, so SetLoading does not name it after its
// location.
bool TQozFile::IsMainFile() const
{
    const TMainFile *main = Main();
    return !main || main->MainPhraseFile() == this;
}

bool TQozFile::IsLocalSQLite() const
{
    if (fFileType != ftSQL)
        return false;
    const qsizetype bar = fSQLLocation.indexOf(u'|');
    // The location starts with two characters and a bar, and the second one must be "2":
    // "12|/data/a.qozdb" passes, "1|/data/a.qozdb" has its bar at 1 and fails. Testing the bar
    // first keeps at(1) in range.
    return bar == 2 && fSQLLocation.at(1) == u'2';
}

QString TQozFile::LocalLocation() const
{
    // If expanding leaves nothing, the stored text is used, so a set location does not turn empty.
    const QString expanded = ExpandEnvVars(fLocalLocation);
    return expanded.isEmpty() ? fLocalLocation : expanded;
}

QString TQozFile::GetCurrentFile(bool getCache) const
{
    // With getCache the cache copy is named while it is what the tree was read from. Callers that
    // need the real place pass false.
    if (fCacheLoaded && getCache) {
        const QString cache = CachePath();
        if (!cache.isEmpty())
            return cache;
    }
    switch (fFileType) {
    case ftLocal:
        return LocalLocation();
    case ftNetwork:
        return fServerLocation;
    case ftURL:
        return fURLLocation;
    case ftSQL: {
        // Only the part after the first bar is the place: "12|/data/a.qozdb" gives
        // "/data/a.qozdb". Without a bar the whole text is used.
        const qsizetype bar = fSQLLocation.indexOf(u'|');
        return bar < 0 ? fSQLLocation : fSQLLocation.mid(bar + 1);
    }
    default:
        return {};
    }
}

QString TQozFile::DescriptionFromLocation() const
{
    const QString path = GetCurrentFile(false);
    if (path.isEmpty())
        return {};
    if (fFileType == ftURL) {
        // An address ending in "/work/Team.qzp" gives "Team". One that ends in a slash leaves no
        // name, so the whole address is shown.
        QString name = path.mid(path.lastIndexOf(u'/') + 1);
        if (name.endsWith(QLatin1String(".qzp"), Qt::CaseInsensitive))
            name.chop(4);
        return name.isEmpty() ? path : name;
    }
    if (fFileType == ftNetwork)
        return path;
    // Only the last extension goes: "letters.v2.qzp" becomes "letters.v2".
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? path : base;
}

QString TQozFile::GetDataPath(const QString &delimiter, bool addHintText)
{
    QString path = GetCurrentFile(true);
    const QString nodePath = TCustomQozFolder::GetDataPath(delimiter, addHintText);
    // A carriage return parts the file's path from the path inside the tree; without the latter
    // the file's path stands alone.
    if (!nodePath.isEmpty())
        path += u'\r' + nodePath;
    return path;
}

qint64 TQozFile::Size()
{
    // Lengths count UTF-16 units of two bytes, hence the doubling below: a location of 20
    // characters adds 40.
    const qint64 texts = fLocalLocation.size() + fServerLocation.size() + fURLLocation.size() +
                         fSQLLocation.size() + fFileGUID.size() + LastConnectedServer.size();
    return TCustomQozFolder::Size() + 2 * texts + 280;
}

// ---------------------------------------------------------------- location

int TQozFile::SetLocation(const QString &newPathIn, int AFileType, bool Silent, bool)
{
    const QString path = TrimControl(newPathIn);
    // Masked before it is logged, since a web address can carry a user name and password.
    LogMessage(QStringLiteral("Setting new file location: \"%1\" of type %2")
                   .arg(MaskURLCredentials(path))
                   .arg(AFileType),
               0);
    TMainFile *main = Main();
    // Checked before anything is changed, so an answer of 2 leaves the file as it was.
    if (main && !main->CheckDuplicatePath(path, AFileType, this)) {
        LogMessage(QStringLiteral("Duplicate location"), 0);
        return 2;
    }
    // Reads the path stored for the requested kind, which may differ from the file's present kind.
    auto current = [&]() -> QString {
        switch (AFileType) {
        case ftLocal:
            return fLocalLocation;
        case ftNetwork:
            return fServerLocation;
        case ftURL:
            return fURLLocation;
        case ftSQL:
            return fSQLLocation;
        default:
            return {};
        }
    };
    if (AFileType == fFileType && path == current())
        return 1;
    // Giving a file its first local path does not count as a change of place.
    if (AFileType != ftLocal || !fLocalLocation.isEmpty())
        SetLocationChanged(true);
    if (fLoading)
        return 1;
    fFirstPassword = true;
    LastWrong = false;
    const QString oldCurrent = GetCurrentFile(false);
    // Without an old location there is nothing to save or to announce, so this block serves moves
    // only.
    if (!oldCurrent.isEmpty()) {
        LogMessage(QStringLiteral("Checking new location..."), 0);
        if (AFileType == ftLocal) {
            // Set ahead of the probe, so that a return of 0 already has its reason in
            // LastFileError.
            fLastFileError = brNotReadable;
            const QString expanded = ExpandEnvVars(path);
            QString error;
            if (!IsRemotePath(expanded) && !PathUsable(expanded, error)) {
                LogMessage(QStringLiteral("Can not use file path: %1\n\r%2").arg(expanded, error), 1);
                return 0;
            }
        } else if (AFileType == ftURL && !IsWebArchiveAddress(path)) {
            return 0;
        }
        if (main && !IsSpecialFile() && main->Events.OnFileLocationChanged) {
            // The handler learns both places and can decline the save by setting shouldSave to
            // false.
            bool shouldSave = true;
            main->Events.OnFileLocationChanged(this, oldCurrent, path, shouldSave);
            SkipSave = !shouldSave;
        }
        // Runs while the members still hold the old place, so pending edits go to the old file and
        // the old cache copy is the one removed.
        SaveFile();
        DeleteCacheFile();
    }
    // Each kind has its own member, so switching kinds keeps the other paths. An empty path leaves
    // the stored one in place.
    if (!path.isEmpty()) {
        switch (AFileType) {
        case ftLocal:
            fLocalLocation = path;
            break;
        case ftNetwork:
            fServerLocation = path;
            break;
        case ftURL:
            fURLLocation = path;
            break;
        case ftSQL:
            fSQLLocation = path;
            break;
        default:
            break;
        }
    }
    LogMessage(QStringLiteral("New location set: ") + MaskURLCredentials(path), 0);
    // Comes after the path is stored, because the events fired inside may ask for the file's
    // location.
    SetQozFileType(AFileType);
    Clear(true);
    // A special file keeps its translated name; others are named by their place.
    if (!IsSpecialFile()) {
        SetDescription(QString());
        SetDescription(DescriptionFromLocation());
    }
    // Passwords and GUID belong to the old content and must go before LoadFile brings in the new
    // one.
    ClearPasswords();
    fFileGUID.clear();
    LoadFile(Silent);
    if (main && !IsSpecialFile() && !IsMainFile())
        main->SetModified(true);
    return 1;
}

// With fPwdOnView off, GetContentVisible answers true although fCanView is false.
void TQozFile::ClearPasswords()
{
    fSavedPwd.clear();
    fSavedLoadPwd.clear();
    fPwdOnLoad = fPwdOnOpen = fPwdOnView = false;
    fCanView = false;
}

void TQozFile::ResetPasswordPrompts()
{
    AskForPassword = false;
    AskIfOnStart = false;
    AskForPwdIfNotSame = false;
}

// ---------------------------------------------------------------- load cycle

void TQozFile::SetLoading(bool loading)
{
    // A repeated call does nothing, so the closing steps below run once for each load.
    if (loading == fLoading)
        return;
    fLoading = loading;
    TMainFile *main = Main();
    if (loading) {
        fFileVersion = CurrentFormatVersion;
        UpdateTreeNode();
        if (main)
            Fire(main->Events.OnStartLoad, this);
        return;
    }
    UpdateTreeNode();
    ApplyInheritedRights();
    if (!IsSpecialFile() && !IsMainFile() && Description().isEmpty()) {
        // An unnamed file takes its name from its place. A local one that also stayed empty is
        // blocked as not loaded instead, unless it already has a reason.
        if (fFileType != ftLocal || Count() > 0)
            SetDescription(DescriptionFromLocation());
        else if (fBlockReason == brNone)
            SetBlockReason(brNotLoaded);
        UpdateVisuals();
    }
    ProcTrashFolder(true);
    // Global variables are a stored form of old files: they become phrases.
    // A copy read for a merge is compared as it is stored.
    const bool converted = !fMergeCopy && !fVars.empty() && ConvertVariablesToPhrases();
    // Assigned directly and after the trash was put in order, so adding that folder does not leave
    // a freshly read file modified. Only converted variables do, and not in a database.
    fModified = converted && !IsSQL();
    if (main)
        main->DoFileLoaded(this);
    UDPTemporaryDisabled = false;
}

// Ends the session state only; the tree stays until Clear.
void TQozFile::UnLoadCurrentFile()
{
    if (fPermissions)
        fPermissions->Clear();
    WaitSend = false;
    CanChangeOK = ncsBAD;
    if (fConnected) {
        // Reset before the event, so a handler already sees the file as disconnected.
        fConnected = false;
        if (TMainFile *main = Main())
            Fire(main->Events.OnNetworkDisconnected, this);
    }
}

// True does not prove that content is there: a network file answers true before its server has
// sent anything.
bool TQozFile::LoadFile(bool)
{
    // Held back for every kind but network; SetLoading lifts it at the end of a load.
    UDPTemporaryDisabled = fFileType != ftNetwork;
    UnLoadCurrentFile();
    fLastEditDeviceName.clear();
    fLastEditDeviceType.clear();
    switch (fFileType) {
    case ftLocal:
        return LoadLocalFile();
    case ftNetwork:
        // The network client delivers the file; until then the cache copy shows.
        LoadCacheFile();
        CreateNetworkConnection();
        return true;
    case ftURL:
        return LoadURLFile();
    case ftSQL:
        if (DatabaseFileStore *db = FileServices().database)
            return db->LoadDatabaseFile(this);
        return true;
    default:
        return true;
    }
}

// Refused while the tree is being read, saved or cleared, since a second load would work on the
// same nodes.
bool TQozFile::Refresh(bool unblockUI)
{
    if (fLoading || fSaving || IsFileClearing())
        return false;
    AskForPwdIfNotSame = true;
    // Reloading a network file may ask for its password again.
    if (IsNetwork())
        fFirstPassword = true;
    return LoadFile(unblockUI);
}

// Reads the storage again to drop edits. A database has already written its changes, so only the
// flag is reset there.
void TQozFile::CancelChanges()
{
    if (fModified && fFileType != ftSQL)
        LoadFile(false);
    fModified = false;
}

void TQozFile::Clear(bool full)
{
    // Import ids point at nodes that may go now.
    fImportIDs.clear();
    fCurLevelData = nullptr;
    if (!full) {
        TCustomQozFolder::Clear(false);
        return;
    }
    LogMessage(QStringLiteral("Clear, count = ") + QString::number(Count()), 0);
    if (fClearing)
        LogMessage(QStringLiteral("Warning: Clear procedure is already being running"), 0);
    if (fLoading)
        LogMessage(QStringLiteral("Warning: Clear on Load"), 0);
    if (fSaving)
        LogMessage(QStringLiteral("Warning: Clear on Save!"), 0);
    // The earlier value is restored at the end, so a nested call does not switch the flag off
    // while the outer one still runs.
    const bool wasClearing = fClearing;
    fClearing = true;
    TMainFile *main = Main();
    if (main) {
        main->BeginTreeUpdate();
        Fire(main->Events.OnClearFileBegin, this);
        main->UnRegisterFileLevels(this);
    }
    // Its destructor also runs when an exception leaves Clear, so the tree update is always closed
    // again. fClearing is still set while OnClearFileEnd is handled.
    struct End {
        TQozFile *f;
        TMainFile *main;
        bool was;
        ~End()
        {
            if (main) {
                main->EndTreeUpdate();
                Fire(main->Events.OnClearFileEnd, f);
            }
            f->fClearing = was;
        }
    } end{this, main, wasClearing};
    // The nodes leave the trigger registry before they go: below, each of
    // them skips doing it on its own, and a trigger left behind would hand
    // a typed abbreviation to a freed node.
    UnregisterTriggersBelow();
    const bool bulk = Flags().BulkDelete;
    Flags().BulkDelete = true;
    try {
        DoMarkForDelete();
        // The file's own mark is taken off before the marked nodes are processed, so that the file
        // outlives its clearing.
        MarkedForDelete = false;
        ProcMarkedDelete();
        TCustomQozFolder::Clear(true);
    } catch (...) {
        Flags().BulkDelete = bulk;
        throw;
    }
    Flags().BulkDelete = bulk;
    ClearTriggers();
    // Settings of the old content go back to their defaults, so that they do not carry over into
    // the next load.
    fActive = true;
    fShowPopupItem = true;
    fTemplate = false;
    fImportOnly = fSilent = fOptimize = fDoMerge = false;
    fCurLevel = 1;
    DescLevel = 1;
    ClearVariables();
    LogMessage(QStringLiteral("Clear end"), 0);
}

// The object is gone once the folder's Delete returns. Paths and switches are therefore copied
// into locals first, and no member may be touched afterwards.
int TQozFile::Delete(bool onlyFromMemory)
{
    TMainFile *main = Main();
    const QString current = GetCurrentFile(false);
    if (!onlyFromMemory && !current.isEmpty() && !IsSpecialFile() && main &&
        main->Events.OnFileLocationChanged) {
        bool shouldSave = true;
        // An empty new path tells the handler that the file goes rather than moves.
        main->Events.OnFileLocationChanged(this, current, QString(), shouldSave);
        SkipSave = !shouldSave;
    }
    const QString cache = CachePath();
    const bool deleteFile = !onlyFromMemory && MarkedForFileDelete;
    // Only a file's own backup folder goes with it, never the backup root.
    const QString backups =
        deleteFile && MarkedForBackupDelete && (fFileType == ftLocal || fFileType == ftSQL)
            ? GetBackupPath()
            : QString();
    const PhraseFileServices &s = FileServices();
    const bool deleteCache = !onlyFromMemory && !s.ReplacingOpenFiles && !s.ApplyingAnnouncedServer;
    UnLoadCurrentFile();
    // The folder's delete hands the file to its owner, which frees it.
    const int result = TCustomQozFolder::Delete(onlyFromMemory);
    if (deleteCache && !cache.isEmpty())
        QFile::remove(cache);
    if (deleteFile && !current.isEmpty())
        QFile::remove(current);
    // Removing a whole folder also requires the backup folder's name inside the path, on top of
    // the conditions above.
    if (!backups.isEmpty() && backups.contains(QLatin1String("/BrevantixBackup/")))
        QDir(backups).removeRecursively();
    return result;
}

// ---------------------------------------------------------------- trash

void TQozFile::ProcTrashFolder(bool removeDups)
{
    TMainFile *main = Main();
    if (!main || IsSpecialFile() || !CheckCanRead())
        return;
    // A blocked file or one shown from its cache copy gets no new folder.
    if (GetBlockWrite() || fCacheLoaded)
        return;
    TCustomQozFolder *trash = GetTrashFolder();
    if (!trash) {
        auto *f = static_cast<TCustomQozFolder *>(
            InsertNew(LastChild(), dtFolder, TranslateStr(3430), main->GetUserName(), false));
        if (!f)
            return;
        // The tag marks the folder because its name is translated and differs between languages.
        f->SetTag(TrashFolderTag);
        f->SetActive(false);
        f->SetShowInPopup(false);
        if (f->Description().isEmpty())
            f->SetDescription(QStringLiteral("Trash"));
        // A database keeps the folder as the trash only once its row says so.
        if (f->IsSQL())
            f->SaveAllSQL(true);
    }
    // SetLoading asks for the removal of surplus trash folders. Otherwise the trash is moved back
    // to the end: it is taken out first, so LastChild then names the node it has to follow.
    if (removeDups)
        DeleteUnneededTrashs();
    else if ((trash = GetTrashFolder()) && trash != LastChild() && Remove(trash))
        InsertAfter(LastChild(), trash, false, true, false);
}

void RegisterPhraseFileKind()
{
    // Lets the node factory build files without knowing the class; the caller owns the returned
    // object. This must run before a node of that kind is requested.
    RegisterNodeKind(dtFile, [](TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                                const QString &nDesc, const QString &nOwner) {
        return std::unique_ptr<TCustomQozData>(new TQozFile(pMain, pFile, pData, nDesc, nOwner));
    });
}

} // namespace bvx
