/*
 * Derives the sender's name, the degree of formality and the language of a mail from its text and
 * header fields, using the lists in MailConfig. AnalyzeMailSender drives the work: it takes a name
 * from the body, parses it and the header names into candidates, scores them against each other
 * and stores the best one. In the body, a name after a known closing is preferred, and the last
 * line is the fallback. Results live in one shared state that MailItemData hands out, and they
 * stay until ClearMailItemData resets it. MailLanguage relies on the analysis having run, since it
 * reads the language of the closing found there.
 */
#include "macros/data/mail_names.h"

#include "integrations/mail_config.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace bvx
{

namespace
{

// Compiled expressions of the mail data lists, by pattern; an invalid one is
// kept as invalid and passed over.
const QRegularExpression &Expression(const QString &Pattern)
{
    // The returned reference points into this hash, and inserting another pattern may move its
    // entries. Callers therefore have to finish with it before they ask for the next expression.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(Pattern);
    if (it == cache.end()) {
        // The multiline option lets ^ and $ in a list pattern match at line breaks inside the
        // mail, not just at the ends of the text.
        QRegularExpression re(Pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
        re.optimize();
        it = cache.insert(Pattern, re);
    }
    return it.value();
}

// Binary search, so the list must already be sorted by the same comparison that ignores case; in a
// list ordered otherwise, names that are present can be missed.
bool InSortedList(const QStringList &List, const QString &Name)
{
    const auto it =
        std::lower_bound(List.cbegin(), List.cend(), Name, [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    return it != List.cend() && it->compare(Name, Qt::CaseInsensitive) == 0;
}

bool IsBreakChar(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The stretch from the first to the last letter.
QString TrimToLetters(const QString &Text)
{
    // Both ends stop at each other, so a text without letters gives an empty string. ", Anna
    // Berg." becomes "Anna Berg"; signs between the letters stay.
    qsizetype a = 0, b = Text.size();
    while (a < b && !Text[a].isLetter())
        ++a;
    while (b > a && !Text[b - 1].isLetter())
        --b;
    return Text.mid(a, b - a);
}

// Blanks alone separate words, and a run of them counts as one gap.
int CountWords(const QString &Text)
{
    return int(Text.split(u' ', Qt::SkipEmptyParts).size());
}

// Parts shorter than two characters do not count as equal, which keeps two empty parts from
// scoring as agreement. Umlauts are folded on both sides, so "Müller" agrees with "Mueller".
bool SamePart(const QString &A, const QString &B)
{
    if (A.size() < 2 || B.size() < 2)
        return false;
    return FoldUmlauts(A).compare(FoldUmlauts(B), Qt::CaseInsensitive) == 0;
}

// Exactly one letter and a dot, such as "A."; a bare "A" is not an initial here.
bool IsInitial(const QString &Part)
{
    return Part.size() == 2 && Part[0].isLetter() && Part[1] == u'.';
}

} // namespace

// One state shared by all callers. It is handed out for writing, and because clearing assigns into
// the same object, references taken earlier stay valid but see the emptied fields.
TMailItemState &MailItemData()
{
    static TMailItemState s;
    return s;
}

void ClearMailItemData()
{
    MailItemData() = TMailItemState();
}

// Cuts at the mark that stands earliest in the text, whatever its place in the list. Case counts,
// a mark may stand in the middle of a line, and a text without marks is returned whole.
QString CutQuotedMailPart(const QString &Body)
{
    static const QStringList marks{u"From: "_qs,
                                   u"Von: "_qs,
                                   u"> --"_qs,
                                   u"wrote:"_qs,
                                   u"Original Message"_qs,
                                   u"Ursprüngliche Nachricht"_qs};
    qsizetype cut = Body.size();
    for (const QString &m : marks) {
        const qsizetype at = Body.indexOf(m);
        if (at >= 0 && at < cut)
            cut = at;
    }
    return Body.left(cut);
}

bool IsKnownFirstName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty())
        return false;
    const TMailConfigData &c = MailConfig();
    return InSortedList(c.FemaleNames, n) || InSortedList(c.MaleNames, n);
}

// Tests the part before an @ sign, split at blanks, dots, underscores, commas and hyphens. One
// excluded word rejects the whole text: with "info" on the exclusion list, "info.desk" is no
// candidate.
bool IsValidNameCandidate(const QString &Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty() || std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); }))
        return false;
    QString local = t;
    const qsizetype at = local.indexOf(u'@');
    if (at >= 0)
        local.truncate(at);
    static const QRegularExpression wordBreaks(QStringLiteral("[\\s._,-]+"));
    const QStringList words = local.split(wordBreaks, Qt::SkipEmptyParts);
    for (const QString &w : words)
        if (MailConfig().Exclusions.contains(w, Qt::CaseInsensitive))
            return false;
    // No words are left when nothing but separators, or nothing at all, stands before the @ sign;
    // the letter test above looked at the whole text and does not catch that.
    return !words.isEmpty();
}

