// The web client's settings, handed out after every settings load: the
// program-wide proxy, the CA bundle and user agent of all web requests (the
// phrase-file downloads take the same) and the macros' web services.
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"

#include "settings/settings.h"

#include "foundation/http_options.h"
#include "integrations/http_wrapper.h"
#include "integrations/web_functions.h"
#include "phrasefiles/file_hooks.h"
#include "platform/desktop/secret_store.h"

#include <QCoreApplication>

namespace bvx
{

namespace
{
const QString kProxySecret = QStringLiteral("ProxyPassword");
} // namespace

QString TMainServices::MoveProxyPasswordToSecrets()
{
    const QString general = QStringLiteral("General");
    TSecretStore secrets = SettingsSecretStore(fSettings.Context());
    const QString found = fSettings.Str(general, kProxySecret);
    if (found.isEmpty())
        return secrets.Lookup(kProxySecret);
    // Left in its enciphered place only when the store refuses it.
    if (secrets.Store(kProxySecret, found))
        fSettings.SetValue(general, kProxySecret, QString());
    return found;
}

void TMainServices::ApplyWebSettings()
{
    const QString general = QStringLiteral("General"), web = QStringLiteral("Web");
    TProxySettings configured;
    configured.Address = fSettings.Str(general, QStringLiteral("ProxyServer"));
    configured.Port = fSettings.Int(general, QStringLiteral("ProxyPort"));
    configured.User = fSettings.Str(general, QStringLiteral("ProxyUsername"));
    configured.Password = MoveProxyPasswordToSecrets();
    SetProxyState(fSettings.Int(general, QStringLiteral("DoProxy")), configured);

    TWebClientSettings client;
    client.CAFile = fSettings.Str(web, QStringLiteral("CAFile"));
    client.UserAgent = fSettings.Str(web, QStringLiteral("UserAgent"));
    if (client.UserAgent.isEmpty()) {
        const QString version = QCoreApplication::applicationVersion();
        client.UserAgent = version.isEmpty() ? QStringLiteral("Brevantix") : QStringLiteral("Brevantix/") + version;
    }
    SetWebClientSettings(client);

    PhraseFileServices &files = FileServices();
    files.CAFile = client.CAFile;
    files.UserAgent = client.UserAgent;

    SetWebServiceURLs({fSettings.Str(web, QStringLiteral("ShortenerURL")),
                       fSettings.Str(web, QStringLiteral("StatusUpdateURL")),
                       fSettings.Str(web, QStringLiteral("LanguageDetectionURL"))});
}

} // namespace bvx
