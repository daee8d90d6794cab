/*
 * Shows a list of tags as chips and turns mouse input on them into selection, deletion, dragging
 * and a pop-up for the chips that do not fit. Changes to the tags or the modes run through
 * DoLayout, which sets the rectangles that painting and HitTest both read; PaintChip then adds the
 * delete button areas and the marks of uncut captions. View and pop-up share one set of indices:
 * those up to LastVisibleTag lie in the view's coordinates, the later ones in the pop-up's. Press
 * stores what was hit, and Release acts when it finds the same target again.
 */
#include "ui/tag_view.h"

#include "ui/dialog_windows.h"
#include "ui/graphics_colours.h"
#include "ui/theme_icons.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace bvx
{

namespace
{

constexpr int kGap = 6;
constexpr int kDefaultMax = 120;
// Tallest pop-up before it scrolls, in pixels before scaling by S.
constexpr int kPopupMaxHeight = 254;
const QString kEllipsis = QString(QChar(0x2026));

QColor Blend(const QColor &A, const QColor &B)
{
    return ToQColor(BlendColors(FromQColor(A), FromQColor(B), 0.5));
}

} // namespace

// ---- TMoreTagsForm ------------------------------------------------------------

TMoreTagsForm::TMoreTagsForm(TTagView *Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus),
      fOwner(Owner)
{
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus where it was when the
    // pop-up shows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, Owner->S(6), 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->verticalScrollBar()->setSingleStep(25);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
    PaintBox = new QWidget;
    PaintBox->setMouseTracking(true);
    PaintBox->installEventFilter(this);
    ScrollBox->setWidget(PaintBox);
    box->addWidget(ScrollBox);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Owner->palette().color(QPalette::Window));
    pal.setColor(QPalette::WindowText, Owner->FTxtColor);
    setPalette(pal);
    setFont(Owner->font());
    // The pop-up never takes the focus, so a press anywhere else closes it.
    qApp->installEventFilter(this);
}

// Filters both the whole application and PaintBox. Application filters run first, so a PaintBox
// event answered with true there does not reach the filter on PaintBox and is handled once.
bool TMoreTagsForm::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == PaintBox) {
        switch (E->type()) {
        case QEvent::Paint: {
            QPainter p(PaintBox);
            fOwner->PaintPopup(p);
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(E);
            fOwner->Press(me->position().toPoint(), me->button(), true);
            return true;
        }
        case QEvent::MouseMove:
            fOwner->Move(static_cast<QMouseEvent *>(E)->position().toPoint(), true, PaintBox);
            return true;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(E);
            fOwner->Release(me->position().toPoint(), me->button(), true);
            return true;
        }
        // Clears a hot chip of the pop-up only; a hot item of the view (an index up to
        // LastVisibleTag, or -2 and -3) is left to the view's leaveEvent.
        case QEvent::Leave:
            if (fOwner->fHotTag > fOwner->LastVisibleTag)
                fOwner->SetHot(-1);
            break;
        default:
            break;
        }
        return false;
    }
    // A press outside is observed, not consumed: the function still returns false, so the widget
    // under the cursor gets it too.
    if (E->type() == QEvent::MouseButtonPress && isVisible()) {
        const QPoint global = static_cast<QMouseEvent *>(E)->globalPosition().toPoint();
        if (!frameGeometry().contains(global)) {
            // Deferred: the pop-up may be freed while its filter runs.
            QMetaObject::invokeMethod(
                fOwner, [o = fOwner] { o->CloseMoreTags(); }, Qt::QueuedConnection);
            hide();
            // Set at the press already, so that releasing this click on the more button falls
            // within the 200 ms in which Release does not reopen the pop-up.
            fOwner->MoreCloseTime = TTagView::TickCount();
        }
    }
    return false;
}

// ---- TTagView -----------------------------------------------------------------

TTagView::TTagView(QWidget *Parent) : QWidget(Parent)
{
    resize(300, 21);
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, moves arrive only while a button is held, and hot chips and hints would
    // stay off.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    fAddIcon = ThemeIcon("list-add", QStyle::SP_FileDialogNewFolder, this);
    fDelIcon = ThemeIcon("window-close", QStyle::SP_TitleBarCloseButton, this);
    UpdateColors();
}

// An open pop-up is both a child widget and held by MoreTagsFrm. Members go before the QWidget
// base, so the pop-up is freed first and leaves the child list before the base deletes its
// children.
TTagView::~TTagView() = default;

