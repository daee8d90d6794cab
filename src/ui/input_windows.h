#pragma once
// Windows a running macro shows while a phrase expands: the input window
// with its auto-scrolling text field, the date picker, and the wait window
// of long operations. Their hooks are installed by the main window.

#include <QDate>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace bvx
{

// Called by every macro window from its creation, first activation and
// hiding, when assigned.
extern std::function<void(QWidget *Form)> OnMacroDialogCreate;
extern std::function<void(QWidget *Form)> OnMacroDialogActivate;
extern std::function<void(QWidget *Form)> OnMacroDialogHide;

// A text field that shows scroll bars only when its text does not fit.
class TAutoScrollMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TAutoScrollMemo(QWidget *Parent = nullptr);
    bool WantScroll() const { return fWantScroll; }
    void SetWantScroll(bool Value);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns = true;
    // Recomputes the scroll bars from the text.
    void UpdateScrollBars();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    bool fWantScroll = true;
};

// What the input window asks of the macro engine and the main window.
struct TInputFormHooks {
    // Tests and converts Text for the input kind; empty when it does not pass.
    std::function<QString(const QString &Text, const QString &Kind, bool SingleLine)> TestInput;
    // Index of a kind in the help texts: e-mail 0 .. text 6, any other 7.
    std::function<int(const QString &Kind)> KindIndex;
    // The entry chosen from the clipboard history below Anchor; no value
    // when there is no history (the clipboard's text is used then).
    std::function<std::optional<QString>(QWidget *Anchor, const QString &Kind)> ClipboardChoice;
};
TInputFormHooks &InputFormHooks();

class TInputForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputForm(QWidget *Parent = nullptr);
    ~TInputForm() override;

    void SetMode(bool Single);
    bool StayOnTop() const { return fStayOnTop; }
    void SetStayOnTop(bool Value);
    bool IsMacroWindow() const { return fIsMacroWindow; }
    void SetIsMacroWindow(bool Value) { fIsMacroWindow = Value; }

    // The required input kind by name; "utNone" for no test.
    QString ReqType = QStringLiteral("utNone");
    // Keep-on-top choice of the last input window, the start of the next.
    static bool &LastOnTop();

    TAutoScrollMemo *InputMemo = nullptr;
    QToolButton *ClbBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QCheckBox *OnTopCheck = nullptr;
    QCheckBox *SavePosCheck = nullptr;

    void OkBtnClick();
    void ClbBtnClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void MemoChange();
    void PlaceControls();
    QString Test(const QString &Text) const;
    int LastLength = 0;
    bool FirstActivate = true;
    bool isSingle = false;
    bool fStayOnTop = true;
    bool fIsMacroWindow = true;
    bool fInChange = false;
    bool fInFlagChange = false;
};

// Month calendar with an optional text field for the date.
class TCalendarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TCalendarDialog(QWidget *Parent = nullptr);
    ~TCalendarDialog() override;

    QDate SelectedDate() const;
    void SetSelectedDate(const QDate &Value);
    void SetShowManual(bool Value);

    QCalendarWidget *Calendar = nullptr;
    QLineEdit *DateEdit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    void CalendarClick(const QDate &Date);
    void CalendarDblClick();
    void DateEditChange(const QString &Text);
    bool FirstActivate = true;
    bool DateChanged = false;
    int oldMonth = 0;
    bool fShowManual = true;
};

// "Please wait..." window: a message, optionally a progress bar and a
// cancel button.
class TWaitForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWaitForm(QWidget *Parent = nullptr);
    QString WaitString() const { return fWaitString; }
    void SetWaitString(const QString &Value);
    // Lays the window out for the visible parts (also on show).
    void UpdateLayout();

    QLabel *WaitLbl = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString fWaitString;
};

} // namespace bvx
