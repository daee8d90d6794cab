#pragma once
// What the tree needs of phrase files and of the main file that holds them.
// The phrase-file subsystem implements these classes; the tree only calls them.

#include "phrasedata/nodes.h"

#include <QByteArray>

#include <vector>

namespace bvx {

class TQozLevel;
class TXMLConfigFile;

// The ZIP archive of a file while it is loaded or saved.
class FileArchive {
public:
    virtual ~FileArchive() = default;
    virtual void AddEntry(const QString &name, const QByteArray &data) = 0;
    // Throws when the entry is missing.
    virtual QByteArray ExtractEntry(const QString &name) = 0;
};

// Root of one file's node tree (kind 2, 7 for special files). A subclass
// clears its children in its own destructor, while its overrides still answer.
class TCustomQozFile : public TCustomQozFolder {
public:
    using TCustomQozFolder::TCustomQozFolder;

    // 0 local file, 1 network-server file, 2 online file, 4 SQL database
    virtual int FileType() const = 0;
    virtual bool LoadingFromFile() const = 0;
    virtual bool IsFileClearing() const = 0;
    virtual int CurPhraseLevel() const = 0;
    virtual bool PrivateFoldersActive() const = 0;
    virtual int SQLDBVersion() const = 0;
    virtual int DBDriverType() const { return -1; } // 0 Firebird, 1 MS SQL, 2 SQLite, 3 MySQL
    // Whether the database has the table of the items' own autotext options
    // (later schemas): 0 not asked yet, 1 missing, 2 there.
    int AutotextOptionsTable = 0;
    virtual qint64 FileVersion() const = 0;
    virtual void SetFileVersion(qint64 v) = 0;
    virtual int ExecLevelID() const = 0;
    virtual void SetExecLevelID(int v) = 0;

    // Keys
    virtual int NewID(TCustomQozData *node) = 0;
    virtual QString NewUUID(TCustomQozData *node) = 0;
    virtual void RegisterID(int id, TCustomQozData *node) = 0;
    virtual void UnregisterID(int id, TCustomQozData *node) = 0;
    virtual void RegisterUID(const QString &uuid, TCustomQozData *node) = 0;
    virtual void UnregisterUID(const QString &uuid, TCustomQozData *node) = 0;
    virtual TCustomQozData *GetDataByID(const QString &key) = 0;
    virtual void AddImportID(int id, TCustomQozData *node) = 0;
    // Forgets the import ids: the items they point at may go after the read.
    virtual void ClearImportIDs() = 0;
    virtual void AddImportUID(const QString &uuid, TCustomQozData *node) = 0;
    // Around a read of imported items: references among them are kept.
    virtual void StartImport(bool /*NeedConvertIDs*/) {}
    virtual void StopImport() {}
    virtual void SetImportGUID(const QString &guid) = 0;
    virtual QString GetFileGUID() = 0;
    virtual QString GetExportGUID() = 0;
    virtual int GetFileIndex() const = 0;

    // State
    virtual bool GetReadOnly(bool includeBusy) const = 0;
    virtual bool GetBlockWrite() const = 0;
    virtual void SetBlockWrite(bool reason) = 0;
    virtual bool GetContentVisible() const = 0;
    virtual void SetModified(bool value) = 0;
    virtual bool IsTEFile() const { return false; }
    virtual bool IsTE5File() const { return false; }
    virtual bool IsMobileFile() const { return false; }
    virtual int ExType() const { return -1; } // special files: 0..3
    virtual FileArchive *Archive() = 0;
    virtual bool HasVariable(const QString &) const { return false; }

    // Database access of a file kept in an SQL database (storage kind 4).
    virtual TDBQuery *Query() const { return nullptr; }
    virtual TDBQuery *Query2() const { return Query(); }
    virtual TDBQuery *LockQuery() const { return Query(); }
    // The transaction reserved for edit locks.
    virtual TDBTransaction *LockTransaction() const;
    // Identifies this client's connection in "editusers".
    virtual QString ConnectionGUID() const { return {}; }
    // Edit locks are not registered for this file.
    virtual bool SkipSQLLock() const { return false; }
    virtual bool SQLConnected() const { return Query() != nullptr; }
    virtual qint64 UserUID() const { return -1; }
    virtual bool LoadedFromCache() const { return false; }
    virtual void BeginLoadChildren() {}
    virtual void EndLoadChildren() {}
    virtual void OnPhraseDataSaved(TQozPhrase *) {}
    // Condition that folder rows must meet to be read by the current user.
    virtual QString FolderReadCondition() const { return QStringLiteral("1 = 1"); }
    // Reloads the tags of the phrases whose rows meet the condition (built by
    // the program, never from input) and registers them again.
    void LoadSQLTags(const QString &pidStr);
    // Runs a file query (empty: all files of the current level, else level 1)
    // and gives each phrase of the file its rows of the highest level found.
    void LoadEmbFiles(const QString &queryStr);
    // Deletions are recorded for a synchronisation folder.
    virtual bool HasSyncFolder() const { return false; }
    // Permission rows of every folder whose parent meets the condition, given to the folders.
    virtual void LoadSQLPermissions(const QString &condition);
    // Descriptions, and contents matching a search condition, of the nodes below
    // the folders that meet the condition.
    virtual void ReLoadDescriptions(const QString &) {}
    virtual void LoadPhraseContent(const QString &, const QString &, bool) {}
    // Content levels of the file's database.
    virtual std::vector<int> LevelsList();

