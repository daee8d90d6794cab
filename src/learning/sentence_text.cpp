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

void TSentenceCollector::Clear()
{
    fList.clear();
    fTotalUsage = 0;
    fMaxUsage = 1;
    fAllUnique = true;
    fCancelled = false;
}

int TSentenceCollector::Find(const QString &Text, bool &Found) const
{
    auto it = std::lower_bound(fList.begin(), fList.end(), Text, [](const TSentenceRec &r, const QString &t) {
        return CompareTextAscii(r.Text, t) < 0;
    });
    Found = it != fList.end() && CompareTextAscii(it->Text, Text) == 0;
    return int(it - fList.begin());
}

void TSentenceCollector::AddSentence(const QString &Text, int Usage)
{
    QString s = CollapseChars(Text, u"\r\n\t", QLatin1Char(' '));
    if (!s.isEmpty() && QStringLiteral(".!? ").contains(s.back()))
        s = TrimTrailingRepeats(s, QString(s.back()));
    s = s.trimmed();
    fTotalUsage += Usage;
    bool found = false;
    const int i = Find(s, found);
    int usage = Usage;
    if (found) {
        fList[size_t(i)].Usage += Usage;
        usage = fList[size_t(i)].Usage;
    } else {
        TSentenceRec r;
        r.Text = s;
        r.Usage = Usage;
        r.Len = int(s.size()) + 1;
        r.Visible = MinLength < r.Len && Usage >= MinCount;
        fList.insert(fList.begin() + i, std::move(r));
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
