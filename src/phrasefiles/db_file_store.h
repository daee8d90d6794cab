#pragma once
// The storage of database phrase files (kind 4) that the main window installs:
// loads open the file's database and read its tree, saves write the file row
// and every node whose changes are not written yet.

#include "phrasefiles/file_hooks.h"

namespace bvx {

class TCustomQozFolder;

class TDatabaseFileStore : public DatabaseFileStore {
public:
    bool LoadDatabaseFile(TQozFile *file) override;
    bool SaveDatabaseFile(TQozFile *file) override;
    // The file-check thread asks this: false when the database does not open.
    bool DatabaseAnswers(const QString &location) override;

private:
    // False when a marked item's row could not be written (it stays marked).
    bool SaveModifiedNodes(TCustomQozFolder *folder);
};

} // namespace bvx
