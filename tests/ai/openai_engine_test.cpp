// The built-in OpenAI-style engine against a local service: the request
// bodies in their order, the endpoints, answers, errors, images and the
// translation messages.
#include "ai/ai_mock_server.h"
#include "ai/openai_engine.h"
#include "foundation/http_options.h"
#include "macros/qstring_print.h"
#include "support/test_ca.h"

#include <QFile>

#include <atomic>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;
using json = nlohmann::ordered_json;

namespace
{

// Shared by the fixture and the TLS test, and compared both with the header sent and with error
// texts.
const QString kKey = u"sk-test-key-0123456789"_qs;

// Each test starts with a new server and a new engine that already has its root and key, so a test
// sets just what it is about.
class OpenAIEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEngine.SetRoot(fServer.Root());
        fEngine.SetAPIKey(kKey);
        fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"ok"}));
        // The two endpoints answer with different texts, "ok" and "done", so the output alone
        // tells which one was used.
        fServer.Answer("/v1/completions", 200, "{\"choices\":[{\"text\":\"done\"}]}");
    }
    // The ordered JSON type keeps the keys and messages as they were sent, which matters where a
    // test compares a dump. Text that is not JSON makes parse throw and fails the test.
    json LastBody() const { return json::parse(fServer.Last().Body); }

    // Must stay before the engine: it is then destroyed last, after the engine that sends to it.
    TAIMockServer fServer;
    TOpenAIEngine fEngine;
};

TEST_F(OpenAIEngine, ChatRequestBodyInItsOrder)
{
    QString out;
    // The instruction is put before the text with a colon and a blank, giving "Translate to
    // French: Hello".
    ASSERT_TRUE(fEngine.GenerateText(u"Hello"_qs, u"Instruction=Translate to French"_qs, out))
        << fEngine.GetLastEngineError().toStdString();
    EXPECT_EQ(out, u"ok"_qs);
    const TRecordedRequest r = fServer.Last();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/v1/chat/completions");
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + kKey.toStdString());
    EXPECT_EQ(r.Header("User-Agent"), "MorvaneMediaOpenAIClient");
    // Compared as text to fix the key order. "top_p" and "frequency_penalty" go out with their
    // defaults although nobody set them, and whole numbers keep their decimal, as in 1.0.
    EXPECT_EQ(r.Body, "{\"model\":\"gpt-6.1-sol\",\"top_p\":1.0,\"frequency_penalty\":0.0,\"user\":\"Brevantix\","
                      "\"messages\":[{\"role\":\"user\",\"content\":\"Translate to French: Hello\"}]}");
}

TEST_F(OpenAIEngine, TheUserAgentSettingReachesTheNextRequest)
{
    QString out;
    // The other arguments are empty or 0 in both calls, so the agent is all that changes. The root
    // and key from SetUp stay in force, as the requests still arrive.
    fEngine.SetConnectionSettings({}, 0, {}, {}, u"Brevantix/18 (test)"_qs);
    ASSERT_TRUE(fEngine.GenerateText(u"Hello"_qs, {}, out));
    EXPECT_EQ(fServer.Last().Header("User-Agent"), "Brevantix/18 (test)");
    // An empty setting gives the engine's own agent back.
    fEngine.SetConnectionSettings({}, 0, {}, {}, {});
    ASSERT_TRUE(fEngine.GenerateText(u"Hello"_qs, {}, out));
    EXPECT_EQ(fServer.Last().Header("User-Agent"), "MorvaneMediaOpenAIClient");
}

