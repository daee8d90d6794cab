#pragma once
// The flat interface between the program and an engine plug-in library: the
// exported names and their C signatures. Texts are zero-terminated UTF-16,
// Booleans 32-bit (any non-zero value is true), integers 32-bit signed. A text
// a library returns stays valid until the same thread calls that export again;
// the program copies it at once.

#include <cstdint>

extern "C" {
// Progress of a long step: position, maximum (below 1: not measurable), title.
// Answers non-zero to go on.
typedef int32_t (*TBvxPluginProgress)(int32_t APos, int32_t AMax, const char16_t *ATitle);
}

namespace bvx::plugin
{

using TText = const char16_t *;

using FnInt = int32_t (*)();
using FnText = TText (*)();
using FnTextLang = TText (*)(int32_t);
using FnBoolText = int32_t (*)(TText);
using FnTextText = TText (*)(TText);
using FnVoidText = int32_t (*)(TText);
using FnVoidText2 = int32_t (*)(TText, TText);
using FnInet = int32_t (*)(TText, int32_t, TText, TText, TText);
using FnProgress = int32_t (*)(TBvxPluginProgress, int32_t);
using FnAppInstalled = int32_t (*)(int32_t, TText *, TText *);
using FnGenerate = int32_t (*)(TText, TText, TText *);
using FnExec = int32_t (*)(TText *);
using FnTranslate = int32_t (*)(TText, TText, TText, TText, TText *);
using FnGlossary = int32_t (*)(TText, TText, TText, TText);
using FnFromImage = int32_t (*)(TText, TText, TText, TText *);
using FnClick = int32_t (*)(TText, TText, TText, int32_t *, int32_t *);

// Every name of the contract, for checks of what a library exports.
inline constexpr const char *kAllExports[] = {"GetEngineType",
                                              "GetEngineProviderName",
                                              "GetEngineProviderWebURL",
                                              "GetEngineProviderHelpURL",
                                              "GetEngineDescription",
                                              "GetEngineConfigDescription",
                                              "GetEngineUsageStats",
                                              "GetLastEngineError",
                                              "GetLastEngineErrorCode",
                                              "GetAPIKeyLength",
                                              "GetNeedsAPIKey",
                                              "GetHasExtAuth",
                                              "GetIsLocal",
                                              "GetIsConfigurable",
                                              "GetIsConfigured",
                                              "GetIsNeededAppInstalled",
                                              "GetOptsUI",
                                              "SetOptsValues",
                                              "SetAPIKey",
                                              "SetClientName",
                                              "SetInetSettings",
                                              "SetProgressCallback",
                                              "Init",
                                              "DeInit",
                                              "CheckConnection",
                                              "Configure",
                                              "ConfigurePython",
                                              "CancelConfigurationTask",
                                              "CancelExecTask",
                                              "GetSupportsCustomInstructions",
                                              "GenerateText",
                                              "StartComplexAction",
                                              "AddInput",
                                              "AddSystemInput",
                                              "ExecComplexAction",
                                              "GetSupportedModelIDs",
                                              "GetSupportedModelNames",
                                              "GetSupportedSettings",
                                              "GetSupportedLanguageIDs",
                                              "GetSupportedLanguageNames",
                                              "GetSupportsGlossaries",
                                              "GetSupportsIgnoredWords",
                                              "GetSupportsTranslationModelSelection",
                                              "TranslateText",
                                              "UpdateGlosaary",
                                              "SupportsVision",
                                              "GenerateTextFromImage",
                                              "GetSupportedSizes",
                                              "GetSupportedImageModelIDs",
                                              "GetSupportedImageModelNames",
                                              "GenerateImage",
                                              "EditImage",
                                              "ClickPositionForPrompt"};

} // namespace bvx::plugin
