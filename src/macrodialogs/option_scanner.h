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
