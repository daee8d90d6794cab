/*
 * Runs the root node whose children are the open phrase files, and holds what they share: levels,
 * tags, link queries, toolbars and the special lists. Files enter through RegisterFile, and
 * questions about them all walk fFileList. A file list is loaded by LoadFromXML, which clears the
 * tree, parses the text and ends in DoFileLoaded, where a default file is made if none came and
 * the waiting links are updated. Several walks copy their list first because the calls they make
 * may change it. fLoading and fClearingAll hold back events while the tree is filled or emptied.
 */
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"

#include <QSet>

#include "foundation/value_codec.h"
#include "foundation/xml_config_file.h"
#include "foundation/xml_event_reader.h"
#include "foundation/system_files.h"
#include "foundation/text_shortening.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace bvx {

namespace {

// Gives null for a null pointer and for files of another class, so callers test the result before
// they use it.
TQozFile *AsPhraseFile(TCustomQozFile *f)
{
    return dynamic_cast<TQozFile *>(f);
}

bool IsOrdinary(const TCustomQozFile *f)
{
    return f && f->DataType() != dtExtendedFile;
}

QString AfterBar(const QString &s)
{
    // Only the first bar counts: "12|C:/a.qozdb" gives "C:/a.qozdb", and a text without a bar
    // comes back whole.
    const qsizetype bar = s.indexOf(u'|');
    return bar < 0 ? s : s.mid(bar + 1);
}

} // namespace

TMainFile::TMainFile(TreeAdapter *ADirTree, TreeAdapter *APhraseTree, const QString &User,
                     const QString &Groups, const QString &Domain,
                     std::function<void(bool)> UDPCallback)
    : TQozMainFile(dtMainFile, nullptr, nullptr, nullptr, TranslateStr(1000), User),
      fDirTree(ADirTree), fPhraseTree(APhraseTree), fCurUser(User), fCurDomain(Domain),
      fCurGroups(Groups), fUDPCallback(std::move(UDPCallback)), fFileVersion(CurrentFormatVersion)
{
}

TMainFile::~TMainFile()
{
    // These lists hold plain node pointers and go before the nodes do. fTagKeys holds iterators
    // into fTagList, so neither is of use without the other.
    fUDPWaitList.clear();
    fTagList.clear();
    fTagKeys.clear();
    BeginUpdate();
    // Keeps the count events from firing for each child that goes.
    fClearingAll = true;
    // The last child is asked for anew in each round, because DoDeleteChild takes it out of the
    // tree. File nodes are owned here and freed here.
    while (TCustomQozData *c = LastChild()) {
        DoDeleteChild(c);
        if (c->IsFileNode())
            delete c;
    }
    // The special files were children and are freed by now; their pointers are reset before
    // EndUpdate, which may still rebuild toolbars.
    fClipCache = fLastFolder = fLastSentence = fAutoCorrect = nullptr;
    EndUpdate();
    // The levels go last, so they still exist while the files are being destroyed. Each level
    // releases its hotkey in its destructor.
    fFileLevels.clear();
}

// ---------------------------------------------------------------- files

void TMainFile::RegisterFile(TCustomQozFile *file)
{
    // Null and repeated files are ignored, so no file is counted or saved twice.
    if (file && std::find(fFileList.begin(), fFileList.end(), file) == fFileList.end())
        fFileList.push_back(file);
}

void TMainFile::UnRegisterFile(TCustomQozFile *file)
{
    auto it = std::find(fFileList.begin(), fFileList.end(), file);
    if (it == fFileList.end())
        return;
    fFileList.erase(it);
    std::erase(fUDPWaitList, AsPhraseFile(file));
    // Reported after the removal, because WriteAllowed and GetConfigAllowed walk the list and must
    // no longer see the file.
    ReportPolicies();
}

TCustomQozFile *TMainFile::PhraseFile(int index) const
{
    return index >= 0 && index < int(fFileList.size()) ? fFileList[size_t(index)] : nullptr;
}

int TMainFile::FilesCount() const
{
    // Special files are left out. CreateDefaultFile relies on this: a tree with nothing but
    // special lists still gets a default file.
    return int(std::count_if(fFileList.begin(), fFileList.end(), IsOrdinary));
}

// The first ordinary file in the order of the tree, which may differ from the order in which the
// files were registered.
TQozFile *TMainFile::MainPhraseFile() const
{
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
        if (c->DataType() == dtFile)
            return static_cast<TQozFile *>(c);
    return nullptr;
}

bool TMainFile::AnyFileModified(bool includeExtended) const
{
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f); q && q->Modified() && (includeExtended || IsOrdinary(f)))
            return true;
    return false;
}

bool TMainFile::AnyFileBlocked() const
{
    // A file that shows its cached copy does not count as blocked here.
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f); q && IsOrdinary(f) && q->GetBlockWrite() && !q->CacheLoaded())
            return true;
    return false;
}

// One ordinary file that is not blocked makes this false. With no ordinary file at all it is true,
// and the same holds for AllFilesReadOnly.
bool TMainFile::AllFilesBlocked() const
{
    for (TCustomQozFile *f : fFileList)
        if (IsOrdinary(f) && !f->GetBlockWrite())
            return false;
    return true;
}

bool TMainFile::AllFilesReadOnly() const
{
    for (TCustomQozFile *f : fFileList)
        if (IsOrdinary(f) && !f->GetReadOnly(true))
            return false;
    return true;
}

int TMainFile::SyncFilesCount() const
{
    int n = 0;
    for (TCustomQozFile *f : fFileList)
        if (f && f->HasSyncFolder())
            ++n;
    return n;
}

