// The editor's rulers: above the text a scale in pixels with the first-line,
// hanging, left and right indents of the paragraph at the caret, which the
// mouse drags; beside it a scale of the text's height.
#include "editors/phrase_frame.h"

#include "foundation/logger.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>

#include <cmath>
#include <functional>

namespace bvx
{

namespace
{
// Sizes at 96 dpi, which the constructor scales: the height of 22 becomes 33 at 144 dpi.
constexpr int kRulerHeight96 = 22, kRulerWidth96 = 18;
// How near (in pixels) the mouse must be to take a marker.
constexpr int kGrip = 5;
// The height of the box that moves the whole paragraph.
constexpr int kBox = 5;
} // namespace

TEditorRuler::TEditorRuler(TPhraseFrame *Frame, Qt::Orientation Orientation, QWidget *Parent)
    : QWidget(Parent), fFrame(Frame), fOrientation(Orientation)
{
    setObjectName(Orientation == Qt::Horizontal ? QStringLiteral("HRuler")
                                                : QStringLiteral("VRuler"));
    const int size =
        (Orientation == Qt::Horizontal ? kRulerHeight96 : kRulerWidth96) * logicalDpiY() / 96;
    if (Orientation == Qt::Horizontal)
        setFixedHeight(size);
    else
        setFixedWidth(size);
    // With tracking on, moves arrive without a pressed button, which the cursor change over a
    // marker depends on.
    setMouseTracking(Orientation == Qt::Horizontal);
}

// Widget pixels for one document pixel. A zoom of 0 counts as 1; otherwise 144 PPI gives 1.5. Both
// conversions below must use the same factor, or a dragged marker would drift from the mouse.
double TEditorRuler::Scale() const
{
    return fFrame->Zoom() == 0 ? 1.0 : fFrame->GetDocumentPPI() / 96.0;
}

// Turns a distance from the text's left edge into an x on the ruler: margin and distance are
// scaled, then the scroll position is taken off. With the viewport 20 pixels to the right, a
// margin of 4, a scale of 1.5 and a scroll of 30, 100 gives 20 + 156 - 30 = 146.
int TEditorRuler::ToWidget(double DocX) const
{
    QTextEdit *e = fFrame->RichMemo;
    // The document's own margin and the editor's frame lie before its text.
    const int origin =
        e->viewport()->mapTo(const_cast<TEditorRuler *>(this)->window(), QPoint(0, 0)).x() -
        mapTo(const_cast<TEditorRuler *>(this)->window(), QPoint(0, 0)).x();
    return origin + int(std::lround((e->document()->documentMargin() + DocX) * Scale())) -
           e->horizontalScrollBar()->value();
}

// The inverse of ToWidget, so a change to one needs the same change in the other. With the numbers
// there, 146 gives (146 - 20 + 30) / 1.5 - 4 = 100. The result is not limited here; the drag
// clamps it.
double TEditorRuler::ToDocument(int WidgetX) const
{
    QTextEdit *e = fFrame->RichMemo;
    const int origin =
        e->viewport()->mapTo(const_cast<TEditorRuler *>(this)->window(), QPoint(0, 0)).x() -
        mapTo(const_cast<TEditorRuler *>(this)->window(), QPoint(0, 0)).x();
    return (WidgetX - origin + e->horizontalScrollBar()->value()) / Scale() -
           e->document()->documentMargin();
}

// Left and First are measured from the text's left edge, Right inward from its right edge. The
// format stores the first line relative to the left margin, so a left margin of 40 with a text
// indent of -20 gives First 20, a hanging paragraph.
TEditorRuler::TIndents TEditorRuler::Indents() const
{
    const QTextBlockFormat f = fFrame->RichMemo->textCursor().blockFormat();
    TIndents i;
    i.Left = f.leftMargin();
    i.First = f.leftMargin() + f.textIndent();
    i.Right = f.rightMargin();
    return i;
}

// The visible width in document pixels less the margin on both sides: a viewport of 620 at scale 1
// with margins of 4 leaves 612. It follows the window and the scale, so it is worked out afresh at
// each call.
double TEditorRuler::TextWidth() const
{
    QTextEdit *e = fFrame->RichMemo;
    return e->viewport()->width() / Scale() - 2 * e->document()->documentMargin();
}

// Finds the marker by row first and then by horizontal distance. At a height of 22 the rows are y
// 0 to 10, 11 to 16 and from 17 on. Where two markers of a row overlap, the one earlier in the
// loop wins, so the left marker goes before the right.
int TEditorRuler::MarkerAt(const QPoint &Pos) const
{
    // The first line's marker hangs from the top, the hanging and right ones
    // stand on the box row at the bottom.
    const int row = Pos.y() < height() / 2 ? 0 : (Pos.y() < height() - kBox ? 1 : 2);
    for (int m : {mkFirst, mkLeft, mkRight, mkBox}) {
        const int mRow = m == mkFirst ? 0 : (m == mkBox ? 2 : 1);
        if (mRow == row && std::abs(Pos.x() - MarkerPoint(m).x()) <= kGrip)
            return m;
    }
    // The right marker reaches down to the bottom.
    if (row == 2 && std::abs(Pos.x() - MarkerPoint(mkRight).x()) <= kGrip)
        return mkRight;
    return mkNone;
}

// The centre of a marker in ruler coordinates, shared by painting and hit testing so that a marker
// is taken where it is drawn. Left and box have the same x and differ in height: 14 and 19 on a
// ruler 22 high.
QPoint TEditorRuler::MarkerPoint(int Marker) const
{
    const TIndents i = Indents();
    switch (Marker) {
    case mkFirst:
        return {ToWidget(i.First), height() / 4};
    case mkLeft:
        return {ToWidget(i.Left), (height() / 2 + height() - kBox) / 2};
    case mkRight:
        return {ToWidget(TextWidth() - i.Right), (height() / 2 + height() - kBox) / 2};
    case mkBox:
        return {ToWidget(i.Left), height() - kBox / 2 - 1};
    default:
        return {};
    }
}

void TEditorRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Mid));
    QFont f = font();
    f.setPixelSize(std::max(7, (fOrientation == Qt::Horizontal ? height() : width()) * 9 / 22));
    p.setFont(f);
    QTextEdit *e = fFrame->RichMemo;
    const double scale = Scale();
    if (fOrientation == Qt::Horizontal) {
        // The text's width is white, the margins grey.
        const int from = ToWidget(0), to = ToWidget(TextWidth());
        p.fillRect(QRect(QPoint(from, 3), QPoint(to, height() - 4)), palette().base());
        // The steps are document pixels, placed by ToWidget, so the numbers stay the same at any
        // zoom while the ticks move apart. The added 1 allows one widget pixel of rounding at the
        // right end.
        for (int px = 0; px * scale <= TextWidth() * scale + 1; px += 10) {
            const int x = ToWidget(px);
            // Three tick lengths: at a height of 22, 11 pixels at each hundred, 7 at each fifty
            // and 3 at the other tens. Only hundreds above 0 get a number.
            const int tick =
                px % 100 == 0 ? height() / 2 : (px % 50 == 0 ? height() / 3 : height() / 6);
            p.drawLine(x, height() - 4 - tick, x, height() - 4);
            if (px % 100 == 0 && px > 0)
                p.drawText(x + 2, height() / 2, QString::number(px));
        }
        // The indent markers: first line above, hanging/left and right below.
        p.setPen(palette().color(QPalette::WindowText));
        p.setBrush(palette().color(QPalette::Button));
        const int s = 4;
        // Draws a triangle around the marker's centre, pointing down for the first line and up for
        // the markers below it.
        const auto marker = [&](int Marker, bool Down) {
            const QPoint c = MarkerPoint(Marker);
            const QPolygon tri =
                Down ? QPolygon({QPoint(c.x() - s, c.y() - s), QPoint(c.x() + s, c.y() - s),
                                 QPoint(c.x(), c.y() + s)})
                     : QPolygon({QPoint(c.x() - s, c.y() + s), QPoint(c.x() + s, c.y() + s),
                                 QPoint(c.x(), c.y() - s)});
            p.drawPolygon(tri);
        };
        marker(mkFirst, true);
        marker(mkLeft, false);
        marker(mkRight, false);
        const QPoint box = MarkerPoint(mkBox);
        p.drawRect(QRect(box.x() - s, height() - kBox - 1, 2 * s, kBox));
    } else {
        const int top =
            e->viewport()->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
        // The scale scrolls with the text: its zero lies at the top of the viewport and moves up
        // by the scroll value.
        const int scroll = e->verticalScrollBar()->value();
        const int h = int(e->document()->size().height());
        p.fillRect(QRect(3, top - scroll, width() - 6, h), palette().base());
        for (int px = 0; px <= h; px += 10) {
            const int y = top + px - scroll;
            // The loop runs over the whole height of the document, so ticks outside the ruler are
            // passed over.
            if (y < 0 || y > height())
                continue;
            const int tick = px % 100 == 0 ? width() / 2 : width() / 5;
            p.drawLine(width() - 3 - tick, y, width() - 3, y);
        }
    }
}

