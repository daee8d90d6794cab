/*
 * Keeps lists of records sorted by text or number and finds them by bisection. The text lists pair
 * fList, the record pointers, with TTextKeys, which packs the start of each text into a 64-bit
 * number; searches narrow by key and open texts only where keys tie. Key and record are matched by
 * index alone, so every insertion, removal or sort must change both alike. Add appends without
 * regard to order, so a Sort is needed before searching unless entries came in order. Among equal
 * entries, lookups start from the one a plain bisection would meet.
 */
#include "foundation/sorted_lists.h"

#include "foundation/text_compare.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace bvx
{

namespace
{

int Sign(int r)
{
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareExact(QStringView a, QStringView b)
{
    return Sign(CompareStrExact(a, b));
}

int CompareAsciiIgnoreCase(QStringView a, QStringView b)
{
    return Sign(CompareTextAscii(a, b));
}

// The text lists use this for sorting and for searching alike; the two must agree or bisection
// goes astray.
inline int CompareText(QStringView a, QStringView b, bool caseSensitive)
{
    return caseSensitive ? CompareExact(a, b) : CompareAsciiIgnoreCase(a, b);
}

// Does s begin with prefix, ignoring the case of a..z?
bool StartsWithAsciiIgnoreCase(QStringView s, QStringView prefix)
{
    return s.size() >= prefix.size() && CompareAsciiIgnoreCase(s.left(prefix.size()), prefix) == 0;
}

// Bisection for an equal entry; cmp(i) is the order of entry i against the
// sought key. Returns the index met first or -1.
template <typename Cmp> int ExactFind(int count, Cmp cmp)
{
    // With several equal entries this returns whichever is met first: of five equal ones, index 2.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = cmp(mid);
        if (c > 0)
            hi = mid - 1;
        else if (c < 0)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

// Bisection for the place of a new entry: the index of the equal entry met
// (Exists set), else the lower bound.
template <typename Cmp> int PositionFind(int count, Cmp cmp, bool &exists)
{
    exists = false;
    // For 10, 20, 30 and a key of 25 the steps are mid 1 (too low), then mid 2 (too high), and lo
    // ends at 2, the place between 20 and 30.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = cmp(mid);
        if (c > 0) {
            hi = mid - 1;
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            exists = true;
            return mid;
        }
    }
    return (lo < 0 || lo > count) ? 0 : lo;
}

template <typename T> bool Holds(const QList<T> &list, T item)
{
    return list.contains(item);
}

// Puts a record the list takes over at index.
template <typename T> void InsertOwned(std::vector<void *> &list, int index, std::unique_ptr<T> rec)
{
    // Released only after the insert: if the insert throws, rec still owns the record and frees
    // it.
    list.insert(list.begin() + index, rec.get());
    rec.release();
}

// fList holds untyped pointers, so a comparator may be set only on a list whose records have the
// type it casts to.
int CompareStringRecords(const void *a, const void *b, bool caseSensitive)
{
    return CompareText(static_cast<const TStringData *>(a)->Value,
                       static_cast<const TStringData *>(b)->Value, caseSensitive);
}

int CompareStringRecordsCI(const void *a, const void *b)
{
    return CompareStringRecords(a, b, false);
}

int CompareStringRecordsCS(const void *a, const void *b)
{
    return CompareStringRecords(a, b, true);
}

int CompareDictRecordsCI(const void *a, const void *b)
{
    return CompareAsciiIgnoreCase(static_cast<const TStringDictList *>(a)->Value,
                                  static_cast<const TStringDictList *>(b)->Value);
}

int CompareDictRecordsCS(const void *a, const void *b)
{
    return CompareExact(static_cast<const TStringDictList *>(a)->Value,
                        static_cast<const TStringDictList *>(b)->Value);
}

int CompareIntegerRecords(const void *a, const void *b)
{
    const int32_t x = static_cast<const TIntegerData *>(a)->Value;
    const int32_t y = static_cast<const TIntegerData *>(b)->Value;
    // Compared rather than subtracted, since the difference of two 32-bit values can overflow, as
    // with -2147483648 and 1.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareFloatRecords(const void *a, const void *b)
{
    const long double x = static_cast<const TFloatData *>(a)->Value;
    const long double y = static_cast<const TFloatData *>(b)->Value;
    return x < y ? -1 : (x > y ? 1 : 0);
}


// Index the bisection of ExactFind meets in a list of Count entries whose
// entries [First, Last) equal the key (First < Last): only the indexes are
// needed to follow its steps.
int MetIndex(int Count, int First, int Last)
{
    if (Last - First == 1)
        return First;
    // With 10 entries and the range [6, 9), mid 4 lies below the range, lo becomes 5, and mid 7 is
    // returned, as ExactFind would do after two text comparisons.
    int lo = 0;
    int hi = Count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (mid >= Last)
            hi = mid - 1;
        else if (mid < First)
            lo = mid + 1;
        else
            return mid;
    }
    return First;
}

// Range [First, Last) of entries equal to Value. Cmp(i) is the order of
// entry i against Value (full comparison), used only where the keys tie.
template <typename Cmp>
void KeyEqualRange(const TTextKeys &keys, QStringView Value, Cmp cmp, int &First, int &Last)
{
    const uint64_t key = keys.KeyOf(Value);
    // First entry whose key is not below that of Value; everything before it sorts before Value.
    const TTextKeys::TPos pos = keys.LowerBound(key);
    const int lo = pos.Index;
    if (keys.Holds(Value)) {
        // The key holds all of Value: entries with the same key are Value
        // cut short or followed by NULs (shorter first); the equal ones are
        // those as long as Value.
        const auto len = uint8_t(Value.size());
        TTextKeys::TPos first =
            keys.ScanWhile(pos, [&](int, uint64_t k, uint8_t n) { return k == key && n < len; });
        First = first.Index;
        // For "AB" the entries "AB", "AB" and "AB" plus a NUL share one key. The scan stops at the
        // third, whose length is 3.
        Last = keys.ScanWhile(first, [&](int, uint64_t k, uint8_t n) {
                       return k == key && n == len;
                   }).Index;
        return;
    }
    // Looks at no more than eight entries of the tied run.
    const int hi = keys.ScanWhile(pos, [&](int i, uint64_t k, uint8_t) {
                           return k == key && i - lo < 8; // a long run is bisected
                       }).Index;
    if (hi - lo <= 1) {
        // At most one entry with this key: one comparison places Value.
        const int c = hi == lo ? 1 : cmp(lo);
        // An entry below Value puts both bounds behind it. One above, or none at all, leaves both
        // at lo, the place for an insertion.
        First = c < 0 ? hi : lo;
        Last = c == 0 ? hi : First;
        return;
    }
    // Fewer than eight means that the run ended within the scan; otherwise its end is looked up by
    // key.
    const int end = hi - lo < 8 ? hi : keys.UpperBound(key);
    int a = lo, b = end; // first entry not below Value
    while (a < b) {
        const int mid = a + (b - a) / 2;
        if (cmp(mid) < 0)
            a = mid + 1;
        else
            b = mid;
    }
    First = a;
    // a keeps its value, so the second bisection starts at First.
    b = end; // first entry above Value
    while (a < b) {
        const int mid = a + (b - a) / 2;
        if (cmp(mid) <= 0)
            a = mid + 1;
        else
            b = mid;
    }
    Last = a;
}

// The largest key of a text beginning with Value.
uint64_t PrefixTop(const TTextKeys &keys, QStringView Value)
{
    const qsizetype n = Value.size();
    // Every text begins with the empty one, so no key may be shut out.
    if (n == 0)
        return ~uint64_t(0);
    const uint64_t key = keys.KeyOf(Value);
    if (n >= TTextKeys::KeyUnits || !keys.Holds(Value))
        return key; // the key ends within Value
    // Fills the unused low bytes with ones: the key of "AB" is 41 42 followed by zero bytes, its
    // top 41 42 followed by FF bytes.
    return key | ((uint64_t(1) << (8 * (TTextKeys::KeyUnits - n))) - 1);
}

// Visits, from Up on, the entries whose text begins with Value (ASCII letter
// case ignored), passing each one's length; they follow one another from the
// position of Value. Text(i) opens entry i's text, needed only where the keys
// cannot tell.
template <typename Text, typename Visit>
void ForEachWithPrefix(const TTextKeys &keys, QStringView Value, int Up, bool CaseSensitive,
                       Text text, Visit visit)
{
    // The length byte is exact below LongText; from there on the text itself must be asked.
    const auto length = [&](int i, uint8_t n) -> qsizetype {
        return n < TTextKeys::LongText ? n : text(i).size();
    };
    const uint64_t top = PrefixTop(keys, Value);
    int i;
    if (keys.Holds(Value)) {
        // Only the upper end is tested, so Up must not lie before the position of Value. Between
        // there and top, the key alone proves that a text begins with Value.
        i = keys.ScanWhile(keys.PosOf(Up), [&](int at, uint64_t k, uint8_t n) {
            if (k > top)
                return false;
            visit(at, length(at, n));
            return true;
        }).Index;
    } else {
        // Keys of texts beginning with Value are at most top, but not every
        // such key begins a text with Value.
        i = keys.ScanWhile(keys.PosOf(Up), [&](int at, uint64_t k, uint8_t n) {
            // The key test comes first because it spares opening a text that is already past the
            // range.
            if (k > top || !StartsWithAsciiIgnoreCase(text(at), Value))
                return false;
            visit(at, length(at, n));
            return true;
        }).Index;
    }
    // In a case-sensitive list entries differing from Value in letter case
    // may follow.
    if (CaseSensitive) {
        // Continues where the key scan stopped, this time comparing the texts themselves.
        for (; i < keys.Count() && StartsWithAsciiIgnoreCase(text(i), Value); ++i)
            visit(i, text(i).size());
    }
}

// Appends to a list what it does not hold yet. With Distinct the items
// offered are distinct from each other, so only the list's earlier content is
// checked; a long list is checked through a set.
template <typename T> class TAppendNew
{
public:
    TAppendNew(QList<T> &dest, bool distinct)
        : fDest(dest), fDistinct(distinct), fChecked(dest.size())
    {
    }
    void operator()(T item)
    {
        if (Holds(item))
            return;
        fDest.append(item);
        // Distinct items need no check against each other, so fChecked stays at the list's
        // original size. Otherwise it grows with each append, and the set, once built, is kept in
        // step.
        if (!fDistinct) {
            fChecked = fDest.size();
            if (fUseSet)
                fSeen.insert(item);
        }
    }

private:
    bool Holds(T item)
    {
        // Up to 16 entries are compared one by one; beyond that a set is built once and used from
        // then on.
        if (fChecked <= 16) {
            for (qsizetype i = 0; i < fChecked; ++i)
                if (fDest[i] == item)
                    return true;
            return false;
        }
        if (!fUseSet) {
            fSeen = QSet<T>(fDest.cbegin(), fDest.cbegin() + fChecked);
            fUseSet = true;
        }
        return fSeen.contains(item);
    }

    // The caller's list. Changing it elsewhere while this object is in use would leave fChecked
    // and fSeen out of date.
    QList<T> &fDest;
    bool fDistinct;
    bool fUseSet = false;
    qsizetype fChecked;
    QSet<T> fSeen;
};
} // namespace

// ---- TTextKeys ----

namespace
{
// A unit as the keys compare it: folded unless case-sensitive, kept to a
// byte.
inline unsigned KeyUnit(char16_t c, bool caseSensitive)
{
    unsigned u = c;
    // The unsigned subtraction wraps for units below 'a', so one test covers both ends. Folding to
    // upper case puts "_" (95) behind the letters; the text comparison must order it the same way.
    if (!caseSensitive && u - 'a' < 26u)
        u -= 32;
    // Units from 255 up share one value, which KeyOf and Holds treat as "not told apart".
    return u < 255 ? u : 255;
}

uint8_t LengthByte(QStringView S)
{
    // Lengths from LongText up all become LongText, meaning "at least this long".
    return S.size() < TTextKeys::LongText ? uint8_t(S.size()) : TTextKeys::LongText;
}
} // namespace

uint64_t TTextKeys::KeyOf(QStringView S) const
{
    // Units after one kept to 255 are left out (zero): it stands for units
    // of different order, which the rest must not contradict.
    const qsizetype n = std::min<qsizetype>(S.size(), KeyUnits);
    const char16_t *p = S.utf16();
    uint64_t key = 0;
    qsizetype i = 0;
    while (i < n) {
        const unsigned u = KeyUnit(p[i++], fCaseSensitive);
        // The first unit ends up highest, so comparing keys as numbers compares texts from the
        // left.
        key = (key << 8) | u;
        if (u == 255)
            break;
    }
    // Short texts are moved up to the top bytes: "A" gives 41 00 and sorts before "AB" with 41 42.
    // Without the shift, length would outweigh the letters.
    return i == 0 ? 0 : (i == KeyUnits ? key : key << (8 * (KeyUnits - i)));
}

bool TTextKeys::Holds(QStringView S) const
{
    // Holds is true when the key covers every unit exactly, so that equal keys can differ only by
    // trailing NULs. A longer text or a unit kept to 255 rules that out.
    if (S.size() > KeyUnits)
        return false;
    for (const QChar c : S)
        if (KeyUnit(c.unicode(), fCaseSensitive) == 255)
            return false;
    return true;
}

void TTextKeys::TBlock::Regroup(size_t From)
{
    // Groups beyond the end get all bits set, so that counting smaller first keys passes them by.
    // From spares the groups before a change.
    for (size_t g = From; g < MaxGroups; ++g)
        GroupFirst[g] = g * GroupSize < Keys.size() ? Keys[g * GroupSize] : ~uint64_t(0);
}

template <bool OrEqual> size_t TTextKeys::TBlock::GroupOf(uint64_t Key) const
{
    // Groups after the first whose first key is below Key, counted without
    // branches over the two lines. A key of all bits set sorts with the
    // padding: keep to the real groups.
    size_t g = 0;
    // Group 0 is the answer when no later group qualifies, so the count starts at 1. Since keys
    // are sorted, the count is the number of the last group that can hold the boundary.
    for (size_t i = 1; i < MaxGroups; ++i)
        g += OrEqual ? GroupFirst[i] <= Key : GroupFirst[i] < Key;
    // Returns the index of the group's first key, not the group's number.
    return std::min(g * GroupSize, Keys.size());
}

template <bool OrEqual> size_t TTextKeys::TBlock::Before(uint64_t Key, size_t Group) const
{
    const size_t end = std::min(Group + GroupSize, Keys.size());
    size_t j = Group;
    // The count is the offset because the keys are sorted. For a group starting 3, 5, 5, 9 and Key
    // 5 it adds 1 without OrEqual and 3 with it.
    for (size_t i = Group; i < end; ++i)
        j += OrEqual ? Keys[i] <= Key : Keys[i] < Key;
    return j;
}

size_t TTextKeys::BlockOf(int Index) const
{
    // The last block starting at or before Index.
    const auto it = std::upper_bound(fStart.begin(), fStart.end(), Index);
    // With block starts 0, 200 and 350, index 200 belongs to block 1 and index 199 to block 0.
    return it == fStart.begin() ? 0 : size_t(it - fStart.begin() - 1);
}

void TTextKeys::Renumber(size_t FromBlock)
{
    // Takes the block before FromBlock as correct and counts on from it.
    int start = FromBlock == 0 ? 0 : fStart[FromBlock - 1] + int(fBlocks[FromBlock - 1].Keys.size());
    for (size_t b = FromBlock; b < fBlocks.size(); ++b) {
        fStart[b] = start;
        start += int(fBlocks[b].Keys.size());
    }
}

void TTextKeys::Split(size_t b)
{
    // Insert calls this once a block holds one key more than 2 * BlockSize. The first BlockSize
    // keys stay, the rest move to a new block behind it.
    TBlock tail;
    {
        TBlock &blk = fBlocks[b];
        tail.Keys.assign(blk.Keys.begin() + BlockSize, blk.Keys.end());
        tail.Lengths.assign(blk.Lengths.begin() + BlockSize, blk.Lengths.end());
        blk.Keys.resize(BlockSize);
        blk.Lengths.resize(BlockSize);
        // Groups before this one kept their keys, so their first keys still hold.
        blk.Regroup(BlockSize / GroupSize);
    }
    tail.Regroup();
    const uint64_t first = tail.Keys.front();
    // This insert may move the blocks, so the reference blk is confined to the scope above.
    // Blocks, first keys and starts must all gain their entry at the same place.
    fBlocks.insert(fBlocks.begin() + ptrdiff_t(b + 1), std::move(tail));
    fFirstKey.insert(fFirstKey.begin() + ptrdiff_t(b + 1), first);
    // Later starts stay as they are: splitting moves keys between blocks but does not change the
    // total.
    fStart.insert(fStart.begin() + ptrdiff_t(b + 1), fStart[b] + int(BlockSize));
}

void TTextKeys::Insert(int Index, QStringView S)
{
    // The first entry needs a block to go into; its placeholder first key is replaced further
    // down.
    if (fBlocks.empty()) {
        fBlocks.emplace_back();
        fBlocks.back().Regroup();
        fFirstKey.push_back(0);
        fStart.push_back(0);
    }
    // An index between two blocks goes to the end of the earlier one.
    const size_t b = Index == 0 ? 0 : BlockOf(Index - 1);
    TBlock &blk = fBlocks[b];
    // May equal the block's size, which appends to the block.
    const size_t j = size_t(Index - fStart[b]);
    blk.Keys.insert(blk.Keys.begin() + ptrdiff_t(j), KeyOf(S));
    blk.Lengths.insert(blk.Lengths.begin() + ptrdiff_t(j), LengthByte(S));
    // Groups before the changed one keep their first keys.
    blk.Regroup(j / GroupSize);
    fFirstKey[b] = blk.Keys.front();
    ++fCount;
    for (size_t k = b + 1; k < fStart.size(); ++k)
        ++fStart[k];
    // Done last, because Split reads fStart and needs the counts to be right.
    if (blk.Keys.size() > 2 * BlockSize)
        Split(b);
}

void TTextKeys::Erase(int Index)
{
    const size_t b = BlockOf(Index);
    TBlock &blk = fBlocks[b];
    const size_t j = size_t(Index - fStart[b]);
    blk.Keys.erase(blk.Keys.begin() + ptrdiff_t(j));
    blk.Lengths.erase(blk.Lengths.begin() + ptrdiff_t(j));
    --fCount;
    // An empty block is removed at once: it has no first key, and searches go by the first key of
    // each block.
    if (blk.Keys.empty()) {
        fBlocks.erase(fBlocks.begin() + ptrdiff_t(b));
        fFirstKey.erase(fFirstKey.begin() + ptrdiff_t(b));
        fStart.erase(fStart.begin() + ptrdiff_t(b));
        // Closes the gap that the removed block leaves in the starts.
        Renumber(b);
        return;
    }
    blk.Regroup(j / GroupSize);
    fFirstKey[b] = blk.Keys.front();
    for (size_t k = b + 1; k < fStart.size(); ++k)
        --fStart[k];
}

void TTextKeys::Clear()
{
    fBlocks.clear();
    fFirstKey.clear();
    fStart.clear();
    fCount = 0;
}

void TTextKeys::Rebuild(int Count, const std::function<QStringView(int)> &TextAt)
{
    // New arrays of the exact size: clearing would keep the old capacity.
    const int full = int(2 * BlockSize);
    // Rounded up: 25 entries in blocks of 10 would need 3. A count of zero gives no blocks at all.
    const size_t nb = size_t((Count + full - 1) / full);
    fBlocks = std::vector<TBlock>();
    fFirstKey = std::vector<uint64_t>();
    fStart = std::vector<int>();
    fBlocks.reserve(nb);
    fFirstKey.reserve(nb);
    fStart.reserve(nb);
    // Blocks are filled to the limit, so the next insertion into a full one splits it.
    for (int i = 0; i < Count; i += full) {
        const int n = std::min(Count - i, full);
        TBlock &blk = fBlocks.emplace_back();
        blk.Keys.reserve(size_t(n));
        blk.Lengths.reserve(size_t(n));
        for (int k = i; k < i + n; ++k) {
            const QStringView text = TextAt(k);
            blk.Keys.push_back(KeyOf(text));
            blk.Lengths.push_back(LengthByte(text));
        }
        blk.Regroup();
        fFirstKey.push_back(blk.Keys.front());
        fStart.push_back(i);
    }
    fCount = Count;
}

TTextKeys::TPos TTextKeys::PosOf(int Index) const
{
    // An index at or past the end gives the position behind the last block.
    if (Index >= fCount)
        return {fBlocks.size(), 0, fCount};
    const size_t b = BlockOf(Index);
    return {b, size_t(Index - fStart[b]), Index};
}

TTextKeys::TPos TTextKeys::LowerBound(uint64_t Key) const
{
    // Blocks whose first key is below Key may hold the place; the last of
    // them is the one.
    const size_t nb = size_t(std::lower_bound(fFirstKey.begin(), fFirstKey.end(), Key) -
                             fFirstKey.begin());
    // There are no blocks, or the very first key is already not below Key.
    if (nb == 0)
        return {0, 0, 0};
    const TBlock &blk = fBlocks[nb - 1];
    const size_t g = blk.GroupOf<false>(Key);
    // The lengths and entries of the group are read next: fetch them while
    // the group's keys are counted.
    __builtin_prefetch(blk.Lengths.data() + g);
    // The owner's record pointers that belong to this block, used for fetching ahead; the result
    // does not depend on them.
    const void *const *entries = fEntries ? fEntries->data() + fStart[nb - 1] : nullptr;
    if (entries) {
        __builtin_prefetch(entries + g);
        __builtin_prefetch(entries + g + GroupSize - 1);
    }
    const size_t j = blk.Before<false>(Key, g);
    // All keys of this block are below Key, so the place is the start of the next block or the end
    // of the list.
    if (j == blk.Keys.size())
        return {nb, 0, nb < fStart.size() ? fStart[nb] : fCount};
    // entries[j] is really read here, so fList must be at least as long as the keys whenever a
    // search runs.
    if (entries)
        __builtin_prefetch(entries[j]);
    return {nb - 1, j, fStart[nb - 1] + int(j)};
}

int TTextKeys::UpperBound(uint64_t Key) const
{
    const size_t nb = size_t(std::upper_bound(fFirstKey.begin(), fFirstKey.end(), Key) -
                             fFirstKey.begin());
    // Even the first key is above Key, so nothing lies at or below it.
    if (nb == 0)
        return 0;
    const TBlock &blk = fBlocks[nb - 1];
    // Index behind the last key not above Key; with LowerBound it encloses the run of equal keys.
    return fStart[nb - 1] + int(blk.Before<true>(Key, blk.GroupOf<true>(Key)));
}

// ---- TRecordPool ----

template <typename T> T *TRecordPool<T>::New()
{
    TSlot *slot;
    // Slots given back by Free are used again before a new one is taken.
    if (fFree) {
        slot = fFree;
        fFree = slot->Next;
    } else {
        // Equality means that there is no room in the last block; Release sets the same value so
        // that the next New starts a block.
        if (fUsedInLast == BlockSize) {
            fBlocks.push_back(std::make_unique<TSlot[]>(BlockSize));
            fUsedInLast = 0;
        }
        slot = &fBlocks.back()[fUsedInLast++];
    }
    return new (&slot->Rec) T();
}

template <typename T> void TRecordPool<T>::Free(T *Rec)
{
    // The record is destroyed by hand because its storage stays with the pool and now carries the
    // link of the free list.
    Rec->~T();
    TSlot *slot = reinterpret_cast<TSlot *>(Rec);
    slot->Next = fFree;
    fFree = slot;
}

template <typename T> void TRecordPool<T>::Release()
{
    // Drops the storage of all slots at once. Records still in use must have gone through Free
    // before, as TDataStringList::Clear does.
    fBlocks.clear();
    fUsedInLast = BlockSize;
    // The free list points into the blocks just released and must not be followed again.
    fFree = nullptr;
}

// The member bodies are in this source file, so the one record type in use is instantiated here
// for other files.
template class TRecordPool<TStringData>;

// ---- TDataList ----

void TDataList::Delete(int Index)
{
    // Removes the pointer only; the derived lists free the record before calling this.
    fList.erase(fList.begin() + Index);
}

void TDataList::Sort()
{
    SortWithComparator(CompareDataProc);
}

void TDataList::Clear()
{
    fList.clear();
}

void TDataList::SortWithComparator(TDataCompareProc ACompProc)
{
    if (!ACompProc)
        return;
    // std::sort is not stable, so entries that compare equal may change places with each other.
    std::sort(fList.begin(), fList.end(),
              [ACompProc](const void *a, const void *b) { return ACompProc(a, b) < 0; });
    // Keys go by position, so the text lists must rebuild them after the records have moved.
    Reordered();
}

// ---- TDataStringList ----

TDataStringList::TDataStringList()
{
    CompareDataProc = CompareStringRecordsCI;
    fKeys.SetEntries(&fList);
}

TDataStringList::~TDataStringList()
{
    TDataStringList::Clear();
}

void TDataStringList::Delete(int Index)
{
    // Must come first: GetItem reads the pointer that the last step removes.
    fRecords.Free(GetItem(Index));
    fKeys.Erase(Index);
    TDataList::Delete(Index);
}

void TDataStringList::Clear()
{
    // Records hold a QString, so each is destroyed before the pool drops its blocks.
    for (void *p : fList)
        fRecords.Free(static_cast<PStringData>(p));
    fRecords.Release();
    fKeys.Clear();
    TDataList::Clear();
}

void TDataStringList::InsertItem(int Index, const QString &Value, void *Data)
{
    PStringData rec = fRecords.New();
    rec->Data = Data;
    rec->Value = Value;
    // Record and key go in at the same index; this is the step that keeps fList and fKeys matched.
    fList.insert(fList.begin() + Index, rec);
    fKeys.Insert(Index, Value);
}

void TDataStringList::SetCaseSensitive(bool Value)
{
    fCaseSensitive = Value;
    CompareDataProc = Value ? CompareStringRecordsCS : CompareStringRecordsCI;
    // Flag, comparator and keys have to change together. Nothing is sorted here, so a list already
    // filled needs a Sort before the next search.
    fKeys.SetCaseSensitive(Value);
    Reordered();
}

void TDataStringList::Reordered()
{
    // Also after texts were changed in place, which a Sort must follow.
    fKeys.Rebuild(Count(), [this](int i) { return QStringView(GetItem(i)->Value); });
}

int TDataStringList::CompareValue(int Index, QStringView Value) const
{
    // Gives the order of the entry against Value, not the reverse, as KeyEqualRange expects.
    return CompareText(GetItem(Index)->Value, Value, fCaseSensitive);
}

void TDataStringList::EqualRange(QStringView Value, int &First, int &Last) const
{
    KeyEqualRange(
        fKeys, Value, [&](int i) { return CompareValue(i, Value); }, First, Last);
}

void TDataStringList::Add(const QString &Value, void *Data)
{
    InsertItem(Count(), Value, Data);
}

int TDataStringList::Insert(const QString &Value, void *Data)
{
    bool exists;
    const int index = IndexOfValue(Value, exists);
    // Equal texts are allowed: the new entry goes in front of the equal one met, otherwise at its
    // sorted place.
    InsertItem(index, Value, Data);
    return index;
}

int TDataStringList::InsertAtIndex(int Index, const QString &Value, void *Data)
{
    InsertItem(Index, Value, Data);
    return 0;
}

int TDataStringList::InsertIfNotExists(const QString &Value, void *Data, bool &Exists)
{
    const int index = IndexOfValue(Value, Exists);
    // When the text is there already, Data is not stored and the index of the existing entry is
    // returned.
    if (!Exists)
        InsertItem(index, Value, Data);
    return index;
}

void TDataStringList::Delete(const QString &Value, void *Data)
{
    int first, last;
    EqualRange(Value, first, last);
    if (first == last)
        return;
    // Removes at most one entry. The one met is tried first, then those below it going down, then
    // those above; this order decides which goes when several carry the same Data.
    const int k = MetIndex(Count(), first, last);
    if (GetItem(k)->Data == Data) {
        Delete(k);
        return;
    }
    for (int i = k - 1; i >= first; --i) {
        if (GetItem(i)->Data == Data) {
            Delete(i);
            return;
        }
    }
    for (int i = k + 1; i < last; ++i) {
        if (GetItem(i)->Data == Data) {
            Delete(i);
            return;
        }
    }
}

void *TDataStringList::DeleteOne(const QString &Value)
{
    const int k = IndexOfValue(Value);
    if (k < 0)
        return nullptr;
    // Read before Delete, which hands the record back to the pool.
    void *data = GetItem(k)->Data;
    Delete(k);
    return data;
}

void TDataStringList::DeleteSlow(void *Data, bool FindAll)
{
    // Runs from the end so that a removal does not shift entries still to be looked at.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->Data == Data) {
            Delete(i);
            if (!FindAll)
                return;
        }
    }
}

