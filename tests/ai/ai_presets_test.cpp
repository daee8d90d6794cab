// Text presets in their string and parameter forms, the engine's older
// preset form, and what the generate helper sends to a text engine.
#include "ai/ai_presets.h"
#include "ai/openai_engine.h"
#include "macros/qstring_print.h"
#include "recording_engine.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Checks how text presets and OpenAI presets turn into strings and parameter lists and back, and
// which engine calls AIGenerateText makes for a preset. The helper tests pass in an engine that
// notes its calls as text in Calls, so a single comparison covers the order and the arguments of a
// whole run. The text settings, the list of registered engines and the visibility of built-in
// presets are shared by the whole program, so a test that changes them affects what later code
// sees.
TEST(AITextPresets, StringFormRoundTrip)
{
    AITextPreset p;
    p.Description = u"A|B"_qs;
    p.Instruction = u"x|y"_qs;
    // The pipe separates the fields. One in the description becomes a space for good, while one in
    // the instruction is written as ~pipe~ and comes back when read.
    EXPECT_EQ(p.ToString(), u"A B|x~pipe~y|0|80|80||0"_qs);
    AITextPreset q;
    q.FromString(p.ToString());
    EXPECT_EQ(q.Description, u"A B"_qs);
    EXPECT_EQ(q.Instruction, u"x|y"_qs);

    struct Case {
        QString Text;
        int Len, Accuracy, Variation;
        QString Description;
        bool Ignore;
    };
    // Below seven fields nothing is taken over, not even the description. From seven on, a field
    // that is no number falls back alone: "abc" gives accuracy 80 while 7 and 9 beside it are
    // kept. A flag of "x" reads as false.
    const Case cases[] = {
        {u"d|i|1|2|3|m"_qs, 0, 80, 80, QString(), false},      // six fields: all defaults
        {u"d|i|7|abc|9|m|1"_qs, 7, 80, 9, u"d"_qs, true},       // a field that is no number
        {u"d|i|x|x|x|m|x|extra"_qs, 0, 80, 80, u"d"_qs, false}, // fields after the seventh
    };
    for (const Case &c : cases) {
        AITextPreset r;
        r.FromString(c.Text);
        EXPECT_EQ(r.Len, c.Len) << c.Text.toStdString();
        EXPECT_EQ(r.Accuracy, c.Accuracy) << c.Text.toStdString();
        EXPECT_EQ(r.Variation, c.Variation) << c.Text.toStdString();
        EXPECT_EQ(r.Description, c.Description) << c.Text.toStdString();
        EXPECT_EQ(r.IgnoreCustomInstructions, c.Ignore) << c.Text.toStdString();
    }
}

TEST(AITextPresets, ParameterForm)
{
    AITextPreset p;
    // Empty texts are left out of the list, but the numbers are written even when they are 0.
    EXPECT_EQ(PresetToParamList(p), (TParamList{u"Length=0", u"Accuracy=80", u"Variation=80"}));
    p.Instruction = u"Fix"_qs;
    p.Model = u"m1"_qs;
    EXPECT_EQ(p.ToParamString(), u"Instruction=Fix\rLength=0\rAccuracy=80\rVariation=80\rModel=m1"_qs);
    // Reading caps the length at 100 but sets no lower bound: 250 becomes 100 and -5 stays -5.
    for (const auto &[text, len] : {std::pair{u"Length=250", 100}, std::pair{u"Length=-5", -5}}) {
        AITextPreset r;
        PresetFromParamList(CreateParamList(std::u16string_view(text)), r);
        EXPECT_EQ(r.Len, len);
    }
}

TEST(AITextPresets, BuiltInVisibility)
{
    // Hiding 4175 affects entry 5 alone, and an unknown number such as 9999 changes nothing.
    SetBuiltInPresetVisible(4175, false);
    SetBuiltInPresetVisible(9999, false);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(BuiltInAITextPresetVisible()[i], i != 5) << i;
    EXPECT_TRUE(BuiltInAITextPresets()[5].IgnoreCustomInstructions);
    // The visibility outlives this test, so the preset is shown again.
    SetBuiltInPresetVisible(4175, true);
}

class GenerateHelper : public ::testing::Test
{
protected:
    // An instruction left in the settings would turn the single call expected by other cases into
    // a complex action.
    void TearDown() override { AITextSettings() = TAITextSettings(); }
    std::shared_ptr<TRecordingEngine> fEngine = std::make_shared<TRecordingEngine>();
};

TEST_F(GenerateHelper, CustomInstructionsMakeAComplexAction)
{
    AITextSettings().AnswerInstruction = u"Briefly"_qs;
    AITextPreset p;
    p.Instruction = u"Fix"_qs;
    QString out;
    EXPECT_TRUE(AIGenerateText(fEngine, u"teh text"_qs, p, out));
    EXPECT_EQ(out, u"answer"_qs);
    // Both system inputs are made once either has text, so the unset one goes out empty. The
    // preset's instruction comes before the text.
    EXPECT_EQ(fEngine->Calls, (QStringList{u"Start(%1)"_qs.arg(p.ToParamString()), u"AddSystemInput()"_qs,
                                           u"AddSystemInput(Briefly)"_qs, u"AddInput(Fix)"_qs,
                                           u"AddInput(teh text)"_qs, u"Exec"_qs}));
}

