#pragma once
// Services the phrase tree calls in other parts of the program. Each is a
// narrow interface that its owner implements; the main window installs the
// implementations at start-up. Until one is installed the tree uses the
// neutral answer noted beside it.

#include "phrasedata/menu_items_toolbars.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace bvx {

class TCustomQozData;
class TQozData;
class TQozPhrase;

// Language texts by number (empty when there is none).
class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    virtual QString TranslateStr(int id) const = 0;
};

// Settings of the main window that the tree reads.
struct DataModelSettings {
    QString CharsBefore;          // boundary set of autotext mode 2, left side
    QString CharsAfter;           // and right side
    int GlobalTimingInterval = 0; // every node reports it as its timing interval
    int UseClbFrom = 100;         // texts longer than this go through the clipboard; 1: always
    int MaxPopupItems = 20;       // initial toolbar height of a folder
    bool ListSubfolders = false;  // "List subfolders" view option
    bool PortableMode = false;
    QString ProgramVersion = QStringLiteral("18.0.0"); // dotted version of the running program
    // System menu colour in HTML byte order; -1 when not known.
    std::function<qint64()> SystemMenuColor;
    // Database phrase files.
    bool CachePhraseContent = true; // loaded content is kept
    bool LoadAllSQLData = false;    // content comes with the rows
    bool SizeColumnShown = false;   // the phrase list shows "Size" (content loaded anyway)
    bool DoSQLStats = true;         // executions are counted in userstats
    QString MasterUserName;         // sees every row of database files
    // Milliseconds of a steady clock; the default is the system's.
    std::function<qint64()> TickCount;
    // Floating toolbars.
    TToolbarSettings Toolbars;
};

// One trigger as the tree sees it: the values it fills in and reads back.
struct TriggerSettings {
    int AType = 0; // 7 autotext, 8 folder defaults, 9 regular expression, 10 hotkey
    bool Active = true;
    int Level = 1;
    QString AValue;
    QString AValue2;
    int LeftAutoCharsMode = 2;
    int RightAutoCharsMode = 2;
    QString LeftChars;
    QString RightChars;
    bool AutoPaste = true;
    bool ReplaceAutotext = true;
    bool RemoveExecChar = false;
    bool CaseSensitive = false;
    bool TimingEnabled = false;
    int TimingType = 0;
    int SimpleMode = -1; // set through the registry's simple mode when >= 0
    int UserMode = 0;
    quint16 Key = 0; // hotkey code; the key of a key trigger
    double Time = 0; // time of day of a time trigger, as a day fraction
};

// Handle of a trigger held by the registry.
using TriggerId = quint64;

struct TriggerEntry {
    TriggerId id = 0;
    TriggerSettings settings;
};

// Bit mask of trigger kinds: bit n for kind n; 0 means all kinds.
using TriggerKinds = quint32;
constexpr TriggerKinds TriggerKind(int kind) { return TriggerKinds(1) << kind; }

// The trigger registry as far as nodes use it.
class TriggerSink {
public:
    virtual ~TriggerSink() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Registers a new trigger of the node.
    virtual TriggerId Register(TCustomQozData *node, const TriggerSettings &s) = 0;
    // Replaces the values of a registered trigger (unregister, change, register).
    virtual void Update(TriggerId id, const TriggerSettings &s) = 0;
    // Unregisters and frees the node's triggers of the kinds in a level (-1: all).
    virtual void DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level) = 0;
    // Unregisters and frees every trigger of the nodes (a file being cleared).
    virtual void DeleteEventsOfNodes(const QSet<TCustomQozData *> &nodes)
    {
        for (TCustomQozData *n : nodes)
            DeleteEvents(n, 0, -1);
    }
    // The node's triggers of one level (all when below 0): event, autotext, regex order.
    virtual std::vector<TriggerEntry> EventsForData(TCustomQozData *node, int level) const = 0;
    // Sets Active of the node's triggers of one kind; true when any matched.
    virtual bool ActivateTriggers(TCustomQozData *node, int kind, bool on) = 0;
    virtual void AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs) = 0;
    virtual bool GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const = 0;
    virtual bool CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to) = 0;
    virtual bool HasLevelForData(TCustomQozData *node, int level) const = 0;
    virtual bool HasAutotextForData(TCustomQozData *node, int level) const = 0;
    // Adds a description autotext from the defaults of a folder using right mode 12.
    virtual bool UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                                     const QString &value) = 0;
    // Reads one trigger from its text form and registers it for the node.
    virtual void LoadTriggersFromString(const QString &text, TCustomQozData *node,
                                        bool active) = 0;
    // Text form of a trigger (type number, "|", fields).
    virtual QString TriggerText(const TriggerSettings &s) const = 0;
    // The binary trigger stream of a node (the database "trigger" column) and back.
    virtual QByteArray TriggerStream(TCustomQozData *, int /*level*/) const { return {}; }
    virtual void LoadTriggersFromStream(const QByteArray &, TCustomQozData *, bool /*active*/,
                                        TCustomQozData * /*defaults*/)
    {
    }
    // Copies defaults into every autotext trigger whose node the callback accepts.
    virtual void AssignEnumAutotextTriggers(const TriggerSettings &defs, TCustomQozData *folder,
                                            bool recurse,
                                            const std::function<bool(TCustomQozData *)> &accept) = 0;
};