void TDataStringList::DeleteSlow(const QString &Value, void *Data)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->Data == Data && SameValue(i, Value))
            Delete(i);
    }
}

int TDataStringList::IndexOfValue(const QString &Value, bool &Exists) const
{
    int first, last;
    EqualRange(Value, first, last);
    Exists = first < last;
    // Without an equal entry, first is the sorted place for Value, which Insert uses directly.
    return Exists ? MetIndex(Count(), first, last) : first;
}

int TDataStringList::IndexOfValue(const QString &Value) const
{
    int first, last;
    EqualRange(Value, first, last);
    return first < last ? MetIndex(Count(), first, last) : -1;
}

void *TDataStringList::Find(const QString &Value) const
{
    const int k = IndexOfValue(Value);
    return k < 0 ? nullptr : GetItem(k)->Data;
}

void *TDataStringList::FindOne(const QString &Value) const
{
    return Find(Value);
}

void TDataStringList::Find(const QString &Value, QList<void *> &DestList) const
{
    int first, last;
    EqualRange(Value, first, last);
    if (first == last)
        return;
    const int k = MetIndex(Count(), first, last);
    if (!Holds(DestList, GetItem(k)->Data))
        DestList.append(GetItem(k)->Data);
    for (int i = k - 1; i >= first; --i) {
        // The walk on this side ends at the first Data that DestList already holds.
        if (Holds(DestList, GetItem(i)->Data))
            break;
        DestList.append(GetItem(i)->Data);
    }
    for (int i = k + 1; i < last; ++i) {
        if (Holds(DestList, GetItem(i)->Data))
            break;
        DestList.append(GetItem(i)->Data);
    }
}

