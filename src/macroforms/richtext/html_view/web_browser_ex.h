#pragma once
// A browser control for HTML held by the program: it never goes on the
// net or to files (pages come only from the program as about: or data:
// addresses, every other request is refused), runs no page scripts, keeps
// nothing on disk (the program's profile is off the record), and can put
// its document into design (editing) mode.

#include <QWidget>

class QWebEngineView;

namespace bvx
{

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

    QWebEngineView *View() const { return fView; }

private:
    QString RunScript(const QString &Script);
    QWebEngineView *fView = nullptr;
};

} // namespace bvx
