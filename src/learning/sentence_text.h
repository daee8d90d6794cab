#pragma once
// Sentences found in a text (a file, the clipboard, the phrases, sent mail),
// each counted once however often and in whatever letter case it occurs,
// kept sorted by text ignoring the case of A to Z.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bvx {

struct TSentenceRec {
    QString Text;
    int Usage = 0;
    int Len = 0; // the text's length plus one
    bool Visible = false;
};

class TSentenceCollector {
public:
    // Sentences shorter than MinLength + 1 (and used fewer than MinCount
    // times) are kept but not visible.
    int MinLength = 15;
    int MinCount = 1;
    // Called every 1000 characters with the position in percent; true
    // stops the extraction at once.
    std::function<bool(int Percent)> Progress;

    void Clear();
    void AddSentence(const QString &Text, int Usage);
    // Cuts Text into sentences: a sentence ends at ".", "!", "?" or a tab
    // followed by whitespace and needs three words on its line; an empty
    // line drops the sentence in progress.
    void ExtractSentences(const QString &Text);

    // In text order (ignoring the case of A to Z) until the caller reorders them.
    const std::vector<TSentenceRec> &Sentences() const;
    std::vector<TSentenceRec> &Sentences();
    int TotalUsage() const { return fTotalUsage; }
    int MaxUsage() const { return fMaxUsage; }
    bool AllUnique() const { return fAllUnique; }
    bool Cancelled() const { return fCancelled; }

private:
    void Order() const;

    // Sentences are appended and found through a hash of their folded text;
    // the list is put into text order when it is next read.
    mutable std::vector<TSentenceRec> fList;
    mutable QHash<QString, qsizetype> fIndex;
    mutable bool fUnordered = false;
    mutable bool fIndexStale = false;
    int fTotalUsage = 0;
    int fMaxUsage = 1;
    bool fAllUnique = true;
    bool fCancelled = false;
};

// A mail body up to the first line that starts a quoted earlier mail, each
// kept line preceded by CR LF, the result ended by CR LF.
QString CleanMailBody(const QString &Body);

// Compares ignoring the case of A to Z only.
int CompareTextAscii(const QString &A, const QString &B);

} // namespace bvx
