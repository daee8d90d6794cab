#pragma once
// The window's data tools: whole phrase files and documents in and out
// (imports, exports, conversions, generated documents). The main window owns
// one and wires its commands; what a tool needs of the window (the open
// files, the views, messages) comes in through the hooks below, so this
// folder never sees the window.
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QWidget;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;
class TMainFile;
class TQozData;
class TQozMainFile;
class TQozPhrase;

// The columns of a table that give a phrase's fields (-1: not imported).
struct TTableFieldMap {
    int Description = -1, Text = -1, Autotext = -1, Hotkey = -1, Folder = -1;
};
// The fields of a table's columns as the import preview proposes them: a
// single column or one without header is the text; a header starting with
// a field's name (also "Beschreibung", "Inhalt", "Textbaustein") takes that
// field; else short columns become the autotext, long ones the text, the
// others the description. ByHeaderName: some column was known by its header.
TTableFieldMap GuessTableFieldMap(const QStringList &HeaderSample, const QStringList &ValueSample, int ColCount,
                                  bool &ByHeaderName);
// The same as one field per column (0 description, 1 autotext, 2 hotkey,
// 3 text, 4 folder, 5 not imported); a field goes to one column only,
// except the text of a column without header.
QList<int> GuessColumnTypes(const QStringList &HeaderSample, const QStringList &ValueSample, int ColCount,
                            bool &ByHeaderName);

// A file an import refuses, with the reason the user is shown.
class TImportError : public std::runtime_error
{
public:
    explicit TImportError(const QString &Reason) : std::runtime_error(Reason.toStdString()) {}
};

// What a table import asks of the row walk besides the rows.
struct TRowImportExtras {
    // False leaves the row out.
    std::function<bool(int Row)> RowWanted;
    // Asked every 500 rows; false stops before that row (the rows made so
    // far stay).
    std::function<bool(int Row)> GoOn;
    // Receives every folder walked (sub-folders first).
    QList<TCustomQozFolder *> *Filled = nullptr;
};

// An import's frame: expansion off, the tools' importing state on and the phrase
// files in their update state for as long as it lives; all undone in
// reverse order when it goes, also when a reader throws.
class TImportFrame
{
public:
    TImportFrame(class TMainDataTools &Tools, TQozMainFile *Main);
    ~TImportFrame();
    TImportFrame(const TImportFrame &) = delete;
    TImportFrame &operator=(const TImportFrame &) = delete;

private:
    TMainDataTools &fTools;
    TQozMainFile *fMain;
    bool fWasImporting;
};

class TMainDataTools
{
public:
    struct THooks {
        // The window the tools' dialogs are shown over.
        std::function<QWidget *()> Parent;

        // ---- Document exports and word-processor entry imports
        // The folder focused in the folder tree, and the item the detail
        // area shows (nil: none).
        std::function<TCustomQozData *()> FocusedFolder;
        std::function<TCustomQozData *()> ShownItem;
        // Pending edits of the detail area are stored.
        std::function<void()> SaveCurrentData;
        // Expansion off (false) and on again (true) around an export or import.
        std::function<void(bool Enable)> EnableProgram;
        // A new or chosen item is selected in the trees.
        std::function<void(TCustomQozData *Item)> SelectItem;
        // A tray notice; an error message over the window; a log line.
        std::function<void(const QString &Text)> ShowBubble;
        std::function<void(const QString &Text)> ShowError;
        std::function<void(const QString &Text, int Level)> Log;
        // The file name a save or open dialog returns (empty: cancelled);
        // unset, the tools show their own dialog.
        std::function<QString(bool Save, const QString &Title, const QString &Proposed, const QString &Filter)>
            AskFileName;
        // The same for several files to open (empty: cancelled).
        std::function<QStringList(const QString &Title, const QString &Folder, const QString &Filter)> AskFileNames;
        // Plain information over the window (a box with one OK button).
        std::function<void(const QString &Text)> ShowInfo;
        // A progress notice with Cancel over Max steps; StepProgress shows
        // a position and answers false once the user cancelled.
        std::function<void(const QString &Text, int Max)> StartProgress;
        std::function<bool(int Position)> StepProgress;
        std::function<void()> StopProgress;
        // ---- Database import
        // The program's phrase files (their user, link queries).
        std::function<TMainFile *()> MainFile;
        // Asks for the password of the phrase database FileName; false: cancelled.
        std::function<bool(const QString &FileName, QString &Password)> AskDatabasePassword;
        // Rebuilds the level gallery.
        std::function<void()> PopulateLevels;