// Turns each of the seven letters below into two, so the result can be longer than the input and
// positions in one do not fit the other.
QString FoldUmlauts(const QString &Text)
{
    QString r;
    r.reserve(Text.size() + 4);
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case 0xE4:
            r += u"ae"_qs;
            break;
        case 0xF6:
            r += u"oe"_qs;
            break;
        case 0xFC:
            r += u"ue"_qs;
            break;
        case 0xC4:
            r += u"Ae"_qs;
            break;
        case 0xD6:
            r += u"Oe"_qs;
            break;
        case 0xDC:
            r += u"Ue"_qs;
            break;
        case 0xDF:
            r += u"ss"_qs;
            break;
        default:
            r += c;
        }
    }
    return r;
}

// A letter is upper case at the start and after any character that is not a letter, and lower case
// elsewhere: "anna-LENA berg" becomes "Anna-Lena Berg", but "McDonald" becomes "Mcdonald".
QString CapitalizeName(const QString &Text)
{
    QString r = Text;
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = i > 0 && r[i - 1].isLetter() ? r[i].toLower() : r[i].toUpper();
    return r;
}

QString CleanSenderName(const QString &Text, bool &FromAddress)
{
    QString t = Text;
    // Removes from the first opening to the last closing bracket, including text that stands
    // between two separate pairs.
    const qsizetype open = t.indexOf(u'('), close = t.lastIndexOf(u')');
    if (open >= 0 && close > open)
        t.remove(open, close - open + 1);
    for (const QString &w : {u"im Auftrag"_qs, u"in Vertretung"_qs}) {
        const qsizetype at = t.indexOf(w, 0, Qt::CaseInsensitive);
        if (at >= 0)
            t.remove(at, w.size());
    }
    // Matches the short forms with or without one character between the halves, such as "i.A." and
    // "i. V.". They must go before the scan below, which would let their letters and dots through
    // as part of the name.
    static const QRegularExpression onBehalf(QStringLiteral("i\\..?a\\.|i\\..?v\\."),
                                             QRegularExpression::CaseInsensitiveOption);
    t.remove(onBehalf);
    FromAddress = t.contains(u'@');
    if (FromAddress) {
        const QString local = t.left(t.indexOf(u'@')).trimmed();
        QString out;
        qsizetype partStart = 0;
        bool earlierSep = false;
        for (qsizetype i = 0; i < local.size(); ++i) {
            const QChar c = local[i];
            if (c == u'.' || c == u'_') {
                const qsizetype len = i - partStart;
                // A dot after a piece of one or two characters is kept if a separator came before
                // that piece, so a middle initial survives: "hans.p.maier" becomes "hans p.
                // maier". In "p.maier" no separator comes earlier, so it becomes "p maier".
                if (c == u'.' && earlierSep && len >= 1 && len <= 2)
                    out += u". "_qs;
                else
                    out += u' ';
                earlierSep = true;
                partStart = i + 1;
            } else {
                out += c;
            }
        }
        t = out;
    }
    // Up to the first character that cannot be part of a name.
    qsizetype end = 0;
    for (; end < t.size(); ++end) {
        const QChar c = t[end];
        // A hyphen belongs to the name just between two letters; in "Anna Berg - Sales" the scan
        // stops there and leaves "Anna Berg".
        if (c == u'-') {
            if (end == 0 || !t[end - 1].isLetter() || end + 1 >= t.size() || !t[end + 1].isLetter())
                break;
            continue;
        }
        if (!(c.isLetter() || c == u' ' || c == u',' || c == u'.'))
            break;
    }
    t = t.left(end).simplified();
    // "Berg, Anna" becomes "Anna Berg". The text is split at the first comma, and later commas are
    // dropped.
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) {
        const QString last = t.left(comma).trimmed(),
                      first = t.mid(comma + 1).remove(u',').trimmed();
        t = (first + u' ' + last).trimmed();
    }
    return t;
}

