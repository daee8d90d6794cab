#pragma once
// The engine of lanternai.so: a language model on the user's own computer,
// run by the Python package "lanternai". The engine writes a short script,
// runs the interpreter of its own virtual environment on it and reads the
// answer from what the script prints.

#include "aiplugins/common/plugin_engine.h"
#include "aiplugins/common/plugin_files.h"
#include "aiplugins/common/process_runner.h"

#include <memory>
#include <thread>

namespace bvx::plug
{

struct TCatalogueEntry {
    std::string File;
    u16 Name;
};
using TCatalogue = std::vector<TCatalogueEntry>;

class TLanternaiEngine : public TPluginEngine
{
public:
    TLanternaiEngine();
    ~TLanternaiEngine() override;

    int EngineType() override { return 0; }
    u16 EngineProviderName() override { return u"Lanternai"; }
    u16 EngineProviderWebURL() override { return u"https://lanternai.io"; }
    u16 EngineProviderHelpURL() override { return u"https://docs.lanternai.io"; }
    u16 EngineDescription(int ALang) override;
    bool IsLocal() override { return true; }
    bool NeedsAPIKey() override { return false; }
    bool IsConfigured() override { return CheckConnection(); }
    bool CheckConnection() override;
    bool CancelExecTask() override;
    bool Init() override;

    bool SupportsCustomInstructions() override { return true; }
    bool GenerateText(const u16 &S, const u16 &Params, u16 &OutStr) override;
    void StartComplexAction(const u16 &Params) override;
    void AddInput(const u16 &S, const u16 &Params) override;
    void AddSystemInput(const u16 &S, const u16 &Params) override;
    bool ExecComplexAction(u16 &OutStr) override;
    u16 SupportedModelIDs() override;
    u16 SupportedModelNames() override;

    u16 SupportedLanguageIDs() override { return u"EN,ES,FR,DE,IT,ZH,RU"; }
    u16 SupportedLanguageNames() override
    {
        return u"English,Spanish,French,German,Italian,Chinese,Russian";
    }
    bool SupportsTranslationModelSelection() override { return true; }
    bool TranslateText(const u16 &S, const u16 &FromLang, const u16 &ToLang, const u16 &Params,
                       u16 &OutStr) override;

    // Set-up: interpreter, package, model files and the options form.
    bool IsNeededAppInstalled(int ALang, u16 &InstURI, u16 &MsgText) override;
    bool IsConfigurable() override;
    u16 GetOptsUI(int ALang) override;
    bool SetOptsValues(const u16 &Value) override;
    bool ConfigurePython() override;
    bool CancelConfigurationTask() override;

    // A file name a model may have: letters, digits, ".", "_", "-", ending in ".gguf".
    static bool ValidModelFile(const std::string &Name);
    // Text as a Python string literal in single quotes.
    static std::string PyLiteral(const u16 &Text);
    // The keyword arguments of the parameter text (", max_tokens=200, temp=0.7").
    static u16 KeywordArguments(const u16 &Params);

private:
    struct TRun {
        bool Ok = false;
        u16 Output;
    };
    // Writes Script into a private folder, runs it and reads it back.
    TRun RunScript(const std::string &Script, const std::string &JobName, long TimeLimitMs = 0);
    TRun RunProgram(std::vector<std::string> Argv, const std::string &JobName);
    void HandleError(u16 &Pending, const u16 &Piece);
    std::string Interpreter() const;
    std::string VenvPython() const;
    std::string GetModelFolder(bool UseKnown);
    std::string DefaultModelFile(const std::string &Folder);
    std::string ChosenModel(const u16 &Params, const std::string &Folder);
    std::vector<std::string> ModelFiles(const std::string &Folder) const;
    std::string ModelScriptHead(const std::string &File, const std::string &Folder,
                                bool Download) const;

    std::shared_ptr<const TCatalogue> Catalogue() const;
    void SetCatalogue(TCatalogue List);
    bool FetchCatalogue(TCatalogue &List);
    void LoadCatalogue();
    u16 DisplayName(const std::string &File) const;
    std::string FileOf(const u16 &Name) const;
    void SetProgressTitle(const u16 &Title);
    u16 ProgressTitle() const;

    std::string fInterpreter, fVenv, fCatalogueUrl, fRuntimeSettings, fDefaultModelFolder,
        fStoreLink, fRequirementsFile, fCAFile;
    std::vector<std::string> fRequirement;
    long fTimeLimitMs = 600000;
    std::string fSettingsError;

    mutable std::mutex fLock;
    std::shared_ptr<const TCatalogue> fCatalogue = std::make_shared<TCatalogue>();
    std::string fLoadedModelPath;
    std::atomic<bool> fModelsLoaded{false};
    std::atomic<bool> fConfigCanceled{false};
    std::string fCurJobName, fCurModelFolder;
    std::vector<std::string> fSelectedModels, fShownInForm;
    u16 fProgressTitle;
    std::thread fBackground;
    std::atomic<bool> fClosing{false};
};

} // namespace bvx::plug