        // ---- Export commands
        // The first folder (or phrase file) carrying Autotext.
        std::function<TCustomQozFolder *(const QString &Autotext)> FindFolderByAutotext;
        // Writes Folder to FileName (its extension chooses the kind).
        std::function<bool(TCustomQozFolder *Folder, const QString &FileName, bool Silent)> ExportDataToFile;
        // Where an export command without a folder writes (the desktop).
        std::function<QString()> DefaultExportFolder;

        // ---- Imports of files
        // A question with Yes and No (No the default); unset: No.
        std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
        // Reads the phrase archive FileName into Target after After; false
        // when the archive could not be read (items read before stay).
        std::function<bool(const QString &FileName, TCustomQozFolder *Target, TCustomQozData *After,
                           bool Merge)>
            ImportArchive;
        // Table rows of a delimited text, document or spreadsheet file into
        // Target through the column preview; false when nothing was imported.
        // Unset: those kinds are not imported.
        std::function<bool(const QString &FileName, TCustomQozFolder *Target)> ImportTableFile;
        std::function<bool(const QString &FileName, TCustomQozFolder *Target)> ImportSpreadsheet;
        // Opens a web page in the user's browser.
        std::function<void(const QString &Url)> OpenWebPage;
        // Files handed over as if dropped on Folder after After (each taken
        // by its kind).
        std::function<void(const QStringList &Files, TCustomQozFolder *Folder, TCustomQozData *After)> DropFiles;
    };

    // What an import reader reports back to the dispatch.
    enum TImportOutcome { ioFailed = 0, ioPartialFailure = 1, ioCompleted = 2, ioEmpty = 3, ioCancelled = 4 };
    // A reader that does the whole import of FileName into Target instead of
    // the one its extension chooses.
    using TImportProc = std::function<void(const QString &FileName, TCustomQozFolder *Target)>;

    explicit TMainDataTools(THooks Hooks = {});
    ~TMainDataTools();
    TMainDataTools(const TMainDataTools &) = delete;
    TMainDataTools &operator=(const TMainDataTools &) = delete;

    THooks &Hooks() { return fHooks; }

    // ---- Document exports (phrase_export_commands.cpp)
    // The focused folder as an HTML page, in a file the user names.
    void HTMLExpActExecute();
    // The shown item as a text or RTF file the user names.
    void ExportTextFileActExecute();
    // The same without dialogs, to FileName; false with Error on failure
    // (the target then stays as it was).
    bool ExportFolderToHTML(TCustomQozData *Folder, const QString &FileName, QString &Error);
    bool ExportItemToFile(TCustomQozData *Item, const QString &FileName, QString &Error);
    // The focused folder or phrase file as an XML document, or as the phone
    // application's phrase file (".qza"), in a file the user names.
    void ExportXMLActExecute();
    void ExportAndroidXMLActExecute();
    // The focused folder's phrases as one word-processor document (through
    // the office program; offered where it is found).
    void ExportWordActExecute();
    // The same without dialogs; each phone export gets an identifier of its own.
    bool ExportFolderToXML(TCustomQozData *Folder, const QString &FileName, bool Phone, QString &Error);

    // ---- Word-processor entry imports (word_entries_import.cpp)
    // A new folder after the last child of Node (of its parent for a
    // phrase) with a phrase per AutoCorrect entry of the list FileName
    // (empty: the user's or the system's list for the interface language).
    // The folder goes again when nothing was imported; unless Silent a
    // notice says so. The new folder, or nil.
    TCustomQozData *DoImportWordAutoCorrect(TCustomQozData *Node, bool Silent, const QString &FileName = {});
    // The same with the AutoText entries of a template the user chooses
    // (TemplateFile given: that one).
    TCustomQozData *DoImportWordAutoText(TCustomQozData *Node, bool Silent, const QString &TemplateFile = {});
    // The entry handlers: a phrase in the import's folder; false (go on).
    bool AddAutoCorrectEntry(const QString &Name, const QString &Value);
    bool AddAutoTextEntry(const QString &Name, const QString &Value);
    // ---- Database import
    // Merges the phrase database FileName into Target (a folder or the root
    // of a local phrase database): Position -1 merges the source's root into
    // Target itself, 0 or more places the imported items there among its
    // children. Returns the highest data row before the import (0 when
    // nothing was imported); NothingNew tells whether the item count stayed.
    qint64 ImportPhraseDatabase(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew,
                                bool RefreshLevels, int Position);
    // The same for an update package: rows keep their parents, those whose
    // parent is missing land under Target; the level gallery is rebuilt.
    qint64 ImportUpdatePackage(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew);
    // The message of the last import that failed (empty after a success or
    // a cancel).
    QString LastImportError() const { return fLastImportError; }

