#pragma once
// The program's own engines: created and registered once at start-up, given
// their settings after every settings load.

#include "ai/ai_engine.h"

#include <functional>

namespace bvx
{

class TDeeplAIEngine;
class TOpenAIEngine;

// Registers the built-in engines (translation first, then OpenAI) once.
void RegisterBuiltInAIEngines();
// The built-in OpenAI-style engine (none before registration).
std::shared_ptr<TOpenAIEngine> BuiltInOpenAIEngine();
std::shared_ptr<TDeeplAIEngine> BuiltInDeeplEngine();
// Names of the registered engines in registration order.
QStringList RegisteredAIEngineNames();
// Init of every registered engine in order, each announced through Log.
void InitAIEngines(const std::function<void(const QString &)> &Log);

} // namespace bvx
