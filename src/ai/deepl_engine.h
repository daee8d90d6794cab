#pragma once
// The built-in translation engine ("Deepl", type 1): usage, languages,
// glossaries kept on the service and translation, over the service's REST
// interface with form fields.

#include "ai/ai_engine.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <mutex>

namespace bvx
{

// One REST request and its reply; the header lines are kept for the error
// text of replies that are no JSON.
struct TRESTReply {
    bool Ok = false; // the request reached the service
    long Status = 0;
    QByteArray Content;
    QString HeaderLines;
    QString Error;
};

struct TDeeplTiming {
    int TimeoutMs = 10000;          // every request but a translation
    int TranslateTimeoutMs = 120000;
    int UsageWaitMs = 1500;         // after the first usage query
    int RetryPauseMs = 2000;        // before another translation attempt
};

class TDeeplAIEngine final : public TAIEngine, public IAIEngineTranslate
{
public:
    TDeeplAIEngine();

    void SetRoots(const QString &PaidRoot, const QString &FreeRoot);
    void SetTiming(const TDeeplTiming &Timing);
    void SetCAFile(const QString &File);
    // The usage text's format, "%d" until the interface language gives its own.
    void SetUsageFormat(const QString &Format);
    QString UsageFormat() const;

    void SetAPIKey(const QString &Value) override;
    int APIKeyLength() override { return 36; }
    bool IsConfigured() override;
    bool CheckConnection() override;
    QString EngineProviderHelpURL() override;
    QString EngineProviderWebURL() override;
    QString EngineProviderName() override { return QStringLiteral("Deepl"); }
    TAIEngineType EngineType() override { return 1; }
    QString EngineUsageStats(int ALang) override;
    QString GetLastEngineError() override;

    QString SupportedLanguageIDs() override;
    QString SupportedLanguageNames() override;
    bool SupportsGlossaries() override { return true; }
    bool SupportsIgnoredWords() override { return true; }
    bool SupportsTranslationModelSelection() override { return false; }
    bool TranslateText(const QString &S, const QString &FromLang, const QString &ToLang, const QString &Params,
                       QString &OutStr) override;
    bool UpdateGlosaary(const QString &AGlossaryName, const QString &AFromLang, const QString &AToLang,
                        const QString &ADict) override;
    bool DeleteGlossary(const QString &Name);
    bool UsesFreeEndpoint() const { return fUseFreeEndpoint; }

private:
    using TFields = QList<QPair<QString, QString>>;
    TRESTReply Request(const char *Method, const QString &Resource, const TFields &Fields, int TimeoutMs,
                       bool Free);
    TRESTReply Request(const char *Method, const QString &Resource, const TFields &Fields = {}, int TimeoutMs = 0)
    {
        return Request(Method, Resource, Fields, TimeoutMs, fUseFreeEndpoint);
    }
    bool EnsureReady();
    bool UsageQuery(bool Free, qint64 &Count, qint64 &Limit);
    void LoadLanguages();
    bool LoadGlossaries();
    QString GlossaryID(const QString &Name) const;
    void SetError(const QString &E);
    TDeeplTiming Timing() const;

    // One request at a time, with the state the service's answers fill in.
    mutable std::recursive_mutex fLock;
    // The settings, the key and the last error: short holds only, so a
    // settings load never waits for a request that is still running.
    mutable std::mutex fConfigLock;
    QString fPaidRoot = QStringLiteral("https://api.deepl.com");
    QString fFreeRoot = QStringLiteral("https://api-free.deepl.com");
    QString fCAFile;
    TDeeplTiming fTiming;
    QString fUsageFormat = QStringLiteral("%d");
    QString fLastError;
    bool fUseFreeEndpoint = false;
    bool fUsageChecked = false;
    bool fLanguagesLoaded = false;
    QStringList fLanguageIDs;
    QStringList fLanguageNames;
    QList<QPair<QString, QString>> fGlossaryIDs; // name, id; the first of a name wins
};

} // namespace bvx
