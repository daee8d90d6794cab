#pragma once
// AI text presets: an instruction with the generation settings that go with
// it, the built-in presets, the user's presets, the two custom instructions,
// and the one call that sends a text with a preset to a text engine.

#include "ai/ai_engine.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

namespace bvx
{

struct AITextPreset {
    int NameTag = 0;
    QString Description;
    QString Instruction;
    int Len = 0;
    int Accuracy = 80;
    int Variation = 80;
    QString Model;
    bool IgnoreCustomInstructions = false;

    // Defaults of everything but NameTag.
    void SetDefaults();
    // Copies the settings, keeps name, description and instruction.
    void Assign(const AITextPreset &From);
    // "Description|Instruction|Len|Accuracy|Variation|Model|Ignore"; a text of
    // six fields or fewer leaves the defaults.
    void FromString(const QString &S);
    QString ToString() const;
    QString ToParamString() const;
};

TParamList PresetToParamList(const AITextPreset &Preset);
void PresetFromParamList(const TParamList &List, AITextPreset &Preset);

QString EscapePipes(const QString &S);
QString UnescapePipes(const QString &S);
inline int BoolToInt(bool B) { return B ? 1 : 0; }
inline bool IntToBool(int I) { return I != 0; }

// The 14 built-in presets and whether each is still offered.
const std::array<AITextPreset, 14> &BuiltInAITextPresets();
std::array<bool, 14> &BuiltInAITextPresetVisible();
void SetBuiltInPresetVisible(int NameTag, bool Visible);

// The user's presets and the texts the settings keep for text generation.
struct TAITextSettings {
    QList<AITextPreset> UserAITextPresets;
    QString DefAITextEngine;
    QString TextInfoInstruction;
    QString AnswerInstruction;
    AITextPreset LastPresetEdit;
    AITextPreset LastPresetGen;
};
TAITextSettings &AITextSettings();

// The user's two custom instructions. The settings window writes them on
// the main thread: a worker gets the copy its starter took there.
struct TAICustomInstructions {
    QString TextInfo;
    QString Answer;
    bool IsEmpty() const { return TextInfo.isEmpty() && Answer.isEmpty(); }
};
TAICustomInstructions CurrentCustomInstructions();

// Sends Text with Preset to AEngine (none: the configured text engine),
// adding the custom instructions when one is set and the preset does not
// ignore them. False when there is no engine (Output untouched) or the
// engine fails. The form without Custom reads the settings: main thread only.
bool AIGenerateText(std::shared_ptr<IAIEngineText> AEngine, const QString &Text, const AITextPreset &Preset,
                    QString &Output);
bool AIGenerateText(std::shared_ptr<IAIEngineText> AEngine, const QString &Text, const AITextPreset &Preset,
                    QString &Output, const TAICustomInstructions &Custom);

} // namespace bvx