void TDataStringList::FindWithValue(const QString &Value, QList<PStringData> &DestList) const
{
    int first, last;
    EqualRange(Value, first, last);
    if (first == last)
        return;
    // All equal entries are added, the one met first, then those below it going down, then those
    // above going up.
    const int k = MetIndex(Count(), first, last);
    if (!Holds(DestList, GetItem(k)))
        DestList.append(GetItem(k));
    for (int i = k - 1; i >= first; --i)
        DestList.append(GetItem(i));
    for (int i = k + 1; i < last; ++i)
        DestList.append(GetItem(i));
}

void *TDataStringList::FindWithValueIgnore(const QString &Value, void *IgnoreData,
                                           const TStringDataCompareProc &CompareProc) const
{
    int first, last;
    EqualRange(Value, first, last);
    if (first == last || !CompareProc)
        return nullptr;
    // The candidates are offered in the usual order, the one met, then below, then above; the
    // first that CompareProc accepts wins.
    const int k = MetIndex(Count(), first, last);
    if (CompareProc(GetItem(k), IgnoreData))
        return GetItem(k)->Data;
    for (int i = k - 1; i >= first; --i) {
        if (CompareProc(GetItem(i), IgnoreData))
            return GetItem(i)->Data;
    }
    for (int i = k + 1; i < last; ++i) {
        if (CompareProc(GetItem(i), IgnoreData))
            return GetItem(i)->Data;
    }
    return nullptr;
}

