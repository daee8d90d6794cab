// The bodies of the phrase tree's test doubles (test_doubles.h).

#include "phrasedata/test_doubles.h"

// gtest looks for PrintTo in the namespace of the printed type. QString is a global type, so this
// has to stand outside bvx::test, or failures would not show the text in this form.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace bvx::test
{

// Makes a text that shows its id, such as "text42" for 42, so tests can tell which string was
// asked for. Id 1013 needs a real pattern because a value is put in place of its %1.
QString TestLanguage::TranslateStr(int id) const
{
    if (id == 1013)
        return QStringLiteral("Path: %1");
    return QStringLiteral("text%1").arg(id);
}

// --- RecordingMonitor

void RecordingMonitor::BeginUpdate()
{
    ++updateDepth;
}

void RecordingMonitor::EndUpdate()
{
    --updateDepth;
}

// Stores a copy of the settings and returns a new id; ids rise and are not used again after a
// delete. A SimpleMode of 0 or more is turned into a left and right character mode: 3 gives 1 and
// 2, and values above 4 use the last pair. A negative SimpleMode leaves both modes as given.
TriggerId RecordingMonitor::Register(TCustomQozData *node, const TriggerSettings &s)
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

// Stores the settings as they come, without the SimpleMode step of Register. An unknown id changes
// nothing.
void RecordingMonitor::Update(TriggerId id, const TriggerSettings &s)
{
    for (Item &i : items)
        if (i.id == id)
            i.s = s;
}

// A mask of 0 means no filter, so it accepts each type; otherwise the bit of the type must be set.
bool RecordingMonitor::InKinds(int type, TriggerKinds kinds)
{
    return kinds == 0 || (kinds & TriggerKind(type)) != 0;
}

// Removes the node's triggers that match both filters. A negative level stands for all levels, so
// TriggerKind(7) with -1 takes away the node's autotexts on each level.
void RecordingMonitor::DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level)
{
    std::erase_if(items, [&](const Item &i) {
        return i.node == node && InKinds(i.s.AType, kinds) && (level < 0 || i.s.Level == level);
    });
}

// Sorts the result into groups: other triggers first, then autotexts (type 7), then regular
// expressions (type 9). Within a group the order of registration stays. Triggers registered as 9,
// 7, 10 come back as 10, 7, 9.
std::vector<TriggerEntry> RecordingMonitor::EventsForData(TCustomQozData *node, int level) const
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

// The result says whether the node has a trigger of this type, not whether its state changed.
bool RecordingMonitor::ActivateTriggers(TCustomQozData *node, int kind, bool on)
{
    bool any = false;
    for (Item &i : items)
        if (i.node == node && i.s.AType == kind) {
            i.s.Active = on;
            any = true;
        }
    return any;
}

// A node has at most one defaults entry, type 8, so an existing one is overwritten in place and
// keeps its id. The type is set again afterwards, since the given settings may carry another one.
void RecordingMonitor::AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs)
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

// A null defs is allowed and turns the call into a plain question whether defaults exist.
bool RecordingMonitor::GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const
{
    for (const Item &i : items)
        if (i.node == node && i.s.AType == 8) {
            if (defs)
                *defs = i.s;
            return true;
        }
    return false;
}

bool RecordingMonitor::CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to)
{
    bool any = false;
    // Register appends to items, which may move the vector's storage, so the loop has to run over
    // a copy. Without it the loop would also meet its own new entries when both nodes are the
    // same.
    const auto copy = items;
    // The defaults entry, type 8, stays behind; a node with nothing else gives false.
    for (const Item &i : copy)
        if (i.node == from && i.s.AType != 8) {
            Register(to, i.s);
            any = true;
        }
    return any;
}

// Levels below 2 count as present for each node, even one without triggers. From 2 upwards a
// trigger on exactly that level is needed.
bool RecordingMonitor::HasLevelForData(TCustomQozData *node, int level) const
{
    if (level < 2)
        return true;
    return std::any_of(items.begin(), items.end(),
                       [&](const Item &i) { return i.node == node && i.s.Level == level; });
}

bool RecordingMonitor::HasAutotextForData(TCustomQozData *node, int level) const
{
    return std::any_of(items.begin(), items.end(), [&](const Item &i) {
        return i.node == node && i.s.AType == 7 && i.s.Level == level;
    });
}

