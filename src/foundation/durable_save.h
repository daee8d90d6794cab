#pragma once
// Saves that survive a sudden end of the program: the new content goes into
// a temporary file beside the target and is renamed over it only when all of
// it is on the disk; after the rename the folder is synced as well, so that
// the rename itself is kept after a power loss. Between the temporary file's
// creation and the rename a save is in its write window: a hook may watch it
// (the kill trials aim their kills into it).

#include <QSaveFile>
#include <QString>

#include <functional>

namespace bvx
{

class TDurableSaveFile : public QSaveFile
{
public:
    explicit TDurableSaveFile(const QString &Name);
    ~TDurableSaveFile() override;
    bool open(OpenMode Mode) override;
    // Renames the written file over the target and syncs the folder; false
    // (the old file kept) when the file could not be written or renamed.
    bool Commit();

private:
    bool fInWindow = false;
};

// Called with true when a save's temporary file was made, with false when the
// save's rename was done or the save was given up.
using TWriteWindowHook = std::function<void(const QString &File, bool Entered)>;
TWriteWindowHook &WriteWindowHook();

// Makes the folder's entries (a rename into it) durable; false when the
// folder could not be synced.
bool SyncFolderOf(const QString &File);

// Removes what saves of File that were cut short left beside it (their
// temporary files); returns how many went.
int RemoveSaveLeftovers(const QString &File);

} // namespace bvx
