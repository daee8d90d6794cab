#pragma once
// The learning engine: a dictionary of typed words with usage counts and
// ages, the links to the words that followed them, the contexts (the words
// that came before them), the sentence ends, and the corrections the user
// made (a word taken back and another typed in its place). It learns one
// sentence at a time and answers the expansion engine's context and
// application checks; unused entries fade through a daily collection.
//
// Main thread only. Words and corrections are kept sorted by one comparator
// (the system locale's case-sensitive collation, ties broken by code points)
// and found by bisection.

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text_splitting.h"

namespace bvx {

struct TALWord;
struct TCorrectedWord;

struct TALConnection {
    int Count = 1;
    TALWord *Word = nullptr;
    int Age = 0;
};

struct TALWord {
    int Count = 1;
    int Age = 0;
    int LastBackWord = -1;
    QString Text;
    int Index = 0;
    // Successor links in the order they were made.
    std::vector<TALConnection> Connections;
    // Row d, column c: the word d+1 places before this one in context c
    // (nullptr: none). Rows may be shorter than row 0.
    std::vector<std::vector<TALWord *>> BackWords;
    std::vector<bool> SentenceEnds;
};
using PALWord = TALWord *;

struct TALCorrection {
    int Count = 1;
    TCorrectedWord *Word = nullptr;
    int Age = 0;
};

struct TCorrectedWord {
    int Count = 1;
    int Age = 0;
    QString Text;
    int Index = 0;
    std::vector<TALCorrection> RightStates;
};
using PCorrectedWord = TCorrectedWord *;

// One completion: its text and score; result lists are sorted by ascending
// score (the best is the last item).
struct TLearnedSuggestion {
    QString Text;
    int Score = 0;
};
using TSuggestionList = QList<TLearnedSuggestion>;

// The outcome of a dictionary load.
enum class TDictLoad {
    Empty,     // no file, or not an archive: nothing to read
    Loaded,
    TooNew,    // written by a newer program: not read
    Unreadable // wrong password, damaged or truncated archive, bad content
};

class TAutoLearnEngine {
public:
    using TCorrectEvent = std::function<void(const QString &WrongWord, const QString &RightWord,
                                             int Count, bool &Handled)>;
    using TNewWordEvent = std::function<void(const QString &AWord, int Index)>;
    using TNotify = std::function<void()>;
    using TLogEvent = std::function<void(const QString &AMessage)>;

    TAutoLearnEngine();
    // Saves (when the file may be written) and frees everything.
    ~TAutoLearnEngine();
    TAutoLearnEngine(const TAutoLearnEngine &) = delete;
    TAutoLearnEngine &operator=(const TAutoLearnEngine &) = delete;

    // --- Learning --------------------------------------------------------
    void Clear(bool DoDeleteFile);
    void ClearLastWords();
    bool LearnWord(const QString &AWord, int Increment);
    bool LearnBuffer(int Increment);
    // Words: the corrected sentence, last word first.
    void UpdateWords(const QStringList &Words);
    void RemoveLastWord(bool DoCorrect);
    // Counts one replacement of BadWord by RightWord; the link, or nullptr
    // when nothing was counted or the owner took the pair over.
    TALCorrection *AddOrIncRightState(const QString &RightWord, const QString &BadWord);
    void RemoveCorrection(const QString &BadWord, const QString &RightWord);
    void ResetScores();
    void ResetAge();
    void DeleteWord(int Index);
    void DeleteWord(const QString &AText);
    void DeleteSingleWordSuggestion(const QString &AText);
    void DisconnectWords(const QString &AText, const QString &BText);
    void IgnoreText(const QString &AText);
    bool IsIgnoredText(const QString &AText) const;
    // Every word's text in dictionary order.
    QStringList WordWideStrings() const;
    bool ToggleReadOnly(bool NewValue);
    // The daily collection: ages everything, lowers unused scores, removes
    // what outlived its life.
    void CollectGarbage();

    // --- Queries ---------------------------------------------------------
    bool GetLearnedTextWord(const QString &AWord, TSuggestionList &List, bool CanAdd);
    bool GetLastSuggestions(TSuggestionList &List, bool AnyLength);
    void GetLearnedTextPart(const QString &AText, TSuggestionList &List);
    bool CheckWordContext(const QString &ALastWord, const QString &AWord) const;
    bool ActiveInApp(const QString &App, const QString &WndTitle) const;
    bool IsSentenceStart(const QString &FirstWord) const;
    int CombineScores(int a, int b, int c) const;