// Gives node an autotext made from the defaults of defsNode, which may be another node. This
// happens just when those defaults use right character mode 12; otherwise nothing is registered
// and the result is false.
bool RecordingMonitor::UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                                           const QString &value)
{
    TriggerSettings defs;
    if (!GetDefaultsForData(defsNode, &defs) || defs.RightAutoCharsMode != 12)
        return false;
    // The copied settings still carry type 8 and would count as defaults of the node, so the type
    // becomes 7 before they are registered.
    defs.AType = 7;
    defs.AValue = value;
    Register(node, defs);
    return true;
}

// Reads the fields type, value, key, level and right mode, split at the bar. "7|abc|0|2|1" gives
// an autotext "abc" on level 2 with right mode 1. A type that is no number or lies outside 1 to 11
// becomes 1, and an absent right mode becomes 2. The value must not hold a bar, as that would
// shift the fields after it.
void RecordingMonitor::LoadTriggersFromString(const QString &text, TCustomQozData *node,
                                              bool active)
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

// Writes one text line per trigger. For a level of 0 or more, triggers on levels up to 1 are
// written too: asking for 3 gives levels 0, 1 and 3 but not 2. A negative level writes them all.
QByteArray RecordingMonitor::TriggerStream(TCustomQozData *node, int level) const
{
    QStringList lines;
    for (const Item &i : items)
        if (i.node == node && (level < 0 || i.s.Level == level || i.s.Level <= 1))
            lines << TriggerText(i.s);
    return lines.join(u'\n').toUtf8();
}

// Reads back what TriggerStream wrote and adds to the triggers the node already has. The active
// state is not part of the text, so the caller supplies it. An empty stream registers nothing.
void RecordingMonitor::LoadTriggersFromStream(const QByteArray &stream, TCustomQozData *node,
                                              bool active, TCustomQozData *)
{
    for (const QString &line : QString::fromUtf8(stream).split(u'\n', Qt::SkipEmptyParts))
        LoadTriggersFromString(line, node, active);
}

// The order of the fields has to match LoadTriggersFromString, which finds them by position.
QString RecordingMonitor::TriggerText(const TriggerSettings &s) const
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(s.AType)
        .arg(s.AValue)
        .arg(s.Key)
        .arg(s.Level)
        .arg(s.RightAutoCharsMode);
}

// Gives new settings to the autotexts whose node the callback accepts. Value and level are saved
// first and put back, because they belong to the single autotext; id and node are not touched.
void RecordingMonitor::AssignEnumAutotextTriggers(
    const TriggerSettings &defs, TCustomQozData *, bool,
    const std::function<bool(TCustomQozData *)> &accept)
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

// Type 0 means any type. The items are copies, so a test can keep them while the monitor changes.
std::vector<RecordingMonitor::Item> RecordingMonitor::Of(const TCustomQozData *node, int type) const
{
    std::vector<Item> out;
    for (const Item &i : items)
        if (i.node == node && (type == 0 || i.s.AType == type))
            out.push_back(i);
    return out;
}

// --- LiteralMacros

void LiteralMacros::EscapeMacroText(QString &s) const
{
    QString out;
    // Copies the text into out and adds the escapes there, so added backslashes are not scanned
    // again. "{#" and "}" get three backslashes, "(*" and "*)" get one. The extra step of i skips
    // the second character of a pair. A "{" without "#" is copied as it is.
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

// Takes the two known options with their values out of a macro body and joins the remaining words
// with single blanks. "rec -variablename v" gives the variable name "v" and the rest "rec". An
// option in last place has no value and stays in the rest. An output whose option does not occur
// keeps what the caller had in it.
void LiteralMacros::SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                                   QString &rest) const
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

bool LiteralMacros::IsMacroPreviewMode() const
{
    return preview;
}

