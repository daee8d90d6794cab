#pragma once
// The phrase-file manager of the main window and what it needs around it:
// the data model's services (the trigger registry above all, so that loaded
// phrases can be typed), the phrase files' hooks and the list of open files
// from the settings.

#include "expansion/trigger_registry_sink.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace bvx
{

class TDatabaseFileStore;
class RichTextServices;
class TEventMonitor;
class TMainFile;
class TQozFile;
class TSettings;
class TreeAdapter;
struct TRoadPorts;

class TPhraseFilesWiring
{
public:
    struct TOptions {
        intptr_t Window = 0;     // message handle of the main window
        QString UserDataFolder;  // with a trailing "/"
        QString TempFolder;      // with a trailing "/"
        QString UserName;
        bool Portable = false;
        std::function<void(const QString &Text, int MsgType)> Log;
        // Error boxes of the phrase files; without it they are only logged.
        std::function<void(const QString &Caption, const QString &Text)> ShowError;
        // The secret store the files' remembered passwords go to.
        std::function<bool(const QString &Name, const QString &Secret)> StoreSecret;
        std::function<QString(const QString &Name)> LookupSecret;
        // The folder tree and the phrase list the files show their entries in
        // (null: the files keep no view entries). They outlive the manager.
        TreeAdapter *DirTree = nullptr;
        TreeAdapter *PhraseTree = nullptr;
    };

    // Installs the services and creates the manager (an empty main file).
    TPhraseFilesWiring(TEventMonitor &Monitor, TOptions Options);
    // Frees every file (their triggers leave the registry), then takes the
    // services back.
    ~TPhraseFilesWiring();
    TPhraseFilesWiring(const TPhraseFilesWiring &) = delete;
    TPhraseFilesWiring &operator=(const TPhraseFilesWiring &) = delete;

    // The settings the phrase tree and the triggers read.
    void ApplySettings(const TSettings &Settings);
    // Opens the files of the stored list (the settings' file-list XML); with
    // no file in it the main file sets up its default file.
    void LoadFileList(const QString &ListXml);
    // True once a stored list was read without an error: only then may the
    // list the files make now replace the stored one.
    bool FileListLoaded() const { return fListLoaded; }
    // The list of open files in the form the settings store it.
    QString FileListXml();
    // Adds a local phrase file (a ".qozdb" file as a database) after the last
    // file and loads it; null when it could not be opened (the node goes again).
    TQozFile *OpenLocalPhraseFile(const QString &Path);

    // The typed-text road's lookups of phrases (by autotext, id or path) and
    // its busy test, over these files.
    void FillRoadPorts(TRoadPorts &Ports);

    TMainFile &MainFile() { return *fMain; }
    // Items with this autotext, in the order the trigger registry holds them.
    QList<TCustomQozData *> NodesWithAutotext(const QString &Autotext) const
    {
        const std::vector<TCustomQozData *> nodes = fSink.NodesWithAutotext(Autotext);
        return QList<TCustomQozData *>(nodes.begin(), nodes.end());
    }
    int FilesLoaded() const { return fFilesLoaded; }

private:
    class TWindowChannel;
    void Log(const QString &Text, int MsgType) const;
    // The language-code table that names new content levels.
    static void LoadLanguageAbbreviations();

    TOptions fOptions;
    TTriggerRegistrySink fSink;
    std::unique_ptr<RichTextServices> fRichText;
    std::unique_ptr<TWindowChannel> fChannel;
    std::unique_ptr<TDatabaseFileStore> fDatabaseStore;
    std::unique_ptr<TMainFile> fMain;
    int fFilesLoaded = 0;
    bool fListLoaded = false;
};

} // namespace bvx
