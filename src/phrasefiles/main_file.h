#pragma once
// The main file: root of the phrase model holding every open phrase file, the
// program-wide registries the nodes use (files, levels, tags, links, template
// folders) and the events to the user interface.

#include "phrasedata/file_services.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file_events.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace bvx {

class TQozFile;
class TExtendedFile;
class TXMLConfigFile;

// The data model names the main file's interface TQozMainFile; this is the
// program's implementation of it.
class TMainFile : public TQozMainFile {
public:
    TMainFile(TreeAdapter *ADirTree, TreeAdapter *APhraseTree, const QString &User,
              const QString &Groups, const QString &Domain,
              std::function<void(bool)> UDPCallback = {});
    ~TMainFile() override;

    TMainFileEvents Events;

    // ------------------------------------------------------------ files
    void RegisterFile(TCustomQozFile *file);
    void UnRegisterFile(TCustomQozFile *file);
    const std::vector<TCustomQozFile *> &Files() const { return fFileList; }
    TCustomQozFile *PhraseFile(int index) const;
    int FilesCount() const;
    TQozFile *MainPhraseFile() const; // the first child that is not a special file
    bool AnyFileModified(bool includeExtended) const;
    bool AnyFileBlocked() const;
    bool AllFilesBlocked() const;
    bool AllFilesReadOnly() const;
    // The files, special ones included, shared through a cloud folder.
    int SyncFilesCount() const;
    // The shared settings of the shared files: FileName is published by the
    // first shared file whose configuration master this participant is
    // (true when one did); loading stops at the first shared file that
    // handed a configuration over, then the permissions are reported.
    bool SaveSyncConfig(const QString &FileName);
    bool LoadSyncConfig();
    // Refreshes the database files that are blocked (and not shown from a
    // lasting cache copy) or, with ForceReload, wait for a reload; stops
    // refreshing after the first failure. False when a refresh failed.
    bool CheckFilesRefresh(bool ForceReload);
    bool HasQZP() const;
    TCustomQozFile *FindFileByType(int fileType) const;
    // True when Path is free for AData, false when another file of that kind uses it.
    bool CheckDuplicatePath(const QString &path, int fileType, TCustomQozData *data) const;
    bool CheckDuplicateFileName(const QString &path, int fileType, TCustomQozData *data) const;
    bool AcceptChanges();
    // Every database file closes its connection / opens it again (the files
    // on disk are replaced in between).
    void StartDBFileOperations();
    void StopDBFileOperations();
    void DoFileLoaded(TCustomQozFile *file);
    void DoFileConfigChanged(TCustomQozFile *file, bool canConfig);
    void DoFileWriteChanged(TCustomQozFile *file, bool writable);
    bool WriteAllowed() const;
    bool GetConfigAllowed(bool local) const;
    QString BusyUsers(bool shorten) const;
    // The main file's own list of files as XML (the settings writer stores it).
    QByteArray SaveFileList();
    void LoadFromXML(const QString &xml);
    bool IsLoading() const { return fLoading; }
    // Network files wait for the search to find their server.
    bool HasUDPWaitingFiles() const { return !fUDPWaitList.empty(); }
    const std::vector<TQozFile *> &UDPWaitList() const { return fUDPWaitList; }
    // The saved-time and saved-money totals; network files whose server
    // asked for usage statistics send them.
    void UpdateStats(int ANewTime, double ANewMoney);
    int StatsTime() const { return fStatsTime; }
    double StatsMoney() const { return fStatsMoney; }
    // Told when the first file starts waiting (true) and the last stops.
    void SetUDPCallback(std::function<void(bool)> Callback) { fUDPCallback = std::move(Callback); }
    // The first level of the tray pop-up: each special file itself, the
    // direct children of each ordinary file (files not shown in pop-ups left out).
    void GetPopupFirstLevel(std::vector<TCustomQozData *> &AList) const;

    // ------------------------------------------------------------ levels
    void RegisterLevel(std::unique_ptr<TQozLevel> level);
    void UnRegisterLevel(TCustomQozFile *file, int levelID);
    void UnRegisterFileLevels(TCustomQozFile *file);
    // A level of a file is gone: the file shows level 1 again.
    void DropFileLevel(TCustomQozFile *file, int levelID) override;
    int LevelsCount() const { return int(fFileLevels.size()); }
    TQozLevel *Level(int index) const
    {
        return index >= 0 && index < LevelsCount() ? fFileLevels[size_t(index)].get() : nullptr;
    }
    bool HasAnyLevels() const { return LevelsCount() > FilesCount(); }
    TQozLevel *LevelByNameForFile(const QString &name, TCustomQozFile *file) const;
    int LevelIDByIndexForFile(TCustomQozFile *file, int num) const;

