#pragma once
// Spelling for the phrase editor: one Hunspell dictionary with the user's own
// word list, and the live marks of misspelled words. The marks are extra
// layout formats of the shown text, so checking never changes the document
// (and never makes it count as edited).

#include <QSet>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>

#include <functional>
#include <memory>

namespace bvx
{

class TSpellChecker
{
public:
    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker &) = delete;
    TSpellChecker &operator=(const TSpellChecker &) = delete;

    // The .aff/.dic pair of Name ("en_US") from the first folder that has it.
    static QString FindDictionary(const QString &Name, const QStringList &Folders);
    // The folders searched: "dict" beside the program, then the system's.
    static QStringList DictionaryFolders();
    // Loads DicPath (its .aff beside it); false and nothing loaded on failure.
    bool Load(const QString &DicPath);
    void Unload();
    bool IsLoaded() const { return fHandle != nullptr; }
    QString DictionaryName() const { return fName; }
    // The user's word list (UTF-8, one word a line), read now and written on AddWord.
    void SetCustomWordList(const QString &Path);
    QString CustomWordList() const { return fCustomPath; }

    bool IsCorrect(const QString &Word) const;
    QStringList Suggest(const QString &Word) const;
    // Correct from now on and kept in the word list.
    void AddWord(const QString &Word);
    // Correct for this session.
    void IgnoreWord(const QString &Word);

private:
    QByteArray Encode(const QString &S) const;
    QString Decode(const char *S) const;

    struct THandle;
    THandle *fHandle = nullptr;
    QString fName, fCustomPath, fEncoding;
    QSet<QString> fIgnored;
    bool fUtf8 = false, fLatin1 = false;
};

// The live marks of one document.
class TLiveSpelling : public QSyntaxHighlighter
{
public:
    TLiveSpelling(QTextDocument *Doc, const TSpellChecker &Checker);
    bool Active() const { return fActive; }
    // Starting marks every misspelled word again; stopping clears the marks.
    void SetActive(bool Value);
    // Every block marked again (after the word list changed); the document
    // keeps its modified state.
    void Remark();
    // A word whose style says it is no prose: macro runs (coloured), comments
    // (hidden) and words that do not start with a letter.
    static bool IsSpellingExempt(const QString &Word, const QTextCharFormat &Format);
    // The misspelled word at Position of the document, with its start; empty: none.
    QString MisspellingAt(int Position, int *Start = nullptr) const;

protected:
    void highlightBlock(const QString &Text) override;

private:
    const TSpellChecker &fChecker;
    bool fActive = false;
};

} // namespace bvx
