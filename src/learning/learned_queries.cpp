// The read side of the learning engine: completions of the current sentence
// or of a partly typed word, the context check, the application check and the
// sentence-start test.

#include "learning/auto_learn_engine.h"

#include <cmath>

#include "foundation/text_shortening.h"

namespace bvx {

bool SameTextAscii(const QString &A, const QString &B);

int TAutoLearnEngine::CombineScores(int a, int b, int c) const
{
    if (c == 0)
        return a + b;
    auto f = [this, c](double x) {
        switch (fUsageVsLength) {
        case 1: return x / (c * 1.6);
        case 2: return x / (c * 1.2);
        case 3: return x / (c / 4.0);
        case 4: return x * c / 1.5;
        default: return x * c * 1.5;
        }
    };
    return int(std::ceil(f(a) * 50)) + int(std::ceil(f(b) * 100));
}

void TAutoLearnEngine::InsertSuggestion(TSuggestionList &List, const QString &Text, int Score) const
{
    auto it = std::lower_bound(List.begin(), List.end(), Score,
                               [](const TLearnedSuggestion &s, int v) { return s.Score < v; });
    List.insert(it, TLearnedSuggestion{Text, Score});
}

bool TAutoLearnEngine::IsSentenceStart(const QString &FirstWord) const
{
    if (FirstWord.isEmpty())
        return true;
    const QChar c = FirstWord[0];
    if (!SpecSentence && !c.isLetterOrNumber())
        return false;
    if (!NumberSentence && c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return false;
    if (!SmallSentence && c.isLower())
        return false;
    if (!BigSentence && c.isUpper())
        return false;
    return true;
}

bool TAutoLearnEngine::ContextMatches(TALWord *W, const std::vector<TALWord *> &Path, int &Context) const
{
    Context = -1;
    const size_t need = fLastWords.size() + Path.size();
    if (need == 0) {
        if (!W->BackWords.empty() || !W->SentenceEnds.empty())
            Context = 0;
        return true;
    }
    if (W->BackWords.size() < need)
        return false;
    auto wordAt = [&](size_t d) -> TALWord * {
        if (d < Path.size())
            return Path[Path.size() - 1 - d];
        d -= Path.size();
        return fLastWords[fLastWords.size() - 1 - d];
    };
    const size_t depth = std::min(need, size_t(fCheckBackCons) + 1);
    const size_t n0 = W->BackWords[0].size();
    for (size_t c = 0; c < n0; ++c) {
        bool ok = true;
        for (size_t d = 0; d < depth && ok; ++d) {
            const auto &row = W->BackWords[d];
            ok = c < row.size() && row[c] == wordAt(d);
        }
        if (ok) {
            Context = int(c);
            return true;
        }
    }
    return false;
}

bool TAutoLearnEngine::FindSuggestions(TALWord *W, bool StartMode, bool AnyLength, std::vector<TALWord *> &Path,
                                       const QString &PathText, int BaseLength, int WordSum, int ConSum,
                                       int &Counter, TSuggestionList &List, bool &Weak)
{
    Weak = false;
    if (Counter > fMaxVarScore || W->Count < 2
        || (int(fLastWords.size()) < fMinWrittenWords && W->Count < HalfWordMax())) {
        Weak = true;
        return false;
    }
    if (!IsSentenceStart(FirstWord()))
        return false;
    int context = W->LastBackWord;
    QString text = PathText;
    if (!StartMode) {
        if (!ContextMatches(W, Path, context))
            return false;
        text += W->Text;
        WordSum += W->Count;
        Path.push_back(W);
    }
    struct PathGuard {
        std::vector<TALWord *> &P;
        bool Pop;
        ~PathGuard()
        {
            if (Pop)
                P.pop_back();
        }
    } guard{Path, !StartMode};

    const bool ended = context >= 0 && size_t(context) < W->SentenceEnds.size() && W->SentenceEnds[size_t(context)];
    int found = 0, weakLinks = 0, weakChildren = 0;
    if ((!fOneWordResults || WordSum < 1) && text.size() - BaseLength < 512 && int(Path.size()) < fMaxResultCons) {
        for (size_t i = 0; i < W->Connections.size(); ++i) {
            if (Counter > fMaxVarScore)
                break;
            const TALConnection l = W->Connections[i];
            if (l.Word == W)
                continue;
            if (l.Count < 2 || (int(fLastWords.size()) < fMinWrittenWords && l.Count < HalfConnectionMax())) {
                ++weakLinks;
                continue;
            }
            bool childWeak = false;
            if (FindSuggestions(l.Word, false, AnyLength, Path, text, BaseLength, WordSum, ConSum + l.Count, Counter,
                                List, childWeak)) {
                ++found;
                ++Counter;
            } else if (childWeak && !ended) {
                ++weakChildren;
            }
        }
    }
    if (Counter > 0 && found > 0 && Counter <= fMaxVarScore)
        --Counter;
    if (Counter > fMaxVarScore) {
        List.clear();
        return false;
    }
    bool candidate = WordSum >= 1 && !Path.empty();
    if (candidate && fSentenceMode && (found > 0 || weakLinks > 0 || weakChildren > 0) && !ended)
        candidate = false;
    if (candidate && Path.size() == 1) {
        if (IsIgnoredText(text))
            candidate = false;
        else {
            const QString t = TrimWordSeparators(text);
            for (const auto &s : List)
                if (SameTextAscii(TrimWordSeparators(s.Text), t)) {
                    candidate = false;
                    break;
                }
        }
    }
    if (candidate) {
        const bool longEnough = AnyLength || text.size() - BaseLength >= MinimumResultLength
                                || (Path.size() == 1 && text.size() >= MinimumWordResultLength);
        if (longEnough) {
            const int score = CombineScores(WordSum, ConSum, int(Path.size()) - 1);
            if (List.size() >= fMaximumResultsCount) {
                if (!List.isEmpty() && List.front().Score < score) {
                    List.removeFirst();
                    InsertSuggestion(List, text, score);
                }
            } else {
                InsertSuggestion(List, text, score);
            }
        }
    }
    return true;
}

bool TAutoLearnEngine::GetLearnedTextWord(const QString &AWord, TSuggestionList &List, bool CanAdd)
{
    if (!fActive)
        return false;
    const QString s = NormaliseBreaks(AWord);
    if (s.trimmed().isEmpty() || (!RememberNumbers && IsNumber(s)) || IsIgnoredText(s)) {
        ClearLastWords();
        return false;
    }
    fModified = true;
    TALWord *w = nullptr;
    if (fLastWords.size() == size_t(fLastWordsBuffer.size())) {
        bool found = false;
        const int i = FindWordIndex(s, found);
        if (found)
            w = fWords[size_t(i)].get();
    }
    if (!w) {
        if (CanAdd)
            AppendUnknownWord(s);
        return true;
    }
    LearnKnown(w, 1, true);
    if (!fLastWords.empty()) {
        std::vector<TALWord *> path;
        int counter = 0;
        bool weak = false;
        FindSuggestions(w, true, false, path, QString(), 0, 0, 0, counter, List, weak);
    }
    return true;
}

bool TAutoLearnEngine::GetLastSuggestions(TSuggestionList &List, bool AnyLength)
{
    if (fLastWords.empty() || fLastWords.size() < size_t(fLastWordsBuffer.size()))
        return false;
    std::vector<TALWord *> path;
    int counter = 0;
    bool weak = false;
    FindSuggestions(fLastWords.back(), true, AnyLength, path, QString(), 0, 0, 0, counter, List, weak);
    return true;
}

bool TAutoLearnEngine::SingleWordContextOk(TALWord *W) const
{
    if (!SingleContext)
        return true;
    if (int(fLastWords.size()) < fOneBackCheck || int(W->BackWords.size()) < fOneBackCheck)
        return false;
    for (size_t d = 0; d < fLastWords.size(); ++d) {
        if (d >= W->BackWords.size())
            return false;
        const auto &row = W->BackWords[d];
        if (std::find(row.begin(), row.end(), fLastWords[fLastWords.size() - 1 - d]) == row.end())
            return false;
    }
    return true;
}

void TAutoLearnEngine::AddSingleWordResult(TALWord *V, const QString &AText, TSuggestionList &List)
{
    if (!fDoSingleWords || V->Text.size() <= AText.size() + MinimumWordResultLength || !SingleWordContextOk(V))
        return;
    static const QString kTrail = QStringLiteral(" ()[]{}\",<>:-+=.");
    QString t = V->Text.chopped(1);
    while (t.size() > 2 && kTrail.contains(t.back()))
        t.chop(1);
    const int score = 2 * V->Count;
    if (IsIgnoredText(t) || !IsSentenceStart(t))
        return;
    for (const auto &s : List)
        if (s.Text == t)
            return;
    if (List.size() >= fMaximumResultsCount) {
        if (List.isEmpty() || score < List.front().Score)
            return;
        List.removeFirst();
    }
    InsertSuggestion(List, t, score);
}

void TAutoLearnEngine::GetLearnedTextPart(const QString &AText, TSuggestionList &List)
{
    if (!fActive || AText.size() < fMinimumPartLength || WordsOnly)
        return;
    const bool unknown = fLastWords.size() < size_t(fLastWordsBuffer.size());
    if ((fLastWords.empty() && !fDoSingleWords) || (unknown && (!fDoSingleWords || SingleContext)))
        return;
    std::vector<TALWord *> candidates;
    if (fDoSingleWords && !SingleContext) {
        bool found = false;
        const int pos = FindWordIndex(AText, found);
        for (int i = pos; i < int(fWords.size()); ++i)
            if (fWords[size_t(i)]->Count > 1 && fWords[size_t(i)]->Text.startsWith(AText))
                candidates.push_back(fWords[size_t(i)].get());
        for (int i = pos - 1; i >= 0; --i)
            if (fWords[size_t(i)]->Count > 1 && fWords[size_t(i)]->Text.startsWith(AText))
                candidates.push_back(fWords[size_t(i)].get());
    } else if (!fLastWords.empty()) {
        for (const auto &l : fLastWords.back()->Connections)
            if (l.Word->Count > 1 && l.Word->Text.startsWith(AText))
                candidates.push_back(l.Word);
    }
    for (TALWord *v : candidates) {
        if (!fLastWords.empty()) {
            std::vector<TALWord *> path;
            int counter = 0;
            bool weak = false;
            if (FindSuggestions(v, false, false, path, QString(), int(AText.size()), 0, 0, counter, List, weak)
                && !List.isEmpty())
                continue;
        }
        AddSingleWordResult(v, AText, List);
    }
}

bool TAutoLearnEngine::CheckWordContext(const QString &ALastWord, const QString &AWord) const
{
    if (!SingleContext)
        return true;
    bool found = false;
    const int i = FindWordIndex(ALastWord, found);
    if (!found || fWords[size_t(i)]->Count <= 2)
        return false;
    for (const auto &l : fWords[size_t(i)]->Connections)
        if (l.Word->Count >= 3 && l.Word->Text.startsWith(AWord) && l.Word->Text.size() <= AWord.size() + 1)
            return true;
    return false;
}

bool TAutoLearnEngine::AppAllowedBy(const TBarList &List, const QString &App, const QString &Title)
{
    auto matches = [&Title](const TBarListItem &item) {
        if (!item.Titles || item.Titles->isEmpty())
            return true;
        for (const QString &p : *item.Titles)
            if (MatchesWildcard(p, Title))
                return true;
        return false;
    };
    const int i = List.IndexOf(App);
    if (i >= 0 && matches(List[i]))
        return true;
    const int any = List.IndexOf(QString());
    return any >= 0 && matches(List[any]);
}

bool TAutoLearnEngine::ActiveInApp(const QString &App, const QString &WndTitle) const
{
    if (App.isEmpty())
        return true;
    const QString app = App.toLower();
    const bool allowed = fAllowedAppList.Count() == 0 || AppAllowedBy(fAllowedAppList, app, WndTitle);
    const bool declined = fDeclineAppList.Count() != 0 && AppAllowedBy(fDeclineAppList, app, WndTitle);
    return allowed && !declined;
}

} // namespace bvx
