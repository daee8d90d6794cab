/*
 * Shows HTML held in memory in a web engine view and turns the engine's asynchronous calls into
 * blocking ones: a callback sets a shared flag while a local event loop runs. A load waits for its
 * end, then switches design mode, attaches the registered event handlers and watches the widget
 * that receives the keys. The program's own scripts and the web channel share the application
 * world, so events reach the handlers although page scripts are off. Since each load makes a new
 * document, handlers have to be registered before the load that is to use them.
 */
#include "macroforms/richtext/html_view/web_browser_ex.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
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

// Longest wait for one script or one read of the HTML; after it the caller gets an empty string.
constexpr int kScriptWaitMs = 3000;

// Shared by the request guard and the page, so both let the same addresses through. The engine
// loads the text given to setHtml as a data: address, so without that scheme LoadFromString would
// fail.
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
    // Called for the program's own setHtml as well as for a clicked link, so it has to accept the
    // addresses of OwnAddress rather than refuse everything.
    bool acceptNavigationRequest(const QUrl &Url, NavigationType, bool) override
    {
        return OwnAddress(Url);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

// Runs the event loop until Done or the time is up.
void WaitUntil(const std::shared_ptr<bool> &Done, int TimeoutMs)
{
    // The loop below handles all events of the thread, so timers and user input can run other code
    // before a caller gets its result.
    if (*Done)
        return;
    QEventLoop loop;
    QTimer tick;
    // The flag is polled every 10 ms instead of the callback ending the loop: a callback that
    // comes after the timeout then touches only the shared flag and result, which it keeps alive
    // itself, and not a loop that is gone.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (*Done)
            loop.quit();
    });
    tick.start(10);
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The channel's page side, read from the channel library itself.
const QString &ChannelScript()
{
    // Read once and kept. When the resource can't be opened the text stays empty, and
    // AttachDocumentEvents then attaches nothing.
    static const QString script = [] {
        QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return script;
}

// The name under which a handler stands in the channel: "dblclick" gives "bvxEvent_dblclick". The
// script in AttachDocumentEvents builds the same name itself, so the prefix must change in both
// places.
QString EventObjectName(const QString &EventName)
{
    return QStringLiteral("bvxEvent_") + EventName;
}

} // namespace

int TEventObject::Invoke(int DispId, const QVariantMap &Event)
{
    if (DispId != 0)
        return E_NOTIMPL;
    if (FOnEvent)
        FOnEvent(Event);
    return S_OK;
}

TWebBrowserEx::TWebBrowserEx(QWidget *Parent) : QWidget(Parent)
{
    // The program's profile keeps nothing on disk (it is off the record);
    // what this page may do is set on the page itself.
    fView = new QWebEngineView(this);
    auto *page = new TSealedPage(QWebEngineProfile::defaultProfile(), fView);
    // Set on the page and not on the default profile, which other pages may share. The page owns
    // the guard, and the view owns the page.
    page->setUrlRequestInterceptor(new TRequestGuard(page));
    QWebEngineSettings *s = page->settings();
    // This covers the page's main world only; RunScript works in the application world and still
    // runs.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    fView->setPage(page);
    // The page's scripts stay off: only the program's own script, in a world
    // of its own, reaches the event handlers through this channel.
    fChannel = new QWebChannel(this);
    // Must be the world RunScript uses, or its scripts would not find qt.webChannelTransport.
    page->setWebChannel(fChannel, QWebEngineScript::ApplicationWorld);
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
    // Connected before setHtml so that the end of the load can't be missed.
    const QMetaObject::Connection c =
        connect(page, &QWebEnginePage::loadFinished, this, [done, ok](bool Ok) {
            *ok = Ok;
            *done = true;
        });
    // ExecCommand and HasSelection refuse to work while the wait below runs events.
    fLoaded = false;
    page->setHtml(html, QUrl(QStringLiteral("about:blank")));
    WaitUntil(done, TimeoutMs);
    // A loadFinished that comes after the timeout, or belongs to a later load, must not count for
    // this one.
    disconnect(c);
    // Still false after a timeout too, so a slow load and a failed one both give 1.
    if (!*ok)
        return 1;
    fLoaded = true;
    fDesign = DesignMode;
    if (DesignMode)
        RunScript(QStringLiteral("document.designMode = 'on'; document.designMode"));
    AttachDocumentEvents();
    WatchKeys();
    return 0;
}