// A steady clock, since the value serves to measure elapsed time and must not jump with the system
// time.
qint64 TTagView::TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int TTagView::S(int Pixels) const
{
    return ScaleFor96(Pixels, this);
}

void TTagView::UpdateColors()
{
    const QPalette pal = palette();
    FTagColor = pal.color(QPalette::Window);
    FTxtColor = pal.color(QPalette::WindowText);
    FTagBorderColor = pal.color(QPalette::Mid);
    FTagHotColor = pal.color(QPalette::Light);
    FTagSelectedColor = pal.color(QPalette::Highlight);
    // The theme counts as dark when the contrasting text colour for a chip is white.
    FDarkTheme = ContrastTextColor(FromQColor(FTagColor)) == 0xFFFFFF;
}

void TTagView::changeEvent(QEvent *E)
{
    if (E->type() == QEvent::PaletteChange || E->type() == QEvent::FontChange)
        UpdateColors();
    // ChipWidth measures again only when the number of widths differs from the number of tags, so
    // a new font has to empty the cache.
    if (E->type() == QEvent::FontChange)
        fTextWidths.clear();
    QWidget::changeEvent(E);
}

void TTagView::SetTags(const QStringList &Value)
{
    fTags = Value;
    TagsChanged();
}

void TTagView::SetAddButtonCaption(const QString &Value)
{
    fAddButtonCaption = Value;
    RepaintAll();
}

void TTagView::SetSelectMode(bool Value)
{
    fSelectMode = Value;
    RepaintAll();
}

void TTagView::SetShowDeleteButton(bool Value)
{
    fShowDeleteButton = Value;
    RepaintAll();
}

// Index counts through the selection in the order the tags were selected, not through the tags;
// outside it the result is an empty string.
QString TTagView::GetSelectedTag(int Index) const
{
    return Index >= 0 && Index < int(SelList.size()) ? fTags.value(SelList[size_t(Index)])
                                                     : QString();
}

bool TTagView::IsSelected(int Index) const
{
    return std::find(SelList.begin(), SelList.end(), Index) != SelList.end();
}

void TTagView::Clear()
{
    fTags.clear();
    TagsChanged();
}

// Selection and hot item are tag indices and the cached widths go by index, so none of them
// survive a changed list. OnChange runs before the new layout: a handler sees the new tags, but
// still the old rectangles.
void TTagView::TagsChanged()
{
    fTextWidths.clear();
    SelList.clear();
    fHotTag = -1;
    if (OnChange)
        OnChange();
    RepaintAll();
}

void TTagView::DeleteSelected()
{
    std::vector<int> doomed = SelList;
    // Highest index first, so that a removal does not shift the ones still to come: with 1 and 3
    // selected, 3 goes and then 1.
    std::sort(doomed.rbegin(), doomed.rend());
    for (int i : doomed)
        fTags.removeAt(i);
    fTextWidths.clear();
    SelList.clear();
    fHotTag = -1;
    if (!doomed.empty() && OnChange)
        OnChange();
    RepaintAll();
}

// Renames the first selected tag and leaves the selection as it is; OnChange is not called.
void TTagView::RenameSelected(const QString &NewName)
{
    if (SelList.empty())
        return;
    fTags[SelList.front()] = NewName;
    // The count stays the same, so ChipWidth would not notice the new text by itself.
    fTextWidths.clear();
    RepaintAll();
}

// The layout runs at once, so callers can read the new rectangles right away, while the painting
// waits for the event loop. The pop-up is a window of its own and needs its own update.
void TTagView::RepaintAll()
{
    DoLayout();
    update();
    if (MoreTagsFrm)
        MoreTagsFrm->PaintBox->update();
}

int TTagView::TextWidth(const QString &Text) const
{
    return fontMetrics().horizontalAdvance(Text);
}

// MaxWidth 0 stands for the default limit. The 32 pixels hold the margins and the delete button of
// PaintChip, the 8 just the margins. Unscaled, a text of 50 pixels gives a chip of 82 with the
// button and 58 without; one of 100 with the button is cut from 132 to 120.
int TTagView::ChipWidth(int Index, int MaxWidth) const
{
    if (fTextWidths.size() != size_t(fTags.size())) {
        fTextWidths.resize(size_t(fTags.size()));
        for (int i = 0; i < int(fTags.size()); ++i)
            fTextWidths[size_t(i)] = TextWidth(fTags[i]);
    }
    const int limit = MaxWidth == 0 ? S(kDefaultMax) : MaxWidth;
    const int w = fTextWidths[size_t(Index)] + S(fShowDeleteButton ? 32 : 8);
    return std::min(w, limit);
}

