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
    std::vector<void *> fList;
    TDataCompareProc CompareDataProc = nullptr;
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
    bool fCaseSensitive = false;
    int CompareValue(int Index, QStringView Value) const;
    bool SameValue(int Index, QStringView Value) const { return CompareValue(Index, Value) == 0; }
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
    bool fCaseSensitive = false;
    int CompareValue(int Index, QStringView Value) const;
    int PositionOf(QStringView Value, bool &Exists) const;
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