QString LiteralMacros::NormaliseMailAddress(const QString &s) const
{
    // The word "at" must stand alone, so "data" is not touched, but blanks and brackets round it
    // are swallowed. "More at home" thus becomes "More@home"; telling addresses from plain words
    // is left to the caller.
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

// --- IdentityRichText, IdentityExport, SignIn

QByteArray IdentityRichText::LiteralRichText(const QByteArray &rich, bool) const
{
    return rich;
}

QByteArray IdentityRichText::RTFToRVF(const QByteArray &rtf, TCustomQozData *) const
{
    return rtf;
}

// Swaps the file's identifier for the export identifier in the plain text alone; the rich text is
// left as it is.
void IdentityRichText::RewriteReferences(QString &plain, QByteArray &, const QString &fileGUID,
                                         bool, const QString &exportGUID) const
{
    plain.replace(fileGUID, exportGUID);
}

// Reports that nothing was replaced and does not call the callback, so the caller's handling of
// plain text is what gets tested.
bool IdentityRichText::ReplacePhraseTexts(TQozPhrase *,
                                          const std::function<bool(QString &)> &) const
{
    return false;
}

QString IdentityExport::ConvertMacrosToTextExpander(const QString &s) const
{
    return s;
}

// The sign-in answers come straight from fields, so a test can change the identity between two
// calls.
bool SignIn::IsAuthorized() const
{
    return authorized;
}

QString SignIn::UserName() const
{
    return user;
}

QString SignIn::UserDomain() const
{
    return domain;
}

QString SignIn::UserGroups() const
{
    return groups;
}

QString SignIn::OperatingSystemUserName() const
{
    return osUser;
}

// --- MemoryTree

MemoryTree::Entry *MemoryTree::Make(TCustomQozData *shown, TCustomQozData *link)
{
    // The list "all" owns the entries, while parents and children refer to them by plain pointers.
    // It holds unique_ptr, so an entry keeps its address when the list grows.
    all.push_back(std::make_unique<Entry>());
    all.back()->shown = shown;
    all.back()->link = link;
    return all.back().get();
}

// Takes the entry out of its parent's list but leaves its own children attached, so a subtree
// moves as one piece. An entry without a parent is accepted.
void MemoryTree::Unhook(Entry *e)
{
    if (e->parent)
        std::erase(e->parent->children, e);
    e->parent = nullptr;
}

// Limits the index to the range from 0 to the number of children, so one that is too large
// appends. The entry must already be unhooked, or two child lists would hold it.
void MemoryTree::Place(Entry *e, Entry *parent, qsizetype index)
{
    e->parent = parent;
    index = std::clamp<qsizetype>(index, 0, qsizetype(parent->children.size()));
    parent->children.insert(parent->children.begin() + index, e);
}

// The entry must have a parent, which the callers check first.
qsizetype MemoryTree::IndexOf(Entry *e) const
{
    const auto &c = e->parent->children;
    return std::find(c.begin(), c.end(), e) - c.begin();
}

TreeEntry *MemoryTree::Root()
{
    return T(&root);
}

// Without a usable previous entry, which is null or has no parent, the new one goes to the end of
// the top level.
TreeEntry *MemoryTree::InsertAfter(TreeEntry *prev, TCustomQozData *shown, TCustomQozData *link)
{
    Entry *e = Make(shown, link);
    Entry *p = E(prev);
    if (p && p->parent)
        Place(e, p->parent, IndexOf(p) + 1);
    else
        Place(e, &root, qsizetype(root.children.size()));
    return T(e);
}

TreeEntry *MemoryTree::AddLastChild(TreeEntry *parent, TCustomQozData *shown, TCustomQozData *link)
{
    Entry *e = Make(shown, link);
    Entry *p = parent ? E(parent) : &root;
    Place(e, p, qsizetype(p->children.size()));
    return T(e);
}

// The fallback is the same as in InsertAfter: without a usable next entry the new one is appended
// to the top level, not put at its start.
TreeEntry *MemoryTree::InsertBefore(TreeEntry *next, TCustomQozData *shown, TCustomQozData *link)
{
    Entry *e = Make(shown, link);
    Entry *n = E(next);
    if (n && n->parent)
        Place(e, n->parent, IndexOf(n));
    else
        Place(e, &root, qsizetype(root.children.size()));
    return T(e);
}

// Moving an entry next to itself is refused, because Unhook would clear the very parent that is
// needed next.
void MemoryTree::MoveAfter(TreeEntry *entry, TreeEntry *prev)
{
    Entry *e = E(entry), *p = E(prev);
    if (!e || !p || !p->parent || e == p)
        return;
    // Unhooking must come before IndexOf, as it shifts the siblings. Moving A after C in A, B, C
    // first leaves B, C; C is then at 1 and A goes to 2.
    Unhook(e);
    Place(e, p->parent, IndexOf(p) + 1);
}

void MemoryTree::MoveBefore(TreeEntry *entry, TreeEntry *next)
{
    Entry *e = E(entry), *n = E(next);
    if (!e || !n || !n->parent || e == n)
        return;
    // The index is again taken after unhooking: moving A before C in A, B, C finds C at 1 and
    // gives B, A, C.
    Unhook(e);
    Place(e, n->parent, IndexOf(n));
}

// A null parent means the top level. An entry that is already a child of this parent just moves to
// the end.
void MemoryTree::MoveLastChild(TreeEntry *entry, TreeEntry *parent)
{
    Entry *e = E(entry);
    if (!e)
        return;
    Entry *p = parent ? E(parent) : &root;
    Unhook(e);
    Place(e, p, qsizetype(p->children.size()));
}

void MemoryTree::MoveFirstChild(TreeEntry *entry, TreeEntry *parent)
{
    Entry *e = E(entry);
    if (!e)
        return;
    Unhook(e);
    Place(e, parent ? E(parent) : &root, 0);
}

// Deletes the children first, over a copy of the list, because each of these calls removes an
// entry from the original list. A null entry and the root are ignored.
void MemoryTree::Delete(TreeEntry *entry)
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
    // The entry may still be held by a node, so its data pointers are cleared and Shown gives null
    // for it.
    e->shown = e->link = nullptr;
}

