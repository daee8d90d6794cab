// The exports every engine library has, each forwarding to the library's
// one engine. Compiled into each library beside its own exports, so that
// its version script can list them.
#include "aiplugins/common/export_frame.h"

using namespace bvx::plug;

// Each line pairs an exported name with the expression that answers it. The host finds
// GetEngineType by that exact string, and RegisterAIPlugin calls it on a freshly opened library
// without calling Init first, so its answer must not depend on Init.
BVX_BOOL(Init, Engine().Init())
BVX_INT(GetEngineType, Engine().EngineType())
BVX_TEXT(GetEngineProviderName, Engine().EngineProviderName())
BVX_TEXT(GetEngineProviderWebURL, Engine().EngineProviderWebURL())
BVX_TEXT(GetEngineProviderHelpURL, Engine().EngineProviderHelpURL())
BVX_TEXT_LANG(GetEngineDescription, EngineDescription)
BVX_TEXT(GetLastEngineError, Engine().GetLastEngineError())
BVX_BOOL(GetIsConfigured, Engine().IsConfigured())
BVX_BOOL(GetIsConfigurable, Engine().IsConfigurable())
BVX_BOOL(GetIsLocal, Engine().IsLocal())
BVX_BOOL(GetNeedsAPIKey, Engine().NeedsAPIKey())
BVX_BOOL(CancelExecTask, Engine().CancelExecTask())
BVX_BOOL(CheckConnection, Engine().CheckConnection())
BVX_BOOL(GetSupportsCustomInstructions, Engine().SupportsCustomInstructions())
BVX_BOOL(GetSupportsGlossaries, Engine().SupportsGlossaries())
BVX_BOOL(GetSupportsIgnoredWords, Engine().SupportsIgnoredWords())
BVX_TEXT(GetSupportedLanguageIDs, Engine().SupportedLanguageIDs())
BVX_TEXT(GetSupportedLanguageNames, Engine().SupportedLanguageNames())
BVX_TEXT(GetSupportedModelIDs, Engine().SupportedModelIDs())
BVX_TEXT(GetSupportedModelNames, Engine().SupportedModelNames())

BVX_EXPORT int32_t SetProgressCallback(TBvxPluginProgress Callback, int32_t ALang)
{
    SetProgress(Callback, ALang);
    return -1;
}

BVX_EXPORT TText GetSupportedSettings(TText AModel)
{
    // The text is kept under the calling thread and the address of slot, so the returned pointer
    // holds until that thread stores another text under the same slot or the stores are freed.
    BVX_SLOT;
    return Keep(&slot, Guard<u16>({}, [&] { return Engine().SupportedSettings(Arg(AModel)); }));
}

BVX_EXPORT int32_t GenerateText(TText S, TText Params, TText *Result)
{
    BVX_SLOT;
    u16 out;
    // The engine's bool is not passed on: the answer comes from Out, which reports whether any
    // text was produced.
    Guard<bool>(false, [&] { return Engine().GenerateText(Arg(S), Arg(Params), out); });
    return Out(&slot, std::move(out), Result);
}

BVX_EXPORT int32_t StartComplexAction(TText Params)
{
    // The lambda returns true only to give Guard a value; the export answers -1 either way, as do
    // AddInput and AddSystemInput.
    Guard<bool>(false, [&] {
        Engine().StartComplexAction(Arg(Params));
        return true;
    });
    return -1;
}

BVX_EXPORT int32_t AddInput(TText S, TText Params)
{
    Guard<bool>(false, [&] {
        Engine().AddInput(Arg(S), Arg(Params));
        return true;
    });
    return -1;
}

BVX_EXPORT int32_t AddSystemInput(TText S, TText Params)
{
    Guard<bool>(false, [&] {
        Engine().AddSystemInput(Arg(S), Arg(Params));
        return true;
    });
    return -1;
}

BVX_EXPORT int32_t ExecComplexAction(TText *Result)
{
    BVX_SLOT;
    u16 out;
    Guard<bool>(false, [&] { return Engine().ExecComplexAction(out); });
    return Out(&slot, std::move(out), Result);
}

BVX_EXPORT int32_t TranslateText(TText S, TText FromLang, TText ToLang, TText Params, TText *Result)
{
    BVX_SLOT;
    u16 out;
    // Unlike GenerateText, this passes on the engine's own verdict. Result is written on failure
    // too, pointing at whatever out held, so it must not be null.
    const bool ok = Guard<bool>(false, [&] {
        return Engine().TranslateText(Arg(S), Arg(FromLang), Arg(ToLang), Arg(Params), out);
    });
    *Result = Keep(&slot, std::move(out));
    return B(ok);
}

BVX_EXPORT int32_t UpdateGlosaary(TText, TText, TText, TText)
{
    // Answers 0 without asking the engine. The spelling is part of the exported name, so changing
    // it would break a lookup by that string.
    return 0;
}
