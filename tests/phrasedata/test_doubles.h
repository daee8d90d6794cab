#pragma once
// Stand-ins for the services the phrase tree calls in subsystems that are
// not part of it: phrase files and the main file, the trigger registry, the
// language texts, the macro engine's helpers and the tree views.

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
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace bvx::test {

class TestLanguage : public LanguageTexts {
public:
    QString TranslateStr(int id) const override
    {
        if (id == 1013)
            return QStringLiteral("Path: %1");
        return QStringLiteral("text%1").arg(id);
    }
};

// Trigger registry that records what nodes register, by kind, level and activity.
class RecordingMonitor : public TriggerSink {
public:
    struct Item {
        TriggerId id;
        TCustomQozData *node;
        TriggerSettings s;
    };
    std::vector<Item> items;
    TriggerId nextId = 1;
    int updateDepth = 0;

    void BeginUpdate() override { ++updateDepth; }
    void EndUpdate() override { --updateDepth; }

    TriggerId Register(TCustomQozData *node, const TriggerSettings &s) override
    {
        TriggerSettings t = s;
        if (t.SimpleMode >= 0) {
            static const int modes[5][2] = {{2, 2}, {1, 0}, {2, 1}, {1, 2}, {2, 2}};
            const int m = std::min(t.SimpleMode, 4);
            t.LeftAutoCharsMode = modes[m][0];
            t.RightAutoCharsMode = modes[m][1];
        }
        items.push_back({nextId, node, t});
        return nextId++;
    }
    void Update(TriggerId id, const TriggerSettings &s) override
    {
        for (Item &i : items)
            if (i.id == id)
                i.s = s;
    }
    static bool InKinds(int type, TriggerKinds kinds)
    {
        return kinds == 0 || (kinds & TriggerKind(type)) != 0;
    }
    void DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level) override
    {
        std::erase_if(items, [&](const Item &i) {
            return i.node == node && InKinds(i.s.AType, kinds) && (level < 0 || i.s.Level == level);
        });
    }
    std::vector<TriggerEntry> EventsForData(TCustomQozData *node, int level) const override
    {
        std::vector<TriggerEntry> events, autotexts, regexes;
        for (const Item &i : items) {
            if (i.node != node || (level >= 0 && i.s.Level != level))
                continue;
            if (i.s.AType == 7)
                autotexts.push_back({i.id, i.s});
            else if (i.s.AType == 9)
                regexes.push_back({i.id, i.s});
            else
                events.push_back({i.id, i.s});
        }
        events.insert(events.end(), autotexts.begin(), autotexts.end());
        events.insert(events.end(), regexes.begin(), regexes.end());
        return events;
    }
    bool ActivateTriggers(TCustomQozData *node, int kind, bool on) override
    {
        bool any = false;
        for (Item &i : items)
            if (i.node == node && i.s.AType == kind) {
                i.s.Active = on;
                any = true;
            }
        return any;
    }
    void AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs) override
    {
        for (Item &i : items)
            if (i.node == node && i.s.AType == 8) {
                i.s = defs;
                i.s.AType = 8;
                return;
            }
        TriggerSettings t = defs;
        t.AType = 8;
        Register(node, t);
    }
    bool GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const override
    {
        for (const Item &i : items)
            if (i.node == node && i.s.AType == 8) {
                if (defs)
                    *defs = i.s;
                return true;
            }
        return false;
    }
    bool CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to) override
    {
        bool any = false;
        const auto copy = items;
        for (const Item &i : copy)
            if (i.node == from && i.s.AType != 8) {
                Register(to, i.s);
                any = true;
            }
        return any;
    }
    bool HasLevelForData(TCustomQozData *node, int level) const override
    {
        if (level < 2)
            return true;
        return std::any_of(items.begin(), items.end(),
                           [&](const Item &i) { return i.node == node && i.s.Level == level; });
    }
    bool HasAutotextForData(TCustomQozData *node, int level) const override
    {
        return std::any_of(items.begin(), items.end(), [&](const Item &i) {
            return i.node == node && i.s.AType == 7 && i.s.Level == level;
        });
    }
    bool UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                             const QString &value) override
    {
        TriggerSettings defs;
        if (!GetDefaultsForData(defsNode, &defs) || defs.RightAutoCharsMode != 12)
            return false;
        defs.AType = 7;
        defs.AValue = value;
        Register(node, defs);
        return true;
    }
    void LoadTriggersFromString(const QString &text, TCustomQozData *node, bool active) override
    {
        const QStringList f = text.split(u'|');
        TriggerSettings t;
        bool ok = false;
        t.AType = f.value(0).toInt(&ok);
        if (!ok || t.AType < 1 || t.AType > 11)
            t.AType = 1;
        t.AValue = f.value(1);
        t.Key = quint16(f.value(2).toUInt());
        t.Level = f.value(3).toInt();
        t.RightAutoCharsMode = f.value(4, QStringLiteral("2")).toInt();
        t.Active = active;
        Register(node, t);
    }
    // The stream form of the recording registry: one text form a line.
    QByteArray TriggerStream(TCustomQozData *node, int level) const override
    {
        QStringList lines;
        for (const Item &i : items)
            if (i.node == node && (level < 0 || i.s.Level == level || i.s.Level <= 1))
                lines << TriggerText(i.s);
        return lines.join(u'\n').toUtf8();
    }
    void LoadTriggersFromStream(const QByteArray &stream, TCustomQozData *node, bool active,
                                TCustomQozData *) override
    {
        for (const QString &line : QString::fromUtf8(stream).split(u'\n', Qt::SkipEmptyParts))
            LoadTriggersFromString(line, node, active);
    }
    QString TriggerText(const TriggerSettings &s) const override
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(s.AType)
            .arg(s.AValue)
            .arg(s.Key)
            .arg(s.Level)
            .arg(s.RightAutoCharsMode);
    }
    void AssignEnumAutotextTriggers(const TriggerSettings &defs, TCustomQozData *,
                                    bool,
                                    const std::function<bool(TCustomQozData *)> &accept) override
    {
        for (Item &i : items)
            if (i.s.AType == 7 && accept(i.node)) {
                const QString v = i.s.AValue;
                const int level = i.s.Level;
                i.s = defs;
                i.s.AType = 7;
                i.s.AValue = v;
                i.s.Level = level;
            }
    }

    std::vector<Item> Of(const TCustomQozData *node, int type = 0) const
    {
        std::vector<Item> out;
        for (const Item &i : items)
            if (i.node == node && (type == 0 || i.s.AType == type))
                out.push_back(i);
        return out;
    }
};