// The entries equal to Value (the one the bisection meets, then those below
// it), then, upwards, those beginning with Value that are not longer than it
// or longer by at least PartDif. The entries that begin with Value follow one
// another; the keys give their run and lengths without opening the texts.
void TDataStringList::FindWithValuePart(const QString &Value, QList<PStringData> &DestList,
                                        int PartDif) const
{
    int first, last;
    EqualRange(Value, first, last);
    const bool exists = first < last;
    const int k = exists ? MetIndex(Count(), first, last) : first;
    // The place is behind the last entry, so nothing equals Value or begins with it.
    if (k >= Count())
        return;
    // Each entry is a different record, so new finds need no check against each other.
    TAppendNew<PStringData> add(DestList, true);
    const qsizetype len = Value.size();
    int up = k;
    if (exists) {
        for (int i = k; i >= first; --i)
            add(GetItem(i));
        // Equal entries above k are not lost: the prefix walk meets them and passes them by n <=
        // len.
        up = k + 1;
    }
    ForEachWithPrefix(
        fKeys, Value, up, fCaseSensitive,
        [this](int i) -> const QString & { return GetItem(i)->Value; },
        [&](int i, qsizetype n) {
            // For "AB" with PartDif 3, texts of length 5 or more pass, while "ABC" and "ABCD" are
            // left out.
            if (n >= len + PartDif || n <= len)
                add(GetItem(i));
        });
}