// Takes leading words that end in a dot off Text and returns them: "Prof. Dr. Anna Berg" gives
// "Prof. Dr." and leaves "Anna Berg". Words of two characters stay, because "A." is an initial,
// and so do words with a hyphen. The last remaining word is not taken, as a blank must follow a
// title.
QString SplitNameTitle(QString &Text)
{
    QString title;
    QString rest = Text.trimmed();
    for (;;) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            break;
        const QString word = rest.left(blank);
        if (!word.endsWith(u'.') || word.size() <= 2 || word.contains(u'-'))
            break;
        // This word is removed from the name like a title but is not added to the returned one.
        if (word.compare(u"ppa."_qs, Qt::CaseInsensitive) != 0)
            title += (title.isEmpty() ? QString() : u" "_qs) + word;
        rest = rest.mid(blank + 1).trimmed();
    }
    Text = rest;
    return title;
}

TSenderName ParseSenderName(const QString &Text, bool Formal)
{
    TSenderName n;
    bool fromAddress = false;
    // Cleaning comes first, because SplitNameTitle expects the title at the start of the text and
    // "Last, First" has to be turned round by then.
    QString t = CleanSenderName(Text, fromAddress);
    n.Title = SplitNameTitle(t);
    t = t.trimmed();
    const qsizetype lastBlank = t.lastIndexOf(u' ');
    if (lastBlank < 0) {
        // A single word is a last name after a title, and also in a formal mail or an address
        // unless the lists know it as a first name. Otherwise it is taken as the first name.
        if (!n.Title.isEmpty() || ((fromAddress || Formal) && !IsKnownFirstName(t)))
            n.Last = t;
        else
            n.First = t;
    } else {
        n.First = t.left(lastBlank).trimmed();
        n.Last = t.mid(lastBlank + 1).trimmed();
        // Moves the particle to the last name: "Anna van Berg" is first split into "Anna van" and
        // "Berg", then becomes "Anna" and "van Berg". The leading blank in the pattern makes sure
        // that something stands before the particle.
        for (const QString &particle : {u" van"_qs, u" von"_qs}) {
            if (n.First.endsWith(particle, Qt::CaseInsensitive)) {
                n.Last = n.First.right(particle.size() - 1) + u' ' + n.Last;
                n.First.chop(particle.size());
                break;
            }
        }
        // Corrects names written the other way round, such as "Berg Anna", when the lists know the
        // last part as a first name and not the first part.
        if (IsKnownFirstName(n.Last) && !IsKnownFirstName(n.First))
            std::swap(n.First, n.Last);
    }
    n.Title = CapitalizeName(n.Title);
    n.First = CapitalizeName(n.First);
    n.Last = CapitalizeName(n.Last);
    return n;
}

