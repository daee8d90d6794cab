#include "mainwindow/tray/tray_hint_dialog.h"

#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/tray_icon.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace bvx
{

namespace
{

int MulDiv(int Value, int Num, int Den)
{
    return int((qint64(Value) * Num + Den / 2) / Den);
}

// The screen holding the rectangle's centre, else the one nearest to it.
int ScreenOf(const QRect &R, const QList<TScreenAreas> &Screens, int Primary)
{
    if (Screens.isEmpty())
        return -1;
    const QPoint c = R.center();
    for (int i = 0; i < Screens.size(); ++i)
        if (Screens[i].Bounds.contains(c))
            return i;
    int best = Primary >= 0 && Primary < Screens.size() ? Primary : 0;
    qint64 bestDist = LLONG_MAX;
    for (int i = 0; i < Screens.size(); ++i) {
        const QRect &b = Screens[i].Bounds;
        const qint64 dx = c.x() < b.left() ? b.left() - c.x() : std::max(0, c.x() - b.right());
        const qint64 dy = c.y() < b.top() ? b.top() - c.y() : std::max(0, c.y() - b.bottom());
        if (dx * dx + dy * dy < bestDist) {
            bestDist = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

struct TPanel {
    QRect Rect;
    int Edge = teBottom;
    int Screen = -1;
};

// The deepest strip that a screen's work area leaves free of its bounds.
TPanel FindPanel(const QList<TScreenAreas> &Screens)
{
    TPanel best;
    int depth = 0;
    for (int i = 0; i < Screens.size(); ++i) {
        const QRect &g = Screens[i].Bounds, &a = Screens[i].WorkArea;
        if (a.isEmpty())
            continue;
        const struct {
            int Edge, Depth;
            QRect Rect;
        } strips[] = {
            {teBottom, g.bottom() - a.bottom(), QRect(g.left(), a.bottom() + 1, g.width(), g.bottom() - a.bottom())},
            {teTop, a.top() - g.top(), QRect(g.left(), g.top(), g.width(), a.top() - g.top())},
            {teLeft, a.left() - g.left(), QRect(g.left(), g.top(), a.left() - g.left(), g.height())},
            {teRight, g.right() - a.right(), QRect(a.right() + 1, g.top(), g.right() - a.right(), g.height())},
        };
        for (const auto &s : strips)
            if (s.Depth > depth) {
                depth = s.Depth;
                best = {s.Rect, s.Edge, i};
            }
    }
    return best;
}

} // namespace

void TrayIconRectFor(const QRect &IconGeometry, const QList<TScreenAreas> &Screens, int Primary,
                     int &Edge, QRect &Rect)
{
    Edge = teBottom;
    Rect = QRect();
    if (Screens.isEmpty())
        return;
    if (Primary < 0 || Primary >= Screens.size())
        Primary = 0;
    // The icon counts only where it lies on a screen.
    if (!IconGeometry.isEmpty()) {
        const int s = ScreenOf(IconGeometry, Screens, Primary);
        Rect = IconGeometry.intersected(Screens[s].Bounds);
    }
    const TPanel panel = FindPanel(Screens);
    if (Rect.isEmpty()) {
        if (panel.Screen >= 0) {
            const QRect &p = panel.Rect;
            if (panel.Edge == teTop || panel.Edge == teBottom)
                Rect = QRect(p.right(), p.top(), 1, p.height());
            else
                Rect = QRect(p.left(), p.bottom(), p.width(), 1);
        } else {
            const QRect &w = Screens[Primary].WorkArea;
            Rect = QRect(w.right(), w.bottom(), 1, 1);
        }
    }
    const int s = ScreenOf(Rect, Screens, Primary);
    if (panel.Screen >= 0 && panel.Screen == s) {
        Edge = panel.Edge;
        return;
    }
    const QRect &m = Screens[s].Bounds;
    const int dist[] = {m.bottom() - Rect.bottom(), Rect.top() - m.top(), Rect.left() - m.left(),
                        m.right() - Rect.right()};
    const int edges[] = {teBottom, teTop, teLeft, teRight};
    int nearest = dist[0];
    for (int i = 1; i < 4; ++i)
        if (dist[i] < nearest) {
            nearest = dist[i];
            Edge = edges[i];
        }
}

QList<TScreenAreas> SessionScreens(int &Primary)
{
    QList<TScreenAreas> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    Primary = std::max(0, int(all.indexOf(QGuiApplication::primaryScreen())));
    for (QScreen *s : all)
        screens.append({s->geometry(), s->availableGeometry()});
    return screens;
}

void GetTrayIconRect(const TCustomTrayIconEx *Icon, int &Edge, QRect &Rect)
{
    int primary = 0;
    const QList<TScreenAreas> screens = SessionScreens(primary);
    TrayIconRectFor(Icon && Icon->Visible() ? Icon->Geometry() : QRect(), screens, primary, Edge, Rect);
}

namespace
{

// The framed face of the hint, which slides inside the window.
class TTrayHintBody : public QWidget
{
public:
    explicit TTrayHintBody(TTrayHintDlg *Owner) : QWidget(Owner), fOwner(Owner) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(QPen(fOwner->FrameColor.isValid() ? fOwner->FrameColor
                                                   : palette().color(QPalette::Highlight),
                      2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    TTrayHintDlg *fOwner;
};

} // namespace

TTrayHintDlg::TTrayHintDlg(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TrayHintDlg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    fBody = new TTrayHintBody(this);
    fBody->setObjectName(QStringLiteral("TrayHintBody"));
    MsgLbl = new QLabel(fBody);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setWordWrap(true);
    MsgLbl->setTextFormat(Qt::PlainText);
    MsgLbl->move(ScaleFor96(12, this), ScaleFor96(12, this));
    NotAgainCheck = new QCheckBox(fBody);
    NotAgainCheck->setObjectName(QStringLiteral("NotAgainCheck"));
    NotAgainLbl = new QLabel(AppTextOr(785, "Do not show this hint again"), fBody);
    NotAgainLbl->setObjectName(QStringLiteral("NotAgainLbl"));
    NotAgainLbl->setCursor(Qt::PointingHandCursor);
    NotAgainLbl->installEventFilter(this);
    connect(NotAgainCheck, &QCheckBox::clicked, this, [this] {
        if (OnNotAgainClick)
            OnNotAgainClick();
    });
    fSlide = new QVariantAnimation(this);
    connect(fSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &V) { SetContentOffset(V.toPoint()); });
    // Stopped or run to its end, a slide leaves the face in place; one going
    // out hides the window first.
    connect(fSlide, &QVariantAnimation::finished, this, [this] {
        if (fHideAtEnd) {
            fHideAtEnd = false;
            hide();
        }
        SetContentOffset({});
    });
}

bool TTrayHintDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == NotAgainLbl && E->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(E)->button() == Qt::LeftButton) {
        NotAgainCheck->setChecked(true);
        if (OnNotAgainClick)
            OnNotAgainClick();
        return true;
    }
    return QWidget::eventFilter(Watched, E);
}

int TTrayHintDlg::PositionNearTray(const TCustomTrayIconEx *Icon)
{
    int edge = teBottom;
    QRect rect;
    GetTrayIconRect(Icon, edge, rect);
    QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen && windowHandle() && windowHandle()->screen() != screen)
        windowHandle()->setScreen(screen);
    return PlaceNear(rect, edge, screen ? screen->availableGeometry() : QRect(0, 0, 800, 600));
}

int TTrayHintDlg::PlaceNear(const QRect &Rect, int Edge, const QRect &WorkArea)
{
    const int ppi = std::max(1, logicalDpiY());
    const int width = std::min(WorkArea.width(), MulDiv(591, ppi, 144));
    const int checkH = std::max(NotAgainCheck->sizeHint().height(), NotAgainLbl->sizeHint().height());
    const int bottomMargin = MulDiv(24, ppi, 96) + checkH;
    const int msgW = width - MsgLbl->x() - MulDiv(15, ppi, 144);
    const int msgH = FitLabelText(MsgLbl, msgW, WorkArea.height() - MsgLbl->y() - bottomMargin, MsgMemo);
    ScrollText = MsgMemo && !MsgMemo->isHidden();
    const int height = std::min(WorkArea.height(), MsgLbl->y() + msgH + bottomMargin);
    resize(width, height);
    const int rowY = height - MulDiv(12, ppi, 96) - checkH;
    NotAgainCheck->setGeometry(MsgLbl->x(), rowY, NotAgainCheck->sizeHint().width(), checkH);
    NotAgainLbl->setGeometry(NotAgainCheck->geometry().right() + 1 + MulDiv(4, ppi, 96), rowY,
                             NotAgainLbl->sizeHint().width(), checkH);
    QPoint p(Rect.center().x() - width / 2, Rect.center().y() - height / 2);
    int result;
    switch (Edge) {
    case teLeft:
        p.setX(Rect.right() + 1);
        HideEffect = 2;
        result = 1;
        break;
    case teTop:
        p.setY(Rect.bottom() + 1);
        HideEffect = 8;
        result = 4;
        break;
    case teRight:
        p.setX(Rect.left() - width);
        HideEffect = 1;
        result = 2;
        break;
    default:
        p.setY(Rect.top() - height);
        HideEffect = 4;
        result = 8;
        break;
    }
    p.setX(std::clamp(p.x(), WorkArea.left(), std::max(WorkArea.left(), WorkArea.right() + 1 - width)));
    p.setY(std::clamp(p.y(), WorkArea.top(), std::max(WorkArea.top(), WorkArea.bottom() + 1 - height)));
    move(p);
    return result;
}

namespace
{
QPoint Step(int Direction, int Pixels)
{
    switch (Direction) {
    case 1: return {Pixels, 0};
    case 2: return {-Pixels, 0};
    case 4: return {0, Pixels};
    case 8: return {0, -Pixels};
    default: return {};
    }
}
} // namespace

QPoint TTrayHintDlg::Travel(int Direction) const
{
    // One line of the face stays in: the window never shows without it.
    const int extent = Direction == 1 || Direction == 2 ? width() : height();
    return Step(Direction, std::max(0, extent - 1));
}

void TTrayHintDlg::SetContentOffset(const QPoint &Offset)
{
    fBody->setGeometry(QRect(Offset, size()));
    if (Offset.isNull())
        clearMask();
    else
        setMask(QRegion(fBody->geometry().intersected(rect())));
}

void TTrayHintDlg::SlideIn(int Direction, int Ms)
{
    fHideAtEnd = false;
    fSlide->stop();
    fSlide->setDuration(std::max(0, Ms));
    fSlide->setStartValue(-Travel(Direction));
    fSlide->setEndValue(QPoint());
    SetContentOffset(-Travel(Direction));
    show();
    fSlide->start();
}

void TTrayHintDlg::SlideOut(int Ms)
{
    if (isHidden())
        return;
    fHideAtEnd = false;
    fSlide->stop();
    fHideAtEnd = true;
    fSlide->setDuration(std::max(0, Ms));
    fSlide->setStartValue(QPoint());
    fSlide->setEndValue(Travel(HideEffect));
    fSlide->start();
}

void TTrayHintDlg::showEvent(QShowEvent *E)
{
    QWidget::showEvent(E);
    // The box is not preselected: a stray key must not tick it.
    NotAgainCheck->clearFocus();
    setFocus();
}

void TTrayHintDlg::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    SetContentOffset(fBody->pos());
}

void TTrayHintDlg::hideEvent(QHideEvent *E)
{
    QWidget::hideEvent(E);
    if (OnHide)
        OnHide();
}

} // namespace bvx