// Starts a drag, but only on the horizontal ruler and while the phrase can be edited. A press
// beside the markers stores mkNone, and the moves that follow then only set the cursor.
void TEditorRuler::mousePressEvent(QMouseEvent *E)
{
    if (fOrientation != Qt::Horizontal || E->button() != Qt::LeftButton || !fFrame->DoEnabled() ||
        fFrame->EditDisabled || fFrame->RichMemo->isReadOnly())
        return;
    fDragging = MarkerAt(E->position().toPoint());
}

void TEditorRuler::mouseMoveEvent(QMouseEvent *E)
{
    const int x = int(E->position().x());
    if (fDragging == mkNone) {
        setCursor(MarkerAt(E->position().toPoint()) != mkNone ? Qt::SizeHorCursor
                                                              : Qt::ArrowCursor);
        return;
    }
    // Keeps the dragged position within the text, so a mouse outside the ruler stops at an edge.
    const double doc = std::clamp(ToDocument(x), 0.0, TextWidth());
    const int marker = fDragging;
    // The change works from the margins of the format it is handed, not from Indents(), so the
    // stored indents are adjusted relative to that format.
    fFrame->ChangeIndents([&](QTextBlockFormat &F) {
        switch (marker) {
        case mkFirst:
            // The indent is stored relative to the left margin: dropped at 50 with a margin of 30,
            // it becomes 20.
            F.setTextIndent(doc - F.leftMargin());
            break;
        case mkLeft: {
            // The hanging indent moves the paragraph; its first line stays put.
            const double first = F.leftMargin() + F.textIndent();
            F.setLeftMargin(doc);
            F.setTextIndent(first - doc);
            break;
        }
        case mkRight:
            // The right margin counts from the other side: 550 in a text width of 600 gives 50.
            F.setRightMargin(std::max(0.0, TextWidth() - doc));
            break;
        case mkBox: {
            // The whole paragraph moves, its first line with it (never before the margin).
            F.setLeftMargin(doc);
            // A hanging indent is shortened where it would put the first line left of the text:
            // margin 40 and indent -20 dragged to 10 give an indent of -10, so the line starts at
            // 0.
            F.setTextIndent(std::max(F.textIndent(), -doc));
            break;
        }
        default:
            break;
        }
    });
    update();
}

