#include "foundation/text_splitting.h"

#include <QHash>

#include "foundation/text_compare.h"

#include <algorithm>

namespace bvx
{

QString TrimCtl(QStringView S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && S[b].unicode() <= 32)
        ++b;
    while (e > b && S[e - 1].unicode() <= 32)
        --e;
    return S.sliced(b, e - b).toString();
}

int SplitText(QStringView S, TSplitResult &Items, QStringView Separator)
{
    Items.clear();
    if (S.isEmpty())
        return 0;
    if (Separator.isEmpty()) {
        Items.append(S.toString());
        return 1;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype idx = S.indexOf(Separator, from, Qt::CaseInsensitive);
        if (idx < 0)
            break;
        Items.append(S.sliced(from, idx - from).toString());
        from = idx + Separator.size();
    }
    if (from < S.size())
        Items.append(S.sliced(from).toString());
    return int(Items.size());
}

int SplitByChars(QStringView S, TSplitResult &Items, QStringView Delims, bool KeepEmpty)
{
    Items.clear();
    if (S.isEmpty())
        return 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (Delims.contains(S[i])) {
            if (i > from || KeepEmpty)
                Items.append(S.sliced(from, i - from).toString());
            from = i + 1;
        }
    }
    if (from < S.size() || KeepEmpty)
        Items.append(S.sliced(from).toString());
    return int(Items.size());
}

int SplitByCharsFromEnd(QStringView S, TSplitResult &Items, QStringView Delims, bool KeepEmpty)
{
    Items.clear();
    if (S.isEmpty())
        return 0;
    qsizetype end = S.size();
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        if (Delims.contains(S[i])) {
            if (end > i + 1 || KeepEmpty)
                Items.append(S.sliced(i + 1, end - i - 1).toString());
            end = i;
        }
    }
    if (end > 0 || KeepEmpty)
        Items.append(S.first(end).toString());
    return int(Items.size());
}

int SplitByChar(QStringView S, TSplitResult &Items, QChar Ch, bool KeepEmpty)
{
    return SplitByChars(S, Items, QStringView(&Ch, 1), KeepEmpty);
}

int SplitQuotedFields(QStringView S, TSplitResult &Items, QChar Sep)
{
    Items.clear();
    QString field;
    bool open = false; // characters were taken since the last field ended
    qsizetype i = 0;
    while (i < S.size()) {
        if (S[i] != Sep) {
            field.append(S[i]);
            open = true;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i < S.size() && S[i] == Sep) {
            ++run;
            ++i;
        }
        field.append(QString(run / 2, Sep));
        if (run % 2 == 1) {
            Items.append(field);
            field.clear();
            open = false;
        } else {
            open = true;
        }
    }
    if (open)
        Items.append(field);
    return int(Items.size());
}

int SplitQuoted(QStringView S, TSplitResult &Items, QChar Sep, int MaxFields, int MinFields,
                QStringView NullText)
{
    const int found = SplitQuotedFields(S, Items, Sep);
    if (!NullText.isEmpty()) {
        for (QString &f : Items) {
            if (f == NullText)
                f.clear();
        }
    }
    if (MaxFields > 0 && MaxFields < MinFields)
        MaxFields = MinFields;
    if (found < MinFields) {
        while (Items.size() < MinFields)
            Items.append(QString());
        return MinFields;
    }
    if (MaxFields > 0 && found > MaxFields) {
        QString &last = Items[MaxFields - 1];
        for (int k = MaxFields; k < found; ++k) {
            last.append(Sep);
            last.append(Items[k]);
        }
        Items.resize(MaxFields);
    }
    return found;
}

QString JoinSplitResult(const TSplitResult &Items, QStringView Separator, int StartIndex)
{
    QString r;
    for (qsizetype k = std::max(StartIndex, 0); k < Items.size(); ++k) {
        if (k > std::max(StartIndex, 0))
            r.append(Separator);
        r.append(Items[k]);
    }
    return r;
}

int TBarList::IndexOf(QStringView name) const
{
    for (size_t k = 0; k < fItems.size(); ++k) {
        const bool same =
            fCaseSensitive ? fItems[k].Name == name : SameTextInvariant(fItems[k].Name, name);
        if (same)
            return int(k);
    }
    return -1;
}

int TBarList::Add(const QString &name)
{
    fItems.push_back(TBarListItem{name, std::nullopt});
    return int(fItems.size()) - 1;
}

