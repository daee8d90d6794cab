#pragma once
// What a macro text would give without executing a phrase: macros that are
// safe to evaluate without the user are evaluated, every other macro leaves
// "[name]". Used by previews and the expression dialogs.

#include <QList>
#include <QString>

#include <functional>

namespace bvx
{

class TCustomQozData;

// Installed by the main window at start-up (fakes in tests).
struct TPhraseLookupHooks {
    // Adds every node whose autotext equals Reference (the root of the phrase
    // files for an empty reference).
    std::function<void(QList<TCustomQozData *> &List, const QString &Reference)> FindPhrasesByRef;
    // The node with that unique path (36-character id), or null.
    std::function<TCustomQozData *(const QString &Path, bool ActiveOnly)> FindNodeByPath;
    // Chooses among the candidates without a menu (plain-text mode, no target
    // application); Item is 1-based, -2 random, 0 none. Null when no choice.
    std::function<TCustomQozData *(const QList<TCustomQozData *> &Candidates, int Item)>
        SelectPhraseToInsert;
    // The text a node stands for in a preview: a phrase's plain text, a
    // counter's value; false for a folder.
    std::function<bool(TCustomQozData *Node, QString &Text)> NodeInsertText;
    // Phrase lookups of the data model for CollectReferencedPhrases.
    std::function<TCustomQozData *(const QString &Path)> FindPhraseByPath;
    std::function<TCustomQozData *(const QString &Autotext)> FindPhraseByAutotext;
};
TPhraseLookupHooks &PhraseLookupHooks();

QString ExpandMacrosStatic(const QString &Text);
void CollectReferencedPhrases(const QString &Text, QList<TCustomQozData *> &List);

} // namespace bvx
