#pragma once
// The small hint window that stands beside the notification-area icon, with
// a "do not show again" box, and where that icon and the panel holding it
// are on the screens.

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTextEdit;
class QVariantAnimation;

namespace bvx
{

class TCustomTrayIconEx;

// Edges of a screen the panel may stand on.
enum TTrayEdge : int { teLeft = 0, teTop = 1, teRight = 2, teBottom = 3 };

struct TScreenAreas {
    QRect Bounds, WorkArea;
};

// The icon's rectangle and the panel's edge from what the screens tell:
// IconGeometry clipped to its screen (empty: unknown); the panel is the
// deepest strip between a screen's bounds and its work area. Without an
// icon rectangle: the last pixel of the panel (its right end when it lies
// across the screen, its bottom when it stands upright), and without a
// panel the 1 x 1 corner at the bottom right of the primary work area.
// Edge: the panel's when it is on the rectangle's screen, else the screen
// edge nearest the rectangle (bottom, top, left, right; a later one only
// when strictly nearer).
void TrayIconRectFor(const QRect &IconGeometry, const QList<TScreenAreas> &Screens, int Primary,
                     int &Edge, QRect &Rect);
// The same for the program's icon on the screens of this session.
void GetTrayIconRect(const TCustomTrayIconEx *Icon, int &Edge, QRect &Rect);
QList<TScreenAreas> SessionScreens(int &Primary);

class TTrayHintDlg : public QWidget
{
    Q_OBJECT
public:
    explicit TTrayHintDlg(QWidget *Parent = nullptr);

    // Sizes the window to its message and places it beside the icon;
    // returns the direction it comes in (1 right, 2 left, 4 down, 8 up).
    int PositionNearTray(const TCustomTrayIconEx *Icon);
    // The same beside Rect on a panel at Edge within WorkArea.
    int PlaceNear(const QRect &Rect, int Edge, const QRect &WorkArea);
    // Slides in from Direction, and out in the hide direction before hiding.
    // The window keeps its place; its content slides within it.
    void SlideIn(int Direction, int Ms = 500);
    void SlideOut(int Ms = 500);

    QLabel *MsgLbl;
    QLabel *NotAgainLbl;
    QCheckBox *NotAgainCheck;
    QTextEdit *MsgMemo = nullptr; // a message too long for the screen scrolls here
    int HideEffect = 0;
    bool ScrollText = false;
    QColor FrameColor;
    std::function<void()> OnNotAgainClick;
    std::function<void()> OnHide;

protected:
    void showEvent(QShowEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    // Shows the content moved by Offset, and only where it lies.
    void SetContentOffset(const QPoint &Offset);
    // How far the content moves to leave the window in Direction.
    QPoint Travel(int Direction) const;

    QWidget *fBody; // the frame and the controls; what slides
    QVariantAnimation *fSlide;
    bool fHideAtEnd = false; // the running slide goes out
};

} // namespace bvx
