#pragma once
// Learning from typed text: after each typed character (and after a paste)
// the buffer's last word is kept, and every sentence the user finished is
// handed to the learner.

#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

struct AutoWordRec;

// What the typed text tells the learner (positions count from 1).
struct TTypedLearning {
    bool HasLastWord = false;
    QString LastWord;        // the word just ended, with its closing character
    bool SentenceEnded = false;
    QStringList Sentences;   // the sentences ended, in order
};

// Reads Text as the typed-text buffer holds it. SentenceEnds are the
// characters of the sentence-delimiter setting (tab, CR and LF among them).
TTypedLearning ReadTypedText(const QString &Text, const QString &SentenceEnds);

// The learner the sentences go to; without one only the last word is kept.
struct TTypedTextLearner {
    std::function<void(const QString &Sentence, int Weight)> LearnWord;
    // The buffer's words are counted and its correction state ends.
    std::function<void(AutoWordRec &Buffer, bool Learn)> FlushLearnBuffer;
};

// Applies ReadTypedText to a buffer: its last word, and the sentences to the learner.
void LearnTypedText(const QString &Text, AutoWordRec &Buffer, const QString &SentenceEnds,
                    const TTypedTextLearner &Learner);

} // namespace bvx
