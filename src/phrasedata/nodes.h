#pragma once
// The phrase tree: folders, phrases, counter variables and separators.
// A folder owns its children as a doubly linked sibling chain with running
// counts; trigger objects belong to the trigger registry, nodes keep only
// the values that shape them.

#include "phrasedata/data_text.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/permissions.h"
#include "phrasedata/services.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace bvx {

class TCustomQozData;
class TDBQuery;
class TDBTransaction;
class TQozData;
class TCustomQozFolder;
class TQozFolder;
class TCustomQozPhrase;
class TQozPhrase;
class TQozVariable;
class TQozSeparator;
class TCustomQozFile;
class TQozMainFile;

// One entry of a comment or version list of a database node.
struct ComListData {
    bool IsComment = false;
    bool IsCurrentUser = false;
    bool IsCreate = false;
    QString ID;
    int CID = 0;
    int HID = 0;
    int UID = 0;
    QDateTime Timestamp; // local time
    QString Desc;
    QString User;
    QString Text;
};
using PComListData = ComListData *;
// Receives one list entry: sender, IsComment, IsCurrentUser, IsCreate, ID,
// CID, HID, UID, Timestamp, Desc, User, Text.
using TLoadCommentEntryProc = std::function<void(
    TCustomQozData *, bool, bool, bool, const QString &, int, int, int, const QDateTime &,
    const QString &, const QString &, const QString &)>;

using TQozDataType = quint8;
enum : TQozDataType {
    dtNone = 0,
    dtMainFile = 1,
    dtFile = 2,
    dtFolder = 3,
    dtPhrase = 4,
    dtVariable = 5,
    dtSeparator = 6,
    dtExtendedFile = 7,
    dtTEGroup = 8,
    dtTEData = 9,
    dtDynamicFolder = 10,
};

enum TAddMode { amAdd = 0, amInsert = 1, amNoUpdate = 2 };

constexpr quint32 NoColor = 0xFFFFFFFFu;
constexpr int TrashFolderTag = 10;
constexpr int PrivateFolderTag = 11;

// Throws ERangeError when V lies outside [Lo, Hi].
int CheckedEnum(int v, int lo, int hi, const char *what);

// Creates a node of a kind; kinds 2, 7, 8, 9 and 10 come from registered constructors.
using NodeConstructor = std::function<std::unique_ptr<TCustomQozData>(
    TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData, const QString &nDesc,
    const QString &nOwner)>;
void RegisterNodeKind(TQozDataType kind, NodeConstructor ctor);
// Nil for an unregistered kind; kind 1 raises EQozDataError with text 900.
std::unique_ptr<TCustomQozData> CreateNode(TQozDataType kind, TCustomQozData *pMain,
                                           TCustomQozData *pFile, TCustomQozData *pData,
                                           const QString &nDesc, const QString &nOwner);

class TCustomQozData {
public:
    TCustomQozData(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                   TCustomQozData *pData, const QString &nDesc);
    virtual ~TCustomQozData();
    TCustomQozData(const TCustomQozData &) = delete;
    TCustomQozData &operator=(const TCustomQozData &) = delete;

    // Runs after the constructor of the concrete class (tree entry).
    virtual void AfterConstruction();

    TQozDataType DataType() const { return fDataType; }
    bool IsFolder() const { return fIsFolder; }
    TCustomQozFolder *AsFolder();
    TQozData *AsData();
    bool IsFileNode() const; // a phrase file or special file (or the main file)

    // Links
    TCustomQozFolder *ParentData() const { return fParentData; }
    TCustomQozData *PrevData() const { return fPrevData; }
    TCustomQozData *NextData() const { return fNextData; }
    TQozMainFile *ParentMainFile() const;
    TCustomQozFile *ParentFile() const;
    int Position() const { return fPosition; }
    void SetPosition(int p) { fPosition = p; }
    bool IsChildOf(const TCustomQozData *data) const;
    bool IsSQL() const;
    int SQLDBVersion() const;

    // Identity
    int ID();
    void SetID(int value);
    int RawID() const { return fID; }
    virtual QString GetUUID();
    virtual void SetUUID(const QString &value);
    QString IDStr();
    QString GetIDStrNoReg() const { return fUUID; }
    virtual QString GetUniqueDataPath();
    QString GetExportPath(const QString &path);

    // Links to other nodes
    bool IsLink() const { return fIsLink; }
    void SetIsLink(bool v) { fIsLink = v; }
    QString GetLinkPath() const { return fLinkPath; }
    TCustomQozData *LinkData();
    TCustomQozData *CachedLinkData() const { return fLinkData; }
    void LinkTo(TCustomQozData *data);
    void UpdateLinkPath(const QString &newPath);
    virtual void UpdateLinkState();
    virtual void FreeLink();

    // Readable paths
    virtual QString GetDataPath(const QString &delimiter, bool addHintText);
    QString GetFullDataPath(const QString &delimiter, bool addHintText);
    virtual QString GetHTMLDataPath(const QString &delimiter);
    QString GetComparePath();
    int DataDepthLevel() const;

    // Kind queries
    bool IsTE() const;
    bool IsTE5() const;
    bool IsMobile() const;
    bool IsTextExpander() const { return IsTE() || IsTE5(); }
    virtual bool IsTemplate();
    TCustomQozFolder *IsInDynFolder() const;
    bool IsInExtraFolder() const;
    virtual bool IsTrashFolder() const { return false; }

    // Descriptions and levels
    virtual QString Description() const;
    QString StoredDescription() const { return fDescription; }
    virtual void SetDescription(const QString &value);
    void SetImportDescription(const QString &value) { fDescription = value; }
    QString NonEmptyDescription() const;
    void GenEmptyDescription();
    QString DescriptionInLevel(int lid);
    bool DescNeedUpdate() const { return fDescNeedUpdate; }
    void SetDescNeedUpdate(bool v) { fDescNeedUpdate = v; }
    virtual int CurrentLevelID();
    virtual bool HasLevelData() { return fHasLevelData; }

