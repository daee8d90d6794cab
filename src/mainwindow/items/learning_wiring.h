#pragma once
// The program window's learning engine: made at start, its dictionary read
// from the user data folder and saved at the end, its settings copied from
// the program's settings (at start and on every change), and its events
// turned into learned phrases, log lines and the busy state.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class TAutoLearnEngine;
struct AutoWordRec;
struct TSettingKey;
class TCustomQozData;

class TMainLearning
{
public:
    explicit TMainLearning(TqozMWnd4 &W);
    ~TMainLearning();

    TAutoLearnEngine &Engine() { return *fEngine; }
    // The dictionary file in the user data folder.
    QString DictionaryFile() const;
    // Copies the settings into the engine (all of them).
    void ApplySettings();
    // A changed setting reaches the engine at once.
    void ApplySettingChange(const TSettingKey &Key);
    // Reads the dictionary; on a new calendar day the daily collection runs.
    void LoadDictionary();
    // Writes the dictionary when it changed.
    bool SaveDictionary();
    // Typed text of a buffer: its words, then the end of its sentence.
    void LearnTypedText(const QString &Current, AutoWordRec &Buffer);
    void FlushLearnBuffer(AutoWordRec *Buffer, bool Learn);
    // Learning is on when any of the learned kinds is collected.
    bool LearningOn() const;
    bool ActiveInApp(const QString &App, const QString &Title) const;
    // The focus is in a password field: nothing typed there is learned, and
    // no learned suggestion is offered there.
    bool InPasswordField() const;
    // The engine learns (some learned kind is collected).
    bool Active() const;
    // The words of the sentence Text, each with the blank or mark that ends it.
    static QStringList SentenceWords(const QString &Text);
    // Passed straight to the engine.
    void SetWordResLength(int Value);
    void SetWordVsSentecesProportion(int Value);
    // Empties the dictionary and deletes its file.
    void DoClearDict();
    // "Clear dictionary": asks first; only when the dictionary has words.
    // True when it was cleared.
    bool AskClearDict();
    // The item is a learned suggestion: a phrase of the learned-sentences file.
    bool IsSuggestion(const TCustomQozData *Item) const;
    // "Block this suggestion": a sentence is ignored from then on, a word is
    // removed from the dictionary and blocked, with the learned sentences
    // that hold it; the suggestion's item goes. The blocked list is kept in
    // the settings.
    void BlockItemClick(TCustomQozData *Item);
    // "Turn off suggestions": asks, then switches learning off.
    bool NoLearnItemClick();
    // Learns a source through the learning dialog: 0 sent mail (its age is
    // asked first, MaxAgeDays below 0), 1 text or document files (FileName,
    // or chosen), 2 the phrases of the open files, 3 the clipboard. True when
    // sentences were learned.
    bool DoLearnSource(int SourceIndex, const QString &FileName, int MaxAgeDays = -1);
    // The learned sentences of a dialog the user confirmed go into the engine.
    void LearnSentences(const QStringList &Sentences, const QList<int> &Usages);
    // "Import mail texts": the sentences of the sent mail become phrases of
    // a new folder at the folder tree's focused item. The folder, or null.
    TCustomQozData *OLImportActExecute();
    // Connects the window's learning commands.
    void InstallCommands();
    // The plain texts of the phrases of every open file but the special files.
    QString AllPhraseTexts() const;
    bool IsLoading() const { return fLoading; }
    bool IsSaving() const { return fSaving; }

private:
    void WireEvents();
    void AutoLearnSentence();
    void LearnedWordUpdated();

    TqozMWnd4 &W;
    std::unique_ptr<TAutoLearnEngine> fEngine;
    bool fLoading = false;
    bool fSaving = false;
    // The end of the text typed into a password field in a buffer: its
    // window, length and the hash of the buffer up to there.
    struct TSecretEnd {
        uint64_t Window = 0;
        int Length = 0;
        size_t Hash = 0;
    } fSecret;
};

} // namespace bvx
