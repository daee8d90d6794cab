/*
 * Lets the user edit an integer by typing, arrow keys, buttons or the wheel, within fMin and fMax.
 * The line edit's text is the only store of the value: Position parses and clamps it on reading,
 * SetPosition clamps before writing. Since textChanged leads to EditChanged, writing a different
 * text also reports a change through OnChange and Changed. Typed text may lie outside the range
 * until focus leaves, when EditExit corrects it.
 */
#include "ui/spin_edit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace bvx
{

TStdSpinEdit::TStdSpinEdit(QWidget *Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->installEventFilter(this);
    setFocusProxy(Edit);
    UD = new QWidget(this);
    UD->setObjectName(QStringLiteral("UD"));
    auto *l = new QVBoxLayout(UD);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    fUpBtn = new QToolButton(UD);
    fUpBtn->setObjectName(QStringLiteral("UpBtn"));
    fUpBtn->setArrowType(Qt::UpArrow);
    fDownBtn = new QToolButton(UD);
    fDownBtn->setObjectName(QStringLiteral("DownBtn"));
    fDownBtn->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {fUpBtn, fDownBtn}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        l->addWidget(b);
    }
    // The modifiers are queried per click since the signal does not carry them. Auto-repeat emits
    // clicked again while the button is held, so pressing Shift or Ctrl midway changes the step.
    connect(fUpBtn, &QToolButton::clicked, this,
            [this] { StepBy(1, QGuiApplication::queryKeyboardModifiers()); });
    connect(fDownBtn, &QToolButton::clicked, this,
            [this] { StepBy(-1, QGuiApplication::queryKeyboardModifiers()); });
    connect(Edit, &QLineEdit::textChanged, this, &TStdSpinEdit::EditChanged);
    Edit->setText(QString::number(fDefaultValue));
    const int h = Edit->sizeHint().height();
    setFixedHeight(h);
    resize(Edit->sizeHint().width() + h * 2 / 3, h);
}

// Text that is no number, such as a lone minus while typing, counts as fDefaultValue. The field
// itself is not touched.
int TStdSpinEdit::Position() const
{
    bool ok = false;
    const qint64 v = Edit->text().trimmed().toLongLong(&ok);
    return int(qBound(qint64(fMin), ok ? v : qint64(fDefaultValue), qint64(fMax)));
}

void TStdSpinEdit::SetPosition(qint64 Value)
{
    Edit->setText(QString::number(qBound(qint64(fMin), Value, qint64(fMax))));
}

// A minimum above fMax is refused, which keeps the range valid for qBound. To move 0..10 up to
// 20..30, call SetMax(30) first; SetMin(20) would be ignored.
void TStdSpinEdit::SetMin(int Value)
{
    if (Value > fMax)
        return;
    fMin = Value;
    if (Position() < fMin)
        SetPosition(fMin);
    if (fDefaultValue < fMin)
        fDefaultValue = fMin;
}

void TStdSpinEdit::SetMax(int Value)
{
    if (Value < fMin)
        return;
    fMax = Value;
    if (Position() > fMax)
        SetPosition(fMax);
    if (fDefaultValue > fMax)
        fDefaultValue = fMax;
}

void TStdSpinEdit::SetDefaultValue(int Value)
{
    if (Value >= fMin && Value <= fMax)
        fDefaultValue = Value;
}

void TStdSpinEdit::SetEditColor(const QColor &Color)
{
    QPalette p = Edit->palette();
    p.setColor(QPalette::Base, Color);
    Edit->setPalette(p);
}

// The distance between the chosen increment and Increment is added to Increment: with Increment 1
// and SpeedIncrement 10, Ctrl gives 1 + 9 = 10; with 10 and 5 it gives 10 + 5 = 15.
int TStdSpinEdit::StepFor(Qt::KeyboardModifiers Modifiers) const
{
    const bool ctrl = Modifiers & Qt::ControlModifier;
    const bool shift = Modifiers & Qt::ShiftModifier;
    const int chosen = ctrl && shift ? SuperSpeedIncrement
                       : shift       ? ExtraSpeedIncrement
                       : ctrl        ? SpeedIncrement
                                     : Increment;
    // The step is never below Increment.
    const qint64 step = qint64(Increment) + qAbs(qint64(chosen) - Increment);
    return int(qMin<qint64>(step, 2147483647));
}