void TDataStringList::GetStrings(QStringList *AList) const
{
    if (!AList)
        return;
    QString last;
    for (void *p : fList) {
        const QString &v = static_cast<PStringData>(p)->Value;
        // Cuts a run of identical texts to one. The comparison is exact, so "a" and "A" are both
        // listed even when the list ignores case.
        if (v != last) {
            AList->append(v);
            last = v;
        }
    }
}

void TDataStringList::GetStringsEx(QStringList *AList, TDataListFilterProc FilterProc) const
{
    if (!AList)
        return;
    QString last;
    for (void *p : fList) {
        const PStringData rec = static_cast<PStringData>(p);
        // An entry that is filtered out does not change last, so a later one with the same text
        // can still be listed.
        if (FilterProc && !FilterProc(rec->Data))
            continue;
        if (rec->Value != last) {
            AList->append(rec->Value);
            last = rec->Value;
        }
    }
}

// ---- TRegExList ----

TRegExList::~TRegExList()
{
    TRegExList::Clear();
}

void TRegExList::Delete(int Index)
{
    // RE[i] is the expression built from entry i, so both lists must lose the same index.
    RE.erase(RE.begin() + Index);
    TDataStringList::Delete(Index);
}

void TRegExList::Sort()
{
    TDataStringList::Sort();
    // Sorting moves the records but not the expressions, so each expression is given the pattern
    // now at its index.
    for (int i = 0; i < Count(); ++i)
        RE[size_t(i)]->setPattern(GetItem(i)->Value);
}

