// routelume.so, loaded by the host, against a local stand-in of the gateway.
#include "plugin_folder.h"

#include "ai/ai_mock_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace bvx;
using namespace bvx::test;
using json = nlohmann::ordered_json;

namespace
{

// Loads the plug-in library into the host and drives it against a local server that answers in the
// gateway's place. SetUp prepares the model list and a chat answer, writes a settings file whose
// Root points at that server, then registers the library, looks up the engine and gives it a key.
// The tests judge both sides: the text or error returned, and the request the server recorded,
// read through LastBody. The ids, their order and the supported_parameters in this list decide
// what the model and parameter tests expect. The last test works without the fixture because it
// needs other settings files.
const char *kModels = R"({"data":[
  {"id":"openai/gpt-5","name":"GPT-5","description":"d","supported_parameters":["temperature","max_tokens"],
   "architecture":{"input_modalities":["text","image"],"output_modalities":["text"]}},
  {"id":"vendor/Model-X","name":"Model X","supported_parameters":["presence_penalty","TEMPERATURE","top_k"],
   "architecture":{"input_modalities":["text"],"output_modalities":["text","image"]}},
  {"id":"plain/one","name":"Plain"}]})";

class Routelume : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fServer.Answer("/api/v1/models", 200, kModels);
        fServer.Answer("/api/v1/chat/completions", 200, ChatAnswer({"Hello"}));
        fFolder.Write("routelume.json",
                      QStringLiteral(R"({"Root":"%1/api/v1"})").arg(fServer.Root()).toUtf8());
        ASSERT_TRUE(RegisterAIPlugin(fFolder.Add(QStringLiteral(BVX_ROUTELUME))))
            << fFolder.Log.join('\n').toStdString();
        fEngine = std::dynamic_pointer_cast<TExternalAIGenTextFromTextImageEngine>(
            EngineOf(GetTextEngine(QStringLiteral("Routelume"))));
        // A fatal failure in SetUp keeps the test body from running, so the tests use fEngine
        // without checking for null.
        ASSERT_TRUE(fEngine);
        fEngine->SetAPIKey("sk-or-test");
    }
    // Parses the latest request, whatever its path. A body that is not JSON throws and so fails
    // the test; ordered_json keeps the fields in the order sent, on which the comparison of dumped
    // messages relies.
    json LastBody() const { return json::parse(fServer.Last().Body); }

    // Members are destroyed in reverse order: the engine pointer is released first, then the
    // folder, and the server goes last.
    TAIMockServer fServer;
    TPluginFolder fFolder;
    std::shared_ptr<TExternalAIGenTextFromTextImageEngine> fEngine;
};

} // namespace

TEST_F(Routelume, DescribesItselfAsAGatewayTextEngine)
{
    EXPECT_EQ(fEngine->EngineType(), 8);
    EXPECT_TRUE(fEngine->NeedsAPIKey());
    EXPECT_TRUE(fEngine->IsConfigured());
    EXPECT_FALSE(fEngine->IsConfigurable());
    EXPECT_FALSE(fEngine->HasExtAuthentication());
    EXPECT_EQ(fEngine->EngineDescription(7), "Dieses Plugin basiert auf dem Anbieter Routelume.");
    EXPECT_EQ(fEngine->SupportedLanguageIDs().split(',').size(), 56);
    EXPECT_EQ(fEngine->SupportedLanguageNames().split(',').at(51), "Hebrew");
    EXPECT_TRUE(GetTranslateEngine("Routelume"));
}