TEST_F(OpenAIEngine, PromptsAndModels)
{
    struct Case {
        QString Text, Params;
        std::string Path, Model, Prompt;
    };
    // An instruction that already ends in a colon gets no second one, and without text it stands
    // alone, with no colon added. "GPT-4O" is found regardless of case but sent as written. A name
    // outside the table, "my-model", is sent unchanged to the completions endpoint.
    const Case cases[] = {
        {u"Hello"_qs, u"Instruction=Say:"_qs, "/v1/chat/completions", "gpt-6.1-sol", "Say: Hello"},
        {QString(), u"Instruction=Only this"_qs, "/v1/chat/completions", "gpt-6.1-sol", "Only this"},
        {u"x"_qs, u"Model=GPT-4O"_qs, "/v1/chat/completions", "GPT-4O", "x"},
        {u"0123456789"_qs, u"Model=my-model"_qs, "/v1/completions", "my-model", "0123456789"},
    };
    for (const Case &c : cases) {
        QString out;
        EXPECT_TRUE(fEngine.GenerateText(c.Text, c.Params, out)) << c.Params.toStdString();
        const TRecordedRequest r = fServer.Last();
        EXPECT_EQ(r.Path, c.Path);
        const json b = json::parse(r.Body);
        EXPECT_EQ(b["model"], c.Model);
        // The endpoints differ in shape: completions takes one "prompt" string, a chat takes a
        // list of messages.
        if (c.Path == "/v1/completions") {
            EXPECT_EQ(b["prompt"], c.Prompt);
            EXPECT_EQ(b["max_tokens"], 6); // ten characters, no length asked
            EXPECT_EQ(out, u"done"_qs);
        } else {
            EXPECT_EQ(b["messages"][0]["content"], c.Prompt);
        }
    }
}

TEST_F(OpenAIEngine, WhatAChatNeverSends)
{
    QString out;
    // A temperature and presence penalty are never sent; an "o" model gets no
    // top_p nor frequency penalty; 0.257 goes out as 0.25.
    ASSERT_TRUE(fEngine.GenerateText(u"x"_qs, u"Temperature=1.5\rPresence_Penalty=1\rFrequency_Penalty=0.257"_qs, out));
    json b = LastBody();
    EXPECT_FALSE(b.contains("temperature"));
    EXPECT_FALSE(b.contains("presence_penalty"));
    EXPECT_FALSE(b.contains("max_tokens") || b.contains("n") || b.contains("logprobs"));
    // The dump is compared as text, so the exact digits sent are checked and not just a nearby
    // value.
    EXPECT_EQ(b["frequency_penalty"].dump(), "0.25");
    // An action takes three steps: the start sets the parameters, the inputs add messages, and the
    // execution sends them all.
    fEngine.StartComplexAction(u"Model=gpt-4o\rTop_p=0.8"_qs);
    fEngine.AddInput(u"hi"_qs, QString());
    ASSERT_TRUE(fEngine.ExecComplexAction(out));
    // A float 0.8 widened to double would print as 0.800000011920929, so the short form shows that
    // the number is tidied before it is written.
    EXPECT_EQ(LastBody()["top_p"].dump(), "0.8");
    // Builds a body directly, without engine or server. The 0.5 is left out because the name
    // starts with "o", no "user" appears as none was set, and the accented letter is escaped,
    // which keeps the body plain ASCII.
    TChatCompletions c;
    c.Engine = u"o4-x"_qs;
    c.TopP = 0.5f;
    c.SetUserMessage(u"caf\u00e9"_qs);
    std::string body;
    c.CreateChat(body);
    EXPECT_EQ(body, "{\"model\":\"o4-x\",\"messages\":[{\"role\":\"user\",\"content\":\"caf\\u00e9\"}]}");
}

// The empty system input must add no message, and the two user inputs must stay two messages
// instead of being joined.
TEST_F(OpenAIEngine, ComplexActionMessagesInOrder)
{
    fEngine.StartComplexAction(u"Model=not-a-model"_qs);
    fEngine.AddSystemInput(u"You know me"_qs, QString());
    fEngine.AddSystemInput(QString(), QString());
    fEngine.AddInput(u"Fix"_qs, QString());
    fEngine.AddInput(u"teh"_qs, QString());
    QString out;
    ASSERT_TRUE(fEngine.ExecComplexAction(out));
    const json b = LastBody();
    // Here an unknown model falls back to the default, while GenerateText sends such a name to the
    // completions endpoint.
    EXPECT_EQ(b["model"], "gpt-6.1-sol");
    EXPECT_EQ(b["messages"].dump(), "[{\"role\":\"system\",\"content\":\"You know me\"},{\"role\":\"user\",\"content\":"
                                    "\"Fix\"},{\"role\":\"user\",\"content\":\"teh\"}]");
}

