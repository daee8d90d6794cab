/*
 * Implements the model's service interfaces in memory, so that tests can drive phrase nodes and
 * read back what they did. TreeFixture ties the parts together: it holds the service objects by
 * value, keeps a copy of a services record and a flags record, and has a main file and a pointer
 * to one phrase file. Most state sits in public members: a test sets a switch such as loading or
 * preview before the call and inspects lists such as items or log after it. Nodes are referred to
 * by raw pointers throughout, so teardown order matters.
 */
#pragma once
// Stand-ins for the services the phrase tree calls in subsystems that are
// not part of it: phrase files and the main file, the trigger registry, the
// language texts, the macro engine's helpers and the tree views. Their bodies
// are compiled once, in test_doubles.cpp (library bvx_test_doubles), rather
// than in every test file that includes this header.

#include "foundation/errors.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <ostream>
#include <map>
#include <memory>
#include <vector>

// Readable QString values in test failures.
void PrintTo(const QString &s, std::ostream *os);

namespace bvx::test {

class TestLanguage : public LanguageTexts {
public:
    QString TranslateStr(int id) const override;
};

// Trigger registry that records what nodes register, by kind, level and activity.
class RecordingMonitor : public TriggerSink {
public:
    // The settings are a copy held by the item, but node is a raw pointer that does not keep the
    // node alive. Once the node is destroyed, the item may be counted or dropped, but node must
    // not be followed.
    struct Item {
        TriggerId id;
        TCustomQozData *node;
        TriggerSettings s;
    };
    // A growing vector moves its elements, so a pointer or reference to an Item can go stale at
    // the next registration. Keep the id instead.
    std::vector<Item> items;
    // Starts at 1, which keeps 0 out of the ids as long as the counter counts upwards.
    TriggerId nextId = 1;
    // A depth rather than a flag, so that nested BeginUpdate and EndUpdate pairs can be counted:
    // two begins and one end leave 1, meaning an update is still open.
    int updateDepth = 0;

    void BeginUpdate() override;
    void EndUpdate() override;

    TriggerId Register(TCustomQozData *node, const TriggerSettings &s) override;
    void Update(TriggerId id, const TriggerSettings &s) override;
    // Static because a trigger type and a set of kinds are all it gets; it cannot depend on the
    // recorded items.
    static bool InKinds(int type, TriggerKinds kinds);
    void DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level) override;
    std::vector<TriggerEntry> EventsForData(TCustomQozData *node, int level) const override;
    bool ActivateTriggers(TCustomQozData *node, int kind, bool on) override;
    void AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs) override;
    bool GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const override;
    bool CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to) override;
    bool HasLevelForData(TCustomQozData *node, int level) const override;
    bool HasAutotextForData(TCustomQozData *node, int level) const override;
    bool UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                             const QString &value) override;
    void LoadTriggersFromString(const QString &text, TCustomQozData *node, bool active) override;
    // The stream form of the recording registry: one text form a line.
    QByteArray TriggerStream(TCustomQozData *node, int level) const override;
    // Counterpart of TriggerStream: both have to keep to the same line format, or triggers are
    // lost when a node is written and read back.
    void LoadTriggersFromStream(const QByteArray &stream, TCustomQozData *node, bool active,
                                TCustomQozData *) override;
    QString TriggerText(const TriggerSettings &s) const override;
    void AssignEnumAutotextTriggers(const TriggerSettings &defs, TCustomQozData *, bool,
                                    const std::function<bool(TCustomQozData *)> &accept) override;

    // Returns copies, so a test can keep a result across later registrations and compare before
    // with after. Editing the result does not change the registry.
    std::vector<Item> Of(const TCustomQozData *node, int type = 0) const;
};

// The macro engine's helpers, written from their description.
class LiteralMacros : public MacroServices {
public:
    bool preview = false;
    // Works on the caller's string in place; a caller that still needs the unescaped text must
    // copy it first.
    void EscapeMacroText(QString &s) const override;
    // The body is passed by reference like the three results. Handing in the same string as body
    // and as a result would let the first write change the text still being split.
    void SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                        QString &rest) const override;
    bool IsMacroPreviewMode() const override;
    QString NormaliseMailAddress(const QString &s) const override;
};