void MemoryTree::SetData(TreeEntry *entry, TCustomQozData *shown, TCustomQozData *link)
{
    if (Entry *e = E(entry)) {
        e->shown = shown;
        e->link = link;
    }
}

TCustomQozData *MemoryTree::Shown(TreeEntry *entry) const
{
    return entry ? E(entry)->shown : nullptr;
}

TreeEntry *MemoryTree::Focused() const
{
    return T(focused);
}

void MemoryTree::Invalidate(TreeEntry *) {}

// Here the entries are really freed, so pointers to them that nodes still hold become invalid. The
// root's child list is emptied first, as it refers to them.
void MemoryTree::Clear()
{
    root.children.clear();
    all.clear();
}

// Notes the node shown at this moment, so a test can check the order of selections later. A null
// entry is noted as a null node.
void MemoryTree::Select(TreeEntry *entry)
{
    selected.push_back(Shown(entry));
}

// --- MemoryArchive

void MemoryArchive::AddEntry(const QString &name, const QByteArray &data)
{
    // A second entry of the same name replaces the first.
    entries[name] = data;
}

QByteArray MemoryArchive::ExtractEntry(const QString &name)
{
    // find is used instead of the index operator, which would add an empty entry for an unknown
    // name rather than report it.
    auto it = entries.find(name);
    if (it == entries.end())
        throw EQozFileError(QStringLiteral("Entry not found: ") + name);
    return it->second;
}

// --- TestFile

TestFile::TestFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                   const QString &nDesc, const QString &nOwner, TQozDataType kind)
    : TCustomQozFile(kind, pMain, pFile, pData, nDesc, nOwner)
{
}

TestFile::~TestFile()
{
    // Clears the children while the TestFile part is still alive. In a base destructor, virtual
    // calls such as UnregisterID would no longer reach this class and its ID tables would be gone.
    Clear();
}

int TestFile::FileType() const
{
    return fileType;
}

bool TestFile::SQLConnected() const
{
    // File type 4 is the database case; NewID treats it separately as well.
    return fileType == 4;
}

bool TestFile::LoadingFromFile() const
{
    return loading;
}

bool TestFile::IsFileClearing() const
{
    // True when a test has set the flag or when the file is really being cleared.
    return clearing || IsClearing();
}

int TestFile::CurPhraseLevel() const
{
    return curLevel;
}

bool TestFile::PrivateFoldersActive() const
{
    return privateFolders;
}

int TestFile::SQLDBVersion() const
{
    return sqlVersion;
}

qint64 TestFile::FileVersion() const
{
    return version;
}

void TestFile::SetFileVersion(qint64 v)
{
    version = v;
}

int TestFile::ExecLevelID() const
{
    return execLevel;
}

void TestFile::SetExecLevelID(int v)
{
    execLevel = v;
}

// Gives the next free ID but does not use it up; that happens in RegisterID. Two calls with no
// registration between them return the same number. A database file gets 0.
int TestFile::NewID(TCustomQozData *)
{
    return fileType == 4 ? 0 : fNextID;
}

