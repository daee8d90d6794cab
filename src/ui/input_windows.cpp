/*
 * Runs the input window, the date picker and the wait window, whose controls are placed by hand
 * from sizes scaled with ScaleFor96. The two dialogs report their creation, first activation and
 * hiding through three global hooks; the creation hook runs inside the constructors, so it has to
 * be assigned before a window is built. In the input window MemoChange, OkBtnClick and ClbBtnClick
 * send text through Test, which uses the shared InputFormHooks. The flags fInChange and
 * fInFlagChange mark changes the code makes itself, so that they are not handled like the user's.
 */
#include "ui/input_windows.h"

#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

namespace bvx
{

std::function<void(QWidget *)> OnMacroDialogCreate;
std::function<void(QWidget *)> OnMacroDialogActivate;
std::function<void(QWidget *)> OnMacroDialogHide;

namespace
{
// Hooks may stay unassigned; calling an empty std::function would throw std::bad_function_call.
void CallHook(const std::function<void(QWidget *)> &Hook, QWidget *Form)
{
    if (Hook)
        Hook(Form);
}
} // namespace

// ---- TAutoScrollMemo -----------------------------------------------------

TAutoScrollMemo::TAutoScrollMemo(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setObjectName(QStringLiteral("InputMemo"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, &TAutoScrollMemo::UpdateScrollBars);
}

// Turning it off also makes UpdateScrollBars return at once, so later text changes and resizes
// leave both bars hidden.
void TAutoScrollMemo::SetWantScroll(bool Value)
{
    fWantScroll = Value;
    if (!Value) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        UpdateScrollBars();
    }
}

void TAutoScrollMemo::SetWordWrap(bool Value)
{
    setLineWrapMode(Value ? WidgetWidth : NoWrap);
    UpdateScrollBars();
}

// Estimates the size of the text and compares it with the viewport, with 10 pixels to spare.
// Height is the number of lines between line feeds times the height of the box around "H": five
// lines of 12 make 60, and a viewport lower than 70 gets the vertical bar.
void TAutoScrollMemo::UpdateScrollBars()
{
    if (!fWantScroll)
        return;
    const QFontMetrics fm(font());
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    const int textHeight = fm.boundingRect(QStringLiteral("H")).height() * int(lines.size());
    const QSize client = viewport()->size();
    const bool wrap = WordWrap();
    int textWidth;
    if (wrap) {
        // Being below the viewport width, this value keeps tooWide false, so wrapped text gets no
        // horizontal bar.
        textWidth = client.width() - 10;
    } else {
        textWidth = 0;
        for (const QString &l : lines) {
            textWidth = qMax(textWidth, fm.horizontalAdvance(l));
            // One line that is too wide settles the result, so the rest of a long text need not be
            // measured.
            if (textWidth > client.width())
                break;
        }
        textWidth += 10;
    }
    const bool tooHigh = client.height() < textHeight + 10;
    const bool tooWide = client.width() < textWidth;
    Qt::ScrollBarPolicy h = Qt::ScrollBarAlwaysOff, v = Qt::ScrollBarAlwaysOff;
    if (tooHigh && tooWide && !wrap) {
        h = v = Qt::ScrollBarAlwaysOn;
    } else if (tooHigh) {
        v = Qt::ScrollBarAlwaysOn;
    } else if (!tooWide || wrap) {
        // none
    } else {
        h = Qt::ScrollBarAlwaysOn;
    }
    // A new policy changes the viewport size, and resizeEvent then calls this method again.
    // Setting only what differs stops that from repeating without need.
    if (horizontalScrollBarPolicy() != h)
        setHorizontalScrollBarPolicy(h);
    if (verticalScrollBarPolicy() != v)
        setVerticalScrollBarPolicy(v);
}

void TAutoScrollMemo::resizeEvent(QResizeEvent *Event)
{
    QPlainTextEdit::resizeEvent(Event);
    UpdateScrollBars();
}

void TAutoScrollMemo::keyPressEvent(QKeyEvent *Event)
{
    if (!WantReturns && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        Event->ignore(); // the window's default button takes it
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

// ---- TInputForm ----------------------------------------------------------

TInputFormHooks &InputFormHooks()
{
    // One instance, built on the first call and shared by all input windows. The hooks are looked
    // up at each use, so assigning one also affects windows that already exist.
    static TInputFormHooks hooks;
    return hooks;
}

// Returns a reference so that hideEvent can store the choice through it; showEvent of the next
// window reads it.
bool &TInputForm::LastOnTop()
{
    static bool onTop = true;
    return onTop;
}

TInputForm::TInputForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("InputForm"));
    InputMemo = new TAutoScrollMemo(this);
    InputMemo->installEventFilter(this);
    // This position is also the margin that SetMode and PlaceControls read back through x() and
    // y().
    InputMemo->move(ScaleFor96(8, this), ScaleFor96(8, this));
    ClbBtn = new QToolButton(this);
    ClbBtn->setObjectName(QStringLiteral("ClbBtn"));
    ClbBtn->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    // With TabFocus a mouse click on the button leaves the focus in the memo, and typing goes on
    // there.
    ClbBtn->setFocusPolicy(Qt::TabFocus);
    OkBtn = new QPushButton(DlgButtonCaptions[3], this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(DlgButtonCaptions[4], this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OnTopCheck = new QCheckBox(QStringLiteral("Keep this input window on top"), this);
    OnTopCheck->setObjectName(QStringLiteral("OnTopCheck"));
    SavePosCheck = new QCheckBox(QStringLiteral("Save window position"), this);
    SavePosCheck->setObjectName(QStringLiteral("SavePosCheck"));
    for (QWidget *w : {static_cast<QWidget *>(OkBtn), static_cast<QWidget *>(CancelBtn)})
        w->resize(ScaleFor96(75, this), ScaleFor96(25, this));
    ClbBtn->resize(ScaleFor96(25, this), ScaleFor96(25, this));
    for (QCheckBox *c : {OnTopCheck, SavePosCheck})
        c->resize(c->sizeHint());
    connect(OkBtn, &QPushButton::clicked, this, &TInputForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ClbBtn, &QToolButton::clicked, this, &TInputForm::ClbBtnClick);
    // clicked comes only from the user, unlike toggled, so the setChecked calls in this class do
    // not lead back into SetStayOnTop.
    connect(OnTopCheck, &QCheckBox::clicked, this, [this](bool on) { SetStayOnTop(on); });
    connect(InputMemo, &QPlainTextEdit::textChanged, this, &TInputForm::MemoChange);
    // As an action of the window the shortcut selects the memo's text even while a button or check
    // box has the focus.
    auto *selectAll = new QAction(this);
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, InputMemo, &QPlainTextEdit::selectAll);
    addAction(selectAll);
    setMinimumSize(ScaleFor96(170, this), ScaleFor96(134, this));
    resize(ScaleFor96(337, this), ScaleFor96(200, this));
    SetStayOnTop(true);
    OnTopCheck->setChecked(true);
    SetMode(false);
    // Comes last so that the hook finds all controls created and placed.
    CallHook(OnMacroDialogCreate, this);
}

TInputForm::~TInputForm() = default;

// Switches the memo's behaviour and sizes the window around it. It can be called repeatedly, since
// each branch sets the margin and height it needs.
void TInputForm::SetMode(bool Single)
{
    // One-line mode caps the height; without lifting the cap the resize to several lines would be
    // cut short.
    setMaximumHeight(QWIDGETSIZE_MAX);
    const int extra = InputMemo->y() + OnTopCheck->height() + SavePosCheck->height() +
                      OkBtn->height() + ScaleFor96(36, this);
    InputMemo->SetWantScroll(!Single);
    InputMemo->SetWordWrap(!Single);
    InputMemo->WantReturns = !Single;
    // Set before the resizes below: in a visible window they bring PlaceControls into play, which
    // depends on the mode.
    isSingle = Single;
    if (Single) {
        InputMemo->document()->setDocumentMargin(1);
        InputMemo->resize(InputMemo->width(), ScaleFor96(19, this));
        resize(width(), ScaleFor96(19, this) + extra);
        // height() is read back because resize respects the minimum size from the constructor and
        // may have ended higher than asked. From here on the window can only change its width.
        setMaximumHeight(height());
    } else {
        InputMemo->document()->setDocumentMargin(4);
        InputMemo->resize(InputMemo->width(), ScaleFor96(95, this));
        // The 36 in extra covers gaps of 8, 10, 6 and 8, which is 32, and 4 more. PlaceControls
        // therefore gives the memo 91 + 4 = 95 units, the height set above.
        resize(width(), ScaleFor96(91, this) + extra);
    }
    PlaceControls();
}

// The choice is stored even when the window flag already agrees, because hideEvent passes
// fStayOnTop on to the next window.
void TInputForm::SetStayOnTop(bool Value)
{
    fStayOnTop = Value;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == Value)
        return;
    const bool visible = isVisible();
    // Changing the flag re-creates the window; that hiding is not the user's.
    fInFlagChange = true;
    // Hide and show events raised from here find fInFlagChange set, so the hide hook is not called
    // and showEvent does not select the user's text again.
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (visible)
        show();
    fInFlagChange = false;
}

// Works from the bottom up: buttons, the two boxes, then the memo in what remains. With unscaled
// sizes, a window 300 high, buttons of 25 and boxes of 20, the tops are 267, 237 and 211, and the
// memo gets 211 - 8 - 8 = 195. In one-line mode the memo keeps its height and only its width
// follows.
void TInputForm::PlaceControls()
{
    const int m8 = ScaleFor96(8, this);
    const int btnTop = height() - m8 - OkBtn->height();
    CancelBtn->move(width() - m8 - CancelBtn->width(), btnTop);
    OkBtn->move(CancelBtn->x() - ScaleFor96(6, this) - OkBtn->width(), btnTop);
    ClbBtn->move(m8, btnTop);
    SavePosCheck->move(m8, btnTop - ScaleFor96(10, this) - SavePosCheck->height());
    OnTopCheck->move(m8, SavePosCheck->y() - ScaleFor96(6, this) - OnTopCheck->height());
    const int memoWidth = width() - 2 * InputMemo->x();
    if (isSingle)
        InputMemo->resize(memoWidth, InputMemo->height());
    else
        InputMemo->resize(memoWidth, qMax(ScaleFor96(19, this),
                                          OnTopCheck->y() - m8 - InputMemo->y()));
}

void TInputForm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    PlaceControls();
}

