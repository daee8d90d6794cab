// The parameter text between callers and engines, the language names, and
// how the registry finds an engine for the work asked of it.
#include "ai/ai_engine.h"
#include "macros/qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Makes a string of a literal, so that EXPECT_EQ compares the characters; two plain pointers would
// be compared by address.
std::u16string U(const char16_t *S) { return S; }

TEST(ParamsText, WritesAndReadsBackItems)
{
    struct Case {
        TParamList Items;
        std::u16string Text;
    };
    // An item is quoted when it holds the separator \r or a quote, and quotes inside are doubled.
    // A single empty item needs its quotes, because empty text already stands for no items. In
    // "A=1\r" the separator alone shows that an empty item follows.
    const Case cases[] = {
        {{u"Instruction=Line one\rLine two", u"Length=50"}, u"\"Instruction=Line one\rLine two\"\rLength=50"},
        {{u""}, u"\"\""},
        {{}, u""},
        {{u"Stop=say \"hi\"", u"Model=m"}, u"\"Stop=say \"\"hi\"\"\"\rModel=m"},
        {{u"A=1", u""}, u"A=1\r"},
    };
    // Each case is checked in both directions, so writing and reading must agree on the quoting.
    for (const Case &c : cases) {
        EXPECT_EQ(ParamsText(c.Items), c.Text);
        EXPECT_EQ(CreateParamList(c.Text), c.Items);
    }
    // An unbalanced quote is read to the end.
    EXPECT_EQ(CreateParamList(u"\"A=open\rB=2"), TParamList{u"A=open\rB=2"});
}

TEST(ParamsText, TypedReadersFallBackToTheirDefaults)
{
    const TParamList l = CreateParamList(
        u"b1=1\rbm=-1\rb0=0\rb2=2\rbw=yes\rint=-42\rbad=4x\rf=0.25\rempty=\rfx=1,5");
    struct BoolCase {
        const char16_t *Name;
        bool Default;
        bool Expected;
    };
    // 1 and -1 are true and 0 is false, whatever the default. Any other value gives the default,
    // which is why b2 appears with both: 2 is neither true nor false. "BM" finds bm, as names
    // ignore letter case.
    for (const BoolCase &c : {BoolCase{u"b1", false, true}, BoolCase{u"BM", false, true}, BoolCase{u"b0", true, false},
                              BoolCase{u"b2", true, true}, BoolCase{u"b2", false, false},
                              BoolCase{u"bw", true, true}, BoolCase{u"missing", false, false}})
        EXPECT_EQ(GetParamBool(l, c.Name, c.Default), c.Expected) << std::string(c.Name, c.Name + 2);
    EXPECT_EQ(GetParamInt(l, u"INT", 0), -42);
    // A number followed by other characters is no number: "4x" gives the default 7, not 4.
    EXPECT_EQ(GetParamInt(l, u"bad", 7), 7);
    EXPECT_DOUBLE_EQ(GetParamFloat(l, u"f", 1), 0.25);
    EXPECT_DOUBLE_EQ(GetParamFloat(l, u"fx", 1), 1);
    // An item with an empty value counts as present and hides the default; only a missing name
    // brings the default out.
    EXPECT_EQ(GetParamStr(l, u"empty", u"default"), U(u""));
    EXPECT_EQ(GetParamStr(l, u"none", u"default"), U(u"default"));
}

TEST(ParamsText, SetParamReplacesAndRemoves)
{
    TParamList l;
    SetParam(l, u"Model", u"a");
    // The name matches in spite of its letter case, so the item is replaced, not added, and takes
    // the new spelling: one "model=b" remains.
    SetParam(l, u"model", u"b");
    SetParam(l, u"Length", u"5");
    EXPECT_EQ(l, (TParamList{u"model=b", u"Length=5"}));
    // An empty value removes the item instead of storing "Model=".
    SetParam(l, u"MODEL", u"");
    EXPECT_EQ(l, TParamList{u"Length=5"});
}

