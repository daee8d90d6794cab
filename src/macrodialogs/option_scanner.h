#pragma once
// The one option scanner of the parameter frames. A frame's parameter text is
// a main value followed by options (" -name value"); the scan walks the text
// backwards over top-level positions only, so options written inside nested
// macros ("{#...}") or variables ("{{...}}") are never taken, compares each
// table entry case-insensitively, takes the value up to the current end of
// the text and cuts it off there. An option given twice keeps its later value.

#include <QString>
#include <QStringList>

#include <vector>

namespace bvx
{

enum TOptionScanFlag : int {
    // Entries carry their own leading blank and no blank is put in front.
    osNoLeadingBlank = 0x01,
    // The cut also takes the character before the match of an entry written
    // without its leading blank (the separating blank).
    osCutOneBefore = 0x02,
    // Values are trimmed.
    osTrimValues = 0x04,
};

struct TOptionScan {
    // Per table entry: whether it matched and its value.
    std::vector<bool> Found;
    std::vector<QString> Values;
    // The text left in front of the first option, without the added blank.
    QString Main;
    bool AnyMatch = false;

    bool Has(int Entry) const { return Entry >= 0 && Entry < int(Found.size()) && Found[Entry]; }
    QString Value(int Entry) const { return Has(Entry) ? Values[Entry] : QString(); }
    // The first matched entry of Entries, or -1.
    int FirstOf(std::initializer_list<int> Entries) const;
};

// Entries are compared lower-cased, in table order, at every position; an
// entry without a trailing blank takes one separating blank behind it.
TOptionScan ScanFrameOptions(const QString &Params, const QStringList &Entries, int Flags = 0);

// Building: " -Name Value" appended to Text; an empty Text gets no leading blank.
void AppendOption(QString &Text, const QString &Name, const QString &Value);
void AppendFlag(QString &Text, const QString &Name);
// A value that may hold blanks, in one pair of double quotes.
QString QuoteValue(const QString &Value);
QString UnquoteValue(const QString &Value);

} // namespace bvx

#include <functional>

namespace bvx
{

// One row of a frame's option table: the entry as the scanner compares it,
// what its value does to the frame's controls, and how the controls write it
// back (nothing when the controls hold the option's default).
template <class TFrame> struct TFrameOption {
    QString Name;
    std::function<void(TFrame &Frame, const QString &Value)> Read;
    std::function<void(TFrame &Frame, QString &Text)> Write;
};

// A frame's declarative option table on the shared scanner. Reading hands
// each found value to its row; writing appends the rows in WriteOrder (table
// order when empty). Text in front of the first option, which no row reads,
// is kept and written back in front, so nothing of the user's text is lost.
template <class TFrame> class TFrameOptionTable
{
public:
    TFrameOptionTable(std::vector<TFrameOption<TFrame>> Rows, int Flags, std::vector<int> WriteOrder = {})
        : fRows(std::move(Rows)), fFlags(Flags), fOrder(std::move(WriteOrder))
    {
        for (const TFrameOption<TFrame> &r : fRows)
            fNames << r.Name;
        if (fOrder.empty())
            for (int i = 0; i < int(fRows.size()); ++i)
                fOrder.push_back(i);
    }
    // The text in front of the options, as it stood.
    QString Read(TFrame &Frame, const QString &Params) const
    {
        const TOptionScan s = ScanFrameOptions(Params, fNames, fFlags);
        for (int i = 0; i < int(fRows.size()); ++i)
            if (s.Has(i) && fRows[size_t(i)].Read)
                fRows[size_t(i)].Read(Frame, s.Value(i));
        return s.Main;
    }
    QString Write(TFrame &Frame, const QString &Main = QString()) const
    {
        QString out;
        for (int i : fOrder)
            if (fRows[size_t(i)].Write)
                fRows[size_t(i)].Write(Frame, out);
        if (Main.isEmpty())
            return out;
        return out.isEmpty() ? Main : Main + u' ' + out;
    }

private:
    std::vector<TFrameOption<TFrame>> fRows;
    QStringList fNames;
    int fFlags;
    std::vector<int> fOrder;
};

// Writing helpers: "-Name Value" only for a non-empty value, the flag only when set.
inline void AppendNonEmpty(QString &Text, const QString &Name, const QString &Value)
{
    if (!Value.isEmpty())
        AppendOption(Text, Name, Value);
}
inline void AppendFlagIf(QString &Text, const QString &Name, bool Set)
{
    if (Set)
        AppendFlag(Text, Name);
}

} // namespace bvx
