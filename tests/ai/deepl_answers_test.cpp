// The translation service's answers read on their own: what the engine keeps
// of each kind of answer, a refusal's message, and bodies that are no JSON.
#include "ai/deepl_answers.h"

#include "macros/qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Feeds raw reply bodies to the functions that read the service's answers and checks the plain
// structures they return; no engine or server takes part. Flags in each result tell how far a body
// could be understood: whether it was JSON at all, whether it was an object, and whether it held
// the expected list. A caller can thus tell a refusal from an unreadable reply.
TEST(DeeplAnswers, UsageCountsAndLimits)
{
    struct TCase {
        QByteArray Body;
        bool Object;
        qint64 Count, Limit;
    };
    // Character and document counts fill the same two fields. A value counts only as a whole
    // number that fits 64 bits: the text "5", 1.5 and the twenty-digit number all read as 0, while
    // the limit 7 beside the last is kept.
    const TCase cases[] = {
        {R"({"character_count":1000,"character_limit":500000})", true, 1000, 500000},
        {R"({"document_count":3,"document_limit":10})", true, 3, 10},
        {R"({"character_count":"5","character_limit":1.5})", true, 0, 0},
        {R"({"character_count":99999999999999999999,"character_limit":7})", true, 0, 7},
        {R"([1,2])", false, 0, 0},
        {"<html>", false, 0, 0},
    };
    for (const TCase &c : cases) {
        const TDeeplUsage u = ReadDeeplUsage(c.Body);
        EXPECT_EQ(u.Object, c.Object) << c.Body.toStdString();
        EXPECT_EQ(u.Count, c.Count) << c.Body.toStdString();
        EXPECT_EQ(u.Limit, c.Limit) << c.Body.toStdString();
    }
}

TEST(DeeplAnswers, ListsOfLanguagesAndGlossaries)
{
    const TDeeplLanguages l =
        ReadDeeplLanguages(R"([{"language":"DE","name":"German"},7,{"name":"Nameless"}])");
    EXPECT_TRUE(l.Json);
    // The bare 7 is skipped, but an entry without an identifier keeps an empty one, so both lists
    // stay equally long and an index fits both.
    EXPECT_EQ(l.IDs, (QStringList{u"DE"_qs, QString()}));
    EXPECT_EQ(l.Names, (QStringList{u"German"_qs, u"Nameless"_qs}));
    EXPECT_FALSE(ReadDeeplLanguages("<html>").Json);

    // A name given twice is kept once, the first with an identifier.
    const TDeeplGlossaries g = ReadDeeplGlossaries(
        R"({"glossaries":[{"name":"Legal","glossary_id":"g-1"},{"name":"legal","glossary_id":"g-2"},)"
        R"({"name":"Empty"},{"name":"Empty","glossary_id":"g-3"},"x"]})");
    EXPECT_TRUE(g.Listed);
    // Names are compared without case, so "legal" with g-2 is dropped after "Legal". An entry
    // lacking an identifier does not block a later one of its name, so both "Empty" entries stay.
    const QList<QPair<QString, QString>> items{
        {u"Legal"_qs, u"g-1"_qs}, {u"Empty"_qs, QString()}, {u"Empty"_qs, u"g-3"_qs}};
    EXPECT_EQ(g.Items, items);
    const TDeeplGlossaries refused = ReadDeeplGlossaries(R"({"message":"Forbidden"})");
    EXPECT_TRUE(refused.Json && refused.Object && !refused.Listed);
    EXPECT_EQ(refused.Message, u"Forbidden"_qs);
}

TEST(DeeplAnswers, TranslationsAndNewGlossaries)
{
    struct TCase {
        QByteArray Body;
        bool Json, Translated;
        QString Text, Message;
    };
    // Text pieces are joined as they are, and the 5 is passed over. An empty list still counts as
    // translated, with empty text, but a "translations" value that is no list does not.
    const TCase cases[] = {
        {R"({"translations":[{"text":"Guten "},{"text":5},{"text":"Morgen"}]})", true, true,
         u"Guten Morgen"_qs, QString()},
        {R"({"translations":[]})", true, true, QString(), QString()},
        {R"({"translations":"x","message":"Bad request"})", true, false, QString(), u"Bad request"_qs},
        {R"(["translations"])", true, false, QString(), QString()},
        {"502 Bad Gateway", false, false, QString(), QString()},
    };
    for (const TCase &c : cases) {
        const TDeeplTranslation t = ReadDeeplTranslation(c.Body);
        EXPECT_EQ(t.Json, c.Json) << c.Body.toStdString();
        EXPECT_EQ(t.Translated, c.Translated) << c.Body.toStdString();
        EXPECT_EQ(t.Text, c.Text) << c.Body.toStdString();
        EXPECT_EQ(t.Message, c.Message) << c.Body.toStdString();
    }
    EXPECT_EQ(ReadDeeplNewGlossary(R"({"glossary_id":"g-new"})").ID, u"g-new"_qs);
    const TDeeplNewGlossary refused = ReadDeeplNewGlossary(R"({"message":"Unsupported pair"})");
    // A refusal shows as an empty identifier, with the service's reason in the message.
    EXPECT_TRUE(refused.ID.isEmpty());
    EXPECT_EQ(refused.Message, u"Unsupported pair"_qs);
    EXPECT_FALSE(ReadDeeplNewGlossary("<html>").Json);
}

} // namespace
