// Drawing menu levels.

#include "popupmenu/menu_painting.h"

#include "popupmenu/qt_popup_menu.h"
#include "ui/graphics_colours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace bvx {

namespace {

// Red sits in the lowest byte, so 0x334CCC becomes red 204, green 76, blue 51. Bits above the
// third byte are dropped and the result is opaque, so a symbolic colour such as clMenuText has to
// pass through MenuRGB first.
QColor Q(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The first occurrence of each part of the search text, from a start position.
std::vector<std::pair<int, int>> HighlightSpans(const TExMenuItem &level,
                                                const TExMenuItem &item, bool caseSensitive)
{
    // Each span is a zero-based start and a length, counted in the entry's MenuText. Spans follow
    // the order of the search parts, not of the text, and may overlap.
    std::vector<std::pair<int, int>> spans;
    const QString typed = level.QuickEditMatchText();
    if (typed.isEmpty())
        return spans;
    QString q = caseSensitive ? typed : typed.toLower();
    // A leading quote or # is search syntax and not part of the text to find; a closing quote goes
    // only when there was an opening one. A lone mark is kept, so typing just # still looks for
    // that character.
    if (q.size() > 1 && (q.startsWith(u'"') || q.startsWith(u'#'))) {
        const bool quoted = q.startsWith(u'"');
        q.remove(0, 1);
        if (quoted && q.endsWith(u'"'))
            q.chop(1);
    }
    const QString text = caseSensitive ? item.MenuText() : item.MenuText().toLower();
    // StartSearchFromPos counts from 1, so 0 and 1 both start the search at the first character.
    const int from = std::max(0, item.StartSearchFromPos - 1);
    std::vector<QString> parts;
    // Without recorded parts the whole text counts as one. Part positions count from 1 within the
    // text left after the marks were removed, and a length of INT_MAX means up to the end, which
    // mid() expects as -1.
    if (level.SearchParts().empty())
        parts.push_back(q);
    else
        for (const auto &p : level.SearchParts())
            parts.push_back(q.mid(p.first - 1, p.length == INT_MAX ? -1 : p.length));
    for (const QString &p : parts) {
        // An empty part would match at once with length 0, so it is treated as not found.
        const int at = p.isEmpty() ? -1 : int(text.indexOf(p, from));
        if (at >= 0)
            spans.push_back({at, int(p.size())});
    }
    return spans;
}

// The disabled form of a picture: grey and faded, its shape kept.
QImage DisabledImage(const QImage &image)
{
    // The unpremultiplied format lets grey and alpha be set independently of each other. With
    // premultiplied pixels, halving the alpha alone would leave colour values too large for it.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(line[x]);
            // Opaque pure red (255, 0, 0) becomes grey 87 with alpha 127, and fully transparent
            // pixels stay transparent.
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return img;
}

} // namespace

// Goes through QColor and back so that the result is a plain colour value, which Q and the
// blending helpers can take apart byte by byte.
TColor MenuRGB(TColor color)
{
    return FromQColor(MenuQColor(color));
}

// Gathers the colours for one level in two steps: first the pop-up's own settings, then, if the
// level has a colour, selection shades derived from that colour in their place. clMenu serves as
// the mark for "no colour set" in both steps.
TMenuColours ResolveColours(const TExPopupMenu &menu, const TExMenuItem &level)
{
    TMenuColours c;
    c.Back = MenuRGB(menu.BackColor != clMenu ? menu.BackColor : menu.GetBackgroundColor(4));
    c.NotFound = 0x334CCC;
    c.Separator = MenuRGB(menu.SeparatorColor);
    c.SelRect = MenuRGB(menu.SelRectColor);
    c.SelBack = MenuRGB(menu.SelBackColor);
    c.Text = MenuRGB(clMenuText);
    c.Border = MenuRGB(menu.BorderColor);
    c.TitleBar = 0xBD7308;
    // The frame shade is moved further from the level's colour (-50) than the fill shade (-30), so
    // the two stay distinct on the level's ground.
    if (level.MenuColor != clMenu) {
        c.Own = true;
        c.OwnColor = MenuRGB(level.MenuColor);
        c.SelBack = AdjustBrightness(c.OwnColor, -30);
        c.SelRect = AdjustBrightness(c.OwnColor, -50);
    }
    return c;
}

// Places the buttons from the right end leftwards but returns them in the order of ExtraButtons,
// so an index into the result is also the button's index. PaintLevel compares it with
// SelExtraButton.
std::vector<QRect> ExtraButtonRects(const QRect &row, const TExCustomMenuItem &item,
                                    const QFont &font)
{
    // PaintLevel derives its button font in the same way. Change both together, or the captions no
    // longer match the widths measured here.
    QFont small = font;
    small.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    const QFontMetrics sm(small);
    // The buttons leave 4 pixels free above and below, unless the small font needs more. In a 22
    // pixel row with a letter height of 9, h is max(14, 17) = 17 and the top lies 2 pixels below
    // the row's top.
    const int h = std::max(row.height() - 8, sm.boundingRect(u'T').height() + 8);
    const int top = row.top() + (row.height() - h) / 2;
    std::vector<QRect> rects(item.ExtraButtons.size());
    // This is an exclusive edge, one past the last pixel, hence the -1 when a rectangle is built.
    // For a row ending at 199 and a caption 20 wide, the last button covers 166 to 193 and the
    // next one to its left ends at 159.
    int right = row.right() + 1;
    for (int i = int(rects.size()) - 1; i >= 0; --i) {
        right -= 6;
        const int left = right - sm.horizontalAdvance(item.ExtraButtons[size_t(i)].Text) - 8;
        rects[size_t(i)] = QRect(QPoint(left, top), QPoint(right - 1, top + h - 1));
        right = left;
    }
    return rects;
}

// A level without a pop-up shows its buttons regardless of the auto-hide setting. Selection is not
// tested here; PaintLevel adds that condition itself.
bool ShowsExtraButtons(const TExMenuItem &level, const TMenuRow &row)
{
    const TExPopupMenu *menu = level.Menu();
    // The separator test has to come before the cast, because only entries that are not separators
    // are treated as TExMenuItem.
    if (row.Static || row.Item->IsSplitter() || row.Item->ExtraButtons.empty() ||
        static_cast<const TExMenuItem *>(row.Item)->IsFolder())
        return false;
    return !menu || !menu->AutoHideExtraButtons || level.ExtraButtonsActive();
}

namespace
{
// Width of the context button's picture (three dots).
constexpr int kContextImageWidth = 10;
} // namespace

// Tells whether the row has a context button at all, selected or not. ExtraButtonArea relies on
// this to reserve the space, while PaintLevel draws the button on the selected row only.
bool ShowsContextButton(const TExMenuItem &level, const TMenuRow &row)
{
    const TExPopupMenu *menu = level.Menu();
    return menu && menu->ShowContextButton && !row.Static && !row.Item->IsSplitter() &&
           !static_cast<const TExMenuItem *>(row.Item)->IsFolder();
}

QRect ContextButtonRect(const QRect &row)
{
    // For a row ending at 199 the button spans 181 to 197: the picture's width plus margins, with
    // 2 pixels left free at the row's end.
    return QRect(QPoint(row.right() - kContextImageWidth - 8, row.top() + 3),
                 QPoint(row.right() - 2, row.bottom() - 2));
}

QRect ExtraButtonArea(const TExMenuItem &level, const TMenuRow &row)
{
    QRect r = row.Rect;
    // The context button keeps the outermost place. With a row ending at 199 the area ends at 180,
    // so the last extra button ends at 174. Code that looks for a button under a point needs this
    // same area to agree with the painting.
    if (ShowsContextButton(level, row))
        r.setRight(ContextButtonRect(row.Rect).left() - 1);
    return r;
}

// The entry's own colour wins over the level's, and the level's over the pop-up's background. A
// null item gives the colour of the level.
TColor RowFill(const TExCustomMenuItem *item, const TMenuColours &c)
{
    if (item && item->MenuColor != clMenu)
        return MenuRGB(item->MenuColor);
    return c.Own ? c.OwnColor : c.Back;
}

// Blending with the row's own fill keeps a coloured entry recognisable while it is selected.
TColor SelectionFill(TColor fill, const TMenuColours &c)
{
    return BlendColors(fill, c.SelBack, 0.5);
}

// Expects the result of SelectionFill and not the row's plain fill, since the frame is a further
// step from the selected colour.
TColor SelectionFrame(TColor selFill, const TMenuColours &c)
{
    return BlendColors(selFill, c.SelRect, 0.5);
}

namespace
{

// A title-bar button's picture, drawn in Ink: a cross (close), a pin, a
// magnifier (a cross while a search text is set: it resets), a gear-like
// ring (configuration), a filled or hollow dot (on, off), a small
// triangle (drop-down).
void DrawTitleButton(QPainter &p, const QRect &r, int type, const QColor &ink, bool searchText)
{
    // Pen, brush and antialiasing change below; the restore at the end keeps them from leaking
    // into the title text and the rows.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ink);
    pen.setWidth(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A 16 pixel button leaves a 9 by 9 box for the picture. The half pixels centre the 2 pixel
    // pen strokes.
    const QRectF box = QRectF(r).adjusted(3.5, 3.5, -3.5, -3.5);
    const auto cross = [&](const QRectF &x) {
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    };
    switch (type) {
    case tbtClose:
        cross(QRectF(r).adjusted(4, 4, -5, -5));
        break;
    case tbtSearch:
        if (searchText) {
            cross(box);
        } else {
            const QRectF lens(box.left(), box.top(), box.width() * 0.65, box.height() * 0.65);
            p.drawEllipse(lens);
            // The handle starts a little inside the corner of the lens's bounding box, because the
            // circle itself does not reach that corner.
            p.drawLine(lens.bottomRight() - QPointF(1, 1), box.bottomRight());
        }
        break;
    case tbtPin: {
        const QPointF top(box.center().x(), box.top());
        p.setBrush(ink);
        // The head takes the upper 45 percent of the box; a crossbar at half height and a needle
        // down to the bottom edge complete the pin.
        p.drawRect(QRectF(box.center().x() - 2.5, box.top(), 5, box.height() * 0.45));
        p.drawLine(QPointF(box.left(), box.top() + box.height() * 0.5),
                   QPointF(box.right(), box.top() + box.height() * 0.5));
        p.drawLine(QPointF(top.x(), box.top() + box.height() * 0.5),
                   QPointF(top.x(), box.bottom()));
        break;
    }
    case tbtConfig:
        p.drawEllipse(box);
        p.drawEllipse(box.center(), 1.5, 1.5);
        break;
    case tbtOn:
        p.setBrush(ink);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case tbtOff:
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case tbtDropDown: {
        p.setBrush(ink);
        // The painter holds its own copy of the pen, so the thinner width takes effect only once
        // it is set again. A 2 pixel outline would blunt so small a triangle.
        pen.setWidth(1);
        p.setPen(pen);
        const QPointF a(box.left(), box.center().y() - 2), b(box.right(), box.center().y() - 2),
            c(box.center().x(), box.center().y() + 3);
        const QPointF tri[] = {a, b, c};
        p.drawPolygon(tri, 3);
        break;
    }
    default:
        break;
    }
    p.restore();
}

} // namespace

// Paints back to front: ground, title bar, scroll buttons, rows, then the outer frame. All
// positions come from the layout, so the layout and the metrics passed in must belong together,
// and only the rows in l.Rows are drawn.
void PaintLevel(QImage &buffer, const TExMenuItem &level, const TLevelLayout &l,
                const TMenuMetrics &m, const TMenuColours &c, const QFont &font,
                const TPaintState &s)
{
    // A painter cannot work on an empty image, so an empty layout still gets one pixel.
    const QSize size(std::max(1, l.ClientWidth), std::max(1, l.ClientHeight));
    // A buffer that already fits is reused between paints. Its old content does not matter, as the
    // opaque fill below covers all of it.
    if (buffer.size() != size || buffer.format() != QImage::Format_ARGB32_Premultiplied)
        buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const TExPopupMenu *menu = level.Menu();
    QPainter p(&buffer);
    p.fillRect(buffer.rect(), Q(c.Own ? c.OwnColor : c.Back));
    p.setFont(font);
    const QFontMetrics fm(font);
    const int own = c.Own ? 1 : 0;

    // Title bar.
    if (m.QSHEIGHT > 0) {
        TColor title = c.Own ? AdjustBrightness(c.OwnColor, s.Active ? -50 : -30)
                             : (s.Active ? c.TitleBar : AdjustSaturation(c.TitleBar, -30));
        p.fillRect(l.TitleRect, Q(title));
        p.setPen(Q(own ? AdjustBrightness(c.OwnColor, -16) : c.Separator));
        p.drawLine(l.TitleRect.left(), l.TitleRect.bottom(), l.TitleRect.right(),
                   l.TitleRect.bottom());
        // The buttons, each on a lighter field under the pointer.
        const QColor ink = Q(ContrastTextColor(title));
        for (size_t i = 0; i < l.TitleButtons.size(); ++i) {
            const QRect r = l.TitleBtnRects[i];
            if (l.TitleButtons[i] == tbtNone || r.isEmpty())
                continue;
            // The field is 3 pixels wider than the button on both sides and then shrinks by 2, so
            // a button at 100 to 115 gets a field from 99 to 116. It is filled before the picture,
            // which would otherwise be covered.
            if (s.HoverButton == int(i))
                p.fillRect(QRect(QPoint(r.left() - TitleButtonGap, l.TitleRect.top()),
                                 QPoint(r.right() + TitleButtonGap, l.TitleRect.bottom() - 1))
                               .adjusted(TitleInnerMargin, TitleInnerMargin, -TitleInnerMargin,
                                         -TitleInnerMargin),
                           Q(BlendColors(title, c.SelBack, 0.9)));
            DrawTitleButton(p, r, l.TitleButtons[i], ink, s.SearchText);
        }
        int end = l.TitleRect.right() - 4;
        // The text ends 4 pixels before the leftmost button. Empty slots must be skipped, since
        // the left edge 0 of a default rectangle would pull the end to -4.
        for (size_t i = 0; i < l.TitleButtons.size(); ++i)
            if (l.TitleButtons[i] != tbtNone)
                end = std::min(end, l.TitleBtnRects[i].left() - 4);
        const QRect tr(QPoint(l.TitleRect.left() + m.MENUBEVEL + 8, l.TitleRect.top()),
                       QPoint(end, l.TitleRect.bottom()));
        if (!s.Title.isEmpty()) {
            p.setPen(Q(ContrastTextColor(title)));
            p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       fm.elidedText(s.Title, Qt::ElideRight, tr.width()));
        } else if (!s.Logo.isNull()) {
            // The size is taken in logical pixels: a 32 by 32 logo with a pixel ratio of 2 counts
            // as 16 by 16 and just fits. A larger logo is left out, not scaled down, and a title
            // text takes precedence over it.
            const QSizeF size = QSizeF(s.Logo.size()) / s.Logo.devicePixelRatio();
            if (size.width() <= tr.width() && size.height() <= TitleIconWidth) {
                const QRectF at(QPointF(tr.left(), tr.top() + (tr.height() - size.height()) / 2),
                                size);
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(at, s.Logo);
                p.restore();
            }
        }
    }