QString TestFile::NewUUID(TCustomQozData *)
{
    // Without braces the text is 36 characters long, the length by which GetDataByID recognises a
    // UUID.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Keeps the next free ID above each registered one: registering 9 while 5 is next makes it 10, and
// registering 3 leaves it at 5.
void TestFile::RegisterID(int id, TCustomQozData *node)
{
    IDs[id] = node;
    if (fNextID <= id)
        fNextID = id + 1;
}

// Removes the ID just when it still belongs to this node, so a node that has taken over the ID
// keeps its entry.
void TestFile::UnregisterID(int id, TCustomQozData *node)
{
    if (IDs.value(id) == node)
        IDs.remove(id);
}

// Nodes without a UUID are left out, or they would all share the empty key and overwrite one
// another.
void TestFile::RegisterUID(const QString &uuid, TCustomQozData *node)
{
    if (!uuid.isEmpty())
        UIDs[uuid] = node;
}

void TestFile::UnregisterUID(const QString &uuid, TCustomQozData *node)
{
    if (UIDs.value(uuid) == node)
        UIDs.remove(uuid);
}

// A key of 36 characters is looked up as a UUID, anything else as a number. Text that is no number
// and IDs that are not registered both give null.
TCustomQozData *TestFile::GetDataByID(const QString &key)
{
    if (key.size() == 36)
        return UIDs.value(key);
    bool ok = false;
    const int id = key.toInt(&ok);
    return ok ? IDs.value(id) : nullptr;
}

// Keeps each pair in the order of the calls, duplicates included.
void TestFile::AddImportID(int id, TCustomQozData *node)
{
    importIDs.push_back({id, node});
}

void TestFile::ClearImportIDs()
{
    importIDs.clear();
}

void TestFile::AddImportUID(const QString &, TCustomQozData *) {}

void TestFile::SetImportGUID(const QString &g)
{
    importGUID = g;
}

QString TestFile::GetFileGUID()
{
    return fileGUID;
}

QString TestFile::GetExportGUID()
{
    return exportGUID;
}

int TestFile::GetFileIndex() const
{
    return 0;
}

bool TestFile::GetReadOnly(bool) const
{
    return readOnly;
}

bool TestFile::GetBlockWrite() const
{
    return blockWrite;
}

void TestFile::SetBlockWrite(bool v)
{
    blockWrite = v;
}

bool TestFile::GetContentVisible() const
{
    return true;
}

void TestFile::SetModified(bool v)
{
    // Setting the flag is ignored while loading or on a read-only file, whereas clearing it works
    // at any time.
    if (v && (loading || readOnly))
        return;
    modified = v;
}

FileArchive *TestFile::Archive()
{
    return archive;
}

bool TestFile::HasVariable(const QString &name) const
{
    return variables.contains(name);
}

QString TestFile::CurrentLocation() const
{
    return location;
}

// Creates and tags the trash folder at the end of the file on first use. A trash folder that
// exists is left alone, so repeated calls do no harm.
void TestFile::ProcTrashFolder(bool)
{
    TCustomQozFolder *trash = GetTrashFolder();
    if (!trash) {
        trash = static_cast<TCustomQozFolder *>(
            InsertNewInternal(LastChild(), dtFolder, QStringLiteral("Trash"), QString(), false));
        trash->SetTag(TrashFolderTag);
    }
}

namespace
{

// A special file of one special-file kind.
struct SpecialTestFile : TestFile {
    // The node type is dtExtendedFile for each special file; what tells them apart is the number
    // returned by ExType.
    SpecialTestFile(TCustomQozData *m, TCustomQozData *f, TCustomQozData *p, const QString &d,
                    const QString &o, int t)
        : TestFile(m, f, p, d, o, dtExtendedFile), type(t)
    {
    }
    int type;
    int ExType() const override { return type; }
};

} // namespace

void RegisterSpecialFileKind(int exType)
{
    // The factory outlives this call, so it captures the number by value.
    RegisterNodeKind(dtExtendedFile,
                     [exType](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p,
                              const QString &d, const QString &o) {
                         return std::unique_ptr<TCustomQozData>(
                             std::make_unique<SpecialTestFile>(m, f, p, d, o, exType));
                     });
}

// --- TestDynamicFolder

TestDynamicFolder::TestDynamicFolder(TCustomQozData *pMain, TCustomQozData *pFile,
                                     TCustomQozData *pData, const QString &nDesc,
                                     const QString &nOwner)
    : TDynamicFolder(dtDynamicFolder, pMain, pFile, pData, nDesc, nOwner)
{
}

bool TestDynamicFolder::Updating() const
{
    return updating;
}

bool TestDynamicFolder::CacheDynData() const
{
    return true;
}

// --- TestMainFile

TestMainFile::TestMainFile(bool singleTree)
    : TQozMainFile(dtMainFile, nullptr, nullptr, nullptr, QString(), QString()), fSingle(singleTree)
{
}

TestMainFile::~TestMainFile()
{
    // The files are noted before Clear, since they can no longer be reached through the main file
    // once it is empty. They are deleted afterwards, when they have left it.
    std::vector<TCustomQozData *> files;
    for (TCustomQozData *c = FirstChild(); c; c = c->NextData())
        files.push_back(c);
    Clear();
    for (TCustomQozData *f : files)
        delete f;
}

// Notes the level that was dropped and puts a TestFile back to level 1. Another kind of file is
// just noted.
void TestMainFile::DropFileLevel(TCustomQozFile *file, int level)
{
    droppedLevels.push_back(level);
    if (auto *f = dynamic_cast<TestFile *>(file))
        f->curLevel = 1;
}

RecordingMonitor *TestMainFile::Monitor() const
{
    // The cast holds just while the trigger service is the fixture's RecordingMonitor; a test that
    // puts another service there must not use the functions built on this one.
    return static_cast<RecordingMonitor *>(Services().triggers);
}

int TestMainFile::FileType() const
{
    return 0;
}

bool TestMainFile::LoadingFromFile() const
{
    return false;
}

bool TestMainFile::IsFileClearing() const
{
    return IsClearing();
}

int TestMainFile::CurPhraseLevel() const
{
    return 1;
}

bool TestMainFile::PrivateFoldersActive() const
{
    return false;
}

int TestMainFile::SQLDBVersion() const
{
    return 0;
}

qint64 TestMainFile::FileVersion() const
{
    return fVersion;
}

void TestMainFile::SetFileVersion(qint64 v)
{
    fVersion = v;
}

int TestMainFile::ExecLevelID() const
{
    return -1;
}

void TestMainFile::SetExecLevelID(int) {}

// The main file has no ID tables of its own: new IDs are 0, registrations are dropped and lookups
// give null. The tables are in TestFile.
int TestMainFile::NewID(TCustomQozData *)
{
    return 0;
}

QString TestMainFile::NewUUID(TCustomQozData *)
{
    return {};
}

void TestMainFile::RegisterID(int, TCustomQozData *) {}

void TestMainFile::UnregisterID(int, TCustomQozData *) {}

void TestMainFile::RegisterUID(const QString &, TCustomQozData *) {}

void TestMainFile::UnregisterUID(const QString &, TCustomQozData *) {}

TCustomQozData *TestMainFile::GetDataByID(const QString &)
{
    return nullptr;
}

void TestMainFile::AddImportID(int, TCustomQozData *) {}

void TestMainFile::ClearImportIDs() {}

void TestMainFile::AddImportUID(const QString &, TCustomQozData *) {}

void TestMainFile::SetImportGUID(const QString &) {}

QString TestMainFile::GetFileGUID()
{
    return {};
}

QString TestMainFile::GetExportGUID()
{
    return {};
}

int TestMainFile::GetFileIndex() const
{
    // The value -1 tells the main file from a TestFile, which answers 0.
    return -1;
}

bool TestMainFile::GetReadOnly(bool) const
{
    return false;
}

bool TestMainFile::GetBlockWrite() const
{
    return false;
}

void TestMainFile::SetBlockWrite(bool) {}

bool TestMainFile::GetContentVisible() const
{
    return true;
}

void TestMainFile::SetModified(bool) {}

FileArchive *TestMainFile::Archive()
{
    return nullptr;
}

void TestMainFile::ProcTrashFolder(bool) {}

TreeAdapter *TestMainFile::ParentPhraseTree()
{
    return &phraseTree;
}

TreeAdapter *TestMainFile::ParentDirTree()
{
    // In single-tree mode folders and phrases share one tree, so both getters must return the same
    // object.
    return fSingle ? &phraseTree : &dirTree;
}

QString TestMainFile::GetUserName() const
{
    return user;
}

QString TestMainFile::GetWorkDomain() const
{
    return domain;
}

QString TestMainFile::GetUserGroups() const
{
    return groups;
}

bool TestMainFile::Updating() const
{
    // A counter and not a flag, so nested updates count as running until the outermost one ends.
    return updates > 0;
}

void TestMainFile::BeginUpdate()
{
    ++updates;
}

void TestMainFile::EndUpdate()
{
    --updates;
}

// Registers one autotext for each different part between the bars: "ab|cd|ab" makes two triggers.
// Parts are compared with case, so "ab" and "AB" are two. An empty text or one of bars alone
// registers nothing and gives false.
bool TestMainFile::RegisterAutotext(const QString &text, TQozData *node)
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

// Removes the node's autotexts on each level; the text passed in plays no part.
void TestMainFile::UnRegisterAutotext(const QString &, TQozData *node)
{
    Monitor()->DeleteEvents(node, TriggerKind(7), -1);
}

bool TestMainFile::RegisterRegExp(const QString &text, TQozData *node)
{
    if (!node || text.isEmpty())
        return false;
    TriggerSettings t;
    t.AType = 9;
    t.AValue = text;
    Monitor()->Register(node, t);
    return true;
}

void TestMainFile::UnRegisterRegExp(const QString &text, TQozData *node)
{
    // The text just has to be non-empty; the node's regular expressions are then all removed,
    // whichever text was given.
    if (node && !text.isEmpty())
        Monitor()->DeleteEvents(node, TriggerKind(9), -1);
}

bool TestMainFile::RegisterHotkey(quint16 key, TQozData *node)
{
    if (!node || key == 0)
        return false;
    // The node's own flag and the new trigger get the same state, so they agree from the start.
    // Key 0 means no hotkey and is refused above.
    node->TriggersActivated = node->IsActive(true);
    TriggerSettings t;
    t.AType = 10;
    t.Key = key;
    t.Active = node->TriggersActivated;
    Monitor()->Register(node, t);
    return true;
}

void TestMainFile::UnRegisterHotkey(quint16 key, TQozData *node)
{
    if (node && key != 0)
        Monitor()->DeleteEvents(node, TriggerKind(10), -1);
}

void TestMainFile::RegisterTag(const QString &tag, TQozPhrase *node)
{
    // The key is in lower case, so lookups ignore the case of a tag. One tag may lead to several
    // phrases.
    tagIndex.insert({tag.toLower(), node});
}

// Several phrases can share a tag, so the range is searched for this node and one entry is
// removed. The return right after erase matters, because the iterator is no longer valid.
void TestMainFile::UnRegisterTag(const QString &tag, TQozPhrase *node)
{
    auto range = tagIndex.equal_range(tag.toLower());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == node) {
            tagIndex.erase(it);
            return;
        }
}

