#pragma once
// The window's data tools: whole phrase files and documents in and out
// (imports, exports, conversions, generated documents). The main window owns
// one and wires its commands; what a tool needs of the window (the open
// files, the views, messages) comes in through the hooks below, so this
// folder never sees the window.
#include <functional>

#include <QString>

class QWidget;

namespace bvx
{

class TCustomQozData;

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

private:
    THooks fHooks;

    // ---- Word-processor entry imports
    TCustomQozData *NewImportFolder(TCustomQozData *Node, const QString &Description);
    TCustomQozData *FinishImport(TCustomQozData *Node, TCustomQozData *Folder, bool Silent);
    TCustomQozData *fImportFolder = nullptr;
};

} // namespace bvx
