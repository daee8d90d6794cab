#pragma once
// The top-level window of one open menu level: frameless, on top, a tool
// window that (in typing mode and for toolbars) never takes the focus. It
// hit-tests its own edges and caption, sizes and moves itself while the
// user drags, asks before closing, and hands paint, mouse and key events to
// the level that owns it.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace bvx {

// Hit-test answers of a point in the window.
enum TExHitTest {
    htClient = 1,
    htCaption = 2,
    htLeft = 10,
    htRight = 11,
    htTop = 12,
    htTopLeft = 13,
    htTopRight = 14,
    htBottom = 15,
    htBottomLeft = 16,
    htBottomRight = 17
};

class TExForm : public QWidget {
public:
    static constexpr int SizingBorder = 6;
    // NoFocus: typing mode or a toolbar root (the window never takes the keyboard).
    TExForm(bool noFocus, bool bypassWindowManager);
    ~TExForm() override;

    bool ToolWindow = false;
    bool CanResizePopupWidth = false;
    bool CanResizePopupHeight = false;
    bool CanResizePopup() const { return CanResizePopupWidth || CanResizePopupHeight; }
    bool Collapsed = false;
    // Edge being dragged (an htLeft.. value), -1 when none.
    int ResizeMode() const { return fResizeMode; }
    bool IsMoving() const { return fIsMoving; }
    bool NoFocus() const { return fNoFocus; }

    TExHitTest HitTest(const QPoint &client) const;
    // Moves the window with the pointer from a press at GlobalPress, as a
    // press on the caption does (a separator of a movable menu).
    void BeginMove(const QPoint &GlobalPress);

    // The back buffer the level paints into; shown by paintEvent.
    QImage Buffer;
    QLineEdit *SearchEdit();

    std::function<void()> OnTitleBarClick, OnTitleBarDblClick, OnStartSize, OnEndSize,
        OnFormClose;
    std::function<bool()> OnCloseQuery;
    // Title-bar height and the width of its part that moves the window.
    std::function<QSize()> OnGetTitlebarHeight;
    std::function<void(int x, int y)> OnEndMove;
    std::function<void(QRect &proposed)> OnSizing;
    std::function<void(QPaintEvent *)> OnPaint;
    std::function<void(QMouseEvent *)> OnMousePress, OnMouseRelease, OnMouseMove,
        OnMouseDblClick;
    std::function<void(QWheelEvent *)> OnWheel;
    std::function<bool(QKeyEvent *)> OnKey;
    std::function<void()> OnLeave;
    std::function<void(const QList<QUrl> &, const QPoint &)> OnDropUrls;
    // A drop of text without files: its plain text and its HTML (either may be empty).
    std::function<void(const QString &Text, const QString &Html, const QPoint &)> OnDropText;
    std::function<void(const QPoint &)> OnDragMove;
    std::function<void()> OnDeactivate;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool fNoFocus;
    int fResizeMode = -1;
    bool fIsMoving = false;
    bool fIsSingleClick = false;
    QPoint fPressGlobal;
    QRect fStartGeometry;
    QTimer fMouseTimer;
    QPointer<QLineEdit> fSearchEdit;
};

} // namespace bvx