TEST_F(Routelume, ParametersBecomeRequestFields)
{
    struct TCase {
        const char *Params;
        const char *Field;
        json Value; // null: the field is not sent
    };
    // Parameters are separated by \r. Length 50 gives 4000 but 200 gives 8192, not four times as
    // much, so the result has an upper limit, and 0 sends no field. An explicit MaxTokens or
    // Temperature wins over Length or Variation, even when it is 0. The Accuracy rows fit 0.04 per
    // unit starting from -2: 80 * 0.04 - 2 = 1.2.
    const TCase cases[] = {
        {"Length=50", "max_tokens", 4000},
        {"Length=200", "max_tokens", 8192},
        {"Length=0", "max_tokens", nullptr},
        {"MaxTokens=300\rLength=50", "max_tokens", 300},
        {"Variation=70", "temperature", 0.7},
        {"Temperature=0\rVariation=70", "temperature", 0.0},
        {"Accuracy=80", "presence_penalty", 1.2},
        {"Accuracy=0", "presence_penalty", -2.0},
        {"", "model", "openai/gpt-5"},
        {"Model=vendor/Model-X", "model", "vendor/Model-X"},
        // An id that differs only in case is no listed model.
        {"Model=Vendor/model-x", "model", "openai/gpt-5"},
        {"Model=unknown/model", "model", "openai/gpt-5"},
        {"", "stream", false},
    };
    for (const TCase &c : cases) {
        QString out;
        ASSERT_TRUE(fEngine->GenerateText("Hi", QString::fromUtf8(c.Params), out)) << c.Params;
        const json body = LastBody();
        // value() yields null for a missing field, which would look the same as a field sent as
        // null; contains() tells the two apart.
        if (c.Value.is_null())
            EXPECT_FALSE(body.contains(c.Field)) << c.Params << ": " << body.dump();
        else
            EXPECT_EQ(body.value(c.Field, json()), c.Value) << c.Params << ": " << body.dump();
    }
    // The headers and path are checked once, on the request of the last case.
    const TRecordedRequest r = fServer.Last();
    EXPECT_EQ(r.Header("Authorization"), "Bearer sk-or-test");
    EXPECT_EQ(r.Header("User-Agent"), "MorvaneMediaAIClient");
    EXPECT_EQ(r.Path, "/api/v1/chat/completions");
}

