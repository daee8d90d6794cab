#pragma once
// A browser control for HTML held by the program: it never goes on the
// net or to files (pages come only from the program as about: or data:
// addresses, every other request is refused), runs no page scripts, keeps
// nothing on disk (the program's profile is off the record), and can put
// its document into design (editing) mode.

#include <QObject>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QWebChannel;
class QWebEngineView;

namespace bvx
{

// The handler of one document event. The page calls Invoke through the
// browser's channel each time the event fires; identifier 0 is the event,
// any other is refused. Event holds what the page tells of the element
// under the mouse: "tag" (lower case), "href", "src", and "x", "y" in the
// view's coordinates.
class TEventObject : public QObject
{
    Q_OBJECT
public:
    using TOnEvent = std::function<void(const QVariantMap &Event)>;
    static constexpr int S_OK = 0;
    static constexpr int E_NOTIMPL = int(0x80004001u);

    explicit TEventObject(TOnEvent OnEvent, QObject *Parent = nullptr)
        : QObject(Parent), FOnEvent(std::move(OnEvent))
    {
    }
    Q_INVOKABLE int Invoke(int DispId, const QVariantMap &Event);

private:
    TOnEvent FOnEvent;
};

class TWebBrowserEx : public QWidget
{
public:
    explicit TWebBrowserEx(QWidget *Parent = nullptr);
    ~TWebBrowserEx() override;

    // Loads HTML as the document (a document without a head gets the UTF-8
    // declaration) and waits, at most TimeoutMs, until it is there; 0 when it
    // loaded, 1 when not. DesignMode makes the document editable.
    int LoadFromString(const QString &HTML, bool DesignMode, int TimeoutMs = 3000);
    // The text of the document's body; empty on any error.
    void GetBodyText(QString &Text);
    // The document as HTML, without a byte-order mark.
    void GetDocumentHTML(QString &HTML);

    // Handlers of the document's events ("mouseover", "dblclick"), attached
    // to every document loaded from now on. The browser keeps them.
    void SetDocumentEvent(const QString &EventName, TEventObject *Handler);
    // Runs an editing command on the document: "Cut", "Copy", "Paste",
    // "Delete", "SelectAll", "Undo" or "InsertImage" (Value: the picture as
    // a data: address). False when there is no document or the command is
    // unknown.
    bool ExecCommand(const QString &Command, const QString &Value = QString());
    bool HasDocument() const { return fLoaded; }
    // Text or a picture of the document is selected.
    bool HasSelection() const;
    // The program's context menu in place of the browser's: Popup is called
    // with the mouse position (global).
    void SetContextMenu(std::function<void(const QPoint &Global)> Popup);

    QWebEngineView *View() const { return fView; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString RunScript(const QString &Script);
    void AttachDocumentEvents();
    void WatchKeys();
    QObject *fKeyTarget = nullptr;
    bool fDesign = false;
    QWebEngineView *fView = nullptr;
    QWebChannel *fChannel = nullptr;
    QStringList fEvents;
    bool fLoaded = false;
};

} // namespace bvx