TEST_F(OpenAIEngine, AnswersAndFailures)
{
    // An empty Error means that the message is not compared; Ok, Out and Code are checked in each
    // case.
    struct Case {
        TCannedReply Reply;
        bool Ok;
        QString Out, Error;
        int Code;
    };
    // The two choices are joined without a separator, and the line feed in the first becomes line
    // feed plus carriage return: "a\nb" and "c" give "a\n\rbc". The tail "<ctrl99> " is cut from
    // the service's message, and a body in plain text serves as the message itself. The last two
    // cases fail with code 200, so success depends on getting text, not on the status.
    const Case cases[] = {
        {{200, ChatAnswer({"a\\nb", "c"})}, true, u"a\n\rbc"_qs, QString(), 200},
        {{401, "{\"error\":{\"message\":\"Incorrect API key<ctrl99> \"}}"}, false, QString(), u"Incorrect API key"_qs, 401},
        {{404, "no such thing", "text/plain"}, false, QString(), u"no such thing"_qs, 404},
        {{200, ChatAnswer({""})}, false, QString(), QString(), 200},
        {{200, "not json", "text/plain"}, false, QString(), QString(), 200},
    };
    for (const Case &c : cases) {
        fServer.Answer("/v1/chat/completions", {c.Reply});
        QString out;
        EXPECT_EQ(fEngine.GenerateText(u"x"_qs, QString(), out), c.Ok) << c.Reply.Body;
        EXPECT_EQ(out, c.Out);
        EXPECT_EQ(fEngine.GetLastEngineErrorCode(), c.Code);
        if (!c.Error.isEmpty())
            EXPECT_EQ(fEngine.GetLastEngineError(), c.Error);
    }
    // An empty prompt sends nothing.
    fServer.Clear();
    QString out;
    EXPECT_FALSE(fEngine.GenerateText(u"  "_qs, QString(), out));
    EXPECT_TRUE(fServer.Requests().empty());
}

TEST_F(OpenAIEngine, ImageSizesAndEdits)
{
    fServer.Answer("/v1/images/generations", 200, "{\"data\":[{\"b64_json\":\"QUJD\"}]}");
    struct Case {
        QString Params;
        std::string Size;
    };
    // One "Size" sets both sides. A width alone leaves the height at 1024, and a width of 0 takes
    // over the height, so 0 and 600 give "600x600".
    for (const Case &c : {Case{u"Size=512"_qs, "512x512"}, Case{u"SizeW=800"_qs, "800x1024"},
                          Case{u"SizeW=0\rSizeH=600"_qs, "600x600"}}) {
        QString img;
        EXPECT_TRUE(fEngine.GenerateImage(u"a cat"_qs, c.Params, img));
        // The base64 text is handed on as it came, without decoding.
        EXPECT_EQ(img, u"QUJD"_qs);
        EXPECT_EQ(LastBody()["size"], c.Size);
        EXPECT_EQ(LastBody()["model"], "dall-e-3");
    }
    fServer.Answer("/v1/images/edits", 200, "{\"data\":[{\"url\":\"u1\"},{\"url\":\"u2\"}]}");
    QString urls;
    // The image goes in as base64 but is uploaded as the decoded bytes, in a form part with a file
    // name.
    EXPECT_TRUE(fEngine.EditImage(u"add a hat"_qs, u"Size=256"_qs, QByteArray("PNG").toBase64(), urls));
    // All addresses in the answer are returned, joined by a carriage return, even though the
    // request asked for one image.
    EXPECT_EQ(urls, u"u1\ru2"_qs);
    const TRecordedRequest r = fServer.Last();
    EXPECT_EQ(r.Path, "/v1/images/edits");
    // Asserted so that the two lookups of this part below never dereference an end iterator.
    ASSERT_EQ(r.Files.count("image"), 1u);
    EXPECT_EQ(r.Files.find("image")->second.filename, "input.png");
    EXPECT_EQ(r.Files.find("image")->second.content, "PNG");
    EXPECT_EQ(r.Files.find("size")->second.content, "256x256");
    EXPECT_EQ(r.Files.find("prompt")->second.content, "add a hat");
    EXPECT_EQ(r.Files.find("n")->second.content, "1");
    // Unlike image generation, which names its model in the body, the edit sends none.
    EXPECT_EQ(r.Files.count("model"), 0u);
}