class IdentityRichText : public RichTextServices {
public:
    QByteArray LiteralRichText(const QByteArray &rich, bool) const override;
    QByteArray RTFToRVF(const QByteArray &rtf, TCustomQozData *) const override;
    void RewriteReferences(QString &plain, QByteArray &, const QString &fileGUID, bool,
                           const QString &exportGUID) const override;
    // The callback gets a text by non-const reference, so it can edit the text in place, and
    // answers with a bool.
    bool ReplacePhraseTexts(TQozPhrase *, const std::function<bool(QString &)> &) const override;
};

class IdentityExport : public ExportServices {
public:
    QString ConvertMacrosToTextExpander(const QString &s) const override;
};

class SignIn : public DirectorySignIn {
public:
    bool authorized = false;
    // The first three start empty while osUser has a value, and that value differs from the main
    // file's default user. A name seen in a result therefore shows which source it came from.
    QString user, domain, groups, osUser = QStringLiteral("osuser");
    bool IsAuthorized() const override;
    QString UserName() const override;
    QString UserDomain() const override;
    QString UserGroups() const override;
    QString OperatingSystemUserName() const override;
};

// A tree view kept in memory.
class MemoryTree : public TreeAdapter {
public:
    // Both directions of the tree are stored: parent points up and children lists the entries
    // below. The two must change together, or an entry is found from one side and not from the
    // other. None of the pointers owns anything.
    struct Entry {
        Entry *parent = nullptr;
        std::vector<Entry *> children;
        TCustomQozData *shown = nullptr;
        TCustomQozData *link = nullptr;
    };
    // Owns the entries. Each has its own heap block, so its address stays the same when this
    // vector grows, and the TreeEntry handles rely on that. Taking an entry out of a children list
    // does not free it; removing it here does.
    std::vector<std::unique_ptr<Entry>> all;
    // A member and not an element of all, so freeing the entries of all never frees the root. Its
    // address lasts as long as the tree.
    Entry root;
    // Not an owner: it has to be cleared or moved on before the entry it points to is freed.
    Entry *focused = nullptr;

    // TreeEntry serves here as an opaque handle for an Entry. The cast is valid for pointers that
    // came from T() of this class; a handle from another adapter would be misread without any
    // error. Null stays null.
    static Entry *E(TreeEntry *e) { return reinterpret_cast<Entry *>(e); }
    // Inverse of E(). The result may be passed around and compared, but not dereferenced as a
    // TreeEntry, since no such object exists at that address.
    static TreeEntry *T(Entry *e) { return reinterpret_cast<TreeEntry *>(e); }

    // Takes no parent or position; where an entry goes is a separate matter, given to Place.
    Entry *Make(TCustomQozData *shown, TCustomQozData *link);
    void Unhook(Entry *e);
    void Place(Entry *e, Entry *parent, qsizetype index);
    // A position is valid until the child list changes. Counting from zero in A, B, C, entry C is
    // at 2, but at 1 once A is unhooked. To move A behind C, unhook A first and then use 1 + 1 =
    // 2; the older position would give 3, past the end of B, C.
    qsizetype IndexOf(Entry *e) const;

    TreeEntry *Root() override;
    TreeEntry *InsertAfter(TreeEntry *prev, TCustomQozData *shown, TCustomQozData *link) override;
    TreeEntry *AddLastChild(TreeEntry *parent, TCustomQozData *shown,
                            TCustomQozData *link) override;
    TreeEntry *InsertBefore(TreeEntry *next, TCustomQozData *shown, TCustomQozData *link) override;
    void MoveAfter(TreeEntry *entry, TreeEntry *prev) override;
    void MoveBefore(TreeEntry *entry, TreeEntry *next) override;
    void MoveLastChild(TreeEntry *entry, TreeEntry *parent) override;
    void MoveFirstChild(TreeEntry *entry, TreeEntry *parent) override;
    void Delete(TreeEntry *entry) override;
    void SetData(TreeEntry *entry, TCustomQozData *shown, TCustomQozData *link) override;
    TCustomQozData *Shown(TreeEntry *entry) const override;
    TreeEntry *Focused() const override;
    void Invalidate(TreeEntry *) override;
    void Clear() override;
    // The nodes of the selected entries, in the order they were selected.
    std::vector<TCustomQozData *> selected;
    // Takes an entry, while selected holds nodes. The list can thus still be read after entries
    // are deleted, provided the nodes themselves are alive.
    void Select(TreeEntry *entry) override;
};