// Helpers of the macro engine.
class MacroServices {
public:
    virtual ~MacroServices() = default;
    virtual void EscapeMacroText(QString &s) const = 0;
    virtual void SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                                QString &rest) const = 0;
    virtual bool IsMacroPreviewMode() const = 0;
    virtual QString NormaliseMailAddress(const QString &s) const = 0;
    // Literal macro parameters enciphered for database rows and back (plain
    // text or RTF); without a macro engine the text stays as it is.
    virtual QString EncryptMacroParams(const QString &s, bool /*rtf*/) const { return s; }
    virtual QString DecryptMacroParams(const QString &s, bool /*rtf*/) const { return s; }
    // Before a menu hint: waits for pending background evaluations, clears the
    // evaluation-running flag and makes the phrase file the current file.
    virtual void PrepareMenuHint(TCustomQozData * /*file*/) const {}
};

// Conversions of formatted text.
class RichTextServices {
public:
    virtual ~RichTextServices() = default;
    // Formatted text whose macro items are turned into literal text, in the other rich format.
    virtual QByteArray LiteralRichText(const QByteArray &rich, bool isRVF) const = 0;
    // RTF to the other rich format with macros as macro items.
    virtual QByteArray RTFToRVF(const QByteArray &rtf, TCustomQozData *varFile) const = 0;
    // Rewrites phrase references from the file GUID to the export GUID.
    virtual void RewriteReferences(QString &plain, QByteArray &rich, const QString &fileGUID,
                                   bool isRVF, const QString &exportGUID) const = 0;
    // Calls the callback for every text piece of a phrase's formatted content.
    virtual bool ReplacePhraseTexts(TQozPhrase *phrase,
                                    const std::function<bool(QString &)> &callback) const = 0;
    // Renames the variable references in formatted content (each reference
    // by the first pair of (old name, new name) with its name, ignoring case);
    // true when something changed. Without a formatted-text form nothing changes.
    virtual bool RenameVariableRefs(QByteArray & /*rich*/, bool /*isRVF*/,
                                    const std::vector<std::pair<QString, QString>> & /*renames*/) const
    {
        return false;
    }
    // The text of formatted content with its macros as macro code (what the
    // plain interpreter runs); false when there is none or it cannot be read.
    virtual bool PlainTextOf(const QByteArray & /*rich*/, QString & /*plain*/) const { return false; }
    // The formatted hint preview of a phrase from its plain text and rich document
    // (empty rich: plain only); without a rich-text form the document stays as it is.
    virtual QByteArray HintPreview(const QString & /*plain*/, const QByteArray &rich) const
    {
        return rich;
    }
    // References to the named variables (keys: case-folded names) in
    // formatted content become the embed macros given for them; true when
    // something changed. Without a formatted-text form nothing changes.
    virtual bool ConvertVariablesToEmbeds(QByteArray & /*rich*/, bool /*isRVF*/,
                                          const std::map<QString, QString> & /*embeds*/) const
    {
        return false;
    }
    // The output of formatted content: every macro and variable label is
    // replaced in place by what Evaluate gives for its whole text, comments
    // go; the result as plain text, the program's RTF and HTML (CaseMode 1:
    // first letter upper case, 2: all). False when the content cannot be
    // read (the outputs empty). A macro for which InsertRich gives a
    // formatted document (an inserted formatted phrase) is replaced by that
    // document instead, its own macros evaluated the same way and its lists
    // continuing the numbering of those before it.
    virtual bool
    EvaluateRich(const QByteArray & /*rich*/,
                 const std::function<QString(const QString &)> & /*evaluate*/, int /*caseMode*/,
                 QString & /*plain*/, QByteArray & /*rtf*/, QString & /*html*/,
                 const std::function<QByteArray(const QString &)> & /*insertRich*/ = {}) const
    {
        return false;
    }
};