    // ------------------------------------------------------------ tags
    void RenameTag(const QString &oldTag, const QString &newTag);
    // Every tag of the open files once, as its first phrase spells it, in
    // order, without those of Except (compared ignoring case).
    QStringList GetTagListFiltered(const QStringList &Except) const;
    void FindDataWithTag(const QString &value, std::vector<TQozPhrase *> &dest) const;
    void FindDataWithTagPart(const QString &value, std::vector<TQozPhrase *> &dest) const;
    void UnRegisterTagsFile(TCustomQozFile *file);

    // ------------------------------------------------------------ special files
    TExtendedFile *ClipboardCache() const { return fClipCache; }
    TExtendedFile *LastItemsFolder() const { return fLastFolder; }
    TExtendedFile *LastSentenceFolder() const { return fLastSentence; }
    TExtendedFile *AutoCorrectFolder() const { return fAutoCorrect; }
    void SetClipboardCacheActive(bool v);
    bool ClipboardCacheActive() const { return fClipCacheActive && fClipCache; }
    void SetLastItemsActive(bool v);
    bool LastItemsActive() const { return fLastFolderActive && fLastFolder; }
    void SetLastSentenceActive(bool v);
    bool LastSentenceActive() const { return fLastSentenceActive && fLastSentence; }
    TExtendedFile *EnsureClipboardCache();
    TExtendedFile *EnsureLastItemsFolder();
    TExtendedFile *EnsureLastSentenceFolder();
    void DeleteChild(TCustomQozData *data) override;
    int ExtendedKind(const TCustomQozFile *file) const;

    // ------------------------------------------------------------ toolbars and menus
    const std::vector<TCustomQozFolder *> &Toolbars() const { return fToolbars; }
    bool ToolbarsVisible() const override { return fToolbarsVisible; }
    // The desktop document "qozdesktop.xml" of the user data folder, read on
    // first use and kept while the main file lives.
    TXMLConfigFile *DesktopConfig() override;
    void OptimizeDesktopConfig() override;
    std::vector<TMenuLevel> MenuLevels() const override;
    void ShowFloatingPopups();
    void HideFloatingPopups();
    // Rebuilds the toolbars that wait for it (all with Force).
    void UpdateToolbars(bool Force);

    // ------------------------------------------------------------ server search
    void AddToWaitList(TQozFile *file);
    void DeleteFromWaitList(TQozFile *file);

    // ------------------------------------------------------------ TQozMainFile
    TreeAdapter *ParentPhraseTree() override { return fPhraseTree; }
    TreeAdapter *ParentDirTree() override { return fDirTree; }
    QString GetUserName() const override;
    QString GetWorkDomain() const override;
    QString GetUserGroups() const override;
    void UpdateUserADInfo(const QString &user, const QString &groups, const QString &domain);
    bool Updating() const override { return fUpdateCount > 0; }
    void BeginUpdate() override;
    void EndUpdate() override;
    void BeginTreeUpdate();
    void EndTreeUpdate();
    int TreeUpdateDepth() const { return fTreeUpdates; }
    bool RegisterAutotext(const QString &text, TQozData *node) override;
    void UnRegisterAutotext(const QString &oldText, TQozData *node) override;
    bool RegisterRegExp(const QString &text, TQozData *node) override;
    void UnRegisterRegExp(const QString &oldText, TQozData *node) override;
    bool RegisterHotkey(quint16 key, TQozData *node) override;
    void UnRegisterHotkey(quint16 oldKey, TQozData *node) override;
    void RegisterTag(const QString &tag, TQozPhrase *node) override;
    void UnRegisterTag(const QString &tag, TQozPhrase *node) override;
    void RegisterTagData(TQozPhrase *node) override;
    void UnRegisterTagData(TQozPhrase *node) override;
    TCustomQozData *FindDataByPath(const QString &path, bool activeOnly) override;
    void RegisterLinkQuery(TCustomQozData *node) override;
    void UnRegisterLinkQuery(TCustomQozData *node) override;
    void ProcLinkQueries();
    void NodeFreed(TCustomQozData *node) override;
    void AddTemplateFolder(TCustomQozFolder *folder) override;
    void DeleteTemplateFolder(TCustomQozFolder *folder) override;
    const std::vector<TCustomQozFolder *> &TemplateFolders() const { return fTemplateFolders; }
    // The template phrases: the plain or formatted phrases right inside the
    // template folders that may be pasted into the application Exe with the
    // window caption Title (both empty: any).
    QList<TQozPhrase *> GetTemplates(const QString &Exe, const QString &Title) const;
    void AddToolbar(TCustomQozFolder *folder) override;
    void DeleteToolbar(TCustomQozFolder *folder) override;
    TCustomQozFile *SpecialFile(const QString &elementName) override;
    void OnDeleteNode(TCustomQozData *node) override { Fire(Events.OnDeleteNode, node); }
    void OnTemplatesChanged(TCustomQozData *node) override { Fire(Events.OnTemplatesChanged, node); }
    void OnDataUpdated(TCustomQozData *node) override { Fire(Events.OnDataUpdated, node); }
    bool HasDataUpdatedHandler() const override { return bool(Events.OnDataUpdated); }
    void OnLog(const QString &text, int errNum) override { Fire(Events.OnLog, text, errNum); }
    bool HasLogHandler() const override { return bool(Events.OnLog); }

