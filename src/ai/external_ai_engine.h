/*
 * Declares the host class that owns a plug-in library handle, and the classes that add text,
 * translation, image and click operations on top of it. The base class supplies loading, unloading
 * and the lookup helpers; derived classes only name exports and convert arguments. The full text
 * engines form a chain, each level adding an interface, while the translation and click engines
 * branch off the base directly. A library has to be loaded through SetLibraryPath before calls can
 * reach it.
 */
#pragma once
// Engines from plug-in libraries: one host object per library, a normal
// engine to the rest of the program. Every operation looks its export up by
// name at the time of the call; a missing export answers a fixed value.

#include "ai/ai_engine.h"

#include <functional>
#include <mutex>

namespace bvx
{

// Owns at most one library at a time. The object stays usable without one, since each lookup then
// yields null and the methods fall back.
class TExternalAIEngine : public TAIEngine
{
public:
    TExternalAIEngine() = default;
    ~TExternalAIEngine() override;

    QString LibraryPath() const { return fLibraryPath; }
    // Unloads a loaded library first, then loads the one at Value; a failed
    // load leaves the engine without a library.
    void SetLibraryPath(const QString &Value);
    // The way to tell a real answer from a fallback one: Init, for instance, returns true even
    // with no library loaded.
    bool HasLibrary() const { return H != nullptr; }

    void SetClientName(const QString &Value) override;
    void SetAPIKey(const QString &Value) override;
    bool IsLocal() override;
    // The two output strings are written only if the library has the export.
    bool IsNeededAppInstalled(int ALang, QString &InstURI, QString &MsgText) override;
    bool ConfigurePython() override;
    bool Configure() override;
    bool CancelConfigurationTask() override;
    bool CancelExecTask() override;
    QString GetOptsUI(int ALang) override;
    bool SetOptsValues(const QString &Value) override;
    // Falls back to TAIEngine's own answer when the export is missing.
    bool IsConfigured() override;
    bool NeedsAPIKey() override;
    bool IsConfigurable() override;
    bool HasExtAuthentication() override;
    bool SetProgressCallback(TExternalProgressCallback ACallback, int ALang) override;
    int APIKeyLength() override;
    bool CheckConnection() override;
    QString EngineProviderHelpURL() override;
    QString EngineProviderWebURL() override;
    QString EngineProviderName() override;
    // Numbers from the library outside 0 to 10 are reported as 0.
    TAIEngineType EngineType() override;
    QString EngineDescription(int ALang) override;
    QString EngineConfigDescription(int ALang) override;
    QString EngineUsageStats(int ALang) override;
    QString GetLastEngineError() override;
    int GetLastEngineErrorCode() override;
    bool Init() override;
    // Calls the library's own DeInit, then closes it; calling it again is harmless.
    bool DeInit() override;
    void SetConnectionSettings(const QString &AProxyAddr, int AProxyPort, const QString &AProxyUsr,
                               const QString &AProxyPass, const QString &AUserAgent) override;

protected:
    // The export Name of the loaded library, none when missing.
    void *Export(const char *Name) const;
    // The cast is unchecked: F must match the real signature of the export, or the call is
    // undefined behaviour that the compiler cannot notice. A missing export stays null, so test
    // the result before calling it.
    template <class F> F Fn(const char *Name) const { return reinterpret_cast<F>(Export(Name)); }
    QString CallText(const char *Name) const;
    QString CallTextLang(const char *Name, int ALang) const;
    // Missing is returned when the export is absent, not when it returns 0.
    bool CallBool(const char *Name, bool Missing) const;

private:
    // The dlopen handle, null when nothing is loaded. Set in SetLibraryPath and closed only in
    // DeInit.
    void *H = nullptr;
    // The last path asked for, kept after a failed load and after DeInit.
    QString fLibraryPath;
};

// Adds text generation and model lists. Inputs given through AddInput are not stored here but go
// straight to the library.
class TExternalAITextEngine : public TExternalAIEngine,
                              public IAIEngineText,
                              public IAIModelSelection
{
public:
    bool SupportsCustomInstructions() override;
    bool GenerateText(const QString &S, const QString &Params, QString &OutStr) override;
    void StartComplexAction(const QString &Params) override;
    bool ExecComplexAction(QString &OutStr) override;
    void AddInput(const QString &S, const QString &Params) override;
    void AddSystemInput(const QString &S, const QString &Params) override;
    QString SupportedModelIDs() override;
    QString SupportedModelNames() override;
    QString SupportedSettings(const QString &AModel) override;
};

// Translation without text generation. Its members have the same bodies as those of
// TExternalAIGenTextEngine, generated by one macro in the source file.
class TExternalAITranslateEngine : public TExternalAIEngine, public IAIEngineTranslate
{
public:
    QString SupportedLanguageIDs() override;
    QString SupportedLanguageNames() override;
    bool SupportsGlossaries() override;
    bool SupportsIgnoredWords() override;
    bool SupportsTranslationModelSelection() override;
    bool TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                       const QString &Params, QString &OutStr) override;
    bool UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang,
                        const QString &AToLang, const QString &ADict) override;
};

// Repeats the translation declarations because it descends from the text engine and not from
// TExternalAITranslateEngine; keep the two lists equal.
class TExternalAIGenTextEngine : public TExternalAITextEngine, public IAIEngineTranslate
{
public:
    QString SupportedLanguageIDs() override;
    QString SupportedLanguageNames() override;
    bool SupportsGlossaries() override;
    bool SupportsIgnoredWords() override;
    bool SupportsTranslationModelSelection() override;
    bool TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                       const QString &Params, QString &OutStr) override;
    bool UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang,
                        const QString &AToLang, const QString &ADict) override;
};

class TExternalAIGenTextFromTextImageEngine : public TExternalAIGenTextEngine,
                                              public IAIEngineTextImage
{
public:
    bool SupportsVision(const QString &AModel) override;
    bool GenerateTextFromImage(const QString &S, const QString &Params, const QString &Img,
                               QString &OutStr) override;
};

// Adds image creation and editing. Its vision overrides only forward to the parent class, so a
// change there applies here too.
class TExternalAIGenTextImageEngine : public TExternalAIGenTextFromTextImageEngine,
                                      public IAIEngineImage
{
public:
    QString SupportedSizes() override;
    bool SupportsVision(const QString &AModel) override;
    QString SupportedImageModelIDs() override;
    QString SupportedImageModelNames() override;
    bool GenerateTextFromImage(const QString &S, const QString &Params, const QString &Img,
                               QString &OutStr) override;
    bool GenerateImage(const QString &S, const QString &Params, QString &OutImg) override;
    bool EditImage(const QString &S, const QString &Params, const QString &OrigImg,
                   QString &OutImg) override;
};

// Derives from the base directly, so it has its own model list methods, which use the same export
// names as the text engine.
class TExternalAICUAEngine : public TExternalAIEngine, public IAIEngineCUA, public IAIModelSelection
{
public:
    bool ClickPositionForPrompt(const QString &S, const QString &Params, const QString &Img,
                                QPoint &Pt, bool &Found) override;
    QString SupportedModelIDs() override;
    QString SupportedModelNames() override;
    QString SupportedSettings(const QString &AModel) override;
};

} // namespace bvx
