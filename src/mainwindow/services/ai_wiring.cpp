// The AI engines and the settings that belong to them: keys, service roots,
// presets, custom instructions, glossaries and do-not-translate words, handed
// to the engines after every settings load and collected again before a save.
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"

#include "foundation/xml_event_reader.h"

#include "ai/ai_presets.h"
#include "ai/ai_registry.h"
#include "ai/ai_translation.h"
#include "ai/deepl_engine.h"
#include "ai/openai_engine.h"
#include "integrations/http_wrapper.h"
#include "platform/desktop/secret_store.h"
#include "settings/settings.h"
#include "ui/language.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>

namespace bvx
{

namespace
{

const QString kAI = QStringLiteral("AI");
const QString kTranslation = QStringLiteral("Translation");

QString KeyName(const QString &Engine) { return Engine + QStringLiteral("APIKey"); }

// The engines hold the user's keys: set by the first settings load.
bool gKeysHanded = false;

AITextPreset PresetOf(const QString &Text, bool OlderForm)
{
    if (OlderForm) {
        OpenAIPreset older;
        older.FromString(Text);
        return older.AITextPreset();
    }
    AITextPreset p;
    p.FromString(Text);
    return p;
}

} // namespace

// API keys and the proxy password live in the secret store, never in config.xml.
QString OwnSettingsFile(const TSettingsContext &C)
{
    return C.ConfigFileArg.isEmpty() ? C.UserDataFolder + QStringLiteral("config.xml") : C.ConfigFileArg;
}

TSecretStore SettingsSecretStore(const TSettingsContext &C, const QString &Service)
{
    return TSecretStore(QFileInfo(OwnSettingsFile(C)).absolutePath() + QStringLiteral("/secrets"), Service);
}

void TMainServices::ApplyAIUsageFormat()
{
    // The usage text in the interface language.
    if (const auto deepl = BuiltInDeeplEngine()) {
        const QString usage = AppLanguage().TranslateStr(3792);
        deepl->SetUsageFormat(usage.isEmpty() ? QStringLiteral("%d") : usage);
    }
}

void TMainServices::ApplyAISettings()
{
    // A key still found in config.xml moves to the secret store; the next
    // save leaves its old place empty.
    TSecretStore secrets = SettingsSecretStore(fSettings.Context());
    for (const auto &e : RegisteredAIEngines()) {
        const QString name = e->EngineProviderName();
        QString key = fSettings.APIKeys.value(name);
        if (!key.isEmpty() && secrets.Store(KeyName(name), key))
            fSettings.APIKeys.insert(name, QString());
        if (key.isEmpty())
            key = secrets.Lookup(KeyName(name));
        e->SetAPIKey(key);
        // One user agent for every engine; empty leaves each its own.
        e->SetConnectionSettings(QString(), 0, QString(), QString(), fSettings.Str(QStringLiteral("Web"), QStringLiteral("UserAgent")));
    }
    gKeysHanded = true;
    // The program's CA bundle, as for every web request.
    const QString caFile = WebClientSettings().CAFile;
    if (const auto openai = BuiltInOpenAIEngine()) {
        openai->SetRoot(fSettings.Str(kAI, QStringLiteral("OpenAIRoot")));
        openai->SetOrganization(fSettings.Str(kAI, QStringLiteral("OpenAIOrganization")));
        openai->SetCAFile(caFile);
    }
    if (const auto deepl = BuiltInDeeplEngine()) {
        deepl->SetCAFile(caFile);
        deepl->SetRoots(fSettings.Str(kTranslation, QStringLiteral("DeeplRoot")),
                        fSettings.Str(kTranslation, QStringLiteral("DeeplFreeRoot")));
        TDeeplTiming timing;
        timing.TimeoutMs = fSettings.Int(kTranslation, QStringLiteral("DeeplTimeout"));
        timing.TranslateTimeoutMs = fSettings.Int(kTranslation, QStringLiteral("DeeplTranslateTimeout"));
        timing.UsageWaitMs = fSettings.Int(kTranslation, QStringLiteral("DeeplWait"));
        timing.RetryPauseMs = fSettings.Int(kTranslation, QStringLiteral("DeeplRetryPause"));
        deepl->SetTiming(timing);
    }
    ApplyAIUsageFormat();

    TAITextSettings &t = AITextSettings();
    t.DefAITextEngine = fSettings.Str(kAI, QStringLiteral("DefAITextEngine"));
    t.TextInfoInstruction = fSettings.Str(kAI, QStringLiteral("TextInfoInstruction"));
    t.AnswerInstruction = fSettings.Str(kAI, QStringLiteral(" AnswerInstruction"));
    t.UserAITextPresets.clear();
    for (const QString &p : fSettings.AIPresets)
        t.UserAITextPresets << PresetOf(p, fSettings.AIPresetsOlderForm);
    t.LastPresetEdit.FromString(fSettings.Str(kAI, QStringLiteral("LastPresetEdit")));
    t.LastPresetGen.FromString(fSettings.Str(kAI, QStringLiteral("LastPresetGen")));
    const auto &builtIn = BuiltInAITextPresets();
    for (size_t i = 0; i < builtIn.size(); ++i)
        BuiltInAITextPresetVisible()[i] =
            fSettings.BuiltInPresetVisible.value(QStringLiteral("Vis%1").arg(builtIn[i].NameTag), true);

    TTranslationSettings &tr = TranslationSettings();
    tr.DefTranslationEngine = fSettings.Str(kTranslation, QStringLiteral("DefTranslationEngine"));
    const QString words = fSettings.Str(kTranslation, QStringLiteral("IgnoreWords"));
    tr.IgnoreWordList = words.isEmpty() ? QStringList() : words.split(u',');
    ClearGlossaries();
    QDomDocument doc;
    if (!fSettings.GlossariesXml.isEmpty() && SetBoundedContent(doc, fSettings.GlossariesXml))
        LoadGlossariesFromXML(doc.documentElement());

    InitAIEngines([this](const QString &Line) { DoLog(Line, 0); });
}

void TMainServices::StoreAISettings()
{
    TSecretStore secrets = SettingsSecretStore(fSettings.Context());
    for (const auto &e : RegisteredAIEngines()) {
        if (!gKeysHanded)
            break;
        const QString name = e->EngineProviderName();
        // Left in its older scrambled place only when the store refuses it.
        fSettings.APIKeys.insert(name, secrets.Store(KeyName(name), e->APIKey()) ? QString() : e->APIKey());
    }
    const TAITextSettings &t = AITextSettings();
    fSettings.AIPresets.clear();
    for (const AITextPreset &p : t.UserAITextPresets)
        fSettings.AIPresets << p.ToString();
    fSettings.AIPresetsOlderForm = false;
    fSettings.SetValue(kAI, QStringLiteral("LastPresetEdit"), t.LastPresetEdit.ToString());
    fSettings.SetValue(kAI, QStringLiteral("LastPresetGen"), t.LastPresetGen.ToString());
    const auto &builtIn = BuiltInAITextPresets();
    for (size_t i = 0; i < builtIn.size(); ++i)
        fSettings.BuiltInPresetVisible.insert(QStringLiteral("Vis%1").arg(builtIn[i].NameTag),
                                              BuiltInAITextPresetVisible()[i]);
    fSettings.SetValue(kTranslation, QStringLiteral("IgnoreWords"), TranslationSettings().IgnoreWordList.join(u','));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Translation"));
    doc.appendChild(root);
    SaveGlossariesToXML(root, QStringLiteral("glossaries"));
    fSettings.GlossariesXml.clear();
    if (const QDomElement g = root.firstChildElement(); !g.isNull()) {
        QTextStream out(&fSettings.GlossariesXml);
        g.save(out, -1);
    }
}

} // namespace bvx
