// The AI macros in phrases typed into another application with the real
// program running: the phrase asks the text or the translation engine (a
// local web service in place of the providers) and the answer arrives in
// the target.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "ai/ai_mock_server.h"
#include "e2e_program_suite.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/text_encoding.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

const QString kKey = QStringLiteral("sk-e2e-0123456789abcdefghijklmnopqrstuvwxyzABCDEF");

class AIMacrosOnDisplay : public TProgramSuite<AIMacrosOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fServer = std::make_unique<TAIMockServer>();
        fServer->Answer("/v1/chat/completions", 200, ChatAnswer({"Hello from the engine"}));
        fServer->Answer("/v2/usage", 200, "{\"character_count\":0,\"character_limit\":500000}");
        fServer->Answer("/v2/languages", 200, "[{\"language\":\"DE\",\"name\":\"German\"}]");
        fServer->Answer("/v2/glossaries", 200, "{\"glossaries\":[]}");
        fServer->Answer("/v2/translate", 200, "{\"translations\":[{\"text\":\"Guten Morgen\"}]}");
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(fData->filePath(QStringLiteral("ai.qzp")),
                                             {{QStringLiteral("aig"), QStringLiteral("{#openai -input Say hello}!")},
                                              {QStringLiteral("atr"),
                                               QStringLiteral("{#translate -text Good morning -tolang DE}.")}},
                                             fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A user who entered a key for the engine and points it at the local service.
        fSession = std::make_unique<TProgramSession>(list, QString());
        ASSERT_TRUE(fSession->WriteSettings(
            QStringLiteral("<AI><OpenAIAPIKey>%1</OpenAIAPIKey><DeeplAPIKey>%1</DeeplAPIKey><OpenAIRoot>%2</OpenAIRoot></AI>\n"
                           "<Translation><DeeplRoot>%2</DeeplRoot><DeeplFreeRoot>%2</DeeplFreeRoot>"
                           "<DeeplWait>0</DeeplWait></Translation>")
                .arg(Base64EncodeStr(ScrambleStr(kKey, GetBuiltinKey())), fServer->Root()),
            list));
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        for (const QString &line : {QStringLiteral("Init plugin: Deepl"), QStringLiteral("Init plugin: OpenAI"),
                                    QStringLiteral("Main window ready")})
            ASSERT_TRUE(fSession->WaitLog(line)) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), false);
        ASSERT_NE(fTarget->Window(), 0u);
    }
    static void TearDownTestSuite()
    {
        TProgramSuite::TearDownTestSuite();
        fServer.reset();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    static inline std::unique_ptr<TAIMockServer> fServer;
};

} // namespace

TEST_F(AIMacrosOnDisplay, GeneratedTextArrivesInTheTarget)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("aig ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Hello from the engine! ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    const TRecordedRequest r = fServer->Last();
    EXPECT_EQ(r.Path, "/v1/chat/completions");
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + kKey.toStdString());
    EXPECT_NE(r.Body.find("\"content\":\"Say hello\""), std::string::npos) << r.Body;
    // The key reaches the service and nothing else; the program moved it
    // out of config.xml into a file only the user may read.
    EXPECT_FALSE(fSession->LogText().contains(kKey));
    QFile secrets(QFileInfo(fSession->ConfigPath()).absolutePath() + QStringLiteral("/secrets"));
    EXPECT_TRUE(secrets.exists());
    // Read and written by the owner, nothing for group and others.
    EXPECT_EQ(secrets.permissions() & 0x6077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(AIMacrosOnDisplay, TranslationArrivesInTheTarget)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("atr ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Guten Morgen. ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    const TRecordedRequest r = fServer->Last();
    EXPECT_EQ(r.Path, "/v2/translate");
    EXPECT_EQ(r.Header("Authorization"), "DeepL-Auth-Key " + kKey.toStdString());
    EXPECT_NE(r.Body.find("text=Good%20morning&target_lang=DE"), std::string::npos) << r.Body;
    EXPECT_TRUE(fSession->LogText().contains(QStringLiteral("Translating using Deepl")));
    EXPECT_FALSE(fSession->LogText().contains(kKey));
}