void TRegExList::Clear()
{
    RE.clear();
    TDataStringList::Clear();
}

void TRegExList::InsertItem(int Index, const QString &Value, void *Data)
{
    // With this option "^" and "$" also match at the line ends inside the text.
    auto re = std::make_unique<QRegularExpression>(Value, QRegularExpression::MultilineOption);
    RE.insert(RE.begin() + Index, std::move(re));
    TDataStringList::InsertItem(Index, Value, Data);
}

void TRegExList::FindRegExValue(const QString &Value,
                                std::vector<std::unique_ptr<TStringData>> &DestList) const
{
    bool haveLast = false;
    QString lastPattern;
    QString lastMatch;
    for (int i = 0; i < Count(); ++i) {
        const PStringData rec = GetItem(i);
        QString matched;
        // Equal patterns stand next to each other in a sorted list, so the match of the previous
        // entry is used again.
        if (haveLast && rec->Value == lastPattern) {
            matched = lastMatch;
        } else {
            const QRegularExpression &re = *RE[size_t(i)];
            // An invalid pattern never matches.
            const QRegularExpressionMatch m =
                re.isValid() ? re.match(Value) : QRegularExpressionMatch();
            if (!m.hasMatch()) {
                // Without a match there is nothing to reuse, so an equal pattern that follows is
                // run again.
                haveLast = false;
                continue;
            }
            matched = m.captured(0);
            haveLast = true;
            lastPattern = rec->Value;
            lastMatch = matched;
        }
        // The caller receives records of its own, with the Data of the entry and the matched text,
        // not the pattern, in Value.
        auto out = std::make_unique<TStringData>();
        out->Data = rec->Data;
        out->Value = matched;
        DestList.push_back(std::move(out));
    }
}

// ---- TDataStringDictionary ----

TDataStringDictionary::TDataStringDictionary()
{
    // Holds one entry per distinct text, under the comparison in force, with a list of the Data
    // stored under it.
    CompareDataProc = CompareDictRecordsCI;
    fKeys.SetEntries(&fList);
}

TDataStringDictionary::~TDataStringDictionary()
{
    TDataStringDictionary::Clear();
}

void TDataStringDictionary::Delete(int Index)
{
    // These records are allocated one by one, not from a pool.
    delete GetItem(Index);
    fKeys.Erase(Index);
    TDataList::Delete(Index);
}

void TDataStringDictionary::Clear()
{
    for (void *p : fList)
        delete static_cast<TStringDictList *>(p);
    fKeys.Clear();
    TDataList::Clear();
}

void TDataStringDictionary::InsertItem(int Index, const QString &Value, void *)
{
    auto rec = std::make_unique<TStringDictList>();
    rec->Value = Value;
    InsertOwned(fList, Index, std::move(rec));
    fKeys.Insert(Index, Value);
}

void TDataStringDictionary::SetCaseSensitive(bool Value)
{
    fCaseSensitive = Value;
    CompareDataProc = Value ? CompareDictRecordsCS : CompareDictRecordsCI;
    // As in TDataStringList, this changes the rules without sorting, so a filled dictionary needs
    // a Sort afterwards.
    fKeys.SetCaseSensitive(Value);
    Reordered();
}

void TDataStringDictionary::Reordered()
{
    // Also after texts were changed in place, which a Sort must follow.
    fKeys.Rebuild(Count(), [this](int i) { return QStringView(GetItem(i)->Value); });
}

int TDataStringDictionary::CompareValue(int Index, QStringView Value) const
{
    return CompareText(GetItem(Index)->Value, Value, fCaseSensitive);
}

void TDataStringDictionary::EqualRange(QStringView Value, int &First, int &Last) const
{
    KeyEqualRange(
        fKeys, Value, [&](int i) { return CompareValue(i, Value); }, First, Last);
}

int TDataStringDictionary::PositionOf(QStringView Value, bool &Exists) const
{
    int first, last;
    EqualRange(Value, first, last);
    Exists = first < last;
    // Either the index of the entry or the place where it would have to be inserted.
    return Exists ? MetIndex(Count(), first, last) : first;
}

int TDataStringDictionary::Insert(const QString &Value, void *Data)
{
    bool exists;
    const int index = PositionOf(Value, exists);
    if (!exists)
        InsertItem(index, Value, nullptr);
    // The same Data may be added twice under one text; Delete with that Data then takes away one
    // of the two.
    GetItem(index)->List.append(Data);
    return index;
}

void TDataStringDictionary::Delete(const QString &Value)
{
    const int k = IndexOfValue(Value);
    if (k >= 0)
        Delete(k);
}