    // Change control
    virtual bool CheckCanChange(bool ignoreLoad = false, bool ignoreFailedLock = false);
    bool CheckCanChangeLink();
    virtual bool CheckCanRead();
    virtual bool CheckCanMove();
    virtual bool CheckCanCopy();
    virtual bool CheckCanSort();
    bool CheckCanExport();
    virtual void DoModified(bool addSQLHistory);
    virtual void ResetModified() { DataModified = false; }
    bool IsDataModified() const { return DataModified; }

    // Other properties
    quint32 Color() const { return fColor; }
    void SetColor(quint32 value);
    void SetStoredColor(quint32 value) { fColor = value; }
    QDateTime CreateDate() const { return fCreateDate; }
    void SetCreateDate(const QDateTime &v);
    QDateTime ModDate() const { return fModDate; }
    void SetModDate(const QDateTime &v) { fModDate = v; }
    QDateTime LastModDate() const { return fModDate; }
    int IconIndex() const { return fIconIndex; }
    void SetIconIndex(int v) { fIconIndex = v; }
    bool ExtraDataLoaded() const { return fExtraDataLoaded; }
    virtual void SetExtraDataLoaded(bool v) { fExtraDataLoaded = v; }
    bool IgnoreMacros() const;
    bool FailedToLock() const { return fFailedToLock; }
    void SetFailedToLock(bool v);
    bool DataLocked() const { return fDataLocked; }

    // Trash
    bool IsInTrash() const;
    QString GenRestorePath();
    QString RestorePath();
    QString OwnRestorePath() const { return fRestorePath; }
    void SetRestorePath(const QString &p) { fRestorePath = p; }
    QString GetRestoreDataPath(const QString &delimiter);
    virtual bool MoveToTrash(bool updateSQL);
    virtual TCustomQozData *RestoreFromTrash(TCustomQozData *target);

    // Node XML
    virtual void OnDataTag(const QString &tagName, const QString &tagText);
    virtual QString GenXMLNode(bool includePermissions);
    QString GenLinkXMLNode();
    virtual QString GenLevelXML() { return {}; }
    virtual void SaveToStream(QByteArray &stream, bool checkPermissions);
    QString CommonXML();

    // Tree entries
    virtual bool NodeVisible();
    virtual void CreateTreeNode();
    virtual void RemoveTreeNode(bool deleteEntry);
    virtual void MoveTreeNode(TCustomQozData *oldNeighbour);
    void UpdateTreeNodePosition();
    virtual void UpdateNodeVisibility(bool repaint);
    virtual void UpdateTreeNode();
    virtual void UpdateVisuals();
    virtual void UpdateFloat() {}
    void RepaintNode();
    TreeEntry *TreeNode() const { return fTreeNode; }
    void ClearTreeNode() { fTreeNode = nullptr; }
    bool IsFocusedFolder();
    bool HasFocusedAncestor();
    TreeAdapter *ParentTree() const;
    TreeEntry *ParentNode() const;
    TreeEntry *NodeForTree(TreeAdapter *tree);
    bool Visible() { return CheckCanRead(); }
    void SelectNode();
    virtual void ShowNode(bool visible);
    void ReCreateVisuals();

    // Menu entries and hints
    virtual std::unique_ptr<TExCustomMenuItem> GenMenuItem(bool showAds);
    virtual void UpdatePopupItem(TExCustomMenuItem *item, bool showAds);
    virtual void GetMenuHint(TExCustomMenuItem *item, TMenuHint &hint);
    virtual void GetMenuDescription(QString &text);
    virtual void SetExecLevel(int) {}
    // The system menu colour for no colour (or the menu colour itself), else Color in Windows order.
    TColor MenuColor() const;
    TExCustomMenuItem::HintHandler MenuHintProc();
    virtual void MenuExtraButtonClick(TExCustomMenuItem *, int) {}

    // Placement and removal
    virtual void InsertSQL(TCustomQozData *prev, TCustomQozData *next,
                           TCustomQozFolder *parentFolder, TCustomQozFile *parentFile,
                           bool moveNode, bool updateSQL, bool appendAtEnd);
    virtual void ChangeParentFile(TCustomQozFile *newFile);
    virtual void DoMarkForDelete() { MarkedForDelete = true; }
    virtual int Delete(bool onlyFromMemory);
    virtual void Assign(TCustomQozData *data);
    virtual qint64 Size();
    virtual bool CanPasteToApp(const QString &, const QString &) { return true; }

    // Rows of database files. Reads give false when nothing was read.
    virtual bool CheckSQLLoaded(bool needContent);
    bool CheckCanCreateSQL();
    void LoadAllSQL();
    void SaveAllSQL(bool force);
    virtual bool LoadMainSQL();
    virtual bool LoadSQL();
    virtual bool SaveMainSQL();
    virtual void SaveSQL() {}
    // Takes the current row of a query over "data" (with the level and user columns).
    virtual void LoadFromDataQuery(TDBQuery &q);
    bool IsSQLite() const;
    bool IsSQLNotLite() const;
    bool IsFullDataMode() const;
    QString LastSQLEditor();
    // The query a node operation runs on: the lock query while the node holds its edit lock.
    TDBQuery *NodeQuery() const;
    bool DataRemoved() const { return fDataRemoved; }
    // Creates the row of a node placed in a database folder, or moves its row there.
    void InsertRowSQL();
    // Takes the columns of a version of the node from a "data" or "datahistory" row.
    virtual void RefreshFromDataQuery(TDBQuery &q);

    // History versions and comments of database files.
    bool HistoryLoaded() const { return fHistoryLoaded; }
    void SetHistoryLoaded(bool v) { fHistoryLoaded = v; }
    int LoadedHID() const { return fHistoryLoaded ? fLoadedHID : -1; }
    // Shows version hid in place of the current data.
    bool LoadAllHistory(int hid);
    virtual bool LoadHistoryMainSQL(int hid);
    virtual bool LoadHistorySQL(int hid);
    virtual void EndLoadHistory() {}
    bool DeleteHistory(int hid);
    bool EditHistoryComment(int hid, const QString &newText);
    void LoadComments(const TLoadCommentEntryProc &rowCallback, bool includeSubItems, int fromHID,
                      int fromCID);
    bool SaveComment(const QString &s, PComListData aComment);
    bool EditComment(int cid, const QString &newText);
    bool DeleteComment(int cid);

