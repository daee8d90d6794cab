#pragma once
// What the program adds around a translation engine: glossaries, the
// do-not-translate words, the configured engine and the one translate call.

#include "ai/ai_engine.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace bvx
{

class TGlossary
{
public:
    QString Name;
    QString ID;
    QString FromLang;
    QString ToLang;
    // The pairs, "term=translation" each.
    TParamList Dict;

    bool IsEmpty() const { return Dict.empty(); }
    QString DictionaryText() const;
    void SetDictionaryText(const QString &Text);
    // The pairs joined by ";" with every "=" written as ",".
    QString DictionaryForParams() const;
    void SaveToXML(QDomElement &ParentNode) const;
    void LoadFromXML(const QDomElement &ANode);
};

struct TTranslationSettings {
    std::vector<std::unique_ptr<TGlossary>> GlossaryList;
    QStringList IgnoreWordList;
    QString DefTranslationEngine;
};
TTranslationSettings &TranslationSettings();

TGlossary *FindGlossary(const QString &Name, bool CreateIfMissing);
TGlossary *AddGlossary(const QString &Name, const QString &FromLang, const QString &ToLang);
void DeleteGlossary(const QString &Name);
void ClearGlossaries();
// Adds NodeName under ParentNode with one "glossary" per glossary; nothing
// for an empty list.
void SaveGlossariesToXML(QDomElement ParentNode, const QString &NodeName);
void LoadGlossariesFromXML(const QDomElement &Node);

// Marks every do-not-translate word of S in <ignore> tags (Mark), or removes
// all such tags. Words are literal text, case-insensitive, and match whole
// words where they begin or end with a word character.
void MarkIgnoredWords(QString &S, bool Mark);
void MarkIgnoredWords(QString &S, bool Mark, const QStringList &Words);

// Translates Text with AEngine (none: the configured translation engine),
// with the glossary of that name added to Params. False when there is no
// engine (Output untouched) or the engine fails.
bool AITranslateText(std::shared_ptr<IAIEngineTranslate> AEngine, const QString &Text, const QString &FromLang,
                     const QString &ToLang, const QString &GlossaryName, TParamList &Params, QString &Output);
void UpdateEngineGlossaries(std::shared_ptr<IAIEngineTranslate> AEngine);

} // namespace bvx
