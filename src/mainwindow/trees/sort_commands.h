#pragma once
// The order a sort command gives a folder.

#include <QString>

namespace bvx
{

struct TFolderSorting {
    int Field = 0;           // -1 stored order, 0 description, 12 text, 3..6 dates and use count
    int Mode = 0;            // 1: by length
    bool Descending = false;
};

// The sorting the sort menu's item Command (its object name) gives a folder
// sorted as Current: each item sets its field, mode or direction and keeps
// the others; "By position" is always ascending. Unknown names keep Current.
TFolderSorting SortingFor(const QString &Command, const TFolderSorting &Current);

} // namespace bvx