void TWebBrowserEx::WatchKeys()
{
    // Keys go to an inner widget of the view, its focus proxy, which the engine may replace; hence
    // the new look after each load. An unchanged target is left alone, so the destroyed signal is
    // connected once for it.
    QObject *target = fView->focusProxy();
    if (!target || target == fKeyTarget)
        return;
    if (fKeyTarget)
        fKeyTarget->removeEventFilter(this);
    fKeyTarget = target;
    target->installEventFilter(this);
    // The comparison keeps the end of an earlier target from clearing the pointer to the one
    // watched now.
    connect(target, &QObject::destroyed, this, [this, target] {
        if (fKeyTarget == target)
            fKeyTarget = nullptr;
    });
}

bool TWebBrowserEx::eventFilter(QObject *Watched, QEvent *Event)
{
    // While the document is edited its editing keys are the page's: the
    // window's shortcuts on the same keys (delete an item, go to the last
    // row …) do not take them away.
    if (Watched == fKeyTarget && fDesign && Event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        bool keep = false;
        // Ctrl+Left and Shift+End stay with the page, while Alt+Left is left to the window's
        // shortcuts.
        if (!(mods & (Qt::AltModifier | Qt::MetaModifier))) {
            switch (key->key()) {
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                keep = true;
                break;
            case Qt::Key_A:
            case Qt::Key_C:
            case Qt::Key_V:
            case Qt::Key_X:
            case Qt::Key_Y:
            case Qt::Key_Z:
                // The letters count only with Ctrl: Ctrl+Z is kept for the page, a plain Z needs
                // no protection here.
                keep = mods & Qt::ControlModifier;
                break;
            default:
                break;
            }
        }
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of firing the shortcut.
        if (keep)
            Event->accept();
    }
    return QWidget::eventFilter(Watched, Event);
}

void TWebBrowserEx::SetDocumentEvent(const QString &EventName, TEventObject *Handler)
{
    const QString name = EventObjectName(EventName);
    // The old handler leaves the channel before it is deleted. Registering the same handler again
    // only renews its entry, so it must survive this step.
    if (QObject *old = fChannel->registeredObjects().value(name)) {
        fChannel->deregisterObject(old);
        if (old != Handler)
            delete old;
    }
    // Keeps each name in the list once; a name listed twice would get two listeners and call its
    // handler twice per event.
    fEvents.removeAll(EventName);
    if (!Handler)
        return;
    Handler->setParent(this);
    fChannel->registerObject(name, Handler);
    fEvents.append(EventName);
}

void TWebBrowserEx::AttachDocumentEvents()
{
    if (fEvents.isEmpty() || ChannelScript().isEmpty())
        return;
    // As a JSON array the names are a valid script literal, with quotes escaped. The script
    // returns before its listeners exist, since they are added only when the channel has answered.
    // They listen in the capture phase, and a double-clicked picture is also remembered in
    // window.bvxPicture for InsertImage.
    const QString names = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(fEvents)).toJson(QJsonDocument::Compact));
    // A double click on a picture selects it, so that a command on the
    // selection acts on that picture.
    RunScript(ChannelScript() + QStringLiteral(R"(
;(function (names) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        names.forEach(function (name) {
            var handler = channel.objects['bvxEvent_' + name];
            if (!handler)
                return;
            document.addEventListener(name, function (e) {
                var t = e.target;
                if (!t || !t.tagName)
                    return;
                var tag = t.tagName.toLowerCase();
                if (name === 'dblclick' && tag === 'img') {
                    window.bvxPicture = t;
                    var r = document.createRange();
                    r.selectNode(t);
                    var s = window.getSelection();
                    s.removeAllRanges();
                    s.addRange(r);
                }
                handler.Invoke(0, {tag: tag, href: t.getAttribute('href') || '',
                                   src: t.getAttribute('src') || '', x: e.clientX, y: e.clientY});
            }, true);
        });
    });
    return 'attached';
})(%1))")
                                    .arg(names));
}

