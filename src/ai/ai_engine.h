#pragma once
// The common ground of every AI engine: the engine base with the settings it
// keeps, the six capability interfaces, and the registry through which
// callers find an engine for the work they need.

#include "ai/contract/ai_guids.h"
#include "ai/contract/params_text.h"
#include "ai/contract/plugin_contract.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace bvx
{

// Kind of engine: 0 full text engine, 1 translation, 2 text with model
// selection, 6 as 8 plus images, 8 as 0 plus vision, 10 computer use.
using TAIEngineType = std::uint8_t;

// Progress of a long engine step: position, maximum, title; 0 asks to stop.
using TExternalProgressCallback = TBvxPluginProgress;

class TAIEngine
{
public:
    TAIEngine() = default;
    virtual ~TAIEngine() = default;
    TAIEngine(const TAIEngine &) = delete;
    TAIEngine &operator=(const TAIEngine &) = delete;

    // Whether the engine offers the interface with that identity.
    bool Supports(const TGUID &IID) const;

    QString APIKey() const { return fAPIKey; }
    QString ClientName() const { return fClientName; }

    virtual void SetClientName(const QString &Value) { fClientName = Value; }
    virtual void SetAPIKey(const QString &Value) { fAPIKey = Value; }
    virtual bool IsLocal() { return false; }
    virtual bool IsNeededAppInstalled(int ALang, QString &InstURI, QString &MsgText);
    virtual bool ConfigurePython() { return true; }
    virtual bool Configure() { return false; }
    virtual bool CancelConfigurationTask() { return true; }
    virtual bool CancelExecTask() { return true; }
    virtual QString GetOptsUI(int ALang);
    virtual bool SetOptsValues(const QString &Value);
    virtual bool IsConfigured() { return !fAPIKey.isEmpty(); }
    virtual bool NeedsAPIKey() { return true; }
    virtual bool IsConfigurable() { return false; }
    virtual bool HasExtAuthentication() { return false; }
    virtual bool SetProgressCallback(TExternalProgressCallback ACallback, int ALang);
    virtual int APIKeyLength() { return 0; }
    virtual bool CheckConnection() = 0;
    virtual QString EngineProviderHelpURL() = 0;
    virtual QString EngineProviderWebURL() = 0;
    virtual QString EngineProviderName() = 0;
    virtual TAIEngineType EngineType() = 0;
    virtual QString EngineDescription(int ALang);
    virtual QString EngineConfigDescription(int ALang);
    virtual QString EngineUsageStats(int ALang) = 0;
    virtual QString GetLastEngineError() = 0;
    virtual int GetLastEngineErrorCode() { return 0; }
    virtual bool Init() { return true; }
    virtual bool DeInit() { return true; }
    virtual void SetConnectionSettings(const QString &AProxyAddr, int AProxyPort, const QString &AProxyUsr,
                                       const QString &AProxyPass, const QString &AUserAgent);

protected:
    QString fAPIKey;
    QString fProxyAddr;
    int fProxyPort = 80;
    QString fProxyUsr;
    QString fProxyPass;
    QString fUserAgent;
    QString fClientName;
};

class IAIEngineText
{
public:
    virtual ~IAIEngineText() = default;
    virtual bool SupportsCustomInstructions() = 0;
    virtual bool GenerateText(const QString &S, const QString &Params, QString &OutStr) = 0;
    // A multi-part request: its inputs belong to the calling thread.
    virtual void StartComplexAction(const QString &Params) = 0;
    virtual bool ExecComplexAction(QString &OutStr) = 0;
    virtual void AddInput(const QString &S, const QString &Params) = 0;
    virtual void AddSystemInput(const QString &S, const QString &Params) = 0;
};

class IAIEngineTranslate
{
public:
    virtual ~IAIEngineTranslate() = default;
    virtual QString SupportedLanguageIDs() = 0;
    virtual QString SupportedLanguageNames() = 0;
    virtual bool SupportsGlossaries() = 0;
    virtual bool SupportsIgnoredWords() = 0;
    virtual bool SupportsTranslationModelSelection() = 0;
    virtual bool TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                               const QString &Params, QString &OutStr) = 0;
    virtual bool UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang, const QString &AToLang,
                                const QString &ADict) = 0;
};

class IAIModelSelection
{
public:
    virtual ~IAIModelSelection() = default;
    virtual QString SupportedModelIDs() = 0;
    virtual QString SupportedModelNames() = 0;
    virtual QString SupportedSettings(const QString &AModel) = 0;
};

class IAIEngineTextImage
{
public:
    virtual ~IAIEngineTextImage() = default;
    virtual bool SupportsVision(const QString &AModel) = 0;
    virtual bool GenerateTextFromImage(const QString &S, const QString &Params, const QString &Img,
                                       QString &OutStr) = 0;
};

class IAIEngineImage
{
public:
    virtual ~IAIEngineImage() = default;
    virtual QString SupportedSizes() = 0;
    virtual bool SupportsVision(const QString &AModel) = 0;
    virtual QString SupportedImageModelIDs() = 0;
    virtual QString SupportedImageModelNames() = 0;
    virtual bool GenerateTextFromImage(const QString &S, const QString &Params, const QString &Img,
                                       QString &OutStr) = 0;
    virtual bool GenerateImage(const QString &S, const QString &Params, QString &OutImg) = 0;
    virtual bool EditImage(const QString &S, const QString &Params, const QString &OrigImg, QString &OutImg) = 0;
};

class IAIEngineCUA
{
public:
    virtual ~IAIEngineCUA() = default;
    virtual bool ClickPositionForPrompt(const QString &S, const QString &Params, const QString &Img, QPoint &Pt,
                                        bool &Found) = 0;
};

// The registered engines in registration order; emptied at program end.
std::vector<std::shared_ptr<TAIEngine>> &RegisteredAIEngines();
// Appends Engine; false and nothing stored for none.
bool RegisterAIEngine(std::shared_ptr<TAIEngine> Engine);

// The engine named ProviderName with the interface; an empty name gives the
// first engine with it, a name no such engine has gives none.
std::shared_ptr<IAIEngineText> GetTextEngine(const QString &ProviderName);
std::shared_ptr<IAIEngineTranslate> GetTranslateEngine(const QString &ProviderName);
// Among the engines with model selection and the interface IID.
std::shared_ptr<IAIModelSelection> GetModelSelection(const TGUID &IID, const QString &ProviderName);
// The engine behind an interface reference (none for none).
template <class I> std::shared_ptr<TAIEngine> EngineOf(const std::shared_ptr<I> &Interface)
{
    return std::dynamic_pointer_cast<TAIEngine>(Interface);
}

// The parameter text readers and writers over QString.
TParamList CreateParamList(const QString &Text);
QString ToParamsText(const TParamList &List);
QString GetParamStr(const TParamList &List, const QString &Name, const QString &Default);
void SetParam(TParamList &List, const QString &Name, const QString &Value);
QString LanguageNameFromCode(const QString &Code);

} // namespace bvx
