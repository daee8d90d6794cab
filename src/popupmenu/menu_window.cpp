// Menu windows.

#include "popupmenu/menu_window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace bvx {

// Wraps a frameless Qt window that turns raw events into callbacks for its owner and handles
// moving and resizing itself. A left press on the caption or on a resizable edge stores the
// pointer's global position and the window geometry and grabs the mouse. Each move then applies
// the pointer's offset to that stored geometry, and the release ends the drag. Events outside a
// drag go to the owner's handlers, and Buffer is drawn after OnPaint has run. A caption click is
// reported late, by a timer, so that a double click can cancel it.
TExForm::TExForm(bool noFocus, bool bypassWindowManager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           (noFocus ? Qt::WindowDoesNotAcceptFocus : Qt::Widget) |
                           (bypassWindowManager ? Qt::X11BypassWindowManagerHint : Qt::Widget)),
      fNoFocus(noFocus)
{
    if (noFocus)
        setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not clear the background before painting, so Buffer has to cover the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held, and OnMouseMove
    // could not follow a hovering pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(noFocus ? Qt::NoFocus : Qt::StrongFocus);
    fMouseTimer.setSingleShot(true);
    fMouseTimer.setInterval(500);
    QObject::connect(&fMouseTimer, &QTimer::timeout, this, [this] {
        // A drag or a double click has cleared the flag by now, so the timeout reports nothing.
        if (!fIsSingleClick)
            return;
        fIsSingleClick = false;
        if (auto h = OnTitleBarClick)
            h();
    });
}

TExForm::~TExForm() = default;

QLineEdit *TExForm::SearchEdit()
{
    // Created on first use and owned by the window. fSearchEdit is a QPointer, so an edit deleted
    // elsewhere reads as null and is created again.
    if (!fSearchEdit) {
        fSearchEdit = new QLineEdit(this);
        fSearchEdit->setFrame(false);
        fSearchEdit->setFocusPolicy(fNoFocus ? Qt::NoFocus : Qt::ClickFocus);
        fSearchEdit->hide();
    }
    return fSearchEdit;
}

TExHitTest TExForm::HitTest(const QPoint &p) const
{
    // With SizingBorder 6 and a width of 200, x from 0 to 5 is the left edge and x from 195 is the
    // right one. Corners need both directions resizable; with only the width free, a corner point
    // falls through to left or right.
    const int b = SizingBorder;
    // A collapsed window keeps its height, so its top and bottom edges do not react.
    const bool w = CanResizePopupWidth, h = CanResizePopupHeight && !Collapsed;
    if (CanResizePopup()) {
        if (p.y() < b && h) {
            if (p.x() < b && w)
                return htTopLeft;
            if (p.x() > width() - b && w)
                return htTopRight;
            return htTop;
        }
        if (p.y() > height() - b && h) {
            if (p.x() < b && w)
                return htBottomLeft;
            if (p.x() > width() - b && w)
                return htBottomRight;
            return htBottom;
        }
        if (p.x() < b && w)
            return htLeft;
        if (p.x() > width() - b && w)
            return htRight;
    }
    if (auto title = OnGetTitlebarHeight) {
        const QSize t = title();
        // The rows up to and including SizingBorder do not count as caption, even when no edge can
        // be resized.
        if (p.y() > b && p.y() < t.height() && p.x() < t.width())
            return htCaption;
    }
    return htClient;
}

void TExForm::paintEvent(QPaintEvent *e)
{
    // The handler runs before the drawing, so what it paints into Buffer shows in the same pass.
    if (auto h = OnPaint)
        h(e);
    QPainter p(this);
    if (!Buffer.isNull())
        p.drawImage(0, 0, Buffer);
}

void TExForm::mousePressEvent(QMouseEvent *e)
{
    const TExHitTest hit = HitTest(e->position().toPoint());
    if (e->button() == Qt::LeftButton && hit == htCaption) {
        fIsMoving = true;
        fIsSingleClick = true;
        fMouseTimer.start();
        fPressGlobal = e->globalPosition().toPoint();
        fStartGeometry = geometry();
        grabMouse();
        return;
    }
    if (e->button() == Qt::LeftButton && hit != htClient) {
        fResizeMode = hit;
        fPressGlobal = e->globalPosition().toPoint();
        fStartGeometry = geometry();
        grabMouse(); // only while dragging an edge
        if (auto h = OnStartSize)
            h();
        return;
    }
    if (auto h = OnMousePress)
        h(e);
}

void TExForm::BeginMove(const QPoint &GlobalPress)
{
    // Starts the same move as a caption press but leaves the click timer alone, so a press here
    // starts no title-bar click.
    fIsMoving = true;
    fIsSingleClick = true;
    fPressGlobal = GlobalPress;
    fStartGeometry = geometry();
    grabMouse();
}

