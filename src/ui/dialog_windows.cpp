/*
 * Builds and shows the program's message boxes and modal dialogs, with two places where other code
 * can step in: a message sink that answers in place of the Qt message box, and a modal runner that
 * answers in place of exec. The window factory starts with makers for six window types and can be
 * put back to that state. The two fixed-layout dialogs share one button scheme, in which indexes 1
 * to 6 stand for Yes, No, OK, Cancel, All and Help, and the same index picks the caption, the bit
 * in a button set and the result code. They take their text, buttons and extras through setters
 * before they are shown. Sizes are written for 96 dpi and scaled by ScaleFor96. The sink, the
 * runner, the factory and the help hook are function-local statics, so each exists once and is
 * built on first use.
 */
#include "ui/dialog_windows.h"

#include "ui/balloons.h"
#include "ui/input_windows.h"
#include "ui/optional_messages.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace bvx
{

// ---- message boxes -------------------------------------------------------

namespace
{

// Splits Flags into fields: the low four bits choose the buttons, the next four the icon, and the
// MB_DEFBUTTON bits the default button. An unlisted icon value shows no icon, and an unlisted
// button value gives a lone OK.
int DefaultMessageBox(QWidget *Owner, const QString &Text, const QString &Caption, int Flags)
{
    QMessageBox box(Owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(Caption);
    box.setText(Text);
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Pair {
        QMessageBox::StandardButton button;
        int result;
    };
    // The order of the entries matters, because the default button is picked by its position here.
    // Each entry also ties a Qt button to the ID code the caller expects back.
    std::vector<Pair> buttons;
    switch (Flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Pair &p : buttons)
        set |= p.button;
    box.setStandardButtons(set);
    // With MB_YESNO and MB_DEFBUTTON2 the index is 1, so No becomes the default. MB_DEFBUTTON3 on
    // the same two-button set gives index 2, which the size check below skips, leaving the choice
    // to Qt.
    const size_t def = (Flags & MB_DEFBUTTON3) ? 2 : (Flags & MB_DEFBUTTON2) ? 1 : 0;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    // Has to follow setWindowTitle, since the room is measured from the title, and to precede
    // exec, which blocks until the box is answered.
    KeepTitleWhole(box);
    box.raise();
    box.activateWindow();
    const int pressed = box.exec();
    for (const Pair &p : buttons)
        if (p.button == pressed)
            return p.result;
    // Reached when exec returns something that is not in the list. A box with one button can only
    // mean that button; otherwise the answer is IDCANCEL, even for a set that has no Cancel
    // button.
    return buttons.size() == 1 ? buttons[0].result : IDCANCEL;
}

// Returns a reference so that SetMessageSink can replace the stored function. It starts empty,
// which ShowMessageBox takes as "use the Qt box".
TMessageSink &Sink()
{
    static TMessageSink sink;
    return sink;
}

TModalRunner &Runner()
{
    static TModalRunner runner;
    return runner;
}

} // namespace

// Estimates the window width at which the title is not cut. The text is measured in bold, and six
// text heights plus 24 scaled pixels are added for what surrounds it. A 300 pixel title in an 18
// pixel high font at 96 dpi needs 300 + 108 + 24 = 432.
int TitleRoom(const QWidget &Window)
{
    // The title bar shows the program's name after the title, beside the
    // window manager's buttons (about three title-bar heights).
    QString title = Window.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.contains(program))
        title += QStringLiteral(" \u2014 ") + program;
    QFont font = Window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 6 * metrics.height() + ScaleFor96(24, &Window);
}

void KeepTitleWhole(QMessageBox &Box)
{
    // A message box sizes itself to its text; a spacer across its grid keeps
    // it as wide as its title needs.
    auto *grid = qobject_cast<QGridLayout *>(Box.layout());
    // Depends on the box using a grid layout; with another layout the box simply keeps its own
    // width.
    if (!grid)
        return;
    const QMargins m = grid->contentsMargins();
    // The layout puts its margins outside the spacer, so they are taken off here to make the whole
    // window come out at TitleRoom.
    const int width = TitleRoom(Box) - m.left() - m.right();
    // The spacer goes into a new last row across all columns with height 0, so it widens the box
    // without moving its contents. The grid takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void SetMessageSink(TMessageSink NewSink)
{
    Sink() = std::move(NewSink);
}

// An installed sink gets the arguments unchanged and its return value is the answer, so it must
// return one of the ID codes that callers compare with.
int ShowMessageBox(QWidget *Owner, const QString &Text, const QString &Caption, int Flags)
{
    if (Sink())
        return Sink()(Owner, Text, Caption, Flags);
    return DefaultMessageBox(Owner, Text, Caption, Flags);
}

void ShowErrorBox(const QString &Text)
{
    ShowMessageBox(nullptr, Text, QApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
}

// ---- modal windows -------------------------------------------------------

void SetModalRunner(TModalRunner NewRunner)
{
    Runner() = std::move(NewRunner);
}

// Widens a dialog in one of two ways, depending on whether its layout dictates the size. It never
// makes a dialog narrower.
void KeepTitleWhole(QDialog &Dialog)
{
    // A dialog sizes itself to its controls; a short one would leave its
    // title cut in the title bar.
    const int room = TitleRoom(Dialog);
    // Both values are tested, because a dialog that is wide enough now but has a smaller minimum
    // could still be dragged until its title is cut.
    if (Dialog.width() >= room && Dialog.minimumWidth() >= room)
        return;
    // With SetFixedSize the layout sets the dialog's minimum and maximum itself, so limits set
    // directly on the dialog would be overwritten at its next pass.
    if (QLayout *layout = Dialog.layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        // The layout fixes the dialog to its contents: a spacer across it
        // widens them.
        const QMargins m = layout->contentsMargins();
        auto *spacer = new QSpacerItem(room - m.left() - m.right(), 0, QSizePolicy::Minimum,
                                       QSizePolicy::Fixed);
        if (auto *grid = qobject_cast<QGridLayout *>(layout))
            grid->addItem(spacer, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
        else
            layout->addItem(spacer);
        // Makes the new size take effect now instead of at the next layout event, so the dialog is
        // already wide enough when it is shown.
        layout->activate();
        return;
    }
    // The maximum is raised first, since a fixed-size dialog has minimum and maximum equal and its
    // old maximum would otherwise hold back the resize below.
    if (Dialog.maximumWidth() < room)
        Dialog.setMaximumWidth(room);
    if (Dialog.minimumWidth() < room)
        Dialog.setMinimumWidth(room);
    if (Dialog.width() < room)
        Dialog.resize(room, Dialog.height());
}

// Fits the title first, so an installed runner receives the dialog in the same state as the normal
// path. The return value is the code passed to done(), or whatever the runner returns.
int RunModal(QDialog &Dialog)
{
    KeepTitleWhole(Dialog);
    if (Runner())
        return Runner()(Dialog);
    Dialog.setWindowModality(Qt::ApplicationModal);
    Dialog.show();
    Dialog.raise();
    Dialog.activateWindow();
    return Dialog.exec();
}

// ---- factory -------------------------------------------------------------

TWindowFactory::TWindowFactory()
{
    ResetToDefaults();
}

// Clearing first also drops makers that were registered later for other types. TPassDlg,
// TLearnSourceDlg and TOLDlg are not among the defaults, so they have no maker after a reset.
void TWindowFactory::ResetToDefaults()
{
    fMakers.clear();
    Register<TCheckBoxDlg>([] { return std::make_unique<TCheckBoxDlg>(); });
    Register<TExMsgForm>([] { return std::make_unique<TExMsgForm>(); });
    Register<TBubbleHelpDlg>([] { return std::make_unique<TBubbleHelpDlg>(); });
    Register<TBubbleWizForm>([] { return std::make_unique<TBubbleWizForm>(); });
    Register<TPermanentBubbleDlg>([] { return std::make_unique<TPermanentBubbleDlg>(); });
    Register<TInputForm>([] { return std::make_unique<TInputForm>(); });
}

// Only writes the warning; the Cancel answer it mentions has to be given by the caller.
void TWindowFactory::LogMissing(const char *Kind)
{
    qWarning("No window installed for %s; answering Cancel.", Kind);
}

TWindowFactory &WindowFactory()
{
    static TWindowFactory factory;
    return factory;
}

// Turns "name|patterns" pairs into Qt's filter form. "Text|*.txt;*.log|All (*.*)|*.*" becomes
// "Text (*.txt *.log);;All (*.*)". A name that already holds a bracket is used as it stands and
// its pattern part is ignored. A last part without a partner is dropped, so an empty string gives
// an empty filter.
QString QtFileDialogFilter(const QString &Pairs)
{
    const QStringList parts = Pairs.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << (parts[i].contains(u'(') ? parts[i]
                                        : parts[i] + QStringLiteral(" (") +
                                              QString(parts[i + 1]).replace(u';', u' ') + u')');
    return out.join(QStringLiteral(";;"));
}

// Uses the widget's screen, else the primary one, else 96 dpi. The product is taken in 64 bits so
// that it can't overflow, and the division cuts off the fraction: 25 pixels at 120 dpi give 3000 /
// 96 = 31.
int ScaleFor96(int Pixels, const QWidget *Widget)
{
    const QScreen *screen =
        Widget && Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(qint64(Pixels) * qRound(dpi) / 96);
}

// ---- help button and label fitting ----------------------------------------

THelpButton::THelpButton(QWidget *Parent) : QPushButton(Parent)
{
    // Connected first, so the help opens before the button's other handlers run.
    connect(this, &QPushButton::clicked, this, [this] {
        // Hook and keyword are read at the click, so both may be set after the button is built. If
        // either is missing, this handler does nothing.
        if (HelpHook() && !HelpKeyword.isEmpty())
            HelpHook()(HelpKeyword);
    });
}

// One hook serves every help button; callers install it by assigning through the returned
// reference.
std::function<void(const QString &)> &THelpButton::HelpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Shows the text in the label if it fits MaxHeight, else in a scrolling read-only memo at the same
// place. Returns the height used: a text 180 high with MaxHeight 120 gives a 120 high memo and
// returns 120, while one 80 high stays in the label and returns 80. Memo must be null or a live
// editor on entry; it is created at the first overflow and kept for later calls.
int FitLabelText(QLabel *Control, int MaxWidth, int MaxHeight, QTextEdit *&Memo)
{
    const int width = qMax(1, MaxWidth);
    Control->setWordWrap(true);
    Control->setMinimumWidth(width);
    Control->setMaximumWidth(width);
    Control->resize(width, qMax(1, Control->heightForWidth(width)));
    const int maxHeight = qMax(1, qMin(MaxHeight, Control->height()));
    if (Control->height() <= qMax(1, MaxHeight)) {
        Control->setVisible(true);
    } else {
        Control->setVisible(false);
        if (!Memo) {
            Memo = new QTextEdit(Control->parentWidget());
            Memo->setReadOnly(true);
            Memo->setFrameShape(QFrame::NoFrame);
            Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            Memo->setLineWrapMode(QTextEdit::WidgetWidth);
            Memo->setFont(Control->font());
            Memo->setPalette(Control->palette());
            Memo->setAutoFillBackground(false);
            Memo->viewport()->setAutoFillBackground(false);
        }
        // Setting the text again would throw the reader back to the top, so it is replaced only
        // when it differs.
        if (Memo->toPlainText() != Control->text())
            Memo->setPlainText(Control->text());
        Memo->setGeometry(Control->x(), Control->y(), Control->width(), maxHeight);
    }
    // isHidden tells the label's own state, whereas isVisible would also be false while the parent
    // window is not shown yet. This way one of the two shows and the other does not.
    if (Memo)
        Memo->setVisible(Control->isHidden());
    return maxHeight;
}

// ---- shared button row ---------------------------------------------------

namespace
{

// Fills slots 1 to 6 and leaves slot 0 alone, so the indexes match the button numbers. The dialog
// owns the buttons. They start hidden explicitly, as children would otherwise appear along with
// the dialog.
void MakeButtons(QDialog *Dlg, std::array<QPushButton *, 7> &Buttons, int Height)
{
    static const char *names[7] = {"",          "YesBtn", "NoBtn",  "OkBtn",
                                   "CancelBtn", "AllBtn", "HelpBtn"};
    for (int i = 1; i <= 6; ++i) {
        QPushButton *b = i == 6 ? new THelpButton(Dlg) : new QPushButton(Dlg);
        b->setObjectName(QLatin1String(names[i]));
        b->setText(DlgButtonCaptions[i]);
        // An auto-default button becomes the default whenever it has the focus, which would
        // override the default chosen by the dialog.
        b->setAutoDefault(false);
        b->setHidden(true);
        b->resize(ScaleFor96(75, Dlg), Height);
        Buttons[i] = b;
    }
}

// Bit i of Set shows button i, so 24 (bits 3 and 4) shows OK and Cancel. It also restores the
// standard captions, which means a custom caption must be set after this call.
void ShowButtons(std::array<QPushButton *, 7> &Buttons, TQozDlgButtons Set)
{
    for (int i = 1; i <= 6; ++i) {
        const bool on = (Set >> i) & 1;
        Buttons[i]->setText(DlgButtonCaptions[i]);
        Buttons[i]->setHidden(!on);
    }
}

// Width of a text laid out on one line per line break.
QSize NaturalTextSize(const QLabel *Label)
{
    QString text = Label->text();
    // Windows pairs are replaced before lone carriage returns; in the other order each pair would
    // turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // No word-wrap flag is given and the rectangle is huge, so lines end only at the line breaks
    // in the text.
    const QRect r = Label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000),
                                                      Qt::AlignLeft | Qt::AlignTop, text);
    // An empty text still gets the height of one line, so the rows below it keep their place.
    return {r.width(), qMax(r.height(), Label->fontMetrics().height())};
}

} // namespace

// ---- TCheckBoxDlg --------------------------------------------------------

TCheckBoxDlg::TCheckBoxDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CheckBoxDlg"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    MessageLbl = new QLabel(this);
    MessageLbl->setObjectName(QStringLiteral("MessageLbl"));
    MessageLbl->setTextFormat(Qt::PlainText);
    MessageLbl->move(ScaleFor96(14, this), ScaleFor96(12, this));
    CheckBox = new QCheckBox(this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->move(MessageLbl->x(), 0);
    MakeButtons(this, fButtons, ScaleFor96(25, this));
    for (int i = 1; i <= 6; ++i)
        connect(fButtons[i], &QPushButton::clicked, this, [this, i] { ButtonClicked(i); });
    DelayTimer = new QTimer(this);
    // One tick per second, so the delay given to SetDelayBtn counts in seconds.
    DelayTimer->setInterval(1000);
    connect(DelayTimer, &QTimer::timeout, this, &TCheckBoxDlg::DelayTick);
    const int width = ScaleFor96(350, this);
    resize(width, ScaleFor96(120, this));
    CheckBox->resize(width - ScaleFor96(27, this), CheckBox->sizeHint().height());
}

QPushButton *TCheckBoxDlg::Button(TQozDlgButton Index) const
{
    return Index >= 1 && Index <= 6 ? fButtons[Index] : nullptr;
}

void TCheckBoxDlg::SetLabel(const QString &Text)
{
    MessageLbl->setText(Text);
}

void TCheckBoxDlg::SetButtons(TQozDlgButtons Buttons)
{
    ShowButtons(fButtons, Buttons);
}

// Masks off bit 0x80 before the lookup, so 0x84 means button 4, Cancel. A number outside 1 to 6
// changes nothing.
void TCheckBoxDlg::SetDefBtn(TQozDlgButton Btn)
{
    if (QPushButton *b = Button(Btn & 0x7F)) {
        b->setDefault(true);
        b->setFocus();
    }
}

// A button outside 1 to 6 cancels the delay, restores the button's caption and lets the window
// close again. A valid one is only prepared here; the timer starts in showEvent.
void TCheckBoxDlg::SetDelayBtn(TQozDlgButton Btn, int ADelay)
{
    if (Btn < 1 || Btn > 6) {
        if (DelayBtn) {
            DelayTimer->stop();
            DelayBtn->setEnabled(true);
            DelayBtn->setText(DelayCaption);
        }
        DelayBtn = nullptr;
        Delay = 0;
        DoClose = true;
        return;
    }
    DelayBtn = fButtons[Btn];
    Delay = ADelay;
    // The count-down shows the button's own caption, not a custom one.
    DelayCaption = DlgButtonCaptions[Btn];
    if (Delay > 0) {
        DelayBtn->setEnabled(false);
        DelayBtn->setText(QStringLiteral("(%1) %2").arg(Delay).arg(DelayCaption));
    }
}

// The width is estimated from the character count, not measured: seven characters at 96 dpi give 7
// * 7 + 12 = 61 pixels. Bit 0x80 is kept in CustomBtn because LayoutControls uses it to place the
// button.
void TCheckBoxDlg::SetCustomBtn(TQozDlgButton ACustomBtn, const QString &CustomText)
{
    if (QPushButton *b = Button(ACustomBtn & 0x7F)) {
        b->setText(CustomText);
        b->resize(ScaleFor96(7, this) * int(CustomText.size()) + ScaleFor96(12, this),
                  b->height());
        CustomBtn = ACustomBtn;
    }
}

// Computes the whole geometry from the current label, check box and visible buttons, so these have
// to be set before the dialog is shown.
void TCheckBoxDlg::LayoutControls()
{
    const int margin = ScaleFor96(27, this), gap = ScaleFor96(6, this),
              vgap = ScaleFor96(12, this), edge = ScaleFor96(8, this),
              maxLine = ScaleFor96(500, this), minWidth = ScaleFor96(350, this),
              btnHeight = ScaleFor96(25, this);
    // 1. The label at its natural size; the buttons' width.
    MessageLbl->setWordWrap(false);
    // Lifts any size limits left on the label, which would clamp the resize calls below.
    MessageLbl->setMinimumSize(0, 0);
    MessageLbl->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize natural = NaturalTextSize(MessageLbl);
    int buttonsWidth = margin;
    for (int i = 1; i <= 6; ++i)
        if (!fButtons[i]->isHidden())
            buttonsWidth += fButtons[i]->width() + gap;
    // 2. Width: a long label wraps at 500.
    int clientWidth;
    if (natural.width() > maxLine) {
        clientWidth = maxLine + margin;
        MessageLbl->setWordWrap(true);
        MessageLbl->resize(maxLine, MessageLbl->heightForWidth(maxLine));
    } else {
        const int checkWidth = CheckBox->fontMetrics().horizontalAdvance(CheckBox->text());
        const int needed = qMax(buttonsWidth, CheckBox->x() + checkWidth + ScaleFor96(17, this));
        // The client width is the largest of text, buttons or check box, and the minimum. At 96
        // dpi a 200 pixel text asks for 227 and three standard buttons for 27 + 3 * 81 = 270, so
        // the minimum of 350 wins; all six buttons ask for 513 and get it.
        clientWidth = natural.width() + margin < needed ? needed : natural.width() + margin;
        clientWidth = qMax(clientWidth, minWidth);
        MessageLbl->resize(natural);
    }
    CheckBox->resize(clientWidth - margin, CheckBox->sizeHint().height());
    // 3. Rows.
    int rowTop;
    if (!CheckBox->isHidden()) {
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to reach the first
        // free row.
        CheckBox->move(CheckBox->x(), MessageLbl->geometry().bottom() + 1 + ScaleFor96(24, this));
        rowTop = CheckBox->geometry().bottom() + 1 + vgap;
    } else {
        rowTop = MessageLbl->geometry().bottom() + 1 + vgap;
    }
    // 4. Buttons from the right: Help, All, Cancel, OK, No, Yes.
    const int custom = (CustomBtn & 0x80) ? 0 : CustomBtn;
    int right = clientWidth - edge;
    // Places from the right so that hidden buttons leave no holes. At 96 dpi with width 350,
    // Cancel goes to 342 - 75 = 267 and OK to 261 - 75 = 186.
    for (int i = 6; i >= 1; --i) {
        QPushButton *b = fButtons[i];
        b->resize(b->width(), btnHeight);
        if (b->isHidden())
            continue;
        if (i == custom) {
            b->move(edge, rowTop);
            continue;
        }
        b->move(right - b->width(), rowTop);
        right -= b->width() + gap;
    }
    setFixedSize(clientWidth, rowTop + btnHeight + edge);
}

// The layout runs before the base handler so the window has its final size when it appears. The
// count-down starts here and not in the setter, so time spent before showing doesn't count.
void TCheckBoxDlg::showEvent(QShowEvent *Event)
{
    LayoutControls();
    QDialog::showEvent(Event);
    raise();
    activateWindow();
    if (Delay > 0 && DelayBtn) {
        DelayBtn->setEnabled(false);
        // While this is false, closeEvent refuses to close the window and ButtonClicked ignores
        // the delayed button.
        DoClose = false;
        CurDelay = 0;
        DelayBtn->setText(QStringLiteral("(%1) %2").arg(Delay - CurDelay).arg(DelayCaption));
        DelayTimer->start();
    }
}

// With a delay of 3 the caption starts at (3), the first two ticks show (2) and (1), and the third
// enables the button and restores its plain caption.
void TCheckBoxDlg::DelayTick()
{
    ++CurDelay;
    if (!DelayBtn || CurDelay >= Delay) {
        DelayTimer->stop();
        DoClose = true;
        if (DelayBtn) {
            DelayBtn->setEnabled(true);
            DelayBtn->setText(DelayCaption);
        }
        return;
    }
    DelayBtn->setText(QStringLiteral("(%1) %2").arg(Delay - CurDelay).arg(DelayCaption));
}

void TCheckBoxDlg::ButtonClicked(int Index)
{
    static const int results[7] = {0, mrYes, mrNo, mrOk, mrCancel, mrYesToAll, 0};
    QPushButton *b = fButtons[Index];
    // Only the delayed button is held back; another button may answer during the count-down, which
    // then ends early.
    if (b == DelayBtn && !DoClose)
        return;
    if (results[Index] == 0)
        return; // Help stays open
    DoClose = true;
    DelayTimer->stop();
    done(results[Index]);
}

// Replaces the default Escape handling, which would close the dialog at once. If Cancel is hidden
// or still counting down, No answers when it can; if neither can, Escape does nothing.
void TCheckBoxDlg::reject()
{
    // Escape answers through a shown cancel button: Cancel, else No.
    for (int i : {4, 2}) {
        QPushButton *b = fButtons[i];
        if (!b->isHidden() && b->isEnabled()) {
            ButtonClicked(i);
            return;
        }
    }
}

// The window's close button is refused during the count-down. After that it answers mrCancel,
// whether or not a Cancel button is shown.
void TCheckBoxDlg::closeEvent(QCloseEvent *Event)
{
    if (!DoClose && isVisible()) {
        Event->ignore();
        return;
    }
    Event->accept();
    done(mrCancel);
}

// ---- TExMsgForm ----------------------------------------------------------

TExMsgForm::TExMsgForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ExMsgForm"));
    // These sizes are scaled once here and used by SetLabel, SetButtons and PlaceButtons, so they
    // must be set before any of those run.
    MAX_MSG_WIDTH = ScaleFor96(500, this);
    MAX_MSG_HEIGHT = ScaleFor96(39, this);
    DEF_WIDTH = ScaleFor96(350, this);
    MIN_WIDTH = ScaleFor96(200, this);
    BTN_WIDTH = ScaleFor96(75, this);
    BTN_HEIGHT = ScaleFor96(25, this);
    BTN_SPACE_W = ScaleFor96(6, this);
    BTN_SPACE_H = ScaleFor96(6, this);
    MsgLbl = new QLabel(this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setTextFormat(Qt::PlainText);
    MsgLbl->move(ScaleFor96(12, this), ScaleFor96(12, this));
    MakeButtons(this, fButtons, BTN_HEIGHT);
    // All returns mrAll here, while TCheckBoxDlg returns mrYesToAll for the same button. A 0 gives
    // the button no closing handler, so Help leaves the dialog open.
    static const int results[7] = {0, mrYes, mrNo, mrOk, mrCancel, mrAll, 0};
    for (int i = 1; i <= 6; ++i) {
        fButtons[i]->resize(BTN_WIDTH, BTN_HEIGHT);
        if (results[i] != 0)
            connect(fButtons[i], &QPushButton::clicked, this,
                    [this, r = results[i]] { done(r); });
    }
    fButtons[1]->setDefault(true);
    fButtonTop = MsgLbl->y() + MsgLbl->height() + ScaleFor96(12, this);
    resize(DEF_WIDTH, fButtonTop + BTN_HEIGHT + BTN_SPACE_H);
}

QPushButton *TExMsgForm::Button(TQozDlgButton Index) const
{
    return Index >= 1 && Index <= 6 ? fButtons[Index] : nullptr;
}

// Sets the dialog's size from the text alone, so it belongs before SetButtons, which widens the
// result if the buttons need more. At 96 dpi a 600 pixel text wraps at 500 and gives 524, while a
// 100 pixel text gives 124 and is raised to 200.
void TExMsgForm::SetLabel(const QString &Text)
{
    MsgLbl->setText(Text);
    MsgLbl->setWordWrap(false);
    const QSize natural = NaturalTextSize(MsgLbl);
    const int margin = MsgLbl->x();
    int clientWidth;
    if (natural.width() > MAX_MSG_WIDTH) {
        clientWidth = MAX_MSG_WIDTH + 2 * margin;
        MsgLbl->setWordWrap(true);
        // At least the fixed height; a longer text keeps all of its lines.
        MsgLbl->resize(MAX_MSG_WIDTH, qMax(MAX_MSG_HEIGHT, MsgLbl->heightForWidth(MAX_MSG_WIDTH)));
    } else {
        clientWidth = qMax(natural.width() + 2 * margin, MIN_WIDTH);
        MsgLbl->resize(natural);
    }
    fButtonTop = MsgLbl->geometry().bottom() + 1 + ScaleFor96(12, this);
    setFixedSize(clientWidth, fButtonTop + BTN_HEIGHT + BTN_SPACE_H);
    PlaceButtons();
}

void TExMsgForm::SetButtons(TQozDlgButtons Buttons)
{
    ShowButtons(fButtons, Buttons);
    int n = 0;
    for (int i = 1; i <= 6; ++i)
        n += fButtons[i]->isHidden() ? 0 : 1;
    // Counts a gap on both sides of each button: three buttons at 96 dpi need 3 * 75 + 4 * 6 =
    // 249, more than the 200 a short text gets.
    const int needed = n * BTN_WIDTH + (n + 1) * BTN_SPACE_W;
    if (width() < needed)
        setFixedSize(needed, height());
    PlaceButtons();
}

// Centres the visible buttons as one row, using the current dialog width, so it has to run again
// after each change of size or button set. At width 350, two buttons start at 94 and 175.
void TExMsgForm::PlaceButtons()
{
    int n = 0;
    for (int i = 1; i <= 6; ++i)
        n += fButtons[i]->isHidden() ? 0 : 1;
    int left = (width() - n * (BTN_WIDTH + BTN_SPACE_W)) / 2;
    for (int i = 1; i <= 6; ++i) {
        if (fButtons[i]->isHidden())
            continue;
        fButtons[i]->setGeometry(left, fButtonTop, BTN_WIDTH, BTN_HEIGHT);
        left += BTN_WIDTH + BTN_SPACE_W;
    }
}

void TExMsgForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    raise();
    activateWindow();
}

// ---- windows of other parts ----------------------------------------------

namespace
{

QRadioButton *Radio(QWidget *Parent, QVBoxLayout *Layout, const char *Name)
{
    auto *r = new QRadioButton(Parent);
    r->setObjectName(QLatin1String(Name));
    Layout->addWidget(r);
    return r;
}

QLabel *Label(QWidget *Parent, QVBoxLayout *Layout, const char *Name)
{
    auto *l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setWordWrap(true);
    Layout->addWidget(l);
    return l;
}

// Adds the row at the end of Layout, so callers add their own controls first. The object name is
// OKBtn here but OkBtn in MakeButtons, and Qt's lookup by name is case-sensitive.
void AddOkCancel(QDialog *Dlg, QVBoxLayout *Layout)
{
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(DlgButtonCaptions[3], Dlg);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(DlgButtonCaptions[4], Dlg);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(ok, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrCancel); });
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    Layout->addLayout(row);
}

} // namespace