void TDataStringDictionary::Delete(const QString &Value, void *Data)
{
    const int k = IndexOfValue(Value);
    if (k < 0)
        return;
    TStringDictList *rec = GetItem(k);
    // The entry goes with its last Data. One whose list was empty before stays, because removeOne
    // then returns false.
    if (rec->List.removeOne(Data) && rec->List.isEmpty())
        Delete(k);
}

void TDataStringDictionary::Delete(void *Data)
{
    for (int i = Count() - 1; i >= 0; --i) {
        TStringDictList *rec = GetItem(i);
        if (rec->List.removeOne(Data) && rec->List.isEmpty())
            Delete(i);
    }
}

void TDataStringDictionary::DeleteFiltered(TDataListFilterProc FilterProc)
{
    if (!FilterProc)
        return;
    for (int i = Count() - 1; i >= 0; --i) {
        TStringDictList *rec = GetItem(i);
        // Limits the deletion to entries that this call has emptied.
        bool removed = false;
        // Backwards, so that removeAt does not shift elements still to be tested.
        for (qsizetype j = rec->List.size() - 1; j >= 0; --j) {
            if (FilterProc(rec->List[j])) {
                rec->List.removeAt(j);
                removed = true;
            }
        }
        if (removed && rec->List.isEmpty())
            Delete(i);
    }
}

void *TDataStringDictionary::FindOne(const QString &Value) const
{
    const int k = IndexOfValue(Value);
    // Both cases give nullptr; first() must not be called on an empty list.
    if (k < 0 || GetItem(k)->List.isEmpty())
        return nullptr;
    return GetItem(k)->List.first();
}

void TDataStringDictionary::Find(const QString &Value, QList<void *> &DestList) const
{
    const int k = IndexOfValue(Value);
    // Replaces the content of DestList, unlike the prefix searches below, which append. Without a
    // match it stays as it was.
    if (k >= 0)
        DestList = GetItem(k)->List;
}

void TDataStringDictionary::FindWithValuePart(const QString &Value, QList<void *> &DestList,
                                              int PartDif) const
{
    bool exists;
    const int k = PositionOf(Value, exists);
    if (k >= Count())
        return;
    const qsizetype len = Value.size();
    // A Data may stand under several texts: every one added is checked.
    TAppendNew<void *> add(DestList, false);
    // Adds the Data of one entry, leaving out those that DestList already holds.
    const auto addAll = [&](int i) {
        for (void *d : GetItem(i)->List)
            add(d);
    };
    int up = k;
    if (exists) {
        // One entry per distinct text: no equal neighbours to walk.
        addAll(k);
        up = k + 1;
    }
    // The entries found are taken from the keys first, then their records
    // and Data lists are fetched together rather than one after another.
    QVarLengthArray<int, 32> found;
    ForEachWithPrefix(
        fKeys, Value, up, fCaseSensitive,
        [this](int i) -> const QString & { return GetItem(i)->Value; },
        [&](int i, qsizetype n) {
            // Same length rule as in TDataStringList; indexes are gathered first and their Data is
            // added afterwards.
            if (n >= len + PartDif || n <= len)
                found.append(i);
        });
    // The records are fetched in a first pass, because the second must read each one to learn
    // where its Data list lies. A single find gains nothing from this.
    if (found.size() > 1) {
        for (const int i : found)
            __builtin_prefetch(GetItem(i));
        for (const int i : found)
            __builtin_prefetch(GetItem(i)->List.constData());
    }
    for (const int i : found)
        addAll(i);
}

void TDataStringDictionary::FindWithValueStart(const QString &Value, QList<void *> &DestList) const
{
    bool exists;
    const int k = PositionOf(Value, exists);
    if (k >= Count())
        return;
    int up = k;
    if (exists) {
        DestList.append(GetItem(k)->List);
        up = k + 1;
    }
    for (int i = up; i < Count(); ++i) {
        const TStringDictList *rec = GetItem(i);
        // Texts beginning with Value stand together, so the first that does not ends the search. A
        // text shorter than Value is compared whole.
        if (!SameTextInvariant(QStringView(rec->Value).left(Value.size()), Value))
            break;
        DestList.append(rec->List);
    }
}

int TDataStringDictionary::IndexOfValue(const QString &Value) const
{
    int first, last;
    EqualRange(Value, first, last);
    return first < last ? MetIndex(Count(), first, last) : -1;
}

void TDataStringDictionary::GetStrings(QStringList *AList) const
{
    if (!AList)
        return;
    for (void *p : fList)
        AList->append(static_cast<TStringDictList *>(p)->Value);
}

void TDataStringDictionary::GetStringsEx(QStringList *AList, TDataListFilterProc FilterProc) const
{
    if (!AList)
        return;
    for (void *p : fList) {
        const TStringDictList *rec = static_cast<TStringDictList *>(p);
        // One rejected Data hides the whole text; an entry with an empty list passes.
        const bool pass =
            !FilterProc || std::all_of(rec->List.cbegin(), rec->List.cend(), FilterProc);
        if (pass)
            AList->append(rec->Value);
    }
}

void TDataStringDictionary::Rename(int Index, const QString &NewValue)
{
    std::unique_ptr<TStringDictList> moved(GetItem(Index));
    // The base version is called because it leaves the record alive; moved now owns it. It leaves
    // fList and fKeys before the search, so that it cannot find itself and k fits the shortened
    // list.
    TDataList::Delete(Index);
    fKeys.Erase(Index);
    bool exists;
    const int k = PositionOf(NewValue, exists);
    // The new text exists already, so the Data lists are merged, leaving out what the other entry
    // holds.
    if (exists) {
        TStringDictList *other = GetItem(k);
        for (void *d : moved->List) {
            if (!other->List.contains(d))
                other->List.append(d);
        }
        return; // moved entry freed
    }
    // Renaming "B" to "D" in A, B, C leaves A, C after the removal and gives k = 2, behind "C".
    moved->Value = NewValue;
    InsertOwned(fList, k, std::move(moved));
    fKeys.Insert(k, NewValue);
}

// ---- TDataStringValueList ----

TDataStringValueList::~TDataStringValueList()
{
    TDataStringValueList::Clear();
}

void TDataStringValueList::Delete(int Index)
{
    delete GetItem(Index);
    TDataList::Delete(Index);
}

void TDataStringValueList::Clear()
{
    for (void *p : fList)
        delete static_cast<TStringValueData *>(p);
    TDataList::Clear();
}

void TDataStringValueList::Add(const QString &Value, const QString &Data)
{
    auto rec = std::make_unique<TStringValueData>();
    rec->Data = Data;
    rec->Value = Value;
    // Placed at the end whatever its text; Insert is the call that keeps the order.
    InsertOwned(fList, Count(), std::move(rec));
}

