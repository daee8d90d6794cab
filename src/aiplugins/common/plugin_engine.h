#pragma once
// The engine base inside a plug-in library: the operations the exports
// forward to, with the answers a library gives for what it does not do.

#include "ai/contract/plugin_contract.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bvx::plug
{

using u16 = std::u16string;

class TPluginEngine
{
public:
    TPluginEngine() = default;
    virtual ~TPluginEngine() = default;
    TPluginEngine(const TPluginEngine &) = delete;
    TPluginEngine &operator=(const TPluginEngine &) = delete;

    u16 APIKey() const;
    virtual void SetAPIKey(const u16 &Value);
    virtual int EngineType() = 0;
    virtual u16 EngineProviderName() = 0;
    virtual u16 EngineProviderWebURL() = 0;
    virtual u16 EngineProviderHelpURL() = 0;
    virtual u16 EngineDescription(int ALang) = 0;
    virtual u16 EngineConfigDescription(int) { return {}; }
    virtual u16 EngineUsageStats(int) { return {}; }
    u16 GetLastEngineError() const;
    void SetLastError(const u16 &Text);
    virtual bool IsConfigured() { return !APIKey().empty(); }
    virtual bool IsConfigurable() { return false; }
    virtual bool IsLocal() { return false; }
    virtual bool NeedsAPIKey() { return true; }
    virtual bool HasExtAuthentication() { return false; }
    virtual bool IsNeededAppInstalled(int, u16 &, u16 &) { return true; }
    virtual u16 GetOptsUI(int) { return {}; }
    virtual bool SetOptsValues(const u16 &) { return true; }
    virtual bool Configure() { return false; }
    virtual bool ConfigurePython() { return true; }
    virtual bool CancelConfigurationTask() { return true; }
    virtual bool CancelExecTask() { return true; }
    virtual bool CheckConnection() = 0;
    virtual bool Init() { return true; }

    virtual bool SupportsCustomInstructions() { return false; }
    virtual bool GenerateText(const u16 &S, const u16 &Params, u16 &OutStr) = 0;
    virtual void StartComplexAction(const u16 &Params) = 0;
    virtual void AddInput(const u16 &S, const u16 &Params) = 0;
    virtual void AddSystemInput(const u16 &S, const u16 &Params) = 0;
    virtual bool ExecComplexAction(u16 &OutStr) = 0;
    virtual u16 SupportedModelIDs() { return {}; }
    virtual u16 SupportedModelNames() { return {}; }
    virtual u16 SupportedSettings(const u16 &) { return u"Length,Accuracy,Variation,Model"; }

    virtual u16 SupportedLanguageIDs() { return {}; }
    virtual u16 SupportedLanguageNames() { return {}; }
    virtual bool SupportsGlossaries() { return false; }
    virtual bool SupportsIgnoredWords() { return false; }
    virtual bool SupportsTranslationModelSelection() { return false; }
    virtual bool TranslateText(const u16 &S, const u16 &FromLang, const u16 &ToLang,
                               const u16 &Params, u16 &OutStr) = 0;
    virtual bool UpdateGlosaary(const u16 &, const u16 &, const u16 &, const u16 &)
    {
        return false;
    }

    virtual u16 SupportedImageModelIDs() { return {}; }
    virtual u16 SupportedImageModelNames() { return {}; }
    virtual bool GenerateImage(const u16 &, const u16 &, u16 &OutImg)
    {
        OutImg.clear();
        return false;
    }
    virtual bool EditImage(const u16 &, const u16 &, const u16 &, u16 &OutImg)
    {
        OutImg.clear();
        return false;
    }

protected:
    // The inputs of a complex action, one set per calling thread: two
    // threads building a request at once do not mix their messages.
    struct TInput {
        u16 Text;
        bool System = false;
    };
    struct TComplex {
        std::vector<TInput> Inputs;
        u16 Params;
        u16 Model;
    };
    TComplex &ThreadComplex();

private:
    mutable std::mutex fLock;
    u16 fAPIKey;
    u16 fLastError;
    std::map<std::thread::id, TComplex> fComplex;
};

// The progress callback and display language of the library.
void SetProgress(TBvxPluginProgress Callback, int Lang);
int DisplayLanguage();
bool HasProgress();
void ReportProgress(int Pos, int Max, const u16 &Title);

} // namespace bvx::plug
