#include "foundation/sorted_lists.h"

#include "foundation/text_compare.h"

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
    list.insert(list.begin() + index, rec.get());
    rec.release();
}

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
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareFloatRecords(const void *a, const void *b)
{
    const long double x = static_cast<const TFloatData *>(a)->Value;
    const long double y = static_cast<const TFloatData *>(b)->Value;
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// ---- TDataList ----

void TDataList::Delete(int Index)
{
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
    std::sort(fList.begin(), fList.end(),
              [ACompProc](const void *a, const void *b) { return ACompProc(a, b) < 0; });
}

// ---- TDataStringList ----

TDataStringList::TDataStringList()
{
    CompareDataProc = CompareStringRecordsCI;
}

TDataStringList::~TDataStringList()
{
    TDataStringList::Clear();
}

void TDataStringList::Delete(int Index)
{
    delete GetItem(Index);
    TDataList::Delete(Index);
}

void TDataStringList::Clear()
{
    for (void *p : fList)
        delete static_cast<PStringData>(p);
    TDataList::Clear();
}

void TDataStringList::InsertItem(int Index, const QString &Value, void *Data)
{
    auto rec = std::make_unique<TStringData>();
    rec->Data = Data;
    rec->Value = Value;
    InsertOwned(fList, Index, std::move(rec));
}

void TDataStringList::SetCaseSensitive(bool Value)
{
    fCaseSensitive = Value;
    CompareDataProc = Value ? CompareStringRecordsCS : CompareStringRecordsCI;
}

int TDataStringList::CompareValue(int Index, QStringView Value) const
{
    return CompareText(GetItem(Index)->Value, Value, fCaseSensitive);
}

void TDataStringList::Add(const QString &Value, void *Data)
{
    InsertItem(Count(), Value, Data);
}

int TDataStringList::Insert(const QString &Value, void *Data)
{
    bool exists;
    const int index = IndexOfValue(Value, exists);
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
    if (!Exists)
        InsertItem(index, Value, Data);
    return index;
}

void TDataStringList::Delete(const QString &Value, void *Data)
{
    const int k = IndexOfValue(Value);
    if (k < 0)
        return;
    if (GetItem(k)->Data == Data) {
        Delete(k);
        return;
    }
    for (int i = k - 1; i >= 0 && SameValue(i, Value); --i) {
        if (GetItem(i)->Data == Data) {
            Delete(i);
            return;
        }
    }
    for (int i = k + 1; i < Count() && SameValue(i, Value); ++i) {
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
    void *data = GetItem(k)->Data;
    Delete(k);
    return data;
}

void TDataStringList::DeleteSlow(void *Data, bool FindAll)
{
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
    return PositionFind(
        Count(), [&](int i) { return CompareValue(i, Value); }, Exists);
}

int TDataStringList::IndexOfValue(const QString &Value) const
{
    return ExactFind(Count(), [&](int i) { return CompareValue(i, Value); });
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
    const int k = IndexOfValue(Value);
    if (k < 0)
        return;
    if (!Holds(DestList, GetItem(k)->Data))
        DestList.append(GetItem(k)->Data);
    for (int i = k - 1; i >= 0 && SameValue(i, Value); --i) {
        if (Holds(DestList, GetItem(i)->Data))
            break;
        DestList.append(GetItem(i)->Data);
    }
    for (int i = k + 1; i < Count() && SameValue(i, Value); ++i) {
        if (Holds(DestList, GetItem(i)->Data))
            break;
        DestList.append(GetItem(i)->Data);
    }
}

void TDataStringList::FindWithValue(const QString &Value, QList<PStringData> &DestList) const
{
    const int k = IndexOfValue(Value);
    if (k < 0)
        return;
    if (!Holds(DestList, GetItem(k)))
        DestList.append(GetItem(k));
    for (int i = k - 1; i >= 0 && SameValue(i, Value); --i)
        DestList.append(GetItem(i));
    for (int i = k + 1; i < Count() && SameValue(i, Value); ++i)
        DestList.append(GetItem(i));
}

void *TDataStringList::FindWithValueIgnore(const QString &Value, void *IgnoreData,
                                           const TStringDataCompareProc &CompareProc) const
{
    const int k = IndexOfValue(Value);
    if (k < 0 || !CompareProc)
        return nullptr;
    if (CompareProc(GetItem(k), IgnoreData))
        return GetItem(k)->Data;
    for (int i = k - 1; i >= 0 && SameValue(i, Value); --i) {
        if (CompareProc(GetItem(i), IgnoreData))
            return GetItem(i)->Data;
    }
    for (int i = k + 1; i < Count() && SameValue(i, Value); ++i) {
        if (CompareProc(GetItem(i), IgnoreData))
            return GetItem(i)->Data;
    }
    return nullptr;
}

void TDataStringList::FindWithValuePart(const QString &Value, QList<PStringData> &DestList,
                                        int PartDif) const
{
    bool exists;
    const int k = IndexOfValue(Value, exists);
    if (k >= Count())
        return;
    const qsizetype len = Value.size();
    int up = k;
    if (exists) {
        if (!Holds(DestList, GetItem(k)))
            DestList.append(GetItem(k));
        for (int i = k - 1; i >= 0 && SameValue(i, Value); --i) {
            if (!Holds(DestList, GetItem(i)))
                DestList.append(GetItem(i));
        }
        up = k + 1;
    }
    // Entries that begin with Value follow the position found.
    for (int i = up; i < Count(); ++i) {
        const PStringData rec = GetItem(i);
        if (!StartsWithAsciiIgnoreCase(rec->Value, Value))
            break;
        const qsizetype n = rec->Value.size();
        if ((n >= len + PartDif || n <= len) && !Holds(DestList, rec))
            DestList.append(rec);
    }
}

void TDataStringList::GetStrings(QStringList *AList) const
{
    if (!AList)
        return;
    QString last;
    for (void *p : fList) {
        const QString &v = static_cast<PStringData>(p)->Value;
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
    RE.erase(RE.begin() + Index);
    TDataStringList::Delete(Index);
}

void TRegExList::Sort()
{
    TDataStringList::Sort();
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
        if (haveLast && rec->Value == lastPattern) {
            matched = lastMatch;
        } else {
            const QRegularExpression &re = *RE[size_t(i)];
            // An invalid pattern never matches.
            const QRegularExpressionMatch m =
                re.isValid() ? re.match(Value) : QRegularExpressionMatch();
            if (!m.hasMatch()) {
                haveLast = false;
                continue;
            }
            matched = m.captured(0);
            haveLast = true;
            lastPattern = rec->Value;
            lastMatch = matched;
        }
        auto out = std::make_unique<TStringData>();
        out->Data = rec->Data;
        out->Value = matched;
        DestList.push_back(std::move(out));
    }
}

// ---- TDataStringDictionary ----

TDataStringDictionary::TDataStringDictionary()
{
    CompareDataProc = CompareDictRecordsCI;
}

TDataStringDictionary::~TDataStringDictionary()
{
    TDataStringDictionary::Clear();
}

void TDataStringDictionary::Delete(int Index)
{
    delete GetItem(Index);
    TDataList::Delete(Index);
}

void TDataStringDictionary::Clear()
{
    for (void *p : fList)
        delete static_cast<TStringDictList *>(p);
    TDataList::Clear();
}

void TDataStringDictionary::InsertItem(int Index, const QString &Value, void *)
{
    auto rec = std::make_unique<TStringDictList>();
    rec->Value = Value;
    InsertOwned(fList, Index, std::move(rec));
}

void TDataStringDictionary::SetCaseSensitive(bool Value)
{
    fCaseSensitive = Value;
    CompareDataProc = Value ? CompareDictRecordsCS : CompareDictRecordsCI;
}

int TDataStringDictionary::CompareValue(int Index, QStringView Value) const
{
    return CompareText(GetItem(Index)->Value, Value, fCaseSensitive);
}

int TDataStringDictionary::PositionOf(QStringView Value, bool &Exists) const
{
    return PositionFind(
        Count(), [&](int i) { return CompareValue(i, Value); }, Exists);
}

int TDataStringDictionary::Insert(const QString &Value, void *Data)
{
    bool exists;
    const int index = PositionOf(Value, exists);
    if (!exists)
        InsertItem(index, Value, nullptr);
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
        bool removed = false;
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
    if (k < 0 || GetItem(k)->List.isEmpty())
        return nullptr;
    return GetItem(k)->List.first();
}

void TDataStringDictionary::Find(const QString &Value, QList<void *> &DestList) const
{
    const int k = IndexOfValue(Value);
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
    auto addAll = [&DestList](const TStringDictList *rec) {
        for (void *d : rec->List) {
            if (!DestList.contains(d))
                DestList.append(d);
        }
    };
    int up = k;
    if (exists) {
        // One entry per distinct text: no equal neighbours to walk.
        addAll(GetItem(k));
        up = k + 1;
    }
    for (int i = up; i < Count(); ++i) {
        const TStringDictList *rec = GetItem(i);
        if (!StartsWithAsciiIgnoreCase(rec->Value, Value))
            break;
        const qsizetype n = rec->Value.size();
        if (n >= len + PartDif || n <= len)
            addAll(rec);
    }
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
        if (!SameTextInvariant(QStringView(rec->Value).left(Value.size()), Value))
            break;
        DestList.append(rec->List);
    }
}

int TDataStringDictionary::IndexOfValue(const QString &Value) const
{
    return ExactFind(Count(), [&](int i) { return CompareValue(i, Value); });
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
        const bool pass =
            !FilterProc || std::all_of(rec->List.cbegin(), rec->List.cend(), FilterProc);
        if (pass)
            AList->append(rec->Value);
    }
}

void TDataStringDictionary::Rename(int Index, const QString &NewValue)
{
    std::unique_ptr<TStringDictList> moved(GetItem(Index));
    TDataList::Delete(Index);
    bool exists;
    const int k = PositionOf(NewValue, exists);
    if (exists) {
        TStringDictList *other = GetItem(k);
        for (void *d : moved->List) {
            if (!other->List.contains(d))
                other->List.append(d);
        }
        return; // moved entry freed
    }
    moved->Value = NewValue;
    InsertOwned(fList, k, std::move(moved));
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
    InsertOwned(fList, Count(), std::move(rec));
}

void TDataStringValueList::Insert(const QString &Value, const QString &Data, bool AllowEmptyData)
{
    bool exists;
    const int k = PositionFind(
        Count(), [&](int i) { return CompareExact(GetItem(i)->Value, Value); }, exists);
    if (exists) {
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
    const int k = NumberExactFind(*this, Value);
    return k < 0 ? nullptr : GetItem(k)->Data;
}

void TDataFloatList::Find(long double Value, QList<void *> &DestList) const
{
    NumberFindAll(*this, Value, DestList);
}

} // namespace bvx
