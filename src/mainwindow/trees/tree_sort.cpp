#include "mainwindow/trees/tree_sort.h"

#include "mainwindow/trees/tree_rows.h"
#include "phrasedata/nodes.h"

#include <algorithm>
#include <numeric>
#include <typeinfo>

namespace bvx
{

bool PhraseColumnShownAtFirst(int Column)
{
    return Column >= 0 && Column < 12;
}

namespace
{
bool FolderLike(TCustomQozData *D)
{
    switch (D->DataType()) {
    case dtMainFile:
    case dtFile:
    case dtFolder:
    case dtDynamicFolder:
        return true;
    default:
        return false;
    }
}

qint64 DateKey(const QDateTime &D)
{
    return D.isValid() ? D.toMSecsSinceEpoch() : 0;
}
} // namespace

TRowRank RowRank(const TPhraseRow &Row)
{
    if (Row.Up)
        return rrUp;
    if (Row.Shown && Row.Shown->DataType() == dtSeparator)
        return rrSeparator;
    TCustomQozData *item = Row.RowItem();
    if (!item)
        return rrItem;
    const TQozDataType type = item->DataType();
    // Phrases, variables and separators are made of their own classes, never
    // of a folder's (the only one to answer IsTrashFolder): their virtual
    // table need not be read, a line less for each row of a long list.
    if (type != dtPhrase && type != dtVariable && type != dtSeparator && item->IsTrashFolder())
        return rrTrash;
    return FolderLike(item) ? rrFolder : rrItem;
}

int CompareTextAZ(const QString &A, const QString &B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

namespace
{
// dynamic_cast to TQozData, answered from the last row's type when the next
// row is of the same type (most rows of a list are): the base's place in an
// object depends only on the object's most derived type, and the cast walks
// the type names of the hierarchy each time.
class TDataCast
{
public:
    TQozData *operator()(TCustomQozData *D)
    {
        const std::type_info *type = &typeid(*D);
        if (type != fType) {
            TQozData *data = dynamic_cast<TQozData *>(D);
            fType = type;
            fIsData = data != nullptr;
            fDelta = data ? reinterpret_cast<char *>(data) - reinterpret_cast<char *>(D) : 0;
            return data;
        }
        return fIsData ? reinterpret_cast<TQozData *>(reinterpret_cast<char *>(D) + fDelta)
                       : nullptr;
    }

private:
    const std::type_info *fType = nullptr;
    std::ptrdiff_t fDelta = 0;
    bool fIsData = false;
};

// Whether a column's key is one of TQozData's own fields.
bool DataColumn(int Column)
{
    switch (Column) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 13:
    case 15:
        return true;
    default:
        return false;
    }
}

TSortKey SortKeyOf(const TPhraseRow &Row, int Column, TDataCast &Cast)
{
    TSortKey k;
    TCustomQozData *item = Row.RowItem();
    if (!item || Row.Up)
        return k;
    TQozData *data = DataColumn(Column) ? Cast(item) : nullptr;
    const auto text = [&k](const QString &S) {
        k.IsText = true;
        k.Text = S;
    };
    switch (Column) {
    case 0:
        text(item->Description());
        break;
    case 1:
        text(data ? data->TmpAutotext() : QString());
        break;
    case 2:
        k.Number = data ? data->TmpHotkey() : 0;
        break;
    case 3:
        k.Number = DateKey(item->CreateDate());
        break;
    case 4:
        k.Number = DateKey(item->LastModDate());
        break;
    case 5:
        k.Number = data ? DateKey(data->fLastExec) : 0;
        break;
    case 6:
        k.Number = data ? data->GetExecCount() : 0;
        break;
    case 7:
        text(item->LastSQLEditor());
        break;
    case 8:
        text(GetAppRestrictionText(item, QString(), false));
        break;
    case 9:
        text(GetReadAccessText(item, QString(), true));
        break;
    case 10:
        text(WritePermissionText(item, QString(), true));
        break;
    case 11:
        k.Number = item->Size();
        break;
    case 13:
        k.Number = data ? data->GetAllExecCount() : 0;
        break;
    case 14:
        k.Number = item->IsFolder() ? item->AsFolder()->TotalCount() : 1;
        break;
    case 15:
        k.Number = data ? data->TmpAutoMode() : 0;
        break;
    default: // 12 Text: every row equal
        break;
    }
    return k;
}

} // namespace

TSortKey PhraseSortKey(const TPhraseRow &Row, int Column)
{
    TDataCast cast;
    return SortKeyOf(Row, Column, cast);
}

namespace
{
// The fields a sort reads from a row's nodes, named through a class derived
// from the node (they are protected), so their lines can be asked for a few
// rows ahead: the nodes of a long list lie far apart in memory, and without
// it nearly all the time of a numeric sort is spent waiting for them.
struct TKeyFields : TQozData {
    // The type, read for the rank of every row.
    static const void *TypeOf(const TCustomQozData *D) { return &(D->*(&TKeyFields::fDataType)); }
    // The key of Column read from a node field (Data: Item as TQozData, or
    // null); null for keys that are computed or texts.
    static const void *KeyOf(const TCustomQozData *Item, const TQozData *Data, int Column)
    {
        switch (Column) {
        case 3:
            return &(Item->*(&TKeyFields::fCreateDate));
        case 4:
            return &(Item->*(&TKeyFields::fModDate));
        default:
            break;
        }
        if (!Data)
            return nullptr;
        switch (Column) {
        case 2:
            return &(Data->*(&TKeyFields::fTmpHotkey));
        case 5:
            return &Data->fLastExec;
        case 6:
            return &(Data->*(&TKeyFields::fExecCount));
        case 13:
            return &(Data->*(&TKeyFields::fAllExecCount));
        case 15:
            return &(Data->*(&TKeyFields::fTmpAutoMode));
        default:
            return nullptr;
        }
    }
};

// Asks for the lines a row's rank and key are read from: each node's head
// (its virtual table) and type, and the key field at KeyAt bytes from the row
// item (negative: not known).
// Always inlined: gcc 12 took an earlier form of these helpers, which only
// ask for lines, for functions without effects and dropped their calls.
[[gnu::always_inline]] inline void PrefetchNode(const TCustomQozData *D, bool Head)
{
    if (D) {
        if (Head)
            __builtin_prefetch(D);
        __builtin_prefetch(TKeyFields::TypeOf(D));
    }
}

// Head: the virtual tables are read too (the cast of a data column).
[[gnu::always_inline]] inline void PrefetchRowNodes(const TPhraseRow &Row, std::ptrdiff_t KeyAt,
                                                    bool Head)
{
    PrefetchNode(Row.Shown, Head);
    PrefetchNode(Row.Link, Head);
    if (const TCustomQozData *item = Row.RowItem(); item && KeyAt >= 0)
        __builtin_prefetch(reinterpret_cast<const char *>(item) + KeyAt);
}
} // namespace

std::vector<size_t> PhraseSortOrder(const std::vector<TPhraseRow> &Rows, int Column, bool Descending)
{
    // Small records move in the sort; the texts of a text column stay in
    // their own list, by row position.
    struct TKeyed {
        int Rank;
        bool IsText;
        qint64 Number;
        size_t Index;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(Rows.size());
    std::vector<QString> texts;
    constexpr size_t kAhead = 48;
    TDataCast cast;
    // Where the key field lies from the row item, learnt from the first row
    // that has it (the same for the other rows of that type; for a row of
    // another type the early ask is merely wasted).
    std::ptrdiff_t keyAt = -1;
    const bool dataColumn = DataColumn(Column);
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (i + kAhead < Rows.size())
            PrefetchRowNodes(Rows[i + kAhead], keyAt, dataColumn);
        const TPhraseRow &row = Rows[i];
        if (TCustomQozData *item = row.RowItem(); keyAt < 0 && item && !row.Up)
            if (const void *at = TKeyFields::KeyOf(item, dataColumn ? cast(item) : nullptr, Column))
                keyAt = reinterpret_cast<const char *>(at) - reinterpret_cast<const char *>(item);
        TSortKey k = SortKeyOf(row, Column, cast);
        if (k.IsText) {
            if (texts.empty())
                texts.resize(Rows.size());
            texts[i] = std::move(k.Text);
        }
        keyed.push_back({RowRank(Rows[i]), k.IsText, k.Number, i});
    }
    static const QString kNoText;
    const auto textOf = [&texts](const TKeyed &K) -> const QString & {
        return K.IsText ? texts[K.Index] : kNoText;
    };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const TKeyed &A, const TKeyed &B) {
        if (A.Rank != B.Rank)
            return A.Rank < B.Rank;
        int c;
        if (A.IsText || B.IsText)
            c = CompareTextAZ(textOf(A), textOf(B));
        else
            c = A.Number < B.Number ? -1 : (A.Number > B.Number ? 1 : 0);
        return Descending ? c > 0 : c < 0;
    });
    std::vector<size_t> order;
    order.reserve(keyed.size());
    for (const TKeyed &k : keyed)
        order.push_back(k.Index);
    return order;
}

