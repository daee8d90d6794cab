#include "phrasedata/data_text.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace bvx::datatext {

bool SameTextInvariant(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int CompareTextInvariant(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

QStringList StrictList(const QString &s, QChar delimiter)
{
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
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() < 33)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 33)
        --e;
    return s.mid(b, e - b);
}

namespace {

// Splits a quoted list ("a" "b c") into its items.
QStringList SplitQuoted(const QString &s)
{
    QStringList out;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        if (i >= s.size())
            break;
        if (s.at(i) == u'"') {
            QString item;
            ++i;
            while (i < s.size()) {
                if (s.at(i) == u'"') {
                    if (i + 1 < s.size() && s.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s.at(i++);
            }
            out << item;
        } else {
            qsizetype j = i;
            while (j < s.size() && !s.at(j).isSpace())
                ++j;
            out << s.mid(i, j - i);
            i = j;
        }
    }
    return out;
}

} // namespace

std::vector<BarListItem> ParseBarList(const QString &s)
{
    std::vector<BarListItem> list;
    const QStringList parts = s.split(u'|', Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        QString name, titles;
        if (part.startsWith(u'"')) {
            titles = part;
        } else {
            const qsizetype sp = part.indexOf(u' ');
            name = sp < 0 ? part : part.left(sp);
            titles = sp < 0 ? QString() : part.mid(sp + 1).trimmed();
        }
        auto it = std::find_if(list.begin(), list.end(), [&](const BarListItem &item) {
            return item.program.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == list.end()) {
            list.push_back({name, {}, false});
            it = list.end() - 1;
        }
        if (!titles.isEmpty() && !it->hasTitles) {
            it->titles = SplitQuoted(titles);
            it->hasTitles = true;
        }
    }
    return list;
}

QString BuildBarList(const std::vector<BarListItem> &list)
{
    QStringList parts;
    for (const BarListItem &item : list) {
        QString p = item.program;
        if (item.hasTitles) {
            QStringList q;
            for (QString t : item.titles)
                q << u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
            if (!p.isEmpty())
                p += u' ';
            p += q.join(u' ');
        }
        parts << p;
    }
    return parts.join(u'|');
}

bool MatchesWildcard(const QString &pattern, const QString &s)
{
    const QString p = pattern.trimmed().toLower();
    const QString t = s.trimmed().toLower();
    if (p == QStringLiteral("*"))
        return !t.isEmpty();
    const bool starts = p.startsWith(u'*');
    const bool ends = p.endsWith(u'*') && p.size() > 1;
    if (starts && ends)
        return t.contains(p.mid(1, p.size() - 2));
    if (starts) {
        const QString rest = p.mid(1);
        const qsizetype at = t.indexOf(rest);
        return at >= 1 && at + rest.size() == t.size();
    }
    if (ends)
        return t.startsWith(p.left(p.size() - 1));
    return p == t;
}

int FindUnescaped(const QString &s, const QString &token, const QString &escape, int from,
                  Qt::CaseSensitivity cs)
{
    qsizetype at = std::max(0, from - 1);
    while (true) {
        at = s.indexOf(token, at, cs);
        if (at < 0)
            return 0;
        if (escape.isEmpty() || at < escape.size() ||
            QStringView(s).mid(at - escape.size(), escape.size()) != escape)
            return int(at + 1);
        ++at;
    }
}

int FindMatchingClose(const QString &s, int start, const QString &openTok, const QString &escape,
                      const QString &closeTok)
{
    int n = 1, b = start, a = start;
    while (true) {
        b = FindUnescaped(s, openTok, escape, b + 1);
        a = FindUnescaped(s, closeTok, escape, a + 1);
        if (a > 0)
            --n;
        if (b > 0 && b < a)
            ++n;
        if (a == 0 || n <= 0)
            return a;
    }
}

QString RemoveEnclosedText(const QString &s, const QString &openTok, const QString &closeTok)
{
    QString out;
    int depth = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        if (QStringView(s).mid(i).startsWith(openTok)) {
            ++depth;
            i += openTok.size();
        } else if (depth > 0 && QStringView(s).mid(i).startsWith(closeTok)) {
            --depth;
            i += closeTok.size();
        } else {
            if (depth == 0)
                out += s.at(i);
            ++i;
        }
    }
    return out;
}

int FindMacroCall(const QString &s, const QString &param, const QString &macroName)
{
    const QString pattern = QStringLiteral("{#") +
                            (macroName.isEmpty() ? QStringLiteral("insert") : macroName) +
                            u' ' + param;
    qsizetype at = 0;
    while (at + pattern.size() < s.size()) {
        at = s.indexOf(pattern, at, Qt::CaseInsensitive);
        if (at < 0 || at + pattern.size() >= s.size())
            return 0;
        const QChar next = s.at(at + pattern.size());
        if (next == u'}' || next == u' ')
            return int(at + 1);
        ++at;
    }
    return 0;
}

QString JoinDelimited(const QStringList &items, QChar delimiter, bool strict)
{
    QStringList out;
    for (const QString &item : items) {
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
            if (i >= n)
                out << QString();
        }
    }
    return out;
}

QString XMLEscape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString XMLUnescape(const QString &s)
{
    if (!s.contains(u'&'))
        return s;
    static const struct {
        QLatin1String ent;
        QChar ch;
    } table[] = {{QLatin1String("&amp;"), u'&'},
                 {QLatin1String("&lt;"), u'<'},
                 {QLatin1String("&gt;"), u'>'},
                 {QLatin1String("&quot;"), u'"'},
                 {QLatin1String("&apos;"), u'\''}};
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.at(i) == u'&') {
            bool hit = false;
            for (const auto &e : table) {
                if (QStringView(s).mid(i).startsWith(e.ent)) {
                    out += e.ch;
                    i += e.ent.size();
                    hit = true;
                    break;
                }
            }
            if (hit)
                continue;
        }
        out += s.at(i++);
    }
    return out;
}

QString Base64Lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    if (b64.size() <= 76)
        return QString::fromLatin1(b64);
    QString out;
    out.reserve(b64.size() + b64.size() / 38 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += QLatin1String("\r\n");
        out += QString::fromLatin1(b64.mid(i, 76));
    }
    return out;
}

QString Base64EncodeUtf8(const QString &s)
{
    return Base64Lines(s.toUtf8());
}

QByteArray Base64DecodeBytes(const QString &s)
{
    return QByteArray::fromBase64(s.toLatin1());
}

QString Base64DecodeUtf8(const QString &s)
{
    if (s.isEmpty())
        return {};
    return QString::fromUtf8(Base64DecodeBytes(s));
}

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

QString VersionNumberToText(qint64 v)
{
    return QStringLiteral("%1.%2.%3").arg(v / 1000000).arg((v / 1000) % 1000).arg(v % 1000);
}

double DateTimeToSerial(const QDateTime &dt)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return double(base.msecsTo(dt.toUTC())) / 86400000.0;
}

QDateTime SerialToDateTime(double serial)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return base.addMSecs(qint64(std::llround(serial * 86400000.0)));
}

} // namespace bvx::datatext