void TDataStringValueList::Insert(const QString &Value, const QString &Data, bool AllowEmptyData)
{
    bool exists;
    const int k = PositionFind(
        Count(), [&](int i) { return CompareExact(GetItem(i)->Value, Value); }, exists);
    if (exists) {
        // An existing text keeps its Data when the new one is empty, unless AllowEmptyData says
        // otherwise.
        if (!Data.isEmpty() || AllowEmptyData)
            GetItem(k)->Data = Data;
        return;
    }
    auto rec = std::make_unique<TStringValueData>();
    rec->Data = Data;
    rec->Value = Value;
    InsertOwned(fList, k, std::move(rec));
}

void TDataStringValueList::Delete(const QString &Value)
{
    const int k = ExactFind(Count(), [&](int i) { return CompareExact(GetItem(i)->Value, Value); });
    if (k >= 0)
        Delete(k);
}

QString TDataStringValueList::Find(const QString &Value) const
{
    const int k = ExactFind(Count(), [&](int i) { return CompareExact(GetItem(i)->Value, Value); });
    // A missing text and one stored with empty Data both give an empty string, so the caller
    // cannot tell them apart.
    return k < 0 ? QString() : GetItem(k)->Data;
}

void TDataStringValueList::GetStrings(QStringList *AList) const
{
    if (!AList)
        return;
    for (void *p : fList)
        AList->append(static_cast<TStringValueData *>(p)->Value);
}

// ---- number lists ----

namespace
{

// Shared by the integer and float lists: records with Data and Value.
template <typename List, typename V> int NumberExactFind(const List &l, V value)
{
    return ExactFind(l.Count(), [&](int i) {
        const V v = l.GetItem(i)->Value;
        return v > value ? 1 : (v < value ? -1 : 0);
    });
}

template <typename List, typename V> int NumberPosition(const List &l, V value)
{
    // Not looked at, since equal numbers are allowed: the new record goes in front of the equal
    // one met.
    bool exists;
    return PositionFind(
        l.Count(),
        [&](int i) {
            const V v = l.GetItem(i)->Value;
            return v > value ? 1 : (v < value ? -1 : 0);
        },
        exists);
}

template <typename List, typename V> void NumberDelete(List &l, V value, void *data)
{
    const int k = NumberExactFind(l, value);
    if (k < 0)
        return;
    if (l.GetItem(k)->Data == data) {
        l.Delete(k);
        return;
    }
    // Equal numbers are neighbours in a sorted list, so the walk ends at the first other value.
    // Returning right after a deletion matters, because the indexes have shifted.
    for (int i = k - 1; i >= 0 && l.GetItem(i)->Value == value; --i) {
        if (l.GetItem(i)->Data == data) {
            l.Delete(i);
            return;
        }
    }
    for (int i = k + 1; i < l.Count() && l.GetItem(i)->Value == value; ++i) {
        if (l.GetItem(i)->Data == data) {
            l.Delete(i);
            return;
        }
    }
}

template <typename List, typename V> void NumberFindAll(const List &l, V value, QList<void *> &dest)
{
    const int k = NumberExactFind(l, value);
    if (k < 0)
        return;
    // The one met comes first, then those below it going down, then those above. Data already in
    // dest is appended again.
    dest.append(l.GetItem(k)->Data);
    for (int i = k - 1; i >= 0 && l.GetItem(i)->Value == value; --i)
        dest.append(l.GetItem(i)->Data);
    for (int i = k + 1; i < l.Count() && l.GetItem(i)->Value == value; ++i)
        dest.append(l.GetItem(i)->Data);
}

} // namespace

TDataIntegerList::TDataIntegerList()
{
    CompareDataProc = CompareIntegerRecords;
}

TDataIntegerList::~TDataIntegerList()
{
    TDataIntegerList::Clear();
}

void TDataIntegerList::Delete(int Index)
{
    delete GetItem(Index);
    TDataList::Delete(Index);
}

void TDataIntegerList::Clear()
{
    for (void *p : fList)
        delete static_cast<TIntegerData *>(p);
    TDataList::Clear();
}

void TDataIntegerList::Add(int32_t Value, void *Data)
{
    InsertOwned(fList, Count(), std::make_unique<TIntegerData>(TIntegerData{Data, Value}));
}

int TDataIntegerList::Insert(int32_t Value, void *Data)
{
    // The place is worked out before the record is made, on the list as it stands.
    const int k = NumberPosition(*this, Value);
    InsertOwned(fList, k, std::make_unique<TIntegerData>(TIntegerData{Data, Value}));
    return k;
}

void TDataIntegerList::Delete(int32_t Value, void *Data)
{
    NumberDelete(*this, Value, Data);
}

void TDataIntegerList::DeleteOne(int32_t Value)
{
    // Removes whichever equal entry is met, without regard to its Data. Delete(k) takes an index,
    // not a value.
    const int k = NumberExactFind(*this, Value);
    if (k >= 0)
        Delete(k);
}

void *TDataIntegerList::Find(int32_t Value) const
{
    const int k = NumberExactFind(*this, Value);
    return k < 0 ? nullptr : GetItem(k)->Data;
}

void TDataIntegerList::Find(int32_t Value, QList<void *> &DestList) const
{
    NumberFindAll(*this, Value, DestList);
}

TDataFloatList::TDataFloatList()
{
    CompareDataProc = CompareFloatRecords;
}

TDataFloatList::~TDataFloatList()
{
    TDataFloatList::Clear();
}

void TDataFloatList::Delete(int Index)
{
    delete GetItem(Index);
    TDataList::Delete(Index);
}

void TDataFloatList::Clear()
{
    for (void *p : fList)
        delete static_cast<TFloatData *>(p);
    TDataList::Clear();
}

void TDataFloatList::Add(long double Value, void *Data)
{
    InsertOwned(fList, Count(), std::make_unique<TFloatData>(TFloatData{Data, Value}));
}

int TDataFloatList::Insert(long double Value, void *Data)
{
    const int k = NumberPosition(*this, Value);
    InsertOwned(fList, k, std::make_unique<TFloatData>(TFloatData{Data, Value}));
    return k;
}

void TDataFloatList::Delete(long double Value, void *Data)
{
    NumberDelete(*this, Value, Data);
}

void *TDataFloatList::Find(long double Value) const
{
    // Equality is exact: where long double is wider than double, a stored double 0.1 is not found
    // by 0.1L.
    const int k = NumberExactFind(*this, Value);
    return k < 0 ? nullptr : GetItem(k)->Data;
}

void TDataFloatList::Find(long double Value, QList<void *> &DestList) const
{
    // An absent value leaves DestList as it was.
    NumberFindAll(*this, Value, DestList);
}

} // namespace bvx