    // --- File ------------------------------------------------------------
    // Replaces the dictionary by the file's content; with DateChanged the
    // daily collection runs afterwards. A load that failed (Unreadable)
    // leaves its reason in LastLoadError(); the file is then kept: the next
    // save first moves it to "<name>.bak".
    TDictLoad LoadFromFile(const QString &AFileName, bool DateChanged);
    // Writes the dictionary when it has unsaved changes and the file may be
    // written: into a temporary file beside it, renamed over the old one.
    // False when a save was due and failed (the old file kept, the changes
    // still unsaved).
    bool SaveToFile();
    QString LastLoadError() const { return fLastLoadError; }
    // A load or save is running (it lets the event loop run between its sections).
    bool Busy() const { return fBusy; }
    // The archive password (text given as Windows-1252 bytes).
    void SetArchivePassword(const QString &Password) { fPassword = Password; }
    static QString DefaultArchivePassword();
    // The program version written into the archive comment.
    void SetProgramVersion(const QString &Version) { fProgramVersion = Version; }
    // A folder for the collection trace ("garbage.txt"); empty: no trace.
    void SetGarbageTraceFolder(const QString &Folder) { fGarbageFolder = Folder; }

    // --- Settings ----------------------------------------------------------
    int Precision() const { return fPrecision; }
    void SetPrecision(int Value);
    int MaximumResultsCount() const { return fMaximumResultsCount; }
    void SetMaximumResultsCount(int Value);
    int WordsVsSentences() const { return fWordsVsSentences; }
    void SetWordsVsSentences(int Value);
    int UsageVsLength() const { return fUsageVsLength; }
    void SetUsageVsLength(int Value);
    int MaximumWordLife() const { return fMaximumWordLife; }
    void SetMaximumWordLife(int Value);
    int MaximumSize() const { return fMaximumSize; }
    void SetMaximumSize(int Value);
    int MaxCorrectionLife() const { return fMaxCorrectionLife; }
    void SetMaxCorrectionLife(int Value);
    int MaxCorrections() const { return fMaxCorrections; }
    void SetMaxCorrections(int Value);
    int MinimumPartLength() const { return fMinimumPartLength; }
    void SetMinimumPartLength(int Value) { fMinimumPartLength = Value < 3 ? 3 : Value; }
    int MinimumResultLength = 10;
    int MinimumWordResultLength = 5;
    bool RememberNumbers = true;
    bool Active() const { return fActive; }
    void SetActive(bool Value);
    bool DoCorrections = false;
    // Learning at sentence ends is skipped while the file is read-only.
    bool IsReadOnly() const { return fReadOnly; }
    void SetIsReadOnly(bool Value) { fReadOnly = Value; }
    bool WordsOnly = false;
    bool BigSentence = true;
    bool SmallSentence = true;
    bool NumberSentence = false;
    bool SpecSentence = false;
    bool SingleContext = false;
    QString AllowedApps() const { return fAllowedApps; }
    void SetAllowedApps(const QString &Value);
    QString DeclinedApps() const { return fDeclinedApps; }
    void SetDeclinedApps(const QString &Value);
    bool HasOnlyTitleAppRestrictions() const;

    // --- Read-only state -------------------------------------------------
    QString Dictionary() const { return fFileName; }
    bool Modified() const { return fModified; }
    const QStringList &IgnoreList() const { return fIgnoreList; }
    void SetIgnoreList(const QStringList &List) { fIgnoreList = List; }
    int Count() const { return int(fWords.size()); }
    const TALWord &Word(int Index) const { return *fWords[size_t(Index)]; }
    int FindWordIndex(const QString &Text, bool &Found) const;
    int CorrectionCount() const { return int(fCorrections.size()); }
    const TCorrectedWord &Correction(int Index) const { return *fCorrections[size_t(Index)]; }
    int FindCorrectionIndex(const QString &Text, bool &Found) const;
    int SentenceLength() const;
    int CurrentWordScore() const;
    int CurrentConnectionScore() const;
    int CurrentMinimumConnectionScore() const { return fMinConScore; }
    QString LastWord() const;
    QString FirstWord() const;
    QString CurrentText() const;
    int LastWordScore() const;
    int WordMaxScore() const { return fWordMaxScore; }
    int ConMaxScore() const { return fConMaxScore; }
    // The words of the current sentence that are known, in typing order.
    int LastWordsCount() const { return int(fLastWords.size()); }
    int LastWordsBufferCount() const { return int(fLastWordsBuffer.size()); }

    // Derived limits (for the owner's and the tests' eyes).
    int MaxVarScore() const { return fMaxVarScore; }
    int CheckBackCons() const { return fCheckBackCons; }
    int MaxResultCons() const { return fMaxResultCons; }
    int MinWrittenWords() const { return fMinWrittenWords; }
    int OneBackCheck() const { return fOneBackCheck; }
    bool SentenceMode() const { return fSentenceMode; }
    bool OneWordResults() const { return fOneWordResults; }
    bool DoSingleWords() const { return fDoSingleWords; }

