// The AI macro frames: the translate frame's languages and glossaries from a
// scripted translation engine (registered as the real ones are) filled in
// from a pool thread, and the openai frame's prompt and preset, texts into
// controls and back.
#include "macrodialogs/ai_frames.h"

#include "ai/ai_translation.h"
#include "ai/recording_engine.h"
#include "macrodialogs/macro_edit_frame.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class TLanguagesEngine : public test::TRecordingEngine
{
public:
    std::atomic<int> DelayMs{0};
    std::atomic<bool> Connects{true};
    QString SupportedLanguageIDs() override { return QStringLiteral("de,en,fr"); }
    QString SupportedLanguageNames() override { return QStringLiteral("German,English,French"); }
    bool CheckConnection() override
    {
        if (DelayMs)
            QThread::msleep(DelayMs);
        return Connects;
    }
};

struct TranslateFrameSetUp {
    std::vector<std::shared_ptr<TAIEngine>> Saved = RegisteredAIEngines();
    std::shared_ptr<TLanguagesEngine> Engine = std::make_shared<TLanguagesEngine>();
    TranslateFrameSetUp()
    {
        RegisteredAIEngines() = {Engine};
        TranslationSettings().GlossaryList.clear();
        TranslationSettings().DefTranslationEngine.clear();
        AddGlossary(QStringLiteral("Legal"), QStringLiteral("de"), QStringLiteral("en"));
        AddGlossary(QStringLiteral("Medical"), QStringLiteral("de"), QStringLiteral("en"));
    }
    ~TranslateFrameSetUp()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        RegisteredAIEngines() = Saved;
        TranslationSettings().GlossaryList.clear();
    }
};

bool SetAndFill(TMacroDlgTranslate &F, const QString &Params)
{
    QSignalSpy filled(&F, &TMacroDlgTranslate::LanguagesFilled);
    F.SetParameters(Params);
    return filled.wait(5000);
}

} // namespace