// The 24 pixels are the 16 pixel icon with 4 on either side, as paintEvent draws it.
int TTagView::AddButtonWidth() const
{
    return fAddButtonCaption.isEmpty() ? S(24) : TextWidth(fAddButtonCaption) + S(32);
}

int TTagView::MoreButtonWidth() const
{
    return TextWidth(kEllipsis) + S(8);
}

// Starts from empty state. TagDelRects and TagFullCaption are not refilled here but by PaintChip,
// so until the chips are painted again HitTest finds no delete buttons. In select mode the button
// rectangles stay null, which keeps both buttons from being painted or hit.
void TTagView::DoLayout()
{
    const int n = int(fTags.size());
    LastVisibleTag = -1;
    AddBtnRect = MoreBtnRect = QRect();
    TagRects.assign(size_t(n), QRect());
    TagDelRects.assign(size_t(n), QRect());
    TagFullCaption.assign(size_t(n), false);
    if (fSelectMode) {
        fTagHeight = S(21);
        LastVisibleTag = n - 1;
        const int needed = LayoutWrapped(width() - kGap, 0, true);
        // The resize leads to resizeEvent and a nested DoLayout; that one finds the height already
        // right, which ends the recursion.
        if (height() != needed)
            resize(width(), needed);
    } else {
        LayoutNormal();
    }
    if (MoreTagsFrm)
        LayoutPopup();
}

void TTagView::LayoutNormal()
{
    fTagHeight = height();
    const int n = int(fTags.size());
    const int mw = MoreButtonWidth();
    const int gap = S(kGap);
    AddBtnRect = QRect(0, 0, AddButtonWidth(), fTagHeight);
    int x = AddBtnRect.width() + gap;
    int last = n - 1;
    for (int i = 0; i < n; ++i) {
        const int w = ChipWidth(i, 0);
        const int next = x + w + gap;
        // The last chip may use the row to its end; any other must leave room for the more button
        // behind it. Unscaled, with x = 30, a chip of 82 and a gap of 6, next is 118: in a width
        // of 130 with a more button of 20 the last chip fits (112), an earlier one does not (12
        // left).
        const bool fits = (i == n - 1 && next - gap <= width()) || width() - next >= mw;
        if (!fits) {
            MoreBtnRect = QRect(x, 0, mw, fTagHeight);
            x += mw;
            last = i - 1;
            break;
        }
        TagRects[size_t(i)] = QRect(x, 0, w, fTagHeight);
        x = next;
    }
    // The gap after the last chip does not count when all are shown; otherwise x already ends at
    // the more button's right edge.
    fVisTagsWidth = last == n - 1 ? x - gap : x;
    LastVisibleTag = last;
    // The selected chip stays visible: a hidden one gives way to the last shown.
    if (!SelList.empty() && SelList.front() > LastVisibleTag && MoreTagsFrm == nullptr) {
        // Skipped while the pop-up is open, since its chips can be selected there. If no chip fits
        // at all, the selection ends up empty.
        SelList.clear();
        if (LastVisibleTag >= 0)
            SelList.push_back(LastVisibleTag);
    }
}

// Wrapped rows of the chips from FirstTag on; returns the height they need.
int TTagView::LayoutWrapped(int RowWidth, int FirstTag, bool Store)
{
    const int gap = S(kGap);
    int x = 0, y = 0;
    for (int i = FirstTag; i < int(fTags.size()); ++i) {
        const int w = ChipWidth(i, RowWidth);
        // The test for x > 0 keeps a chip as wide as the row from leaving an empty row above it.
        // With a row of 200, a gap of 6, a height of 21 and three chips of 90, two share the first
        // row (96 + 90 + 6 = 192) and the third starts at y = 27; the result is 54.
        if (x > 0 && x + w + gap > RowWidth) {
            x = 0;
            y += fTagHeight + gap;
        }
        if (Store)
            TagRects[size_t(i)] = QRect(x, y, w, fTagHeight);
        x += w + gap;
    }
    return y + fTagHeight + gap;
}

// Measures select mode without touching the rectangles. LayoutWrapped reads fTagHeight, so the
// member is swapped for the call and put back.
int TTagView::NeededHeight()
{
    if (!fSelectMode)
        return height();
    const int saved = fTagHeight;
    fTagHeight = S(21);
    const int h = LayoutWrapped(width() - kGap, 0, false);
    fTagHeight = saved;
    return h;
}