TEST_F(OpenAIEngine, VisionUsesTheDefaultModel)
{
    QString out;
    // The model asked for in the parameters is not used for images; the default replaces it.
    // "Detail=0" becomes "low", and the image text goes unchanged into a JPEG data address.
    ASSERT_TRUE(fEngine.GenerateTextFromImage(u"What is it?"_qs, u"Model=gpt-4\rDetail=0"_qs, u"SU1H"_qs, out));
    const json b = LastBody();
    EXPECT_EQ(b["model"], "gpt-6.1-sol");
    const json &parts = b["messages"][0]["content"];
    EXPECT_EQ(parts[1]["image_url"]["url"], "data:image/jpeg;base64,SU1H");
    EXPECT_EQ(parts[1]["image_url"]["detail"], "low");
}

TEST_F(OpenAIEngine, TranslationMessages)
{
    QString out;
    // A chat before leaves settings the translation does not take over.
    ASSERT_TRUE(fEngine.GenerateText(u"x"_qs, u"Stop=a;b\rTop_p=0.5"_qs, out));
    // "GlosarryDict" is the key as the engine reads it, so its spelling must stay. Its entries are
    // split at semicolons and listed one per carriage return: "a,b;c,d" becomes "a,b\rc,d".
    ASSERT_TRUE(fEngine.TranslateText(u"Hallo"_qs, u"DE"_qs, u"EN"_qs,
                                      u"IgnoreTags=ignore\rGlosarryDict=a,b;c,d"_qs, out));
    json b = LastBody();
    EXPECT_FALSE(b.contains("stop"));
    EXPECT_EQ(b["top_p"].dump(), "1.0");
    std::vector<std::string> texts;
    // Flattens the messages to "role: content" lines, so one comparison covers their number,
    // order, roles and wording. The wording must match to the letter, including its unusual
    // spellings.
    for (const json &m : b["messages"])
        texts.push_back(m["role"].get<std::string>() + ": " + m["content"].get<std::string>());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "system: You are a professional translator",
                         "system: When translating preserve xml tags, if any, at the according positions in the "
                         "translation and do not translate xml tags and attributes.",
                         "system: Do not translate text between the following tags: ignore",
                         "system: If a word is present in the following comma separated list, then take the "
                         "translation value from the list: a,b\rc,d",
                         "system: Output the resulting text without any explaination or other aditional information",
                         "user: Translate the following text from German to English: Hallo"}));
    struct Case {
        QString From, To;
        std::string User;
    };
    // With an unknown source such as "qq", or none, the sentence leaves the source out and says
    // "into". With both languages known it says "from English to Chinese".
    for (const Case &c : {Case{u"qq"_qs, u"FR"_qs, "Translate the following text into French: t"},
                          Case{QString(), u"ZH-HANT"_qs, "Translate the following text into Chinese (Traditional): t"},
                          Case{u"EN"_qs, u"ZH"_qs, "Translate the following text from English to Chinese: t"}}) {
        ASSERT_TRUE(fEngine.TranslateText(u"t"_qs, c.From, c.To, QString(), out));
        // The request is always the last message, so the system messages before it do not matter
        // here.
        EXPECT_EQ(LastBody()["messages"].back()["content"], c.User);
    }
    // The number of languages and the zero-based place of "ZH-HANT" are fixed here. Adding or
    // moving a language means changing these figures too.
    EXPECT_EQ(fEngine.SupportedLanguageIDs().split(u',').size(), 51);
    EXPECT_EQ(fEngine.SupportedLanguageIDs().split(u',').indexOf(u"ZH-HANT"_qs), 5);
}

TEST_F(OpenAIEngine, ModelSettingsAndConnection)
{
    // The first letter is compared with its case: "o4-x" offers just the model, while "O4" is
    // treated like the other names. The known-model check below ignores case but needs the whole
    // name, so "gpt-4o-2024" is not matched by its beginning.
    EXPECT_EQ(fEngine.SupportedSettings(u"o4-x"_qs), u"Model"_qs);
    EXPECT_EQ(fEngine.SupportedSettings(u"gpt-5"_qs), u"Accuracy,Variation,Model"_qs);
    EXPECT_EQ(fEngine.SupportedSettings(u"O4"_qs), u"Accuracy,Variation,Model"_qs);
    EXPECT_TRUE(TOpenAI::IsKnownModel(u"GPT-4O"_qs));
    EXPECT_FALSE(TOpenAI::IsKnownModel(u"gpt-4o-2024"_qs));
    fServer.Answer("/v1/models", 200, "{\"data\":[]}");
    // An empty model list still counts as a working connection.
    EXPECT_TRUE(fEngine.CheckConnection());
    EXPECT_EQ(fServer.Last().Method, "GET");
    EXPECT_EQ(fServer.Last().Path, "/v1/models");
    // Empty parts in the middle are kept and the one after a trailing separator is dropped. An
    // empty text gives an empty list, where QString::split would give one empty entry.
    EXPECT_EQ(SplitAtSeparator(u"a;;b;"_qs, u';'), (QStringList{u"a"_qs, QString(), u"b"_qs}));
    EXPECT_EQ(SplitAtSeparator(u"x"_qs, u';'), QStringList{u"x"_qs});
    EXPECT_TRUE(SplitAtSeparator(QString(), u';').isEmpty());
}

