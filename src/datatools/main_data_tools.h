#pragma once
// The window's data tools: whole phrase files and documents in and out
// (imports, exports, conversions, generated documents). The main window owns
// one and wires its commands; what a tool needs of the window (the open
// files, the views, messages) comes in through the hooks below, so this
// folder never sees the window.
#include <QString>

#include <functional>

#include <QString>

class QWidget;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;
class TMainFile;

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
    };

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

    // ---- Export commands
    // "autotext|path[|timestamp]": the folder carrying the autotext goes to
    // the path. False when the command is refused or no folder carries it.
    bool ExportCommand(const QString &Command);

private:
    THooks fHooks;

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