void TExForm::mouseMoveEvent(QMouseEvent *e)
{
    if (fIsMoving) {
        const QPoint d = e->globalPosition().toPoint() - fPressGlobal;
        if (d.manhattanLength() > 2)
            fIsSingleClick = false; // a move, not a click
        // The offset is taken from the press and added to the start position, so rounding or
        // skipped events do not add up.
        move(fStartGeometry.topLeft() + d);
        return;
    }
    if (fResizeMode > 0) {
        const QPoint d = e->globalPosition().toPoint() - fPressGlobal;
        QRect r = fStartGeometry;
        switch (fResizeMode) {
        // Only the dragged side moves: with htLeft and the pointer 30 px to the right, the left
        // side shifts by 30 and the width shrinks by 30.
        case htLeft: r.setLeft(r.left() + d.x()); break;
        case htRight: r.setRight(r.right() + d.x()); break;
        case htTop: r.setTop(r.top() + d.y()); break;
        case htBottom: r.setBottom(r.bottom() + d.y()); break;
        case htTopLeft: r.setTopLeft(r.topLeft() + d); break;
        case htTopRight:
            r.setTop(r.top() + d.y());
            r.setRight(r.right() + d.x());
            break;
        case htBottomLeft:
            r.setBottom(r.bottom() + d.y());
            r.setLeft(r.left() + d.x());
            break;
        case htBottomRight: r.setBottomRight(r.bottomRight() + d); break;
        default: break;
        }
        // The owner gets the rectangle by reference and can limit or snap it before it is applied.
        if (auto h = OnSizing)
            h(r);
        setGeometry(r);
        return;
    }
    if (auto h = OnMouseMove)
        h(e);
}

void TExForm::mouseReleaseEvent(QMouseEvent *e)
{
    if (fIsMoving) {
        releaseMouse();
        fIsMoving = false;
        if (!fIsSingleClick)
            if (auto h = OnEndMove)
                h(x(), y());
        return;
    }
    if (fResizeMode > 0) {
        releaseMouse();
        // Runs before fResizeMode is reset, so the handler can still ask ResizeMode() which edge
        // was dragged.
        if (auto h = OnEndSize)
            h();
        fResizeMode = -1;
        return;
    }
    if (auto h = OnMouseRelease)
        h(e);
}

void TExForm::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Cancels the click still waiting in fMouseTimer; otherwise a double click would also count as
    // a single one.
    fIsSingleClick = false;
    if (HitTest(e->position().toPoint()) == htCaption) {
        if (auto h = OnTitleBarDblClick)
            h();
        return;
    }
    if (auto h = OnMouseDblClick)
        h(e);
}

void TExForm::wheelEvent(QWheelEvent *e)
{
    if (auto h = OnWheel)
        h(e);
}

void TExForm::keyPressEvent(QKeyEvent *e)
{
    // A handler that returns true has consumed the key; otherwise Qt's default handling follows.
    if (auto h = OnKey; h && h(e))
        return;
    QWidget::keyPressEvent(e);
}

void TExForm::keyReleaseEvent(QKeyEvent *e)
{
    if (auto h = OnKey; h && h(e))
        return;
    QWidget::keyReleaseEvent(e);
}

void TExForm::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    if (auto h = OnLeave)
        h();
}

void TExForm::closeEvent(QCloseEvent *e)
{
    // The window system or the user asks to close: the level decides.
    bool canClose = true;
    if (auto q = OnCloseQuery)
        canClose = q();
    // Qt never closes the window by itself here; after a positive answer, closing is left to
    // OnFormClose.
    e->ignore();
    if (canClose)
        if (auto h = OnFormClose)
            h();
}

void TExForm::dragEnterEvent(QDragEnterEvent *e)
{
    const QMimeData *m = e->mimeData();
    // Text is welcome only when a text handler is set, while URLs are accepted regardless.
    if (m->hasUrls() || (OnDropText && (m->hasText() || m->hasHtml())))
        e->acceptProposedAction();
}

void TExForm::dragMoveEvent(QDragMoveEvent *e)
{
    if (auto h = OnDragMove)
        h(e->position().toPoint());
    e->acceptProposedAction();
}

void TExForm::dropEvent(QDropEvent *e)
{
    const QMimeData *m = e->mimeData();
    // Files go as files; a web address that comes with its text, as text.
    const QList<QUrl> urls = m->urls();
    const bool files =
        std::any_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); });
    // A link dragged with its text goes to OnDropText, and a local file goes to OnDropUrls even if
    // text comes along. Without a text handler the link's URL goes to OnDropUrls too.
    if (OnDropText && !files && (m->hasText() || m->hasHtml()))
        OnDropText(m->text(), m->hasHtml() ? m->html() : QString(), e->position().toPoint());
    else if (!urls.isEmpty())
        if (auto h = OnDropUrls)
            h(urls, e->position().toPoint());
    e->acceptProposedAction();
}

void TExForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // ActivationChange arrives on gaining and on losing activation; only the loss is reported.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        if (auto h = OnDeactivate)
            h();
}

} // namespace bvx
