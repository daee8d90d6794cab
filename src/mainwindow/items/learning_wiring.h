#pragma once
// The program window's learning engine: made at start, its dictionary read
// from the user data folder and saved at the end, its settings copied from
// the program's settings (at start and on every change), and its events
// turned into learned phrases, log lines and the busy state.

#include <QString>
#include <QStringList>

#include <memory>

namespace bvx
{

class TqozMWnd4;
class TAutoLearnEngine;
struct AutoWordRec;
struct TSettingKey;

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
    // The engine learns (some learned kind is collected).
    bool Active() const;
    // The words of the sentence Text, each with the blank or mark that ends it.
    static QStringList SentenceWords(const QString &Text);
    // Passed straight to the engine.
    void SetWordResLength(int Value);
    void SetWordVsSentecesProportion(int Value);
    // Empties the dictionary and deletes its file.
    void DoClearDict();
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
};

} // namespace bvx
