#pragma once
// The translation service's answers read without the engine: each reader
// takes a reply body as it came and says what the engine keeps of it.
// A body that is no JSON is told apart from a JSON answer the service
// used to refuse a request (its "message").

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace bvx
{

// The usage query: characters (or documents) used and the limit.
struct TDeeplUsage {
    bool Object = false; // the body is a JSON object
    qint64 Count = 0;
    qint64 Limit = 0;
};
TDeeplUsage ReadDeeplUsage(const QByteArray &Body);

// The language list: identifiers and names side by side.
struct TDeeplLanguages {
    bool Json = false;
    QStringList IDs;
    QStringList Names;
};
TDeeplLanguages ReadDeeplLanguages(const QByteArray &Body);

// The glossaries kept on the service: (name, identifier) in the service's
// order, a name given twice kept once (the first).
struct TDeeplGlossaries {
    bool Json = false;
    bool Listed = false; // the answer holds a glossary list
    QList<QPair<QString, QString>> Items;
    bool Object = false; // a JSON object (a refusal when not listed)
    QString Message;     // the refusal's text, when not listed
};
TDeeplGlossaries ReadDeeplGlossaries(const QByteArray &Body);

// A translation: the texts of all its parts, joined.
struct TDeeplTranslation {
    bool Json = false;
    bool Translated = false;
    bool Object = false;
    QString Text;
    QString Message;
};
TDeeplTranslation ReadDeeplTranslation(const QByteArray &Body);

// A glossary made on the service: its identifier (empty when refused).
struct TDeeplNewGlossary {
    bool Json = false;
    bool Object = false;
    QString ID;
    QString Message;
};
TDeeplNewGlossary ReadDeeplNewGlossary(const QByteArray &Body);

} // namespace bvx
