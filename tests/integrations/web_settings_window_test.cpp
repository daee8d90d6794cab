// The main window hands the web settings out on every settings load: the
// program's proxy (as every web request then uses it), the CA bundle and
// user agent, and the addresses of the macros' web services.
#include "ai/ai_mock_server.h"
#include "recording_proxy.h"

#include "foundation/http_options.h"
#include "integrations/http_wrapper.h"
#include "integrations/web_functions.h"
#include "mainwindow/window_home.h"
#include "mainwindow/frame/window_sink.h"
#include "phrasefiles/file_hooks.h"
#include "settings/settings_file.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

const QString kPassword = QStringLiteral("w1ndow-pr0xy-pw");

class WebSettingsOfTheWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fHome.Prepare()); }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
        SetProxyState(pmNoProxy, {});
        SetWebClientSettings({});
        SetWebServiceURLs({});
    }
    QString Config() const { return fWnd->Paths().UserDataFolder + QStringLiteral("config.xml"); }

    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(WebSettingsOfTheWindow, EverySettingsLoadHandsThemOut)
{
    // A new user's start: no proxy, the system store, the program's agent,
    // no web service.
    SetProxyState(pmConfigured, {QStringLiteral("left.example"), 1, QString(), QString()});
    fWnd = fHome.StartWindow();
    EXPECT_EQ(ProxyStateMode(), pmNoProxy);
    EXPECT_TRUE(ProgramProxy().Address.isEmpty());
    EXPECT_TRUE(WebClientSettings().CAFile.isEmpty());
    EXPECT_TRUE(WebClientSettings().UserAgent.startsWith(QStringLiteral("Brevantix")));
    EXPECT_EQ(FileServices().UserAgent, WebClientSettings().UserAgent);
    EXPECT_TRUE(WebServiceURLs().Shortener.isEmpty());

    // The user sets a proxy with a login, a CA bundle and a service.
    TRecordingProxy proxy(TRecordingProxy::TMode::Serve, "through the window's proxy");
    TSettings &s = fWnd->Settings();
    s.SetValue(QStringLiteral("General"), QStringLiteral("DoProxy"), 1);
    s.SetValue(QStringLiteral("General"), QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1"));
    s.SetValue(QStringLiteral("General"), QStringLiteral("ProxyPort"), proxy.Port());
    s.SetValue(QStringLiteral("General"), QStringLiteral("ProxyUsername"), QStringLiteral("ann"));
    s.SetValue(QStringLiteral("General"), QStringLiteral("ProxyPassword"), kPassword);
    s.SetValue(QStringLiteral("Web"), QStringLiteral("CAFile"), QStringLiteral("/etc/brevantix/ca.pem"));
    s.SetValue(QStringLiteral("Web"), QStringLiteral("UserAgent"), QStringLiteral("Brevantix-Test/1"));
    s.SetValue(QStringLiteral("Web"), QStringLiteral("LanguageDetectionURL"), QStringLiteral("https://lang.example"));
    fWnd->SaveSettings(QString(), true);
    QFile stored(Config());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    stored.close();
    EXPECT_FALSE(text.contains(kPassword.toUtf8()));
    // The password went to the secret store: config.xml, read as the program
    // reads it, keeps its place empty.
    TSettings reread;
    reread.SetContext(s.Context());
    ASSERT_TRUE(LoadSettingsFile(reread, false, Config(), false, {}).Loaded);
    EXPECT_TRUE(reread.Str(QStringLiteral("General"), QStringLiteral("ProxyPassword")).isEmpty());
    SetProxyState(pmNoProxy, {});
    fWnd->Sink().ReloadSettings();

    EXPECT_EQ(ProxyStateMode(), pmConfigured);
    const TProxySettings p = ProgramProxy();
    EXPECT_EQ(p.Address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.Port, proxy.Port());
    EXPECT_EQ(p.User, QStringLiteral("ann"));
    EXPECT_TRUE(p.Password == kPassword);
    EXPECT_EQ(FileServices().CAFile, QStringLiteral("/etc/brevantix/ca.pem"));
    EXPECT_EQ(WebClientSettings().CAFile, QStringLiteral("/etc/brevantix/ca.pem"));
    EXPECT_EQ(FileServices().UserAgent, QStringLiteral("Brevantix-Test/1"));
    EXPECT_EQ(WebServiceURLs().LanguageDetection, QStringLiteral("https://lang.example"));

    // A download now goes through that proxy with its login.
    TAIMockServer origin;
    origin.Answer("/f", 200, "direct", "text/plain");
    const QString target = fHome.Home.filePath(QStringLiteral("f.txt"));
    ASSERT_TRUE(DownloadFile(origin.Root() + QStringLiteral("/f"), target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "through the window's proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u); // the advanced mode takes the answer
    EXPECT_TRUE(origin.Requests().empty());

    // Switched off again: the next load takes it away.
    s.SetValue(QStringLiteral("General"), QStringLiteral("DoProxy"), 0);
    fWnd->SaveSettings(QString(), true);
    fWnd->Sink().ReloadSettings();
    EXPECT_TRUE(ProgramProxy().Address.isEmpty());
    EXPECT_FALSE(Log.LogStrings().join(u'\n').contains(kPassword));
}
