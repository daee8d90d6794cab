#include "ui/hint_combo_box.h"

#include "ui/dialog_windows.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>

namespace bvx
{

TComboBox::TComboBox(QWidget *Parent) : QComboBox(Parent) {}

TComboBox::~TComboBox()
{
    if (fList)
        fList->removeEventFilter(this);
    if (fPopup)
        fPopup->removeEventFilter(this);
}

void TComboBox::showPopup()
{
    if (fSimple)
        return;
    QComboBox::showPopup();
    if (fList)
        return;
    // The list is found once, when it first drops down, and kept.
    fList = view()->viewport();
    fList->setMouseTracking(true);
    fList->installEventFilter(this);
    // Outside the list the pop-up frame holds the pointer.
    fPopup = view()->window();
    if (fPopup && fPopup != fList)
        fPopup->installEventFilter(this);
}

int TComboBox::IndexAt(QPoint Pt) const
{
    const QRect area = fList->rect();
    const bool outside = !area.contains(Pt);
    const QPoint inside(std::clamp(Pt.x(), area.left(), area.right()),
                        std::clamp(Pt.y(), area.top(), area.bottom()));
    int row = view()->indexAt(inside).row();
    if (row < 0)
        row = inside.y() <= area.top() ? 0 : count() - 1;
    if (row < 0)
        return -1;
    return outside ? row | 0x10000 : row;
}

bool TComboBox::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() == QEvent::MouseMove && (Watched == fList || Watched == fPopup) && fList) {
        const auto *me = static_cast<QMouseEvent *>(E);
        const QPoint pt = fList->mapFromGlobal(me->globalPosition().toPoint());
        const int index = IndexAt(pt);
        if (index >= 0 && OnDropItemMouseMove)
            OnDropItemMouseMove(this, index, pt);
    }
    return QComboBox::eventFilter(Watched, E);
}

TComboItemHint::TComboItemHint(QWidget *Parent)
    : QLabel(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWordWrap(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setMargin(2);
}

void TComboItemHint::DoActivateHint(const QString &AControlName, const QString &AText)
{
    if (AControlName != fControlName) {
        hide();
        DoHint = true;
        fControlName = AControlName;
    }
    if (!DoHint || AText.isEmpty())
        return;
    setMaximumWidth(ScaleFor96(200, this));
    setText(AText);
    adjustSize();
    const int offset = ScaleFor96(16, this);
    move(QCursor::pos() + QPoint(offset, offset));
    show();
    DoHint = false;
}

void TComboItemHint::HideHint()
{
    hide();
    DoHint = true;
    fControlName.clear();
}

} // namespace bvx