// Ends at the first file that saves the configuration, so it is written through one sync folder
// and not through each.
bool TMainFile::SaveSyncConfig(const QString &FileName)
{
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f); q && IsOrdinary(f) && q->HasSyncFolder() && q->SaveSyncConfig(FileName))
            return true;
    return false;
}

bool TMainFile::LoadSyncConfig()
{
    bool loaded = false;
    // Walks a copy, since loading a configuration may change the file list.
    const std::vector<TCustomQozFile *> files = fFileList;
    for (TCustomQozFile *f : files)
        if (TQozFile *q = AsPhraseFile(f); q && IsOrdinary(f) && q->HasSyncFolder() && q->LoadSyncConfig()) {
            loaded = true;
            break;
        }
    // Reported even when nothing was loaded.
    ReportPolicies();
    return loaded;
}

bool TMainFile::CheckFilesRefresh(bool ForceReload)
{
    // A refresh may reload the file list's members: walk a copy.
    const std::vector<TCustomQozFile *> files = fFileList;
    bool ok = true;
    for (TCustomQozFile *f : files) {
        TQozFile *q = AsPhraseFile(f);
        if (!q || !IsOrdinary(f) || q->QozFileType() != ftSQL)
            continue;
        // A copy the user chose to read (TempLoadCache) is refreshed, a copy
        // shown because the database cannot be reached is refreshed too.
        const bool blocked =
            q->BlockReason() != brNone && (q->TempCacheLoaded() || !q->CacheLoaded());
        // A file that is not blocked by the test above is refreshed only when ForceReload is set
        // and its reload timer is running.
        if (!blocked && !(ForceReload && q->ReloadTimerActive()))
            continue;
        // After the first failed refresh the remaining files are passed over and the result stays
        // false.
        if (ok)
            ok = q->Refresh(true);
    }
    return ok;
}

void TMainFile::GetPopupFirstLevel(std::vector<TCustomQozData *> &AList) const
{
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData()) {
        TCustomQozFolder *folder = c->AsFolder();
        if (!folder || !folder->ShowInPopup())
            continue;
        // A special file appears as one entry of its own, while an ordinary file is replaced by
        // its direct children.
        if (c->DataType() == dtExtendedFile) {
            AList.push_back(c);
            continue;
        }
        for (TCustomQozData *d = folder->FirstChild(); d; d = d->NextData())
            AList.push_back(d);
    }
}

bool TMainFile::HasQZP() const
{
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f); q && IsOrdinary(f) && (q->IsQZP() || q->IsMobileFile()))
            return true;
    return false;
}

TCustomQozFile *TMainFile::FindFileByType(int fileType) const
{
    for (TCustomQozFile *f : fFileList)
        if (f->FileType() == fileType)
            return f;
    return nullptr;
}

bool TMainFile::NoOtherFileUses(TCustomQozData *data,
                                const std::function<bool(TQozFile *)> &uses) const
{
    // data is the file the question is asked for; it is left out so that it does not collide with
    // itself. With null every phrase file is compared.
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f); q && f != data && uses(q))
            return false;
    return true;
}

// True means that the path is free, not that a duplicate was found. A local path is compared with
// local files and with the path part of database files, so one file on disk is not opened in two
// ways.
bool TMainFile::CheckDuplicatePath(const QString &path, int fileType, TCustomQozData *data) const
{
    return NoOtherFileUses(data, [&](TQozFile *q) {
        switch (fileType) {
        case ftLocal:
            if (path.isEmpty())
                return false;
            if (q->QozFileType() == ftLocal)
                return q->LocalLocation().compare(ExpandEnvVars(path), Qt::CaseInsensitive) == 0;
            return q->QozFileType() == ftSQL &&
                   AfterBar(q->SQLLocation()).compare(path, Qt::CaseInsensitive) == 0;
        case ftNetwork:
            return q->QozFileType() == ftNetwork && q->ServerLocation() == path;
        case ftURL:
            return q->QozFileType() == ftURL && q->URLLocation() == path;
        case ftSQL:
            // A database location is "type|path". The path is compared ignoring case and the part
            // before the bar exactly, so "12|C:/A.qozdb" and "12|c:/a.qozdb" are the same.
            return q->QozFileType() == ftSQL &&
                   AfterBar(q->SQLLocation()).compare(AfterBar(path), Qt::CaseInsensitive) == 0 &&
                   q->SQLLocation().section(u'|', 0, 0) == path.section(u'|', 0, 0);
        default:
            return false;
        }
    });
}

// True means that the name is free, as in CheckDuplicatePath, but only files of the same type are
// compared. For local files the folder is ignored: "C:/a/x.qoz" and "D:/b/x.qoz" collide. For URLs
// the part behind the last slash counts.
bool TMainFile::CheckDuplicateFileName(const QString &path, int fileType, TCustomQozData *data) const
{
    const QString name = QFileInfo(path).fileName();
    return NoOtherFileUses(data, [&](TQozFile *q) {
        if (q->QozFileType() != fileType)
            return false;
        switch (fileType) {
        case ftLocal:
            return QFileInfo(q->LocalLocation()).fileName() == name;
        case ftNetwork:
            return q->ServerLocation() == path;
        case ftURL:
            return q->URLLocation().section(u'/', -1) == path.section(u'/', -1);
        case ftSQL:
            return q->SQLLocation() == path;
        default:
            return false;
        }
    });
}

