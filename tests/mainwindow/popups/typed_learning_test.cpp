// What typed text teaches: the word just ended and the sentences finished.
#include "mainwindow/popups/typed_learning.h"

#include "expansion/main_expansion_road.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Tab and line breaks end a sentence just as the punctuation does. Punctuation stays in the
// sentence ("Hi there."), a line break does not ("A line\n" gives "A line").
const QString Ends = QStringLiteral(".;!?\t\r\n");
}

TEST(TypedLearning, WordsAndSentencesOfTypedText)
{
    // Word is compared when HasWord is set, Sentences in every row. "One. Two! " gives just
    // "Two!", and "First. Second\tthird " gives none, because its last word ends no sentence.
    struct Case {
        const char *Text;
        bool HasWord;
        const char *Word;
        QStringList Sentences; // empty: no sentence ended
    } cases[] = {
        {"a", false, "", {}},
        {"hello wor", false, "", {}},
        {"hello world ", true, "world ", {}},
        {"Hi there. ", true, "there.", {QStringLiteral("Hi there.")}},
        {"One. Two! ", true, "Two!", {QStringLiteral("Two!")}},
        // An ellipsis ends no sentence.
        {"Wait... ", true, "Wait...", {}},
        {"So.! ", true, "So.!", {}},
        {"A line\n", true, "line\n", {QStringLiteral("A line")}},
        {"First. Second\tthird ", true, "third ", {}},
        {"x\tNext one? ", true, "one?", {QStringLiteral("Next one?")}},
    };
    for (const Case &c : cases) {
        const TTypedLearning r = ReadTypedText(QString::fromUtf8(c.Text), Ends);
        EXPECT_EQ(r.HasLastWord, c.HasWord) << c.Text;
        if (c.HasWord)
            EXPECT_EQ(r.LastWord, QString::fromUtf8(c.Word)) << c.Text;
        EXPECT_EQ(r.Sentences, c.Sentences) << c.Text;
    }
}

TEST(TypedLearning, TheBufferKeepsItsWordAndTheLearnerGetsTheSentences)
{
    // One buffer goes through the three calls below, so each check of lastWord also shows that the
    // word of the call before was replaced.
    AutoWordRec buffer;
    QStringList learned;
    int flushed = 0;
    TTypedTextLearner learner;
    learner.LearnWord = [&](const QString &S, int Weight) {
        EXPECT_EQ(Weight, 1);
        learned << S;
    };
    // Counts the flushes: none after "Good morning ", where a word but no sentence ended, and one
    // after the sentence with "everyone.".
    learner.FlushLearnBuffer = [&](AutoWordRec &, bool Learn) {
        EXPECT_TRUE(Learn);
        ++flushed;
    };
    LearnTypedText(QStringLiteral("Good morning "), buffer, Ends, learner);
    EXPECT_EQ(buffer.lastWord, QStringLiteral("morning "));
    EXPECT_TRUE(learned.isEmpty());
    EXPECT_EQ(flushed, 0);
    LearnTypedText(QStringLiteral("Good morning everyone. "), buffer, Ends, learner);
    EXPECT_EQ(buffer.lastWord, QStringLiteral("everyone."));
    EXPECT_EQ(learned, QStringList{QStringLiteral("Good morning everyone.")});
    EXPECT_EQ(flushed, 1);
    // Without a learner only the word is kept.
    LearnTypedText(QStringLiteral("Done. "), buffer, Ends, {});
    // This text ends a sentence too, but the learner passed has neither callback set, so the
    // buffer is the one place left for a result.
    EXPECT_EQ(buffer.lastWord, QStringLiteral("Done."));
}
