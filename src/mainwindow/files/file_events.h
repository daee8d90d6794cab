#pragma once
// What the main window does when the phrase files load, save, synchronise
// and change their location: the load and save counters, the progress
// texts, the notice about a file from a newer program version, and the
// question whether the backups of a file that moves are kept.

#include <QString>

#include <functional>

namespace bvx
{

class TCustomQozData;
class TCustomQozFile;
struct TMainFileEvents;

class TFileEvents
{
public:
    struct THooks {
        std::function<void(const QString &Text, int MsgType)> Log;
        // The status bar's progress text.
        std::function<void(const QString &Text)> ProgressText;
        // Menus, tray icon and status bar after a counter changed.
        std::function<void()> CountersChanged;
        std::function<bool()> Closing;
        std::function<void(TCustomQozFile *File)> CheckFileSizeWarning;
        // A message box: the answer (IDYES, IDNO, IDOK).
        std::function<int(const QString &Caption, const QString &Text, int Flags)> Message;
        std::function<void(const QString &Url)> OpenWebPage;
        // The number of backups kept of each file (0: none are made).
        std::function<int()> BackupCount;
        // An automatic file operation of the program is running.
        std::function<bool()> FileOperationRunning;
        // The main file's first load is over.
        std::function<void(TCustomQozFile *File)> MainFileLoaded;
        // Any file's load is over (after the main file's requests).
        std::function<void(TCustomQozFile *File)> FileLoaded;
        // Expansion paused (false) and resumed (true) in pairs.
        std::function<void(bool Enable)> EnableProgram;
        // The window caption, from the files' modified state.
        std::function<void()> CaptionChanged;
        // An item's content changed: the commands' states follow.
        std::function<void(TCustomQozData *Item)> DataUpdated;
    };
    THooks Hooks;

    // The handlers take their events; a handler assigned before stays and
    // runs after this one's.
    void Install(TMainFileEvents &Events);

    unsigned LoadCount() const { return fLoadCount; }
    unsigned SaveCount() const { return fSaveCount; }
    bool Loading() const { return fLoadCount > 0; }
    bool VersionNoticeShown() const { return fVerDlgShown; }

    void FileStartLoad(TCustomQozFile *File);
    void FileEndLoad(TCustomQozFile *File);
    void FileStartSave(TCustomQozFile *File);
    void FileEndSave(TCustomQozFile *File);
    void FileStartSync(TCustomQozFile *File);
    void FileEndSync(TCustomQozFile *File);
    // No phrase fires while a file empties and fills again.
    void FilesClearBegin(TCustomQozFile *File);
    void FilesClearEnd(TCustomQozFile *File);
    void FileModified(TCustomQozFile *File, bool Modified);
    void DataUpdated(TCustomQozData *Item);
    int ClearingDepth() const { return fClearing; }
    void FileLocationChanged(TCustomQozFile *File, const QString &OldPath, const QString &NewPath,
                             bool &ShouldSave);
    QString LoadFileName() const { return fLoadFileName; }

private:
    void SetLoadCount(unsigned Value);
    void SetSaveCount(unsigned Value);
    void Log(const QString &Text, int MsgType) const;
    void Progress(const QString &Text) const;

    unsigned fLoadCount = 0, fSaveCount = 0;
    bool fVerDlgShown = false;
    bool fMainLoaded = false;
    int fClearing = 0; // clears begun and not ended
    QString fLoadFileName;
};

} // namespace bvx