    // Edit locks: a registration in "editusers" while the node is edited.
    virtual bool SQLBlock(bool isRetry);
    virtual void SQLUnBlock();
    bool SQLStartEdit();
    void SQLEndEdit(bool refreshEditor, bool deleteOwn);
    void SetDataLocked(bool v) { fDataLocked = v; }
    void StartLockRetry();
    void StopLockRetry();
    void OnLockRetryTimer();
    bool LockRetryActive() const;
    // Milliseconds between lock retries while they run, else 0.
    int LockRetryInterval() const;
    QString CurrentEditor() const { return fCurrentEditor; }
    QDateTime CurrentEditDate() const { return fCurentEditDate; }
    // Whether the node's row is still in its database; a missing row marks it removed.
    bool CheckDataExists();
    // Writes parent, position and modification time of the node's row.
    void SavePositionSQL();
    // Drops the file's current level when it is gone from the database.
    bool ProcLevelRemoved();

    bool DataModified = false;
    bool ForceSaveData = false;
    bool SkipSQLUpdate = false;
    bool MarkedForDelete = false;
    int LastAvailableLevel = -1;
    int LoadedLevel = 1;
    QMap<int, QString> LevelDescriptions;

protected:
    friend class TCustomQozFolder;
    friend class TQozPhrase;
    // Steps of a plain property setter after the value changed.
    enum TSetterSteps { ssNone = 0, ssCheckChange = 1, ssVisuals = 2, ssSQLHistory = 4 };
    // Stores v unless it is already there (or, with ssCheckChange, the node
    // refuses changes), then repaints (ssVisuals) and reports the change.
    template <class T>
    void SetField(T &field, const T &v, int steps)
    {
        if (field == v || ((steps & ssCheckChange) && !CheckCanChange(false, false)))
            return;
        field = v;
        if (steps & ssVisuals)
            UpdateVisuals();
        DoModified((steps & ssSQLHistory) != 0);
    }
    TCustomQozData *PathHook(const QString &path, bool activeOnly) const;
    // A normal entry built from this node's description, colour and handlers.
    std::unique_ptr<TExCustomMenuItem> BaseMenuItem(bool showAds, TCustomQozData *data);
    bool MenuItemMouse(TExCustomMenuItem *item, TMenuMouseButton button, int shift, int x, int y);
    void MenuItemClick(TExCustomMenuItem *item);
    // Deletes the node's rows (a SQLite folder: with its subtree); a database
    // error gives drFailedWithError.
    int DeleteRowsSQL();
    static constexpr int drFailedWithError = -2;
    QString RestoreEntry();
    // Steps of the main-row save.
    void SaveLevelDescription(TDBQuery *q, const QString &key, int level);
    void ReadBackDates(TDBQuery *q, const QString &key);
    // The query of an extra-row save, or nil when there is nothing to write.
    TDBQuery *ExtraRowsQuery(QString &key);

    bool fIsLink = false;
    TCustomQozData *fLinkData = nullptr;
    QString fLinkPath;
    QString fRestorePath;
    int fID = -1;
    QString fUUID;
    QDateTime fCreateDate;
    QDateTime fModDate;
    QString fDescription;
    TQozDataType fDataType = dtNone;
    int fIconIndex = -1;
    QString fLastEditor;
    TreeEntry *fTreeNode = nullptr;
    quint32 fColor = NoColor;
    TCustomQozFolder *fParentData = nullptr;
    TCustomQozData *fPrevData = nullptr;
    TCustomQozData *fNextData = nullptr;
    TCustomQozData *fParentMainFile = nullptr;
    TCustomQozData *fParentFile = nullptr;
    int fPosition = 0;
    bool fExtraDataLoaded = false;
    bool fHistoryLoaded = false;
    bool fFailedToLock = false;
    // Set while the object is a folder (from the folder's constructor to the
    // end of its destructor): the kind test of every walk, without a cast.
    bool fIsFolder = false;
    bool fDataLocked = false;
    bool fDataRemoved = false;
    QString fCurrentEditor;
    QDateTime fCurentEditDate;
    int fLoadedHID = -1;
    QTimer *fLockRetryTimer = nullptr;
    // Stops the retry timer and ends a held registration (destructor).
    void ReleaseLockState();
    bool fHasLevelData = true;
    bool fDescNeedUpdate = true;
};

// Node that carries triggers, application restrictions, timing and paste target.
class TQozData : public TCustomQozData {
public:
    TQozData(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
             TCustomQozData *pData, const QString &nDesc);
    ~TQozData() override;

    void SetDescription(const QString &value) override;
    void UpdateVisuals() override;
    void Assign(TCustomQozData *data) override;
    qint64 Size() override;
    bool HasLevelData() override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    bool LoadMainSQL() override;
    bool SaveMainSQL() override;
    void LoadFromDataQuery(TDBQuery &q) override;
    // Counts one execution in the current user's statistics row.
    void IncExecStats();
    // Takes the current user's count and last execution from a statistics row.
    void LoadSQLStats(TDBQuery &q);
    // The same from the values: the count and the date as the database gives it (UTC).
    void SetSQLStats(int ExecCount, const QString &LastExecText);
    // Forgets the counted executions (the file's statistics were deleted).
    void ClearExecStats() { fExecCount = fAllExecCount = 0; }
    // The last execution the statistics know of (local time; null: none).
    QDateTime LastExecTime() const { return fLastExec; }
    // The copy of the current version that a save on SQLite leaves behind.
    void SaveSQLHistory();
    int HistoryCount();
    bool HasHistory() { return HistoryCount() > 0; }
    bool LoadHistoryMainSQL(int hid) override;
    void RefreshFromDataQuery(TDBQuery &q) override;
    QString GenXMLNode(bool includePermissions) override;
    QString GenLevelXML() override;
    QString TriggerXML();
    bool CanPasteToApp(const QString &app, const QString &wndTitle) override;
    virtual void UpdateAppVisibility(const QString &exeName, const QString &appTitle);
    void UpdatePopupItem(TExCustomMenuItem *item, bool showAds) override;
    void UpdateFloat() override;
    virtual int GetExecCount() { return fExecCount; }
    virtual int GetAllExecCount() { return fAllExecCount; }
    void SetAllExecCount(int v) { fAllExecCount = v; }
    virtual bool SameOptions(TQozData *data);
    bool SameOptionsFolder(TCustomQozData *folder);
    bool StandardSettings() const;
    void DoAllModified();