// The connection check learns the models the service offers beyond the
// table; they follow the table in the model choices, with readable names.
TEST_F(OpenAIEngine, ModelsTheServiceListsBeyondTheTable)
{
    // Taken before the first check, while the list holds nothing but the table, as the base for
    // the comparisons below.
    const QStringList table = fEngine.SupportedModelIDs().split(u',');
    ASSERT_EQ(table.size(), 24);
    // Of the nine entries three remain, in the service's order. "gpt-4o" and "GPT-4O" are both in
    // the table, the second "gpt-7-nova" is a duplicate, "a,b" would break the comma-separated
    // list, and the entry without an id and the one with a number as id are passed over.
    fServer.Answer("/v1/models", 200,
                   "{\"object\":\"list\",\"data\":[{\"id\":\"gpt-4o\"},{\"id\":\"gpt-7-nova\"},{\"id\":\"GPT-4O\"},"
                   "{\"id\":\"o9-mini\"},{\"id\":\"gpt-7-nova\"},{\"id\":\"a,b\"},{\"name\":\"x\"},{\"id\":7},"
                   "{\"id\":\"text-embed-gpt3\"}]}");
    ASSERT_TRUE(fEngine.CheckConnection());
    const QStringList extra{u"gpt-7-nova"_qs, u"o9-mini"_qs, u"text-embed-gpt3"_qs};
    EXPECT_EQ(fEngine.SupportedModelIDs().split(u','), table + extra);
    const QStringList names = fEngine.SupportedModelNames().split(u',');
    ASSERT_EQ(names.size(), 27);
    // Hyphens become blanks and "gpt" is written in capitals even inside "gpt3". Later words get a
    // capital, while a first word such as "o9" or "text" stays as it is.
    EXPECT_EQ(names.mid(24), (QStringList{u"GPT 7 Nova"_qs, u"o9 Mini"_qs, u"text Embed GPT3"_qs}));

    // A failed check keeps what the last one learnt; one that lists nothing new clears it.
    fServer.Answer("/v1/models", 500, "{\"error\":{\"message\":\"down\"}}");
    EXPECT_FALSE(fEngine.CheckConnection());
    EXPECT_EQ(fEngine.SupportedModelIDs().split(u',').size(), 27);
    fServer.Answer("/v1/models", 200, "{\"data\":[{\"id\":\"gpt-5\"}]}");
    ASSERT_TRUE(fEngine.CheckConnection());
    EXPECT_EQ(fEngine.SupportedModelIDs().split(u','), table);
    // The names must shrink together with the ids, as both lists describe the same models.
    EXPECT_EQ(fEngine.SupportedModelNames().split(u',').size(), 24);
}

TEST_F(OpenAIEngine, PlainHttpOnlyToThisComputer)
{
    // The .invalid domain is reserved and never resolves, so the test cannot reach a foreign host.
    fEngine.SetRoot(u"http://example.invalid"_qs);
    QString out;
    EXPECT_FALSE(fEngine.GenerateText(u"x"_qs, QString(), out));
    EXPECT_FALSE(fEngine.GetLastEngineError().isEmpty());
    EXPECT_FALSE(fEngine.GetLastEngineError().contains(kKey));
    EXPECT_TRUE(fServer.Requests().empty());
}

