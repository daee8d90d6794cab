#pragma once
// The window's data tools: whole phrase files and documents in and out
// (imports, exports, conversions, generated documents). The main window owns
// one and wires its commands; what a tool needs of the window (the open
// files, the views, messages) comes in through the hooks below, so this
// folder never sees the window.
#include <QString>

#include <functional>

class QWidget;

namespace bvx
{

class TCustomQozFolder;
class TMainFile;

class TMainDataTools
{
public:
    struct THooks {
        // The window the tools' dialogs are shown over.
        std::function<QWidget *()> Parent;

        // ---- Database import
        // The program's phrase files (their user, link queries).
        std::function<TMainFile *()> MainFile;
        // Asks for the password of the phrase database FileName; false: cancelled.
        std::function<bool(const QString &FileName, QString &Password)> AskDatabasePassword;
        // Rebuilds the level gallery.
        std::function<void()> PopulateLevels;
        // A log line (level 0 information, 8 error).
        std::function<void(const QString &Text, int Level)> Log;
        // Shows an error message.
        std::function<void(const QString &Text)> ShowError;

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

    // ---- Database import
    qint64 RunDatabaseImport(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew,
                             bool RefreshLevels, int Position, bool UpdatePackage);
    QString fLastImportError;
};

} // namespace bvx
