// Rows, columns, width and placement of menu windows.

#include "popupmenu/menu_layout.h"

#include <algorithm>

namespace bvx {

const TMenuRow *TLevelLayout::RowOf(const TExCustomMenuItem *item) const
{
    for (const TMenuRow &r : Rows)
        if (r.Item == item)
            return &r;
    return nullptr;
}

const TMenuRow *TLevelLayout::RowAt(const QPoint &p) const
{
    for (const TMenuRow &r : Rows)
        if (r.Rect.contains(p))
            return &r;
    return nullptr;
}

void TidySeparators(TExMenuItem &level)
{
    int lastVisible = -1;
    for (int i = 0; i < level.ChildCount(); ++i) {
        TExCustomMenuItem *c = level.ChildMenu(i);
        if (c->IsSplitter()) {
            const TExCustomMenuItem *before = i > 0 ? level.ChildMenu(i - 1) : nullptr;
            c->Visible = before && before->Visible && !before->IsSplitter();
        } else if (c->Visible) {
            lastVisible = i;
        }
    }
    for (int i = level.ChildCount() - 1; i > lastVisible; --i)
        if (level.ChildMenu(i)->IsSplitter())
            level.ChildMenu(i)->Visible = false;
    // A line parts the visible children from the static entries; without
    // visible children no line heads them.
    if (level.StaticCount() == 0)
        return;
    const bool headed = level.StaticItem(0)->IsSplitter();
    if (lastVisible >= 0 && !headed)
        level.StaticInsert(0, std::make_unique<TExSplitter>());
    else if (lastVisible < 0 && headed)
        level.StaticDelete(0);
    if (level.StaticCount() > 0 && level.StaticItem(0)->IsSplitter())
        level.StaticItem(0)->Visible = level.StaticVisible();
}

int RowHeightOf(const TExCustomMenuItem *item, const TMenuMetrics &m)
{
    return item->IsSplitter() ? m.SeparatorHeight : m.RowHeight();
}

namespace {

void MeasureColumns(TLevelLayout &l, const TExCustomMenuItem *entry, const TLayoutInput &in,
                    const TMenuMetrics &m, const TTextMeasure &measure, bool isStatic)
{
    if (entry->IsSplitter())
        return;
    auto *item = static_cast<const TExMenuItem *>(entry);
    const TExPopupMenu *menu = item->Menu();
    for (int slot = 0; slot < 5; ++slot) {
        QString text = slot < TExMenuItem::ColumnCount ? item->FullCaption(slot) : QString();
        // The numbered-hotkey column keeps room for its longest key text.
        if (const int keys = menu ? menu->GetStaticHotkeyWidth(item->Parent(), slot) : 0;
            keys > 0 && !isStatic)
            text = QString(keys, u'W');
        if (slot == 4 && in.TypingMode && !in.ExecuteSuffix.isEmpty())
            text += in.ExecuteSuffix;
        int need = text.isEmpty() ? 0 : measure(text) + 16;
        // The picture column leads the first slot.
        if (slot == 0 && in.ImageWidth > 0)
            need += in.ImageWidth + 7;
        if (slot == 4)
            need += item->IsFolder() || (menu && menu->ShowContextButton)
                        ? m.FolderArrowWidth + 8 + 12
                        : 12;
        l.TabWidths[size_t(slot)] = std::max(l.TabWidths[size_t(slot)], need);
    }
    if (!item->IsFolder()) {
        int extra = 0;
        for (const TExExtraButton &b : item->ExtraButtons)
            extra += measure(b.Text) + 14;
        l.MaxExtraWidth = std::max(l.MaxExtraWidth, extra);
    }
}

} // namespace

int ComputeWidth(TLevelLayout &l, const TLayoutInput &in, int childCount)
{
    auto &tw = l.TabWidths;
    const size_t cap = size_t(std::clamp(in.CapIndex, 0, 3));
    int s = 0;
    for (int w : tw)
        s += w;
    int w = s;
    const int maxW = in.MaxPopupWidth > 0 ? in.MaxPopupWidth : MaxPopupWidthLimit();
    if (childCount < 2 && s + l.MaxExtraWidth <= maxW) {
        w = s + l.MaxExtraWidth;
    } else {
        const int b = MinPopupWidthLimit() + l.MaxExtraWidth;
        if (s - l.MaxExtraWidth - 6 < b) {
            tw[cap] += b - s;
            w = b;
        } else if (s > maxW) {
            int excess = s - maxW;
            for (size_t i = 0; i < tw.size() && excess > 0; ++i) {
                // The picture column does not count towards the text's least width.
                const int minCol = 40 + (i == 0 && in.ImageWidth > 0 ? in.ImageWidth + 7 : 0);
                if (tw[i] - excess >= minCol) {
                    tw[i] -= excess;
                    w -= excess;
                    excess = 0;
                } else if (tw[i] > 0) {
                    const int change = tw[i] - std::min(tw[i], minCol);
                    tw[i] -= change;
                    w -= change;
                    excess -= change;
                }
            }
        } else if (in.MinPopupWidth > 0 && w < in.MinPopupWidth) {
            tw[cap] += in.MinPopupWidth - w;
            w = in.MinPopupWidth;
        }
    }
    if (w < in.OldWidth) {
        tw[cap] += in.OldWidth - w;
        w = in.OldWidth;
    }
    return w;
}

namespace
{

// Lays out the rows that fit from the level's VisItemsStart downwards
// (FromBottom false) or from its VisItemsEnd upwards (true).
TLevelLayout Layout(TExMenuItem &level, const TMenuMetrics &m, const TLayoutInput &in,
                    const TTextMeasure &measure, bool fromBottom)
{
    TLevelLayout l;
    TidySeparators(level);
    // Fixed part: static entries, the bevels and the title bar.
    int fixed = 2 * m.MENUBEVEL + m.QSHEIGHT;
    for (int i = 0; i < level.StaticCount(); ++i)
        if (level.StaticItem(i)->Visible) {
            fixed += RowHeightOf(level.StaticItem(i), m);
            MeasureColumns(l, level.StaticItem(i), in, m, measure, true);
        }
    const int avail = std::max(in.AvailableHeight, fixed + 3 * m.RowHeight() + 2 * m.UPDOWNHEIGHT);
    int f = fixed;
    const int count = level.ChildCount();
    std::vector<int> placed;
    if (count == 0) {
        l.VisItemsStart = l.VisItemsEnd = -1;
    } else {
        int first = fromBottom ? level.VisItemsEnd() : level.VisItemsStart();
        if (first < 0 || first >= count)
            first = fromBottom ? count - 1 : 0;
        const int step = fromBottom ? -1 : 1;
        (fromBottom ? l.VisItemsEnd : l.VisItemsStart) = first;
        int rows = 0;
        for (int i = first; i >= 0 && i < count; i += step) {
            TExCustomMenuItem *c = level.ChildMenu(i);
            if (!c->Visible)
                continue;
            const int h = RowHeightOf(c, m);
            if (f + h + 2 * m.UPDOWNHEIGHT > avail || (in.MaxItems > 0 && rows == in.MaxItems)) {
                l.AllFit = false;
                break;
            }
            MeasureColumns(l, c, in, m, measure, false);
            placed.push_back(i);
            (fromBottom ? l.VisItemsStart : l.VisItemsEnd) = i;
            f += h;
            ++rows;
        }
        if (fromBottom)
            std::reverse(placed.begin(), placed.end());
    }
    // Selectable entries outside the laid-out range on the side the walk
    // started from: scrolling back there stays possible.
    bool selectableBefore = false, selectableAfter = false;
    for (int i = 0; i < l.VisItemsStart; ++i)
        selectableBefore = selectableBefore || TExMenuItem::Selectable(level.ChildMenu(i));
    for (int i = std::max(0, l.VisItemsEnd + 1); l.VisItemsEnd >= 0 && i < count; ++i)
        selectableAfter = selectableAfter || TExMenuItem::Selectable(level.ChildMenu(i));
    if (fromBottom) {
        l.ScrollButtons = !(l.AllFit && !selectableAfter);
        l.UpDisabled = l.AllFit;
        l.DownDisabled = !selectableAfter;
    } else {
        l.ScrollButtons = !(l.AllFit && !selectableBefore);
        l.UpDisabled = !selectableBefore;
        l.DownDisabled = l.AllFit;
    }
    if (l.ScrollButtons)
        f += 2 * m.UPDOWNHEIGHT;
    // From the bottom, all fit means everything above the end: every row
    // is laid out only when nothing selectable follows it.
    const bool openEnd = l.AllFit && (!fromBottom || !selectableAfter);
    level.SetLaidOutRange(std::max(0, l.VisItemsStart), openEnd ? -1 : l.VisItemsEnd);
    l.ClientHeight = f;
    l.ClientWidth = ComputeWidth(l, in, count);

    // Row rectangles from the top.
    int y = m.MENUBEVEL;
    l.TitleRect = QRect(m.MENUBEVEL, m.MENUBEVEL, l.ClientWidth - 2 * m.MENUBEVEL, m.QSHEIGHT);
    if (m.QSHEIGHT > 0) {
        const int size = std::min(TitleIconWidth, m.QSHEIGHT);
        for (size_t i = 0; i < l.TitleButtons.size(); ++i) {
            l.TitleButtons[i] = in.TitleButtons[i];
            if (in.TitleButtons[i] == tbtNone)
                continue;
            l.TitleBtnRects[i] = QRect(l.ClientWidth - size - m.MENUBEVEL - 4 -
                                           int(i) * (TitleIconWidth + TitleButtonGap),
                                       m.MENUBEVEL + (m.QSHEIGHT - size) / 2, size, size);
            if (in.TitleButtons[i] == tbtClose)
                l.CloseBtnRect = l.TitleBtnRects[i];
        }
    }
    y += m.QSHEIGHT;
    const int x = m.MENUBEVEL, w = l.ClientWidth - 2 * m.MENUBEVEL;
    if (l.ScrollButtons) {
        l.UpBtnRect = QRect(x, y, w, m.UPDOWNHEIGHT);
        y += m.UPDOWNHEIGHT;
    }
    for (int i : placed) {
        TExCustomMenuItem *c = level.ChildMenu(i);
        const int h = RowHeightOf(c, m);
        l.Rows.push_back({c, i, false, QRect(x, y, w, h)});
        y += h;
    }
    if (l.ScrollButtons) {
        l.DownBtnRect = QRect(x, y, w, m.UPDOWNHEIGHT);
        y += m.UPDOWNHEIGHT;
    }
    for (int i = 0; i < level.StaticCount(); ++i) {
        TExCustomMenuItem *c = level.StaticItem(i);
        if (!c->Visible)
            continue;
        const int h = RowHeightOf(c, m);
        l.Rows.push_back({c, i, true, QRect(x, y, w, h)});
        y += h;
    }
    return l;
}

} // namespace

TLevelLayout LayoutFromTop(TExMenuItem &level, const TMenuMetrics &m, const TLayoutInput &in,
                           const TTextMeasure &measure)
{
    return Layout(level, m, in, measure, false);
}

TLevelLayout LayoutFromBottom(TExMenuItem &level, const TMenuMetrics &m, const TLayoutInput &in,
                              const TTextMeasure &measure)
{
    return Layout(level, m, in, measure, true);
}

TResizeResult ResizeLevel(const TExMenuItem &level, const TMenuMetrics &m, const TResizeInput &in)
{
    TResizeResult r;
    if (in.Horizontal) {
        int w = in.Request.width();
        if (w >= in.MaxWidthLimit) {
            w = in.MaxWidthLimit;
            r.WidthAtMax = true;
        }
        r.Width = std::max(w, in.MinWidth);
        r.WidthChanged = true;
    }
    if (!in.Vertical)
        return r;
    int fixed = 2 * m.MENUBEVEL + m.QSHEIGHT;
    for (int i = 0; i < level.StaticCount(); ++i)
        if (level.StaticItem(i)->Visible)
            fixed += RowHeightOf(level.StaticItem(i), m);
    const int room = in.Request.height() - fixed;
    const int start = std::max(0, level.VisItemsStart());
    bool selectableBefore = false;
    for (int i = 0; i < std::min(start, level.ChildCount()); ++i)
        selectableBefore = selectableBefore || TExMenuItem::Selectable(level.ChildMenu(i));
    int total = 0, rows = 0;
    for (int i = start; i < level.ChildCount(); ++i)
        if (const TExCustomMenuItem *c = level.ChildMenu(i); c->Visible) {
            total += RowHeightOf(c, m);
            ++rows;
        }
    const int rowHeight = std::max(1, m.RowHeight());
    if (!selectableBefore && total <= room) {
        // Everything fits: room left over counts as further rows.
        r.HeightExceeded = rows > 10;
        r.MaxItems = r.HeightExceeded ? 200 : std::max(1, rows + (room - total) / rowHeight);
        return r;
    }
    // With scroll buttons, and never fewer than three rows.
    const int avail = std::max(room - 2 * m.UPDOWNHEIGHT, 3 * rowHeight);
    int used = 0, fit = 0;
    for (int i = start; i < level.ChildCount(); ++i) {
        const TExCustomMenuItem *c = level.ChildMenu(i);
        if (!c->Visible)
            continue;
        const int h = RowHeightOf(c, m);
        if (used + h > avail)
            break;
        used += h;
        ++fit;
    }
    r.MaxItems = std::max(3, fit);
    return r;
}

QString ResizeHintText(const TResizeResult &r, const TResizeInput &in, int maxItems,
                       const TExPopupMenu::HintTexts &texts)
{
    const auto format = [](QString text, int n) {
        return text.replace(QLatin1String("%d"), QString::number(n));
    };
    const QString height =
        in.Vertical
            ? format(r.HeightExceeded ? texts.ResizeHeightMax : texts.ResizeHeight, maxItems)
            : QString();
    const QString width =
        in.Horizontal ? format(r.WidthAtMax ? texts.ResizeWidthMax : texts.ResizeWidth, r.Width)
                      : QString();
    if (height.isEmpty())
        return width;
    return width.isEmpty() ? height : height + u'\n' + width;
}

QPoint PlaceWindow(const TPlaceInput &in, const QSize &size, int &direction)
{
    if (in.ToolbarRoot)
        return in.Position;
    const QRect mon = in.Monitor;
    int left = in.Position.x(), top = in.Position.y();
    const int h = size.height(), w = size.width();
    if (in.UseNoOverlap && !(in.IsSub && !QRect(left, top, w, h).intersects(in.NoOverlap) &&
                             top + h <= mon.bottom() + 1)) {
        if (!in.Below)
            top = in.NoOverlap.top() - h;
        else
            top = in.NoOverlap.bottom() + 1 + h <= mon.bottom() + 1 ? in.NoOverlap.bottom() + 1
                                                                     : mon.bottom() + 1 - h;
        if (h <= mon.height())
            top = std::clamp(top, mon.top(), mon.bottom() + 1 - h);
        else
            top = mon.bottom() + 1 - h;
    } else if (!in.UseNoOverlap && top + h > mon.bottom() + 1) {
        if (in.IsSub && !in.ParentRow.isEmpty())
            top = std::max(in.ParentRow.bottom() + 1 - h, mon.top());
        else
            top = std::max(mon.bottom() + 1 - h, mon.top());
    }
    if (direction < 0) {
        if (in.IsSub) {
            const int l = in.ParentFrame.left() - w + 4;
            if (l < mon.left())
                direction = 1;
            else
                left = l;
        } else if (left + w > mon.right() + 1) {
            left = left - w + 4;
        }
    } else if (left + w > mon.right() + 1 && (mon.right() + 1 - left) < (left - mon.left())) {
        left = in.IsSub ? in.ParentFrame.left() - w + 4 : std::max(left - w, mon.left());
        direction = -1;
    }
    return {left, top};
}

} // namespace bvx