class MemoryArchive : public FileArchive {
public:
    // Sorted by name with one entry for each name, so walking it gives name order and not the
    // order of adding, and the same name cannot appear twice.
    std::map<QString, QByteArray> entries;
    void AddEntry(const QString &name, const QByteArray &data) override;
    QByteArray ExtractEntry(const QString &name) override;
};

// A phrase file with key indexes, version, loading flags and an optional archive.
class TestFile : public TCustomQozFile {
public:
    TestFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
             const QString &nDesc, const QString &nOwner, TQozDataType kind = dtFile);
    // The key indexes are destroyed before the TCustomQozFile base, and from then on virtual calls
    // no longer reach this class. A node that unregisters itself on destruction must be gone
    // before that point.
    ~TestFile() override;

    int fileType = 0;
    bool loading = false;
    bool clearing = false;
    bool readOnly = false;
    bool privateFolders = false;
    bool blockWrite = false;
    bool modified = false;
    // Level 1 is also what the main file's DropFileLevel returns a file to.
    int curLevel = 1;
    int sqlVersion = 0;
    int execLevel = -1;
    // Same starting value as the main file's fVersion, so the two agree until a test changes one
    // of them.
    qint64 version = 18000000;
    // Each file counts on its own, so two files can both hand out 1. An id identifies a node only
    // together with its file.
    int fNextID = 1;
    // One node for each id: inserting a second node under an id in use replaces the first. The map
    // does not own the nodes.
    QMap<int, TCustomQozData *> IDs;
    QMap<QString, TCustomQozData *> UIDs;
    // This and exportGUID are both eight characters long but differ in content. Swapping one for
    // the other in a text keeps its length, yet a test can see which one is there.
    QString fileGUID = QStringLiteral("F1LEGUID");
    QString exportGUID = QStringLiteral("EXPORTGD");
    QString importGUID;
    // A list of pairs rather than a map, so an id that is added twice can appear twice, in the
    // order of adding.
    std::vector<std::pair<int, TCustomQozData *>> importIDs;
    // Null stands for a file without an archive, which is how a new TestFile starts.
    MemoryArchive *archive = nullptr;
    QStringList variables;
    QString location = QStringLiteral("/home/anna/phrases.qzp");

    int FileType() const override;
    // A database file of the in-memory tests counts as connected without rows.
    bool SQLConnected() const override;
    bool LoadingFromFile() const override;
    bool IsFileClearing() const override;
    int CurPhraseLevel() const override;
    bool PrivateFoldersActive() const override;
    int SQLDBVersion() const override;
    qint64 FileVersion() const override;
    void SetFileVersion(qint64 v) override;
    int ExecLevelID() const override;
    void SetExecLevelID(int v) override;
    int NewID(TCustomQozData *) override;
    QString NewUUID(TCustomQozData *) override;
    void RegisterID(int id, TCustomQozData *node) override;
    // Gets the node as well as the id, which makes it possible to tell whether the id still
    // belongs to that node or has since been taken by another.
    void UnregisterID(int id, TCustomQozData *node) override;
    void RegisterUID(const QString &uuid, TCustomQozData *node) override;
    void UnregisterUID(const QString &uuid, TCustomQozData *node) override;
    TCustomQozData *GetDataByID(const QString &key) override;
    void AddImportID(int id, TCustomQozData *node) override;
    void ClearImportIDs() override;
    void AddImportUID(const QString &, TCustomQozData *) override;
    void SetImportGUID(const QString &g) override;
    QString GetFileGUID() override;
    QString GetExportGUID() override;
    int GetFileIndex() const override;
    bool GetReadOnly(bool) const override;
    bool GetBlockWrite() const override;
    void SetBlockWrite(bool v) override;
    bool GetContentVisible() const override;
    void SetModified(bool v) override;
    FileArchive *Archive() override;
    bool HasVariable(const QString &name) const override;
    QString CurrentLocation() const override;
    void ProcTrashFolder(bool) override;
};