// Ends with mrOk, mrCancel or mrIgnore from its buttons; the typed text and the two check boxes
// stay in the controls for the caller to read.
TPassDlg::TPassDlg(QWidget *Parent) : QDialog(Parent)
{
    // The design texts; the language data replaces them.
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *l = new QVBoxLayout(this);
    PassLbl = Label(this, l, "PassLbl");
    // The %1 stays in the text until a caller puts a name in its place.
    PassLbl->setText(QStringLiteral("Password of %1:"));
    PassEdit = new QLineEdit(this);
    PassEdit->setEchoMode(QLineEdit::Password);
    PassEdit->setMaxLength(128);
    PassLbl->setBuddy(PassEdit);
    l->addWidget(PassEdit);
    MemCheck = new QCheckBox(QStringLiteral("Remember password"), this);
    MemCheck->setObjectName(QStringLiteral("MemCheck"));
    ResetPwdCheck = new QCheckBox(QStringLiteral("Disable Password check"), this);
    ResetPwdCheck->setObjectName(QStringLiteral("ResetPwdCheck"));
    NoPwdBtn = new QPushButton(QStringLiteral("Did not set password?"), this);
    NoPwdBtn->setObjectName(QStringLiteral("NoPwdBtn"));
    // Opening without the password is the ignore answer.
    connect(NoPwdBtn, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    l->addWidget(MemCheck);
    l->addWidget(ResetPwdCheck);
    l->addWidget(NoPwdBtn);
    AddOkCancel(this, l);
}

TLearnSourceDlg::TLearnSourceDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TLearnSourceDlg"));
    setWindowTitle(AppTextOr(645, "Learn from"));
    auto *l = new QVBoxLayout(this);
    auto *label = new QLabel(AppTextOr(645, "Learn from"), this);
    l->addWidget(label);
    // The position in this table is the value stored in fSource: 0 for mails, 1 for text files, 2
    // for phrases. Reordering the rows changes what callers read and breaks the defaults in
    // SetMailAvailable.
    const struct {
        QRadioButton **Button;
        const char *Name;
        int Id;
        const char *Text;
    } buttons[] = {{&LearnOLBtn, "LearnOLBtn", 762, "Sent mails"},
                   {&LearnTxtBtn, "LearnTxtBtn", 629, "Text files"},
                   {&LearnPxpBtn, "LearnPxpBtn", 643, "Phrases"}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(AppTextOr(buttons[i].Id, buttons[i].Text), this);
        b->setObjectName(QLatin1String(buttons[i].Name));
        *buttons[i].Button = b;
        // clicked comes from the user's choice and not from setChecked, so code that checks a
        // button must set fSource itself, as SetMailAvailable does.
        connect(b, &QRadioButton::clicked, this, [this, i] { fSource = i; });
        l->addWidget(b);
    }
    AddOkCancel(this, l);
    // Must come after the loop, because it uses the button pointers filled in there. Until a
    // caller says otherwise, mails are disabled and text files are selected.
    SetMailAvailable(false);
}