// Width of the single row. With a MaxWidth other than 0 it stops at the first chip that would
// reach the limit together with the more button, and counts that button instead. Unscaled, with an
// add button of 24, chips of 82 and a more button of 20, two chips need 200, and a MaxWidth of 130
// gives 50.
int TTagView::AllTagsNeededWidth(int MaxWidth)
{
    const int gap = S(kGap);
    const int mw = MoreButtonWidth();
    int x = AddButtonWidth() + gap;
    for (int i = 0; i < int(fTags.size()); ++i) {
        const int next = x + ChipWidth(i, 0) + gap;
        if (MaxWidth != 0 && mw + next >= MaxWidth)
            return x + mw;
        x = next;
    }
    return x - gap;
}

// Places the chips after LastVisibleTag in PaintBox coordinates, so LastVisibleTag must be settled
// before.
void TTagView::LayoutPopup()
{
    QWidget *box = MoreTagsFrm->PaintBox;
    const int scroll = MoreTagsFrm->ScrollBox->verticalScrollBar()->sizeHint().width();
    int rowWidth = std::max(box->width(), S(70));
    if (MoreNeedScroll)
        rowWidth = std::max(S(70), MoreTagsFrm->width() - scroll - kGap);
    const int needed = LayoutWrapped(rowWidth, LastVisibleTag + 1, true);
    // The scroll area resizes its content to the viewport but not below this minimum, which is
    // what makes it scroll.
    box->setMinimumHeight(needed);
}

void TTagView::ShowMoreTags()
{
    // In select mode this returns each time, as the layout shows all chips.
    if (LastVisibleTag >= int(fTags.size()) - 1)
        return;
    MoreTagsFrm = std::make_unique<TMoreTagsForm>(this);
    const int scroll = MoreTagsFrm->ScrollBox->verticalScrollBar()->sizeHint().width();
    const int limit = std::max(S(70), width() - scroll - kGap);
    // Content size of the hidden chips in wrapped rows.
    const int gap = S(kGap);
    int x = 0, y = 0, widest = 0;
    for (int i = LastVisibleTag + 1; i < int(fTags.size()); ++i) {
        const int w = ChipWidth(i, limit);
        if (x > 0 && x + w > limit) {
            x = 0;
            y += fTagHeight + gap;
        }
        x += w + gap;
        widest = std::max(widest, x);
    }
    int h = y + fTagHeight + gap + S(6);
    int w = widest;
    // Unscaled, with chips 21 high, nine rows need 249 pixels and fit; ten need 276 and scroll.
    MoreNeedScroll = h > S(kPopupMaxHeight);
    if (MoreNeedScroll) {
        h = S(kPopupMaxHeight);
        w += scroll;
    }
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    int left = origin.x();
    if (w > width()) {
        const QScreen *scr = screen();
        const int right = scr ? scr->availableGeometry().right() : left + w;
        // Moves a pop-up that passes the screen's right edge back onto it. QRect::right is the
        // last pixel inside, hence the 1: left 1800, width 400 and right 1919 give a left of 1520,
        // ending exactly at the edge.
        if (left + w > right + 1)
            left -= left + w - right - 1;
    } else {
        w = width();
    }
    MoreTagsFrm->setGeometry(left, origin.y() + fTagHeight, w, h);
    // Must come before LayoutPopup, which takes its row width from the box when there is no scroll
    // bar.
    MoreTagsFrm->PaintBox->resize(w - (MoreNeedScroll ? scroll : 0), h - S(6));
    LayoutPopup();
    MoreTagsFrm->show();
}

void TTagView::CloseMoreTags()
{
    if (!MoreTagsFrm)
        return;
    // Selected chips of the pop-up are dropped before the layout below; with the pop-up gone,
    // LayoutNormal would otherwise move the selection to the last shown chip.
    SelList.erase(std::remove_if(SelList.begin(), SelList.end(),
                                 [this](int i) { return i > LastVisibleTag; }),
                  SelList.end());
    qApp->removeEventFilter(MoreTagsFrm.get());
    MoreTagsFrm.reset();
    MoreCloseTime = TickCount();
    DoLayout();
    update();
}

void TTagView::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    DoLayout();
}

