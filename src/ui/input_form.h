#pragma once
// The input window of the input macro: one text field (one line or several),
// an optional check of the answer's kind on OK, OK and Cancel, and the boxes
// that keep the window on top and remember its position.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QPlainTextEdit;

namespace bvx
{

class TInputForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputForm(QWidget *Parent = nullptr);

    // One-line field of fixed height where Enter confirms, or several lines.
    void SetMode(bool Single);
    bool IsSingle() const { return isSingle; }
    bool StayOnTop() const { return fStayOnTop; }
    void SetStayOnTop(bool On);
    bool IsMacroWindow() const { return fIsMacroWindow; }
    void SetIsMacroWindow(bool On) { fIsMacroWindow = On; }

    QString Text() const;
    void SetText(const QString &Text);

    QPlainTextEdit *InputMemo = nullptr;
    QCheckBox *OnTopCheck = nullptr;
    QCheckBox *SavePosCheck = nullptr;
    // The required kind of answer; "utNone" for none.
    QString ReqType = QStringLiteral("utNone");
    // Checks an answer against ReqType: the accepted form of it, empty when
    // it does not pass. The macro engine sets it; without it OK always closes.
    std::function<QString(const QString &Text, const QString &ReqType, bool Single)> CheckAnswer;
    // The text shown at the field when the answer does not pass.
    QString RejectedHint;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Confirm();

    bool isSingle = false;
    bool fStayOnTop = false;
    bool fIsMacroWindow = true;
};

} // namespace bvx