// Resets the selection on each call, so it should run before the user can choose; a later call
// would discard the choice.
void TLearnSourceDlg::SetMailAvailable(bool Available)
{
    // The mail choice only with a mail program's account, and then first.
    LearnOLBtn->setEnabled(Available);
    fSource = Available ? 0 : 1;
    (Available ? LearnOLBtn : LearnTxtBtn)->setChecked(true);
}

TOLDlg::TOLDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TOLDlg"));
    setWindowTitle(AppTextOr(767, "Learn from sent mails"));
    auto *l = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *ageLabel = new QLabel(AppTextOr(768, "Maximum email age:"), this);
    MaxAgeEdit = new QSpinBox(this);
    MaxAgeEdit->setObjectName(QStringLiteral("MaxAgeEdit"));
    // The range has to be set before the value: a spin box stops at 99 by default and would cut
    // 365 down to that.
    MaxAgeEdit->setRange(1, 100000);
    MaxAgeEdit->setValue(365);
    ageLabel->setBuddy(MaxAgeEdit);
    row->addWidget(ageLabel);
    row->addWidget(MaxAgeEdit);
    row->addWidget(new QLabel(AppTextOr(769, "days"), this));
    row->addStretch();
    l->addLayout(row);
    AddOkCancel(this, l);
}

} // namespace bvx