    // Trigger properties
    quint16 Hotkey() const { return fHotkey; }
    void SetHotkey(quint16 v);
    QString Autotext() const { return fAutotext; }
    void SetAutotext(const QString &v);
    QString RegEx() const { return fRegEx; }
    void SetRegEx(const QString &v);
    bool ParentAutotextOptions() const { return fParentAutotextOptions; }
    void SetParentAutotextOptions(bool v) { fParentAutotextOptions = v; }
    bool TriggersModified() const { return fTriggersModified; }
    void SetTriggersModified(bool v);
    int LeftAutoCharsMode() const { return fLeftAutoCharsMode == 0 ? 1 : fLeftAutoCharsMode; }
    void SetLeftAutoCharsMode(int v);
    int RightAutoCharsMode() const { return fRightAutoCharsMode; }
    void SetRightAutoCharsMode(int v);
    QString LeftChars() const;
    void SetLeftChars(const QString &v);
    QString RightChars() const;
    void SetRightChars(const QString &v);
    bool AutoPaste() const { return fRightAutoCharsMode == 12 ? false : fAutoPaste; }
    bool StoredAutoPaste() const { return fAutoPaste; }
    void SetAutoPaste(bool v);
    bool ReplaceAutotext() const { return fDoReplace; }
    void SetReplaceAutotext(bool v);
    bool RemoveExecChar() const { return fRemoveChar; }
    void SetRemoveExecChar(bool v);
    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool v);
    bool IsRegEx() const { return LeftAutoCharsMode() == 13; }
    bool Refine() const { return fRightAutoCharsMode == 11; }
    bool IsSmart() const { return fRightAutoCharsMode == 12; }
    bool IsPartialAutotextMode() const { return Refine() || IsSmart(); }
    bool IsSuggestion() const;
    QString AllowedApps() const { return fAllowedApps; }
    void SetAllowedApps(const QString &v);
    QString DeclinedApps() const { return fDeclineApps; }
    void SetDeclinedApps(const QString &v);
    bool AppsEnabled() const { return !fAllowedApps.isEmpty() || !fDeclineApps.isEmpty(); }
    void SetAppsEnabled(bool v);
    bool HasOnlyTitleAppRestrictions() const;
    int TimingType() const { return fTimingType; }
    void SetTimingType(int v);
    int TimingInterval() const;
    void SetTimingInterval(int v);
    bool TimingEnabled() const { return false; }
    void SetTimingEnabled(bool v);
    int BadAutotextCount() const { return fBadAutotextCount; }
    void SetBadAutotextCount(int v) { fBadAutotextCount = v; }
    bool SkipAutotext() const { return fSkipAutotext; }
    void SetSkipAutotext(bool v);
    QDateTime SkipTime() const { return fSkipTime; }
    QString SkipAutotextText() const { return fSkipAutotextText; }
    void SetSkipAutotextText(const QString &v) { fSkipAutotextText = v; }
    bool Imune() const { return fImune; }
    void SetImune(bool v);
    int ExecPasteTarget() const;
    void SetExecPasteTarget(int v);
    QString ExecPasteParams() const;
    void SetExecPasteParams(const QString &v);
    QString Hint() const;
    void SetHint(const QString &v);
    bool AutotextDefaults(TriggerSettings *defs);
    bool AppVisibility() const { return fAppVisibility; }
    void SetAppVisibility(bool v) { fAppVisibility = v; }
    quint16 TmpHotkey() const { return fTmpHotkey; }
    void SetTmpHotkey(quint16 v) { fTmpHotkey = v; }
    QString TmpAutotext() const { return fTmpAutotext; }
    void SetTmpAutotext(const QString &v) { fTmpAutotext = v; }
    int TmpAutoMode() const { return fTmpAutoMode; }
    void SetTmpAutoMode(int v) { fTmpAutoMode = v; }

    // Trigger operations
    void AddAutotextTrigger(const QString &s, int simpleMode);
    void AddAutotextTriggerWithDefs(const QString &s, const TriggerSettings &defs, int level);
    void AddDefaultAutotextTriggerWithText(const QString &s);
    void AddDefaultsFromOptions();
    void ATextToTrigger(TriggerSettings &t);
    const std::vector<TriggerEntry> &GetTriggersForSearch();
    QString FirstAutotext();
    quint16 FirstHotkey();
    bool HasAutotext(bool searchBackwards,
                     const std::function<bool(const QString &, bool)> &findProc) const;
    bool HasHotkey(quint16 key) const;
    void UpdateHotkey();
    void UpdateAutotext();
    void UpdateTriggers();
    int MergeTriggersWithData(TQozData *data);
    void ReplaceHotkeyValue(quint16 curSearchKey, quint16 key);
    void ReplaceAutotextWithValue(const QString &text,
                                  const std::function<bool(const QString &, int, int &, int &)> &findRange);
    bool IsActive(bool includeApp);
    void ClearTriggers();
    // Unregisters the triggers, hotkeys and lookup fields of every node below
    // this one in one sweep of the registry (a cleared file's nodes skip
    // doing it one by one).
    void UnregisterTriggersBelow();
    void ReplacePasteTarget(int newValue, int &oldValue);
    int CurrentTriggerLevel();
    int CurrentTriggerSaveLevel(int def = 0);
    bool IsCurrentTriggerLevel(int levelID) { return levelID == CurrentTriggerLevel(); }
    void UnregisterSingleFields();

    bool DescRegistered = false;
    bool RegExRegistered = false;
    bool AutotextRegistered = false;
    bool HotkeyRegistered = false;
    bool TriggersActivated = false;
    bool ContentModified = false;
    bool OldRTFDecode = false;
    QString fAppStr;

    // Values of the last expansion and statistics
    QString fLastExecAutotext, fLastExecPostfix, fLastExecPrefix;
    int fLastExecPos = 0;
    QDateTime fLastExec;

    const std::vector<datatext::BarListItem> &AllowedList() const { return AllowedAppList; }
    const std::vector<datatext::BarListItem> &DeclineList() const { return DeclineAppList; }