void TestMainFile::RegisterTagData(TQozPhrase *node)
{
    // Old entries go first, so calling this again after a change of tags leaves neither stale nor
    // double ones.
    UnRegisterTagData(node);
    for (const QString &t : node->Tags())
        RegisterTag(t, node);
}

void TestMainFile::UnRegisterTagData(TQozPhrase *node)
{
    std::erase_if(tagIndex, [&](const auto &p) { return p.second == node; });
}

// Searches depth first, a folder before its content, and returns the first node whose path is
// exactly equal. Links are passed over as results.
TCustomQozData *TestMainFile::FindIn(TCustomQozFolder *f, const QString &path)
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

TCustomQozData *TestMainFile::FindDataByPath(const QString &path, bool activeOnly)
{
    TCustomQozData *d = FindIn(this, path);
    // With activeOnly a node found in the trash counts as not found. A null result passes through,
    // as d is tested first.
    return d && activeOnly && d->IsInTrash() ? nullptr : d;
}

// Keeps each link once, however often it registers.
void TestMainFile::RegisterLinkQuery(TCustomQozData *node)
{
    if (std::find(links.begin(), links.end(), node) == links.end())
        links.push_back(node);
}

void TestMainFile::UnRegisterLinkQuery(TCustomQozData *node)
{
    std::erase(links, node);
}

