#pragma once
// Small text routines of the data model: list splitting, application
// restriction lists, wildcard matching, macro scanning and the stored-value
// forms of node XML.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace bvx::datatext {

// Invariant comparison ignoring case.
bool SameTextInvariant(const QString &a, const QString &b);
int CompareTextInvariant(const QString &a, const QString &b);

// Comma list with the strict-delimiter rule: blanks belong to the entries.
QStringList StrictList(const QString &s, QChar delimiter = u',');
bool ListContains(const QStringList &list, const QString &entry); // ignoring case

// Trims characters with codes up to 32 from both ends.
QString TrimBlanks(const QString &s);

// One entry of an application restriction list.
struct BarListItem {
    QString program;
    QStringList titles;
    bool hasTitles = false;
};
std::vector<BarListItem> ParseBarList(const QString &s);
QString BuildBarList(const std::vector<BarListItem> &list);
bool MatchesWildcard(const QString &pattern, const QString &s);

// 1-based position of Token in S at or after From, skipping occurrences
// directly behind Escape; 0 when none.
int FindUnescaped(const QString &s, const QString &token, const QString &escape, int from,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Position of the CloseTok that closes the OpenTok at Start (1-based), 0 when none.
int FindMatchingClose(const QString &s, int start, const QString &openTok, const QString &escape,
                      const QString &closeTok);
QString RemoveEnclosedText(const QString &s, const QString &openTok, const QString &closeTok);
// 1-based position of "{#" MacroName " " Param followed by "}" or a blank; 0 when none.
int FindMacroCall(const QString &s, const QString &param, const QString &macroName);

// Delimited lists with quoting (the tag list and the file lists).
QString JoinDelimited(const QStringList &items, QChar delimiter, bool strict);
QStringList SplitDelimited(const QString &text, QChar delimiter, bool strict);

// "16.0.103" -> 16000103; three digits per component.
qint64 VersionTextToNumber(const QString &dotted);
QString VersionNumberToText(qint64 v);

// Date-time as days since 1899-12-30 with the time as fraction.
double DateTimeToSerial(const QDateTime &dt);
QDateTime SerialToDateTime(double serial);

} // namespace bvx::datatext