// Texts into the controls once the languages are there, and back.
TEST(TranslateFrame, ParametersRoundTripThroughTheEnginesLanguages)
{
    struct Case {
        const char *Text;
        const char *To, *From, *Glossary;
        const char *Back; // nullptr: the text itself
    };
    const Case cases[] = {
        {"-text Hallo -tolang en -glossary Legal", "English", "Detect language automatically", "Legal", nullptr},
        {"-text Hallo {{name}} -tolang FR -fromlang DE", "French", "German", "", "-text Hallo {{name}} -tolang fr -fromlang de"},
        // A glossary that does not exist selects nothing and is not written.
        {"-text a -tolang en -glossary Gone", "English", "Detect language automatically", "",
         "-text a -tolang en"},
        // A code the engine does not list selects nothing.
        {"-text a -tolang xx", "", "Detect language automatically", "", "-text a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TranslateFrameSetUp s;
        TMacroDlgTranslate f;
        ASSERT_TRUE(SetAndFill(f, QString::fromUtf8(c.Text)));
        EXPECT_EQ(f.ToEdit->count(), 3);
        EXPECT_EQ(f.FromEdit->count(), 4);
        EXPECT_EQ(f.ToEdit->currentText(), QString::fromUtf8(c.To));
        EXPECT_EQ(f.FromEdit->currentText(), QString::fromUtf8(c.From));
        EXPECT_EQ(f.GlosCombo->currentText(), QString::fromUtf8(c.Glossary));
        EXPECT_EQ(f.GlosCombo->isEnabled(), f.ToEdit->currentIndex() >= 0);
        EXPECT_EQ(f.GlosLbl->isEnabled(), f.GlosCombo->isEnabled());
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

// The user's picks: the source back to automatic writes no source; a
// target chosen enables the glossaries.
TEST(TranslateFrame, PicksAreWritten)
{
    TranslateFrameSetUp s;
    TMacroDlgTranslate f;
    ASSERT_TRUE(SetAndFill(f, QStringLiteral("-text x -fromlang de")));
    EXPECT_FALSE(f.GlosCombo->isEnabled());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text x -fromlang de"));
    f.FromEdit->setCurrentIndex(0);
    f.ToEdit->setCurrentIndex(1);
    EXPECT_TRUE(f.GlosCombo->isEnabled());
    f.GlosCombo->setCurrentIndex(1);
    f.show();
    f.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/translate_frame.png"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-text x -tolang en -glossary Medical"));
}

// Confirmed before the languages arrive, or without an engine that answers:
// the macro keeps its languages and glossary; an answer arriving after the
// confirmation or after the frame went changes nothing.
TEST(TranslateFrame, WithoutTheLanguagesTheMacroKeepsItsOptions)
{
    const QString text = QStringLiteral("-text Hallo -tolang en -fromlang de -glossary Legal");
    {
        TranslateFrameSetUp s;
        s.Engine->DelayMs = 200;
        TMacroDlgTranslate f;
        QSignalSpy filled(&f, &TMacroDlgTranslate::LanguagesFilled);
        f.SetParameters(text);
        EXPECT_EQ(f.FromEdit->count(), 1);
        EXPECT_EQ(f.GetParameters(), text);
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        EXPECT_EQ(filled.count(), 0);
        EXPECT_EQ(f.ToEdit->count(), 0);
    }
    {
        TranslateFrameSetUp s;
        s.Engine->DelayMs = 200;
        auto f = std::make_unique<TMacroDlgTranslate>();
        f->SetParameters(text);
        f.reset();
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
    }
    {
        TranslateFrameSetUp s;
        s.Engine->Connects = false;
        TMacroDlgTranslate f;
        f.SetParameters(text);
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        EXPECT_EQ(f.FromEdit->count(), 1);
        EXPECT_EQ(f.GetParameters(), text);
    }
    {
        TranslateFrameSetUp s;
        TranslationSettings().DefTranslationEngine = QStringLiteral("Nobody");
        TMacroDlgTranslate f;
        f.SetParameters(QStringLiteral("-text only"));
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        EXPECT_EQ(f.GetParameters(), QStringLiteral("-text only"));
    }
}

// The openai frame: the prompt, an older macro's instruction folded into
// it, and the outer embed mode in which the editor holds the instruction.
TEST(OpenAIFrame, PromptAndPresetIntoControlsAndBack)
{
    AITextPreset p;
    p.SetDefaults();
    p.Len = 200;
    p.Model = QStringLiteral("gpt-x");
    const QString presetText = p.ToString();
    struct Case {
        QString Instruction, Input, Prompt;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Write a poem"), QStringLiteral("Write a poem")},
        {QStringLiteral("Summarise:"), QStringLiteral("the text"), QStringLiteral("Summarise: the text")},
        {QStringLiteral("Shorten"), QStringLiteral("this"), QStringLiteral("Shorten: this")},
        {QStringLiteral("Shorten"), QString(), QStringLiteral("Shorten")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Prompt.toStdString());
        AITextPreset q = p;
        q.Instruction = c.Instruction;
        QString params = QStringLiteral("-preset ") + q.ToString();
        if (!c.Input.isEmpty())
            params = QStringLiteral("-input ") + c.Input + u' ' + params;
        TMacroDlgOpenAI f;
        f.SetParameters(params);
        EXPECT_EQ(f.MacroEditor->Text(), c.Prompt);
        EXPECT_EQ(f.Preset.Len, 200);
        EXPECT_EQ(f.Preset.Model, QStringLiteral("gpt-x"));
        // Written back, the whole prompt is the input and the instruction is empty.
        EXPECT_EQ(f.GetParameters(), QStringLiteral("-input ") + c.Prompt + QStringLiteral(" -preset ") + presetText);
    }
    TMacroDlgOpenAI empty;
    empty.SetParameters(QString());
    AITextPreset d;
    d.SetDefaults();
    EXPECT_EQ(empty.GetParameters(), QStringLiteral("-preset ") + d.ToString());

    TMacroDlgOpenAI embed;
    embed.SetOuterEmbedMode(true);
    embed.SetParameters(QStringLiteral("-input %[%value%]% -preset ") + presetText);
    EXPECT_TRUE(embed.MacroEditor->Text().isEmpty());
    EXPECT_TRUE(embed.TipLbl->isHidden());
    EXPECT_EQ(embed.GetMacroFormBorderStyle(), TFormBorderStyle::bsDialog);
    embed.MacroEditor->SetText(QStringLiteral("Make it formal"));
    AITextPreset withInst = p;
    withInst.Instruction = QStringLiteral("Make it formal");
    EXPECT_EQ(embed.GetParameters(), QStringLiteral("-input %[%value%]% -preset ") + withInst.ToString());
}
