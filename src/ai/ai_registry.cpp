#include "ai/ai_registry.h"

#include "ai/deepl_engine.h"
#include "ai/openai_engine.h"

#include <QStringList>

namespace bvx
{

namespace
{
std::shared_ptr<TOpenAIEngine> &OpenAIInstance()
{
    static std::shared_ptr<TOpenAIEngine> e;
    return e;
}
std::shared_ptr<TDeeplAIEngine> &DeeplInstance()
{
    static std::shared_ptr<TDeeplAIEngine> e;
    return e;
}
} // namespace

void RegisterBuiltInAIEngines()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DeeplInstance() = std::make_shared<TDeeplAIEngine>();
    RegisterAIEngine(DeeplInstance());
    OpenAIInstance() = std::make_shared<TOpenAIEngine>();
    RegisterAIEngine(OpenAIInstance());
}

std::shared_ptr<TOpenAIEngine> BuiltInOpenAIEngine() { return OpenAIInstance(); }
std::shared_ptr<TDeeplAIEngine> BuiltInDeeplEngine() { return DeeplInstance(); }

QStringList RegisteredAIEngineNames()
{
    QStringList names;
    for (const auto &e : RegisteredAIEngines())
        names << e->EngineProviderName();
    return names;
}

void InitAIEngines(const std::function<void(const QString &)> &Log)
{
    for (const auto &e : RegisteredAIEngines()) {
        if (Log)
            Log(QStringLiteral("Init plugin: ") + e->EngineProviderName());
        // An engine that cannot start says why (a plug-in's unreadable
        // settings file, for one); the others go on.
        if (!e->Init() && Log)
            Log(QStringLiteral("Init failed: ") + e->EngineProviderName() + QStringLiteral(": ") +
                e->GetLastEngineError());
    }
}

} // namespace bvx
