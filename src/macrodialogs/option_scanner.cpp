/*
 * Splits a macro's parameter text into a main value and one value per table entry, and holds the
 * small helpers that build such text again. The scan shortens the text at each hit, so a value
 * ends where the option to its right began.
 */
#include "macrodialogs/option_scanner.h"

#include "macros/macro_syntax.h"

namespace bvx
{

int TOptionScan::FirstOf(std::initializer_list<int> Entries) const
{
    for (int e : Entries)
        if (Has(e))
            return e;
    return -1;
}

TOptionScan ScanFrameOptions(const QString &Params, const QStringList &Entries, int Flags)
{
    TOptionScan r;
    r.Found.assign(Entries.size(), false);
    r.Values.resize(Entries.size());
    const bool addBlank = !(Flags & osNoLeadingBlank);
    // Lets an entry such as " -open" match at the very start of Params too; Main drops this blank
    // again below.
    QString text = addBlank ? u' ' + Params : Params;
    QStringList lowered;
    lowered.reserve(Entries.size());
    for (const QString &e : Entries)
        lowered << e.toLower();
    int p = int(text.size()) + 1;
    while (PrevTopLevelPos(text, p)) {
        const QStringView at = QStringView(text).mid(p - 1);
        for (int i = 0; i < lowered.size(); ++i) {
            const QString &e = lowered[i];
            if (at.size() < e.size() || at.left(e.size()).compare(e, Qt::CaseInsensitive) != 0)
                continue;
            int start = p - 1 + int(e.size());
            if (!e.endsWith(u' ') && start < text.size() && text.at(start) == u' ')
                ++start;
            // Hits come from right to left, so an entry's first hit is its last occurrence. An
            // earlier duplicate is still cut off, but its value is ignored.
            if (!r.Found[i]) {
                r.Found[i] = true;
                QString v = text.mid(start);
                r.Values[i] = (Flags & osTrimValues) ? v.trimmed() : v;
            }
            r.AnyMatch = true;
            text.truncate((Flags & osCutOneBefore) && !e.startsWith(u' ') ? qMax(0, p - 2) : p - 1);
            p = int(text.size()) + 1;
            break;
        }
    }
    r.Main = addBlank ? text.mid(1) : text;
    return r;
}

void AppendOption(QString &Text, const QString &Name, const QString &Value)
{
    if (!Text.isEmpty())
        Text += u' ';
    Text += u'-' + Name + u' ' + Value;
}

void AppendFlag(QString &Text, const QString &Name)
{
    if (!Text.isEmpty())
        Text += u' ';
    Text += u'-' + Name;
}

QString QuoteValue(const QString &Value)
{
    return u'"' + Value + u'"';
}

QString UnquoteValue(const QString &Value)
{
    // The size check keeps a single quote character from serving as both the opening and the
    // closing quote.
    if (Value.size() >= 2 && Value.startsWith(u'"') && Value.endsWith(u'"'))
        return Value.mid(1, Value.size() - 2);
    return Value;
}

} // namespace bvx
