// The built-in translation engine against local paid and free endpoints:
// the endpoint choice, usage, the translate form, retries of replies that
// are no JSON, and glossaries kept on the service.
#include "ai/ai_mock_server.h"
#include "ai/deepl_engine.h"
#include "macros/qstring_print.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Runs the translation engine against two local servers, one as the paid and one as the free
// endpoint, and checks the requests they recorded. The engine asks the paid endpoint for usage
// first and settles there or on the free one. Tests that count requests therefore call
// CheckConnection and then clear the record, so that only the requests of the step under test
// remain. The last test holds a reply back while settings change on another thread.
const QString kKey = u"0123-deepl-test-key"_qs;

// The form fields of a body, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string &Body)
{
    std::vector<std::pair<std::string, std::string>> r;
    // QUrlQuery keeps the order and repeated names, and it does not read a plus sign as a space.
    // The values come back as UTF-8, so é is the two bytes c3 a9.
    for (const auto &[k, v] : QUrlQuery(QString::fromStdString(Body)).queryItems(QUrl::FullyDecoded))
        r.emplace_back(k.toStdString(), v.toStdString());
    return r;
}

class DeeplEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEngine.SetRoots(fPaid.Root(), fFree.Root());
        fEngine.SetTiming({2000, 2000, 0, 10});
        fEngine.SetAPIKey(kKey);
        // Both servers give the same answers, so only their records show which endpoint was used.
        // A test that sets a path again replaces its replies.
        for (TAIMockServer *s : {&fPaid, &fFree}) {
            s->Answer("/v2/usage", 200, "{\"character_count\":1000,\"character_limit\":500000}");
            s->Answer("/v2/languages", 200, "[{\"language\":\"DE\",\"name\":\"German\"},{\"language\":\"EN\",\"name\":\"English\"}]");
            // Two glossaries share a name on purpose: the first, g-1, is the one the engine must
            // use.
            s->Answer("/v2/glossaries", 200,
                      "{\"glossaries\":[{\"name\":\"Legal\",\"glossary_id\":\"g-1\"},{\"name\":\"Legal\",\"glossary_id\":\"g-2\"}]}");
            s->Answer("/v2/translate", 200, "{\"translations\":[{\"text\":\"Hallo \"},{\"text\":\"Welt\"}]}");
        }
    }
    // Members are destroyed in reverse order, so the servers outlive the engine that talks to
    // them.
    TAIMockServer fPaid, fFree;
    TDeeplAIEngine fEngine;
};

TEST_F(DeeplEngine, UsageAndLanguagesFromThePaidEndpoint)
{
    // What is left is the limit less the count: 500000 - 1000 = 499000.
    EXPECT_EQ(fEngine.EngineUsageStats(0), u"499000"_qs);
    EXPECT_EQ(fPaid.Last().Header("Authorization"), "DeepL-Auth-Key " + kKey.toStdString());
    EXPECT_TRUE(fEngine.CheckConnection());
    EXPECT_EQ(fEngine.SupportedLanguageIDs(), u"DE,EN"_qs);
    EXPECT_EQ(fEngine.SupportedLanguageNames(), u"German,English"_qs);
    EXPECT_FALSE(fEngine.UsesFreeEndpoint());
    // Once the paid endpoint accepts the key, the free one is not tried.
    EXPECT_TRUE(fFree.Requests().empty());
    fEngine.SetUsageFormat(u"%d characters left"_qs);
    EXPECT_EQ(fEngine.EngineUsageStats(0), u"499000 characters left"_qs);
}

TEST_F(DeeplEngine, FreeKeyMovesEveryLaterRequestToTheFreeEndpoint)
{
    // A refusal with 403 on the paid endpoint is what makes the engine switch.
    fPaid.Answer("/v2/usage", 403, "{\"character_count\":0,\"character_limit\":0}");
    QString out;
    ASSERT_TRUE(fEngine.TranslateText(u"Hello world"_qs, QString(), u"DE"_qs, QString(), out))
        << fEngine.GetLastEngineError().toStdString();
    EXPECT_EQ(out, u"Hallo Welt"_qs);
    EXPECT_TRUE(fEngine.UsesFreeEndpoint());
    // The single paid request is the usage check; the translation itself went to the free
    // endpoint.
    ASSERT_EQ(fPaid.Requests().size(), 1u);
    EXPECT_EQ(fFree.Last().Path, "/v2/translate");
}

TEST_F(DeeplEngine, TranslateFormInOrder)
{
    QString out;
    // The ampersand and the é have to be encoded in the form, or the text would break apart at the
    // ampersand. The glossary name is matched without case and sent as its identifier.
    ASSERT_TRUE(fEngine.TranslateText(u"caf\u00e9 & <ignore>Acme</ignore>"_qs, u"FR"_qs, u"DE"_qs,
                                      u"GlosarryName=legal\rIgnoreTags=ignore"_qs, out));
    const TRecordedRequest r = fPaid.Last();
    EXPECT_EQ(r.Method, "POST");
    using F = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Fields(r.Body), (F{{"text", "caf\xc3\xa9 & <ignore>Acme</ignore>"},
                                 {"target_lang", "DE"},
                                 {"source_lang", "FR"},
                                 {"preserve_formatting", "1"},
                                 {"glossary_id", "g-1"},
                                 {"tag_handling", "xml"},
                                 {"ignore_tags", "ignore"}}));
    ASSERT_TRUE(fEngine.TranslateText(u"x"_qs, QString(), u"DE"_qs, u"GlosarryName=unknown"_qs, out));
    // Fields without a value are left out, and a glossary unknown to the service drops out without
    // failing the translation.
    EXPECT_EQ(Fields(fPaid.Last().Body),
              (F{{"text", "x"}, {"target_lang", "DE"}, {"preserve_formatting", "1"}}));
}