void TInputForm::showEvent(QShowEvent *Event)
{
    if (fInFlagChange) {
        QDialog::showEvent(Event);
        return;
    }
    // The choice of the input window hidden last wins here over a SetStayOnTop call made before
    // showing.
    SetStayOnTop(LastOnTop());
    OnTopCheck->setChecked(LastOnTop());
    AppLanguage().Translate(this);
    PlaceControls();
    QDialog::showEvent(Event);
    InputMemo->setFocus();
    // With everything selected, the first key typed replaces a preset text.
    InputMemo->selectAll();
    raise();
    activateWindow();
}

bool TInputForm::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate && FirstActivate) {
        // Cleared before the hook runs, so an activation caused by the hook does not call it
        // again. A window not marked as a macro window uses up its first activation without a
        // call.
        FirstActivate = false;
        if (fIsMacroWindow)
            CallHook(OnMacroDialogActivate, this);
    }
    return QDialog::event(Event);
}

void TInputForm::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    // Spontaneous events come from the window system, for example on minimizing, and do not mean
    // that the input has ended.
    if (Event->spontaneous() || fInFlagChange)
        return;
    LastOnTop() = fStayOnTop;
    if (fIsMacroWindow)
        CallHook(OnMacroDialogHide, this);
}

bool TInputForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == InputMemo) {
        if (Event->type() == QEvent::FocusIn) {
            // Gives MemoChange its starting length, so text already present when the user enters
            // the field is not taken for a paste.
            LastLength = int(InputMemo->toPlainText().size());
        } else if (Event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(Event);
            // Enter without Ctrl passes on to the memo, which breaks the line or, in one-line
            // mode, leaves the key to the default button.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & Qt::ControlModifier)) {
                OkBtnClick();
                return true;
            }
            // Handled here so that the result is mrCancel; QDialog's own Escape handling would end
            // in reject() and its result code.
            if (k->key() == Qt::Key_Escape) {
                done(mrCancel);
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Callers take an empty result as not passed. Without a test hook the text comes back as it is, so
// an empty text then counts as not passed as well.
QString TInputForm::Test(const QString &Text) const
{
    const TInputFormHooks &h = InputFormHooks();
    return h.TestInput ? h.TestInput(Text, ReqType, isSingle) : Text;
}

void TInputForm::MemoChange()
{
    // The setPlainText calls below emit textChanged again; the flag ends those nested calls at
    // once.
    if (fInChange)
        return;
    fInChange = true;
    QString text = InputMemo->toPlainText();
    if (isSingle) {
        // Qt keeps line breaks as line feeds; a carriage return counts as one too.
        int cut = text.indexOf(QLatin1Char('\r'));
        if (cut < 0)
            cut = text.indexOf(QLatin1Char('\n'));
        // Keeps only what stands before the break and drops spaces and control characters at its
        // end: "ab ", a line feed and "cd" become "ab". Text without a break keeps its trailing
        // spaces.
        if (cut >= 0) {
            text.truncate(cut);
            while (!text.isEmpty() && text.back() <= QChar(0x20))
                text.chop(1);
            InputMemo->setPlainText(text);
            InputMemo->moveCursor(QTextCursor::End);
        }
    }
    // Growth by more than two characters at once counts as a paste: from a length of 4, a text of
    // 7 is tested and one of 6 is not. A paste that does not pass stays in the field for
    // correction, and OK tests it again.
    if (ReqType != QLatin1String("utNone") && text.size() > LastLength + 2) {
        // A paste: the whole text is tested and converted at once.
        const int pos = InputMemo->textCursor().position();
        const QString converted = Test(text);
        if (!converted.isEmpty() && converted != text) {
            InputMemo->setPlainText(converted);
            QTextCursor c = InputMemo->textCursor();
            c.setPosition(qMin(pos, int(converted.size())));
            InputMemo->setTextCursor(c);
        }
    }
    // Measured in the memo again, since the steps above may have shortened or converted the text.
    LastLength = int(InputMemo->toPlainText().size());
    fInChange = false;
}

// Closes with mrOk only when no kind is required or the text passes; otherwise a help bubble
// appears and the window stays open. The converted text is put in the memo first, so whoever reads
// the memo after closing gets that form.
void TInputForm::OkBtnClick()
{
    if (ReqType == QLatin1String("utNone")) {
        done(mrOk);
        return;
    }
    const QString converted = Test(InputMemo->toPlainText());
    if (!converted.isEmpty()) {
        // Keeps MemoChange from testing the converted text a second time.
        fInChange = true;
        InputMemo->setPlainText(converted);
        fInChange = false;
        done(mrOk);
        return;
    }
    const TInputFormHooks &h = InputFormHooks();
    // Without the hook, or with an index out of range, the general text 7 is used. Index 0 leads
    // to string 2190, and -1 becomes 7 and leads to 2197.
    int index = h.KindIndex ? h.KindIndex(ReqType) : 7;
    if (index < 0 || index > 7)
        index = 7;
    ShowHelpBubble(InputMemo, AppLanguage().TranslateStr(2190 + index), false, true, -1);
}

void TInputForm::ClbBtnClick()
{
    const TInputFormHooks &h = InputFormHooks();
    QString text;
    std::optional<QString> chosen;
    if (h.ClipboardChoice)
        chosen = h.ClipboardChoice(ClbBtn, ReqType);
    // Only a missing value falls back to the clipboard. A chosen but empty text is kept and ends
    // the method below without inserting anything.
    text = chosen ? *chosen : QApplication::clipboard()->text();
    // The piece is tested by itself before it is inserted; if it does not pass, Test returns an
    // empty text and the memo stays unchanged.
    if (ReqType != QLatin1String("utNone"))
        text = Test(text);
    if (text.isEmpty())
        return;
    // Breaks become spaces because MemoChange would cut the text at the first one. The pair is
    // replaced first, so it gives one space and leaves no carriage return behind.
    if (isSingle)
        text.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    InputMemo->insertPlainText(text);
}

// ---- TCalendarDialog -----------------------------------------------------

TCalendarDialog::TCalendarDialog(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CalendarDialog"));
    const int m8 = ScaleFor96(8, this);
    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    OKBtn = new QPushButton(DlgButtonCaptions[3], this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(DlgButtonCaptions[4], this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Calendar, &QCalendarWidget::clicked, this, &TCalendarDialog::CalendarClick);
    connect(Calendar, &QCalendarWidget::activated, this, &TCalendarDialog::CalendarDblClick);
    // textEdited is not emitted by setText, so a date written by the calendar does not come back
    // as if typed.
    connect(DateEdit, &QLineEdit::textEdited, this, &TCalendarDialog::DateEditChange);
    const int width = ScaleFor96(250, this);
    Calendar->setGeometry(m8, m8, width - 2 * m8, ScaleFor96(180, this));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    DateEdit->setGeometry(m8, Calendar->geometry().bottom() + 1 + m8, width - 2 * m8,
                          ScaleFor96(24, this));
    // Also places the buttons and fixes the window size, so the constructor cannot do without it.
    SetShowManual(true);
    CallHook(OnMacroDialogCreate, this);
}

TCalendarDialog::~TCalendarDialog() = default;

QDate TCalendarDialog::SelectedDate() const
{
    return Calendar->selectedDate();
}

// Keeps calendar, page, text and oldMonth in step; CalendarClick compares the next click with that
// month.
void TCalendarDialog::SetSelectedDate(const QDate &Value)
{
    Calendar->setSelectedDate(Value);
    Calendar->setCurrentPage(Value.year(), Value.month());
    DateEdit->setText(QLocale().toString(Value, QLocale::ShortFormat));
    oldMonth = Value.month();
}

// Without the text field the window is 36 units lower and the buttons move up. With it they start
// at 280 - 33 = 247, below the field that ends at 220; without it at 211, below the calendar that
// ends at 188.
void TCalendarDialog::SetShowManual(bool Value)
{
    fShowManual = Value;
    const int height = ScaleFor96(Value ? 280 : 244, this);
    DateEdit->setVisible(Value);
    const int btnTop = height - ScaleFor96(8 + 25, this);
    const int m8 = ScaleFor96(8, this);
    const int width = ScaleFor96(250, this);
    CancelBtn->setGeometry(width - m8 - ScaleFor96(75, this), btnTop, ScaleFor96(75, this),
                           ScaleFor96(25, this));
    OKBtn->setGeometry(CancelBtn->x() - ScaleFor96(6, this) - ScaleFor96(75, this), btnTop,
                       ScaleFor96(75, this), ScaleFor96(25, this));
    setFixedSize(width, height);
}

// oldMonth holds the month of the date chosen last. With 5 there, a click on 30 April clears
// DateChanged and makes 4 the month to compare the next click with.
void TCalendarDialog::CalendarClick(const QDate &Date)
{
    // A click on a day of the month on display picks it; one that turns the
    // page does not.
    DateChanged = Date.month() == oldMonth;
    DateEdit->setText(QLocale().toString(Date, QLocale::ShortFormat));
    oldMonth = Date.month();
}

void TCalendarDialog::CalendarDblClick()
{
    // Closes only if the click before it set DateChanged. The flag is used up here, so another
    // activation needs a new click.
    const bool close = DateChanged;
    DateChanged = false;
    if (close)
        done(mrOk);
}

// Runs at every edit. While the text is not a complete date the calendar keeps its last one, and
// that is what SelectedDate returns even on OK.
void TCalendarDialog::DateEditChange(const QString &Text)
{
    const QDate d = QLocale().toDate(Text.trimmed(), QLocale::ShortFormat);
    if (!d.isValid())
        return;
    // Two-digit years of the short format are read in the current century.
    QDate date = d;
    if (date.year() < 100)
        date = date.addYears(QDate::currentDate().year() / 100 * 100);
    Calendar->setSelectedDate(date);
    Calendar->setCurrentPage(date.year(), date.month());
    oldMonth = date.month();
}

void TCalendarDialog::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    raise();
    activateWindow();
    if (fShowManual && DateEdit->isVisible())
        DateEdit->setFocus();
    // Clears what an earlier showing left behind, so that an old click cannot let an activation
    // close the window.
    DateChanged = false;
    oldMonth = Calendar->selectedDate().month();
}

bool TCalendarDialog::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate && FirstActivate) {
        FirstActivate = false;
        CallHook(OnMacroDialogActivate, this);
    }
    return QDialog::event(Event);
}