    // Bulk deletion of marked nodes; without an override nodes leave one by one.
    virtual void StartOptimizedDelete() {}
    virtual void EndOptimizedDelete() {}
    virtual void ProcMarkedDelete() {}

    // Where the file is stored now (path or address); names its desktop-configuration node.
    virtual QString CurrentLocation() const { return {}; }

    virtual TCustomQozFolder *GetTrashFolder() { return FindFolderByTag(TrashFolderTag); }
    virtual void ProcTrashFolder(bool removeDups) = 0;

    // Readers of the file's own elements (global variables, levels).
    virtual void OnFileTag(XMLTag &) {}
    virtual void OnFileDataTag(const QString &, const QString &) {}
    virtual void OnDataTagVarImport() {}
    virtual void StartLevelImport() {}
    virtual void OnLevelDataTag(const QString &, const QString &) {}
};

// The root of the whole tree: holds the open files, registers triggers and
// tags, resolves paths and raises the events the main window handles.
class TQozMainFile : public TCustomQozFile {
public:
    using TCustomQozFile::TCustomQozFile;

    virtual TreeAdapter *ParentPhraseTree() = 0;
    virtual TreeAdapter *ParentDirTree() = 0;
    bool SingleTree() { return ParentPhraseTree() == ParentDirTree(); }

    virtual QString GetUserName() const = 0;
    virtual QString GetWorkDomain() const = 0;
    virtual QString GetUserGroups() const = 0;
    virtual bool Updating() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void RepaintTree() {}

    virtual bool RegisterAutotext(const QString &text, TQozData *node) = 0;
    virtual void UnRegisterAutotext(const QString &oldText, TQozData *node) = 0;
    virtual bool RegisterRegExp(const QString &text, TQozData *node) = 0;
    virtual void UnRegisterRegExp(const QString &oldText, TQozData *node) = 0;
    virtual bool RegisterHotkey(quint16 key, TQozData *node) = 0;
    virtual void UnRegisterHotkey(quint16 oldKey, TQozData *node) = 0;
    virtual void RegisterTag(const QString &tag, TQozPhrase *node) = 0;
    virtual void UnRegisterTag(const QString &tag, TQozPhrase *node) = 0;
    virtual void RegisterTagData(TQozPhrase *node) = 0;
    virtual void UnRegisterTagData(TQozPhrase *node) = 0;

    virtual TCustomQozData *FindDataByPath(const QString &path, bool activeOnly) = 0;
    virtual void RegisterLinkQuery(TCustomQozData *node) = 0;
    virtual void UnRegisterLinkQuery(TCustomQozData *node) = 0;
    // Called by every node's destructor.
    virtual void NodeFreed(TCustomQozData *node) = 0;

    virtual void AddTemplateFolder(TCustomQozFolder *folder) = 0;
    virtual void DeleteTemplateFolder(TCustomQozFolder *folder) = 0;
    virtual void AddToolbar(TCustomQozFolder *folder) = 0;
    virtual void DeleteToolbar(TCustomQozFolder *folder) = 0;
    virtual TCustomQozFile *SpecialFile(const QString &elementName) = 0;
    // Floating toolbars are shown now.
    virtual bool ToolbarsVisible() const { return true; }
    // Desktop document of toolbar positions for files without a database (nil: none).
    virtual TXMLConfigFile *DesktopConfig() { return nullptr; }
    // Removes desktop entries of toolbars that no longer exist.
    virtual void OptimizeDesktopConfig() {}
    // The content levels of all open files.
    virtual std::vector<TMenuLevel> MenuLevels() const { return {}; }
    // Events raised by menu entries and toolbars.
    TMainFileMenuEvents MenuEvents;
    // A level of a file is gone: its current level becomes 1, levels-changed event.
    virtual void DropFileLevel(TCustomQozFile *, int) {}

    // Events
    virtual void OnDeleteNode(TCustomQozData *) {}
    virtual void OnTemplatesChanged(TCustomQozData *) {}
    virtual void OnDataUpdated(TCustomQozData *) {}
    virtual bool HasDataUpdatedHandler() const { return false; }
    virtual void OnLog(const QString &, int) {}
    virtual bool HasLogHandler() const { return false; }
    // A document needs a newer program while importing (text 975 under caption 823).
    virtual void ShowNewerVersionMessage(const QString &) {}
};

} // namespace bvx

namespace bvx {

// An imported snippet (kind 9).
class TTEData : public TCustomQozPhrase {
public:
    using TCustomQozPhrase::TCustomQozPhrase;
    virtual QString SnippetPlainText() const = 0;
    virtual QString SnippetRTF() const = 0;
    virtual bool AutoCase() const = 0;
    virtual int SnippetViewMode() const = 0;
    virtual QString ExtraXML() const = 0;
};

// A folder fed from an outside source (kind 10).
class TDynamicFolder : public TCustomQozFolder {
public:
    using TCustomQozFolder::TCustomQozFolder;
    virtual bool Updating() const = 0;
    virtual bool CacheDynData() const = 0;
};

} // namespace bvx
