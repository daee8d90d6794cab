#include "mainwindow/popups/typed_learning.h"

#include "expansion/main_expansion_road.h"

namespace bvx
{

namespace
{

bool IsWordEnd(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

bool IsLineEnd(QChar C)
{
    return C == u'\t' || C == u'\r' || C == u'\n';
}

// 1-based access.
QChar At(const QString &S, int P)
{
    return P >= 1 && P <= S.size() ? S[P - 1] : QChar();
}

// A sentence ends at P: a word end after a sentence end that is no ellipsis.
bool SentenceEndAt(const QString &S, int P, const QString &Ends)
{
    return P >= 4 && IsWordEnd(At(S, P)) && Ends.contains(At(S, P - 1)) && At(S, P - 2) != u'.' &&
           At(S, P - 3) != u'.';
}

} // namespace

TTypedLearning ReadTypedText(const QString &Text, const QString &SentenceEnds)
{
    TTypedLearning r;
    const int len = int(Text.size());
    if (len < 2)
        return r;
    if (IsWordEnd(At(Text, len))) {
        int end = len;
        const QChar before = At(Text, len - 1);
        if (before == u' ' || SentenceEnds.contains(before))
            end = len - 1;
        int start = end - 1;
        while (start >= 1 && !IsWordEnd(At(Text, start)))
            --start;
        // From the word's first character to the end position inclusive.
        r.HasLastWord = true;
        r.LastWord = Text.mid(start, end - start);
    }
    if (!SentenceEndAt(Text, len, SentenceEnds) && !IsLineEnd(At(Text, len)))
        return r;
    r.SentenceEnded = true;
    // Back from two before the end to the sentence end before this one.
    int from = len - 2;
    while (from >= 1 && !SentenceEndAt(Text, from, SentenceEnds) && !IsLineEnd(At(Text, from)))
        --from;
    int start = from + 1;
    // Each sentence from there on, as far as one ends.
    for (int p = start; p <= len; ++p) {
        if (SentenceEndAt(Text, p, SentenceEnds) || (IsLineEnd(At(Text, p)) && p > start)) {
            const QString s = Text.mid(start - 1, p - start).trimmed();
            if (!s.isEmpty())
                r.Sentences << s;
            start = p + 1;
        }
    }
    return r;
}

void LearnTypedText(const QString &Text, AutoWordRec &Buffer, const QString &SentenceEnds,
                    const TTypedTextLearner &Learner)
{
    const TTypedLearning r = ReadTypedText(Text, SentenceEnds);
    if (r.HasLastWord)
        Buffer.lastWord = r.LastWord;
    if (!r.SentenceEnded)
        return;
    if (Learner.LearnWord)
        for (const QString &s : r.Sentences)
            Learner.LearnWord(s, 1);
    if (Learner.FlushLearnBuffer)
        Learner.FlushLearnBuffer(Buffer, true);
}

} // namespace bvx