void TCalendarDialog::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    if (!Event->spontaneous())
        CallHook(OnMacroDialogHide, this);
}

// ---- TWaitForm -----------------------------------------------------------

TWaitForm::TWaitForm(QWidget *Parent)
    : QWidget(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    setWindowTitle(AppLanguage().GetCaption(874, QStringLiteral("Please wait...")));
    WaitLbl = new QLabel(this);
    WaitLbl->setObjectName(QStringLiteral("WaitLbl"));
    WaitLbl->setWordWrap(true);
    // Shows characters such as < and & in a message as they are instead of reading them as markup.
    WaitLbl->setTextFormat(Qt::PlainText);
    WaitLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WaitLbl->move(ScaleFor96(12, this), ScaleFor96(8, this));
    WaitLbl->setFixedWidth(ScaleFor96(300, this));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(ScaleFor96(17, this));
    ProgressBar->hide();
    CancelBtn = new QPushButton(AppLanguage().GetCaption(701, DlgButtonCaptions[4]), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->resize(ScaleFor96(75, this), ScaleFor96(25, this));
    CancelBtn->hide();
    // Lets a caller simply show or hide the bar or the button; the window then adapts its size by
    // itself.
    ProgressBar->installEventFilter(this);
    CancelBtn->installEventFilter(this);
    UpdateLayout();
}

void TWaitForm::SetWaitString(const QString &Value)
{
    fWaitString = Value;
    WaitLbl->setText(Value);
    UpdateLayout();
}

// Stacks the visible parts below each other and fits the window to them. With unscaled sizes and a
// label 20 high, the label ends at 28, the bar runs from 36 to 53, the button from 65 to 90, and
// the window is 98 high. Leaving out the bar moves the button up to 40.
void TWaitForm::UpdateLayout()
{
    const int m8 = ScaleFor96(8, this);
    const int margin = WaitLbl->x();
    const int clientWidth = WaitLbl->width() + 2 * margin;
    WaitLbl->resize(WaitLbl->width(), qMax(1, WaitLbl->heightForWidth(WaitLbl->width())));
    int bottom = WaitLbl->geometry().bottom() + 1;
    // isHidden() tells whether the part itself was switched off. isVisible() would be false for
    // every child until the window is shown, and the layout made before that would leave no room
    // for them.
    if (!ProgressBar->isHidden()) {
        ProgressBar->setGeometry(margin, bottom + m8, clientWidth - 2 * margin,
                                 ProgressBar->height());
        bottom = ProgressBar->geometry().bottom() + 1;
    }
    if (!CancelBtn->isHidden()) {
        CancelBtn->move((clientWidth - CancelBtn->width()) / 2, bottom + ScaleFor96(12, this));
        bottom = CancelBtn->geometry().bottom() + 1;
    }
    setFixedSize(clientWidth, bottom + m8);
}

void TWaitForm::showEvent(QShowEvent *Event)
{
    UpdateLayout();
    QWidget::showEvent(Event);
}

bool TWaitForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // These two events also arrive while the window itself is not on screen, where the plain Show
    // and Hide events would not.
    if ((Watched == ProgressBar || Watched == CancelBtn) &&
        (Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent))
        UpdateLayout();
    return QWidget::eventFilter(Watched, Event);
}

} // namespace bvx
