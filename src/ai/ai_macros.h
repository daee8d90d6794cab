#pragma once
// The AI macros of phrases: openai generates text with the configured text
// engine, translate (also deepl) translates with the configured translation
// engine. Both run the request on a worker and wait with the window alive.

#include <QString>

#include <functional>

namespace bvx
{

bool DoOpenAI(const QString &Params);
bool DoTranslateText(const QString &Params);

// Whether the service of an AI macro row is ready: for translate (81) the
// configured translation engine, for openai (147) the configured text engine,
// each found and set up. Other rows: true.
bool AIMacroEngineReady(int MacroIndex);

// Installs the handlers of the openai, translate and deepl rows.
void InstallAIMacros();

// Installed by the main window: told once per execution that a macro found
// no ready engine (Translation: the translation engine, else the text engine).
extern std::function<void(bool Translation)> AIEngineMissingHook;

} // namespace bvx
