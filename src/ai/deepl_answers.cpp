/*
 * Turns the reply bodies of the DeepL service into plain structs for the engine. Each reader
 * starts from a struct of defaults and returns it untouched when the body does not parse, then
 * sets its flags as the answer proves to be JSON, an object and of the expected shape. The
 * service's own message is read only when the expected data is missing, so callers should look at
 * the flags before the fields.
 */
#include "ai/deepl_answers.h"

#include <nlohmann/json.hpp>

namespace bvx
{

using json = nlohmann::json;

namespace
{

// The body parsed; a discarded value when it is no JSON.
json Parse(const QByteArray &Body)
{
    // The last argument turns exceptions off, so an HTML error page gives a discarded value
    // instead of a throw.
    return json::parse(Body.constData(), Body.constData() + Body.size(), nullptr, false);
}

QString Str(const json &J, const char *Name)
{
    const auto it = J.find(Name);
    // The type is checked first because get throws on a mismatch; a missing or non-string field
    // gives a null string.
    return it != J.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

qint64 Number(const json &J, const char *Name, const char *Otherwise)
{
    for (const char *n : {Name, Otherwise}) {
        const auto it = J.find(n);
        // The first name present decides: {"document_count": 5} gives 5 through Otherwise, but a
        // null under Name gives 0 without trying Otherwise.
        if (it != J.end())
            return it->is_number_integer() ? it->get<qint64>() : 0;
    }
    return 0;
}

QString Message(const json &J)
{
    return J.is_object() ? Str(J, "message") : QString();
}

} // namespace

TDeeplUsage ReadDeeplUsage(const QByteArray &Body)
{
    TDeeplUsage u;
    const json j = Parse(Body);
    if (j.is_discarded() || !j.is_object())
        return u;
    u.Object = true;
    u.Count = qint32(Number(j, "character_count", "document_count"));
    u.Limit = Number(j, "character_limit", "document_limit");
    return u;
}

TDeeplLanguages ReadDeeplLanguages(const QByteArray &Body)
{
    TDeeplLanguages l;
    const json j = Parse(Body);
    if (j.is_discarded())
        return l;
    l.Json = true;
    if (j.is_array())
        for (const json &e : j)
            if (e.is_object()) {
                // Both lists grow for each object, even when a field is missing, so equal indexes
                // stay a pair.
                l.IDs << Str(e, "language");
                l.Names << Str(e, "name");
            }
    return l;
}

TDeeplGlossaries ReadDeeplGlossaries(const QByteArray &Body)
{
    TDeeplGlossaries g;
    const json j = Parse(Body);
    if (j.is_discarded())
        return g;
    g.Json = true;
    g.Object = j.is_object();
    const auto list = j.is_object() ? j.find("glossaries") : j.end();
    if (j.is_object() && list != j.end() && list->is_array()) {
        g.Listed = true;
        for (const json &e : *list) {
            if (!e.is_object())
                continue;
            const QString name = Str(e, "name");
            bool known = false;
            // Names are compared without case, as TDeeplAIEngine::GlossaryID does: once "Legal" is
            // held with an identifier, "legal" is skipped.
            for (const auto &item : g.Items)
                if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
                    known = !item.second.isEmpty();
                    break;
                }
            if (!known)
                g.Items.append({name, Str(e, "glossary_id")});
        }
        return g;
    }
    g.Message = Message(j);
    return g;
}

TDeeplTranslation ReadDeeplTranslation(const QByteArray &Body)
{
    TDeeplTranslation t;
    const json j = Parse(Body);
    if (j.is_discarded())
        return t;
    t.Json = true;
    t.Object = j.is_object();
    const auto list = j.is_object() ? j.find("translations") : j.end();
    if (j.is_object() && list != j.end() && list->is_array()) {
        t.Translated = true;
        // Parts are joined with nothing between them; an empty array still counts as translated,
        // with an empty text.
        for (const json &e : *list)
            if (e.is_object())
                t.Text += Str(e, "text");
        return t;
    }
    t.Message = Message(j);
    return t;
}

TDeeplNewGlossary ReadDeeplNewGlossary(const QByteArray &Body)
{
    TDeeplNewGlossary g;
    const json j = Parse(Body);
    if (j.is_discarded())
        return g;
    g.Json = true;
    g.Object = j.is_object();
    g.ID = j.is_object() ? Str(j, "glossary_id") : QString();
    if (g.ID.isEmpty())
        g.Message = Message(j);
    return g;
}

} // namespace bvx
