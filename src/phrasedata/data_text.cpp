/*
 * Converts between stored text and the lists, numbers and dates it stands for, and offers the
 * comparisons and searches that go with it. Comparison, wildcard and scanning calls pass straight
 * to the foundation routines, while delimited lists, version numbers and date serials are worked
 * out here. Application lists are translated between the foundation's TBarList and the plain
 * BarListItem. The functions share no state, so they can be called in any order.
 */
#include "phrasedata/data_text.h"

#include "foundation/text_compare.h"
#include "foundation/text_scanning.h"
#include "foundation/text_shortening.h"
#include "foundation/text_splitting.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace bvx::datatext {

bool SameTextInvariant(const QString &a, const QString &b)
{
    return bvx::SameTextInvariant(a, b);
}

int CompareTextInvariant(const QString &a, const QString &b)
{
    return bvx::CompareTextInvariant(a, b);
}

QStringList StrictList(const QString &s, QChar delimiter)
{
    // Splitting an empty string would give one empty entry, so it is answered with an empty list
    // instead. Empty parts inside the text are kept: "a,,b" gives three entries.
    if (s.isEmpty())
        return {};
    return s.split(delimiter, Qt::KeepEmptyParts);
}

bool ListContains(const QStringList &list, const QString &entry)
{
    for (const QString &e : list)
        if (e.compare(entry, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TrimBlanks(const QString &s)
{
    return TrimCtl(s);
}

// A doubled quote inside a title is reduced to a single one. hasTitles keeps an entry without a
// title list apart from one whose list is empty.
std::vector<BarListItem> ParseBarList(const QString &s)
{
    TBarList list;
    bvx::ParseBarList(s, list);
    std::vector<BarListItem> out;
    for (int i = 0; i < list.Count(); ++i) {
        BarListItem item{list[i].Name, {}, list[i].Titles.has_value()};
        if (item.hasTitles)
            for (const QString &t : *list[i].Titles)
                item.titles << QString(t).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        out.push_back(item);
    }
    return out;
}

QString BuildBarList(const std::vector<BarListItem> &items)
{
    TBarList list;
    for (const BarListItem &item : items) {
        const int i = list.Add(item.program);
        if (item.hasTitles)
            list[i].Titles = item.titles;
    }
    return bvx::BuildBarList(list);
}

bool MatchesWildcard(const QString &pattern, const QString &s)
{
    return bvx::MatchesWildcard(pattern, s);
}

int FindUnescaped(const QString &s, const QString &token, const QString &escape, int from,
                  Qt::CaseSensitivity)
{
    return FindUnescapedText(s, token, escape, from);
}

int FindMatchingClose(const QString &s, int start, const QString &openTok, const QString &escape,
                      const QString &closeTok)
{
    return bvx::FindMatchingClose(s, start, openTok, escape, closeTok);
}

QString RemoveEnclosedText(const QString &s, const QString &openTok, const QString &closeTok)
{
    return bvx::RemoveEnclosedText(s, openTok, closeTok);
}

int FindMacroCall(const QString &s, const QString &param, const QString &macroName)
{
    return bvx::FindMacroCall(s, param, macroName);
}

QString JoinDelimited(const QStringList &items, QChar delimiter, bool strict)
{
    QStringList out;
    for (const QString &item : items) {
        // A quote or the delimiter inside an item forces quoting in both modes. Non-strict mode
        // also quotes blanks and empty items, because there a blank separates entries. The item
        // a"b is written as "a""b".
        const bool quote = item.contains(u'"') || item.contains(delimiter) ||
                           (!strict && (item.contains(u' ') || item.isEmpty()));
        if (quote) {
            QString q = item;
            q.replace(u'"', QStringLiteral("\"\""));
            out << u'"' + q + u'"';
        } else {
            out << item;
        }
    }
    return out.join(delimiter);
}

// Reads the lists JoinDelimited writes, given the same delimiter and strict flag. In non-strict
// mode a blank also ends an unquoted item, and runs of blanks around items are skipped.
QStringList SplitDelimited(const QString &text, QChar delimiter, bool strict)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isSep = [&](QChar c) { return c == delimiter || (!strict && c == u' '); };
    while (i < n) {
        if (!strict)
            while (i < n && text.at(i) == u' ')
                ++i;
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // Two quotes in a row stand for one literal quote, while a single one closes
                    // the item. Without a closing quote the item runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // Text directly behind the closing quote still belongs to the item, so "a"b is read as
            // ab.
            while (i < n && !isSep(text.at(i)))
                item += text.at(i++);
        } else {
            while (i < n && !isSep(text.at(i)))
                item += text.at(i++);
        }
        out << item;
        if (!strict)
            while (i < n && text.at(i) == u' ')
                ++i;
        if (i < n && text.at(i) == delimiter) {
            ++i;
            // A delimiter at the very end announces one more, empty entry: "a," gives "a" and "".
            // The loop would end here without adding it.
            if (i >= n)
                out << QString();
        }
    }
    return out;
}

// Each step shifts by three digits before adding: "16.0.103" goes 16, 16000, 16000103. Missing or
// non-numeric parts count as 0, so "16.1" gives 16001000, and parts after the third are ignored.
qint64 VersionTextToNumber(const QString &dotted)
{
    const QStringList parts = dotted.trimmed().split(u'.');
    qint64 v = 0;
    for (int i = 0; i < 3; ++i) {
        v *= 1000;
        if (i < parts.size())
            v += parts.at(i).toLongLong();
    }
    return v;
}

// Reverses VersionTextToNumber as long as the second and third components stay below 1000.
QString VersionNumberToText(qint64 v)
{
    return QStringLiteral("%1.%2.%3").arg(v / 1000000).arg((v / 1000) % 1000).arg(v % 1000);
}

double DateTimeToSerial(const QDateTime &dt)
{
    // Day zero is midnight UTC and dt is converted to UTC too, so the local offset does not enter
    // the serial. Noon UTC on 1899-12-30 gives 0.5.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return double(base.msecsTo(dt.toUTC())) / 86400000.0;
}

QDateTime SerialToDateTime(double serial)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // A fraction of a day is seldom exact in binary, so the milliseconds are rounded; truncation
    // could lose one on the way back. The result is in UTC.
    return base.addMSecs(qint64(std::llround(serial * 86400000.0)));
}

} // namespace bvx::datatext
