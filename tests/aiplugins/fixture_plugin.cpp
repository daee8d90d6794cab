// Small plug-in libraries for the host's tests, built in several flavours:
// FIXTURE_TYPE is the engine type answered, FIXTURE_NAME the provider name
// (none: no name export), FIXTURE_RICH adds Boolean and output exports.
#include "ai/contract/plugin_contract.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FIXTURE_TYPE
EXPORT int32_t GetEngineType()
{
    return FIXTURE_TYPE;
}
#endif

#ifdef FIXTURE_NAME
EXPORT const char16_t *GetEngineProviderName()
{
    return FIXTURE_NAME;
}
#endif

#ifdef FIXTURE_RICH
// Booleans answered with values other than -1: any non-zero value is true.
EXPORT int32_t GetNeedsAPIKey()
{
    return 1;
}
EXPORT int32_t GetIsLocal()
{
    return -1;
}
EXPORT int32_t GetIsConfigurable()
{
    return 256;
}
EXPORT int32_t GetHasExtAuth()
{
    return 0;
}

// Not installed: no link, a message.
EXPORT int32_t GetIsNeededAppInstalled(int32_t, const char16_t **InstURI, const char16_t **MsgText)
{
    *InstURI = nullptr;
    *MsgText = u"Install it first";
    return 0;
}

// A position that is not found.
EXPORT int32_t ClickPositionForPrompt(const char16_t *, const char16_t *, const char16_t *,
                                      int32_t *Pt, int32_t *Found)
{
    Pt[0] = 12;
    Pt[1] = 34;
    *Found = 0;
    return 1;
}

#endif