// The macro engine's helpers, written from their description.
class LiteralMacros : public MacroServices {
public:
    bool preview = false;
    void EscapeMacroText(QString &s) const override
    {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QStringView rest = QStringView(s).mid(i);
            if (rest.startsWith(u"{#")) {
                out += QStringLiteral("\\\\\\{#");
                ++i;
            } else if (rest.startsWith(u"}")) {
                out += QStringLiteral("\\\\\\}");
            } else if (rest.startsWith(u"(*")) {
                out += QStringLiteral("\\(*");
                ++i;
            } else if (rest.startsWith(u"*)")) {
                out += QStringLiteral("\\*)");
                ++i;
            } else {
                out += s.at(i);
            }
        }
        s = out;
    }
    void SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                        QString &rest) const override
    {
        QStringList keep;
        const QStringList parts = body.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i] == QLatin1String("-variablename") && i + 1 < parts.size())
                variableName = parts[++i];
            else if (parts[i] == QLatin1String("-embeddata") && i + 1 < parts.size())
                embedData = parts[++i];
            else
                keep << parts[i];
        }
        rest = keep.join(u' ');
    }
    bool IsMacroPreviewMode() const override { return preview; }
    QString NormaliseMailAddress(const QString &s) const override
    {
        static const QRegularExpression at(
            QStringLiteral("[\\s\\[\\]\\(\\)\\{\\}]*(\\bat\\b|@)[\\s\\[\\]\\(\\)\\{\\}]*"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        static const QRegularExpression dot(
            QStringLiteral("[\\s\\[\\]\\(\\)\\{\\}]+(dot|point|punkt)[\\s\\[\\]\\(\\)\\{\\}]+"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        QString t = s;
        t.replace(at, QStringLiteral("@"));
        t.replace(dot, QStringLiteral("."));
        return t;
    }
};

class IdentityRichText : public RichTextServices {
public:
    QByteArray LiteralRichText(const QByteArray &rich, bool) const override { return rich; }
    QByteArray RTFToRVF(const QByteArray &rtf, TCustomQozData *) const override { return rtf; }
    void RewriteReferences(QString &plain, QByteArray &, const QString &fileGUID, bool,
                           const QString &exportGUID) const override
    {
        plain.replace(fileGUID, exportGUID);
    }
    bool ReplacePhraseTexts(TQozPhrase *, const std::function<bool(QString &)> &) const override
    {
        return false;
    }
};

class IdentityExport : public ExportServices {
public:
    QString ConvertMacrosToTextExpander(const QString &s) const override { return s; }
};

class SignIn : public DirectorySignIn {
public:
    bool authorized = false;
    QString user, domain, groups, osUser = QStringLiteral("osuser");
    bool IsAuthorized() const override { return authorized; }
    QString UserName() const override { return user; }
    QString UserDomain() const override { return domain; }
    QString UserGroups() const override { return groups; }
    QString OperatingSystemUserName() const override { return osUser; }
};

// A tree view kept in memory.
class MemoryTree : public TreeAdapter {
public:
    struct Entry {
        Entry *parent = nullptr;
        std::vector<Entry *> children;
        TCustomQozData *shown = nullptr;
        TCustomQozData *link = nullptr;
    };
    std::vector<std::unique_ptr<Entry>> all;
    Entry root;
    Entry *focused = nullptr;

    static Entry *E(TreeEntry *e) { return reinterpret_cast<Entry *>(e); }
    static TreeEntry *T(Entry *e) { return reinterpret_cast<TreeEntry *>(e); }

    Entry *Make(TCustomQozData *shown, TCustomQozData *link)
    {
        all.push_back(std::make_unique<Entry>());
        all.back()->shown = shown;
        all.back()->link = link;
        return all.back().get();
    }
    void Unhook(Entry *e)
    {
        if (e->parent)
            std::erase(e->parent->children, e);
        e->parent = nullptr;
    }
    void Place(Entry *e, Entry *parent, qsizetype index)
    {
        e->parent = parent;
        index = std::clamp<qsizetype>(index, 0, qsizetype(parent->children.size()));
        parent->children.insert(parent->children.begin() + index, e);
    }
    qsizetype IndexOf(Entry *e) const
    {
        const auto &c = e->parent->children;
        return std::find(c.begin(), c.end(), e) - c.begin();
    }

    TreeEntry *Root() override { return T(&root); }
    TreeEntry *InsertAfter(TreeEntry *prev, TCustomQozData *shown, TCustomQozData *link) override
    {
        Entry *e = Make(shown, link);
        Entry *p = E(prev);
        if (p && p->parent)
            Place(e, p->parent, IndexOf(p) + 1);
        else
            Place(e, &root, qsizetype(root.children.size()));
        return T(e);
    }
    TreeEntry *AddLastChild(TreeEntry *parent, TCustomQozData *shown, TCustomQozData *link) override
    {
        Entry *e = Make(shown, link);
        Entry *p = parent ? E(parent) : &root;
        Place(e, p, qsizetype(p->children.size()));
        return T(e);
    }
    TreeEntry *InsertBefore(TreeEntry *next, TCustomQozData *shown, TCustomQozData *link) override
    {
        Entry *e = Make(shown, link);
        Entry *n = E(next);
        if (n && n->parent)
            Place(e, n->parent, IndexOf(n));
        else
            Place(e, &root, qsizetype(root.children.size()));
        return T(e);
    }
    void MoveAfter(TreeEntry *entry, TreeEntry *prev) override
    {
        Entry *e = E(entry), *p = E(prev);
        if (!e || !p || !p->parent || e == p)
            return;
        Unhook(e);
        Place(e, p->parent, IndexOf(p) + 1);
    }
    void MoveBefore(TreeEntry *entry, TreeEntry *next) override
    {
        Entry *e = E(entry), *n = E(next);
        if (!e || !n || !n->parent || e == n)
            return;
        Unhook(e);
        Place(e, n->parent, IndexOf(n));
    }
    void MoveLastChild(TreeEntry *entry, TreeEntry *parent) override
    {
        Entry *e = E(entry);
        if (!e)
            return;
        Entry *p = parent ? E(parent) : &root;
        Unhook(e);
        Place(e, p, qsizetype(p->children.size()));
    }
    void MoveFirstChild(TreeEntry *entry, TreeEntry *parent) override
    {
        Entry *e = E(entry);
        if (!e)
            return;
        Unhook(e);
        Place(e, parent ? E(parent) : &root, 0);
    }
    void Delete(TreeEntry *entry) override
    {
        Entry *e = E(entry);
        if (!e || e == &root)
            return;
        // As the window's model: the subtree leaves the tree, and an entry
        // a node still holds stays valid until the tree goes (a folder's
        // nodes below remove their own entries after it).
        for (Entry *c : std::vector<Entry *>(e->children))
            Delete(T(c));
        Unhook(e);
        e->shown = e->link = nullptr;
    }
    void SetData(TreeEntry *entry, TCustomQozData *shown, TCustomQozData *link) override
    {
        if (Entry *e = E(entry)) {
            e->shown = shown;
            e->link = link;
        }
    }
    TCustomQozData *Shown(TreeEntry *entry) const override
    {
        return entry ? E(entry)->shown : nullptr;
    }
    TreeEntry *Focused() const override { return T(focused); }
    void Invalidate(TreeEntry *) override {}
    void Clear() override
    {
        root.children.clear();
        all.clear();
    }
    // The nodes of the selected entries, in the order they were selected.
    std::vector<TCustomQozData *> selected;
    void Select(TreeEntry *entry) override { selected.push_back(Shown(entry)); }
};

class MemoryArchive : public FileArchive {
public:
    std::map<QString, QByteArray> entries;
    void AddEntry(const QString &name, const QByteArray &data) override { entries[name] = data; }
    QByteArray ExtractEntry(const QString &name) override
    {
        auto it = entries.find(name);
        if (it == entries.end())
            throw EQozFileError(QStringLiteral("Entry not found: ") + name);
        return it->second;
    }
};

// A phrase file with key indexes, version, loading flags and an optional archive.
class TestFile : public TCustomQozFile {
public:
    TestFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
             const QString &nDesc, const QString &nOwner, TQozDataType kind = dtFile)
        : TCustomQozFile(kind, pMain, pFile, pData, nDesc, nOwner)
    {
    }
    ~TestFile() override { Clear(); }

    int fileType = 0;
    bool loading = false;
    bool clearing = false;
    bool readOnly = false;
    bool privateFolders = false;
    bool blockWrite = false;
    bool modified = false;
    int curLevel = 1;
    int sqlVersion = 0;
    int execLevel = -1;
    qint64 version = 18000000;
    int fNextID = 1;
    QMap<int, TCustomQozData *> IDs;
    QMap<QString, TCustomQozData *> UIDs;
    QString fileGUID = QStringLiteral("F1LEGUID");
    QString exportGUID = QStringLiteral("EXPORTGD");
    QString importGUID;
    std::vector<std::pair<int, TCustomQozData *>> importIDs;
    MemoryArchive *archive = nullptr;
    QStringList variables;
    QString location = QStringLiteral("/home/anna/phrases.qzp");

    int FileType() const override { return fileType; }
    // A database file of the in-memory tests counts as connected without rows.
    bool SQLConnected() const override { return fileType == 4; }
    bool LoadingFromFile() const override { return loading; }
    bool IsFileClearing() const override { return clearing || IsClearing(); }
    int CurPhraseLevel() const override { return curLevel; }
    bool PrivateFoldersActive() const override { return privateFolders; }
    int SQLDBVersion() const override { return sqlVersion; }
    qint64 FileVersion() const override { return version; }
    void SetFileVersion(qint64 v) override { version = v; }
    int ExecLevelID() const override { return execLevel; }
    void SetExecLevelID(int v) override { execLevel = v; }
    int NewID(TCustomQozData *) override { return fileType == 4 ? 0 : fNextID; }
    QString NewUUID(TCustomQozData *) override
    {
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    void RegisterID(int id, TCustomQozData *node) override
    {
        IDs[id] = node;
        if (fNextID <= id)
            fNextID = id + 1;
    }
    void UnregisterID(int id, TCustomQozData *node) override
    {
        if (IDs.value(id) == node)
            IDs.remove(id);
    }
    void RegisterUID(const QString &uuid, TCustomQozData *node) override
    {
        if (!uuid.isEmpty())
            UIDs[uuid] = node;
    }
    void UnregisterUID(const QString &uuid, TCustomQozData *node) override
    {
        if (UIDs.value(uuid) == node)
            UIDs.remove(uuid);
    }
    TCustomQozData *GetDataByID(const QString &key) override
    {
        if (key.size() == 36)
            return UIDs.value(key);
        bool ok = false;
        const int id = key.toInt(&ok);
        return ok ? IDs.value(id) : nullptr;
    }
    void AddImportID(int id, TCustomQozData *node) override { importIDs.push_back({id, node}); }
    void ClearImportIDs() override { importIDs.clear(); }
    void AddImportUID(const QString &, TCustomQozData *) override {}
    void SetImportGUID(const QString &g) override { importGUID = g; }
    QString GetFileGUID() override { return fileGUID; }
    QString GetExportGUID() override { return exportGUID; }
    int GetFileIndex() const override { return 0; }
    bool GetReadOnly(bool) const override { return readOnly; }
    bool GetBlockWrite() const override { return blockWrite; }
    void SetBlockWrite(bool v) override { blockWrite = v; }
    bool GetContentVisible() const override { return true; }
    void SetModified(bool v) override
    {
        if (v && (loading || readOnly))
            return;
        modified = v;
    }
    FileArchive *Archive() override { return archive; }
    bool HasVariable(const QString &name) const override { return variables.contains(name); }
    QString CurrentLocation() const override { return location; }
    void ProcTrashFolder(bool) override
    {
        TCustomQozFolder *trash = GetTrashFolder();
        if (!trash) {
            trash = static_cast<TCustomQozFolder *>(
                InsertNewInternal(LastChild(), dtFolder, QStringLiteral("Trash"), QString(), false));
            trash->SetTag(TrashFolderTag);
        }
    }
};

// Special files (kind 7) of one special-file kind are made from now on.
inline void RegisterSpecialFileKind(int exType)
{
    RegisterNodeKind(dtExtendedFile, [exType](TCustomQozData *m, TCustomQozData *f,
                                              TCustomQozData *p, const QString &d,
                                              const QString &o) {
        struct Special : TestFile {
            Special(TCustomQozData *m, TCustomQozData *f, TCustomQozData *p, const QString &d,
                    const QString &o, int t)
                : TestFile(m, f, p, d, o, dtExtendedFile), type(t)
            {
            }
            int type;
            int ExType() const override { return type; }
        };
        return std::unique_ptr<TCustomQozData>(std::make_unique<Special>(m, f, p, d, o, exType));
    });
}

class TestDynamicFolder : public TDynamicFolder {
public:
    TestDynamicFolder(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                      const QString &nDesc, const QString &nOwner)
        : TDynamicFolder(dtDynamicFolder, pMain, pFile, pData, nDesc, nOwner)
    {
    }
    bool updating = false;
    bool Updating() const override { return updating; }
    bool CacheDynData() const override { return true; }
};

// The main file: holds the files, registers triggers through the recording
// monitor, keeps the tag and link lists and records its events.
class TestMainFile : public TQozMainFile {
public:
    explicit TestMainFile(bool singleTree = true)
        : TQozMainFile(dtMainFile, nullptr, nullptr, nullptr, QString(), QString()),
          fSingle(singleTree)
    {
    }
    ~TestMainFile() override
    {
        std::vector<TCustomQozData *> files;
        for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
            files.push_back(c);
        Clear();
        for (TCustomQozData *f : files)
            delete f;
    }

    // A removed level: the file's current level becomes 1.
    void DropFileLevel(TCustomQozFile *file, int level) override
    {
        droppedLevels.push_back(level);
        if (auto *f = dynamic_cast<TestFile *>(file))
            f->curLevel = 1;
    }
    std::vector<int> droppedLevels;

    MemoryTree phraseTree, dirTree;
    bool fSingle;
    QString user = QStringLiteral("anna"), domain = QStringLiteral("corp"), groups;
    int updates = 0;
    std::multimap<QString, TQozPhrase *> tagIndex;
    std::vector<TCustomQozData *> links;
    std::vector<TCustomQozFolder *> templates, toolbars;
    std::vector<TCustomQozData *> templateEvents, updatedEvents, deletedEvents;
    QStringList log;
    QString newerVersionShown;
    TXMLConfigFile *desktop = nullptr;
    bool toolbarsVisible = true;
    std::vector<TMenuLevel> levels;
    int desktopOptimized = 0;

    RecordingMonitor *Monitor() const
    {
        return static_cast<RecordingMonitor *>(Services().triggers);
    }

    int FileType() const override { return 0; }
    bool LoadingFromFile() const override { return false; }
    bool IsFileClearing() const override { return IsClearing(); }
    int CurPhraseLevel() const override { return 1; }
    bool PrivateFoldersActive() const override { return false; }
    int SQLDBVersion() const override { return 0; }
    qint64 FileVersion() const override { return fVersion; }
    void SetFileVersion(qint64 v) override { fVersion = v; }
    int ExecLevelID() const override { return -1; }
    void SetExecLevelID(int) override {}
    int NewID(TCustomQozData *) override { return 0; }
    QString NewUUID(TCustomQozData *) override { return {}; }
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
    void SetModified(bool) override {}
    FileArchive *Archive() override { return nullptr; }
    void ProcTrashFolder(bool) override {}

    TreeAdapter *ParentPhraseTree() override { return &phraseTree; }
    TreeAdapter *ParentDirTree() override { return fSingle ? &phraseTree : &dirTree; }
    QString GetUserName() const override { return user; }
    QString GetWorkDomain() const override { return domain; }
    QString GetUserGroups() const override { return groups; }
    bool Updating() const override { return updates > 0; }
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }

    bool RegisterAutotext(const QString &text, TQozData *node) override
    {
        bool any = false;
        QStringList seen;
        for (const QString &part : text.split(u'|', Qt::SkipEmptyParts)) {
            if (seen.contains(part))
                continue;
            seen << part;
            TriggerSettings t;
            t.AType = 7;
            t.AValue = part;
            node->ATextToTrigger(t);
            Monitor()->Register(node, t);
            any = true;
        }
        return any;
    }
    void UnRegisterAutotext(const QString &, TQozData *node) override
    {
        Monitor()->DeleteEvents(node, TriggerKind(7), -1);
    }
    bool RegisterRegExp(const QString &text, TQozData *node) override
    {
        if (!node || text.isEmpty())
            return false;
        TriggerSettings t;
        t.AType = 9;
        t.AValue = text;
        Monitor()->Register(node, t);
        return true;
    }
    void UnRegisterRegExp(const QString &text, TQozData *node) override
    {
        if (node && !text.isEmpty())
            Monitor()->DeleteEvents(node, TriggerKind(9), -1);
    }
    bool RegisterHotkey(quint16 key, TQozData *node) override
    {
        if (!node || key == 0)
            return false;
        node->TriggersActivated = node->IsActive(true);
        TriggerSettings t;
        t.AType = 10;
        t.Key = key;
        t.Active = node->TriggersActivated;
        Monitor()->Register(node, t);
        return true;
    }
    void UnRegisterHotkey(quint16 key, TQozData *node) override
    {
        if (node && key != 0)
            Monitor()->DeleteEvents(node, TriggerKind(10), -1);
    }
    void RegisterTag(const QString &tag, TQozPhrase *node) override
    {
        tagIndex.insert({tag.toLower(), node});
    }
    void UnRegisterTag(const QString &tag, TQozPhrase *node) override
    {
        auto range = tagIndex.equal_range(tag.toLower());
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == node) {
                tagIndex.erase(it);
                return;
            }
    }
    void RegisterTagData(TQozPhrase *node) override
    {
        UnRegisterTagData(node);
        for (const QString &t : node->Tags())
            RegisterTag(t, node);
    }
    void UnRegisterTagData(TQozPhrase *node) override
    {
        std::erase_if(tagIndex, [&](const auto &p) { return p.second == node; });
    }
    TCustomQozData *FindIn(TCustomQozFolder *f, const QString &path)
    {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            if (!c->IsLink() && c->GetUniqueDataPath() == path)
                return c;
            if (auto *sub = c->AsFolder())
                if (TCustomQozData *r = FindIn(sub, path))
                    return r;
        }
        return nullptr;
    }
    TCustomQozData *FindDataByPath(const QString &path, bool activeOnly) override
    {
        TCustomQozData *d = FindIn(this, path);
        return d && activeOnly && d->IsInTrash() ? nullptr : d;
    }
    void RegisterLinkQuery(TCustomQozData *node) override
    {
        if (std::find(links.begin(), links.end(), node) == links.end())
            links.push_back(node);
    }
    void UnRegisterLinkQuery(TCustomQozData *node) override { std::erase(links, node); }
    void NodeFreed(TCustomQozData *node) override
    {
        if (std::find(links.begin(), links.end(), node) != links.end()) {
            std::erase(links, node);
            return;
        }
        for (TCustomQozData *l : links)
            if (l->CachedLinkData() == node)
                l->FreeLink();
        std::erase(templates, node);
        std::erase(toolbars, node);
    }
    void AddTemplateFolder(TCustomQozFolder *f) override
    {
        if (std::find(templates.begin(), templates.end(), f) == templates.end())
            templates.push_back(f);
    }
    void DeleteTemplateFolder(TCustomQozFolder *f) override { std::erase(templates, f); }
    void AddToolbar(TCustomQozFolder *f) override
    {
        if (std::find(toolbars.begin(), toolbars.end(), f) == toolbars.end())
            toolbars.push_back(f);
    }
    void DeleteToolbar(TCustomQozFolder *f) override { std::erase(toolbars, f); }
    TCustomQozFile *SpecialFile(const QString &) override { return nullptr; }
    bool ToolbarsVisible() const override { return toolbarsVisible; }
    TXMLConfigFile *DesktopConfig() override { return desktop; }
    void OptimizeDesktopConfig() override { ++desktopOptimized; }
    std::vector<TMenuLevel> MenuLevels() const override { return levels; }
    void OnDeleteNode(TCustomQozData *n) override { deletedEvents.push_back(n); }
    void OnTemplatesChanged(TCustomQozData *n) override { templateEvents.push_back(n); }
    void OnDataUpdated(TCustomQozData *n) override { updatedEvents.push_back(n); }
    bool HasDataUpdatedHandler() const override { return true; }
    void OnLog(const QString &text, int) override { log << text; }
    bool HasLogHandler() const override { return true; }
    void ShowNewerVersionMessage(const QString &v) override { newerVersionShown = v; }

private:
    qint64 fVersion = 18000000;
};