bool TWebBrowserEx::HasSelection() const
{
    return fLoaded && fView->page()->hasSelection();
}

void TWebBrowserEx::SetContextMenu(std::function<void(const QPoint &Global)> Popup)
{
    fView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        fView, &QWidget::customContextMenuRequested, this,
        [this, Popup = std::move(Popup)](const QPoint &Pos) { Popup(fView->mapToGlobal(Pos)); });
}

bool TWebBrowserEx::ExecCommand(const QString &Command, const QString &Value)
{
    if (!fLoaded)
        return false;
    QWebEnginePage *page = fView->page();
    static const QHash<QString, QWebEnginePage::WebAction> actions = {
        {QStringLiteral("Cut"), QWebEnginePage::Cut},
        {QStringLiteral("Copy"), QWebEnginePage::Copy},
        {QStringLiteral("Paste"), QWebEnginePage::Paste},
        {QStringLiteral("SelectAll"), QWebEnginePage::SelectAll},
        {QStringLiteral("Undo"), QWebEnginePage::Undo}};
    if (const auto a = actions.constFind(Command); a != actions.constEnd()) {
        // The action reports nothing back, so true means that it was sent, not that it changed the
        // document.
        page->triggerAction(*a);
        return true;
    }
    // A script's boolean arrives as the text "true" or "false"; a timeout gives an empty text and
    // so counts as false.
    if (Command == u"Delete")
        return RunScript(QStringLiteral("document.execCommand('delete', false, null)")) == u"true";
    if (Command == u"InsertImage") {
        // The array wrapper is there to get Value quoted and escaped as JSON: a"b becomes
        // ["a\"b"], and the script takes element 0.
        const QString arg =
            QString::fromUtf8(QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact));
        // A dialog in between took the focus: the document gets it back
        // with the selection it had.
        fView->setFocus();
        // The selection is read before window.focus() and set again after it. A remembered picture
        // that is still in the document takes the place of that selection. If the insert command
        // is refused, the picture's src is changed directly, and its width and height go so that
        // the old size isn't forced on the new picture.
        return RunScript(
                   QStringLiteral("(function (v) {"
                                  " var s = window.getSelection();"
                                  " var r = s.rangeCount ? s.getRangeAt(0) : null;"
                                  " window.focus();"
                                  " var p = window.bvxPicture;"
                                  " if (p && p.isConnected) {"
                                  "  r = document.createRange(); r.selectNode(p); }"
                                  " if (r) { s.removeAllRanges(); s.addRange(r); }"
                                  " if (document.execCommand('insertImage', false, v)) return true;"
                                  " if (!p || !p.isConnected) return false;"
                                  " p.setAttribute('src', v); p.removeAttribute('width');"
                                  " p.removeAttribute('height'); return true;"
                                  "})(%1[0])")
                       .arg(arg)) == u"true";
    }
    return false;
}

QString TWebBrowserEx::RunScript(const QString &Script)
{
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QString>();
    // The callback owns its share of flag and result, so it may come after this method has given
    // up waiting.
    fView->page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                                 [done, result](const QVariant &V) {
                                     *result = V.toString();
                                     *done = true;
                                 });
    WaitUntil(done, kScriptWaitMs);
    // An empty text can mean a timeout or a script without a result; callers can't tell them
    // apart.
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
    // The mark would otherwise be taken for the first character of the document.
    if (HTML.startsWith(QChar(0xFEFF)))
        HTML.remove(0, 1);
}

} // namespace bvx