    // Lets tests and the owner set a word's score and age directly (a
    // dictionary edited from outside, the tables of the tests).
    void SetWordState(int Index, int Count, int Age);
    void SetWordMaxScore(int Value) { fWordMaxScore = Value; }

    // Events.
    TCorrectEvent OnSuggestAutoCorrect;
    TNewWordEvent OnNewWord;
    TNotify OnSentence;
    TNotify OnUpdateSentence;
    TNotify OnUpdateWord;
    TLogEvent OnLog;
    TNotify OnStartSave, OnEndSave, OnStartLoad, OnEndLoad;
    // Runs the event loop between the sections of a load or save.
    TNotify ProcessEvents;

private:
    int HalfWordMax() const { return (fWordMaxScore + 1) / 2; }
    int HalfConnectionMax() const { return (fConMaxScore + 1) / 2; }
    static QString NormaliseBreaks(const QString &S);
    bool IsNumber(const QString &S) const;
    void Log(const QString &S) const;
    // While a load or save lets the event loop run, changes are refused.
    bool Refused(const char *What) const;
    void LearnKnown(TALWord *W, int Increment, bool WithText);
    void RaiseConnection(TALWord *From, TALWord *To, int Inc);
    void AppendKnownWord(TALWord *W, bool WithText);
    void AppendUnknownWord(const QString &Text);
    void CorrectionCheck(const QString &Text);
    void AddWord(const QString &Text, int Position, int Count);
    void RaiseMax(int &Count, int &Max, int Half) const;
    TCorrectedWord *AddCorrectedWord(const QString &Text);
    QString PrepareCorrectionWord(const QString &S) const;
    void RemoveWords(const std::vector<TALWord *> &Removed);
    void ApplyPrecision();
    // Queries.
    bool FindSuggestions(TALWord *W, bool StartMode, bool AnyLength, std::vector<TALWord *> &Path,
                         const QString &PathText, int BaseLength, int WordSum, int ConSum,
                         int &Counter, TSuggestionList &List, bool &Weak);
    bool ContextMatches(TALWord *W, const std::vector<TALWord *> &Path, int &Context) const;
    bool SingleWordContextOk(TALWord *W) const;
    void AddSingleWordResult(TALWord *V, const QString &AText, TSuggestionList &List);
    void InsertSuggestion(TSuggestionList &List, const QString &Text, int Score) const;
    static bool AppAllowedBy(const TBarList &List, const QString &App, const QString &Title);
    // File.
    QByteArray BuildEntry(QString &Version);
    void ReadEntry(const QByteArray &Entry, int FileVersion, const QStringList &Lines);

    std::vector<std::unique_ptr<TALWord>> fWords;
    std::vector<std::unique_ptr<TCorrectedWord>> fCorrections;
    std::vector<TALWord *> fLastWords;
    QStringList fLastWordsBuffer;
    QString fTempLastWord;
    int fCurWordScore = 0;
    int fCurConScore = 0;
    int fMinConScore = 0;
    int fWordMaxScore = 1;
    int fConMaxScore = 1;
    QString fFileName;
    bool fModified = false;
    bool fReadOnly = false;
    bool fKeepUnreadFile = false;
    bool fBusy = false;
    QString fLastLoadError;
    QString fPassword;
    QString fProgramVersion;
    QString fGarbageFolder;
    QStringList fIgnoreList;
    TBarList fAllowedAppList;
    TBarList fDeclineAppList;
    QString fAllowedApps, fDeclinedApps;

    int fPrecision = 1;
    int fMaximumResultsCount = 20;
    int fWordsVsSentences = 2;
    int fUsageVsLength = 4;
    int fMaximumWordLife = 14;
    int fMaximumSize = 100000;
    int fMaxCorrectionLife = 3;
    int fMaxCorrections = 10000;
    int fMinimumPartLength = 3;
    bool fActive = true;

    int fMaxVarScore = 90;
    int fCheckBackCons = 4;
    int fMaxResultCons = 21;
    int fMinWrittenWords = 1;
    int fOneBackCheck = 1;
    bool fSentenceMode = true;
    bool fOneWordResults = false;
    bool fDoSingleWords = true;
};

// --- Text routines -----------------------------------------------------
// The sentence delimiters: a blank followed by the program's setting.
void SetSentenceDelimiters(const QString &Delimiters);
QString SentenceDelimiters();
QString TrimWordSeparators(const QString &Text);
bool IsSentenceEnd(const QString &LastWord);
bool IsSentenceEndCustom(const QString &LastWord, const QString &EndChars);
// Positions are 1-based; 0: none.
int FindSentenceEnd(const QString &Text, int Pos, bool Flag);
int FindSentenceBreak(const QString &Text, int Pos, bool AtEnd);
int FindSentenceStart(const QString &Text, int Pos);
// The word order of the dictionary.
int CompareLearnedText(const QString &A, const QString &B);

} // namespace bvx
