#include "learning/auto_learn_engine.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringConverter>

#include <algorithm>
#include <unordered_set>

#include "foundation/text_shortening.h"

namespace bvx {

namespace {

const QString kWordSeparators = QStringLiteral(" <>\u2019/\\.;:!?,\"*()[]-_\u201E\u201C\u201D\u2026\t\r\n");
QString gSentenceDelimiters = QStringLiteral(" .;!?\u201E\u201C\t\r\n");

bool IsWhite(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\t') || C == QLatin1Char('\r') || C == QLatin1Char('\n');
}

bool IsDelimiter(QChar C) { return gSentenceDelimiters.contains(C); }

const QCollator &LearnedCollator()
{
    thread_local QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

QChar FoldAscii(QChar C)
{
    const ushort u = C.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(u + 32) : C;
}

} // namespace

int CompareLearnedText(const QString &A, const QString &B)
{
    const int r = LearnedCollator().compare(A, B);
    if (r != 0)
        return r;
    return QString::compare(A, B, Qt::CaseSensitive);
}

// Equal when they differ only in the case of A to Z.
bool SameTextAscii(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (FoldAscii(A[i]) != FoldAscii(B[i]))
            return false;
    return true;
}

void SetSentenceDelimiters(const QString &Delimiters)
{
    gSentenceDelimiters = QLatin1Char(' ') + Delimiters;
}

QString SentenceDelimiters() { return gSentenceDelimiters; }

QString TrimWordSeparators(const QString &Text)
{
    qsizetype e = Text.size();
    while (e > 0 && kWordSeparators.contains(Text[e - 1]))
        --e;
    qsizetype b = 0;
    while (b < e && kWordSeparators.contains(Text[b]))
        ++b;
    return Text.mid(b, e - b);
}

bool IsSentenceEnd(const QString &LastWord)
{
    if (LastWord.isEmpty())
        return false;
    return QStringLiteral("!.;?").contains(LastWord.back());
}

bool IsSentenceEndCustom(const QString &LastWord, const QString &EndChars)
{
    if (LastWord.isEmpty())
        return false;
    const QChar c = LastWord.back();
    return c.unicode() < 256 && EndChars.contains(c);
}

int FindSentenceEnd(const QString &Text, int Pos, bool Flag)
{
    const int L = int(Text.size());
    if (Pos >= L)
        return 0;
    for (int p = std::max(Pos, 1); p <= L - 1; ++p) {
        const QChar ch = Text[p - 1];
        if (!IsDelimiter(ch))
            continue;
        if (IsWhite(ch))
            return p;
        if (IsWhite(Text[p])) {
            if (ch == QLatin1Char('.') && p + 1 != L)
                return p + 1;
            return p;
        }
    }
    return (Flag || (L > 0 && IsWhite(Text[L - 1]))) ? L : 0;
}

int FindSentenceBreak(const QString &Text, int Pos, bool AtEnd)
{
    const int L = int(Text.size());
    if (Pos >= L)
        return AtEnd ? L + 1 : 0;
    for (int p = std::max(Pos, 1); p <= L - 1; ++p) {
        const QChar ch = Text[p - 1];
        if (IsDelimiter(ch) && (IsWhite(ch) || IsWhite(Text[p])))
            return p;
    }
    return (AtEnd || (L > 0 && IsWhite(Text[L - 1]))) ? L + 1 : 0;
}

int FindSentenceStart(const QString &Text, int Pos)
{
    const int L = int(Text.size());
    if (Pos < 1)
        return 0;
    Pos = std::min(Pos, L);
    for (int p = Pos; p >= 1; --p) {
        const QChar ch = Text[p - 1];
        if (!IsDelimiter(ch))
            continue;
        if (IsWhite(ch))
            return p;
        if (p < L && IsWhite(Text[p]))
            return p + 1;
    }
    return 0;
}

// --- Engine -------------------------------------------------------------

TAutoLearnEngine::TAutoLearnEngine()
{
    fPassword = DefaultArchivePassword();
    ApplyPrecision();
}

TAutoLearnEngine::~TAutoLearnEngine()
{
    // A dictionary that was emptied and whose file was deleted (cleared, or
    // learning switched off) is not written back as an empty file.
    const bool gone = fWords.empty() && fCorrections.empty() && !QFile::exists(fFileName);
    if (!fFileName.isEmpty() && !gone)
        SaveToFile();
}

void TAutoLearnEngine::Log(const QString &S) const
{
    if (OnLog)
        OnLog(S);
}

bool TAutoLearnEngine::Refused(const char *What) const
{
    if (!fBusy)
        return false;
    Log(QStringLiteral("Dictionary busy loading or saving: %1 refused").arg(QLatin1String(What)));
    return true;
}

QString TAutoLearnEngine::NormaliseBreaks(const QString &S)
{
    QString r = S;
    r.replace(QLatin1String("\r\n"), QLatin1String(" "));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

static QString TrimControls(const QString &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b].unicode() < 33)
        ++b;
    while (e > b && S[e - 1].unicode() < 33)
        --e;
    return S.mid(b, e - b);
}

bool TAutoLearnEngine::IsNumber(const QString &S) const
{
    bool ok = false;
    TrimWordSeparators(S).toInt(&ok);
    return ok;
}

int TAutoLearnEngine::FindWordIndex(const QString &Text, bool &Found) const
{
    auto it = std::lower_bound(fWords.begin(), fWords.end(), Text,
                               [](const std::unique_ptr<TALWord> &w, const QString &t) {
                                   return CompareLearnedText(w->Text, t) < 0;
                               });
    Found = it != fWords.end() && (*it)->Text == Text;
    return int(it - fWords.begin());
}

int TAutoLearnEngine::FindCorrectionIndex(const QString &Text, bool &Found) const
{
    auto it = std::lower_bound(fCorrections.begin(), fCorrections.end(), Text,
                               [](const std::unique_ptr<TCorrectedWord> &w, const QString &t) {
                                   return CompareLearnedText(w->Text, t) < 0;
                               });
    Found = it != fCorrections.end() && (*it)->Text == Text;
    return int(it - fCorrections.begin());
}

void TAutoLearnEngine::Clear(bool DoDeleteFile)
{
    fLastWords.clear();
    fLastWordsBuffer.clear();
    fTempLastWord.clear();
    fWords.clear();
    fCorrections.clear();
    fWordMaxScore = 1;
    fConMaxScore = 1;
    fModified = true;
    if (DoDeleteFile && !fFileName.isEmpty() && QFile::exists(fFileName))
        QFile::remove(fFileName);
}

void TAutoLearnEngine::ClearLastWords()
{
    fLastWords.clear();
    fLastWordsBuffer.clear();
    fCurWordScore = 0;
    fCurConScore = 0;
    fMinConScore = INT_MAX;
    if (OnUpdateSentence)
        OnUpdateSentence();
}

void TAutoLearnEngine::RaiseMax(int &Count, int &Max, int Half) const
{
    if (Count > Max)
        Max = Count;
    else if (Count > 2 && Count < Half)
        Count = Half;
}

bool TAutoLearnEngine::LearnWord(const QString &AWord, int Increment)
{
    if (!fActive)
        return false;
    if (Refused("learning"))
        return false;
    const QString s = NormaliseBreaks(AWord);
    if (TrimControls(s).isEmpty() || (!RememberNumbers && IsNumber(s)) || IsIgnoredText(s)) {
        ClearLastWords();
        return false;
    }
    fModified = true;
    if (fLastWords.size() == size_t(fLastWordsBuffer.size())) {
        bool found = false;
        const int i = FindWordIndex(s, found);
        if (found) {
            LearnKnown(fWords[size_t(i)].get(), Increment, true);
            return true;
        }
    }
    AppendUnknownWord(s);
    return true;
}

void TAutoLearnEngine::LearnKnown(TALWord *W, int Increment, bool WithText)
{
    if (W->Count < 60)
        W->Count += Increment;
    RaiseMax(W->Count, fWordMaxScore, HalfWordMax());
    W->Age = 0;
    RaiseConnection(fLastWords.empty() ? nullptr : fLastWords.back(), W, Increment);
    AppendKnownWord(W, WithText);
}

void TAutoLearnEngine::RaiseConnection(TALWord *From, TALWord *To, int Inc)
{
    if (!From)
        return;
    for (TALConnection &c : From->Connections) {
        if (c.Word != To)
            continue;
        if (c.Count < 60)
            c.Count += Inc;
        RaiseMax(c.Count, fConMaxScore, HalfConnectionMax());
        c.Age = 0;
        fCurConScore += c.Count;
        fMinConScore = std::min(fMinConScore, c.Count);
        return;
    }
    From->Connections.push_back({Inc, To, 0});
    fCurConScore += Inc;
    fMinConScore = std::min(fMinConScore, Inc);
}

void TAutoLearnEngine::AppendKnownWord(TALWord *W, bool WithText)
{
    const size_t len = fLastWords.size();
    int c = -1;
    if (!W->BackWords.empty()) {
        const size_t n0 = W->BackWords[0].size();
        for (size_t cc = 0; cc < n0 && c < 0; ++cc) {
            bool match = true;
            for (size_t d = 0;; ++d) {
                if (d >= W->BackWords.size() || W->BackWords[d].size() < cc + 1 || d >= len)
                    break;
                if (W->BackWords[d][cc] != fLastWords[len - 1 - d]) {
                    match = false;
                    break;
                }
            }
            if (match)
                c = int(cc);
        }
    }
    if (c < 0)
        c = W->BackWords.empty() ? 0 : int(W->BackWords[0].size());
    if (W->BackWords.size() < len)
        W->BackWords.resize(len);
    for (size_t d = 0; d < len; ++d) {
        auto &row = W->BackWords[d];
        if (row.size() < size_t(c) + 1)
            row.resize(size_t(c) + 1, nullptr);
        row[size_t(c)] = fLastWords[len - 1 - d];
    }
    if (W->SentenceEnds.size() < size_t(c) + 1)
        W->SentenceEnds.resize(size_t(c) + 1, false);
    W->LastBackWord = c;
    fLastWords.push_back(W);
    if (WithText)
        fLastWordsBuffer.append(W->Text);
    fCurWordScore += W->Count;
    CorrectionCheck(W->Text);
    if (OnUpdateWord)
        OnUpdateWord();
    if (OnUpdateSentence)
        OnUpdateSentence();
}

void TAutoLearnEngine::CorrectionCheck(const QString &Text)
{
    if (DoCorrections && !fTempLastWord.isEmpty() && fTempLastWord != Text) {
        const QString bad = fTempLastWord;
        fTempLastWord.clear();
        AddOrIncRightState(Text, bad);
    }
}

void TAutoLearnEngine::AppendUnknownWord(const QString &Text)
{
    fLastWordsBuffer.append(Text);
    CorrectionCheck(Text);
    if (OnUpdateSentence)
        OnUpdateSentence();
}

bool TAutoLearnEngine::LearnBuffer(int Increment)
{
    if (Refused("learning"))
        return false;
    bool result = false;
    if (!fReadOnly && fLastWordsBuffer.size() >= 2 && CurrentText().size() >= MinimumResultLength) {
        fModified = true;
        fTempLastWord.clear();
        const qsizetype start = qsizetype(fLastWords.size());
        const QStringList buffer = fLastWordsBuffer;
        for (qsizetype i = start; i < buffer.size(); ++i) {
            bool found = false;
            const int pos = FindWordIndex(buffer[i], found);
            if (found)
                LearnKnown(fWords[size_t(pos)].get(), Increment, false);
            else
                AddWord(buffer[i], pos, Increment);
        }
        if (!fLastWords.empty()) {
            TALWord *w = fLastWords.back();
            if (w->LastBackWord >= 0 && size_t(w->LastBackWord) < w->SentenceEnds.size()) {
                w->SentenceEnds[size_t(w->LastBackWord)] = true;
                if (OnSentence)
                    OnSentence();
                result = true;
            }
        }
    }
    ClearLastWords();
    return result;
}

void TAutoLearnEngine::AddWord(const QString &Text, int Position, int Count)
{
    if (int(fWords.size()) >= fMaximumSize)
        return;
    auto w = std::make_unique<TALWord>();
    w->Count = Count;
    w->Text = Text;
    TALWord *p = w.get();
    fWords.insert(fWords.begin() + Position, std::move(w));
    RaiseConnection(fLastWords.empty() ? nullptr : fLastWords.back(), p, Count);
    AppendKnownWord(p, false);
    if (OnNewWord)
        OnNewWord(Text, Position);
}

void TAutoLearnEngine::UpdateWords(const QStringList &Words)
{
    const int n = int(Words.size());
    if (DoCorrections && SentenceLength() >= n - 1) {
        int i = n - 1;
        size_t j = 0;
        for (; i >= 0 && j < fLastWords.size(); --i, ++j) {
            const QString had = fLastWords[j]->Text;
            if (Words[i] != had)
                AddOrIncRightState(Words[i], had);
        }
        for (qsizetype k = qsizetype(fLastWords.size()); i >= 0 && k < fLastWordsBuffer.size(); --i, ++k) {
            const QString had = fLastWordsBuffer[k];
            if (Words[i] != had)
                AddOrIncRightState(Words[i], had);
        }
    }
    ClearLastWords();
    for (int i = n - 1; i >= 0; --i)
        LearnWord(Words[i], 1);
    if (OnUpdateSentence)
        OnUpdateSentence();
}

void TAutoLearnEngine::RemoveLastWord(bool DoCorrect)
{
    if (fLastWordsBuffer.isEmpty())
        return;
    fTempLastWord = fLastWordsBuffer.takeLast();
    if (size_t(fLastWordsBuffer.size()) < fLastWords.size()) {
        TALWord *w = fLastWords.back();
        fLastWords.pop_back();
        fTempLastWord = w->Text;
        w->Count -= 1;
    }
    if (!DoCorrect)
        fTempLastWord.clear();
}

QString TAutoLearnEngine::PrepareCorrectionWord(const QString &S) const
{
    QString r = TrimControls(NormaliseBreaks(S));
    while (!r.isEmpty() && gSentenceDelimiters.contains(r.back()))
        r.chop(1);
    return r;
}

TCorrectedWord *TAutoLearnEngine::AddCorrectedWord(const QString &Text)
{
    bool found = false;
    const int i = FindCorrectionIndex(Text, found);
    if (found)
        return fCorrections[size_t(i)].get();
    if (fMaxCorrections >= 0 && int(fCorrections.size()) >= fMaxCorrections) {
        Log(QStringLiteral("Maximum number of corrections reached: ") + Text);
        return nullptr;
    }
    auto c = std::make_unique<TCorrectedWord>();
    c->Text = Text;
    TCorrectedWord *p = c.get();
    fCorrections.insert(fCorrections.begin() + i, std::move(c));
    Log(QStringLiteral("Correction added: ") + Text);
    return p;
}

TALCorrection *TAutoLearnEngine::AddOrIncRightState(const QString &RightWord, const QString &BadWord)
{
    if (Refused("counting a correction"))
        return nullptr;
    const QString right = PrepareCorrectionWord(RightWord);
    const QString bad = PrepareCorrectionWord(BadWord);
    for (const QString &w : {right, bad})
        if (w.isEmpty() || (!RememberNumbers && IsNumber(w)) || IsIgnoredText(w))
            return nullptr;
    if (right == bad)
        return nullptr;
    fModified = true;
    TCorrectedWord *r = AddCorrectedWord(right);
    if (!r)
        return nullptr;
    TCorrectedWord *b = AddCorrectedWord(bad);
    if (!b)
        return nullptr;
    for (size_t i = 0; i < b->RightStates.size(); ++i) {
        TALCorrection &c = b->RightStates[i];
        if (c.Word != r)
            continue;
        if (c.Count < 60)
            c.Count += 1;
        RaiseMax(c.Count, fConMaxScore, HalfConnectionMax());
        c.Age = 0;
        if (OnSuggestAutoCorrect) {
            bool handled = false;
            OnSuggestAutoCorrect(bad, right, c.Count, handled);
            if (handled) {
                b->RightStates.erase(b->RightStates.begin() + qsizetype(i));
                return nullptr;
            }
        }
        return &b->RightStates[i];
    }
    if (OnSuggestAutoCorrect) {
        bool handled = false;
        OnSuggestAutoCorrect(bad, right, 1, handled);
        if (handled)
            return nullptr;
    }
    b->RightStates.push_back({1, r, 0});
    return &b->RightStates.back();
}

void TAutoLearnEngine::RemoveCorrection(const QString &BadWord, const QString &RightWord)
{
    bool fb = false, fr = false;
    const int bi = FindCorrectionIndex(BadWord, fb);
    const int ri = FindCorrectionIndex(RightWord, fr);
    if (!fb || !fr)
        return;
    TCorrectedWord *b = fCorrections[size_t(bi)].get();
    TCorrectedWord *r = fCorrections[size_t(ri)].get();
    std::erase_if(b->RightStates, [r](const TALCorrection &c) { return c.Word == r; });
    fModified = true;
    if (!b->RightStates.empty())
        return;
    // No link of another entry may keep pointing at the entry that goes.
    for (auto &c : fCorrections)
        std::erase_if(c->RightStates, [b](const TALCorrection &l) { return l.Word == b; });
    fCorrections.erase(fCorrections.begin() + bi);
}

void TAutoLearnEngine::ResetScores()
{
    for (auto &w : fWords) {
        w->Count = 1;
        for (auto &c : w->Connections)
            c.Count = 1;
    }
    fWordMaxScore = 1;
    fConMaxScore = 1;
    fModified = true;
}

void TAutoLearnEngine::ResetAge()
{
    for (auto &w : fWords) {
        w->Age = 0;
        for (auto &c : w->Connections)
            c.Age = 0;
    }
    fModified = true;
}

void TAutoLearnEngine::RemoveWords(const std::vector<TALWord *> &Removed)
{
    if (Removed.empty())
        return;
    const std::unordered_set<TALWord *> gone(Removed.begin(), Removed.end());
    for (auto &w : fWords) {
        if (gone.count(w.get()))
            continue;
        std::erase_if(w->Connections, [&gone](const TALConnection &c) { return gone.count(c.Word) > 0; });
        for (size_t d = 0; d < w->BackWords.size(); ++d) {
            auto &row = w->BackWords[d];
            for (size_t c = 0; c < row.size(); ++c) {
                if (d >= 1) {
                    const auto &up = w->BackWords[d - 1];
                    if (c >= up.size() || !up[c]) {
                        row[c] = nullptr;
                        continue;
                    }
                }
                if (row[c] && gone.count(row[c]))
                    row[c] = nullptr;
            }
        }
    }
    std::erase_if(fWords, [&gone](const std::unique_ptr<TALWord> &w) { return gone.count(w.get()) > 0; });
    fModified = true;
}

void TAutoLearnEngine::DeleteWord(int Index)
{
    if (Refused("deleting a word"))
        return;
    if (Index < 0 || Index >= int(fWords.size()))
        return;
    // The current sentence may hold the word: it is given up first.
    ClearLastWords();
    RemoveWords({fWords[size_t(Index)].get()});
}

void TAutoLearnEngine::DeleteWord(const QString &AText)
{
    bool found = false;
    const int i = FindWordIndex(AText, found);
    if (found)
        DeleteWord(i);
}

void TAutoLearnEngine::DeleteSingleWordSuggestion(const QString &AText)
{
    if (Refused("deleting a word"))
        return;
    const QString t = TrimWordSeparators(AText);
    ClearLastWords();
    bool found = false;
    int pos = FindWordIndex(t, found);
    while (pos < int(fWords.size()) && SameTextAscii(TrimWordSeparators(fWords[size_t(pos)]->Text), t))
        RemoveWords({fWords[size_t(pos)].get()});
    while (pos - 1 >= 0 && SameTextAscii(TrimWordSeparators(fWords[size_t(pos - 1)]->Text), t)) {
        RemoveWords({fWords[size_t(pos - 1)].get()});
        --pos;
    }
    IgnoreText(t);
}

void TAutoLearnEngine::DisconnectWords(const QString &AText, const QString &BText)
{
    bool fa = false, fb = false;
    const int a = FindWordIndex(AText, fa);
    const int b = FindWordIndex(BText, fb);
    if (!fa || !fb)
        return;
    TALWord *to = fWords[size_t(b)].get();
    std::erase_if(fWords[size_t(a)]->Connections, [to](const TALConnection &c) { return c.Word == to; });
    fModified = true;
}

void TAutoLearnEngine::IgnoreText(const QString &AText)
{
    fIgnoreList.append(AText);
    fModified = true;
}

bool TAutoLearnEngine::IsIgnoredText(const QString &AText) const
{
    if (fIgnoreList.isEmpty())
        return false;
    const QString t = TrimWordSeparators(AText);
    for (const QString &e : fIgnoreList) {
        if (e.endsWith(QLatin1Char('*'))) {
            const QString p = TrimWordSeparators(e.chopped(1));
            if (t.startsWith(p, Qt::CaseInsensitive))
                return true;
        } else if (QString::compare(t, TrimWordSeparators(e), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList TAutoLearnEngine::WordWideStrings() const
{
    QStringList r;
    r.reserve(qsizetype(fWords.size()));
    for (const auto &w : fWords)
        r.append(w->Text);
    return r;
}

bool TAutoLearnEngine::ToggleReadOnly(bool NewValue)
{
    if (NewValue == fReadOnly)
        return true;
    SaveToFile();
    const QFile::Permissions perms = NewValue
        ? (QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther)
        : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
           | QFile::ReadOther);
    if (fFileName.isEmpty() || !QFile::setPermissions(fFileName, perms))
        return false;
    fReadOnly = NewValue;
    return true;
}

void TAutoLearnEngine::SetWordState(int Index, int Count, int Age)
{
    TALWord &w = *fWords[size_t(Index)];
    w.Count = Count;
    w.Age = Age;
}

void TAutoLearnEngine::CollectGarbage()
{
    ClearLastWords();
    fModified = true;
    std::vector<TALWord *> removed;
    for (auto it = fWords.rbegin(); it != fWords.rend(); ++it) {
        TALWord *w = it->get();
        w->Age += 1;
        if (w->Age > fMaximumWordLife) {
            removed.push_back(w);
            continue;
        }
        for (auto &c : w->Connections) {
            c.Age += 1;
            if (c.Age >= 3 && c.Count > 2)
                c.Count -= 2;
        }
        if (w->Age > 3 && w->Count > 2)
            w->Count -= 2;
    }
    if (!fGarbageFolder.isEmpty()) {
        QFile f(fGarbageFolder + QStringLiteral("/garbage.txt"));
        const bool isNew = !f.exists();
        if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QByteArray out;
            if (isNew)
                out += "\xEF\xBB\xBF";
            const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
            out += (now + QStringLiteral(" Garbage collection started\r\n")).toUtf8();
            for (TALWord *w : removed)
                out += (w->Text + QStringLiteral("\r\n")).toUtf8();
            out += (now + QStringLiteral(" Garbage collection ended\r\n\r\n")).toUtf8();
            f.write(out);
        }
    }
    RemoveWords(removed);

    std::vector<TCorrectedWord *> gone;
    for (auto it = fCorrections.rbegin(); it != fCorrections.rend(); ++it) {
        TCorrectedWord *c = it->get();
        c->Age += 1;
        if (c->Age > fMaxCorrectionLife) {
            gone.push_back(c);
            continue;
        }
        for (auto &l : c->RightStates) {
            l.Age += 1;
            if (l.Age >= 3 && l.Count > 2)
                l.Count -= 2;
        }
        if (c->Age > 3 && c->Count > 2)
            c->Count -= 2;
    }
    if (!gone.empty()) {
        const std::unordered_set<TCorrectedWord *> g(gone.begin(), gone.end());
        for (auto &c : fCorrections)
            std::erase_if(c->RightStates, [&g](const TALCorrection &l) { return g.count(l.Word) > 0; });
        std::erase_if(fCorrections, [&g](const std::unique_ptr<TCorrectedWord> &c) { return g.count(c.get()) > 0; });
    }
}

// --- Settings ---------------------------------------------------------

void TAutoLearnEngine::ApplyPrecision()
{
    static const int kOneBack[10] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 5};
    const int p = fPrecision;
    fMaxVarScore = 101 - 11 * p;
    if (fMaxVarScore < fMaximumResultsCount)
        fMaxVarScore = fMaximumResultsCount + 1;
    fCheckBackCons = p + 3;
    fMaxResultCons = p + 20;
    fMinWrittenWords = p / 5 + 1;
    fOneBackCheck = kOneBack[p - 1];
}

void TAutoLearnEngine::SetPrecision(int Value)
{
    if (Value < 1 || Value > 10)
        return;
    fPrecision = Value;
    ApplyPrecision();
}

void TAutoLearnEngine::SetMaximumResultsCount(int Value)
{
    if (Value <= 0)
        return;
    fMaximumResultsCount = Value;
    ApplyPrecision();
}

void TAutoLearnEngine::SetWordsVsSentences(int Value)
{
    if (Value < 1 || Value > 3)
        return;
    fWordsVsSentences = Value;
    fOneWordResults = Value == 1;
    fDoSingleWords = Value != 3;
    fSentenceMode = Value != 1;
}

void TAutoLearnEngine::SetUsageVsLength(int Value)
{
    if (Value >= 1 && Value <= 5)
        fUsageVsLength = Value;
}

void TAutoLearnEngine::SetMaximumWordLife(int Value)
{
    if (Value >= 0 && Value <= 365)
        fMaximumWordLife = Value;
}

void TAutoLearnEngine::SetMaximumSize(int Value)
{
    if (Value > 0)
        fMaximumSize = Value;
}

void TAutoLearnEngine::SetMaxCorrectionLife(int Value)
{
    if (Value >= 0 && Value <= 365)
        fMaxCorrectionLife = Value;
}

void TAutoLearnEngine::SetMaxCorrections(int Value)
{
    if (Value >= 2)
        fMaxCorrections = Value;
}

void TAutoLearnEngine::SetActive(bool Value)
{
    if (!Value && fActive)
        Clear(true);
    fActive = Value;
}

void TAutoLearnEngine::SetAllowedApps(const QString &Value)
{
    if (Value == fAllowedApps)
        return;
    fAllowedApps = Value.toLower();
    fAllowedAppList.Clear();
    ParseBarList(fAllowedApps, fAllowedAppList);
}

void TAutoLearnEngine::SetDeclinedApps(const QString &Value)
{
    if (Value == fDeclinedApps)
        return;
    fDeclinedApps = Value.toLower();
    fDeclineAppList.Clear();
    ParseBarList(fDeclinedApps, fDeclineAppList);
}

bool TAutoLearnEngine::HasOnlyTitleAppRestrictions() const
{
    return fAllowedAppList.IndexOf(QString()) >= 0 || fDeclineAppList.IndexOf(QString()) >= 0;
}

// --- Read-only state --------------------------------------------------

int TAutoLearnEngine::SentenceLength() const
{
    return std::max(int(fLastWordsBuffer.size()), int(fLastWords.size()));
}

int TAutoLearnEngine::CurrentWordScore() const
{
    return fLastWords.empty() ? 0 : fCurWordScore / int(fLastWords.size());
}

int TAutoLearnEngine::CurrentConnectionScore() const
{
    return fLastWords.size() < 2 ? 0 : fCurConScore / (int(fLastWords.size()) - 1);
}

QString TAutoLearnEngine::LastWord() const
{
    return fLastWordsBuffer.isEmpty() ? QString() : fLastWordsBuffer.back();
}

QString TAutoLearnEngine::FirstWord() const
{
    return fLastWordsBuffer.isEmpty() ? QString() : fLastWordsBuffer.front();
}

QString TAutoLearnEngine::CurrentText() const { return fLastWordsBuffer.join(QString()); }

int TAutoLearnEngine::LastWordScore() const
{
    if (!fLastWords.empty() && fLastWords.size() == size_t(fLastWordsBuffer.size()))
        return fLastWords.back()->Count;
    return 1;
}

} // namespace bvx
