#pragma once
// Keeps the HTML view's own context menu out of the phrase editor. Attached
// to the view (and, for a scroll area, its viewport, where the clicks land),
// it takes every context-menu request: no menu of the view shows. When the
// owner sets a browser widget that carries a pop-up menu (a QMenu child of
// it), that menu opens at the clicked point instead.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace bvx
{

class TDocHostUIHandler : public QObject
{
    Q_OBJECT
public:
    explicit TDocHostUIHandler(QObject *Parent = nullptr);
    // Takes View's context-menu requests from now on.
    void Attach(QWidget *View);
    void Detach(QWidget *View);

    // The widget whose pop-up menu replaces the view's; none by default.
    void SetWebBrowser(QWidget *Browser) { FWebBrowser = Browser; }
    QWidget *WebBrowser() const { return FWebBrowser; }
    // FWebBrowser's pop-up menu, if it has one.
    QMenu *BrowserMenu() const;
    // Shows FWebBrowser's menu at the screen point; the request is taken in
    // any case.
    bool ShowContextMenu(const QPoint &GlobalPos);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QPointer<QWidget> FWebBrowser;
};

} // namespace bvx