void SortPhraseRows(std::vector<TPhraseRow> &Rows, int Column, bool Descending)
{
    const std::vector<size_t> order = PhraseSortOrder(Rows, Column, Descending);
    std::vector<TPhraseRow> sorted;
    sorted.reserve(Rows.size());
    for (size_t i : order)
        sorted.push_back(Rows[i]);
    Rows.swap(sorted);
}

TPhraseSortState::TClick TPhraseSortState::HeaderClick(TCustomQozData *Folder, int Column)
{
    if (SkipHeaderClick) {
        SkipHeaderClick = false;
        return hcIgnored;
    }
    if (!Folder)
        return hcIgnored;
    if (Column == SortColumn)
        CurSortMode = (CurSortMode + 1) % 3;
    else if (CurSortMode == 2)
        CurSortMode = 0;
    SortColumn = Column;
    DescendingOrder = CurSortMode == 1;
    if (CurSortMode == 2) {
        PhraseSortOpts.remove(Folder);
        return hcStoredOrder;
    }
    PhraseSortOpts.insert(Folder, quint16(CurSortMode * 256 + Column));
    return hcSorted;
}

bool TPhraseSortState::UpdateSortOpts(TCustomQozData *Folder)
{
    const auto it = PhraseSortOpts.constFind(Folder);
    if (!Folder || it == PhraseSortOpts.constEnd())
        return false;
    SortColumn = it.value() & 0xFF;
    CurSortMode = it.value() >> 8;
    DescendingOrder = CurSortMode != 0;
    return true;
}

} // namespace bvx
