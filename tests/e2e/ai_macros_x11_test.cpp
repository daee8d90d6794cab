// The AI macros in phrases typed into another application with the real
// program running: the phrase asks the text or the translation engine (a
// local web service in place of the providers) and the answer arrives in
// the target; without a ready engine the program offers its settings.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "ai/ai_mock_server.h"
#include "e2e_program_suite.h"
#include "e2e_xdotool.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/text_encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The tests scramble this key for the settings, expect it in plain form in the Authorization
// headers, and search the log and the saved config for it. The prefix sk-e2e is also searched for
// on its own in the last test, so a change here needs one there.
const QString kKey = QStringLiteral("sk-e2e-0123456789abcdefghijklmnopqrstuvwxyzABCDEF");

// Its tests share one server, program and target window, set up once for the suite. What a test
// leaves in the log or the target is therefore still there for the next one, and SetUp clears the
// target only.
class AIMacrosOnDisplay : public TProgramSuite<AIMacrosOnDisplay>
{
protected:
    // The order matters: the server comes first because its address goes into the settings, and
    // the settings are written before the program starts and reads them.
    static void SetUpTestSuite()
    {
        fServer = std::make_unique<TAIMockServer>();
        fServer->Answer("/v1/chat/completions", 200, ChatAnswer({"Hello from the engine"}));
        fServer->Answer("/v2/usage", 200, "{\"character_count\":0,\"character_limit\":500000}");
        fServer->Answer("/v2/languages", 200, "[{\"language\":\"DE\",\"name\":\"German\"}]");
        fServer->Answer("/v2/glossaries", 200, "{\"glossaries\":[]}");
        // The reply is a fixed text whatever the request says, so its arrival alone does not show
        // that the macro's arguments were sent. The test reads the request body for that.
        fServer->Answer("/v2/translate", 200, "{\"translations\":[{\"text\":\"Guten Morgen\"}]}");
        // The phrase file lives in this folder, which is deleted with the object, so it has to
        // outlive the running program.
        fData = std::make_unique<QTemporaryDir>();
        // The "!" and "." behind the macros show that the rest of a phrase still follows the
        // engine's answer.
        const QString list =
            WritePhraseFile(fData->filePath(QStringLiteral("ai.qzp")),
                            {{QStringLiteral("aig"), QStringLiteral("{#openai -input Say hello}!")},
                             {QStringLiteral("atr"),
                              QStringLiteral("{#translate -text Good morning -tolang DE}.")}},
                            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A user who entered a key for the engine and points it at the local
        // service, billed to an organization of the account.
        fSession = std::make_unique<TProgramSession>(list, QString());
        // One scrambled key serves both engines: %1 fills both key fields and %2 the three roots.
        // With both DeepL roots on the local server, requests stay local whichever of the two the
        // program picks.
        ASSERT_TRUE(fSession->WriteSettings(
            QStringLiteral("<AI><OpenAIAPIKey>%1</OpenAIAPIKey><DeeplAPIKey>%1</"
                           "DeeplAPIKey><OpenAIRoot>%2</OpenAIRoot>"
                           "<OpenAIOrganization>org-e2e</OpenAIOrganization></AI>\n"
                           "<Translation><DeeplRoot>%2</DeeplRoot><DeeplFreeRoot>%2</DeeplFreeRoot>"
                           "<DeeplWait>0</DeeplWait></Translation>")
                .arg(Base64EncodeStr(ScrambleStr(kKey, GetBuiltinKey())), fServer->Root()),
            list));
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        // The window being ready is not enough: a phrase typed before its engine is set up could
        // miss it.
        for (const QString &line :
             {QStringLiteral("Init plugin: Deepl"), QStringLiteral("Init plugin: OpenAI"),
              QStringLiteral("Main window ready")})
            ASSERT_TRUE(fSession->WaitLog(line)) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), false);
        // Zero is X11's "no window", so the target did not come up.
        ASSERT_NE(fTarget->Window(), 0u);
    }
    static void TearDownTestSuite()
    {
        // The base class winds down first, while the server still exists. The server is static and
        // would otherwise live until the process ends.
        TProgramSuite::TearDownTestSuite();
        fServer.reset();
    }
    void SetUp() override
    {
        // An ASSERT inside a helper leaves only that helper; this wrapper ends SetUp too.
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    static inline std::unique_ptr<TAIMockServer> fServer;
};

} // namespace

