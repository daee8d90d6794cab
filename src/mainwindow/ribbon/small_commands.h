#pragma once
// Checks that guard a command and the counts of the selection, as rules
// the window applies (small_commands.cpp).

#include <QList>
#include <QString>

#include <cstdint>

namespace bvx
{

class TCustomQozData;

// A phrase file larger than this (200 MiB) is worth a warning.
constexpr std::int64_t kFileSizeWarningBytes = 209'715'200;
inline bool FileSizeWarned(std::int64_t SizeBytes) { return SizeBytes > kFileSizeWarningBytes; }

// Whether the free space of the backup folder is checked: folders on local
// disks (drive kinds 1 fixed, 2 removable), never those on network mounts.
inline bool BackupFolderChecked(int PathDriveKind) { return PathDriveKind == 1 || PathDriveKind == 2; }
// The backup disk is short: below 200 MiB free, or below twice the size of
// the database phrase files.
inline bool BackupSpaceLow(std::int64_t FreeMiB, std::int64_t DatabaseFilesMiB)
{
    return FreeMiB < 200 || FreeMiB < 2 * DatabaseFilesMiB;
}

// The counts of a selection of a tree.
struct TSelectionCounts {
    int Total = 0, Phrases = 0;
    bool Multi = false;              // more than one node selected
    bool FolderHasItems = false, FolderHasSubfolders = false;
    bool operator==(const TSelectionCounts &) const = default;
};
// Selected: the selected nodes' items; LastSelectedChangeable: the item
// shown is an item with triggers that may be changed (else only Multi).
TSelectionCounts CountSelection(const QList<TCustomQozData *> &Selected, int SelectionCount,
                                bool LastSelectedChangeable);

} // namespace bvx
