#include "learning/sentence_text.h"

#include <algorithm>

#include "foundation/text_chars.h"

namespace bvx {

namespace {

ushort Fold(ushort U) { return (U >= 'A' && U <= 'Z') ? ushort(U + 32) : U; }

bool IsEndMark(QChar C)
{
    return C == QLatin1Char('.') || C == QLatin1Char('!') || C == QLatin1Char('?') || C == QLatin1Char('\t');
}

bool IsWhite(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\t') || C == QLatin1Char('\r') || C == QLatin1Char('\n');
}

} // namespace

int CompareTextAscii(const QString &A, const QString &B)
{
    const qsizetype n = std::min(A.size(), B.size());
    const QChar *a = A.constData();
    const QChar *b = B.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const ushort x = Fold(a[i].unicode()), y = Fold(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

static QString FoldAscii(const QString &S)
{
    QString r = S;
    for (QChar &c : r)
        c = QChar(Fold(c.unicode()));
    return r;
}

void TSentenceCollector::Clear()
{
    fList.clear();
    fIndex.clear();
    fUnordered = false;
    fIndexStale = false;
    fTotalUsage = 0;
    fMaxUsage = 1;
    fAllUnique = true;
    fCancelled = false;
}

void TSentenceCollector::Order() const
{
    if (!fUnordered)
        return;
    std::stable_sort(fList.begin(), fList.end(),
                     [](const TSentenceRec &a, const TSentenceRec &b) { return CompareTextAscii(a.Text, b.Text) < 0; });
    fUnordered = false;
    fIndexStale = true;
}

const std::vector<TSentenceRec> &TSentenceCollector::Sentences() const
{
    Order();
    return fList;
}

std::vector<TSentenceRec> &TSentenceCollector::Sentences()
{
    Order();
    // The caller may reorder the list.
    fIndexStale = true;
    return fList;
}

void TSentenceCollector::AddSentence(const QString &Text, int Usage)
{
    QString s = CollapseChars(Text, u"\r\n\t", QLatin1Char(' '));
    if (!s.isEmpty() && QStringLiteral(".!? ").contains(s.back()))
        s = TrimTrailingRepeats(s, QString(s.back()));
    s = s.trimmed();
    fTotalUsage += Usage;
    if (fIndexStale) {
        fIndex.clear();
        for (size_t i = 0; i < fList.size(); ++i)
            fIndex.insert(FoldAscii(fList[i].Text), qsizetype(i));
        fIndexStale = false;
    }
    const QString key = FoldAscii(s);
    int usage = Usage;
    auto it = fIndex.constFind(key);
    if (it != fIndex.constEnd()) {
        TSentenceRec &r = fList[size_t(it.value())];
        r.Usage += Usage;
        usage = r.Usage;
    } else {
        TSentenceRec r;
        r.Text = s;
        r.Usage = Usage;
        r.Len = int(s.size()) + 1;
        r.Visible = MinLength < r.Len && Usage >= MinCount;
        fIndex.insert(key, qsizetype(fList.size()));
        if (!fList.empty() && CompareTextAscii(fList.back().Text, s) > 0)
            fUnordered = true;
        fList.push_back(std::move(r));
    }
    if (usage > 1)
        fAllUnique = false;
    fMaxUsage = std::max(fMaxUsage, usage);
}

void TSentenceCollector::ExtractSentences(const QString &Text)
{
    fCancelled = false;
    const int len = int(Text.size());
    if (len < 5)
        return;
    const QChar *t = Text.constData();
    // Positions are 1-based as in the scan's description: t[i - 1].
    int s = 1, w = 0, b = 0;
    for (int i = 2; i <= len; ++i) {
        if (i % 1000 == 0 && Progress && Progress(int(qint64(i) * 100 / len))) {
            fCancelled = true;
            return;
        }
        const QChar before = t[i - 2];
        const QChar c = t[i - 1];
        if (IsEndMark(before) && IsWhite(c)) {
            if (w > 1)
                AddSentence(Text.mid(s - 1, i - s), 1);
            w = b = 0;
            s = i + 1;
        } else if (c == QLatin1Char(' ') && before != QLatin1Char(' ')) {
            ++w;
        } else if (c == QLatin1Char('\r')) {
            ++b;
            if (b > 1) {
                w = b = 0;
                s = i + 1;
            }
        } else if (c != QLatin1Char('\n')) {
            b = 0;
        }
    }
    if (IsEndMark(t[len - 1]) && w > 1 && s <= len)
        AddSentence(Text.mid(s - 1), 1);
}

QString CleanMailBody(const QString &Body)
{
    static const char *const kHeaders[] = {"From:", "FROM:", "RE:", "Re:", "TO:", "Von:", "An:", "Betreff:",
                                           "Gesendet:", "HYPERLINK", "P.S", "PS", "Subject:", "Sent:",
                                           "_________________", "-----"};
    static const QString kStarts = QStringLiteral("*-@*> :;.,!?/\\|<\"'[]{}()~`#$%^&_+=\t");
    QString out;
    const QStringList lines = QString(Body).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        bool header = !line.isEmpty() && kStarts.contains(line[0]);
        for (const char *h : kHeaders)
            if (!header && line.contains(QLatin1String(h)))
                header = true;
        if (header)
            break;
        const QString t = line.trimmed();
        if (t.size() < 3 || t.startsWith(QLatin1Char('>')) || line.indexOf(QLatin1Char(' '), 1) < 0)
            continue;
        if (t.size() >= 3 && t[2] == QLatin1Char('>') && t.left(2).toUpper() == t.left(2))
            continue;
        out += QStringLiteral("\r\n") + line;
    }
    return out + QStringLiteral("\r\n");
}

} // namespace bvx
