#pragma once
// Order of the phrase list: the fixed ranks (up entry, separators, folders,
// other items, trash) that hold in every column and direction, the column
// comparisons, and the header clicks that cycle ascending, descending and
// the stored order, remembered per folder while the program runs.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace bvx
{

class TCustomQozData;

// Number of columns of the phrase list.
constexpr int PhraseColumnCount = 16;
// Columns shown at first (Text, All users count, Items and Autotext options are not).
bool PhraseColumnShownAtFirst(int Column);

// One row of the phrase list: the item whose content it shows and the link
// node (null unless the row is a link). The row item is the link when set.
struct TPhraseRow {
    TCustomQozData *Shown = nullptr;
    TCustomQozData *Link = nullptr;
    bool Up = false; // the ".." entry standing for the listed folder's parent
    TCustomQozData *RowItem() const { return Link ? Link : Shown; }
};

// The rank part of the order: smaller ranks come first in both directions.
enum TRowRank { rrUp = 0, rrSeparator = 1, rrFolder = 2, rrItem = 3, rrTrash = 4 };
TRowRank RowRank(const TPhraseRow &Row);

// Sort key of a row in a column: a text compared ignoring the case of A-Z,
// or a number (dates as milliseconds); column 12 has none (all rows equal).
struct TSortKey {
    QString Text;
    qint64 Number = 0;
    bool IsText = false;
};
TSortKey PhraseSortKey(const TPhraseRow &Row, int Column);
// Ordinal comparison ignoring the case of the letters A to Z only.
int CompareTextAZ(const QString &A, const QString &B);

// Sorts rows stably: ranks first, then the column's comparison in the
// direction (descending when Descending is true). Keys are computed once.
void SortPhraseRows(std::vector<TPhraseRow> &Rows, int Column, bool Descending);
// The same order as positions into Rows.
std::vector<size_t> PhraseSortOrder(const std::vector<TPhraseRow> &Rows, int Column, bool Descending);

// Sort state of the phrase list (the main window's fields).
class TPhraseSortState
{
public:
    enum TClick { hcIgnored, hcStoredOrder, hcSorted };
    // A left click on a header column while Folder is listed.
    TClick HeaderClick(TCustomQozData *Folder, int Column);
    // A double click on the header: the click that comes with it is ignored.
    void HeaderDblClick() { SkipHeaderClick = true; }
    // Stored order, no glyph.
    void ResetPhraseSortOrder() { CurSortMode = 2, DescendingOrder = false; }
    // Takes the remembered sort of Folder; false when it has none. The high
    // byte becomes CurSortMode; any value but 0 sorts descending.
    bool UpdateSortOpts(TCustomQozData *Folder);
    // The folder is gone: its memory goes with it.
    void Forget(TCustomQozData *Folder) { PhraseSortOpts.remove(Folder); }
    bool Sorted() const { return CurSortMode != 2; }
    bool Descending() const { return DescendingOrder; }

    int CurSortMode = 2; // 0 ascending, 1 descending, 2 stored order
    bool DescendingOrder = false;
    int SortColumn = 0;
    bool SkipHeaderClick = false;
    // Direction in the high byte, column in the low byte, per folder.
    QHash<const TCustomQozData *, quint16> PhraseSortOpts;
};

} // namespace bvx
