#include "ai/ai_presets.h"

#include <QStringList>

#include <exception>

namespace bvx
{

namespace
{

int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int v = S.toInt(&ok);
    return ok ? v : Default;
}

AITextPreset BuiltIn(int Tag, const char16_t *Instruction, int Accuracy, int Variation, bool Ignore = false)
{
    AITextPreset p;
    p.NameTag = Tag;
    p.Instruction = QString::fromUtf16(Instruction);
    p.Accuracy = Accuracy;
    p.Variation = Variation;
    p.IgnoreCustomInstructions = Ignore;
    return p;
}

} // namespace

void AITextPreset::SetDefaults()
{
    Description.clear();
    Instruction.clear();
    Len = 0;
    Accuracy = 80;
    Variation = 80;
    Model.clear();
    IgnoreCustomInstructions = false;
}

void AITextPreset::Assign(const AITextPreset &From)
{
    Len = From.Len;
    Accuracy = From.Accuracy;
    Variation = From.Variation;
    Model = From.Model;
    IgnoreCustomInstructions = From.IgnoreCustomInstructions;
}

void AITextPreset::FromString(const QString &S)
{
    SetDefaults();
    const QStringList f = S.split(u'|');
    if (f.size() <= 6)
        return;
    Description = f[0];
    Instruction = UnescapePipes(f[1]);
    Len = IntOr(f[2], 0);
    Accuracy = IntOr(f[3], 80);
    Variation = IntOr(f[4], 80);
    Model = f[5];
    IgnoreCustomInstructions = IntOr(f[6], 0) != 0;
}

QString AITextPreset::ToString() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(Description.trimmed().replace(u'|', u' '), EscapePipes(Instruction.trimmed()))
        .arg(Len)
        .arg(Accuracy)
        .arg(Variation)
        .arg(Model)
        .arg(BoolToInt(IgnoreCustomInstructions));
}

QString AITextPreset::ToParamString() const { return ToParamsText(PresetToParamList(*this)); }

TParamList PresetToParamList(const AITextPreset &Preset)
{
    TParamList l;
    SetParam(l, QStringLiteral("Instruction"), Preset.Instruction);
    SetParam(l, QStringLiteral("Length"), QString::number(Preset.Len));
    SetParam(l, QStringLiteral("Accuracy"), QString::number(Preset.Accuracy));
    SetParam(l, QStringLiteral("Variation"), QString::number(Preset.Variation));
    SetParam(l, QStringLiteral("Model"), Preset.Model);
    return l;
}

void PresetFromParamList(const TParamList &List, AITextPreset &Preset)
{
    Preset.SetDefaults();
    Preset.Instruction = GetParamStr(List, QStringLiteral("Instruction"), QString());
    Preset.Len = qMin(GetParamInt(List, u"Length", 0), 100);
    Preset.Accuracy = qMin(GetParamInt(List, u"Accuracy", 80), 100);
    Preset.Variation = qMin(GetParamInt(List, u"Variation", 80), 100);
    Preset.Model = GetParamStr(List, QStringLiteral("Model"), QString());
}

QString EscapePipes(const QString &S) { return QString(S).replace(u"|"_qs, u"~pipe~"_qs); }
QString UnescapePipes(const QString &S) { return QString(S).replace(u"~pipe~"_qs, u"|"_qs); }

const std::array<AITextPreset, 14> &BuiltInAITextPresets()
{
    static const std::array<AITextPreset, 14> p = {
        BuiltIn(4170, u"Correct spelling and grammar", 100, 50),
        BuiltIn(4171, u"Change text to be simpler", 70, 50),
        BuiltIn(4172, u"Change text to be shorter", 70, 50),
        BuiltIn(4173, u"Change text to be longer", 70, 50),
        BuiltIn(4174, u"Change text from passive to active language", 100, 50),
        BuiltIn(4175, u"Change text to another variation", 60, 75, true),
        BuiltIn(4176, u"Change text to a polite tone", 70, 50),
        BuiltIn(4177, u"Change text to an informal tone", 100, 50),
        BuiltIn(4178, u"Change the text into the first-person plural form", 100, 50),
        BuiltIn(4179, u"Change the text into the first-person form", 100, 50),
        BuiltIn(4180, u"Change the text from female to male form", 100, 50),
        BuiltIn(4181, u"Change the text from male to female form", 100, 50),
        BuiltIn(4182, u"Change from single to plural", 100, 50),
        BuiltIn(4183, u"Change from plural to single", 100, 50),
    };
    return p;
}

std::array<bool, 14> &BuiltInAITextPresetVisible()
{
    static std::array<bool, 14> v = [] {
        std::array<bool, 14> a;
        a.fill(true);
        return a;
    }();
    return v;
}

void SetBuiltInPresetVisible(int NameTag, bool Visible)
{
    const auto &p = BuiltInAITextPresets();
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].NameTag == NameTag)
            BuiltInAITextPresetVisible()[i] = Visible;
}

TAITextSettings &AITextSettings()
{
    static TAITextSettings s;
    return s;
}

TAICustomInstructions CurrentCustomInstructions()
{
    const TAITextSettings &s = AITextSettings();
    return {s.TextInfoInstruction, s.AnswerInstruction};
}

bool AIGenerateText(std::shared_ptr<IAIEngineText> AEngine, const QString &Text, const AITextPreset &Preset,
                    QString &Output)
{
    return AIGenerateText(std::move(AEngine), Text, Preset, Output, CurrentCustomInstructions());
}

bool AIGenerateText(std::shared_ptr<IAIEngineText> AEngine, const QString &Text, const AITextPreset &Preset,
                    QString &Output, const TAICustomInstructions &Custom)
{
    if (!AEngine)
        AEngine = GetTextEngine(AITextSettings().DefAITextEngine);
    if (!AEngine)
        return false;
    try {
        const QString params = Preset.ToParamString();
        if (!Custom.IsEmpty() && !Preset.IgnoreCustomInstructions) {
            AEngine->StartComplexAction(params);
            AEngine->AddSystemInput(Custom.TextInfo, QString());
            AEngine->AddSystemInput(Custom.Answer, QString());
            if (!Preset.Instruction.isEmpty())
                AEngine->AddInput(Preset.Instruction, QString());
            AEngine->AddInput(Text, QString());
            return AEngine->ExecComplexAction(Output);
        }
        return AEngine->GenerateText(Text, params, Output);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace bvx