protected:
    friend class TCustomQozFolder;
    void ApplyAppText(const QString &value, QString &field, std::vector<datatext::BarListItem> &list);
    // Link path, application restrictions and triggers of a data or version
    // row; a refresh replaces the registered triggers without parent defaults.
    void ReadRowTriggers(TDBQuery &q, int textType, bool refresh);
    // The item's own autotext options in the options table of later schemas:
    // a row while they differ from the standard ones, none otherwise.
    void SaveOwnAutotextOptionsSQL(TDBQuery *q, const QString &key);
    friend void LoadAutotextOptionRows(TCustomQozFile *file, TDBQuery *q);
    void SetStoredModes(int left, int right)
    {
        fLeftAutoCharsMode = left;
        fRightAutoCharsMode = right;
    }

    quint16 fHotkey = 0;
    QString fAutotext;
    QString fRegEx;
    bool fParentAutotextOptions = false;
    int fLeftAutoCharsMode = 2;
    int fRightAutoCharsMode = 2;
    QString fLeftChars, fRightChars;
    bool fAutoPaste = true;
    bool fDoReplace = true;
    bool fRemoveChar = false;
    bool fCaseSensitive = false;
    std::vector<datatext::BarListItem> AllowedAppList, DeclineAppList;
    std::vector<TriggerEntry> TriggerList;
    bool fTriggerListFilled = false;
    QString fAllowedApps, fDeclineApps;
    bool fAppsEnabled = true;
    int fTimingType = 0;
    int fTimingInterval = 0;
    bool fTimingEnabled = false;
    QString fSkipAutotextText;
    int fBadAutotextCount = 0;
    bool fSkipAutotext = false;
    QDateTime fSkipTime;
    bool fImune = false;
    int fExecPasteTarget = 0;
    QString fExecPasteParams;
    QString fHint;
    bool fAppVisibility = true;
    int fExecCount = 0;
    int fAllExecCount = 0;
    bool fTriggersModified = false;
    quint16 fTmpHotkey = 0;
    QString fTmpAutotext;
    int fTmpAutoMode = 0;
};

class TCustomQozFolder : public TQozData {
public:
    TCustomQozFolder(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                     TCustomQozData *pData, const QString &nDesc, const QString &nOwner);
    ~TCustomQozFolder() override;

    void AfterConstruction() override;
    bool IsTrashFolder() const override { return fTag == TrashFolderTag; }
    bool CheckCanChange(bool ignoreLoad = false, bool ignoreFailedLock = false) override;
    bool CheckCanMove() override;
    bool CheckCanCopy() override;
    bool CheckCanSort() override;
    void DoModified(bool addSQLHistory) override;
    bool IsTemplate() override { return fTemplate; }
    void Assign(TCustomQozData *data) override;
    void AssignFolderProps(TCustomQozData *data);
    qint64 Size() override;
    int GetExecCount() override;
    int GetAllExecCount() override;
    void UpdateAppVisibility(const QString &exeName, const QString &appTitle) override;
    void SetExtraDataLoaded(bool v) override;
    bool LoadSQL() override;
    bool LoadMainSQL() override;
    bool SaveMainSQL() override;
    void SaveSQL() override;
    void LoadFromDataQuery(TDBQuery &q) override;
    // Builds the child list from the database, one query per folder, recursively.
    void LoadSQLChildren(bool unblockUI);
    // Renumbers the stored positions of the children.
    void FixPositionsSQL();
    // Condition on column field restricting a statement to the folders of the subtree.
    QString TreeSQLWHEREIDs(bool recurse, bool onlyWritable, bool includeTrash,
                            const QString &field);
    // A new version of every phrase of the subtree.
    void ChildrenToHistory(bool recurse);
    // Phrases of the subtree with a comment containing text; the first one found.
    virtual TCustomQozData *ListPhrasesContainingComment(const QString &text, bool caseSensitive,
                                                         bool recurse,
                                                         std::map<TCustomQozData *, bool> &list);
    // Loads the executions of all users for the nodes below the folder.
    void UpdateTotalStats(bool recurse);
    // The same; recursive conditions over more than 500 subfolders use the server's
    // recursive query (a temporary key table, on Firebird a subquery).
    QString TreeSQLWHEREIDsEx(TDBQuery *q, bool recurse, bool onlyWritable, bool includeTrash,
                              const QString &field);
    QString SelectTreePIDs(TDBQuery *q, const QString &field, bool dropIfExists,
                           bool onlyWritable, bool includeTrash);
    // Inserts the children whose rows came after row number fromRow at their positions.
    void LoadSQLChildrenInsert(int fromPos, qint64 fromRow, bool selectNodes, bool unblockUI);
    // Reloads the pop-up and active flags from the folder's row; always true.
    virtual bool LoadPopupState();
    // Permissions, tags and embedded files of the whole subtree, one statement each.
    void LoadChildrenPermissions();
    void LoadChildrenTags();
    void LoadChildrenFiles();
    // Re-orders the child list in the order of the sort settings, read from the database.
    void SortSQL(bool unblockUI);
    // Descriptions and matching contents of the subtree, read again through the file.
    void ChildrenReloadDesc(bool recurse);
    virtual void LoadPhrasesContainingText(const QString &whereStr, bool caseSensitive,
                                           bool recurse);
    // The plain texts of the subtree's phrases, each after a CR.
    void GetAllPhraseText(QString &s, bool ignoreMacros);
    // Folder defaults applied to the tree (inherit) or taken back (not inherit).
    void UpdateAutotextOptions(const TriggerSettings &defs, bool inherit, bool recurse);
    // Descriptions of the folder and its children in the file's current level.
    void ProcLevelChanged();
    void ProcLevelChangedRecurse();
    void DoMarkForDelete() override;
    void ChangeParentFile(TCustomQozFile *newFile) override;
    int Delete(bool onlyFromMemory) override;
    TCustomQozData *RestoreFromTrash(TCustomQozData *target) override;
    void CreateTreeNode() override;
    void RemoveTreeNode(bool deleteEntry) override;
    void UpdateNodeVisibility(bool repaint) override;
    void UpdateLinkState() override;
    void FreeLink() override;
    void InsertSQL(TCustomQozData *prev, TCustomQozData *next, TCustomQozFolder *parentFolder,
                   TCustomQozFile *parentFile, bool moveNode, bool updateSQL,
                   bool appendAtEnd) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    QString GenXMLNode(bool includePermissions) override;
    QString GenLevelXML() override;
    QString FolderXML();
    QString FolderElements(bool includePermissions, bool exportOrder);
    QString ChildrenToXML();
    virtual void ChildrenToStream(QByteArray &stream, bool checkPermissions);
    void RemoveTreeNodes();
    void MoveTreeNode(TCustomQozData *oldNeighbour) override;
    void UpdateTreeNode() override;
    // Places the folder-tree entry after the nearest preceding sibling folder's.
    void UpdateDirTreeNodePosition();
    void RepaintChildNodes();
    void ResetChildNodes(bool resetDirNode);
    void CollapseNode();
    void ExpandNode();
    void UpdateTreeNodesRecurse();

