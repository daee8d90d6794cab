// The exports of lanternai.so, each forwarding to the library's one engine.
#include "aiplugins/common/export_frame.h"
#include "aiplugins/lanternai/lanternai_engine.h"

using namespace bvx::plug;

BVX_PLUGIN_LIBRARY(TLanternaiEngine)

BVX_TEXT_LANG(GetEngineConfigDescription, EngineConfigDescription)
BVX_TEXT_LANG(GetOptsUI, GetOptsUI)
BVX_BOOL(ConfigurePython, Engine().ConfigurePython())
BVX_BOOL(CancelConfigurationTask, Engine().CancelConfigurationTask())

BVX_EXPORT int32_t GetIsNeededAppInstalled(int32_t ALang, TText *InstURI, TText *MsgText)
{
    static const char uriSlot = 0, msgSlot = 0;
    u16 uri, msg;
    const bool ok =
        Guard<bool>(false, [&] { return Engine().IsNeededAppInstalled(ALang, uri, msg); });
    *InstURI = Keep(&uriSlot, std::move(uri));
    *MsgText = Keep(&msgSlot, std::move(msg));
    return B(ok);
}

BVX_EXPORT int32_t SetOptsValues(TText Value)
{
    return Guard<int32_t>(0, [&] { return B(Engine().SetOptsValues(Arg(Value))); });
}