bool TMainFile::AcceptChanges()
{
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    const std::vector<TCustomQozFile *> files = fFileList;
    // Database files also end the user's edit locks. A network file saves
    // inside its change bracket: its server is asked for the right to change
    // first, and nothing is sent when it refuses. The other files are written
    // as they are: the merge of a shared archive file compares its items with
    // the start of this program's editing session, which a bracket opened
    // here would move to the moment of the save.
    for (TCustomQozFile *f : files)
        if (TQozFile *q = AsPhraseFile(f)) {
            const bool bracket = q->QozFileType() == ftSQL || q->QozFileType() == ftNetwork;
            // The save stands to the left of "&& ok", so the files after a failed one are still
            // saved and the failure is kept in the result.
            ok = (bracket ? q->AcceptChanges(false, true) : q->SaveFile()) && ok;
        }
    OnLog(QStringLiteral("Saved all files in: %1 ms").arg(timer.elapsed()), 0);
    return ok;
}

void TMainFile::DoFileLoaded(TCustomQozFile *file)
{
    if (file->FileVersion() < 8000002)
        file->ProcOldInheritance();
    // Only the end of the main file's own loading may create the default file; for a single phrase
    // file the list may not be complete yet.
    if (file == this)
        CreateDefaultFile();
    if (file->FileType() == ftSQL)
        Fire(Events.OnLevelschanged, file);
    Fire(Events.OnEndLoad, file);
    // Comes last, as waiting links may point to items of the file that has just been loaded.
    ProcLinkQueries();
}

void TMainFile::CreateDefaultFile()
{
    // Does nothing once an ordinary file exists, so a further call adds no second one.
    if (FilesCount() > 0)
        return;
    SetClipboardCacheActive(false);
    SetLastItemsActive(true);
    SetLastSentenceActive(false);
    const QString folder = UserDataFolder();
    try {
        ForceDirs(folder);
    } catch (const std::exception &e) {
        // A folder that cannot be made is only logged; the file node is still created.
        OnLog(QString::fromUtf8(e.what()), 1);
    }
    auto *file = dynamic_cast<TQozFile *>(
        InsertNew(LastChild(), dtFile, TranslateStr(1000), fCurUser, false));
    if (!file)
        return;
    // LoadFromXML clears this flag for the files of the list before it calls DoFileLoaded, so a
    // default file made there keeps it.
    file->AskForPassword = true;
    file->SetLocation(QStringLiteral("12|") + folder + QStringLiteral("phrases.qozdb"), ftSQL, true,
                      false);
}

void TMainFile::ReportPolicies()
{
    Fire(Events.OnNetworkPoliciesChanged, WriteAllowed(), GetConfigAllowed(false),
         GetConfigAllowed(true));
}

void TMainFile::DoFileConfigChanged(TCustomQozFile *file, bool)
{
    if (file)
        file->RepaintNode();
    ReportPolicies();
}

void TMainFile::DoFileWriteChanged(TCustomQozFile *file, bool)
{
    if (file)
        file->RepaintNode();
    ReportPolicies();
}

// One writable file is enough. A file that is not on a network, or whose connection is not
// complete, counts as writable; only a connected network file is asked for its right. Without any
// phrase file the answer is false.
bool TMainFile::WriteAllowed() const
{
    if (FileServices().NoEdit)
        return false;
    for (TCustomQozFile *f : fFileList) {
        TQozFile *q = AsPhraseFile(f);
        if (!q)
            continue;
        if (!q->IsNetwork() || !q->FullyConnected())
            return true;
        if (q->CanWrite())
            return true;
    }
    return false;
}

// The reverse of WriteAllowed: one connected network file that refuses configuration is enough for
// false, and with no such file the answer is true.
bool TMainFile::GetConfigAllowed(bool) const
{
    if (FileServices().NoSettings)
        return false;
    for (TCustomQozFile *f : fFileList) {
        TQozFile *q = AsPhraseFile(f);
        if (q && IsOrdinary(f) && q->IsNetwork() && q->FullyConnected() && !q->CanConfig())
            return false;
    }
    return true;
}

QString TMainFile::BusyUsers(bool) const
{
    // Busy users are reported by the network client of each file.
    return {};
}

void TMainFile::StartDBFileOperations()
{
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f))
            q->StartDBFileOperations();
}

void TMainFile::StopDBFileOperations()
{
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f))
            q->StopDBFileOperations();
}

QByteArray TMainFile::SaveFileList()
{
    // The mode is shared with other code, so it is remembered here and put back after the children
    // have written their elements.
    const bool escaped = EscapedValueMode;
    EscapedValueMode = true;
    QString x = WriteXMLElement(QStringLiteral("version"), QStringLiteral("4.0.21"), true, true, false);
    // Ordinary files write their entries, special files their own elements.
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
        if (c->DataType() == dtFile || c->DataType() == dtExtendedFile)
            x += c->GenXMLNode(true);
    EscapedValueMode = escaped;
    return x.toUtf8();
}

void TMainFile::LoadFromXML(const QString &xml)
{
    Clear(true);
    fLoading = true;
    // Set before parsing, so that the version of a list loaded earlier does not stay behind.
    fFileVersion = CurrentFormatVersion;
    // Resets fLoading when the parser throws. The normal path resets it earlier, before
    // DoFileLoaded, so that a default file made there reports its count.
    struct End {
        TMainFile *m;
        ~End() { m->fLoading = false; }
    } end{this};
    BeginUpdate();
    try {
        ParseFolderXML(xml, this);
    } catch (...) {
        // Keeps the update bracket balanced before the error goes on to the caller.
        EndUpdate();
        throw;
    }
    EndUpdate();
    for (TCustomQozFile *f : fFileList)
        if (TQozFile *q = AsPhraseFile(f)) {
            // The passwords are read before the three prompts are switched off, for each phrase
            // file the list brought.
            q->LoadRememberedPasswords();
            q->AskForPassword = false;
            q->AskIfOnStart = false;
            q->AskForPwdIfNotSame = false;
        }
    fLoading = false;
    DoFileLoaded(this);
}