TEST_F(DeeplEngine, FailuresOfATranslation)
{
    ASSERT_TRUE(fEngine.CheckConnection());
    fPaid.Clear();
    fPaid.Answer("/v2/translate", 502, "<html>bad gateway</html>", "text/html");
    QString out;
    EXPECT_FALSE(fEngine.TranslateText(u"x"_qs, QString(), u"DE"_qs, QString(), out));
    // A reply that is no JSON is tried three times in all. The count is exact because the earlier
    // requests were cleared.
    EXPECT_EQ(fPaid.Requests().size(), 3u);
    // For such a reply the error text shows the status line and headers, but it must never contain
    // the key.
    EXPECT_TRUE(fEngine.GetLastEngineError().startsWith(u"HTTP/1.1 502"_qs)) << fEngine.GetLastEngineError().toStdString();
    EXPECT_TRUE(fEngine.GetLastEngineError().contains(u"Content-Type: text/html"_qs));
    EXPECT_FALSE(fEngine.GetLastEngineError().contains(kKey));
    fPaid.Answer("/v2/translate", 456, "{\"message\":\"Quota exceeded\"}");
    EXPECT_FALSE(fEngine.TranslateText(u"x"_qs, QString(), u"DE"_qs, QString(), out));
    // A refusal in JSON gives its own message as the error instead of the raw reply.
    EXPECT_EQ(fEngine.GetLastEngineError(), u"Quota exceeded"_qs);
}

TEST_F(DeeplEngine, GlossariesOnTheService)
{
    // After this check the engine already knows the glossaries on the service, so deleting an
    // unknown name needs no request.
    ASSERT_TRUE(fEngine.CheckConnection());
    fPaid.Clear();
    // Unknown: nothing to delete, no request.
    EXPECT_TRUE(fEngine.DeleteGlossary(u"none"_qs));
    EXPECT_TRUE(fPaid.Requests().empty());
    // Update: created first, the old copy deleted after.
    fPaid.Answer("/v2/glossaries", 201, "{\"glossary_id\":\"g-new\"}");
    fPaid.Answer("/v2/glossaries/g-1", 204, "");
    ASSERT_TRUE(fEngine.UpdateGlosaary(u"Legal"_qs, u"EN"_qs, u"DE"_qs, u"car=Auto\rx=a=b"_qs));
    const auto requests = fPaid.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "POST");
    using F = std::vector<std::pair<std::string, std::string>>;
    // Entries go out one to a line. Only the first equals sign becomes a tab, so "x=a=b" turns
    // into x with the value "a=b".
    EXPECT_EQ(Fields(requests[0].Body), (F{{"name", "Legal"},
                                           {"source_lang", "EN"},
                                           {"target_lang", "DE"},
                                           {"entries_format", "tsv"},
                                           {"entries", "car\tAuto\nx\ta=b"}}));
    EXPECT_EQ(requests[1].Method, "DELETE");
    // Only the first "Legal" is deleted; g-2 gets no request.
    EXPECT_EQ(requests[1].Path, "/v2/glossaries/g-1");
    QString out;
    ASSERT_TRUE(fEngine.TranslateText(u"x"_qs, QString(), u"DE"_qs, u"GlosarryName=Legal"_qs, out));
    // The glossary path no longer returns a list at this point, so the new identifier must come
    // from the reply to the creation.
    EXPECT_NE(fPaid.Last().Body.find("glossary_id=g-new"), std::string::npos) << fPaid.Last().Body;
}

// A settings load while a translation waits for the service: the setters and
// the error text answer at once, and the next request uses the new settings.
TEST_F(DeeplEngine, SettingsChangeWhileATranslationIsRunning)
{
    ASSERT_TRUE(fEngine.CheckConnection());
    fEngine.SetTiming({2000, 30000, 0, 10});
    // The hold has to be set before the thread starts, or the reply could arrive before the
    // settings change.
    fPaid.Hold("/v2/translate");
    std::atomic<bool> done{false};
    QString out;
    std::thread translation([&] {
        fEngine.TranslateText(u"Hello"_qs, QString(), u"DE"_qs, QString(), out);
        done = true;
    });
    // From here on the request is at the server with the old key, so the setters below run in the
    // middle of a translation.
    ASSERT_TRUE(fPaid.WaitForRequest("/v2/translate"));
    fEngine.SetAPIKey(u"another-key"_qs);
    fEngine.SetTiming({2000, 30000, 0, 10});
    fEngine.SetCAFile(QString());
    fEngine.SetUsageFormat(u"%d left"_qs);
    EXPECT_TRUE(fEngine.GetLastEngineError().isEmpty());
    EXPECT_TRUE(fEngine.IsConfigured());
    // The server is still holding the reply. Had a setter waited for the translation, it would
    // have returned only after the translation ended, with done already true.
    EXPECT_FALSE(done) << "the settings waited for the running translation";
    fPaid.Release();
    translation.join();
    // The worker writes to out, so it is read only after the join.
    EXPECT_EQ(out, u"Hallo Welt"_qs);
    // The held request carries the key it was started with; the new key first appears in the next
    // translation.
    EXPECT_EQ(fPaid.Last().Header("Authorization"), "DeepL-Auth-Key " + kKey.toStdString());
    ASSERT_TRUE(fEngine.TranslateText(u"Hello"_qs, QString(), u"DE"_qs, QString(), out));
    EXPECT_EQ(fPaid.Last().Header("Authorization"), "DeepL-Auth-Key another-key");
}

} // namespace
