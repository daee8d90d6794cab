// The learning engine without a display: scores, settings, sentences,
// corrections, blocked words, the daily collection, completions and the
// context, application and text routines.

#include "learning/auto_learn_engine.h"

#include <gtest/gtest.h>

namespace bvx {
namespace {

// Types one sentence word by word (each word with its trailing blank) and
// ends it.
bool LearnSentence(TAutoLearnEngine &E, const QStringList &Words, int Increment = 1)
{
    for (const QString &w : Words)
        E.LearnWord(w, Increment);
    return E.LearnBuffer(Increment);
}

int IndexOf(const TAutoLearnEngine &E, const QString &Text)
{
    bool found = false;
    const int i = E.FindWordIndex(Text, found);
    return found ? i : -1;
}

const QStringList kFox = {QStringLiteral("the "), QStringLiteral("quick "), QStringLiteral("brown "),
                          QStringLiteral("fox "), QStringLiteral("jumps. ")};

TEST(LearningScores, KnownWordCountsStopAtSixtyAndRiseToHalfTheMaximum)
{
    struct Case {
        int Count, WordMax, Increment, Expected;
    } cases[] = {
        {59, 1, 3, 62}, // below 60: raised, may end above it
        {60, 1, 3, 60}, // at 60: kept
        {5, 40, 1, 20}, // raised to half the maximum (41 div 2)
        {1, 40, 1, 2},  // 2 is not above 2: not raised further
    };
    for (const Case &c : cases) {
        TAutoLearnEngine e;
        LearnSentence(e, {QStringLiteral("alpha "), QStringLiteral("beta "), QStringLiteral("gamma. ")});
        const int i = IndexOf(e, QStringLiteral("beta "));
        ASSERT_GE(i, 0);
        e.SetWordState(i, c.Count, 3);
        e.SetWordMaxScore(c.WordMax);
        ASSERT_TRUE(e.LearnWord(QStringLiteral("beta "), c.Increment));
        EXPECT_EQ(e.Word(i).Count, c.Expected) << c.Count << " + " << c.Increment;
        EXPECT_EQ(e.Word(i).Age, 0);
    }
}

TEST(LearningSettings, WriteRulesAndDerivedLimits)
{
    TAutoLearnEngine e;
    e.SetMinimumPartLength(1);
    EXPECT_EQ(e.MinimumPartLength(), 3);
    e.SetMinimumPartLength(7);
    EXPECT_EQ(e.MinimumPartLength(), 7);

    e.SetMaximumResultsCount(20);
    e.SetPrecision(9);
    EXPECT_EQ(e.MaxVarScore(), 21);
    EXPECT_EQ(e.CheckBackCons(), 12);
    EXPECT_EQ(e.MaxResultCons(), 29);
    EXPECT_EQ(e.MinWrittenWords(), 2);
    EXPECT_EQ(e.OneBackCheck(), 3);
    for (int bad : {0, 11}) {
        e.SetPrecision(bad);
        EXPECT_EQ(e.Precision(), 9) << bad;
        EXPECT_EQ(e.MaxVarScore(), 21) << bad;
    }

    struct Limits {
        int P, MaxVar, OneBack, MinWritten;
    } table[] = {{1, 90, 1, 1}, {4, 57, 2, 1}, {5, 46, 3, 2}, {8, 21, 3, 2}, {10, 21, 5, 3}};
    for (const Limits &l : table) {
        e.SetPrecision(l.P);
        EXPECT_EQ(e.MaxVarScore(), l.MaxVar) << l.P;
        EXPECT_EQ(e.OneBackCheck(), l.OneBack) << l.P;
        EXPECT_EQ(e.MinWrittenWords(), l.MinWritten) << l.P;
    }

    struct Mode {
        int Value;
        bool OneWord, Single, Sentence;
    } modes[] = {{1, true, true, false}, {2, false, true, true}, {3, false, false, true}};
    for (const Mode &m : modes) {
        e.SetWordsVsSentences(m.Value);
        EXPECT_EQ(e.OneWordResults(), m.OneWord) << m.Value;
        EXPECT_EQ(e.DoSingleWords(), m.Single) << m.Value;
        EXPECT_EQ(e.SentenceMode(), m.Sentence) << m.Value;
    }
    e.SetWordsVsSentences(4);
    EXPECT_EQ(e.WordsVsSentences(), 3);

    struct Range {
        void (TAutoLearnEngine::*Set)(int);
        int (TAutoLearnEngine::*Get)() const;
        int Refused, Taken;
    } ranges[] = {
        {&TAutoLearnEngine::SetUsageVsLength, &TAutoLearnEngine::UsageVsLength, 6, 5},
        {&TAutoLearnEngine::SetMaximumWordLife, &TAutoLearnEngine::MaximumWordLife, 366, 0},
        {&TAutoLearnEngine::SetMaxCorrectionLife, &TAutoLearnEngine::MaxCorrectionLife, -1, 365},
        {&TAutoLearnEngine::SetMaxCorrections, &TAutoLearnEngine::MaxCorrections, 1, 2},
        {&TAutoLearnEngine::SetMaximumSize, &TAutoLearnEngine::MaximumSize, 0, 50},
    };
    for (const Range &r : ranges) {
        const int before = (e.*r.Get)();
        (e.*r.Set)(r.Refused);
        EXPECT_EQ((e.*r.Get)(), before);
        (e.*r.Set)(r.Taken);
        EXPECT_EQ((e.*r.Get)(), r.Taken);
    }
}

TEST(LearningSentences, LinksContextsAndWhatIsLearned)
{
    TAutoLearnEngine e;
    e.MinimumResultLength = 3;
    const QStringList abc = {QStringLiteral("a "), QStringLiteral("b "), QStringLiteral("c. ")};
    EXPECT_TRUE(LearnSentence(e, abc));
    ASSERT_EQ(e.Count(), 3);
    const TALWord &a = e.Word(IndexOf(e, QStringLiteral("a ")));
    const TALWord &b = e.Word(IndexOf(e, QStringLiteral("b ")));
    const TALWord &c = e.Word(IndexOf(e, QStringLiteral("c. ")));
    // The first word of a sentence: context 0 without back words, no link
    // into it.
    EXPECT_TRUE(a.BackWords.empty());
    EXPECT_EQ(a.SentenceEnds.size(), 1u);
    for (const TALWord *w : {&a, &b, &c})
        for (const auto &l : w->Connections)
            EXPECT_NE(l.Word, &a);
    ASSERT_EQ(a.Connections.size(), 1u);
    EXPECT_EQ(a.Connections[0].Word, &b);
    ASSERT_EQ(c.BackWords.size(), 2u);
    EXPECT_EQ(c.BackWords[0][0], &b);
    EXPECT_EQ(c.BackWords[1][0], &a);
    EXPECT_TRUE(c.SentenceEnds[0]);

    // The same sentence again matches the contexts it made.
    EXPECT_TRUE(LearnSentence(e, abc));
    EXPECT_EQ(b.BackWords[0].size(), 1u);
    EXPECT_EQ(c.BackWords[0].size(), 1u);
    EXPECT_EQ(a.Connections[0].Count, 2);

    // A known word after an unknown one counts only when the sentence ends.
    const int before = b.Count;
    e.LearnWord(QStringLiteral("zed "), 1);
    e.LearnWord(QStringLiteral("b "), 1);
    EXPECT_EQ(b.Count, before);
    EXPECT_EQ(e.LastWordsCount(), 0);
    EXPECT_EQ(e.LastWordsBufferCount(), 2);
    e.LearnWord(QStringLiteral("c. "), 1);
    EXPECT_TRUE(e.LearnBuffer(1));
    EXPECT_EQ(b.Count, before + 1);
    EXPECT_GE(IndexOf(e, QStringLiteral("zed ")), 0);
    EXPECT_EQ(b.BackWords[0].size(), 2u); // a new context: after "zed "

    // One word, or a sentence shorter than the minimum, is not learned.
    TAutoLearnEngine s;
    EXPECT_FALSE(LearnSentence(s, {QStringLiteral("Hello. ")}));
    EXPECT_FALSE(LearnSentence(s, {QStringLiteral("Hi "), QStringLiteral("yo. ")}));
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(LearnSentence(s, {QStringLiteral("Hello "), QStringLiteral("there. ")}));
    EXPECT_EQ(s.Count(), 2);

    // Rejected words end the sentence.
    s.RememberNumbers = false;
    s.LearnWord(QStringLiteral("Hello "), 1);
    EXPECT_FALSE(s.LearnWord(QStringLiteral("42 "), 1));
    EXPECT_EQ(s.SentenceLength(), 0);
    EXPECT_FALSE(s.LearnWord(QStringLiteral(" \r\n"), 1));
}

TEST(LearningSentences, MaximumSizeStopsNewWordsOnly)
{
    TAutoLearnEngine e;
    e.SetMaximumSize(3);
    LearnSentence(e, {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three "),
                      QStringLiteral("four. ")});
    EXPECT_EQ(e.Count(), 3);
}

TEST(LearningCorrections, HandlerTakesThePairAndCountsRise)
{
    TAutoLearnEngine e;
    int calls = 0;
    e.OnSuggestAutoCorrect = [&](const QString &Wrong, const QString &Right, int Count, bool &Handled) {
        ++calls;
        EXPECT_EQ(Wrong, QStringLiteral("teh"));
        EXPECT_EQ(Right, QStringLiteral("the"));
        EXPECT_EQ(Count, 1);
        Handled = true;
    };
    EXPECT_EQ(e.AddOrIncRightState(QStringLiteral("the. "), QStringLiteral(" teh")), nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(e.CorrectionCount(), 2);
    for (int i = 0; i < e.CorrectionCount(); ++i)
        EXPECT_TRUE(e.Correction(i).RightStates.empty());

    TAutoLearnEngine k;
    TALCorrection *l = k.AddOrIncRightState(QStringLiteral("the"), QStringLiteral("teh"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count, 1);
    l = k.AddOrIncRightState(QStringLiteral("the"), QStringLiteral("teh"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count, 2);
    EXPECT_EQ(k.AddOrIncRightState(QStringLiteral("same"), QStringLiteral("same")), nullptr);
    EXPECT_EQ(k.AddOrIncRightState(QStringLiteral(""), QStringLiteral("x")), nullptr);

    // Taking a word back and typing another counts the pair.
    k.DoCorrections = true;
    k.LearnWord(QStringLiteral("hello "), 1);
    k.RemoveLastWord(true);
    k.LearnWord(QStringLiteral("help "), 1);
    bool found = false;
    const int bad = k.FindCorrectionIndex(QStringLiteral("hello"), found);
    ASSERT_TRUE(found);
    ASSERT_EQ(k.Correction(bad).RightStates.size(), 1u);
    EXPECT_EQ(k.Correction(bad).RightStates[0].Word->Text, QStringLiteral("help"));

    // Removing the last link frees the entry and every link to it.
    k.AddOrIncRightState(QStringLiteral("teh"), QStringLiteral("hte"));
    k.RemoveCorrection(QStringLiteral("teh"), QStringLiteral("the"));
    k.FindCorrectionIndex(QStringLiteral("teh"), found);
    EXPECT_FALSE(found);
    const int hte = k.FindCorrectionIndex(QStringLiteral("hte"), found);
    ASSERT_TRUE(found);
    EXPECT_TRUE(k.Correction(hte).RightStates.empty());
}

TEST(LearningCorrections, CorrectionLimitIsLogged)
{
    QStringList log;
    TAutoLearnEngine e;
    e.SetMaxCorrections(2);
    e.OnLog = [&](const QString &S) { log << S; };
    e.AddOrIncRightState(QStringLiteral("aa"), QStringLiteral("bb"));
    EXPECT_EQ(e.AddOrIncRightState(QStringLiteral("cc"), QStringLiteral("dd")), nullptr);
    EXPECT_EQ(e.CorrectionCount(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Maximum number of corrections reached: cc")));
}

TEST(LearningBlocking, IgnoreEntries)
{
    struct Case {
        const char *Entry, *Text;
        bool Blocked;
    } cases[] = {
        {"abc*", "abcdef", true}, {"abc*", "ABC", true},   {"abc*", "ab", false},
        {"abc", "abc.", true},    {"abc", "ABC", true},    {"abc", "abcd", false},
        {"(abc)", "abc", true},   {"abc", "\"abc\"", true},
    };
    for (const Case &c : cases) {
        TAutoLearnEngine e;
        e.IgnoreText(QString::fromUtf8(c.Entry));
        EXPECT_EQ(e.IsIgnoredText(QString::fromUtf8(c.Text)), c.Blocked) << c.Entry << " / " << c.Text;
    }
    TAutoLearnEngine e;
    e.IgnoreText(QStringLiteral("secret*"));
    EXPECT_FALSE(e.LearnWord(QStringLiteral("Secrets "), 1));
}

TEST(LearningBlocking, DeletingWordsKeepsNoDanglingEntries)
{
    TAutoLearnEngine e;
    e.MinimumResultLength = 3;
    LearnSentence(e, {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three. ")});
    LearnSentence(e, {QStringLiteral("one, "), QStringLiteral("four. ")});
    e.LearnWord(QStringLiteral("one "), 1);
    e.LearnWord(QStringLiteral("two "), 1);
    e.DeleteWord(QStringLiteral("two "));
    EXPECT_EQ(e.SentenceLength(), 0);
    const TALWord &three = e.Word(IndexOf(e, QStringLiteral("three. ")));
    EXPECT_EQ(three.BackWords[0][0], nullptr);
    EXPECT_EQ(three.BackWords[1][0], nullptr); // below a nil entry of the same context
    const TALWord &one = e.Word(IndexOf(e, QStringLiteral("one ")));
    EXPECT_TRUE(one.Connections.empty());

    e.DeleteSingleWordSuggestion(QStringLiteral("one"));
    EXPECT_EQ(IndexOf(e, QStringLiteral("one ")), -1);
    EXPECT_EQ(IndexOf(e, QStringLiteral("one, ")), -1);
    EXPECT_TRUE(e.IsIgnoredText(QStringLiteral("ONE")));
    EXPECT_GE(IndexOf(e, QStringLiteral("four. ")), 0);
}

TEST(LearningCollection, AgesRemoveAndLower)
{
    TAutoLearnEngine e;
    e.SetMaximumWordLife(14);
    LearnSentence(e, {QStringLiteral("old "), QStringLiteral("young "), QStringLiteral("fresh. ")});
    e.SetWordState(IndexOf(e, QStringLiteral("old ")), 3, 14);
    e.SetWordState(IndexOf(e, QStringLiteral("young ")), 7, 4);
    e.SetWordState(IndexOf(e, QStringLiteral("fresh. ")), 7, 0);
    e.CollectGarbage();
    EXPECT_EQ(IndexOf(e, QStringLiteral("old ")), -1);
    const TALWord &young = e.Word(IndexOf(e, QStringLiteral("young ")));
    EXPECT_EQ(young.Count, 5);
    EXPECT_EQ(young.Age, 5);
    EXPECT_TRUE(young.BackWords[0].empty() || young.BackWords[0][0] == nullptr);
    const TALWord &fresh = e.Word(IndexOf(e, QStringLiteral("fresh. ")));
    EXPECT_EQ(fresh.Count, 7);
    EXPECT_EQ(fresh.BackWords[1][0], nullptr);

    e.SetMaxCorrectionLife(0);
    e.AddOrIncRightState(QStringLiteral("aa"), QStringLiteral("bb"));
    e.CollectGarbage();
    EXPECT_EQ(e.CorrectionCount(), 0);
}

TEST(LearningQueries, ScoresAndEmptySentences)
{
    TAutoLearnEngine e;
    e.SetUsageVsLength(5);
    EXPECT_EQ(e.CombineScores(6, 3, 2), 1800);
    EXPECT_EQ(e.CombineScores(6, 3, 0), 9);
    e.SetUsageVsLength(4);
    EXPECT_EQ(e.CombineScores(3, 3, 1), 100 + 200);

    TSuggestionList list;
    EXPECT_FALSE(e.GetLastSuggestions(list, true));
    EXPECT_TRUE(list.isEmpty());
}

TEST(LearningQueries, LearnedSentenceIsOfferedAfterItsStart)
{
    TAutoLearnEngine e;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(LearnSentence(e, kFox));
    TSuggestionList list;
    ASSERT_TRUE(e.GetLearnedTextWord(QStringLiteral("the "), list, true));
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.back().Text, QStringLiteral("quick brown fox jumps. "));

    list.clear();
    e.ClearLastWords();
    e.LearnWord(QStringLiteral("the "), 1);
    e.LearnWord(QStringLiteral("quick "), 1);
    ASSERT_TRUE(e.GetLastSuggestions(list, false));
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.back().Text, QStringLiteral("brown fox jumps. "));

    // A sentence start the settings refuse gives nothing.
    list.clear();
    e.ClearLastWords();
    e.SmallSentence = false;
    e.LearnWord(QStringLiteral("the "), 1);
    ASSERT_TRUE(e.GetLastSuggestions(list, false));
    EXPECT_TRUE(list.isEmpty());
}

TEST(LearningQueries, TooManyVariantsEmptyTheList)
{
    TAutoLearnEngine e;
    e.SetMaximumResultsCount(1);
    e.SetPrecision(9); // two variants at most
    e.MinimumResultLength = 1;
    const QStringList ends = {QStringLiteral("red. "), QStringLiteral("blue. "), QStringLiteral("green. "),
                              QStringLiteral("black. ")};
    for (int round = 0; round < 3; ++round)
        for (const QString &end : ends)
            LearnSentence(e, {QStringLiteral("paint "), QStringLiteral("it "), end});
    TSuggestionList list;
    e.LearnWord(QStringLiteral("paint "), 1);
    e.LearnWord(QStringLiteral("it "), 1);
    ASSERT_TRUE(e.GetLastSuggestions(list, true));
    EXPECT_TRUE(list.isEmpty());

    // Two endings stay within the limit.
    TAutoLearnEngine f;
    f.SetMaximumResultsCount(1);
    f.SetPrecision(9);
    f.MinimumResultLength = 1;
    for (int round = 0; round < 3; ++round)
        for (const QString &end : ends.mid(0, 2))
            LearnSentence(f, {QStringLiteral("paint "), QStringLiteral("it "), end});
    f.LearnWord(QStringLiteral("paint "), 1);
    f.LearnWord(QStringLiteral("it "), 1);
    ASSERT_TRUE(f.GetLastSuggestions(list, true));
    EXPECT_EQ(list.size(), 1);
}

TEST(LearningQueries, PartlyTypedWordsAndContextCheck)
{
    TAutoLearnEngine e;
    for (int i = 0; i < 3; ++i)
        LearnSentence(e, {QStringLiteral("Wonderful "), QStringLiteral("weather "), QStringLiteral("today. ")});
    TSuggestionList list;
    e.GetLearnedTextPart(QStringLiteral("Won"), list);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.back().Text, QStringLiteral("Wonderful"));
    list.clear();
    e.GetLearnedTextPart(QStringLiteral("Wo"), list); // shorter than the minimum part
    EXPECT_TRUE(list.isEmpty());

    EXPECT_TRUE(e.CheckWordContext(QStringLiteral("nothing"), QStringLiteral("x")));
    e.SingleContext = true;
    EXPECT_TRUE(e.CheckWordContext(QStringLiteral("Wonderful "), QStringLiteral("weather")));
    EXPECT_FALSE(e.CheckWordContext(QStringLiteral("Wonderful "), QStringLiteral("wea")));
    EXPECT_FALSE(e.CheckWordContext(QStringLiteral("unknown "), QStringLiteral("weather")));
}

TEST(LearningChecks, ApplicationsAndSentenceStarts)
{
    TAutoLearnEngine e;
    EXPECT_TRUE(e.ActiveInApp(QStringLiteral("anything"), QString()));
    e.SetAllowedApps(QStringLiteral("\"*mail*\""));
    EXPECT_TRUE(e.HasOnlyTitleAppRestrictions());
    struct Case {
        const char *App, *Title;
        bool Active;
    } cases[] = {
        {"writer", "Inbox - Mail", true}, {"writer", "My mailbox", true}, {"writer", "Document 1", false},
        {"", "Document 1", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(e.ActiveInApp(QString::fromUtf8(c.App), QString::fromUtf8(c.Title)), c.Active) << c.Title;

    TAutoLearnEngine d;
    d.SetDeclinedApps(QStringLiteral("term.exe|editor.exe \"*secret*\""));
    EXPECT_FALSE(d.HasOnlyTitleAppRestrictions());
    EXPECT_FALSE(d.ActiveInApp(QStringLiteral("TERM.EXE"), QStringLiteral("x")));
    EXPECT_FALSE(d.ActiveInApp(QStringLiteral("editor.exe"), QStringLiteral("top secret")));
    EXPECT_TRUE(d.ActiveInApp(QStringLiteral("editor.exe"), QStringLiteral("notes")));

    struct Start {
        const char *Word;
        bool Ok;
    } starts[] = {{"1st", false}, {"(note", false}, {"hello", true}, {"Hello", true}, {"", true}};
    for (const Start &s : starts)
        EXPECT_EQ(e.IsSentenceStart(QString::fromUtf8(s.Word)), s.Ok) << s.Word;
}

TEST(LearningText, SentenceRoutines)
{
    struct EndCase {
        const char *Text;
        int Pos;
        bool Flag;
        int Expected;
    } ends[] = {
        {"ab cd", 1, false, 3}, {"ab. cd", 1, false, 4}, {"abc.", 1, false, 0},
        {"abc.", 1, true, 4},   {"abc", 3, true, 0},     {"ab.\tx", 1, false, 4},
    };
    for (const EndCase &c : ends)
        EXPECT_EQ(FindSentenceEnd(QString::fromUtf8(c.Text), c.Pos, c.Flag), c.Expected) << c.Text;
    EXPECT_EQ(FindSentenceBreak(QStringLiteral("ab. cd"), 1, false), 3);
    EXPECT_EQ(FindSentenceBreak(QStringLiteral("abcd"), 1, true), 5);
    EXPECT_EQ(FindSentenceBreak(QStringLiteral("abcd"), 1, false), 0);
    EXPECT_EQ(FindSentenceStart(QStringLiteral("ab. cd"), 6), 4);
    EXPECT_EQ(FindSentenceStart(QStringLiteral("abcd"), 4), 0);
    EXPECT_EQ(TrimWordSeparators(QStringLiteral("\u201E(word)!\u201C ")), QStringLiteral("word"));
    EXPECT_TRUE(IsSentenceEnd(QStringLiteral("end?")));
    EXPECT_FALSE(IsSentenceEnd(QString()));
    EXPECT_TRUE(IsSentenceEndCustom(QStringLiteral("end:"), QStringLiteral(":")));
    EXPECT_FALSE(IsSentenceEndCustom(QStringLiteral("end\u2026"), QStringLiteral("\u2026")));
}

} // namespace
} // namespace bvx