void TestMainFile::NodeFreed(TCustomQozData *node)
{
    // A freed link just leaves the list and needs nothing more. For another node, each link that
    // has it cached must let go of it, or it would keep a pointer to freed memory.
    if (std::find(links.begin(), links.end(), node) != links.end()) {
        std::erase(links, node);
        return;
    }
    for (TCustomQozData *l : links)
        if (l->CachedLinkData() == node)
            l->FreeLink();
    // The template and toolbar lists hold plain pointers too, so the node has to leave them as
    // well.
    std::erase(templates, node);
    std::erase(toolbars, node);
}

void TestMainFile::AddTemplateFolder(TCustomQozFolder *f)
{
    if (std::find(templates.begin(), templates.end(), f) == templates.end())
        templates.push_back(f);
}

void TestMainFile::DeleteTemplateFolder(TCustomQozFolder *f)
{
    std::erase(templates, f);
}

void TestMainFile::AddToolbar(TCustomQozFolder *f)
{
    if (std::find(toolbars.begin(), toolbars.end(), f) == toolbars.end())
        toolbars.push_back(f);
}

void TestMainFile::DeleteToolbar(TCustomQozFolder *f)
{
    std::erase(toolbars, f);
}

TCustomQozFile *TestMainFile::SpecialFile(const QString &)
{
    return nullptr;
}