// The blank typed after "aig" completes the abbreviation and stays behind the phrase: the answer,
// then "!", then " " make up the expected line.
TEST_F(AIMacrosOnDisplay, GeneratedTextArrivesInTheTarget)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("aig ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Hello from the engine! ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    // Read only after the answer has arrived, so the request that the macro sent is already
    // recorded.
    const TRecordedRequest r = fServer->Last();
    EXPECT_EQ(r.Path, "/v1/chat/completions");
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + kKey.toStdString());
    EXPECT_EQ(r.Header("OpenAI-Organization"), "org-e2e");
    // The search expects compact JSON, with no blank after the colon.
    EXPECT_NE(r.Body.find("\"content\":\"Say hello\""), std::string::npos) << r.Body;
    // The key reaches the service and nothing else; the program moved it
    // out of config.xml into a file only the user may read.
    EXPECT_FALSE(fSession->LogText().contains(kKey));
    QFile secrets(QFileInfo(fSession->ConfigPath()).absolutePath() + QStringLiteral("/secrets"));
    // In Qt's flags 0x6077 keeps the owner's read (0x4000) and write (0x2000) bits and all bits of
    // group (0x0070) and others (0x0007). Mode 0600 thus gives 0x6000. The User bits (0x0700),
    // which repeat the rights of the current user, are masked out.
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
    // The same server also answers for usage, languages and glossaries; the check holds while the
    // translation is the latest request.
    EXPECT_EQ(r.Path, "/v2/translate");
    EXPECT_EQ(r.Header("Authorization"), "DeepL-Auth-Key " + kKey.toStdString());
    // The body is form encoded with the blank as %20, not "+", and with the text directly before
    // the target language.
    EXPECT_NE(r.Body.find("text=Good%20morning&target_lang=DE"), std::string::npos) << r.Body;
    EXPECT_TRUE(fSession->LogText().contains(QStringLiteral("Translating using Deepl")));
    EXPECT_FALSE(fSession->LogText().contains(kKey));
}

namespace
{

// A new user: no key for any engine, so neither engine is ready.
class AIEnginesMissingOnDisplay : public TProgramSuite<AIEnginesMissingOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        // Each phrase ends in its own letter, so with empty macro results the target's line still
        // tells which phrase came out: x, y or z.
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("none.qzp")),
            {{QStringLiteral("anx"), QStringLiteral("{#openai -input Say hello}x")},
             {QStringLiteral("tnx"), QStringLiteral("{#translate -text Good morning -tolang DE}y")},
             {QStringLiteral("bnx"),
              QStringLiteral(
                  "{#translate -text Good morning -tolang DE}{#openai -input Say hello}z")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QString(), {QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    // The program's warning, shown after the phrase; its window id.
    QString WaitForQuestion()
    {
        QString window;
        // The result of the wait is not used: after 20 seconds without a match the id stays empty,
        // which the callers assert on.
        WaitFor(
            [&] {
                // The search prints one window id per line and the first is taken. The anchors
                // keep out titles that merely contain the word.
                window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Information$")})
                             .section(u'\n', 0, 0);
                return !window.isEmpty();
            },
            20000);
        return window;
    }
    // Answers the question shown in Window with Key (Return: yes, Escape: no)
    // and waits until that window is gone (the next question may follow).
    bool Answer(const QString &Window, const char *Key)
    {
        // Without a window argument xdotool sends the key to whatever has the focus, so the
        // question must have it first.
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), Window});
        Xdotool({QStringLiteral("key"), QLatin1String(Key)});
        // The next question has the same title, so waiting for the title to vanish could time out.
        // The id is compared with whole lines, so 123 is not found in 1234.
        return WaitFor(
            [&] {
                return !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), QStringLiteral("^Information$")})
                            .split(u'\n')
                            .contains(Window);
            },
            10000);
    }
    // Pictures are a by-product: without a screen, or when saving fails, the test goes on.
    static void ScreenShot(const char *Name)
    {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).toImage().save(
                qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                QLatin1String(Name) + QStringLiteral(".png"));
    }
    // Counts over the whole log of the shared program, so callers compare with a count taken
    // before. It matches text, not whole lines: "-1, 5" is not found in "-1, 16" but would be in
    // "-1, 50".
    int Count(const QString &Line) const { return int(fSession->LogText().count(Line)); }
};

} // namespace