TEST(LanguageNames, CodesAndTheirFirstEnglishName)
{
    // Where a language has several English names one of them is fixed, so ky gives Kirghiz and not
    // Kyrgyz. Letter case is ignored, as DE shows. A code with a region is not cut down to its
    // language: pt-BR gives an empty name, like an unknown or empty code.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"DE", u"German"},         {u"el", u"Greek"},      {u"cu", u"Church Slavonic"},
        {u"ky", u"Kirghiz"},        {u"gd", u"Gaelic"},     {u"fy", u"Western Frisian"},
        {u"km", u"Central Khmer"},  {u"nb", u"Norwegian Bokm\u00e5l"}, {u"ii", u"Sichuan Yi"},
        {u"pt-BR", u""},            {u"", u""},             {u"xx", u""},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(LanguageNameFromCode(std::u16string_view(code)), U(name));
}

// Engines with the interfaces of the kinds that exist.
class TFakeEngine : public TAIEngine
{
public:
    // Name and Type come back from EngineProviderName and EngineType; the other methods give fixed
    // answers, so no test needs a connection.
    TFakeEngine(QString Name, TAIEngineType Type) : fName(std::move(Name)), fType(Type) {}
    bool CheckConnection() override { return true; }
    QString EngineProviderHelpURL() override { return {}; }
    QString EngineProviderWebURL() override { return {}; }
    QString EngineProviderName() override { return fName; }
    TAIEngineType EngineType() override { return fType; }
    QString EngineUsageStats(int) override { return {}; }
    QString GetLastEngineError() override { return {}; }

private:
    QString fName;
    TAIEngineType fType;
};

// Has the translation interface and no other, so lookups for text or model selection must pass it
// over.
class TTranslateOnly : public TFakeEngine, public IAIEngineTranslate
{
public:
    using TFakeEngine::TFakeEngine;
    QString SupportedLanguageIDs() override { return {}; }
    QString SupportedLanguageNames() override { return {}; }
    bool SupportsGlossaries() override { return false; }
    bool SupportsIgnoredWords() override { return false; }
    bool SupportsTranslationModelSelection() override { return false; }
    bool TranslateText(const QString &, const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
    bool UpdateGlosaary(const QString &, const QString &, const QString &, const QString &) override { return false; }
};

// Offers models for text but cannot translate. It shows that a model selection is found only
// together with the interface asked for.
class TTextWithModels : public TFakeEngine, public IAIEngineText, public IAIModelSelection
{
public:
    using TFakeEngine::TFakeEngine;
    bool SupportsCustomInstructions() override { return false; }
    bool GenerateText(const QString &, const QString &, QString &) override { return false; }
    void StartComplexAction(const QString &) override {}
    bool ExecComplexAction(QString &) override { return false; }
    void AddInput(const QString &, const QString &) override {}
    void AddSystemInput(const QString &, const QString &) override {}
    QString SupportedModelIDs() override { return {}; }
    QString SupportedModelNames() override { return {}; }
    QString SupportedSettings(const QString &) override { return {}; }
};

// Adds translation to the text engine, so one object must be found through all three interfaces.
class TFullText : public TTextWithModels, public IAIEngineTranslate
{
public:
    using TTextWithModels::TTextWithModels;
    QString SupportedLanguageIDs() override { return {}; }
    QString SupportedLanguageNames() override { return {}; }
    bool SupportsGlossaries() override { return false; }
    bool SupportsIgnoredWords() override { return false; }
    bool SupportsTranslationModelSelection() override { return false; }
    bool TranslateText(const QString &, const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
    bool UpdateGlosaary(const QString &, const QString &, const QString &, const QString &) override { return false; }
};

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry outlives a single test, so it is emptied before and after each one. The
        // order of registration matters: an empty name picks the first engine that has the
        // interface.
        RegisteredAIEngines().clear();
        ASSERT_TRUE(RegisterAIEngine(fDeepl));
        ASSERT_TRUE(RegisterAIEngine(fOpenAI));
        ASSERT_TRUE(RegisterAIEngine(fX));
        ASSERT_TRUE(RegisterAIEngine(fType2));
    }
    void TearDown() override { RegisteredAIEngines().clear(); }
    // With several base classes an interface pointer can hold another address than its engine, so
    // it is turned back into the engine before the comparison. The raw pointer stays valid because
    // the fixture holds the engines.
    template <class I> static TAIEngine *Of(const std::shared_ptr<I> &Interface) { return EngineOf(Interface).get(); }