// Conversions used when writing snippet lists.
class ExportServices {
public:
    virtual ~ExportServices() = default;
    virtual QString ConvertMacrosToTextExpander(const QString &s) const = 0;
};

// Directory sign-in.
class DirectorySignIn {
public:
    virtual ~DirectorySignIn() = default;
    virtual bool IsAuthorized() const = 0;
    virtual QString UserName() const = 0;
    virtual QString UserDomain() const = 0;
    virtual QString UserGroups() const = 0;
    virtual QString OperatingSystemUserName() const = 0;
};

// One entry of a tree view: the node that is displayed and the link node.
struct TreeEntry;

// The tree views of the main window as the tree drives them.
class TreeAdapter {
public:
    virtual ~TreeAdapter() = default;
    virtual TreeEntry *Root() = 0;
    virtual TreeEntry *InsertAfter(TreeEntry *prev, TCustomQozData *shown, TCustomQozData *link) = 0;
    virtual TreeEntry *AddLastChild(TreeEntry *parent, TCustomQozData *shown,
                                    TCustomQozData *link) = 0;
    virtual TreeEntry *InsertBefore(TreeEntry *next, TCustomQozData *shown,
                                    TCustomQozData *link) = 0;
    virtual void MoveAfter(TreeEntry *entry, TreeEntry *prev) = 0;
    virtual void MoveBefore(TreeEntry *entry, TreeEntry *next) = 0;
    virtual void MoveLastChild(TreeEntry *entry, TreeEntry *parent) = 0;
    virtual void MoveFirstChild(TreeEntry *entry, TreeEntry *parent) = 0;
    virtual void Delete(TreeEntry *entry) = 0;
    virtual void SetData(TreeEntry *entry, TCustomQozData *shown, TCustomQozData *link) = 0;
    virtual TCustomQozData *Shown(TreeEntry *entry) const = 0;
    virtual TreeEntry *Focused() const = 0;
    virtual void Invalidate(TreeEntry *entry) = 0;
    virtual void Clear() = 0;
    virtual void Select(TreeEntry *) {}
    // Expands or collapses an entry (Recursive: the whole subtree).
    virtual void SetExpanded(TreeEntry *, bool /*expanded*/, bool /*recursive*/) {}
    virtual TreeEntry *FirstChild(TreeEntry *) const { return nullptr; }
    virtual void DeleteChildren(TreeEntry *) {}
};

// Everything the tree reaches outside itself. Pointers may be null.
struct DataModelServices {
    LanguageTexts *language = nullptr;
    TriggerSink *triggers = nullptr;
    MacroServices *macros = nullptr;
    RichTextServices *richText = nullptr;
    ExportServices *exports = nullptr;
    DirectorySignIn *signIn = nullptr;
    DataModelSettings settings;
    // Called with a node and its old key after it moved into another file.
    std::function<void(TCustomQozData *, int)> movedToOtherFile;
    // The program's temporary folder with a trailing "/"; empty: the default one.
    QString tempFolder;
    // Makes the window of a pop-up menu or toolbar; unset: menus without a window.
    std::function<std::unique_ptr<TExPopupMenu>()> createPopupMenu;
    // Shows an error text to the user in a message box (nothing when unset).
    std::function<void(const QString &)> showMessage;
};

DataModelServices &Services();
QString TranslateStr(int id);
// The text of id, or Fallback where the language data has none.
QString TranslateStrOr(int id, const char *Fallback);

// Module-wide flags set by callers for the duration of one operation.
struct DataModelFlags {
    bool DataExporting = false;
    bool ExportKeepLinkPaths = false;
    bool CleanExport = false;
    bool DataImporting = false;
    bool ImportSkipSeparators = false;
    bool ForeignArchiveImport = false;
    bool UserCancelled = false;
    bool Merging = false;            // a file is merged into another
    bool SuppressModified = false;   // modification notices are suppressed
    bool BulkDelete = false;         // triggers are not unregistered one by one
    bool KeepResponsive = false;     // process pending events in long loops
};
DataModelFlags &Flags();

// Processes pending events at most every 20 ms of work.
void KeepInterfaceResponsive();

} // namespace bvx