// Besides painting, records the delete button's area for HitTest and whether the caption was shown
// uncut for the hint in Move. Index must have a rectangle from the current layout.
void TTagView::PaintChip(QPainter &P, int Index)
{
    const QRect r = TagRects[size_t(Index)];
    QColor fill = FTagColor;
    if (fSelectMode) {
        const bool hot = fHotTag == Index, sel = IsSelected(Index);
        fill = hot && sel ? Blend(FTagHotColor, FTagSelectedColor)
               : sel      ? FTagSelectedColor
               : hot      ? FTagHotColor
                          : FTagColor;
    }
    P.setPen(FTagBorderColor);
    P.setBrush(fill);
    // drawRect with a one pixel pen reaches one pixel past the rectangle's right and bottom, so it
    // is shrunk to stay within the chip.
    P.drawRect(r.adjusted(0, 0, -1, -1));
    int textRight = r.right() - S(4);
    if (fShowDeleteButton) {
        const int s = S(16);
        const QRect del(r.right() - S(4) - s + 1, r.top() + (r.height() - s) / 2, s, s);
        fDelIcon.paint(&P, del);
        TagDelRects[size_t(Index)] = del;
        textRight = del.left() - S(4);
    }
    const QRect textRect(QPoint(r.left() + S(4), r.top()), QPoint(textRight, r.bottom()));
    const QString shown = fontMetrics().elidedText(fTags[Index], Qt::ElideRight, textRect.width());
    TagFullCaption[size_t(Index)] = shown == fTags[Index];
    P.setPen(FTxtColor);
    P.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void TTagView::paintEvent(QPaintEvent *)
{
    DoLayout();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!AddBtnRect.isNull()) {
        const int s = S(16);
        fAddIcon.paint(&p, QRect(S(4), (fTagHeight - s) / 2, s, s));
        if (!fAddButtonCaption.isEmpty()) {
            p.setPen(FTxtColor);
            p.drawText(AddBtnRect.adjusted(S(4) + s, 0, -S(4), 0),
                       Qt::AlignCenter | Qt::TextSingleLine, fAddButtonCaption);
        }
    }
    // The chips after LastVisibleTag hold pop-up coordinates and are left to PaintPopup.
    for (int i = 0; i <= LastVisibleTag; ++i)
        PaintChip(p, i);
    if (!MoreBtnRect.isNull()) {
        p.setPen(FTagBorderColor);
        p.setBrush(fHotTag == -3 ? FTagHotColor : FTagColor);
        p.drawRect(MoreBtnRect.adjusted(0, 0, -1, -1));
        p.setPen(FTxtColor);
        p.drawText(MoreBtnRect, Qt::AlignCenter, kEllipsis);
    }
}

void TTagView::PaintPopup(QPainter &P)
{
    P.fillRect(MoreTagsFrm->PaintBox->rect(), palette().color(QPalette::Window));
    for (int i = LastVisibleTag + 1; i < int(fTags.size()); ++i)
        PaintChip(P, i);
}

// Popup tells whose coordinates Pt is in. Rectangles of the view and the pop-up can overlap in
// numbers, so only the indices of that surface are searched.
TTagView::THit TTagView::HitTest(const QPoint &Pt, bool Popup) const
{
    if (!Popup) {
        if (AddBtnRect.contains(Pt))
            return {-2, false};
        if (MoreBtnRect.contains(Pt))
            return {-3, false};
    }
    const int first = Popup ? LastVisibleTag + 1 : 0;
    const int last = Popup ? int(fTags.size()) - 1 : LastVisibleTag;
    // The second bound covers a tag list that has grown since the last layout.
    for (int i = first; i <= last && i < int(TagRects.size()); ++i)
        if (TagRects[size_t(i)].contains(Pt))
            return {i, TagDelRects[size_t(i)].contains(Pt)};
    return {};
}

void TTagView::Press(const QPoint &Pt, Qt::MouseButton Button, bool Popup)
{
    LastMouseDownPos = Pt;
    IsMouseDown = Button == Qt::LeftButton;
    IsDragging = false;
    fPressHit = HitTest(Pt, Popup);
    // Stays set after the release, so MouseOnTag still tells the pressed chip while the context
    // menu is open; -1 when the press hit no chip.
    fMouseOnTag = fPressHit.Item >= 0 ? fPressHit.Item : -1;
}

