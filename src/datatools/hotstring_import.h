#pragma once
// Hotstrings of hotkey scripts: ":options:abbreviation::replacement" lines,
// or such a line without replacement followed by the replacement between a
// line "(" and a line ")".
#include <QByteArray>
#include <QString>

#include <vector>

namespace bvx
{

struct THotstring {
    // 0: fires after an ending character; 1: option "*", fires at once;
    // 2: option "?" without "*", fires inside words too.
    int Group = 0;
    QString Abbreviation;
    QString Replacement;
    // The start of the replacement, control characters as blanks.
    QString Description;
};

// Every hotstring of Script, in script order. A same-line replacement ends
// at a ";" after a blank or tab (a comment); "`n", "`t", "`;", "`," and "``"
// stand for a line break, a tab, ";", "," and "`". A replacement equal to
// its abbreviation (regardless of case) is left out.
std::vector<THotstring> ParseHotstrings(const QString &Script);

// The text of a script file: by its byte-order mark, else Windows-1252.
QString DecodeScriptText(const QByteArray &Bytes);

} // namespace bvx