QString SkipFirmLine(const QString &Text, qsizetype &Pos)
{
    qsizetype p = Pos;
    while (p < Text.size() && !Text[p].isLetter())
        ++p;
    if (p >= Text.size())
        return QString();
    // A carriage return is looked for first; a line feed ends the line just when no carriage
    // return follows in the text.
    qsizetype end = Text.indexOf(u'\r', p);
    if (end < 0)
        end = Text.indexOf(u'\n', p);
    if (end < 0)
        end = Text.size();
    const QString line = Text.mid(p, end - p);
    // A line of one word is not checked against the firm list. Pos is unchanged here, as on every
    // return without a firm.
    if (!line.contains(u' '))
        return QString();
    // The first entry that fits wins. An expression yields just the text it matched, while a plain
    // entry yields the whole line.
    for (const TCompanyPattern &c : MailConfig().Companies) {
        QString firm;
        if (c.IsRegEx) {
            const QRegularExpression &re = Expression(c.Value);
            if (!re.isValid())
                continue;
            const auto m = re.match(line);
            if (m.hasMatch())
                firm = m.captured(0);
        } else if (!c.Value.isEmpty() && line.contains(c.Value, Qt::CaseInsensitive)) {
            firm = line.trimmed();
        }
        if (firm.isEmpty())
            continue;
        // Moves past the line and the breaks behind it, so that the search for a name goes on
        // below the firm.
        Pos = end;
        while (Pos < Text.size() && IsBreakChar(Text[Pos]))
            ++Pos;
        TMailItemState &st = MailItemData();
        // A company that came with the item, or was found earlier, is kept.
        if (st.Item.Company.isEmpty())
            st.Item.Company = firm;
        return firm;
    }
    return QString();
}

// Skips to the first letter from Pos and reads on while the characters can belong to a name; a
// line break ends it. One of the four joining signs before the first letter means no name.
QString ExtractNameAfterSalutation(const QString &Text, qsizetype Pos)
{
    qsizetype p = Pos;
    while (p < Text.size() && !Text[p].isLetter()) {
        const QChar c = Text[p];
        if (c == u'&' || c == u'/' || c == u'\\' || c == u'|')
            return QString();
        ++p;
    }
    qsizetype e = p;
    while (e < Text.size()) {
        const QChar c = Text[e];
        if (!(c.isLetter() || c == u' ' || c == u'\'' || c == u',' || c == u'-' || c == u'.'))
            break;
        ++e;
    }
    const QString name = TrimToLetters(Text.mid(p, e - p));
    // More than three words are taken for a sentence: "Anna Maria Berg" passes, "Thanks for your
    // quick reply" does not.
    if (name.isEmpty() || CountWords(name) > 3)
        return QString();
    return name;
}

namespace
{

// One expression over every plain closing of the lists: its matches are the
// places where some closing starts, found in a few searches instead of one
// search a closing. Made again when the lists change.
struct TClosingsIndex {
    // All bits set stands for an index that has not been built yet.
    quint64 Generation = ~quint64(0);
    size_t Count = 0;
    bool Any = false;
    QRegularExpression Starts;
    // Holds an entry for expressions and empty closings too, so that a place here is the same as
    // the place in the list.
    std::vector<QString> Folded; // each closing case folded, in list order
    // The plain closings by their folded text (their places in the list), and
    // the lengths those texts have.
    QHash<QString, std::vector<int>> ByFolded;
    // Sorted and without duplicates, which lets a lookup stop at the first length that no longer
    // fits into the text.
    std::vector<qsizetype> Lengths;
    std::vector<int> Expressions; // the places of the closings that are expressions
};

const TClosingsIndex &ClosingsIndex()
{
    // Built once and refilled in place when the generation or the number of closings differs.
    // References to it therefore show the new content after a rebuild.
    static TClosingsIndex idx;
    const auto &list = MailConfig().Salutations;
    if (idx.Generation == MailConfigGeneration() && idx.Count == list.size())
        return idx;
    idx.Generation = MailConfigGeneration();
    idx.Count = list.size();
    QStringList alternatives;
    idx.Folded.clear();
    idx.ByFolded.clear();
    idx.Lengths.clear();
    idx.Expressions.clear();
    for (const TMailSalutation &s : list) {
        if (s.IsRegEx && !s.Value.isEmpty())
            idx.Expressions.push_back(int(idx.Folded.size()));
        idx.Folded.push_back(s.Value.toCaseFolded());
        if (!s.IsRegEx && !s.Value.isEmpty()) {
            // Escaped so that dots and other signs in a plain closing are matched literally.
            alternatives << QRegularExpression::escape(s.Value);
            idx.ByFolded[idx.Folded.back()].push_back(int(idx.Folded.size() - 1));
            idx.Lengths.push_back(idx.Folded.back().size());
        }
    }
    std::sort(idx.Lengths.begin(), idx.Lengths.end());
    idx.Lengths.erase(std::unique(idx.Lengths.begin(), idx.Lengths.end()), idx.Lengths.end());
    // Without plain closings the expression below has an empty group, which matches everywhere;
    // ClosingStarts has to test this flag before it searches.
    idx.Any = !alternatives.isEmpty();
    idx.Starts = QRegularExpression(u"(?:"_qs + alternatives.join(u'|') + u')',
                                    QRegularExpression::CaseInsensitiveOption);
    idx.Starts.optimize();
    return idx;
}

// The places in Text where some plain closing starts, in order.
std::vector<qsizetype> ClosingStarts(const QString &Text)
{
    std::vector<qsizetype> at;
    const TClosingsIndex &idx = ClosingsIndex();
    if (!idx.Any || !idx.Starts.isValid())
        return at;
    // Each search goes on one character after the last start, so closings
    // that overlap are all found.
    for (qsizetype from = 0; from < Text.size();) {
        const QRegularExpressionMatch m = idx.Starts.match(Text, from);
        if (!m.hasMatch())
            break;
        at.push_back(m.capturedStart());
        from = m.capturedStart() + 1;
    }
    return at;
}

} // namespace