// A main file with one phrase file, all services installed, and a private
// temporary folder for attached files.
class TreeFixture {
public:
    TreeFixture(bool singleTree = true) : savedServices(Services()), savedFlags(Flags())
    {
        DataModelServices &s = Services();
        s = DataModelServices();
        s.language = &language;
        s.triggers = &monitor;
        s.macros = &macros;
        s.richText = &richText;
        s.exports = &exports;
        s.signIn = &signIn;
        s.settings.CharsBefore = QStringLiteral(" \r\t");
        s.settings.CharsAfter = QStringLiteral(" .,\r\t");
        s.settings.GlobalTimingInterval = 250;
        s.settings.UseClbFrom = 100;
        s.tempFolder = temp.path() + QStringLiteral("/BrevantixTemp/");
        Flags() = DataModelFlags();
        RegisterNodeKind(dtFile, [](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p,
                                    const QString &d, const QString &o) {
            return std::make_unique<TestFile>(m, f, p, d, o);
        });
        RegisterNodeKind(dtDynamicFolder, [](TCustomQozData *m, TCustomQozData *f,
                                             TCustomQozData *p, const QString &d,
                                             const QString &o) {
            return std::make_unique<TestDynamicFolder>(m, f, p, d, o);
        });
        main = std::make_unique<TestMainFile>(singleTree);
        main->AfterConstruction();
        file = static_cast<TestFile *>(main->Add(dtFile, QStringLiteral("Phrases"), QString(), false));
    }
    ~TreeFixture()
    {
        main.reset();
        Services() = savedServices;
        Flags() = savedFlags;
    }

    DataModelServices savedServices;
    DataModelFlags savedFlags;

    TQozFolder *Folder(TCustomQozFolder *parent, const QString &desc)
    {
        return static_cast<TQozFolder *>(
            parent->InsertNew(parent->LastChild(), dtFolder, desc, QString(), true));
    }
    TQozPhrase *Phrase(TCustomQozFolder *parent, const QString &desc,
                       const QString &text = QString())
    {
        auto *p = static_cast<TQozPhrase *>(
            parent->InsertNew(parent->LastChild(), dtPhrase, desc, QString(), true));
        if (p && !text.isEmpty())
            p->SetDataStream(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
    TCustomQozFolder *Trash()
    {
        file->ProcTrashFolder(false);
        return file->GetTrashFolder();
    }

    QTemporaryDir temp;
    TestLanguage language;
    RecordingMonitor monitor;
    LiteralMacros macros;
    IdentityRichText richText;
    IdentityExport exports;
    SignIn signIn;
    std::unique_ptr<TestMainFile> main;
    TestFile *file = nullptr;
};

} // namespace bvx::test