    std::shared_ptr<TAIEngine> fDeepl = std::make_shared<TTranslateOnly>(u"Deepl"_qs, 1);
    std::shared_ptr<TAIEngine> fOpenAI = std::make_shared<TFullText>(u"OpenAI"_qs, 0);
    std::shared_ptr<TAIEngine> fX = std::make_shared<TTranslateOnly>(u"X"_qs, 1);
    std::shared_ptr<TAIEngine> fType2 = std::make_shared<TTextWithModels>(u"T2"_qs, 2);
};

TEST_F(Registry, LookupsByInterfaceAndName)
{
    // Deepl and X both translate, as does OpenAI; Deepl was registered first and is chosen.
    EXPECT_EQ(Of(GetTranslateEngine(QString())), fDeepl.get());
    EXPECT_EQ(Of(GetTranslateEngine(u"X"_qs)), fX.get());
    EXPECT_EQ(Of(GetTranslateEngine(u"OpenAI"_qs)), fOpenAI.get());
    // A name no engine with the interface has: no engine, not another one.
    EXPECT_EQ(GetTranslateEngine(u"openai"_qs), nullptr);
    EXPECT_EQ(GetTextEngine(u"Deepl"_qs), nullptr);
    // Deepl comes first in the registry but has no text interface, so the search goes on to
    // OpenAI.
    EXPECT_EQ(Of(GetTextEngine(QString())), fOpenAI.get());
    EXPECT_EQ(Of(GetTextEngine(u"T2"_qs)), fType2.get());
    // Both conditions must hold in one engine: OpenAI translates and has models, while T2 below
    // has models but no translation.
    EXPECT_EQ(Of(GetModelSelection(IID_IAIEngineTranslate, u"OpenAI"_qs)), fOpenAI.get());
    EXPECT_EQ(GetModelSelection(IID_IAIEngineTranslate, u"T2"_qs), nullptr);
    EXPECT_EQ(Of(GetModelSelection(IID_IAIEngineText, u"T2"_qs)), fType2.get());
    EXPECT_FALSE(fOpenAI->Supports(IID_IAIEngineCUA));
    EXPECT_TRUE(fOpenAI->Supports(IID_IAIModelSelection));
    EXPECT_FALSE(fDeepl->Supports(IID_IAIEngineText));
    // An empty name does not fall back to an engine without the interface.
    EXPECT_EQ(GetModelSelection(IID_IAIEngineCUA, QString()), nullptr);
}

TEST_F(Registry, NothingRegisteredForNone)
{
    EXPECT_FALSE(RegisterAIEngine(nullptr));
    // The four are those of SetUp; the refused null left no entry behind.
    EXPECT_EQ(RegisteredAIEngines().size(), 4u);
}

TEST(AIEngineBase, DefaultsOfAnEngine)
{
    // Used without the registry, so only what the engine base class itself answers is tested.
    TTranslateOnly e(u"E"_qs, 1);
    // Setting a key is all it takes to go from not configured to configured.
    EXPECT_FALSE(e.IsConfigured());
    e.SetAPIKey(u"k"_qs);
    EXPECT_TRUE(e.IsConfigured());
    EXPECT_TRUE(e.NeedsAPIKey());
    EXPECT_FALSE(e.IsLocal());
    // The key "k" is set by now, so this 0 is the default answer and not the length of the stored
    // key.
    EXPECT_EQ(e.APIKeyLength(), 0);
    // A repeated Init leaves the engine usable.
    EXPECT_TRUE(e.Init());
    EXPECT_TRUE(e.Init());
}

} // namespace