    // ---- Import dispatch (import_dispatch.cpp)
    // Brings the file or directory FileName into Folder by the reader its
    // extension chooses (ImportProc, when given, instead). IntoNewFolder: a
    // new folder after After, named after the file, receives it and goes
    // again when it stays empty or the import failed. AlreadyOpen is set when
    // the file is open here as a phrase file (unless SkipOpenCheck), and when
    // a database import brought nothing new. Silent: no messages. Expansion,
    // the importing state and the files' update state come back whatever the
    // reader does. The folder that received the import when it is selected
    // at the end, else nil.
    TCustomQozData *DoImport(const QString &FileName, TCustomQozFolder *Folder, TCustomQozData *After,
                             bool &AlreadyOpen, bool IntoNewFolder, bool Silent, bool Merge,
                             bool SkipOpenCheck, const TImportProc &ImportProc = {});
    // True when DoImport has a reader for the kind of FileName.
    bool CanImport(const QString &FileName) const;
    // The header flags of a phrase file to be imported; false stops the import.
    bool GetImportFileInfo(const QString &FileName, QString &Description, bool &OnlyImport, bool &Silent,
                           bool &Optimize, bool &Merge);
    // True when the phrase archive FileName needs a newer program than this
    // one (its comment's first line); the user is asked whether to open the
    // download page. Such an archive is not read.
    bool ArchiveTooNew(const QString &FileName);
    // Says that FileName could not be imported, and why when Reason is given.
    void ShowImportFailed(const QString &FileName, const QString &Reason = {});
    // True while an import runs.
    bool Importing() const { return fImporting; }
    // The outcome of the last DoImport.
    TImportOutcome LastImportOutcome() const { return fLastOutcome; }

    // ---- Hotkey scripts (hotstring_import.cpp)
    // A new folder after Folder's last child with a phrase per hotstring of
    // the script FileName (sub-folders for the "*" and "?" options); unless
    // Activate or Silent the user is asked whether the phrases shall fire
    // now. The new folder, or nil when nothing could be made.
    TCustomQozData *ImportAutoHotkeyFile(const QString &FileName, TCustomQozData *Folder, bool Silent,
                                         bool Activate);

    // ---- Other programs' snippet files (foreign_snippets.cpp)
    // Each reads the whole file FileName first and then adds a phrase per
    // snippet after Folder's last child (the XML reader also its folders),
    // with the other program's placeholders as macros. A file that cannot
    // be read or is damaged throws before anything is added.
    // XML snippet files (".bvy").
    void ImportBreevyFile(const QString &FileName, TCustomQozFolder *Folder);
    // Binary phrase files (".spf"); Folder's right boundary mode becomes 0.
    void ImportSpfFile(const QString &FileName, TCustomQozFolder *Folder);
    // Text exports of "<ITEM NAME>" items with their variants.
    void ImportShortKeysFile(const QString &FileName, TCustomQozFolder *Folder);
    // Line files of expansions and abbreviations (".texter").
    void ImportTexterFile(const QString &FileName, TCustomQozFolder *Folder);
    // Glossaries (".glo"); Folder completes words while typing, without
    // auto paste.
    void ImportGlossaryFile(const QString &FileName, TCustomQozFolder *Folder);