    // ------------------------------------------------------------ TCustomQozFile
    int FileType() const override { return 0; }
    bool LoadingFromFile() const override { return fLoading; }
    bool IsFileClearing() const override { return fClearingAll || IsClearing(); }
    int CurPhraseLevel() const override { return 1; }
    bool PrivateFoldersActive() const override { return false; }
    int SQLDBVersion() const override { return 0; }
    qint64 FileVersion() const override { return fFileVersion; }
    void SetFileVersion(qint64 v) override { fFileVersion = v; }
    int ExecLevelID() const override { return -1; }
    void SetExecLevelID(int) override {}
    int NewID(TCustomQozData *) override { return 1; }
    QString NewUUID(TCustomQozData *) override;
    void RegisterID(int, TCustomQozData *) override {}
    void UnregisterID(int, TCustomQozData *) override {}
    void RegisterUID(const QString &, TCustomQozData *) override {}
    void UnregisterUID(const QString &, TCustomQozData *) override {}
    TCustomQozData *GetDataByID(const QString &) override { return nullptr; }
    void AddImportID(int, TCustomQozData *) override {}
    void ClearImportIDs() override {}
    void AddImportUID(const QString &, TCustomQozData *) override {}
    void SetImportGUID(const QString &) override {}
    QString GetFileGUID() override { return {}; }
    QString GetExportGUID() override { return {}; }
    int GetFileIndex() const override { return -1; }
    bool GetReadOnly(bool) const override { return false; }
    bool GetBlockWrite() const override { return false; }
    void SetBlockWrite(bool) override {}
    bool GetContentVisible() const override { return true; }
    void SetModified(bool value) override { fModified = value; }
    bool Modified() const { return fModified; }
    FileArchive *Archive() override { return nullptr; }
    void ProcTrashFolder(bool) override {}
    QString GetUniqueDataPath() override { return {}; }
    void Clear(bool full = true) override;

    void IncTotalCount(int n) override;
    void DecTotalCount(int n) override;

private:
    // False when a file other than `data` answers `uses`.
    bool NoOtherFileUses(TCustomQozData *data, const std::function<bool(TQozFile *)> &uses) const;
    void CreateDefaultFile();
    TExtendedFile *NewSpecialFile(int kind, bool throughSetter);
    void SwitchSpecialFile(int kind, bool on);
    void ReportPolicies();
    TExtendedFile *&Slot(int kind);
    static const char *SpecialDatabaseName(int kind);

    TreeAdapter *fDirTree;
    TreeAdapter *fPhraseTree;
    QString fCurUser, fCurDomain, fCurGroups;
    std::function<void(bool)> fUDPCallback;
    std::vector<TCustomQozFile *> fFileList;
    std::vector<std::unique_ptr<TQozLevel>> fFileLevels;
    using TTagEntries = std::multimap<QString, TQozPhrase *>;
    TTagEntries fTagList;
    // Each phrase's own entries of the tag list, so that they go without a
    // walk over every tag of every file or every phrase of a tag.
    QHash<TQozPhrase *, std::vector<TTagEntries::iterator>> fTagKeys;
    std::vector<TCustomQozData *> fLinkQueries;
    std::vector<TCustomQozFolder *> fTemplateFolders;
    std::vector<TCustomQozFolder *> fToolbars;
    bool fToolbarsVisible = true;
    std::unique_ptr<TXMLConfigFile> fDesktopConfig;
    std::vector<TQozFile *> fUDPWaitList;
    int fStatsTime = 0;
    double fStatsMoney = 0;
    TExtendedFile *fClipCache = nullptr;
    TExtendedFile *fLastFolder = nullptr;
    TExtendedFile *fLastSentence = nullptr;
    TExtendedFile *fAutoCorrect = nullptr;
    bool fClipCacheActive = false, fLastFolderActive = false, fLastSentenceActive = false;
    int fUpdateCount = 0;
    int fTreeUpdates = 0;
    bool fLoading = false;
    bool fClearingAll = false;
    bool fModified = false;
    qint64 fFileVersion;
};

} // namespace bvx