// The instructions a worker was given are the ones sent, whatever the
// settings hold meanwhile; a preset that ignores them makes one plain call.
TEST_F(GenerateHelper, GivenInstructionsAndPresetsThatIgnoreThem)
{
    AITextSettings().AnswerInstruction = u"changed meanwhile"_qs;
    AITextPreset p;
    QString out;
    EXPECT_TRUE(AIGenerateText(fEngine, u"t"_qs, p, out, TAICustomInstructions{u"About me"_qs, QString()}));
    EXPECT_EQ(fEngine->Calls, (QStringList{u"Start(%1)"_qs.arg(p.ToParamString()), u"AddSystemInput(About me)"_qs,
                                           u"AddSystemInput()"_qs, u"AddInput(t)"_qs, u"Exec"_qs}));
    // Calls grows from run to run. The settings still hold an instruction here, so the single call
    // that follows is due to the preset's flag.
    fEngine->Calls.clear();
    p.IgnoreCustomInstructions = true;
    EXPECT_TRUE(AIGenerateText(fEngine, u"t"_qs, p, out));
    EXPECT_EQ(fEngine->Calls, QStringList{u"GenerateText(t|%1)"_qs.arg(p.ToParamString())});
}

TEST_F(GenerateHelper, WithoutInstructionsOneCall)
{
    AITextPreset p;
    QString out;
    EXPECT_TRUE(AIGenerateText(fEngine, u"t"_qs, p, out));
    EXPECT_EQ(fEngine->Calls, QStringList{u"GenerateText(t|Length=0\rAccuracy=80\rVariation=80)"_qs});
}

TEST_F(GenerateHelper, NoEngineLeavesTheOutput)
{
    // With no engine registered, none can stand in for the null one.
    RegisteredAIEngines().clear();
    QString out = u"kept"_qs;
    EXPECT_FALSE(AIGenerateText(nullptr, u"t"_qs, AITextPreset(), out));
    EXPECT_EQ(out, u"kept"_qs);
    fEngine->Ok = false;
    EXPECT_FALSE(AIGenerateText(fEngine, u"t"_qs, AITextPreset(), out));
    EXPECT_EQ(out, u"kept"_qs);
}

TEST(OpenAIPresets, ConversionsBothWays)
{
    AITextPreset t;
    t.Len = 0;
    OpenAIPreset o;
    o.AssignTextPreset(t);
    // Accuracy 80 becomes temperature 0.4, and variation 80 becomes presence penalty 1.2.
    EXPECT_EQ(o.MaxTokens, 0);
    EXPECT_NEAR(double(o.Temperature), 0.4, 1e-12);
    EXPECT_NEAR(double(o.Presence_Penalty), 1.2, 1e-12);

    struct Case {
        int MaxTokens;
        long double Temperature, Top_p;
        int Len, Accuracy, Variation;
    };
    // Twenty tokens make one step of length, rounded up and capped at 100: 21 gives 2, and 3000
    // would give 150 but gives 100. The way back does not mirror the way there: temperature moves
    // the variation (1 gives 95, 0.4 gives 98) and leaves accuracy at 50.
    for (const Case &c : {Case{100, 1, 1, 5, 50, 95}, Case{3000, 1, 1, 100, 50, 95}, Case{21, 1, 1, 2, 50, 95},
                          Case{100, 0.4L, 1, 5, 50, 98}, Case{0, 1, 1, 0, 50, 95}}) {
        OpenAIPreset p;
        p.MaxTokens = c.MaxTokens;
        p.Temperature = c.Temperature;
        p.Top_p = c.Top_p;
        const AITextPreset r = p.AITextPreset();
        EXPECT_EQ(r.Len, c.Len) << c.MaxTokens;
        EXPECT_EQ(r.Accuracy, c.Accuracy) << c.MaxTokens;
        EXPECT_EQ(r.Variation, c.Variation) << c.MaxTokens;
    }
}

TEST(OpenAIPresets, StringForm)
{
    OpenAIPreset p;
    p.Temperature = 0.125L;
    // The temperature is stored in whole hundredths, and 12.5 is written as 12.
    EXPECT_EQ(p.ToString().split(u'|')[3], u"12"_qs);
    struct Case {
        QString Text;
        int MaxTokens;
        double Temperature;
        double Presence;
    };
    // Six fields leave the defaults. With seven, a token count that is no number gives 24 rather
    // than the default 100, and a bad temperature gives 0.01 rather than 1. The eighth field is
    // optional and holds the presence penalty in hundredths, so 120 reads as 1.2.
    for (const Case &c : {Case{u"d|i|5|6|7|s"_qs, 100, 1, 0}, Case{u"d|i|x|50|100|s|m"_qs, 24, 0.5, 0},
                          Case{u"d|i|5|y|100|s|m|120"_qs, 5, 0.01, 1.2}}) {
        OpenAIPreset r;
        r.FromString(c.Text);
        EXPECT_EQ(r.MaxTokens, c.MaxTokens) << c.Text.toStdString();
        EXPECT_NEAR(double(r.Temperature), c.Temperature, 1e-12) << c.Text.toStdString();
        EXPECT_NEAR(double(r.Presence_Penalty), c.Presence, 1e-12) << c.Text.toStdString();
    }
}

} // namespace