    auto scrollButton = [&](const QRect &r, bool up, bool disabled, bool hover) {
        const TColor base = c.Own ? c.OwnColor : c.Back;
        p.fillRect(r, Q(base));
        if (hover && !disabled) {
            const TColor brush = SelectionFill(base, c);
            if (s.SelFrameInset) {
                p.setPen(Q(SelectionFrame(brush, c)));
                p.setBrush(Q(brush));
                // drawRect paints its outline one pixel beyond the rectangle's right and bottom
                // edges, so -3 there leaves the same 2 pixel margin as the 2 at the left and top.
                p.drawRect(r.adjusted(2, 2, -3, -3));
            } else {
                p.fillRect(r, Q(brush));
            }
        }
        // ContrastTextColor returns 0, which is black, when dark text reads better, so 0 stands
        // for a light ground here and further down.
        const bool light = ContrastTextColor(base) == 0;
        QColor arrow = light ? QColor(Qt::black) : QColor(Qt::white);
        if (disabled)
            arrow.setAlpha(112);
        QPainterPath tri;
        const QPoint mid = r.center();
        // The sign flips the triangle: with -1 its base lies 2 pixels below the middle and its tip
        // 2 above, with 1 the other way round.
        const int d = up ? -1 : 1;
        tri.moveTo(mid.x() - 4, mid.y() - 2 * d);
        tri.lineTo(mid.x() + 4, mid.y() - 2 * d);
        tri.lineTo(mid.x(), mid.y() + 2 * d);
        tri.closeSubpath();
        p.fillPath(tri, arrow);
    };
    if (l.ScrollButtons) {
        scrollButton(l.UpBtnRect, true, l.UpDisabled, s.UpHover);
        scrollButton(l.DownBtnRect, false, l.DownDisabled, s.DownHover);
    }