    // Menus and floating toolbars
    std::unique_ptr<TExCustomMenuItem> GenMenuItem(bool showAds) override;
    void UpdatePopupItem(TExCustomMenuItem *item, bool showAds) override;
    void NewFolderMenu(TExMenuItem *parentMenu, const QString &exeName, const QString &wndTitle,
                       bool doCreateNew, bool showAds);
    void ShowPopupMenu(int x, int y, TExPopupMenu *popupMenu, int autotextMode,
                       const QString &exeName, const QString &wndTitle, bool doCreateNew);
    bool CanTogglePopup();
    void CreateToolbar(int x, int y, int w);
    void CloseToolbar();
    void UpdateToolSettings();
    void ReCreateToolbar();
    void RefreshToolbar();
    void UpdateToolbarChain();
    void UpdateFloat() override;
    void SetUserToolbarPos();
    void SaveToolbarSQL();
    // Reads the toolbar fields from the desktop configuration; true when it is shown.
    bool LoadToolbarSettings();
    void WriteDesktopConfig();
    void FreeToolbar();
    TExPopupMenu *Toolbar() const { return fToolPopup.get(); }
    bool ToolbarVisible() const { return showToolbar; }
    // Node of the folder in the desktop configuration ("desktop/file_<md5>/folder_<ID>").
    QString DesktopConfigPath();
    // Snippet dictionaries of the subtree as UTF-8 (property-list form).
    void RecursePhrasesToXML(TCustomQozFolder *curParent, QByteArray &stream);
    TreeEntry *DirTreeNode() const { return fDirTreeNode; }

    // XML reading: an element opens inside this folder's context.
    struct XMLTag;
    virtual void OnTag(XMLTag &tag);

    // Children
    TCustomQozData *FirstChild() const { return fFirstChild; }
    TCustomQozData *LastChild() const { return fLastChild; }
    int Count() const { return fChildCount; }
    int FolderCount() const { return fFolderCount; }
    int TotalCount() const { return fTotalCount; }
    int PhraseCount() const { return fTotalCount - fFolderCount; }
    bool HasSubFolders() const;
    TCustomQozData *LastChildIgnoringTrash() const;
    virtual void IncTotalCount(int n);
    virtual void DecTotalCount(int n);
    virtual void IncFolderCount(int n);
    virtual void DecFolderCount(int n);
    void SetImportCount(int n);