TEST_F(Routelume, ThePromptIsSentAsPureAscii)
{
    QString out;
    ASSERT_TRUE(fEngine->GenerateText(QString::fromUtf8("Tab\there\nnew \x01 \xC3\xBC \\ \""),
                                      "Instruction=Fix", out));
    const std::string raw = fServer.Last().Body;
    for (unsigned char c : raw)
        ASSERT_TRUE(c >= 0x20 && c < 0x80) << raw;
    EXPECT_NE(raw.find("\\u0009"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\\u000a"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\\u0001"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\\u00fc"), std::string::npos) << raw;
    // Parsing the body back proves that the escaping lost nothing, and shows the instruction put
    // before the prompt with a colon and a blank.
    const json body = json::parse(raw);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_EQ(body["messages"][0]["content"], "Fix: Tab\there\nnew \x01 \xC3\xBC \\ \"");
}

TEST_F(Routelume, AnswersAreJoinedAndUnfenced)
{
    struct TCase {
        const char *Why;
        // Written as they stand inside the JSON answer: \\n is a backslash and an n here, and
        // becomes a line break only when the answer is decoded.
        std::vector<std::string> Choices;
        QString Answer;
    };
    // A line break reaches the caller as \n\r, in that order. A closed block loses both fence
    // lines, the language name included, while the text around it stays; without a closing fence
    // the answer is left as it came.
    const TCase cases[] = {
        {"two choices", {"A", "B"}, "AB"},
        {"a line break", {"one\\ntwo"}, "one\n\rtwo"},
        {"a fenced block", {"```python\\nprint(1)\\n```"}, "print(1)"},
        {"text around a block", {"See:\\n```\\nx\\n```\\nDone"}, "See:\n\rx\n\rDone"},
        {"an unclosed fence", {"```python\\nprint(1)"}, "```python\n\rprint(1)"},
    };
    for (const TCase &c : cases) {
        fServer.Answer("/api/v1/chat/completions", 200, ChatAnswer(c.Choices));
        QString out;
        EXPECT_TRUE(fEngine->GenerateText("Hi", "", out)) << c.Why;
        EXPECT_EQ(out, c.Answer) << c.Why;
    }
}

TEST_F(Routelume, FailuresGiveTheirReasonAndNoAnswer)
{
    struct TCase {
        const char *Why;
        int Status;
        std::string Body;
        const char *Error;
    };
    // Status 200 is not enough for success: three of the rows have it and must fail because they
    // bring no choice. The reason is the message of the error object where there is one, otherwise
    // the body itself.
    const TCase cases[] = {
        {"server error", 500, R"({"error":{"message":"Upstream down"}})", "Upstream down"},
        {"invalid JSON", 200, "this is no JSON", "this is no JSON"},
        {"no answer with a marked message", 200, R"({"error":{"message":"Rate limited<ctrl99>"}})",
         "Rate limited"},
        {"no choices", 200, R"({"id":"x"})", R"({"id":"x"})"},
    };
    for (const TCase &c : cases) {
        fServer.Answer("/api/v1/chat/completions", c.Status, c.Body);
        // Filled beforehand, so that an answer cleared on failure can be told from one that was
        // never touched.
        QString out = "old";
        EXPECT_FALSE(fEngine->GenerateText("Hi", "", out)) << c.Why;
        EXPECT_EQ(out, "") << c.Why;
        EXPECT_TRUE(fEngine->GetLastEngineError().contains(c.Error))
            << c.Why << ": " << fEngine->GetLastEngineError().toStdString();
    }
    // The built-in engines are not touched and the engine still answers.
    fServer.Answer("/api/v1/chat/completions", 200, ChatAnswer({"Back"}));
    QString out;
    EXPECT_TRUE(fEngine->GenerateText("Hi", "", out));
    EXPECT_EQ(out, "Back");
    // A success also clears the error left by the failures before it.
    EXPECT_EQ(fEngine->GetLastEngineError(), "");
}

TEST_F(Routelume, ModelsCarryTheirSettings)
{
    QString out;
    ASSERT_TRUE(fEngine->GenerateText("Hi", "", out));
    EXPECT_EQ(fEngine->SupportedModelIDs(), "openai/gpt-5,vendor/Model-X,plain/one");
    EXPECT_EQ(fEngine->SupportedModelNames(), "GPT-5,Model X,Plain");
    // The settings follow from supported_parameters: max_tokens gives Length, temperature gives
    // Variation and presence_penalty gives Accuracy. Model is there even for a model without
    // parameters or an id that is not listed.
    EXPECT_EQ(fEngine->SupportedSettings("openai/gpt-5"), "Length,Model,Variation");
    // Case is ignored here both in the id and in the listed "TEMPERATURE", whereas the Model
    // parameter of a request must match an id exactly. top_k adds no setting.
    EXPECT_EQ(fEngine->SupportedSettings("VENDOR/model-x"), "Accuracy,Model,Variation");
    EXPECT_EQ(fEngine->SupportedSettings("plain/one"), "Model");
    EXPECT_EQ(fEngine->SupportedSettings("not/listed"), "Model");
}

TEST_F(Routelume, CreditsGiveTheUsageText)
{
    fServer.Answer("/api/v1/credits", 200, R"({"data":{"total_credits":10,"total_usage":2.5}})");
    // The balance is credits less usage, 10 - 2.5, with two decimals; 9 selects the English text
    // and 7 the German one.
    EXPECT_EQ(fEngine->EngineUsageStats(9), "Balance left: 7.50 ");
    EXPECT_EQ(fEngine->EngineUsageStats(7), "Verbliebener Balance: 7.50 ");
    EXPECT_TRUE(fEngine->CheckConnection());
    // The server answers with status 200, yet with nothing left there is no usage text and the
    // connection check fails.
    fServer.Answer("/api/v1/credits", 200, R"({"data":{"total_credits":0,"total_usage":0}})");
    EXPECT_EQ(fEngine->EngineUsageStats(9), "");
    EXPECT_FALSE(fEngine->CheckConnection());
    fServer.Answer("/api/v1/credits", 401, R"({"error":{"message":"No key"}})");
    EXPECT_FALSE(fEngine->CheckConnection());
    EXPECT_TRUE(fEngine->GetLastEngineError().contains("No key"));
}

TEST_F(Routelume, TranslationPromptsAModel)
{
    struct TCase {
        int Length;
        int MaxTokens;
    };
    // The three rows fit half the text length held between 500 and 2048: 300 gives 150, raised to
    // 500; 2000 gives 1000; 10000 gives 5000, cut to 2048.
    for (const TCase &c : {TCase{300, 500}, TCase{10000, 2048}, TCase{2000, 1000}}) {
        QString out;
        ASSERT_TRUE(fEngine->TranslateText(QString(c.Length, u'a'), "DE", "EN",
                                           "Model=vendor/Model-X", out));
        const json body = LastBody();
        EXPECT_EQ(body["max_tokens"], c.MaxTokens) << c.Length;
        // Temperature 0 and top_k 1 are sent although the caller's parameters name only a model.
        EXPECT_EQ(body["temperature"], 0.0);
        EXPECT_EQ(body["top_k"], 1.0);
        EXPECT_EQ(body["model"], "vendor/Model-X");
    }
    QString out;
    ASSERT_TRUE(
        fEngine->TranslateText("Hallo", "XX", "FR", "GlosarryDict=a=b;c=d\rIgnoreTags=code", out));
    const json m = LastBody()["messages"];
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0]["role"], "system");
    EXPECT_EQ(m[0]["content"], "You are a professional translator.");
    EXPECT_EQ(m[3]["content"], "Do not translate text between the following tags: code");
    // The pairs of the glossary, separated by semicolons in the parameter, stand on lines of their
    // own in the prompt, parted by \r.
    EXPECT_NE(m[4]["content"].get<std::string>().find("a=b\rc=d"), std::string::npos);
    EXPECT_EQ(m[5]["role"], "user");
    EXPECT_EQ(m[5]["content"], "Translate the following text into French: \"Hallo\"");
}

