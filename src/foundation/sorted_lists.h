#pragma once
// Sorted lookup lists: a key (text, integer or float) mapped to a data pointer,
// searched by bisection, duplicates allowed. The data pointers are references
// the lists never own or free; the entry records belong to the list.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace bvx
{

struct TStringData {
    void *Data = nullptr;
    QString Value;
};
using PStringData = TStringData *;

struct TStringDictList {
    QList<void *> List; // every Data inserted under Value, in insertion order
    QString Value;
};

struct TStringValueData {
    QString Data;
    QString Value;
};

struct TIntegerData {
    void *Data = nullptr;
    int32_t Value = 0;
};

struct TFloatData {
    void *Data = nullptr;
    long double Value = 0;
};

using TDataListFilterProc = bool (*)(void *AData);
using TStringDataCompareProc = std::function<bool(PStringData Rec, void *AData)>;
// Order of two entry records for Sort: negative, 0 or positive.
using TDataCompareProc = int (*)(const void *A, const void *B);

// Base of the family: an ordered list of entry-record pointers. Descendants
// own the records and free them in Delete and Clear.
class TDataList
{
public:
    TDataList() = default;
    TDataList(const TDataList &) = delete;
    TDataList &operator=(const TDataList &) = delete;
    virtual ~TDataList() = default;

    virtual void Delete(int Index);
    virtual void Sort();
    virtual void Clear();

    void SortWithComparator(TDataCompareProc ACompProc);
    void *GetItem(int Index) const { return fList[size_t(Index)]; }
    int Count() const { return int(fList.size()); }

protected:
    // Called after the entries have been put in a new order.
    virtual void Reordered() {}

    std::vector<void *> fList;
    TDataCompareProc CompareDataProc = nullptr;
};

// Lookup aid of the text lists, parallel to their entries: per entry the
// first eight code units of its text as the list compares them, each kept to
// a byte (units from 255 on count as 255 and end the number), packed into one
// number whose order agrees with the list's order, and the text's length (255 standing for 255
// or more). Searches compare these numbers and open an entry's text only
// where the numbers cannot tell. The numbers are kept in blocks of a few
// hundred, with the first number of each block in one small array and, in
// each block, the first number of every group of 16 in two cache lines: a
// lookup reads the block's group lines and the two lines of one group,
// and an insertion moves one block's tail.
class TTextKeys
{
public:
    static constexpr int KeyUnits = 8;
    static constexpr uint8_t LongText = 255;

    void SetCaseSensitive(bool Value) { fCaseSensitive = Value; }
    // The owner's entry pointers, parallel to the keys: a search fetches the
    // ones of the group it reads ahead, and the record at the place found.
    void SetEntries(const std::vector<void *> *Entries) { fEntries = Entries; }
    uint64_t KeyOf(QStringView S) const;
    // Does KeyOf(S) hold all of S (at most eight units, each below 255)?
    bool Holds(QStringView S) const;
    int Count() const { return fCount; }
    void Insert(int Index, QStringView S);
    void Erase(int Index);
    void Clear();
    // Keys for Count entries, entry i's text given by TextAt(i).
    void Rebuild(int Count, const std::function<QStringView(int)> &TextAt);

    // A place among the entries: block, place in it and index.
    struct TPos {
        size_t Block = 0;
        size_t Offset = 0;
        int Index = 0;
    };
    TPos PosOf(int Index) const;
    // First place whose key is not below Key.
    TPos LowerBound(uint64_t Key) const;
    // First index whose key is above Key.
    int UpperBound(uint64_t Key) const;
    // Visits the entries from From on while Visit(Index, Key, Length) is
    // true; returns the place it stopped at (Count at the end).
    template <typename F> TPos ScanWhile(TPos From, F Visit) const
    {
        size_t j = From.Offset;
        int i = From.Index;
        for (size_t b = From.Block; b < fBlocks.size(); ++b, j = 0) {
            const TBlock &blk = fBlocks[b];
            for (; j < blk.Keys.size(); ++j, ++i)
                if (!Visit(i, blk.Keys[j], blk.Lengths[j]))
                    return {b, j, i};
        }
        return {fBlocks.size(), 0, fCount};
    }

private:
    static constexpr size_t BlockSize = 128; // blocks split beyond twice this
    static constexpr size_t GroupSize = 16;
    static constexpr size_t MaxGroups = 2 * BlockSize / GroupSize;
    struct TBlock {
        std::vector<uint64_t> Keys;
        std::vector<uint8_t> Lengths;
        // First key of each group; all bits set past the last group.
        alignas(64) uint64_t GroupFirst[MaxGroups];
        // Recomputes GroupFirst from group From on.
        void Regroup(size_t From = 0);
        // Start of the group holding the first key below Key, or with
        // OrEqual above it (at most the number of keys).
        template <bool OrEqual> size_t GroupOf(uint64_t Key) const;
        // Number of keys below Key, or with OrEqual not above it, counted
        // from the start of its group.
        template <bool OrEqual> size_t Before(uint64_t Key, size_t Group) const;
    };
    size_t BlockOf(int Index) const;
    void Renumber(size_t FromBlock);
    void Split(size_t Block);

    std::vector<TBlock> fBlocks;
    std::vector<uint64_t> fFirstKey; // of each block
    std::vector<int> fStart;         // index of each block's first entry
    const std::vector<void *> *fEntries = nullptr;
    int fCount = 0;
    bool fCaseSensitive = false;
};

// Fixed-size records handed out from blocks the pool owns: no allocation
// header per record, freed slots reused. Every record still live is
// destroyed with the pool.
template <typename T> class TRecordPool
{
public:
    TRecordPool() = default;
    TRecordPool(const TRecordPool &) = delete;
    TRecordPool &operator=(const TRecordPool &) = delete;
    ~TRecordPool() { Release(); }

    T *New();
    void Free(T *Rec);
    // Forgets every record; the caller has destroyed the live ones (Free).
    void Release();

private:
    static constexpr size_t BlockSize = 256;
    union TSlot {
        TSlot() {}
        ~TSlot() {}
        T Rec;
        TSlot *Next;
    };
    std::vector<std::unique_ptr<TSlot[]>> fBlocks;
    size_t fUsedInLast = BlockSize;
    TSlot *fFree = nullptr;
};

// Text keys to data, kept sorted by Value; ASCII-ignore-case unless
// CaseSensitive is set, then exact.
class TDataStringList : public TDataList
{
public:
    TDataStringList();
    ~TDataStringList() override;

    void Delete(int Index) override;
    void Clear() override;
    virtual void InsertItem(int Index, const QString &Value, void *Data);

    PStringData GetItem(int Index) const { return static_cast<PStringData>(fList[size_t(Index)]); }

    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool Value);

    void Add(const QString &Value, void *Data);
    int Insert(const QString &Value, void *Data);
    int InsertAtIndex(int Index, const QString &Value, void *Data);
    int InsertIfNotExists(const QString &Value, void *Data, bool &Exists);
    void Delete(const QString &Value, void *Data);
    void *DeleteOne(const QString &Value);
    void DeleteSlow(void *Data, bool FindAll);
    void DeleteSlow(const QString &Value, void *Data);
    int IndexOfValue(const QString &Value, bool &Exists) const;
    int IndexOfValue(const QString &Value) const;
    void *Find(const QString &Value) const;
    void *FindOne(const QString &Value) const;
    void Find(const QString &Value, QList<void *> &DestList) const;
    void FindWithValue(const QString &Value, QList<PStringData> &DestList) const;
    void *FindWithValueIgnore(const QString &Value, void *IgnoreData,
                              const TStringDataCompareProc &CompareProc) const;
    void FindWithValuePart(const QString &Value, QList<PStringData> &DestList, int PartDif) const;
    void GetStrings(QStringList *AList) const;
    void GetStringsEx(QStringList *AList, TDataListFilterProc FilterProc) const;

protected:
    void Reordered() override;
    int CompareValue(int Index, QStringView Value) const;
    bool SameValue(int Index, QStringView Value) const { return CompareValue(Index, Value) == 0; }
    // Range [First, Last) of the entries equal to Value.
    void EqualRange(QStringView Value, int &First, int &Last) const;

    bool fCaseSensitive = false;
    TTextKeys fKeys;
    TRecordPool<TStringData> fRecords;
};