// Special files (kind 7) of one special-file kind are made from now on.
void RegisterSpecialFileKind(int exType);

class TestDynamicFolder : public TDynamicFolder {
public:
    TestDynamicFolder(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                      const QString &nDesc, const QString &nOwner);
    bool updating = false;
    bool Updating() const override;
    bool CacheDynData() const override;
};

// The main file: holds the files, registers triggers through the recording
// monitor, keeps the tag and link lists and records its events.
class TestMainFile : public TQozMainFile {
public:
    // The default matches that of TreeFixture. Being explicit, it keeps a stray bool from turning
    // into a main file.
    explicit TestMainFile(bool singleTree = true);
    // The trees, tagIndex, links and the event lists are destroyed after this body and before the
    // TQozMainFile base. Nodes that report to them while being freed must be gone by the end of
    // the body; in the base destructor the overrides here are no longer called.
    ~TestMainFile() override;

    // A removed level: the file's current level becomes 1.
    void DropFileLevel(TCustomQozFile *file, int level) override;
    std::vector<int> droppedLevels;

    MemoryTree phraseTree, dirTree;
    // Has no default value, so the constructor must set it before anything reads it.
    bool fSingle;
    QString user = QStringLiteral("anna"), domain = QStringLiteral("corp"), groups;
    int updates = 0;
    // Several phrases may share a tag. Removing one phrase means matching both tag and node: with
    // two phrases under the same tag, erasing by key alone would drop both.
    std::multimap<QString, TQozPhrase *> tagIndex;
    std::vector<TCustomQozData *> links;
    std::vector<TCustomQozFolder *> templates, toolbars;
    // Nodes in the order of their events, with repeats kept. Entries of deletedEvents may point to
    // nodes that no longer exist, so compare the addresses and do not follow them.
    std::vector<TCustomQozData *> templateEvents, updatedEvents, deletedEvents;
    QStringList log;
    QString newerVersionShown;
    TXMLConfigFile *desktop = nullptr;
    bool toolbarsVisible = true;
    std::vector<TMenuLevel> levels;
    int desktopOptimized = 0;

    // Returns the concrete type, which gives tests access to the recorded items and to Of().
    RecordingMonitor *Monitor() const;

    int FileType() const override;
    bool LoadingFromFile() const override;
    bool IsFileClearing() const override;
    int CurPhraseLevel() const override;
    bool PrivateFoldersActive() const override;
    int SQLDBVersion() const override;
    qint64 FileVersion() const override;
    void SetFileVersion(qint64 v) override;
    int ExecLevelID() const override;
    void SetExecLevelID(int) override;
    int NewID(TCustomQozData *) override;
    QString NewUUID(TCustomQozData *) override;
    void RegisterID(int, TCustomQozData *) override;
    void UnregisterID(int, TCustomQozData *) override;
    void RegisterUID(const QString &, TCustomQozData *) override;
    void UnregisterUID(const QString &, TCustomQozData *) override;
    TCustomQozData *GetDataByID(const QString &) override;
    void AddImportID(int, TCustomQozData *) override;
    void ClearImportIDs() override;
    void AddImportUID(const QString &, TCustomQozData *) override;
    void SetImportGUID(const QString &) override;
    QString GetFileGUID() override;
    QString GetExportGUID() override;
    int GetFileIndex() const override;
    bool GetReadOnly(bool) const override;
    bool GetBlockWrite() const override;
    void SetBlockWrite(bool) override;
    bool GetContentVisible() const override;
    void SetModified(bool) override;
    FileArchive *Archive() override;
    void ProcTrashFolder(bool) override;