    virtual TCustomQozData *Add(TQozDataType dType, const QString &nDesc, const QString &nOwner,
                                bool isNew);
    virtual TCustomQozData *InsertNewInternal(TCustomQozData *prev, TQozDataType dType,
                                              const QString &nDesc, const QString &nOwner,
                                              bool checkAccess);
    virtual TCustomQozData *InsertNew(TCustomQozData *prev, TQozDataType dType,
                                      const QString &nDesc, const QString &nOwner,
                                      bool checkAccess);
    virtual TCustomQozData *InsertNewBefore(TCustomQozData *next, TQozDataType dType,
                                            const QString &nDesc, const QString &nOwner,
                                            bool checkAccess);
    virtual bool InsertAfter(TCustomQozData *prev, TCustomQozData *data, bool isNew, bool isMove,
                             bool checkAccess);
    virtual bool InsertBefore(TCustomQozData *next, TCustomQozData *data, bool isNew,
                              bool isMove);
    TCustomQozData *Remove(TCustomQozData *data);
    void DoDeleteChild(TCustomQozData *data);
    virtual void DeleteChild(TCustomQozData *data);
    void DeleteChildren();
    virtual void Clear(bool full = true);
    void ClearSubNodes();
    void MoveChildrenFrom(TCustomQozFolder *source, TCustomQozData *prevData);
    TCustomQozData *GetChild(int index) const;
    TCustomQozData *BottomChild() const;
    TCustomQozData *LastNotTrashChild(TCustomQozData *ignoreData) const;
    TCustomQozFolder *FindFolder(const QString &desc, TCustomQozData *fromData, bool allowFiles,
                                 bool mustHaveMerge);
    TCustomQozFolder *FindFolderBack(const QString &desc, TCustomQozData *fromData, bool recurse,
                                     bool allowFiles);
    TCustomQozFolder *FindFolderByDesc(const QString &desc) const;
    TCustomQozFolder *FindFolderByTag(int tag) const;
    bool FindDescription(const QString &desc, std::vector<TCustomQozData *> &resList);
    TQozPhrase *FindInsertPhrase(const QString &text, TCustomQozData *ignoreData);
    TQozPhrase *FindPhrase(const QString &desc) const;
    TQozPhrase *FindPhraseText(const QString &plain, const QByteArray &rtf, const QString &html);
    TCustomQozPhrase *FindAnyPhrase() const;
    TCustomQozFolder *FindAnyFolder() const;
    bool FindAnyFolderCount(TCustomQozData *skipData, int count, bool excludeSpecialFolders,
                            bool writable);
    TQozData *AutotextWithLength(int minLength, int maxLength) const;
    void ListPhrases(QStringList &names, std::vector<TCustomQozData *> &nodes) const;
    void FixPositionsFromData(TCustomQozData *data);
    TCustomQozData *ChildBeforePosition(int pos) const;
    void Sort(bool direction, bool recurse, int sortField, int sortMode);
    bool SetSorting(int sortField, int sortMode, bool sortDir, bool toggleDir);
    bool SetSorting2(int sortField, bool sortDir);
    void SetSortingNoSort(int sortField, int sortMode, bool sortDir);
    int SortField() const { return fSortField; }
    int SortMode() const { return fSortMode; }
    bool SortDir() const { return fSortDir; }
    int SortField2() const { return fSortField2; }
    bool SortDir2() const { return fSortDir2; }

    // Trash
    TCustomQozFolder *ProcRestoreFolder(const QString &pathID);
    void DeleteUnneededTrashs();

    // Permissions
    TQozPermissions *Permissions() const { return fPermissions.get(); }
    bool AccessWritesEnabled() const;
    void SetAccessWritesEnabled(bool v);
    void SetAccessRightsEnabledEx(bool v, bool force);
    bool SetOwner(const QString &owner);
    bool AllowAll(const QString &user, const QString &domain, const QString &group);
    TRightsUpdateResult CheckCanSetPermissions(const QString &user, const QString &domain,
                                               const QString &group, const QString &rg,
                                               const QString &wg, const QString &rd,
                                               const QString &wd, const QString &ru,
                                               const QString &wu, bool force);
    virtual TRightsUpdateResult SetPermissions(const QString &user, const QString &domain,
                                               const QString &group, const QString &rg,
                                               const QString &wg, const QString &rd,
                                               const QString &wd, const QString &ru,
                                               const QString &wu, bool force);
    bool CheckNeedForcePermissions(TQozPermissions *p);
    bool CheckNeedForcePermissions(const QString &user, const QString &domain,
                                   const QString &group, const QString &rg, const QString &wg,
                                   const QString &rd, const QString &wd, const QString &ru,
                                   const QString &wu);
    void InheritPermissions();
    void ProcOldInheritance();
    virtual void ApplyInheritedRights();
    bool IsPrivateFolder() const;
    bool InPrivateFolder() const;
    bool HasInvisibleChildren();
    bool CanReadNode();

    // Options passed to children
    void InheritOptions(TCustomQozData *data, bool autotextOptions, bool applications,
                        bool permissions);
    void InheritAutotextOptions(bool recurse);
    void InheritApps(bool recurse);
    void ApplySimpleMode(int mode);
    void SetCustomDefaults(int mode, bool autoPaste);
    void UpdateTriggersRecurse();

    // Folder flags
    bool Active() const { return fActive; }
    void SetActive(bool v);
    bool AutotextActive() const { return fTemplate ? false : fActive; }
    void SetAutotextActive(bool v);
    bool HotkeysActive() const { return fTemplate ? false : fActive; }
    void SetHotkeysActive(bool v);
    bool ShowInPopup() const;
    void SetShowInPopup(bool v);
    bool ShowInsertMenu() const;
    void SetShowInsertMenu(bool v);
    bool CanExport() const { return fCanExport; }
    void SetCanExport(bool v);
    bool ForceReadOnly() const { return fForceReadOnly; }
    void SetForceReadOnly(bool v);
    bool ForceNoDelete() const { return fForceNoDelete; }
    void SetForceNoDelete(bool v);
    bool HideSubitems() const { return fHideSubitems; }
    void SetHideSubitems(bool v);
    bool HideInsertMenu() const { return fHideInsertMenu; }
    void SetHideInsertMenu(bool v);
    bool HideSearch() const { return fHideSearch; }
    void SetHideSearch(bool v);
    bool ImportOnly() const { return fImportOnly; }
    void SetImportOnly(bool v);
    bool Optimize() const { return fOptimize; }
    void SetOptimize(bool v);
    bool DoMerge() const { return fDoMerge; }
    void SetDoMerge(bool v);
    bool Silent() const { return fSilent; }
    void SetSilent(bool v);
    QString EmbedParams() const { return fEmbedParams; }
    void SetEmbedParams(const QString &v);
    QString Info() const { return fInfo; }
    void SetInfo(const QString &v);
    int Tag() const { return fTag; }
    void SetTag(int v);
    bool Template() const { return fTemplate; }
    void SetTemplate(bool v);
    TAddMode AddMode() const { return fAddMode; }
    void SetAddMode(TAddMode m) { fAddMode = m; }
    TCustomQozData *AddAfter() const { return fAddAfter; }
    void SetAddAfter(TCustomQozData *d) { fAddAfter = d; }
    bool IsClearing() const { return fIsClearing; }
    qint64 FileVersion() const;
    // Stores the sort settings without notices (readers).
    void SetSortingNoSortQuiet(int field, int mode, bool dir)
    {
        fSortField = field;
        fSortMode = mode;
        fSortDir = dir;
    }

