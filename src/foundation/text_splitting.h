#pragma once
// Splitting and joining lists, the application (bar) list, quoting.
// Every splitter empties Items first and returns the number of items.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace bvx
{

using TSplitResult = QStringList;

// Splits at every Separator (ignoring case); a trailing empty part is dropped.
int SplitText(QStringView S, TSplitResult &Items, QStringView Separator);
// Splits at any character of Delims; empty parts only with KeepEmpty.
int SplitByChars(QStringView S, TSplitResult &Items, QStringView Delims, bool KeepEmpty);
// The same from the right: the items come out last part first.
int SplitByCharsFromEnd(QStringView S, TSplitResult &Items, QStringView Delims, bool KeepEmpty);
int SplitByChar(QStringView S, TSplitResult &Items, QChar Ch, bool KeepEmpty);
// Fields separated by single Sep characters, a doubled Sep being a literal one.
int SplitQuotedFields(QStringView S, TSplitResult &Items, QChar Sep);
// SplitQuotedFields, NullText fields emptied, padded to MinFields and with
// the fields after MaxFields (when > 0) put back into the last one.
int SplitQuoted(QStringView S, TSplitResult &Items, QChar Sep, int MaxFields, int MinFields,
                QStringView NullText);
QString JoinSplitResult(const TSplitResult &Items, QStringView Separator, int StartIndex);

// An application list in memory: one item per program name, each with the
// window titles it is limited to (absent when the entry has none).
struct TBarListItem {
    QString Name;
    std::optional<TSplitResult> Titles;
};

class TBarList
{
public:
    explicit TBarList(bool caseSensitive = false) : fCaseSensitive(caseSensitive) {}

    bool CaseSensitive() const { return fCaseSensitive; }
    int Count() const { return int(fItems.size()); }
    TBarListItem &operator[](int index) { return fItems[size_t(index)]; }
    const TBarListItem &operator[](int index) const { return fItems[size_t(index)]; }
    // Index of the item named Name by the list's comparison; -1 when absent.
    int IndexOf(QStringView name) const;
    int Add(const QString &name);
    void Clear() { fItems.clear(); }

private:
    bool fCaseSensitive;
    std::vector<TBarListItem> fItems;
};

// Reads "prog.exe "Title 1" "Title ""2"""|other.exe": each name once, the
// first titles given for it kept, doubled quotes read as one.
void ParseBarList(QStringView S, TBarList &List);
// Splits an entry into the program name and the quoted titles text.
void SplitProgramAndArgs(QStringView S, QString &Titles, QString &Name);
// The quoted items of S; doubled quotes stay doubled.
int SplitQuotedList(QStringView S, TSplitResult &Items, QChar Quote);
// " "title" "ti""tle"": each item quoted with inner quotes doubled, each preceded by a space.
QString JoinQuotedList(const TSplitResult &Items);
QString BuildBarList(const TBarList &List);
void ClearSplitResultList(TBarList &List);

// S enclosed in Ch unless it is already; an empty S stays empty.
QString QuoteWith(QStringView S, QChar Ch);
// S trimmed, then one enclosing pair of double quotes removed.
QString UnquoteText(QStringView S);
// One leading and one trailing "*" removed.
QString StripAsterisks(QStringView S);

// S without characters up to code 32 at both ends.
QString TrimCtl(QStringView S);

} // namespace bvx
