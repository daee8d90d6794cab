/*
 * Asks for one text and stays open until the answer is accepted or the dialog is cancelled. The OK
 * button and the Enter key caught by the event filter both end in Confirm, which passes the text
 * through CheckAnswer when ReqType names a kind. The accepted form is written back to the field
 * before closing, so Text read afterwards returns it. ReqType, CheckAnswer and RejectedHint are
 * read at that moment and must be set before OK.
 */
#include "ui/input_form.h"

#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace bvx
{

TInputForm::TInputForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("InputForm"));
    auto *l = new QVBoxLayout(this);
    InputMemo = new QPlainTextEdit(this);
    InputMemo->setObjectName(QStringLiteral("InputMemo"));
    // The field would take Enter for itself and insert a line break; the filter sees the key
    // first.
    InputMemo->installEventFilter(this);
    l->addWidget(InputMemo);
    OnTopCheck = new QCheckBox(tr("Keep this input window on top"), this);
    OnTopCheck->setObjectName(QStringLiteral("OnTopCheck"));
    SavePosCheck = new QCheckBox(tr("Save window position"), this);
    SavePosCheck->setObjectName(QStringLiteral("SavePosCheck"));
    l->addWidget(OnTopCheck);
    l->addWidget(SavePosCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TInputForm::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    connect(OnTopCheck, &QCheckBox::toggled, this, &TInputForm::SetStayOnTop);
    l->addWidget(buttons);
    SetMode(false);
    resize(ScaleFor96(360, this), sizeHint().height());
}

void TInputForm::SetMode(bool Single)
{
    isSingle = Single;
    InputMemo->setLineWrapMode(Single ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (Single) {
        // With a font height of 16, a margin of 4 and a frame of 1 this gives 16 + 8 + 2 = 26
        // pixels.
        const int h = InputMemo->fontMetrics().height() + 2 * int(InputMemo->document()->documentMargin()) +
                      2 * InputMemo->frameWidth();
        InputMemo->setFixedHeight(h);
        InputMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // Both limits are set again because setFixedHeight of the one-line mode fixed them both.
        InputMemo->setMinimumHeight(ScaleFor96(80, this));
        InputMemo->setMaximumHeight(QWIDGETSIZE_MAX);
        InputMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void TInputForm::SetStayOnTop(bool On)
{
    if (fStayOnTop == On)
        return;
    // Stored before setChecked, whose toggled signal calls this method again; that inner call then
    // returns at the comparison above.
    fStayOnTop = On;
    OnTopCheck->setChecked(On);
    // Changing a window flag hides a visible window, so its state is read first.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, On);
    if (shown)
        show();
}

QString TInputForm::Text() const
{
    return InputMemo->toPlainText();
}

void TInputForm::SetText(const QString &Text)
{
    InputMemo->setPlainText(Text);
    InputMemo->selectAll();
}

bool TInputForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == InputMemo && Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // One line: Enter confirms; several: Ctrl+Enter does, Enter breaks the line.
        if (enter && (isSingle || (k->modifiers() & Qt::ControlModifier))) {
            Confirm();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TInputForm::Confirm()
{
    if (ReqType.isEmpty() || ReqType.compare(QLatin1String("utNone"), Qt::CaseInsensitive) == 0 ||
        !CheckAnswer) {
        done(mrOk);
        return;
    }
    // An empty result means refusal: the hint appears below the field and the dialog stays open.
    const QString accepted = CheckAnswer(Text(), ReqType, isSingle);
    if (accepted.isEmpty()) {
        QToolTip::showText(InputMemo->mapToGlobal(QPoint(0, InputMemo->height())),
                           RejectedHint.isEmpty() ? ReqType : RejectedHint, InputMemo);
        return;
    }
    InputMemo->setPlainText(accepted);
    done(mrOk);
}

} // namespace bvx
