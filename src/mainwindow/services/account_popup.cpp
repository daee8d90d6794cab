#include "mainwindow/services/account_popup.h"

#include "ui/dialog_windows.h"
#include "ui/graphics_colours.h"
#include "ui/language.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace bvx
{

TAzureAccPopup::TAzureAccPopup(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AzureAccPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The caption goes, a thin border stays.
    setStyleSheet(QStringLiteral("#AzureAccPopup { border: 1px solid palette(mid); }"));
    setAttribute(Qt::WA_StyledBackground, true);
    PaintBox = new QWidget(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->installEventFilter(this);
    UserDispNameLbl = new QLabel(this);
    UserDispNameLbl->setObjectName(QStringLiteral("UserDispNameLbl"));
    QFont big = UserDispNameLbl->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    UserDispNameLbl->setFont(big);
    UserNameLbl = new QLabel(this);
    UserNameLbl->setObjectName(QStringLiteral("UserNameLbl"));
    SignOutLbl = new QLabel(this);
    SignOutLbl->setObjectName(QStringLiteral("SignOutLbl"));
    SetObjectTag(SignOutLbl, 4365);
    SignOutLbl->setText(QStringLiteral("Sign out"));
    SignOutLbl->setCursor(Qt::PointingHandCursor);
    QFont link = SignOutLbl->font();
    link.setUnderline(true);
    SignOutLbl->setFont(link);
    SignOutLbl->installEventFilter(this);
    for (QLabel *l : {UserDispNameLbl, UserNameLbl, SignOutLbl})
        l->setTextFormat(Qt::PlainText);
}

QColor TAzureAccPopup::WindowColor() const
{
    return palette().color(QPalette::Window);
}

void TAzureAccPopup::showEvent(QShowEvent *Event)
{
    if (const QString t = AppLanguage().TranslateStr(4365); !t.isEmpty())
        SignOutLbl->setText(t);
    const int edge = ScaleFor96(128, this), margin = ScaleFor96(12, this);
    PaintBox->setGeometry(margin, margin, edge, edge);
    // The photo: stretched to the box and cut to a circle on the window's colour.
    fImg = QImage();
    QImage photo;
    if (!Account.Photo.isEmpty() && photo.loadFromData(Account.Photo)) {
        photo = photo.convertToFormat(QImage::Format_RGB32);
        StretchToBitmap32(photo, edge, edge);
        MakeRoundGraphic(photo, FromQColor(WindowColor()));
        fImg = photo;
    }
    UserDispNameLbl->setText(Account.DisplayName);
    UserNameLbl->setText(Account.UserName);
    const int left = margin * 2 + edge;
    UserDispNameLbl->adjustSize();
    UserNameLbl->adjustSize();
    SignOutLbl->adjustSize();
    const int width = std::max({ScaleFor96(360, this), left + UserDispNameLbl->width() + margin,
                                left + UserNameLbl->width() + margin});
    resize(width, edge + 2 * margin);
    UserDispNameLbl->move(left, margin + ScaleFor96(16, this));
    UserNameLbl->move(left, UserDispNameLbl->geometry().bottom() + ScaleFor96(6, this));
    // "Sign out" with its right edge 9 pixels inside the window.
    SignOutLbl->move(width - ScaleFor96(9, this) - SignOutLbl->width(),
                     height() - margin - SignOutLbl->height());
    QWidget::showEvent(Event);
    activateWindow();
}

void TAzureAccPopup::hideEvent(QHideEvent *Event)
{
    fImg = QImage();
    QWidget::hideEvent(Event);
}

void TAzureAccPopup::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}

bool TAzureAccPopup::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == PaintBox && Event->type() == QEvent::Paint) {
        PaintBoxPaint();
        return true;
    }
    if (Watched == SignOutLbl && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        hide();
        if (OnSignOut)
            OnSignOut();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TAzureAccPopup::PaintBoxPaint()
{
    QPainter p(PaintBox);
    if (!fImg.isNull()) {
        p.drawImage(0, 0, fImg);
        return;
    }
    const QRect box = PaintBox->rect();
    p.fillRect(box, WindowColor());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(0x87B8DE));
    p.drawEllipse(box);
    QFont f = font();
    f.setPointSize(24);
    p.setFont(f);
    p.setPen(Qt::white);
    // Centred: (box - text) / 2 each way.
    const QSize text = p.fontMetrics().size(Qt::TextSingleLine, Account.Initials);
    p.drawText(QPoint((box.width() - text.width()) / 2,
                      (box.height() - text.height()) / 2 + p.fontMetrics().ascent()),
               Account.Initials);
}

} // namespace bvx
