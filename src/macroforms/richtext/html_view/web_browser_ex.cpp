#include "macroforms/richtext/html_view/web_browser_ex.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

namespace bvx
{

namespace
{

constexpr int kScriptWaitMs = 3000;

bool OwnAddress(const QUrl &Url)
{
    const QString scheme = Url.scheme().toLower();
    return scheme == u"about" || scheme == u"data";
}

// Every request for something not held by the program itself is refused.
class TRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &Info) override
    {
        if (OwnAddress(Info.requestUrl()))
            return;
        Info.block(true);
    }
};

// Links and forms lead nowhere: only the program's own documents are shown.
class TSealedPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &Url, NavigationType, bool) override
    {
        return OwnAddress(Url);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

// Runs the event loop until Done or the time is up.
void WaitUntil(const std::shared_ptr<bool> &Done, int TimeoutMs)
{
    if (*Done)
        return;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (*Done)
            loop.quit();
    });
    tick.start(10);
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TWebBrowserEx::TWebBrowserEx(QWidget *Parent) : QWidget(Parent)
{
    // The program's profile keeps nothing on disk (it is off the record);
    // what this page may do is set on the page itself.
    fView = new QWebEngineView(this);
    auto *page = new TSealedPage(QWebEngineProfile::defaultProfile(), fView);
    page->setUrlRequestInterceptor(new TRequestGuard(page));
    QWebEngineSettings *s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    fView->setPage(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fView);
    setFocusProxy(fView);
}

TWebBrowserEx::~TWebBrowserEx() = default;

int TWebBrowserEx::LoadFromString(const QString &HTML, bool DesignMode, int TimeoutMs)
{
    QString html = HTML;
    if (!html.contains(QLatin1String("<HEAD>")) && !html.contains(QLatin1String("<head>")))
        html.prepend(QStringLiteral(
            "<HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></HEAD>"));
    auto done = std::make_shared<bool>(false);
    auto ok = std::make_shared<bool>(false);
    QWebEnginePage *page = fView->page();
    const QMetaObject::Connection c =
        connect(page, &QWebEnginePage::loadFinished, this, [done, ok](bool Ok) {
            *ok = Ok;
            *done = true;
        });
    page->setHtml(html, QUrl(QStringLiteral("about:blank")));
    WaitUntil(done, TimeoutMs);
    disconnect(c);
    if (!*ok)
        return 1;
    if (DesignMode)
        RunScript(QStringLiteral("document.designMode = 'on'; document.designMode"));
    return 0;
}

QString TWebBrowserEx::RunScript(const QString &Script)
{
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QString>();
    fView->page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                                 [done, result](const QVariant &V) {
                                     *result = V.toString();
                                     *done = true;
                                 });
    WaitUntil(done, kScriptWaitMs);
    return *done ? *result : QString();
}

void TWebBrowserEx::GetBodyText(QString &Text)
{
    Text = RunScript(QStringLiteral("document.body ? document.body.innerText : ''"));
}

void TWebBrowserEx::GetDocumentHTML(QString &HTML)
{
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QString>();
    fView->page()->toHtml([done, result](const QString &H) {
        *result = H;
        *done = true;
    });
    WaitUntil(done, kScriptWaitMs);
    HTML = *done ? *result : QString();
    if (HTML.startsWith(QChar(0xFEFF)))
        HTML.remove(0, 1);
}

} // namespace bvx