    TreeAdapter *ParentPhraseTree() override;
    TreeAdapter *ParentDirTree() override;
    QString GetUserName() const override;
    QString GetWorkDomain() const override;
    QString GetUserGroups() const override;
    bool Updating() const override;
    void BeginUpdate() override;
    void EndUpdate() override;

    bool RegisterAutotext(const QString &text, TQozData *node) override;
    void UnRegisterAutotext(const QString &, TQozData *node) override;
    bool RegisterRegExp(const QString &text, TQozData *node) override;
    void UnRegisterRegExp(const QString &text, TQozData *node) override;
    bool RegisterHotkey(quint16 key, TQozData *node) override;
    void UnRegisterHotkey(quint16 key, TQozData *node) override;
    void RegisterTag(const QString &tag, TQozPhrase *node) override;
    void UnRegisterTag(const QString &tag, TQozPhrase *node) override;
    void RegisterTagData(TQozPhrase *node) override;
    void UnRegisterTagData(TQozPhrase *node) override;
    // A helper beside the interface that searches from a given folder. It has no activeOnly
    // parameter, so that condition cannot be passed on to it.
    TCustomQozData *FindIn(TCustomQozFolder *f, const QString &path);
    TCustomQozData *FindDataByPath(const QString &path, bool activeOnly) override;
    void RegisterLinkQuery(TCustomQozData *node) override;
    void UnRegisterLinkQuery(TCustomQozData *node) override;
    void NodeFreed(TCustomQozData *node) override;
    void AddTemplateFolder(TCustomQozFolder *f) override;
    void DeleteTemplateFolder(TCustomQozFolder *f) override;
    void AddToolbar(TCustomQozFolder *f) override;
    void DeleteToolbar(TCustomQozFolder *f) override;
    TCustomQozFile *SpecialFile(const QString &) override;
    bool ToolbarsVisible() const override;
    TXMLConfigFile *DesktopConfig() override;
    void OptimizeDesktopConfig() override;
    std::vector<TMenuLevel> MenuLevels() const override;
    void OnDeleteNode(TCustomQozData *n) override;
    void OnTemplatesChanged(TCustomQozData *n) override;
    void OnDataUpdated(TCustomQozData *n) override;
    bool HasDataUpdatedHandler() const override;
    void OnLog(const QString &text, int) override;
    bool HasLogHandler() const override;
    void ShowNewerVersionMessage(const QString &v) override;

private:
    // Private, unlike the version of TestFile, so tests have to go through SetFileVersion and
    // FileVersion.
    qint64 fVersion = 18000000;
};

// A main file with one phrase file, all services installed, and a private
// temporary folder for attached files.
class TreeFixture {
public:
    TreeFixture(bool singleTree = true);
    // Nodes may still call the services while they are freed, so the main file has to go before
    // the earlier services are put back. Member destructors run after this body, so main must be
    // released explicitly if the body restores anything.
    ~TreeFixture();

    // Room for the services in force before the fixture. Putting them back keeps later code from
    // reaching members of a destroyed fixture. Nested fixtures must end in reverse order of
    // creation, or an outer one's services come back too late.
    DataModelServices savedServices;
    DataModelFlags savedFlags;

    TQozFolder *Folder(TCustomQozFolder *parent, const QString &desc);
    TQozPhrase *Phrase(TCustomQozFolder *parent, const QString &desc,
                       const QString &text = QString());
    TCustomQozFolder *Trash();

    // Deletes its folder when destroyed. Members go in reverse order of declaration, so this
    // happens after main is gone and attached files are no longer in use by it.
    QTemporaryDir temp;
    TestLanguage language;
    RecordingMonitor monitor;
    LiteralMacros macros;
    IdentityRichText richText;
    IdentityExport exports;
    SignIn signIn;
    // Declared after the service objects, so it is destroyed before them; moving it above monitor
    // would let nodes call a registry that no longer exists.
    std::unique_ptr<TestMainFile> main;
    // A plain pointer: the fixture's members do not free the file through it, and it must not be
    // used once the file is gone.
    TestFile *file = nullptr;
};

} // namespace bvx::test