bool TestMainFile::ToolbarsVisible() const
{
    return toolbarsVisible;
}

TXMLConfigFile *TestMainFile::DesktopConfig()
{
    return desktop;
}

void TestMainFile::OptimizeDesktopConfig()
{
    ++desktopOptimized;
}

std::vector<TMenuLevel> TestMainFile::MenuLevels() const
{
    return levels;
}

void TestMainFile::OnDeleteNode(TCustomQozData *n)
{
    // The event lists keep the pointer alone. A deleted node should be compared by address in a
    // test and not be read.
    deletedEvents.push_back(n);
}

void TestMainFile::OnTemplatesChanged(TCustomQozData *n)
{
    templateEvents.push_back(n);
}

void TestMainFile::OnDataUpdated(TCustomQozData *n)
{
    updatedEvents.push_back(n);
}

bool TestMainFile::HasDataUpdatedHandler() const
{
    return true;
}

void TestMainFile::OnLog(const QString &text, int)
{
    log << text;
}

bool TestMainFile::HasLogHandler() const
{
    return true;
}

void TestMainFile::ShowNewerVersionMessage(const QString &v)
{
    newerVersionShown = v;
}

// --- TreeFixture

TreeFixture::TreeFixture(bool singleTree) : savedServices(Services()), savedFlags(Flags())
{
    // The current services and flags were saved in the initialiser list before this point, as they
    // are global and about to be replaced. The new services point to members of the fixture and so
    // are valid just as long as it lives.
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
    // Paste type tests rely on this limit: 100 characters are still within it and 101 are not.
    s.settings.UseClbFrom = 100;
    // The closing slash is part of the value, since file names are appended to it directly.
    s.tempFolder = temp.path() + QStringLiteral("/BrevantixTemp/");
    Flags() = DataModelFlags();
    // The factories have to be in place before the main file adds its first file, and they are
    // what makes the cast to TestFile below valid.
    RegisterNodeKind(dtFile,
                     [](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p, const QString &d,
                        const QString &o) { return std::make_unique<TestFile>(m, f, p, d, o); });
    RegisterNodeKind(dtDynamicFolder, [](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p,
                                         const QString &d, const QString &o) {
        return std::make_unique<TestDynamicFolder>(m, f, p, d, o);
    });
    main = std::make_unique<TestMainFile>(singleTree);
    // Called once the object is complete and before anything is added to it.
    main->AfterConstruction();
    file = static_cast<TestFile *>(main->Add(dtFile, QStringLiteral("Phrases"), QString(), false));
}

TreeFixture::~TreeFixture()
{
    // The tree goes first, because its nodes still use the services and the monitor while they are
    // destroyed. The pointer in file is invalid from here on, as the main file deletes its files.
    main.reset();
    Services() = savedServices;
    Flags() = savedFlags;
}

// Appends after the last child, so folders and phrases stand in the order in which a test creates
// them.
TQozFolder *TreeFixture::Folder(TCustomQozFolder *parent, const QString &desc)
{
    return static_cast<TQozFolder *>(
        parent->InsertNew(parent->LastChild(), dtFolder, desc, QString(), true));
}

TQozPhrase *TreeFixture::Phrase(TCustomQozFolder *parent, const QString &desc, const QString &text)
{
    auto *p = static_cast<TQozPhrase *>(
        parent->InsertNew(parent->LastChild(), dtPhrase, desc, QString(), true));
    // An empty text leaves the phrase untouched, without even an empty content being set. The
    // check of p covers a parent that refuses the new node.
    if (p && !text.isEmpty())
        p->SetDataStream(text, {}, false, false, {}, {}, nullptr, nullptr, {});
    return p;
}

TCustomQozFolder *TreeFixture::Trash()
{
    // Makes sure the folder exists before asking for it, so a second call returns the same trash
    // folder.
    file->ProcTrashFolder(false);
    return file->GetTrashFolder();
}

} // namespace bvx::test