void ParseBarList(QStringView S, TBarList &List)
{
    TSplitResult entries;
    SplitText(S, entries, u"|");
    const QString quote(QLatin1Char('"'));
    const QString doubled = quote + quote;
    // Names already in the list, by the list's comparison, so that long
    // lists are read in linear time.
    const auto key = [&List](const QString &Name) {
        return List.CaseSensitive() ? Name : Name.toCaseFolded();
    };
    QHash<QString, int> known;
    for (int k = 0; k < List.Count(); ++k)
        known.insert(key(List[k].Name), k);
    for (const QString &entry : entries) {
        QString titles;
        QString name;
        SplitProgramAndArgs(entry, titles, name);
        const QString k = key(name);
        int index = known.value(k, -1);
        if (index < 0) {
            index = List.Add(name);
            known.insert(k, index);
        }
        if (!titles.isEmpty() && !List[index].Titles) {
            TSplitResult items;
            SplitQuotedList(titles, items, QLatin1Char('"'));
            // The list keeps the titles themselves; writing doubles the quotes again.
            for (QString &t : items)
                t.replace(doubled, quote);
            List[index].Titles = std::move(items);
        }
    }
}

void SplitProgramAndArgs(QStringView S, QString &Titles, QString &Name)
{
    const QString s = TrimCtl(S);
    static const char16_t *const markers[] = {u".exe \"", u".com \"", u".bat \"", u".dll \""};
    for (const char16_t *m : markers) {
        const QStringView marker(m);
        const qsizetype idx = s.indexOf(marker, 0, Qt::CaseSensitive);
        if (idx >= 0) {
            Name = s.first(idx + 4);
            Titles = s.sliced(idx + 5);
            return;
        }
    }
    if (s.startsWith(QLatin1Char('"'))) {
        Name.clear();
        Titles = s;
        return;
    }
    // A program name without an extension (the form of this system's
    // programs) ends at its first ' "' when no dot comes before it.
    if (const qsizetype idx = s.indexOf(u" \""); idx > 0 && !s.first(idx).contains(QLatin1Char('.'))) {
        Name = s.first(idx);
        Titles = s.sliced(idx + 1);
    } else {
        Name = s;
        Titles.clear();
    }
}

int SplitQuotedList(QStringView S, TSplitResult &Items, QChar Quote)
{
    Items.clear();
    qsizetype i = 0;
    for (;;) {
        const qsizetype open = S.indexOf(Quote, i);
        if (open < 0)
            break;
        const qsizetype start = open + 1;
        qsizetype j = start;
        qsizetype close = -1;
        while (j < S.size()) {
            if (S[j] != Quote) {
                ++j;
                continue;
            }
            qsizetype run = 0;
            while (j < S.size() && S[j] == Quote) {
                ++run;
                ++j;
            }
            if (run % 2 == 1) {
                close = j - 1;
                break;
            }
        }
        if (close < 0) {
            Items.append(S.sliced(start).toString());
            break;
        }
        Items.append(S.sliced(start, close - start).toString());
        i = close + 1;
    }
    return int(Items.size());
}

QString JoinQuotedList(const TSplitResult &Items)
{
    QString r;
    const QString quote(QLatin1Char('"'));
    const QString doubled = quote + quote;
    for (const QString &item : Items) {
        QString t = item;
        t.replace(quote, doubled);
        r += QLatin1Char(' ') + quote + t + quote;
    }
    return r;
}

QString BuildBarList(const TBarList &List)
{
    QString r;
    for (int k = 0; k < List.Count(); ++k) {
        if (k > 0)
            r.append(QLatin1Char('|'));
        r.append(List[k].Name);
        if (List[k].Titles)
            r.append(JoinQuotedList(*List[k].Titles));
    }
    return r;
}

void ClearSplitResultList(TBarList &List)
{
    List.Clear();
}

QString QuoteWith(QStringView S, QChar Ch)
{
    if (S.isEmpty())
        return QString();
    if (S.startsWith(Ch) && S.endsWith(Ch))
        return S.toString();
    return Ch + S.toString() + Ch;
}

QString UnquoteText(QStringView S)
{
    QString s = TrimCtl(S);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        return s.sliced(1, s.size() - 2);
    return s;
}

QString StripAsterisks(QStringView S)
{
    QStringView s = S;
    if (s.startsWith(u'*'))
        s = s.sliced(1);
    if (s.endsWith(u'*'))
        s.chop(1);
    return s.toString();
}

} // namespace bvx
