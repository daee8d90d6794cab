#include "ai/ai_registry.h"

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
} // namespace

void RegisterBuiltInAIEngines()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    OpenAIInstance() = std::make_shared<TOpenAIEngine>();
    RegisterAIEngine(OpenAIInstance());
}

std::shared_ptr<TOpenAIEngine> BuiltInOpenAIEngine() { return OpenAIInstance(); }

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
        e->Init();
    }
}

} // namespace bvx