void TMainFile::Clear(bool full)
{
    // While this is set, the count events and the event for a deleted special file are held back.
    fClearingAll = true;
    TCustomQozFolder::Clear(full);
    // The nodes behind these pointers went with the children, so a later Ensure call must find
    // null and make new ones.
    fClipCache = fLastFolder = fLastSentence = fAutoCorrect = nullptr;
    ClearTriggers();
    fClearingAll = false;
}

void TMainFile::IncTotalCount(int n)
{
    // The count is kept up to date even while the event is held back; the same goes for
    // DecTotalCount.
    TQozMainFile::IncTotalCount(n);
    if (!fLoading && !fClearingAll)
        Fire(Events.OnCountChange, this);
}

void TMainFile::DecTotalCount(int n)
{
    TQozMainFile::DecTotalCount(n);
    if (!fLoading && !fClearingAll)
        Fire(Events.OnCountChange, this);
}

QString TMainFile::NewUUID(TCustomQozData *)
{
    // 36 characters in upper case without braces, which is the length RewriteUUIDRefs takes for a
    // UUID.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// ---------------------------------------------------------------- levels

void TMainFile::RegisterLevel(std::unique_ptr<TQozLevel> level)
{
    if (level)
        fFileLevels.push_back(std::move(level));
}

void TMainFile::DropFileLevel(TCustomQozFile *file, int levelID)
{
    // UnRegisterLevel fires the event itself when it finds the level. An unchanged count means it
    // found none, and then the switch to level 1 and the event are made up for here; either way
    // the event is fired once.
    const int before = LevelsCount();
    UnRegisterLevel(file, levelID);
    if (LevelsCount() != before)
        return;
    if (TQozFile *q = AsPhraseFile(file))
        q->SetCurPhraseLevel(1);
    Fire(Events.OnLevelschanged, file);
}

void TMainFile::UnRegisterLevel(TCustomQozFile *file, int levelID)
{
    // Searches from the end, so of two equal entries the one registered later goes.
    for (auto it = fFileLevels.rbegin(); it != fFileLevels.rend(); ++it) {
        if ((*it)->ParentFile() == file && (*it)->LID() == levelID) {
            // base() of a reverse iterator points one element further on, hence the step before
            // it. The erase destroys the level and makes the iterator invalid, so the loop must be
            // left afterwards.
            fFileLevels.erase(std::next(it).base());
            if (TQozFile *q = AsPhraseFile(file))
                q->SetCurPhraseLevel(1);
            Fire(Events.OnLevelschanged, file);
            return;
        }
    }
}

void TMainFile::UnRegisterFileLevels(TCustomQozFile *file)
{
    // Unlike UnRegisterLevel, this neither switches the file's level nor fires an event.
    std::erase_if(fFileLevels, [&](const auto &l) { return l->ParentFile() == file; });
}

TQozLevel *TMainFile::LevelByNameForFile(const QString &name, TCustomQozFile *file) const
{
    // Without a file the levels of all files are searched. Description() is compared and not the
    // stored name, so a nameless level 1 is found by the text it shows.
    for (const auto &l : fFileLevels)
        if ((!file || l->ParentFile() == file) &&
            l->Description().compare(name, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

// num counts from 1 over the file's levels above level 1, in the order of registration. For the
// ids 1, 3 and 7, num 2 gives 7 and num 3 gives 0, which the level import takes as a request for a
// new level.
int TMainFile::LevelIDByIndexForFile(TCustomQozFile *file, int num) const
{
    int n = 0;
    for (const auto &l : fFileLevels)
        if (l->ParentFile() == file && l->LID() > 1 && ++n == num)
            return l->LID();
    return 0;
}

// ---------------------------------------------------------------- identity

QString TMainFile::GetUserName() const
{
    // The signed-in name is used only when the sign-in is authorised and has one; otherwise the
    // name given at start or by UpdateUserADInfo applies. Domain and groups are chosen in the same
    // way, each for itself.
    if (DirectorySignIn *s = Services().signIn; s && s->IsAuthorized() && !s->UserName().isEmpty())
        return s->UserName();
    return fCurUser;
}

QString TMainFile::GetWorkDomain() const
{
    if (DirectorySignIn *s = Services().signIn; s && s->IsAuthorized() && !s->UserDomain().isEmpty())
        return s->UserDomain();
    return fCurDomain;
}

QString TMainFile::GetUserGroups() const
{
    if (DirectorySignIn *s = Services().signIn; s && s->IsAuthorized() && !s->UserGroups().isEmpty())
        return s->UserGroups();
    return fCurGroups;
}

void TMainFile::UpdateUserADInfo(const QString &user, const QString &groups, const QString &domain)
{
    // Unchanged data ends here and spares the files a refresh.
    if (user == fCurUser && groups == fCurGroups && domain == fCurDomain)
        return;
    fCurUser = user;
    fCurGroups = groups;
    fCurDomain = domain;
    // The new identity is stored before the refresh, so files that ask for it get the new values.
    // Files showing a cached copy are passed over.
    const std::vector<TCustomQozFile *> files = fFileList;
    for (TCustomQozFile *f : files)
        if (TQozFile *q = AsPhraseFile(f); q && IsOrdinary(f) && !q->CacheLoaded())
            q->Refresh(false);
}

// ---------------------------------------------------------------- update brackets

void TMainFile::BeginUpdate()
{
    // Brackets nest, and only the outermost one reaches the trigger sink.
    if (fUpdateCount == 0)
        if (TriggerSink *t = Services().triggers)
            t->BeginUpdate();
    ++fUpdateCount;
    BeginTreeUpdate();
}

void TMainFile::EndUpdate()
{
    // One EndUpdate too many leaves the count at 0. When the outermost bracket closes, the
    // triggers are finished first and then the toolbars marked for an update are rebuilt.
    if (fUpdateCount > 0 && --fUpdateCount == 0) {
        if (TriggerSink *t = Services().triggers)
            t->EndUpdate();
        UpdateToolbars(false);
    }
    EndTreeUpdate();
}

void TMainFile::BeginTreeUpdate()
{
    ++fTreeUpdates;
}

void TMainFile::EndTreeUpdate()
{
    if (fTreeUpdates > 0)
        --fTreeUpdates;
}

// ---------------------------------------------------------------- triggers

bool TMainFile::RegisterAutotext(const QString &text, TQozData *node)
{
    TriggerSink *sink = Services().triggers;
    if (!node || !sink)
        return false;
    bool any = false;
    QStringList seen;
    // The text may hold several triggers separated by bars. "brb|BRB||brb" registers "brb" and
    // "BRB": empty parts are dropped, repeats are skipped and case makes a difference.
    for (const QString &part : text.split(u'|', Qt::SkipEmptyParts)) {
        if (seen.contains(part, Qt::CaseSensitive))
            continue;
        seen << part;
        TriggerSettings t;
        // UnRegisterAutotext deletes by this same number, so the two must be changed together. The
        // pairs for regular expressions and hotkeys are tied in the same way.
        t.AType = 7;
        t.AValue = part;
        node->ATextToTrigger(t);
        sink->Register(node, t);
        any = true;
    }
    return any;
}

void TMainFile::UnRegisterAutotext(const QString &, TQozData *node)
{
    // Works by node and kind without the text, so the parts need not be split again.
    if (TriggerSink *sink = Services().triggers; sink && node)
        sink->DeleteEvents(node, TriggerKind(7), -1);
}

bool TMainFile::RegisterRegExp(const QString &text, TQozData *node)
{
    TriggerSink *sink = Services().triggers;
    if (!node || text.isEmpty() || !sink)
        return false;
    TriggerSettings t;
    t.AType = 9;
    t.AValue = text;
    sink->Register(node, t);
    return true;
}

void TMainFile::UnRegisterRegExp(const QString &oldText, TQozData *node)
{
    if (TriggerSink *sink = Services().triggers; sink && node && !oldText.isEmpty())
        sink->DeleteEvents(node, TriggerKind(9), -1);
}

bool TMainFile::RegisterHotkey(quint16 key, TQozData *node)
{
    TriggerSink *sink = Services().triggers;
    if (!node || key == 0 || !sink)
        return false;
    // The state is noted at the node and passed on with the trigger, so both start with the same
    // value.
    node->TriggersActivated = node->IsActive(true);
    TriggerSettings t;
    t.AType = 10;
    t.Key = key;
    t.Active = node->TriggersActivated;
    sink->Register(node, t);
    return true;
}

void TMainFile::UnRegisterHotkey(quint16 oldKey, TQozData *node)
{
    if (TriggerSink *sink = Services().triggers; sink && node && oldKey != 0)
        sink->DeleteEvents(node, TriggerKind(10), -1);
}

// ---------------------------------------------------------------- tags

void TMainFile::RegisterTag(const QString &tag, TQozPhrase *node)
{
    if (!node || tag.isEmpty())
        return;
    // Tags are indexed case-folded. The iterator of the new entry is kept for the node, so its
    // entries can later be removed without a search; it stays valid while other entries come and
    // go.
    fTagKeys[node].push_back(fTagList.insert({tag.toCaseFolded(), node}));
}

void TMainFile::UnRegisterTag(const QString &tag, TQozPhrase *node)
{
    auto k = fTagKeys.find(node);
    if (k == fTagKeys.end())
        return;
    const QString key = tag.toCaseFolded();
    auto &entries = *k;
    // Removes one entry per call, so a tag registered twice must be removed twice.
    for (auto e = entries.begin(); e != entries.end(); ++e)
        if ((*e)->first == key) {
            // The list entry goes first, because its iterator is read from the element that the
            // next line removes.
            fTagList.erase(*e);
            entries.erase(e);
            if (entries.empty())
                fTagKeys.erase(k);
            return;
        }
}

void TMainFile::RegisterTagData(TQozPhrase *node)
{
    if (!node)
        return;
    for (const QString &t : node->Tags())
        RegisterTag(t, node);
}

void TMainFile::UnRegisterTagData(TQozPhrase *node)
{
    // take() removes the node's key and returns its iterators; for a node without tags the list is
    // empty and nothing happens.
    for (const auto &e : fTagKeys.take(node))
        fTagList.erase(e);
}

void TMainFile::UnRegisterTagsFile(TCustomQozFile *file)
{
    // Reads the parent of each phrase, so it must run while the file's phrases still exist. The
    // iterators kept for them are invalid after this step and are dropped below without being
    // used.
    std::erase_if(fTagList, [&](const auto &p) { return p.second->ParentFile() == file; });
    for (auto it = fTagKeys.begin(); it != fTagKeys.end();)
        it = it.key()->ParentFile() == file ? fTagKeys.erase(it) : std::next(it);
}

QStringList TMainFile::GetTagListFiltered(const QStringList &Except) const
{
    QSet<QString> skip;
    for (const QString &t : Except)
        skip.insert(t.toCaseFolded());
    QStringList out;
    // upper_bound jumps behind all entries with the same key, so each tag is listed once however
    // many phrases have it.
    for (auto it = fTagList.cbegin(); it != fTagList.cend(); it = fTagList.upper_bound(it->first)) {
        if (skip.contains(it->first))
            continue;
        // The key is case-folded, so the spelling to show is taken from the tags of the first
        // phrase registered under it.
        for (const QString &t : it->second->Tags())
            if (t.toCaseFolded() == it->first) {
                out << t;
                break;
            }
    }
    return out;
}

void TMainFile::RenameTag(const QString &oldTag, const QString &newTag)
{
    const QString oldKey = oldTag.toCaseFolded(), newKey = newTag.toCaseFolded();
    auto range = fTagList.equal_range(oldKey);
    // The phrases are collected first and entered again after the erase. When only the case
    // changes, both keys are equal, and inserting during the walk would extend the range being
    // walked.
    std::vector<TQozPhrase *> nodes;
    for (auto it = range.first; it != range.second; ++it) {
        nodes.push_back(it->second);
        // The iterator is taken out of the node's list while it is still valid, before the range
        // is erased.
        std::erase(fTagKeys[it->second], it);
    }
    fTagList.erase(range.first, range.second);
    for (TQozPhrase *p : nodes)
        fTagKeys[p].push_back(fTagList.insert({newKey, p}));
}

void TMainFile::FindDataWithTag(const QString &value, std::vector<TQozPhrase *> &dest) const
{
    auto range = fTagList.equal_range(value.toCaseFolded());
    for (auto it = range.first; it != range.second; ++it)
        dest.push_back(it->second);
}

void TMainFile::FindDataWithTagPart(const QString &value, std::vector<TQozPhrase *> &dest) const
{
    const QString v = value.toCaseFolded();
    // The index is sorted, so all keys with this beginning stand together and the walk stops at
    // the first other one. An empty text matches every entry, and a phrase with two matching tags
    // is added twice.
    for (auto it = fTagList.lower_bound(v); it != fTagList.end() && it->first.startsWith(v); ++it)
        dest.push_back(it->second);
}

// ---------------------------------------------------------------- paths and links

TCustomQozData *TMainFile::FindDataByPath(const QString &path, bool activeOnly)
{
    TCustomQozData *result = nullptr;
    // An empty path means the main file itself.
    if (path.isEmpty())
        return this;
    const qsizetype bar = path.indexOf(u'|');
    if (bar >= 0) {
        const QString guid = path.left(bar);
        const QString key = path.mid(bar + 1);
        for (TCustomQozFile *f : fFileList) {
            if (f->GetFileGUID() != guid)
                continue;
            result = f->GetDataByID(key);
            // The file is known but the key is not: the file itself is the result.
            if (!result)
                result = f;
            break;
        }
    } else {
        // Without a bar the text may be a file's GUID or an item's key. Each file is tried for
        // both before the next one, and the first hit wins.
        for (TCustomQozFile *f : fFileList) {
            if (f->GetFileGUID() == path) {
                result = f;
                break;
            }
            if ((result = f->GetDataByID(path)))
                break;
        }
    }
    if (result && activeOnly && result->IsInTrash())
        return nullptr;
    return result;
}

void TMainFile::RegisterLinkQuery(TCustomQozData *node)
{
    if (node && std::find(fLinkQueries.begin(), fLinkQueries.end(), node) == fLinkQueries.end())
        fLinkQueries.push_back(node);
}

void TMainFile::UnRegisterLinkQuery(TCustomQozData *node)
{
    std::erase(fLinkQueries, node);
}

void TMainFile::ProcLinkQueries()
{
    // Walks a copy from the newest entry back, since updating a link may change the list of
    // waiting links.
    const std::vector<TCustomQozData *> links = fLinkQueries;
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        (*it)->UpdateLinkState();
}

void TMainFile::NodeFreed(TCustomQozData *node)
{
    // A freed link only leaves the list. Any other node may be the target of links, and those that
    // have it cached must let go of it, or they would keep a pointer to freed memory.
    if (std::find(fLinkQueries.begin(), fLinkQueries.end(), node) != fLinkQueries.end()) {
        std::erase(fLinkQueries, node);
    } else {
        for (TCustomQozData *l : fLinkQueries)
            if (l->CachedLinkData() == node)
                l->FreeLink();
    }
    std::erase(fTemplateFolders, node);
    std::erase(fToolbars, node);
    Fire(Events.OnFreeData, node);
}

void TMainFile::AddTemplateFolder(TCustomQozFolder *folder)
{
    if (!folder || std::find(fTemplateFolders.begin(), fTemplateFolders.end(), folder) !=
                       fTemplateFolders.end())
        return;
    fTemplateFolders.push_back(folder);
    OnLog(QStringLiteral("AddTemplateFolder: ") + folder->Description(), 0);
}

QList<TQozPhrase *> TMainFile::GetTemplates(const QString &Exe, const QString &Title) const
{
    QList<TQozPhrase *> list;
    // Only the direct children of a template folder count, not those in its subfolders. An empty
    // Exe skips the check against the target program.
    for (TCustomQozFolder *folder : fTemplateFolders)
        for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(c);
                p && p->ViewMode() <= 1 && (Exe.isEmpty() || p->CanPasteToApp(Exe, Title)))
                list << p;
    return list;
}

void TMainFile::DeleteTemplateFolder(TCustomQozFolder *folder)
{
    if (!folder)
        return;
    std::erase(fTemplateFolders, folder);
    OnLog(QStringLiteral("DeleteTemplateFolder: ") + folder->Description(), 0);
}

void TMainFile::AddToolbar(TCustomQozFolder *folder)
{
    if (!folder || std::find(fToolbars.begin(), fToolbars.end(), folder) != fToolbars.end())
        return;
    fToolbars.push_back(folder);
    OnLog(QStringLiteral("AddToolbar: ") + folder->Description(), 0);
}

void TMainFile::DeleteToolbar(TCustomQozFolder *folder)
{
    if (std::erase(fToolbars, folder) > 0)
        OnLog(QStringLiteral("DeleteToolbar: ") + folder->Description(), 0);
}

TXMLConfigFile *TMainFile::DesktopConfig()
{
    // Created on first request; the last argument is the text of an empty configuration.
    if (!fDesktopConfig)
        fDesktopConfig = std::make_unique<TXMLConfigFile>(
            UserDataFolder() + QStringLiteral("qozdesktop.xml"), QStringLiteral("UTF-8"),
            QStringLiteral("<xml>\r<desktop>\r</desktop>\r</xml>"));
    return fDesktopConfig.get();
}

void TMainFile::OptimizeDesktopConfig()
{
    // The configuration is not created just to be tidied: nothing happens unless DesktopConfig was
    // called before.
    if (fToolbars.empty() && fDesktopConfig && fDesktopConfig->PathExists(QStringLiteral("desktop")))
        fDesktopConfig->DeleteNode(QString(), QStringLiteral("desktop"));
}

std::vector<TMenuLevel> TMainFile::MenuLevels() const
{
    std::vector<TMenuLevel> levels;
    levels.reserve(fFileLevels.size());
    for (const auto &l : fFileLevels)
        levels.push_back({l->ParentFile(), l->LID(), l->Abbr(), l->Description()});
    return levels;
}

void TMainFile::ShowFloatingPopups()
{
    OnLog(QStringLiteral("ShowFloatingPopups"), 0);
    fToolbarsVisible = true;
    const std::vector<TCustomQozFolder *> folders = fToolbars; // rebuilding may re-add
    for (TCustomQozFolder *f : folders) {
        TExPopupMenu *bar = f->Toolbar();
        if (!bar)
            continue;
        // A toolbar that may not show for the current program reports this once; toolFirstShow is
        // cleared before the event.
        if (f->AppVisibility()) {
            if (!bar->IsVisible())
                f->ReCreateToolbar();
        } else if (f->toolFirstShow) {
            f->toolFirstShow = false;
            Fire(Events.OnToolRestricted, this);
        }
    }
}

void TMainFile::HideFloatingPopups()
{
    OnLog(QStringLiteral("HideFloatingPopups"), 0);
    fToolbarsVisible = false;
    const std::vector<TCustomQozFolder *> folders = fToolbars;
    for (TCustomQozFolder *f : folders)
        if (TExPopupMenu *bar = f->Toolbar())
            bar->HideMenu(hrProgram);
}

void TMainFile::UpdateToolbars(bool Force)
{
    OnLog(QStringLiteral("UpdateToolbars"), 0);
    const std::vector<TCustomQozFolder *> folders = fToolbars;
    // Without Force only the folders marked with needUpdate are rebuilt; this is how EndUpdate
    // calls it.
    for (TCustomQozFolder *f : folders)
        if (Force || f->needUpdate)
            f->ReCreateToolbar();
}

// ---------------------------------------------------------------- server search

void TMainFile::UpdateStats(int ANewTime, double ANewMoney)
{
    const bool changed = ANewTime != fStatsTime || ANewMoney != fStatsMoney;
    // Stored before the test, while changed still holds the comparison with the old values.
    // Servers are sent the numbers only when one of them differs.
    fStatsTime = ANewTime;
    fStatsMoney = ANewMoney;
    if (!changed)
        return;
    for (TCustomQozFile *f : Files())
        if (auto *q = dynamic_cast<TQozFile *>(f);
            q && q->IsNetwork() && q->FullyConnected() && q->ServerWantsStats())
            q->SendNetworkStats(ANewTime, ANewMoney);
}

void TMainFile::AddToWaitList(TQozFile *file)
{
    // Only a file that has no connection and uses the search is taken, and each file once.
    if (!file || file->Connected() || !file->DoUDP() ||
        std::find(fUDPWaitList.begin(), fUDPWaitList.end(), file) != fUDPWaitList.end())
        return;
    fUDPWaitList.push_back(file);
    if (fUDPCallback)
        fUDPCallback(true);
}

void TMainFile::DeleteFromWaitList(TQozFile *file)
{
    auto it = std::find(fUDPWaitList.begin(), fUDPWaitList.end(), file);
    if (it == fUDPWaitList.end())
        return;
    fUDPWaitList.erase(it);
    // The search is told to stop when the last waiting file leaves, not before.
    if (fUDPWaitList.empty() && fUDPCallback)
        fUDPCallback(false);
}

// ---------------------------------------------------------------- special files

TExtendedFile *&TMainFile::Slot(int kind)
{
    // Returns the member itself by reference, so callers can set or clear it. Any kind not named
    // here leads to fAutoCorrect, so the kind must be checked before the call.
    switch (kind) {
    case etClipboard:
        return fClipCache;
    case etLastUsed:
        return fLastFolder;
    case etLastSentence:
        return fLastSentence;
    default:
        return fAutoCorrect;
    }
}

const char *TMainFile::SpecialDatabaseName(int kind)
{
    // The name decides which contents a list has when it is switched on again, so a changed name
    // would start an empty list.
    switch (kind) {
    case etClipboard:
        return "clipboard.qozdb";
    case etLastUsed:
        return "lastused.qozdb";
    default:
        return "autolearn.qozdb";
    }
}

int TMainFile::ExtendedKind(const TCustomQozFile *file) const
{
    if (!file)
        return etNoSpecialFile;
    // The kind is told by comparing pointers, so a file is recognised only while its slot still
    // holds it.
    if (file == fClipCache)
        return etClipboard;
    if (file == fLastFolder)
        return etLastUsed;
    if (file == fLastSentence)
        return etLastSentence;
    if (file == fAutoCorrect)
        return etAutoCorrect;
    return etNoSpecialFile;
}

TExtendedFile *TMainFile::NewSpecialFile(int kind, bool throughSetter)
{
    auto *file = dynamic_cast<TExtendedFile *>(
        InsertNew(nullptr, dtExtendedFile, SpecialFileDescription(kind), GetUserName(), false));
    if (!file)
        return nullptr;
    // The slot is filled before the location is set, so ExtendedKind already knows the file during
    // that call.
    Slot(kind) = file;
    const QString location = QStringLiteral("12|") + UserDataFolder() +
                             QLatin1String(SpecialDatabaseName(kind));
    // These sentences are kept at program exit, and the limit is the largest 32-bit int, so
    // practically none.
    if (kind == etLastSentence) {
        file->SetClearOnExit(false);
        file->SetMaxItemsCount(2147483647);
    }
    if (throughSetter)
        file->SetLocation(location, ftSQL, true, false);
    else
        file->SetSQLLocation(location);
    Fire(Events.OnExtendedCreate, kind, file);
    // Comes last, so that the settings made above do not count as a change to be saved.
    file->SetModified(false);
    return file;
}

void TMainFile::SwitchSpecialFile(int kind, bool on)
{
    TExtendedFile *&slot = Slot(kind);
    // Switching on an existing list or switching off a missing one does nothing.
    if (on && !slot) {
        NewSpecialFile(kind, true);
    } else if (!on && slot) {
        // The node goes, its database stays: switched on again (the status
        // bar's undo, or later) the list comes back as it was. The user
        // empties it with the list's own clear command.
        TExtendedFile *file = slot;
        // Deletes through a copy of the pointer, because slot refers to the member that
        // DeleteChild sets to null.
        file->Delete(false);
    }
}

void TMainFile::SetClipboardCacheActive(bool v)
{
    fClipCacheActive = v;
    SwitchSpecialFile(etClipboard, v);
}

void TMainFile::SetLastItemsActive(bool v)
{
    fLastFolderActive = v;
    SwitchSpecialFile(etLastUsed, v);
}

void TMainFile::SetLastSentenceActive(bool v)
{
    fLastSentenceActive = v;
    SwitchSpecialFile(etLastSentence, v);
}

TExtendedFile *TMainFile::EnsureClipboardCache()
{
    // Marks the list as active and returns the existing file if there is one, so repeated calls
    // make no second file. The other two Ensure methods work alike.
    fClipCacheActive = true;
    return fClipCache ? fClipCache : NewSpecialFile(etClipboard, false);
}

TExtendedFile *TMainFile::EnsureLastItemsFolder()
{
    fLastFolderActive = true;
    return fLastFolder ? fLastFolder : NewSpecialFile(etLastUsed, false);
}

TExtendedFile *TMainFile::EnsureLastSentenceFolder()
{
    fLastSentenceActive = true;
    return fLastSentence ? fLastSentence : NewSpecialFile(etLastSentence, false);
}

TCustomQozFile *TMainFile::SpecialFile(const QString &elementName)
{
    if (elementName == QLatin1String("clipboard"))
        return EnsureClipboardCache();
    if (elementName == QLatin1String("lastused"))
        return EnsureLastItemsFolder();
    // Two element names lead to the same list; an unknown name gives null.
    if (elementName == QLatin1String("lastsentence") || elementName == QLatin1String("autolearn"))
        return EnsureLastSentenceFolder();
    return nullptr;
}

void TMainFile::DeleteChild(TCustomQozData *data)
{
    if (!data)
        return;
    const int kind = ExtendedKind(dynamic_cast<TCustomQozFile *>(data));
    // The range test needs the constants from etClipboard to etLastSentence to stay next to each
    // other.
    if (kind >= etClipboard && kind <= etLastSentence) {
        // The slot is cleared before the event and before the node is freed, so a handler that
        // asks for the list no longer finds it.
        Slot(kind) = nullptr;
        if (!fClearingAll)
            Fire(Events.OnExtendedDeleted, kind, static_cast<TCustomQozFile *>(nullptr));
    } else if (kind == etAutoCorrect) {
        fAutoCorrect = nullptr;
    }
    // Asked before the removal, so that data need not be read after the calls below.
    const bool file = data->IsFileNode();
    if (data->DataType() == dtExtendedFile)
        DoDeleteChild(data);
    else
        TQozMainFile::DeleteChild(data);
    // Files belong to the main file once they are its children.
    if (file)
        delete data;
}

} // namespace bvx