void TStdSpinEdit::StepBy(int Dir, Qt::KeyboardModifiers Modifiers)
{
    // Summed in 64 bits so a step past the 32-bit range clamps instead of wrapping.
    const qint64 step = StepFor(Modifiers);
    SetPosition(qint64(Position()) + (Dir > 0 ? step : -step));
    FireChange();
}

void TStdSpinEdit::FireChange()
{
    if (OnChange)
        OnChange(this);
    emit Changed();
}

void TStdSpinEdit::EditChanged(const QString &Text)
{
    // Clearing the field puts the default back at once. SetPosition re-enters this method with
    // that text and the nested call does the reporting, so the return avoids a second report.
    if (Text.isEmpty()) {
        SetPosition(fDefaultValue);
        return;
    }
    FireChange();
}

// Looks at the raw number, as Position would hide that it is out of range. Valid text stays as
// typed, leading zeros included.
void TStdSpinEdit::EditExit()
{
    bool ok = false;
    const qint64 v = Edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        SetPosition(fDefaultValue);
    else if (v < fMin)
        SetPosition(fMin);
    else if (v > fMax)
        SetPosition(fMax);
}

// Sees the line edit's events first: true swallows a key, false hands it to the edit.
bool TStdSpinEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != Edit)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusOut:
        EditExit();
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        QCoreApplication::sendEvent(this, Event);
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(Event);
        switch (k->key()) {
        case Qt::Key_Up:
            StepBy(1, k->modifiers());
            return true;
        case Qt::Key_Down:
            StepBy(-1, k->modifiers());
            return true;
        case Qt::Key_PageUp:
            SetPosition(fMax);
            return true;
        case Qt::Key_PageDown:
            SetPosition(fMin);
            return true;
        default:
            break;
        }
        // Shortcuts such as Ctrl+C and Ctrl+V reach the edit. Pasted text is therefore not
        // filtered by character; EditExit deals with it.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString t = k->text();
        if (t.isEmpty() || t.at(0) < QChar(0x20) || k->key() == Qt::Key_Backspace)
            return false;
        const QChar c = t.at(0);
        if (c.isDigit() && c.unicode() < 0x80)
            return false;
        // A minus sign in front: also when it replaces a selection that starts there.
        if (c == QLatin1Char('-') &&
            (Edit->cursorPosition() == 0 || (Edit->hasSelectedText() && Edit->selectionStart() == 0)))
            return false;
        return true; // any other character is swallowed
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TStdSpinEdit::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    const int h = height();
    // Integer division from left to right: with height and hint both 24, 524 / 24 is 21 and 21 * 2
    // / 3 gives 14 pixels. The 12 is a floor for small heights.
    const int udWidth = qMax(12, (21 * h + 20) / qMax(1, Edit->sizeHint().height()) * 2 / 3);
    Edit->setGeometry(0, 0, qMax(1, width() - udWidth), h);
    UD->setGeometry(width() - udWidth, 0, udWidth, h);
}

void TStdSpinEdit::wheelEvent(QWheelEvent *Event)
{
    // One step per event, however large the delta; a purely horizontal scroll has dy 0 and changes
    // nothing.
    const int dy = Event->angleDelta().y();
    if (dy != 0)
        StepBy(dy > 0 ? 1 : -1, QGuiApplication::queryKeyboardModifiers());
    Event->ignore(); // passed on
}

void TStdSpinEdit::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::EnabledChange) {
        Edit->setEnabled(isEnabled());
        UD->setEnabled(isEnabled());
    }
    QWidget::changeEvent(Event);
}

void TStdSpinEdit::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    Edit->setFocus();
}

} // namespace bvx
