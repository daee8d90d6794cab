#pragma once
// Comparing two versions of one phrase file: the differences between the open
// file and another copy of it (the copy on disk that another program wrote, or
// a backup), one item per node or variable that differs.

#include <QDateTime>

#include <memory>
#include <vector>

namespace bvx {

class TCustomQozData;
class TGlobalVariable;
class TQozFile;

// Cases of a difference.
enum TFileCompareKind : int {
    fckSameIDOtherNode = 0, // one id, two different nodes (creation times differ)
    fckNewInOther = 1,      // only in the other copy, created there recently
    fckChangedInOther = 2,  // only in the other copy, older but changed there recently
    fckChanged = 3,         // on both sides with different modification times
    fckOneSide = 4,         // only on one side and not changed recently there
    fckNewInOpen = 5,       // only in the open file, created in this session
    fckChangedInOpen = 6,   // only in the open file, changed in this session
    fckKeepBoth = 8,        // a conflict resolved by keeping both versions
};

// Which side changed an item.
enum TFileCompareAction : int {
    fcaNone = 0,
    fcaKeepOpen = 1,  // only the open file changed it
    fcaTakeOther = 2, // the other version is taken
    fcaConflict = 3,  // both changed it
};

inline constexpr int MergeModeUndecided = 0;
inline constexpr int MergeModeReload = 2;
inline constexpr int MergeModeMerge = 4;

struct TFileCompareItem {
    int Kind = fckOneSide;
    int Decision = MergeModeMerge;
    TCustomQozData *Data1 = nullptr; // the open file's node
    TCustomQozData *Data2 = nullptr; // the other copy's node
    TGlobalVariable *Var1 = nullptr;
    TGlobalVariable *Var2 = nullptr;
    int Action = fcaNone;
    bool CanChange = true;
    bool IsVariable = false;
    // Conflicts shown to the user: changeable, changed on both sides.
    bool IsConflict() const { return CanChange && Kind == fckChanged && Action == fcaConflict; }
};

using TFileCompareList = std::vector<std::unique_ptr<TFileCompareItem>>;

// The order in which the items of a list are applied: variables first, then
// lower kinds first; new nodes parents before children and siblings in their
// order; deletions from the deepest node up. A total order, so the list can
// be sorted with any algorithm; items that tie keep their order.
void OrderForApplying(TFileCompareList &List);

} // namespace bvx
