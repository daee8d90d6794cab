#pragma once
// The built-in engine for the OpenAI-style web API ("OpenAI", type 0): text,
// translation, model choice, vision and images over one web client, and the
// engine's older preset form.

#include "ai/ai_engine.h"
#include "ai/ai_presets.h"
#include "ai/openai_client.h"

#include <map>
#include <mutex>
#include <thread>

namespace bvx
{

struct OpenAIPreset {
    int NameTag = 0;
    QString Description;
    QString Instruction;
    int MaxTokens = 100;
    long double Temperature = 1;
    long double Top_p = 1;
    long double Presence_Penalty = 0;
    long double Frequency_Penalty = 0;
    QString Stop;
    QString Model = QStringLiteral("gpt-6.1-sol");
    bool ForceCompletions = false;

    void SetDefaults();
    void Assign(const OpenAIPreset &From);
    void FromString(const QString &S);
    QString ToString() const;
    bvx::AITextPreset AITextPreset() const;
    void AssignTextPreset(const bvx::AITextPreset &From);
};

class TOpenAIEngine final : public TAIEngine,
                            public IAIEngineText,
                            public IAIEngineTranslate,
                            public IAIModelSelection,
                            public IAIEngineTextImage,
                            public IAIEngineImage
{
public:
    TOpenAIEngine();

    // The service root; a setting, "https://api.openai.com" by default.
    void SetRoot(const QString &Root);
    void SetCAFile(const QString &File);

    void SetAPIKey(const QString &Value) override;
    void SetConnectionSettings(const QString &AProxyAddr, int AProxyPort, const QString &AProxyUsr,
                               const QString &AProxyPass, const QString &AUserAgent) override;
    bool IsConfigured() override;
    int APIKeyLength() override { return 51; }
    bool CheckConnection() override;
    QString EngineProviderHelpURL() override;
    QString EngineProviderWebURL() override;
    QString EngineProviderName() override { return QStringLiteral("OpenAI"); }
    TAIEngineType EngineType() override { return 0; }
    QString EngineUsageStats(int) override { return {}; }
    QString GetLastEngineError() override;
    int GetLastEngineErrorCode() override;

    bool SupportsCustomInstructions() override { return true; }
    bool GenerateText(const QString &S, const QString &Params, QString &OutStr) override;
    void StartComplexAction(const QString &Params) override;
    bool ExecComplexAction(QString &OutStr) override;
    void AddInput(const QString &S, const QString &Params) override;
    void AddSystemInput(const QString &S, const QString &Params) override;

    QString SupportedLanguageIDs() override;
    QString SupportedLanguageNames() override;
    bool SupportsGlossaries() override { return true; }
    bool SupportsIgnoredWords() override { return true; }
    bool SupportsTranslationModelSelection() override { return true; }
    bool TranslateText(const QString &S, const QString &FromLang, const QString &ToLang,
                       const QString &Params, QString &OutStr) override;
    bool UpdateGlosaary(const QString &, const QString &, const QString &, const QString &) override
    {
        return true;
    }

    // The table's models, then those the service listed beyond it at the
    // last connection check.
    QString SupportedModelIDs() override;
    QString SupportedModelNames() override;
    QStringList NewModels() const;
    QString SupportedSettings(const QString &AModel) override;

    bool SupportsVision(const QString &) override { return true; }
    bool GenerateTextFromImage(const QString &S, const QString &Params, const QString &Img,
                               QString &OutStr) override;
    QString SupportedSizes() override { return QStringLiteral(" 1024x1024,1024x1792,1792x1024"); }
    QString SupportedImageModelIDs() override { return QStringLiteral("dall-e-3,dall-e-2"); }
    QString SupportedImageModelNames() override { return QStringLiteral("DALL-E 3,DALL-E 2"); }
    bool GenerateImage(const QString &S, const QString &Params, QString &OutImg) override;
    bool EditImage(const QString &S, const QString &Params, const QString &OrigImg,
                   QString &OutImg) override;

    // The organization the requests are billed to; empty for the key's own.
    void SetOrganization(const QString &Value);

    // The request last sent is over; the client's answer, error and status.
    TOpenAI &Client() { return fOpenAI; }

private:
    struct TComplexAction {
        QList<TChatMessage> Messages;
        TChatCompletions Settings;
    };
    // Under the request lock, from the client's request events: the settings
    // as they are now go to the client, and its error and status afterwards
    // become the engine's last error.
    void ConnectionSettings();
    void KeepError();
    bool TextRequest(QString Prompt, int MaxTokens, const QString &Stop, long double Frequency,
                     long double Presence, QString Model, long double TopP, long double Temperature,
                     QString &Answer);
    void ImageSize(const TParamList &List, int &W, int &H) const;
    // A generation, or with OrigImg an edit of that image.
    bool ImageRequest(const QString &S, const QString &Params, const QString *OrigImg,
                      QString &OutImg);
    bool Done(const QString &Out) const { return !fOpenAI.IsError() && !Out.isEmpty(); }
    // Starts every request from the builder's first values.
    void ResetChat();

    std::mutex fLock; // one request at a time on the one client
    TOpenAI fOpenAI;
    std::map<std::thread::id, TComplexAction> fComplex; // per calling thread
    std::mutex fComplexLock;
    // The settings, the key and the last error: short holds only, so a
    // settings load never waits for a request that is still running.
    mutable std::mutex fConfigLock;
    QString fRoot = QStringLiteral("https://api.openai.com");
    QString fCAFile;
    QString fOrganization;
    QString fLastError;
    int fLastErrorCode = 0;
    QStringList NewModelsAr; // read by the settings while a request may run
    mutable std::mutex fModelsLock;
};

} // namespace bvx