// Regular-expression patterns as Values, each with its compiled expression
// (multi-line option only, case-sensitive) at the same index in RE.
class TRegExList : public TDataStringList
{
public:
    TRegExList() = default;
    ~TRegExList() override;

    void Delete(int Index) override;
    void Sort() override;
    void Clear() override;
    void InsertItem(int Index, const QString &Value, void *Data) override;
    using TDataStringList::Delete;

    // Adds one new record {Data, matched text} per matching entry, in list order.
    void FindRegExValue(const QString &Value,
                        std::vector<std::unique_ptr<TStringData>> &DestList) const;

    std::vector<std::unique_ptr<QRegularExpression>> RE;
};

// One entry per distinct text, holding every Data inserted under it.
class TDataStringDictionary : public TDataList
{
public:
    TDataStringDictionary();
    ~TDataStringDictionary() override;

    void Delete(int Index) override;
    void Clear() override;
    // Creates an entry with an empty Data list; Data is not entered.
    virtual void InsertItem(int Index, const QString &Value, void *Data);

    TStringDictList *GetItem(int Index) const
    {
        return static_cast<TStringDictList *>(fList[size_t(Index)]);
    }

    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool Value);

    int Insert(const QString &Value, void *Data);
    void Delete(const QString &Value);
    void Delete(const QString &Value, void *Data);
    void Delete(void *Data);
    void DeleteFiltered(TDataListFilterProc FilterProc);
    void *FindOne(const QString &Value) const;
    void Find(const QString &Value, QList<void *> &DestList) const;
    void FindWithValuePart(const QString &Value, QList<void *> &DestList, int PartDif) const;
    void FindWithValueStart(const QString &Value, QList<void *> &DestList) const;
    int IndexOfValue(const QString &Value) const;
    void GetStrings(QStringList *AList) const;
    void GetStringsEx(QStringList *AList, TDataListFilterProc FilterProc) const;
    void Rename(int Index, const QString &NewValue);

