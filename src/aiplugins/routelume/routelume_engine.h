#pragma once
// The engine of routelume.so: a client of a model gateway, a web service
// that offers the models of many vendors behind one chat-completions
// interface, with a model list and an account of prepaid credits.

#include "aiplugins/common/http_request.h"
#include "aiplugins/common/plugin_engine.h"
#include "aiplugins/common/plugin_files.h"

#include <memory>
#include <set>
#include <thread>

namespace bvx::plug
{

struct TRoutelumeModel {
    u16 Id, Name, Description, Settings, InputModalities, OutputModalities;
};
using TRoutelumeModels = std::vector<TRoutelumeModel>;

class TRoutelumeAIEngine : public TPluginEngine
{
public:
    TRoutelumeAIEngine();
    ~TRoutelumeAIEngine() override;

    int EngineType() override { return 8; }
    u16 EngineProviderName() override { return u"Routelume"; }
    u16 EngineProviderWebURL() override;
    u16 EngineProviderHelpURL() override;
    u16 EngineDescription(int ALang) override;
    u16 EngineUsageStats(int ALang) override;
    bool NeedsAPIKey() override { return true; }
    bool IsConfigurable() override { return false; }
    bool Init() override;
    bool CheckConnection() override;
    bool CancelExecTask() override;

    bool SupportsCustomInstructions() override { return true; }
    bool GenerateText(const u16 &S, const u16 &Params, u16 &OutStr) override;
    void StartComplexAction(const u16 &Params) override;
    void AddInput(const u16 &S, const u16 &Params) override;
    void AddSystemInput(const u16 &S, const u16 &Params) override;
    bool ExecComplexAction(u16 &OutStr) override;
    u16 SupportedModelIDs() override;
    u16 SupportedModelNames() override;
    u16 SupportedSettings(const u16 &AModel) override;
    u16 SupportedImageModelIDs() override;
    u16 SupportedImageModelNames() override;
    bool SupportsVision(const u16 &AModel);

    u16 SupportedLanguageIDs() override;
    u16 SupportedLanguageNames() override;
    bool SupportsGlossaries() override { return true; }
    bool SupportsIgnoredWords() override { return true; }
    bool SupportsTranslationModelSelection() override { return true; }
    bool TranslateText(const u16 &S, const u16 &FromLang, const u16 &ToLang, const u16 &Params,
                       u16 &OutStr) override;

    // The model list of a reply of the gateway's "models" resource.
    static TRoutelumeModels ParseModels(const std::string &Body);
    // Removes code fences: a fenced block becomes its inner lines.
    static u16 StripCodeFences(u16 S);

private:
    THttpRequest Prepared(const std::string &Method, const std::string &Resource) const;
    THttpReply Send(THttpRequest Request);
    std::shared_ptr<const TRoutelumeModels> Models() const;
    bool LoadModels(bool Force);
    json RequestBody(const u16 &Params) const;
    bool RunChat(const json &Body, u16 &OutStr);
    bool Credits(double &Balance);

    std::string fRoot, fCAFile, fUserAgent;
    long fConnectMs = 5000, fReadMs = 180000;
    std::string fSettingsError;

    mutable std::mutex fModelLock;
    std::shared_ptr<const TRoutelumeModels> fModels = std::make_shared<TRoutelumeModels>();
    std::atomic<bool> fModelsLoaded{false};
    std::thread fBackground;
    std::atomic<bool> fClosing{false};

    std::mutex fCancelLock;
    std::set<std::atomic<bool> *> fRunning;
};

} // namespace bvx::plug