TEST_F(Routelume, AComplexActionKeepsItsMessagesPerThread)
{
    fEngine->StartComplexAction("Variation=50");
    fEngine->AddSystemInput("  Be brief.  ", "");
    fEngine->AddInput("First", "");
    // The other thread starts an action of its own while this one is still open. That must neither
    // reset this action nor add to its messages; the join places it for certain between "First"
    // and "Second".
    std::thread other([&] {
        fEngine->StartComplexAction("");
        fEngine->AddInput("Other thread", "");
    });
    other.join();
    fEngine->AddInput("Second", "");
    QString out;
    ASSERT_TRUE(fEngine->ExecComplexAction(out));
    const json body = LastBody();
    // The parameters given at the start take effect when the action is executed: 50 becomes 0.5.
    EXPECT_EQ(body["temperature"], 0.5);
    // Compares the whole list, so an extra message or a changed order fails too. The blanks around
    // the system text are trimmed.
    EXPECT_EQ(body["messages"].dump(),
              R"([{"role":"system","content":"Be brief."},{"role":"user","content":"First"},)"
              R"({"role":"user","content":"Second"}])");
}

TEST_F(Routelume, ACancelEndsTheRequestInProgress)
{
    fServer.Hold("/api/v1/chat/completions");
    QString out;
    // Starts as true, so that the false expected below can only come from the call.
    bool ok = true;
    std::thread gen([&] { ok = fEngine->GenerateText("Hi", "", out); });
    // Cancelling before the request has reached the server might find nothing to end.
    ASSERT_TRUE(fServer.WaitForRequest("/api/v1/chat/completions"));
    EXPECT_TRUE(fEngine->CancelExecTask());
    // ok and out are written by the other thread and may be read only after the join. The server
    // releases its answer later still, so the call must have returned without one.
    gen.join();
    fServer.Release();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(fEngine->GetLastEngineError().contains("cancelled"))
        << fEngine->GetLastEngineError().toStdString();
}

TEST(RoutelumeSettings, ASettingsFileThatDoesNotParseIsReportedAtInit)
{
    TPluginFolder folder;
    folder.Write("routelume.json", "{ not json");
    // Registration succeeds in spite of the broken settings; the error, with the file's name in
    // it, comes from Init.
    ASSERT_TRUE(RegisterAIPlugin(folder.Add(QStringLiteral(BVX_ROUTELUME))));
    const auto engine = EngineOf(GetTextEngine("Routelume"));
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->Init());
    EXPECT_TRUE(engine->GetLastEngineError().contains("routelume.json"))
        << engine->GetLastEngineError().toStdString();
    // Plain http to another computer is never sent.
    folder.Write("routelume.json", R"({"Root":"http://192.0.2.1/api/v1"})");
    // Registers the library anew after its settings file has changed, this time by its path,
    // because Add has already put it into the folder.
    UnregisterAIPlugins();
    ASSERT_TRUE(RegisterAIPlugin(folder.Path() + "/routelume.so"));
    const auto text = GetTextEngine("Routelume");
    QString out;
    EXPECT_FALSE(text->GenerateText("Hi", "", out));
    EXPECT_TRUE(EngineOf(text)->GetLastEngineError().contains("refused"))
        << EngineOf(text)->GetLastEngineError().toStdString();
}