void TEditorRuler::mouseReleaseEvent(QMouseEvent *)
{
    if (fDragging != mkNone)
        Log.Add(QStringLiteral("Ruler: indents %1, %2, %3")
                    .arg(Indents().First)
                    .arg(Indents().Left)
                    .arg(Indents().Right),
                true, 3);
    fDragging = mkNone;
}

// Painting reads TextWidth() itself; the value kept here only tells whether the width changed and
// a repaint is due.
void TEditorRuler::SetPageWidth(int Value)
{
    if (Value == fPageWidth)
        return;
    fPageWidth = Value;
    update();
}

namespace
{
// Calls Run after each resize of the watched widget.
class TResizeWatch : public QObject
{
public:
    // The watch is a child of the watched widget, so it is deleted along with it and needs no
    // other owner.
    TResizeWatch(QWidget *Watched, std::function<void()> Run)
        : QObject(Watched), fRun(std::move(Run))
    {
        Watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::Resize)
            fRun();
        // False lets the event go on to the widget, which still needs it for its own layout.
        return false;
    }

private:
    std::function<void()> fRun;
};
} // namespace

void TPhraseFrame::CreateRulers(QWidget *Page)
{
    HRuler = new TEditorRuler(this, Qt::Horizontal, Page);
    VRuler = new TEditorRuler(this, Qt::Vertical, Page);
    HRuler->hide();
    VRuler->hide();
    // The rulers follow the caret's paragraph, the scrolling and the zoom.
    const auto repaint = [this] {
        if (HRuler->isVisible())
            HRuler->update();
        if (VRuler->isVisible())
            VRuler->update();
    };
    connect(RichMemo, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(RichMemo->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(RichMemo->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(RichMemo->document(), &QTextDocument::contentsChanged, this, repaint);
    // The page is as wide as the editor: a resize gives both rulers a new scale.
    new TResizeWatch(RichMemo->viewport(), [this] {
        HRuler->SetPageWidth(int(std::lround(HRuler->TextWidth())));
        if (VRuler->isVisible())
            VRuler->update();
    });
}

void TPhraseFrame::SetDoRulers(bool Value)
{
    fDoRulers = Value;
    UpdateRulers();
}

// Shows the rulers when they are wanted and page 1 of ViewControl is current. The wish stays in
// fDoRulers, so this has to run again after the page changes.
void TPhraseFrame::UpdateRulers()
{
    const bool show = fDoRulers && ViewControl->currentIndex() == 1;
    HRuler->setVisible(show);
    VRuler->setVisible(show);
    HRuler->update();
    VRuler->update();
    if (show)
        // Where the markers stand in the window, once laid out (the debug log).
        QTimer::singleShot(0, this, [this] {
            if (!HRuler->isVisible())
                return;
            QStringList where;
            for (int m : {TEditorRuler::mkFirst, TEditorRuler::mkLeft, TEditorRuler::mkRight,
                          TEditorRuler::mkBox}) {
                const QPoint at = HRuler->mapTo(window(), HRuler->MarkerPoint(m));
                where << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
            }
            Log.Add(QStringLiteral("Ruler markers: ") + where.join(QStringLiteral("; ")), true, 3);
        });
}

// Takes changes of indents from the ruler and refuses them while the phrase cannot be edited, so a
// drag under way stops having effect if that changes. The format check comes last because it has
// to see the new indents.
void TPhraseFrame::ChangeIndents(const std::function<void(QTextBlockFormat &)> &Change)
{
    if (!DoEnabled() || EditDisabled || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return;
    ApplyParaChange(Change);
    // Indents make the phrase formatted.
    CheckRichFormat();
}

} // namespace bvx