    // ---- Table rows (table_import.cpp)
    // The cell at Row, Col of a table (empty outside it).
    using TCellGetter = std::function<QString(int Row, int Col)>;
    // A phrase per row from FirstRow on, in the sub-folder of Folder its
    // folder cell names ("A\B"; adjacent rows share a folder, a path met
    // again later makes a new one). Rows without description and text are
    // skipped; an empty description is the text's start, an empty text the
    // description; hotkey cells are codes or key texts (above 65535: none).
    // Persist saves every new node. The number of phrases made.
    int ImportRows(TCustomQozFolder *Folder, const TTableFieldMap &Map, bool Persist, const TCellGetter &Cell,
                   int RowCount, int FirstRow, const TRowImportExtras &Extras = {});
    // The rows of a delimited Text (its separator found) into Folder with
    // the proposed fields; a row of known header names is not imported.
    int ImportDelimitedText(const QString &Text, TCustomQozFolder *Folder);
    // A delimited text or document file's rows into Folder through the
    // column preview; true when the user confirmed. A file without rows is
    // said so; a damaged one (an unclosed quote, a row wider than the
    // first, too large) throws TImportError before anything is added.
    bool ImportTableFile(const QString &FileName, TCustomQozFolder *Folder);
    // The first worksheet of a spreadsheet file the same way.
    bool ImportSpreadsheet(const QString &FileName, TCustomQozFolder *Folder);
    // Table files above this size are not read.
    static constexpr qint64 kMaxTableFileSize = 256ll << 20;
    // A folder named after Phrase after its parent's last child, with a
    // phrase per row of its text; the phrase goes. A text without rows keeps
    // the phrase, removes the folder and says so. The folder, or nil.
    TCustomQozData *SplitPhrase(TCustomQozData *Phrase);
    // The same for the item the window shows.
    TCustomQozData *SplitActExecute();

    // ---- Import and exchange commands (import_commands.cpp)
    // Each imports into the folder focused in the folder tree (a phrase's
    // folder); the new folder, or nil when nothing was imported.
    // A hotkey script the user chooses.
    TCustomQozData *ImportAHKActExecute();
    // A file the user chooses (FilterText, Filter: the dialog's filter) into
    // a new folder named after it, by the chosen file's kind.
    // Proc, when given, reads the file instead of the reader of its kind.
    TCustomQozData *ImportIntoNewFolderActExecute(int FilterText, const char *Filter, const QString &DefaultSuffix,
                                                  const TImportProc &Proc = {});
    // A phrase file the user chooses: a phrase archive into a new folder
    // with its header's flags, any other kind as if dropped on the folder.
    TCustomQozData *ImportActExecute();
    // Phrase and other files the user chooses (several at once, starting in
    // Folder) as if dropped on the focused folder; the last item they made.
    TCustomQozData *ImportFileActExecute(const QString &Folder);
    // A directory the user chooses, as a folder tree.
    TCustomQozData *ImportDirActExecute();
    // A folder named after the directory Path after Folder's last child, its
    // sub-directories as sub-folders, its files taken as dropped ones.
    TCustomQozData *ImportDirectory(const QString &Path, TCustomQozFolder *Folder);
    // The focused folder's phrases and variables (not its sub-folders) into
    // a semicolon-separated text file (false) or a spreadsheet (true) the
    // user names; false when nothing was written.
    bool ExportExchangeActExecute(bool Spreadsheet);
    bool WriteFolderCsv(TCustomQozFolder *Folder, const QString &FileName, QString &Error);
    bool WriteFolderSpreadsheet(TCustomQozFolder *Folder, const QString &FileName, QString &Error);
    // Description, autotext, hotkey and text (a variable's counter), each
    // quoted and followed by ";"; empty for other items.
    static QString PhraseToCsvLine(TCustomQozData *Item);

    // ---- Export commands
    // "autotext|path[|timestamp]": the folder carrying the autotext goes to
    // the path. False when the command is refused or no folder carries it.
    bool ExportCommand(const QString &Command);

private:
    THooks fHooks;
    friend class TImportFrame;

    void Log(const QString &Text, int Level) const
    {
        if (fHooks.Log)
            fHooks.Log(Text, Level);
    }
    TImportOutcome fLastOutcome = ioCompleted;
    bool fImporting = false;
    // The folder an import command fills; nil: none.
    TCustomQozFolder *CommandTarget() const;
    QString AskPath(bool Save, const QString &Title, const QString &Proposed, const QString &Filter,
                    const QString &DefaultSuffix, bool Directory);

    // ---- Snippet files: a phrase after Folder's last child; autotexts with
    // the node's own options.
    static TQozPhrase *NewSnippetPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Text);
    static void AddSnippetAutotexts(TQozData *Node, const QStringList &Autotexts);
    // ---- Word-processor entry imports
    TCustomQozData *NewImportFolder(TCustomQozData *Node, const QString &Description);
    TCustomQozData *FinishImport(TCustomQozData *Node, TCustomQozData *Folder, bool Silent);
    TCustomQozData *fImportFolder = nullptr;
    // ---- Database import
    qint64 RunDatabaseImport(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew,
                             bool RefreshLevels, int Position, bool UpdatePackage);
    QString fLastImportError;
};

} // namespace bvx
