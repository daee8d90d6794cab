#pragma once
// Integer entry field with an up-down button: clamps to a range, falls back
// to a default for empty or invalid text, and takes larger steps while Ctrl
// and Shift are held.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace bvx
{

class TStdSpinEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TStdSpinEdit(QWidget *Parent = nullptr);

    // The text as a number (DefaultValue when it is none), held within Min and Max.
    int Position() const;
    void SetPosition(qint64 Value);
    int Min() const { return fMin; }
    void SetMin(int Value);
    int Max() const { return fMax; }
    void SetMax(int Value);
    int DefaultValue() const { return fDefaultValue; }
    void SetDefaultValue(int Value);
    void SetEditColor(const QColor &Color);

    int Increment = 1;
    int SpeedIncrement = 10;
    int ExtraSpeedIncrement = 100;
    int SuperSpeedIncrement = 1000;

    // Step for the held modifiers (Ctrl, Shift or both).
    int StepFor(Qt::KeyboardModifiers Modifiers) const;
    // Moves the position up (Dir > 0) or down by the step of Modifiers.
    void StepBy(int Dir, Qt::KeyboardModifiers Modifiers);

    QLineEdit *Edit = nullptr;
    QWidget *UD = nullptr;
    std::function<void(TStdSpinEdit *Sender)> OnChange;

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;

private:
    void EditChanged(const QString &Text);
    void EditExit();
    void FireChange();
    QToolButton *fUpBtn = nullptr;
    QToolButton *fDownBtn = nullptr;
    int fMin = 0;
    int fMax = 2147483647;
    int fDefaultValue = 0;
};

} // namespace bvx