    bool PermissionsLoaded = false;
    int DescLevel = 1;
    bool isDestroying = false;
    bool needUpdate = false;
    bool showToolbar = false;
    int toolX = 0, toolY = 0, toolW = 400, toolH = 0;
    bool toolFirstShow = false;

protected:
    friend class TCustomQozData;
    friend class TQozPhrase;
    bool LoadToolbarSQL();
    bool LoadPermissionsSQL();
    // The pop-up and active flags (and, with withTemplate, the template flag) from the
    // folder's row in Table.
    bool ReadPopupState(const QString &table, bool withTemplate);
    // Static entries of the folder's menu entry (new item, or the delimited paste choices).
    void DoShowInsertMenu(TExMenuItem *item, bool showAds, bool newItem);
    bool MenuSpecialFile(int *exType) const;
    struct ToolbarDeleter {
        void operator()(TExPopupMenu *m) const;
    };
    std::unique_ptr<TExPopupMenu, ToolbarDeleter> fToolPopup;
    void ApplyFolderDefaults(const TriggerSettings &defs, bool recurse, bool smart);
    // Stored positions after an in-memory sort, one statement per child.
    void SavePositionsAfterSort();
    void AddLevelAutotexts(TQozData *data, const TriggerSettings &defs);
    // Sets Active and runs update on the folder and its direct non-folder children.
    void SetActiveUpdating(bool v, void (TQozData::*update)());
    void LinkChildCounts(TCustomQozData *data, bool add);
    // The shared steps of InsertAfter and InsertBefore.
    void LinkBetween(TCustomQozData *data, TCustomQozData *prev, TCustomQozData *next, bool isNew,
                     bool isMove, bool inherit);
    void UpdateLinkedChild(TCustomQozData *data, bool isNew);
    TCustomQozData *CreateChild(TQozDataType dType, const QString &nDesc, const QString &nOwner);
    TCustomQozFile *StoringFile();

    TreeEntry *fDirTreeNode = nullptr;
    bool fInheritAO = false, fInheritSubs = false, fInheritApps = false, fInheritSubApps = false,
         fInheritPermissions = false;
    std::unique_ptr<TQozPermissions> fPermissions;
    bool fShowPopupItem = true, fShowInsertMenu = true, fActive = true, fTemplate = false;
    QString fInfo;
    int fSortField = 0, fSortMode = 0;
    bool fSortDir = false;
    int fSortField2 = -2;
    bool fSortDir2 = false;
    QString fEmbedParams;
    bool fImportOnly = false, fSilent = false, fOptimize = false, fDoMerge = false,
         fCanExport = true, fForceReadOnly = false, fForceNoDelete = false,
         fHideSubitems = false, fHideInsertMenu = false, fHideSearch = false,
         fIsClearing = false;
    TCustomQozData *fFirstChild = nullptr;
    TCustomQozData *fLastChild = nullptr;
    int fChildCount = 0, fFolderCount = 0, fTotalCount = 0, fLevel = 0, fTag = -1;
    TAddMode fAddMode = amAdd;
    TCustomQozData *fAddAfter = nullptr;
};

// Context of one open element while node XML is read.
struct TCustomQozFolder::XMLTag {
    QString Name;
    TCustomQozFolder *TagTarget = nullptr;  // receives OnTag for elements inside
    TCustomQozData *DataTarget = nullptr;   // receives OnDataTag when elements close
    TCustomQozFile *FileTarget = nullptr;   // a file context: its own readers
};

class TQozFolder : public TCustomQozFolder {
public:
    TQozFolder(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
               const QString &nDesc, const QString &nOwner)
        : TCustomQozFolder(dtFolder, pMain, pFile, pData, nDesc, nOwner)
    {
    }
    QString GenXMLNode(bool includePermissions) override;
    void SaveToStream(QByteArray &stream, bool checkPermissions) override;
    bool LoadSQL() override;
    void SaveSQL() override;
    // Also the template flag.
    bool LoadPopupState() override;
};

// ORDER BY clause and extra select columns of a child query for the sort settings.
struct TSortClause {
    QString orderBy;
    QString columns;
};
TSortClause BuildSortClause(int field, int mode, bool dir, int field2, bool dir2, int level,
                            bool fullDataMode);

class TCustomQozPhrase : public TQozData {
public:
    TCustomQozPhrase(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                     TCustomQozData *pData, const QString &nDesc)
        : TQozData(kind, pMain, pFile, pData, nDesc)
    {
    }
    virtual QString AsText() = 0;
    int PasteType() const { return fPasteType; }
    void SetPasteType(int v);
    void ApplyEmbedParams(const QString &text, int offset, QString &result);
    void Assign(TCustomQozData *data) override;

protected:
    int fPasteType = 1;
};

class TQozSeparator : public TCustomQozData {
public:
    TQozSeparator(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                  const QString &nDesc, const QString & = {})
        : TCustomQozData(dtSeparator, pMain, pFile, pData, nDesc)
    {
    }
    bool HasLevelData() override { return true; }
    void ResetModified() override {}
    std::unique_ptr<TExCustomMenuItem> GenMenuItem(bool showAds) override;
    void UpdatePopupItem(TExCustomMenuItem *, bool) override {}
    void UpdateFloat() override {}
    void UpdateTreeNode() override {}
    bool LoadMainSQL() override;
    bool SaveMainSQL() override;
    bool LoadHistoryMainSQL(int) override { return true; }
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    QString GenXMLNode(bool includePermissions) override;
    QString GenLevelXML() override { return {}; }
    void SaveToStream(QByteArray &stream, bool checkPermissions) override;
};

// Entries of a restore path (odd runs of "|" end an entry).
QStringList RestorePathEntries(const QString &path);

// Writes the UTF-16LE form of a text to a stream.
void AppendUtf16(QByteArray &stream, const QString &text);

// Reads the rows of the autotext options table of a database of the later
// schemas (when it has one) into the file's items.
void LoadAutotextOptionRows(TCustomQozFile *file, TDBQuery *q);

} // namespace bvx