protected:
    void Reordered() override;
    int CompareValue(int Index, QStringView Value) const;
    int PositionOf(QStringView Value, bool &Exists) const;
    void EqualRange(QStringView Value, int &First, int &Last) const;

    bool fCaseSensitive = false;
    TTextKeys fKeys;
};

// Text to text, exact comparison, kept in order by Insert.
class TDataStringValueList : public TDataList
{
public:
    ~TDataStringValueList() override;

    void Delete(int Index) override;
    void Clear() override;

    TStringValueData *GetItem(int Index) const
    {
        return static_cast<TStringValueData *>(fList[size_t(Index)]);
    }

    void Add(const QString &Value, const QString &Data);
    void Insert(const QString &Value, const QString &Data, bool AllowEmptyData);
    void Delete(const QString &Value);
    QString Find(const QString &Value) const;
    void GetStrings(QStringList *AList) const;
};

class TDataIntegerList : public TDataList
{
public:
    TDataIntegerList();
    ~TDataIntegerList() override;

    void Delete(int Index) override;
    void Clear() override;

    TIntegerData *GetItem(int Index) const
    {
        return static_cast<TIntegerData *>(fList[size_t(Index)]);
    }

    void Add(int32_t Value, void *Data);
    int Insert(int32_t Value, void *Data);
    void Delete(int32_t Value, void *Data);
    void DeleteOne(int32_t Value);
    void *Find(int32_t Value) const;
    void Find(int32_t Value, QList<void *> &DestList) const;
};

class TDataFloatList : public TDataList
{
public:
    TDataFloatList();
    ~TDataFloatList() override;

    void Delete(int Index) override;
    void Clear() override;

    TFloatData *GetItem(int Index) const { return static_cast<TFloatData *>(fList[size_t(Index)]); }

    void Add(long double Value, void *Data);
    int Insert(long double Value, void *Data);
    void Delete(long double Value, void *Data);
    void *Find(long double Value) const;
    void Find(long double Value, QList<void *> &DestList) const;
};

} // namespace bvx
