// The exports of routelume.so, each forwarding to the library's one engine.
#include "aiplugins/common/export_frame.h"
#include "aiplugins/routelume/routelume_engine.h"

using namespace bvx::plug;

BVX_PLUGIN_LIBRARY(TRoutelumeAIEngine)

namespace
{
TRoutelumeAIEngine &Gateway()
{
    return static_cast<TRoutelumeAIEngine &>(Engine());
}
} // namespace

BVX_TEXT_LANG(GetEngineUsageStats, EngineUsageStats)
BVX_BOOL(GetHasExtAuth, false)
BVX_BOOL(Configure, false)
BVX_BOOL(ConfigurePython, true)
BVX_BOOL(GetSupportsTranslationModelSelection, Engine().SupportsTranslationModelSelection())
BVX_TEXT(GetSupportedImageModelIDs, Gateway().SupportedImageModelIDs())
BVX_TEXT(GetSupportedImageModelNames, Gateway().SupportedImageModelNames())

BVX_EXPORT int32_t SetAPIKey(TText Key)
{
    return Guard<int32_t>(-1, [&] {
        Engine().SetAPIKey(Arg(Key));
        return -1;
    });
}

BVX_EXPORT int32_t GenerateImage(TText, TText, TText *Result)
{
    BVX_SLOT;
    return Out(&slot, {}, Result);
}

BVX_EXPORT int32_t EditImage(TText, TText, TText, TText *Result)
{
    BVX_SLOT;
    return Out(&slot, {}, Result);
}
