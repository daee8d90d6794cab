#include "ui/ole_container.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace bvx
{

TFixOleContainer::TFixOleContainer(QWidget *Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TFixOleContainer::SetObject(const QImage &Content, const QSize &Extent, const QImage &Icon)
{
    fContent = Content;
    fIcon = Icon;
    fExtent = Extent.isValid() ? Extent : Content.size();
    update();
}

QRect TFixOleContainer::ObjectRect() const
{
    const QRect client = rect().adjusted(SingleBorder ? 2 : 0, SingleBorder ? 2 : 0,
                                         SingleBorder ? -2 : 0, SingleBorder ? -2 : 0);
    const bool icon = Iconic && !fIcon.isNull();
    QSize size = icon ? fIcon.size() : fExtent;
    if (!icon && SizeMode == smStretch)
        return client;
    if (!icon && SizeMode == smScale)
        size = size.scaled(client.size(), Qt::KeepAspectRatio);
    if (!icon && (SizeMode == smClip || SizeMode == smAutoSize))
        return QRect(client.topLeft(), size);
    // Centre and scale modes, and icons, are centred.
    return QRect(client.x() + (client.width() - size.width()) / 2,
                 client.y() + (client.height() - size.height()) / 2, size.width(), size.height());
}

void TFixOleContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
    if (SingleBorder) {
        // Two sunken frames: black top-left and light bottom-right, then black and button face.
        const QRect r = rect();
        auto frame = [&](const QRect &f, const QColor &topLeft, const QColor &bottomRight) {
            p.setPen(topLeft);
            p.drawLine(f.topLeft(), f.topRight());
            p.drawLine(f.topLeft(), f.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(f.bottomLeft(), f.bottomRight());
            p.drawLine(f.topRight(), f.bottomRight());
        };
        frame(r, Qt::black, palette().color(QPalette::Light));
        frame(r.adjusted(1, 1, -1, -1), Qt::black, palette().color(QPalette::Button));
    }
    if (HasObject()) {
        const QRect target = ObjectRect();
        const QRect client = rect().adjusted(2, 2, -2, -2);
        p.save();
        p.setClipRect(SingleBorder ? client : rect());
        const QImage &img = Iconic && !fIcon.isNull() ? fIcon : fContent;
        p.drawImage(target, img);
        p.restore();
        if (hasFocus()) {
            QStyleOptionFocusRect o;
            o.initFrom(this);
            o.rect = rect().adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
        }
    } else {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, Text);
    }
}

} // namespace bvx