namespace bvx {

QPoint PlaceHint(const QRect &menu, int rowTop, const QSize &hint, const QRect &monitor,
                 int direction)
{
    constexpr int gap = 6;
    const int right = menu.right() + 1 + gap;
    const int left = menu.left() - gap - hint.width();
    int x = right;
    if (direction > 0 && right + hint.width() <= monitor.right() + 1)
        x = right;
    else if (left >= monitor.left())
        x = left;
    int y = menu.top() + rowTop;
    if (y + hint.height() > monitor.bottom() + 1)
        y = monitor.bottom() + 1 - hint.height();
    return QPoint(x, y);
}

int TLevelLayout::TitleButtonAt(const QPoint &p) const
{
    for (size_t i = 0; i < TitleButtons.size(); ++i)
        if (TitleButtons[i] != tbtNone && p.x() >= TitleBtnRects[i].left() &&
            p.x() <= TitleBtnRects[i].right() && p.y() < TitleRect.bottom() + 1)
            return int(i);
    return -1;
}

bool LayoutTitleBar(const TTitleBarInput &in, TTitleSlots &buttons)
{
    buttons.fill(tbtNone);
    if (!in.ToolbarRoot && (in.ShowTitleBar == 0 || (in.ShowTitleBar == 1 && !in.Root)))
        return false;
    if (in.ToolbarRoot && !in.SearchVisible)
        buttons[0] = tbtClose;
    if (in.CanPin && !in.SearchVisible && !in.ToolbarRoot)
        buttons[1] = tbtPin;
    if (in.SearchVisible)
        buttons[2] = in.SearchText ? int(tbtNone) : int(tbtDropDown);
    else
        buttons[2] = in.Custom;
    if (in.QuickSearch)
        buttons[3] = tbtSearch;
    return in.ToolbarRoot ||
           std::any_of(buttons.begin(), buttons.end(), [](int b) { return b != tbtNone; });
}
} // namespace bvx