void TTagView::Move(const QPoint &Pt, bool Popup, QWidget *HintOwner)
{
    // A drag starts from the view, not the pop-up, once the mouse is more than 6 scaled pixels
    // from the press on either axis; shorter moves still count as a click.
    if (!Popup && IsMouseDown && !IsDragging && fMouseOnTag >= 0 &&
        ((Pt - LastMouseDownPos).manhattanLength() > 0) &&
        (std::abs(Pt.x() - LastMouseDownPos.x()) > S(6) ||
         std::abs(Pt.y() - LastMouseDownPos.y()) > S(6))) {
        IsDragging = true;
        // Cleared before exec, which returns only when the drag is over, so that moves arriving
        // meanwhile do not start a second one.
        IsMouseDown = false;
        // A chip travels as its text only.
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(fTags.value(fMouseOnTag));
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return;
    }
    const THit hit = HitTest(Pt, Popup);
    QString hint;
    if (hit.Item == -2)
        hint = AddButtonHint;
    else if (hit.Item == -3)
        hint = MoreButtonHint;
    else if (hit.Item >= 0 && !hit.Delete && !TagFullCaption[size_t(hit.Item)])
        hint = fTags[hit.Item];
    // An empty hint also has to be set, to remove that of the item the mouse has left.
    HintOwner->setToolTip(hint);
    SetHot(hit.Item);
}

// The early return matters: Move calls this for each mouse move, and without it the tooltip would
// be hidden again all the time.
void TTagView::SetHot(int Item)
{
    if (Item == fHotTag)
        return;
    fHotTag = Item;
    QToolTip::hideText();
    update();
    if (MoreTagsFrm)
        MoreTagsFrm->PaintBox->update();
}

void TTagView::SelectTag(int Index)
{
    if (IsSelected(Index))
        return;
    // Normal mode holds at most one selected tag.
    if (!fSelectMode)
        SelList.clear();
    SelList.push_back(Index);
    RepaintAll();
}

void TTagView::DeselectTag(int Index)
{
    SelList.erase(std::remove(SelList.begin(), SelList.end(), Index), SelList.end());
    RepaintAll();
}

void TTagView::Release(const QPoint &Pt, Qt::MouseButton Button, bool Popup)
{
    IsMouseDown = false;
    const THit hit = HitTest(Pt, Popup);
    // Press on one item and release on another does nothing; the chip and its delete button count
    // as different items.
    if (!(hit == fPressHit))
        return;
    fPressHit = {};
    bool onChip = false;
    if (hit.Item == -2 && Button == Qt::LeftButton) {
        if (OnAddButtonClick)
            OnAddButtonClick();
    } else if (hit.Item == -3 && Button == Qt::LeftButton) {
        if (OnMoreButtonClick)
            OnMoreButtonClick();
        // The press of this same click may just have closed the pop-up; within 200 ms it stays
        // closed, so the button works as a toggle.
        if (!MoreTagsFrm && TickCount() - MoreCloseTime > 200)
            ShowMoreTags();
    } else if (hit.Item >= 0 && hit.Delete) {
        onChip = true;
        if (Button == Qt::RightButton) {
            SelectTag(hit.Item);
        } else {
            // Deletion goes ahead unless the handler sets the flag to false.
            bool canDelete = true;
            if (OnDeleteTag)
                OnDeleteTag(fTags[hit.Item], canDelete);
            if (canDelete) {
                fTags.removeAt(hit.Item);
                TagsChanged();
            }
        }
    } else if (hit.Item >= 0) {
        onChip = true;
        // The right button selects but never deselects, so the chip under the context menu is
        // selected when the menu opens.
        if (Button == Qt::RightButton || !IsSelected(hit.Item))
            SelectTag(hit.Item);
        else
            DeselectTag(hit.Item);
    }
    // A click on a button or on empty ground drops the selection.
    if (!onChip && !SelList.empty()) {
        SelList.clear();
        RepaintAll();
    }
    if (Button == Qt::RightButton && TagPopupMenu)
        TagPopupMenu->popup(QCursor::pos());
}

void TTagView::mousePressEvent(QMouseEvent *E)
{
    Press(E->position().toPoint(), E->button(), false);
}

void TTagView::mouseMoveEvent(QMouseEvent *E)
{
    Move(E->position().toPoint(), false, this);
}

void TTagView::mouseReleaseEvent(QMouseEvent *E)
{
    Release(E->position().toPoint(), E->button(), false);
}

void TTagView::leaveEvent(QEvent *E)
{
    SetHot(-1);
    QWidget::leaveEvent(E);
}

} // namespace bvx
