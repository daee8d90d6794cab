#include "mainwindow/tree_sort.h"

#include "mainwindow/tree_rows.h"
#include "phrasedata/nodes.h"

#include <algorithm>
#include <numeric>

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
    if (item->IsTrashFolder())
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

TSortKey PhraseSortKey(const TPhraseRow &Row, int Column)
{
    TSortKey k;
    TCustomQozData *item = Row.RowItem();
    if (!item || Row.Up)
        return k;
    auto *data = dynamic_cast<TQozData *>(item);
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

namespace
{
// Asks for the head of a row's nodes (type, dates, virtual table) a few rows
// before their key is read: the nodes of a long list lie far apart in memory.
void PrefetchRowNodes(const TPhraseRow &Row)
{
    for (const TCustomQozData *d : {Row.Shown, Row.Link})
        if (d)
            for (int at = 0; at < 256; at += 64)
                __builtin_prefetch(reinterpret_cast<const char *>(d) + at);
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
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (i + kAhead < Rows.size())
            PrefetchRowNodes(Rows[i + kAhead]);
        TSortKey k = PhraseSortKey(Rows[i], Column);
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