// A settings load while a text request waits for the service: the setters,
// the readiness and the last error answer at once; the running request keeps
// the settings it started with and the next one takes the new ones.
TEST_F(OpenAIEngine, SettingsChangeWhileARequestIsRunning)
{
    // Stands for the new root. Its own answer text shows which server handled the last request.
    TAIMockServer other;
    other.Answer("/v1/chat/completions", 200, ChatAnswer({"from the new root"}));
    fServer.Answer("/v1/chat/completions", 401, "{\"error\":{\"message\":\"expired\"}}");
    QString out;
    // This failure leaves "expired" and 401 behind, giving the checks during the running request a
    // known last error to find.
    ASSERT_FALSE(fEngine.GenerateText(u"first"_qs, QString(), out));
    fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"ok"}));
    // Removes the first request from the record but keeps the canned answers: the "ok" set just
    // before still arrives after the release.
    fServer.Clear();
    fServer.Hold("/v1/chat/completions");
    // Atomic because the thread writes it while this one reads it. The plain string out is read
    // only after the join.
    std::atomic<bool> done{false};
    std::thread request([&] {
        fEngine.GenerateText(u"Hello"_qs, QString(), out);
        done = true;
    });
    ASSERT_TRUE(fServer.WaitForRequest("/v1/chat/completions"));
    // From here the request is on its way with the old settings. The answer is released only after
    // these calls, so a setter that waited for the request would hold up the test.
    fEngine.SetAPIKey(u"sk-another"_qs);
    fEngine.SetRoot(other.Root());
    fEngine.SetCAFile(QString());
    fEngine.SetOrganization(u"org-7"_qs);
    EXPECT_TRUE(fEngine.IsConfigured());
    // Until the running request ends, the last error and code still belong to the one before it.
    EXPECT_EQ(fEngine.GetLastEngineError(), u"expired"_qs);
    EXPECT_EQ(fEngine.GetLastEngineErrorCode(), 401);
    EXPECT_FALSE(done) << "the settings waited for the running request";
    fServer.Release();
    request.join();
    EXPECT_EQ(out, u"ok"_qs);
    // The held request went out with the old key and without an organization, and its end replaces
    // the old error with an empty one and code 200.
    EXPECT_EQ(fServer.Last().Header("Authorization"), "Bearer " + kKey.toStdString());
    EXPECT_EQ(fServer.Last().Header("OpenAI-Organization"), "");
    EXPECT_TRUE(fEngine.GetLastEngineError().isEmpty());
    EXPECT_EQ(fEngine.GetLastEngineErrorCode(), 200);
    // The next request uses the new root, key and organization together.
    ASSERT_TRUE(fEngine.GenerateText(u"Hello"_qs, QString(), out));
    EXPECT_EQ(out, u"from the new root"_qs);
    EXPECT_EQ(other.Last().Header("Authorization"), "Bearer sk-another");
    EXPECT_EQ(other.Last().Header("OpenAI-Organization"), "org-7");
}

} // namespace

// Over TLS the service's certificate is verified against the configured
// authorities: trusted with the test authority, refused without it.
TEST(OpenAIEngineTls, CertificateIsVerified)
{
    TestCA ca;
    ASSERT_TRUE(ca.ok);
    // The server takes its certificate and key as C paths, so the Qt names are first encoded the
    // way the file system expects them.
    httplib::SSLServer tls(QFile::encodeName(ca.serverCert).constData(), QFile::encodeName(ca.serverKey).constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Post("/v1/chat/completions", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(ChatAnswer({"secure"}), "application/json");
    });
    // Binding to any free port before the thread starts makes the port known here and avoids
    // clashes with other programs.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    // Without this wait the first request could fail because nobody is listening yet, and the
    // expected refusal would then prove nothing about the certificate.
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TOpenAIEngine engine;
    engine.SetRoot(u"https://127.0.0.1:%1"_qs.arg(port));
    engine.SetAPIKey(kKey);
    QString out;
    // The system's authorities do not know the test authority.
    EXPECT_FALSE(engine.GenerateText(u"x"_qs, QString(), out));
    EXPECT_FALSE(engine.GetLastEngineError().isEmpty());
    // The same engine repeats the same request with just the authority file changed, so the
    // different result comes from the certificate check.
    engine.SetCAFile(ca.ca);
    EXPECT_TRUE(engine.GenerateText(u"x"_qs, QString(), out)) << engine.GetLastEngineError().toStdString();
    EXPECT_EQ(out, u"secure"_qs);
    // The stop must come first: it ends the listening loop, and the join would otherwise wait
    // forever.
    tls.stop();
    t.join();
}
