#include "platform/webview/page_waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include <unistd.h>

namespace bvx
{

namespace
{

// The one window, and what its last navigation reached.
struct TPageWindow {
    QPointer<QWebEngineView> View;
    bool Started = false;
    bool Loaded = false;
};

TPageWindow &PageWindow()
{
    static TPageWindow w;
    return w;
}

QWebEngineView *EnsureView()
{
    TPageWindow &w = PageWindow();
    if (w.View)
        return w.View;
    auto *v = new QWebEngineView;
    v->setAttribute(Qt::WA_DeleteOnClose, false);
    // The page is there to be seen; the keyboard stays with the window the
    // phrase is written into.
    v->setAttribute(Qt::WA_ShowWithoutActivating, true);
    v->setWindowTitle(QStringLiteral("Brevantix"));
    v->resize(1024, 720);
    // A page from the web never reads the user's files.
    v->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    QObject::connect(v, &QWebEngineView::loadStarted, v, [] {
        PageWindow().Started = true;
        PageWindow().Loaded = false;
    });
    QObject::connect(v, &QWebEngineView::loadFinished, v, [](bool Ok) {
        TPageWindow &pw = PageWindow();
        if (pw.Started)
            pw.Loaded = Ok;
    });
    QObject::connect(v, &QWebEngineView::titleChanged, v, [v](const QString &Title) {
        v->setWindowTitle(Title.isEmpty() ? QStringLiteral("Brevantix")
                                          : Title + QStringLiteral(" - Brevantix"));
    });
    w.View = v;
    return v;
}

void DefaultPause(int SliceMs)
{
    QEventLoop loop;
    QTimer::singleShot(SliceMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Only web pages: the view would also show local files and other schemes.
QUrl WebAddress(const QString &Text)
{
    QString t = Text.trimmed();
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        t.prepend(QStringLiteral("http://"));
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QUrl();
    return url;
}

} // namespace

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's sandbox cannot run for the superuser, and the engine does
    // not start at all with it asked for.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool TWebPageWaiter::WaitFor(const QString &URL, int TimeoutMs, const TPageWaitPorts &Ports)
{
    const QUrl url = WebAddress(URL);
    if (url.isEmpty())
        return false;
    const auto pause = Ports.Pause ? Ports.Pause : std::function<void(int)>(DefaultPause);
    QWebEngineView *v = EnsureView();
    TPageWindow &w = PageWindow();
    w.Started = false;
    w.Loaded = false;
    QElapsedTimer clock;
    clock.start();
    v->setUrl(url);
    if (!v->isVisible())
        v->show();
    v->raise();
    while (!w.Loaded) {
        if (Ports.Stop && Ports.Stop())
            break;
        if (TimeoutMs > 0 && clock.elapsed() >= TimeoutMs)
            break;
        pause(TimeoutMs > 0 ? int(std::clamp<qint64>(TimeoutMs - clock.elapsed(), 1, 50)) : 50);
        if (!w.View || !w.View->isVisible())
            break; // the user closed the window
    }
    return w.Loaded;
}

QWidget *TWebPageWaiter::Window()
{
    return PageWindow().View;
}

void TWebPageWaiter::CloseWindow()
{
    TPageWindow &w = PageWindow();
    delete w.View.data();
    w.View = nullptr;
    w.Started = w.Loaded = false;
}

bool OpenURLAndWait(const QString &URL, int TimeoutMs, const TPageWaitPorts &Ports)
{
    TWebPageWaiter waiter;
    if (!waiter.WaitFor(URL, TimeoutMs, Ports))
        return false;
    // The page settles: scripts that run after the load, redirects.
    const auto pause = Ports.Pause ? Ports.Pause : std::function<void(int)>(DefaultPause);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000 && !(Ports.Stop && Ports.Stop()))
        pause(int(std::clamp<qint64>(1000 - settle.elapsed(), 1, 50)));
    return true;
}

} // namespace bvx