// The order of the list decides, not the order in the text: the first closing that leads to a
// usable name wins. Formal and Language are written just in that case, so the caller has to set
// them beforehand.
QString FindSalutationName(const QString &Text, bool &Formal, QString &Language)
{
    // Pos is a copy, which SkipFirmLine moves past a firm line if there is one; the name is then
    // read from the new place.
    auto nameAt = [&Text](qsizetype Pos) {
        SkipFirmLine(Text, Pos);
        return ExtractNameAfterSalutation(Text, Pos);
    };
    const std::vector<qsizetype> starts = ClosingStarts(Text);
    // Case folding keeps the length of a text: a closing found in the folded
    // text stands at the same place in the text.
    const QString folded = starts.empty() ? QString() : Text.toCaseFolded();
    const bool sameLength = starts.empty() || folded.size() == Text.size();
    const TClosingsIndex &idx = ClosingsIndex();
    // Which closing stands where: (its place in the list, where it starts),
    // sorted, looked up by the text of each length at each start.
    std::vector<std::pair<int, qsizetype>> hits;
    if (sameLength)
        for (const qsizetype at : starts)
            for (const qsizetype len : idx.Lengths) {
                // The lengths ascend, so once one reaches past the end the longer ones do too.
                if (at + len > folded.size())
                    break;
                const auto it = idx.ByFolded.constFind(folded.mid(at, len));
                if (it != idx.ByFolded.cend())
                    for (const int ci : it.value())
                        hits.emplace_back(ci, at);
            }
    // Sorted by place in the list and then by start, to match the ascending order in which the
    // closings are tried below.
    std::sort(hits.begin(), hits.end());
    auto hit = hits.cbegin();
    const auto &closings = MailConfig().Salutations;
    // The closings to try, in list order: every expression, and the plain
    // closings that stand in the text (all of them when the places are not
    // known).
    std::vector<int> order;
    if (sameLength) {
        order = idx.Expressions;
        for (const auto &h : hits)
            order.push_back(h.first);
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
    } else {
        order.resize(closings.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
    }
    for (const int oi : order) {
        const size_t ci = size_t(oi);
        if (ci >= closings.size())
            break;
        const TMailSalutation &s = closings[ci];
        if (s.Value.isEmpty())
            continue;
        QString name;
        if (s.IsRegEx) {
            const QRegularExpression &re = Expression(s.Value);
            if (!re.isValid())
                continue;
            // An expression gets one attempt, at its first match in the text.
            const auto m = re.match(Text);
            if (m.hasMatch())
                name = nameAt(m.capturedEnd());
        } else {
            static const QString before = u"\t\r\n !,."_qs, after = u"\r\n !,."_qs;
            auto accept = [&](qsizetype at) {
                // In "Best regards" followed by a line break and "Anna Berg", the closing ends at
                // 12 of 22 characters. Ten remain, which is enough; with just "Anna" five would
                // remain and the place would be refused.
                const qsizetype end = at + s.Value.size();
                if (at > 0 && !before.contains(Text[at - 1]))
                    return;
                // Besides asking for enough text to hold a name, this guarantees that Text[end]
                // below exists.
                if (Text.size() - end < 8)
                    return;
                // Keeps a closing from matching the beginning of a longer word, unless the closing
                // itself ends in one of these signs.
                if (!after.contains(Text[end]) && !after.contains(s.Value.back()))
                    return;
                name = nameAt(end);
            };
            if (sameLength) {
                // Closings and hits both ascend by list place, so one cursor runs through the hits
                // once for the whole loop.
                while (hit != hits.cend() && hit->first < int(ci))
                    ++hit;
                for (; hit != hits.cend() && hit->first == int(ci) && name.isEmpty(); ++hit)
                    accept(hit->second);
            } else {
                for (const qsizetype at : starts)
                    if (name.isEmpty() &&
                        QStringView(Text).sliced(at).startsWith(s.Value, Qt::CaseInsensitive))
                        accept(at);
            }
        }
        if (!name.isEmpty()) {
            Formal = s.Register == 1;
            Language = s.Language;
            return name;
        }
    }
    return QString();
}

// Tries the last line as a name. A text without a line break has no separate signature line and
// gives nothing, and neither does a line with digits or signs other than blanks, dots and hyphens.
QString FindSignatureName(const QString &Text)
{
    qsizetype at = Text.size();
    while (at > 0 && !IsBreakChar(Text[at - 1]))
        --at;
    if (at == 0)
        return QString();
    const QString last = Text.mid(at).trimmed();
    static const QRegularExpression re(QStringLiteral("^[\\p{L} .-]+$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    if (last.isEmpty() || !re.match(last).hasMatch())
        return QString();
    const int words = CountWords(last);
    return words >= 1 && words <= 3 ? last : QString();
}

namespace
{

// The first line is left out, so a name in a greeting there is not taken for the sender's; a body
// of one line gives an empty name.
QString NameFromBody(const QString &Body, bool &Formal, QString &Language)
{
    qsizetype br = -1;
    for (qsizetype i = 0; i < Body.size(); ++i)
        if (IsBreakChar(Body[i])) {
            br = i;
            break;
        }
    if (br < 0)
        return QString();
    // Quoted mail is cut before the name is looked for, as otherwise the last line could be the
    // signature of somebody else.
    const QString text = TrimToLetters(CutQuotedMailPart(Body.mid(br + 1)));
    const QString name = FindSalutationName(text, Formal, Language);
    return name.isEmpty() ? FindSignatureName(text) : name;
}

} // namespace

QString NameFromMailBody(const QString &Body)
{
    bool formal = false;
    QString language;
    return NameFromBody(Body, formal, language);
}

void AnalyzeMailSender()
{
    TMailItemState &st = MailItemData();
    if (st.Analysed)
        return;
    // Set before the work starts, so a mail that yields no name is not analysed again either.
    st.Analysed = true;
    const TMailItemFields &m = st.Item;
    bool formal = false;
    QString language;
    // Runs before the candidates are parsed, because ParseSenderName needs to know whether the
    // closing was formal.
    const QString bodyName = NameFromBody(m.Body, formal, language);
    st.Formal = formal;
    st.SalutationLanguage = language;
    // The order matters, as an earlier text wins a tie. A display name that just repeats the
    // address is left empty, and empty texts fail the candidate test below.
    const QStringList texts{
        bodyName, m.FromName.compare(m.FromMail, Qt::CaseInsensitive) != 0 ? m.FromName : QString(),
        m.FromMail, m.OnBehalf};
    std::vector<TSenderName> cands;
    for (const QString &t : texts)
        if (IsValidNameCandidate(t)) {
            TSenderName n = ParseSenderName(t, formal);
            // Name parts supplied with the item replace the parsed ones in every candidate.
            if (!m.FirstName.isEmpty())
                n.First = m.FirstName;
            if (!m.LastName.isEmpty())
                n.Last = m.LastName;
            cands.push_back(n);
        }
    if (cands.empty())
        return;
    // Initials are replaced by a longer name of another candidate.
    for (size_t i = 0; i < cands.size(); ++i)
        for (QString *part : {&cands[i].First, &cands[i].Last}) {
            if (!IsInitial(*part))
                continue;
            const QChar letter = part->at(0).toUpper();
            bool done = false;
            // The first pass looks through the first names of the other candidates, the second
            // through their last names. "A." becomes "Anna" if another candidate has that name.
            // This happens before scoring, so the completed part counts as agreement.
            for (int pass = 0; pass < 2 && !done; ++pass)
                for (size_t j = 0; j < cands.size() && !done; ++j) {
                    const QString &other = pass == 0 ? cands[j].First : cands[j].Last;
                    if (j != i && other.size() > 2 && other[0].toUpper() == letter) {
                        *part = other;
                        done = true;
                    }
                }
        }
    // A known first name gives one point, and each title, first or last name shared with another
    // candidate gives one more. If "Anna" is known, and body and display name both say "Anna Berg"
    // while the address gives "A Berg", the scores are 4, 4 and 2, and the body name wins as the
    // earlier one.
    std::vector<int> score(cands.size(), 0);
    for (size_t i = 0; i < cands.size(); ++i) {
        if (IsKnownFirstName(cands[i].First))
            ++score[i];
        for (size_t j = 0; j < cands.size(); ++j) {
            if (j == i)
                continue;
            if (!cands[i].Title.isEmpty() && cands[i].Title == cands[j].Title)
                ++score[i];
            if (SamePart(cands[i].First, cands[j].First))
                ++score[i];
            if (SamePart(cands[i].Last, cands[j].Last))
                ++score[i];
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < cands.size(); ++i) {
        const int filled = cands[i].Filled(), bestFilled = cands[best].Filled();
        // A higher score wins only if no fewer parts are filled, and with equal scores more filled
        // parts win. A candidate with 3 points and one part thus does not replace one with 2
        // points and two parts.
        if ((score[i] > score[best] && filled >= bestFilled) ||
            (score[i] == score[best] && filled > bestFilled))
            best = i;
    }
    st.FromTitle = cands[best].Title;
    st.FromFirstName = cands[best].First;
    st.FromLastName = cands[best].Last;
}

// The first list entry with a matching expression decides, so the order of the list settles mails
// that fit several languages. Quoted text is left out, and "0" means that nothing matched.
QString DetectMailLanguage(const QString &Body)
{
    const QString text = CutQuotedMailPart(Body);
    for (const TLangWordsEntry &e : MailConfig().LangWords)
        for (const QString &w : e.List) {
            const QRegularExpression &re = Expression(w);
            if (re.isValid() && re.match(text).hasMatch())
                return e.Language;
        }
    return QStringLiteral("0");
}

QString MailLanguage()
{
    const TMailItemState &st = MailItemData();
    // The language of the closing takes precedence. An empty one, or a closing marked "multilan",
    // says nothing definite, and the words of the body decide instead.
    if (!st.SalutationLanguage.isEmpty() &&
        st.SalutationLanguage.compare(u"multilan"_qs, Qt::CaseInsensitive) != 0)
        return st.SalutationLanguage;
    return DetectMailLanguage(st.Item.Body);
}

int GuessGender(const QString &Name)
{
    const QString n = Name.trimmed().toLower();
    if (n.isEmpty())
        return 0;
    const bool female = InSortedList(MailConfig().FemaleNames, n);
    const bool male = InSortedList(MailConfig().MaleNames, n);
    // The two lists add up like flags, so a name in both gives 1 + 2 = 3.
    return (female ? 1 : 0) + (male ? 2 : 0);
}

} // namespace bvx