    const TExCustomMenuItem *selected = level.SelectedItem();
    for (const TMenuRow &row : l.Rows) {
        const QRect r = row.Rect;
        const TColor fill = RowFill(row.Item, c);
        p.fillRect(r, Q(fill));
        if (row.Item->IsSplitter()) {
            p.setPen(Q(own ? AdjustBrightness(c.OwnColor, -16) : c.Separator));
            // In a separator 7 pixels high the line lies 3 below the top, which is the exact
            // middle.
            const int y = r.top() + (r.height() - 1) / 2;
            p.drawLine(r.left() + 2, y, r.right() - 2, y);
            // Leaves before the cast below, which holds only for entries that are not separators.
            continue;
        }
        auto *item = static_cast<const TExMenuItem *>(row.Item);
        // Children and static entries are selected separately, so the item alone is not enough;
        // the row must also belong to the part that SelStatic names.
        const bool isSel = row.Item == selected && row.Static == level.SelStatic();
        if (isSel) {
            const TColor brush = SelectionFill(fill, c);
            if (s.SelFrameInset) {
                p.setPen(Q(SelectionFrame(brush, c)));
                p.setBrush(Q(brush));
                p.drawRect(r.adjusted(2, 2, -3, -3));
                // Extra buttons outline themselves with drawRect later in this pass; a brush left
                // set here would paint the selection colour over their fill.
                p.setBrush(Qt::NoBrush);
            } else {
                p.fillRect(r, Q(brush));
            }
        }
        const int ty = r.top() + (r.height() - m.MenuTextHeight) / 2;
        int x = r.left() + 8;
        // The picture column: a line right of it, the entry's picture in it
        // (faded and grey while the entry is disabled).
        int imageShift = 0;
        if (s.Images && s.Images->Assigned()) {
            const QSize is = s.Images->Size;
            // For pictures 16 wide the shift is 23: the picture covers 3 to 18, the line stands at
            // 23 and the text starts at 31. The column is kept for entries without a picture too,
            // so all captions line up.
            imageShift = 3 + is.width() + 4;
            p.setPen(Q(own ? AdjustBrightness(c.OwnColor, -16) : c.Separator));
            p.drawLine(r.left() + imageShift, r.top(), r.left() + imageShift, r.bottom());
            if (item->ImageIndex >= 0) {
                const bool dark = ContrastTextColor(isSel ? SelectionFill(fill, c) : fill) != 0;
                QImage img = s.Images->Image(item->ImageIndex, dark);
                if (!img.isNull()) {
                    // Keeps the proportions, so a 32 by 16 picture becomes 16 by 8 in a 16 by 16
                    // column; the result is then centred in the column and in the row.
                    img = img.scaled(is, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    if (!item->Enabled)
                        img = DisabledImage(img);
                    p.drawImage(QPoint(r.left() + 3 + (is.width() - img.width()) / 2,
                                       r.top() + (r.height() - img.height()) / 2),
                                img);
                }
            }
            x += imageShift;
        }
        const int cap = menu ? menu->CapIndex() : 0;
        for (int slot = 0; slot < TExMenuItem::ColumnCount; ++slot) {
            // A static entry has one caption across the whole width, while a child is divided by
            // the measured columns. The picture column is taken out of the first column's width,
            // not added to it.
            const int colW = row.Static ? l.ClientWidth - 8 - imageShift
                                        : l.TabWidths[size_t(slot)] - (slot == 0 ? imageShift : 0);
            const QString text = row.Static ? item->Caption(slot) : item->FullCaption(slot);
            if (!text.isEmpty()) {
                TColor tc;
                // An own text colour of 0 counts as not set and falls back to the pop-up's colour,
                // which depends on the column and the selection.
                if (item->OwnTextColor && item->TextColor(slot) != 0)
                    tc = MenuRGB(item->TextColor(slot));
                else if (menu)
                    tc = MenuRGB(isSel ? menu->GetHighlightTextColor(slot)
                                       : menu->GetTextColor(slot));
                else
                    tc = c.Text;
                const QRect tr(x, ty, std::max(0, colW - 8), m.MenuTextHeight + 1);
                const QString shown = fm.elidedText(text, Qt::ElideRight, tr.width());
                // Disabled text looks engraved: a white copy first, then the grey one shifted up
                // and left by one pixel on top. A selected disabled entry is drawn in the plain
                // way.
                if (!item->Enabled && !isSel) {
                    p.setPen(QColor(Qt::white));
                    p.drawText(tr, Qt::AlignVCenter | Qt::TextSingleLine, shown);
                    p.setPen(QColor(Qt::gray));
                    p.drawText(tr.translated(-1, -1), Qt::AlignVCenter | Qt::TextSingleLine,
                               shown);
                } else {
                    p.setPen(Q(tc));
                    p.drawText(tr, Qt::AlignVCenter | Qt::TextSingleLine, shown);
                    if (slot == cap && !row.Static && menu) {
                        p.setPen(Q(MenuRGB(menu->GetHighlightColor(slot))));
                        // The matches are drawn again in the highlight colour over the finished
                        // caption, each shifted by the width of the text before it so that the
                        // letters coincide.
                        for (auto [at, len] :
                             HighlightSpans(level, *item, menu->QuickSearchCase)) {
                            const int dx = fm.horizontalAdvance(text.left(at));
                            QRect hr = tr.adjusted(dx, 0, 0, 0);
                            p.drawText(hr, Qt::AlignVCenter | Qt::TextSingleLine,
                                       text.mid(at, len));
                        }
                    }
                }
            }
            if (row.Static)
                break;
            // Removes the picture shift again, so the second column starts at the same place with
            // or without pictures. With a first column of 100 and a shift of 23, x goes from 31 to
            // 116; without pictures it goes from 8 to 116.
            x += l.TabWidths[size_t(slot)] + (slot == 0 ? 8 - imageShift : 0);
        }
        if (item->IsFolder()) {
            const bool light = ContrastTextColor(isSel ? SelectionFill(fill, c) : fill) == 0;
            QPainterPath tri;
            // The metrics' arrow width is reserved at the right end with 4 pixels of margin. At a
            // width of 8 and a row ending at 199, the arrow's base is at 187 and its tip at 192.
            const int ax = r.right() - m.FolderArrowWidth - 4, ay = r.center().y();
            tri.moveTo(ax, ay - 4);
            tri.lineTo(ax + m.FolderArrowWidth / 2 + 1, ay);
            tri.lineTo(ax, ay + 4);
            tri.closeSubpath();
            p.fillPath(tri, light ? QColor(Qt::black) : QColor(Qt::white));
        } else if (isSel && ShowsContextButton(level, row)) {
            // The context button: a lighter strip of the selection with
            // three dots in the colour that stands out on it.
            const QRect cr = ContextButtonRect(r);
            const TColor base = fill;
            // At 0.5 this is the same blend as SelectionFill, so the strip merges with the
            // selected row until the pointer makes it hot.
            const TColor cfill = BlendColors(base, c.SelBack, s.ContextHot ? 0.9 : 0.5);
            p.fillRect(cr, Q(cfill));
            const QColor dot = ContrastTextColor(base) == 0 ? QColor(Qt::black) : QColor(Qt::white);
            const QRect icon = cr.adjusted(1, 1, -1, -1);
            const int cy = icon.center().y();
            for (int d = 0; d < 3; ++d)
                p.fillRect(QRect(icon.left() + 2 + d * 3, cy - 1, 2, 2), dot);
        }
        if (!item->IsFolder() && isSel && ShowsExtraButtons(level, row)) {
            // Extra buttons at the row's right end over a strip of the
            // selection; the selected one in the button colour.
            QFont small = font;
            small.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
            p.setFont(small);
            const TColor strip = BlendColors(fill, c.SelBack, 0.5);
            const TColor other = AdjustBrightness(AdjustSaturation(c.BtnSelBack, -35), 25);
            const std::vector<QRect> rects =
                ExtraButtonRects(ExtraButtonArea(level, row), *item, font);
            for (size_t i = 0; i < rects.size(); ++i) {
                const QRect &br = rects[i];
                // The strip also covers the 6 pixel gap left of the button, hiding any caption
                // text that reaches under the buttons.
                p.fillRect(QRect(QPoint(br.left() - 6, r.top()), QPoint(br.right(), r.bottom())),
                           Q(strip));
                const TColor bfill = level.SelExtraButton() == int(i) ? c.BtnSelBack : other;
                p.fillRect(br, Q(bfill));
                p.setPen(Q(bfill));
                p.drawRect(br.adjusted(0, 0, -1, -1));
                p.setPen(Q(ContrastTextColor(bfill)));
                const QFontMetrics sm(small);
                p.drawText(br, Qt::AlignCenter | Qt::TextSingleLine,
                           sm.elidedText(item->ExtraButtons[i].Text, Qt::ElideRight, br.width()));
            }
            // The following rows are measured with the metrics of the normal font, so that font
            // must be back before they are drawn.
            p.setFont(font);
        }
    }
    // The frame around everything.
    p.setPen(Q(c.Own ? AdjustBrightness(c.OwnColor, -26) : c.Border));
    // A hovered scroll button may have left its brush set, and drawRect would then fill the whole
    // menu instead of just framing it.
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

} // namespace bvx