TEST_F(AIEnginesMissingOnDisplay, TextMacroWithoutEngineOffersTheAISettingsAfterThePhrase)
{
    const int before = Count(QStringLiteral("OpenSettings: -1, 16"));
    ASSERT_TRUE(TypeSeen(QStringLiteral("anx ")));
    // The phrase comes out with an empty result, then the question.
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("x "))) << fTarget->Line().toStdString();
    const QString box = WaitForQuestion();
    ASSERT_FALSE(box.isEmpty()) << fSession->LogText().right(3000).toStdString();
    ScreenShot("brevantix_ai_engine_missing");
    ASSERT_TRUE(Answer(box, "Return"));
    EXPECT_TRUE(
        WaitFor([&] { return Count(QStringLiteral("OpenSettings: -1, 16")) == before + 1; }, 10000))
        << fSession->LogText().right(3000).toStdString();
    // Checked again after the answer: the Return went to the question and added nothing to the
    // target.
    EXPECT_EQ(fTarget->Line(), QStringLiteral("x "));
}

TEST_F(AIEnginesMissingOnDisplay, BothMacrosAskForTranslationFirstAndNoKeepsTheSettingsClosed)
{
    const int translation = Count(QStringLiteral("OpenSettings: -1, 5"));
    const int text = Count(QStringLiteral("OpenSettings: -1, 16"));
    ASSERT_TRUE(TypeSeen(QStringLiteral("bnx ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("z "))) << fTarget->Line().toStdString();
    // The translation settings are offered first: no leaves them closed.
    QString box = WaitForQuestion();
    ASSERT_FALSE(box.isEmpty()) << fSession->LogText().right(3000).toStdString();
    ASSERT_TRUE(Answer(box, "Escape"));
    // Then the AI text settings: yes opens them.
    box = WaitForQuestion();
    ASSERT_FALSE(box.isEmpty()) << fSession->LogText().right(3000).toStdString();
    ASSERT_TRUE(Answer(box, "Return"));
    EXPECT_TRUE(
        WaitFor([&] { return Count(QStringLiteral("OpenSettings: -1, 16")) == text + 1; }, 10000))
        << fSession->LogText().right(3000).toStdString();
    // Checked after the AI settings have opened, so a translation page opened by the refused first
    // question would have had time to show in the log.
    EXPECT_EQ(Count(QStringLiteral("OpenSettings: -1, 5")), translation);
    // The settings window that opened is closed as the user closes it.
    QString settings;
    ASSERT_TRUE(WaitFor(
        [&] {
            settings = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Settings")})
                           .section(u'\n', 0, 0);
            return !settings.isEmpty();
        },
        10000));
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), settings});
    Xdotool(
        {QStringLiteral("key"), QStringLiteral("--window"), settings, QStringLiteral("Escape")});
    // The window must be gone before the target gets the focus back for the next phrase.
    ASSERT_TRUE(WaitFor(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Settings")})
                .trimmed()
                .isEmpty();
        },
        10000));
    // A translation alone asks once more; yes opens the translation settings.
    ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
    ASSERT_TRUE(fTarget->Clear());
    ASSERT_TRUE(TypeSeen(QStringLiteral("tnx ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("y "))) << fTarget->Line().toStdString();
    box = WaitForQuestion();
    ASSERT_FALSE(box.isEmpty());
    ASSERT_TRUE(Answer(box, "Return"));
    EXPECT_TRUE(WaitFor(
        [&] { return Count(QStringLiteral("OpenSettings: -1, 5")) == translation + 1; }, 10000))
        << fSession->LogText().right(3000).toStdString();
}

namespace
{

// A key the user entered before keys left config.xml: the program's saves
// keep it out of the file, and the next start still hands it to the engine.
class AIKeysAfterASave : public TProgramSuite<AIKeysAfterASave>
{
protected:
    // Only the server and the phrase file are prepared here; the test starts the program itself,
    // twice.
    static void SetUpTestSuite()
    {
        fServer = std::make_unique<TAIMockServer>();
        fServer->Answer("/v1/chat/completions", 200, ChatAnswer({"Answered with the stored key"}));
        fData = std::make_unique<QTemporaryDir>();
        fList =
            WritePhraseFile(fData->filePath(QStringLiteral("keys.qzp")),
                            {{QStringLiteral("akk"), QStringLiteral("{#openai -input Say hello}")}},
                            fData->path() + u'/');
        ASSERT_FALSE(fList.isEmpty());
    }
    static void TearDownTestSuite()
    {
        TProgramSuite::TearDownTestSuite();
        fServer.reset();
    }
    // A file that cannot be opened reads as empty text, in which no key would be found either. The
    // test therefore first asserts that a known element is there.
    static QString ConfigText()
    {
        QFile f(fSession->ConfigPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static inline std::unique_ptr<TAIMockServer> fServer;
    static inline QString fList;
};

} // namespace

TEST_F(AIKeysAfterASave, ConfigHoldsNoKeyAfterASaveAndTheNextStartStillUsesIt)
{
    // Kept in a variable because the saved file is later searched for this form as well as for the
    // plain key.
    const QString scrambled = Base64EncodeStr(ScrambleStr(kKey, GetBuiltinKey()));
    fSession = std::make_unique<TProgramSession>(fList, QString());
    ASSERT_TRUE(fSession->WriteSettings(
        QStringLiteral("<AI><OpenAIAPIKey>%1</OpenAIAPIKey><OpenAIRoot>%2</OpenAIRoot></AI>")
            .arg(scrambled, fServer->Root()),
        fList));
    ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Main window ready")))
        << fSession->LogText().toStdString();
    // The end of the program saves the settings.
    fSession->Stop();
    // This line shows that the program went through its own closing and was not simply cut off
    // before saving.
    ASSERT_TRUE(fSession->LogText().contains(QStringLiteral("Closing...")))
        << fSession->LogText().toStdString();
    const QString saved = ConfigText();
    ASSERT_TRUE(saved.contains(QStringLiteral("<OpenAIRoot>"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(scrambled)) << saved.toStdString();
    EXPECT_FALSE(saved.contains(kKey));
    EXPECT_FALSE(saved.contains(QStringLiteral("sk-e2e")));

    // Started again on the saved settings (the old log out of the way).
    const QDir logs(fSession->Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    // Otherwise the wait below could be met by the "Main window ready" of the first run.
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        QFile::remove(logs.filePath(f));
    // No settings are written this time, so the key in the header below can only come from what
    // the program itself kept.
    ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Main window ready")))
        << fSession->LogText().toStdString();
    fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), false);
    ASSERT_NE(fTarget->Window(), 0u);
    ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
    ASSERT_TRUE(TypeSeen(QStringLiteral("akk ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Answered with the stored key ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    EXPECT_EQ(fServer->Last().Header("Authorization"), "Bearer " + kKey.toStdString());
    EXPECT_FALSE(fSession->LogText().contains(kKey));
}
