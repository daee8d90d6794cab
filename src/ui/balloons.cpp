/*
 * Shows small tailed windows that point at a control or a screen rectangle, with at most one help
 * or wizard balloon held in CurrentBubble. An opening routine first closes the balloon before it,
 * builds the new one, lets PlaceBubble size and position it, publishes it in CurrentBubble, shows
 * it and attaches a TBubbleTracker. CloseBubble stores the check box into DlgFlags and deletes the
 * window; event handlers reach it through a queued call. Permanent balloons share the sizing and
 * drawing but stay outside CurrentBubble and belong to their caller.
 */
#include "ui/balloons.h"

#include "foundation/errors.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

namespace bvx
{

QPointer<TBubbleForm> CurrentBubble;
bool BubbleBusy = false;

namespace
{

// The corner names say where the tail sits, not the balloon: with the tail on top, the balloon
// hangs below its target.
bool TailOnTop(TBalloonPosition p)
{
    return p == bpTopLeft || p == bpTopRight;
}

bool TailOnLeft(TBalloonPosition p)
{
    return p == bpTopLeft || p == bpBottomLeft;
}

// Sets a flag for the duration of a scope.
struct BusyScope {
    BusyScope() { BubbleBusy = true; }
    // Resets to false instead of restoring the earlier value, so scopes must not nest: an inner
    // one would drop the guard of the outer. The opening routines therefore call CloseBubble,
    // which has a scope of its own, before they create theirs.
    ~BusyScope() { BubbleBusy = false; }
};

// Keeps a help or wizard balloon with the window it points into: it moves
// with that window, goes when the window hides or closes, and Escape pressed
// in either closes it. A child of the balloon, it ends with it.
class TBubbleTracker : public QObject
{
public:
    TBubbleTracker(TBubbleForm *Bubble, QWidget *Window) : QObject(Bubble), fBubble(Bubble), fWindow(Window)
    {
        if (fWindow) {
            fWindowPos = fWindow->pos();
            fWindow->installEventFilter(this);
        }
        // Key events go to the focused widget, not to its window, so only a filter on the
        // application sees an Escape typed in a child control.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type t = Event->type();
        if (Watched == fWindow && fWindow) {
            if (t == QEvent::Move) {
                const QPoint now = fWindow->pos();
                fBubble->move(fBubble->pos() + now - fWindowPos);
                // The window's events arrive through both filters, so one move is seen twice.
                // Storing the new position makes the second shift zero.
                fWindowPos = now;
            } else if (t == QEvent::Hide || t == QEvent::Close) {
                CloseLater();
            }
        }
        if ((t == QEvent::KeyPress || t == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
            auto *w = qobject_cast<QWidget *>(Watched);
            QWidget *window = w ? w->window() : nullptr;
            if (window && (window == fBubble || window == fWindow) && fBubble->isVisible()) {
                // Taken before a shortcut of the window's own can act on it.
                Event->accept();
                // Accepting the ShortcutOverride makes Qt deliver Escape as an ordinary key press
                // next; that one closes, so a single keystroke queues one close.
                if (t == QEvent::KeyPress)
                    CloseLater();
                return true;
            }
        }
        return false;
    }

private:
    TBubbleForm *fBubble; // the parent
    QPointer<QWidget> fWindow;
    QPoint fWindowPos;

    void CloseLater()
    {
        // When the queued call runs, the balloon may be gone or another may be current; then
        // nothing is closed. The call runs in the context of qApp because the tracker dies with
        // the balloon.
        QPointer<TBubbleForm> bubble = fBubble;
        // Closing deletes the window, so not from inside an event.
        QMetaObject::invokeMethod(
            qApp,
            [bubble] {
                if (bubble && CurrentBubble == bubble)
                    CloseBubble();
            },
            Qt::QueuedConnection);
    }
};

// The window a balloon points into: the control's, else the one in front
// (never a balloon). Asked once the balloon before is gone.
QWidget *AnchorWindow(const QObject *Control)
{
    if (auto *w = qobject_cast<const QWidget *>(Control))
        return w->window();
    QWidget *active = QApplication::activeWindow();
    return qobject_cast<TBubbleForm *>(active) ? nullptr : active;
}

} // namespace

// ---- outline -------------------------------------------------------------

QRect TFormshape::ContentRect(const QSize &Size) const
{
    if (TailOnTop(BalloonPosition))
        return QRect(0, TailHeight, Size.width(), Size.height() - TailHeight);
    return QRect(0, 0, Size.width(), Size.height() - TailHeight);
}

// The tail is a right triangle whose upright side stands at tipX and whose slope runs 14 pixels
// towards the middle. Its base reaches into the box so that the union leaves no seam. For a
// 200x100 window with the default indent 20 and tail 15 at the bottom left, the box is 85 high and
// the tail joins (20,100), (34,83) and (20,83).
QPainterPath TFormshape::Outline(const QSize &Size) const
{
    const QRect box = ContentRect(Size);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 8, 8);
    const int tipX = TailOnLeft(BalloonPosition) ? BalloonIndent : Size.width() - BalloonIndent;
    QPainterPath tail;
    if (TailOnTop(BalloonPosition)) {
        tail.moveTo(tipX, 0);
        tail.lineTo(tipX + (TailOnLeft(BalloonPosition) ? 14 : -14), box.top() + 1);
        tail.lineTo(tipX, box.top() + 1);
    } else {
        tail.moveTo(tipX, Size.height());
        tail.lineTo(tipX + (TailOnLeft(BalloonPosition) ? 14 : -14), box.bottom() - 1);
        tail.lineTo(tipX, box.bottom() - 1);
    }
    tail.closeSubpath();
    return path.united(tail);
}

// The mask is cut for the form's size at this moment, so it has to be applied again after a change
// of size or of tail position.
void TFormshape::Apply()
{
    if (fForm)
        fForm->setMask(QRegion(Outline(fForm->size()).toFillPolygon().toPolygon()));
}

// ---- placement -----------------------------------------------------------

TBubblePlacement ChooseBubblePlacement(const QRect &WorkArea, const QSize &Size,
                                       const QRect &Target, TBalloonPosition Position,
                                       bool FixedPos, int X, int Indent)
{
    // The order is the preference: above the target first, then below, and with the tail on the
    // left before the right.
    static const TBalloonPosition order[4] = {bpBottomLeft, bpBottomRight, bpTopLeft, bpTopRight};
    const int w = Size.width(), h = Size.height();
    // Right and bottom edges lie just outside the rectangles.
    const int waLeft = WorkArea.x(), waTop = WorkArea.y();
    const int waRight = WorkArea.x() + WorkArea.width();
    const int waBottom = WorkArea.y() + WorkArea.height();
    const int tLeft = Target.x(), tTop = Target.y(), tBottom = Target.y() + Target.height();

    TBubblePlacement best;
    bool haveBest = false;
    const int count = FixedPos ? 1 : 4;
    for (int i = 0; i < count; ++i) {
        const TBalloonPosition c = FixedPos ? Position : order[i];
        // A left tail puts its tip exactly at X, whereas a right tail ignores X and puts the tip 2
        // pixels left of the target. With X 942 and indent 20 the left edge is wanted at 922.
        const int wantLeft = TailOnLeft(c) ? X - Indent : tLeft - w + Indent - 2;
        const int wantTop = (c == bpBottomLeft || c == bpBottomRight) ? tTop - h - 2 : tBottom + 2;
        int left = wantLeft < waLeft ? waLeft : wantLeft;
        if (left > waRight - w)
            left = waRight - w;
        int top = wantTop < waTop ? waTop : wantTop;
        if (top > waBottom - h)
            top = waBottom - h;
        const qint64 distance =
            std::llabs(qint64(left) - wantLeft) + std::llabs(qint64(top) - wantTop);
        // Distance is how far the work area pushed the balloon from its wanted place; the strict
        // comparison lets the earlier candidate win a tie. Take a work area of 1000x800 at the
        // origin, a 200x100 balloon, a 40x20 target at (900,50), X 942 and indent 20: the
        // candidates score 174, 52, 122 and 0, so bpTopRight wins at (718,72).
        if (!haveBest || distance < best.Distance) {
            best = {c, QPoint(left, top), distance};
            haveBest = true;
        }
        if (distance == 0)
            break;
    }
    return best;
}

QRect GetControlScreenRect(const QWidget *Control)
{
    if (!Control)
        return {};
    // The geometry of a window is already in screen coordinates; that of a child is relative to
    // its parent and has to be mapped through it.
    if (Control->isWindow() || !Control->parentWidget())
        return Control->geometry();
    return QRect(Control->parentWidget()->mapToGlobal(Control->pos()), Control->size());
}

void PlaceBubble(QWidget *Form, TFormshape &Shape, const QRect &TargetRect,
                 TBalloonPosition Position, bool FixedPos, int X,
                 const std::function<void(int, int)> &OnResize)
{
    QScreen *screen = QGuiApplication::screenAt(TargetRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (screen && Form->screen() != screen) {
        // The form changes screen before OnResize measures it, so the measuring takes place on the
        // screen where the balloon will appear.
        Form->setScreen(screen);
        Form->move(work.topLeft());
    }
    // Set before the first sizing because the tail side decides the margins. Without FixedPos the
    // sizing starts from the tail side the shape already has.
    if (FixedPos)
        Shape.BalloonPosition = Position;
    if (OnResize)
        OnResize(work.width(), work.height());
    const TBubblePlacement p = ChooseBubblePlacement(work, Form->size(), TargetRect, Position,
                                                     FixedPos, X, Shape.BalloonIndent);
    // The choice needs the form's size, and the margins and mask need the choice, hence a second
    // sizing when the tail moves. It asks for the same height, as the tail space only changes
    // sides.
    if (p.Position != Shape.BalloonPosition) {
        Shape.BalloonPosition = p.Position;
        if (OnResize)
            OnResize(work.width(), work.height());
    }
    Form->move(p.TopLeft);
}

// ---- balloon windows -----------------------------------------------------

TBubbleForm::TBubbleForm(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Formshape(this)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A balloon never keeps the program from ending.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    MsgLbl = new QLabel(this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setWordWrap(true);
    layout->addWidget(MsgLbl);
    setAutoFillBackground(false);
}

void TBubbleForm::UpdateUI(int MaxWidth, int MaxHeight)
{
    const int margin = 8;
    const bool top = TailOnTop(Formshape.BalloonPosition);
    // The tail's strip is kept free of widgets by adding its height to the margin on that side;
    // with the default tail the two vertical margins are 23 and 8.
    layout()->setContentsMargins(margin, margin + (top ? Formshape.TailHeight : 0), margin,
                                 margin + (top ? 0 : Formshape.TailHeight));
    const int maxWidth = qMin(ScaleFor96(300, this), MaxWidth);
    // The word-wrapped label gets what the side margins leave, 284 of a 300 pixel limit, and its
    // maximum width never drops below 40.
    MsgLbl->setMaximumWidth(qMax(40, maxWidth - 2 * margin));
    adjustSize();
    resize(qMin(width(), MaxWidth), qMin(height(), MaxHeight));
    // Needed besides the call in resizeEvent: when only the tail changes sides, the size can stay
    // the same and no resize event comes.
    Formshape.Apply();
}

void TBubbleForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    // Draws the same outline that the mask is cut from, so border and window shape agree.
    p.drawPath(Formshape.Outline(size()));
}

void TBubbleForm::resizeEvent(QResizeEvent *)
{
    Formshape.Apply();
}

// The caption of the balloons' check box (text 785).
static QString NotAgainText()
{
    const QString t = AppLanguage().GetCaption(785, QString());
    return t.isEmpty() ? QStringLiteral("Do not show again") : t;
}

TBubbleHelpDlg::TBubbleHelpDlg(QWidget *Parent) : TBubbleForm(Parent)
{
    CheckBox = new QCheckBox(NotAgainText(), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    layout()->addWidget(CheckBox);
}

void TBubbleHelpDlg::mousePressEvent(QMouseEvent *)
{
    // Closing deletes the window, so not from inside its own event.
    if (fAutoHide && CurrentBubble == this)
        QMetaObject::invokeMethod(
            qApp, [] { CloseBubble(); }, Qt::QueuedConnection);
}

TBubbleWizForm::TBubbleWizForm(QWidget *Parent) : TBubbleForm(Parent)
{
    CheckBox = new QCheckBox(NotAgainText(), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    SetObjectTag(CheckBox, 785);
    BackBtn = new QPushButton(this);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    NextBtn = new QPushButton(this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    layout()->addWidget(CheckBox);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(BackBtn);
    row->addWidget(NextBtn);
    // QLayout has no addLayout; the cast relies on the TBubbleForm constructor having installed a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    // Steps count from 0 to MaxStep inclusive. With MaxStep 2, the button reads Finish on step 2,
    // and clicking it there asks for step 3, which ends the wizard.
    connect(NextBtn, &QPushButton::clicked, this, [this] { SetStep(fStep + 1); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { SetStep(fStep - 1); });
    // Sets the first captions and hides Back; no callback is set yet, so nobody is notified.
    SetStep(0);
}

void TBubbleWizForm::SetStep(int Value)
{
    fStep = Value;
    const TFTLanguage &lang = AppLanguage();
    auto text = [&](int Id, const char *English) {
        const QString t = lang.GetCaption(Id, QString());
        return t.isEmpty() ? QString::fromUtf8(English) : t;
    };
    BackBtn->setText(text(2801, "<< Back"));
    BackBtn->setVisible(fStep > 0);
    NextBtn->setText(fStep < MaxStep ? text(2802, "Next >>") : text(2803, "Finish"));
    if (fStep > MaxStep) {
        // Closing deletes the window, so not from inside its own event.
        if (CurrentBubble == this)
            QMetaObject::invokeMethod(
                qApp, [] { CloseBubble(); }, Qt::QueuedConnection);
        else
            hide();
        return;
    }
    if (fOnStepChange)
        fOnStepChange(fStep);
}

TPermanentBubbleDlg::TPermanentBubbleDlg(QWidget *Parent) : TBubbleForm(Parent)
{
    // It stays on screen without ever taking the keyboard focus.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    CloseBtn = new QPushButton(QStringLiteral("\u00D7"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    layout()->addWidget(CloseBtn);
    // The button only reports the click: the balloon neither hides nor deletes itself, since it
    // belongs to the caller of ShowPermanentBubble.
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        if (fOnManualClose)
            fOnManualClose(this);
    });
}

// ---- routines ------------------------------------------------------------

namespace
{

// The tail points at the box of a check box, not at the end of its caption. For a control at x 100
// with width 80 it aims at 177, but for a check box with offset 17 at 117.
int AnchorX(const QWidget *Control, const QRect &Rect, int CheckOffset)
{
    if (qobject_cast<const QCheckBox *>(Control))
        return Rect.x() + CheckOffset;
    return Rect.x() + Rect.width() - 3;
}

void ShowHelp(const QRect &Rect, const QString &Text, bool ShowCheck, bool AutoHide,
              TBalloonPosition Position, bool FixedPos, int X, int DlgIndex, const QObject *AnchorOf)
{
    if (DlgIndex >= DlgFlagCount)
        throw ERangeError(QStringLiteral("Message index %1 out of range").arg(DlgIndex));
    // A negative DlgIndex stands for no flag, and such a balloon is not suppressed. A cleared flag
    // returns before CloseBubble, so a balloon already open stays.
    if (DlgIndex >= 0 && !DlgFlags[size_t(DlgIndex)])
        return;
    if (!CloseBubble() || BubbleBusy)
        return;
    BusyScope busy;
    std::unique_ptr<TBubbleHelpDlg> dlg = WindowFactory().Create<TBubbleHelpDlg>();
    if (!dlg)
        return;
    TBubbleHelpDlg *bubble = dlg.get();
    AppLanguage().Translate(bubble);
    bubble->fAutoHide = AutoHide;
    bubble->MsgLbl->setText(Text);
    bubble->CheckBox->setHidden(!ShowCheck);
    // From here on the tag carries the message index, which CloseBubble reads back to find the
    // flag to update.
    SetObjectTag(bubble->CheckBox, DlgIndex);
    PlaceBubble(bubble, bubble->Formshape, Rect, Position, FixedPos, X,
                [bubble](int w, int h) { bubble->UpdateUI(w, h); });
    CurrentBubble = dlg.release();
    bubble->show();
    // Created after show, but the balloon does not activate itself, so the active window can still
    // serve as the anchor when no control is given. The balloon owns the tracker, so nothing has
    // to delete it here.
    new TBubbleTracker(bubble, AnchorWindow(AnchorOf));
}

void ShowWizard(const QRect &Rect, QObject *WizardCtrl, const QString &Text,
                TBalloonPosition Position, bool FixedPos, int X, int Step, int MaxStep,
                std::function<void(int)> OnStepChange, const QObject *AnchorOf)
{
    // Wizard balloons share the single flag 43, tested here and written again by CloseBubble.
    if (!DlgFlags[43] || !CloseBubble() || BubbleBusy)
        return;
    BusyScope busy;
    std::unique_ptr<TBubbleWizForm> dlg = WindowFactory().Create<TBubbleWizForm>();
    if (!dlg)
        return;
    TBubbleWizForm *bubble = dlg.get();
    AppLanguage().Translate(bubble);
    bubble->MsgLbl->setText(Text);
    PlaceBubble(bubble, bubble->Formshape, Rect, Position, FixedPos, X,
                [bubble](int w, int h) { bubble->UpdateUI(w, h); });
    bubble->fWizardCtrl = WizardCtrl;
    bubble->MaxStep = MaxStep;
    // MaxStep has to be set before this, as SetStep compares with it. The callback is assigned
    // only afterwards, so the opening step is not reported, just the later changes.
    bubble->SetStep(Step);
    bubble->fOnStepChange = std::move(OnStepChange);
    CurrentBubble = dlg.release();
    bubble->show();
    new TBubbleTracker(bubble, AnchorWindow(AnchorOf));
}

} // namespace

void ShowHelpBubble(QWidget *Control, const QString &Text, bool ShowCheck, bool AutoHide,
                    int DlgIndex)
{
    if (!Control)
        return;
    const QRect r = GetControlScreenRect(Control);
    ShowHelp(r, Text, ShowCheck, AutoHide, bpBottomLeft, false, AnchorX(Control, r, 17), DlgIndex,
             Control);
}

void ShowHelpBubbleAt(const QRect &Rect, const QString &Text, bool ShowCheck,
                      TBalloonPosition Position, bool FixedPos, int DlgIndex)
{
    ShowHelp(Rect, Text, ShowCheck, false, Position, FixedPos, Rect.x() + Rect.width() + 2,
             DlgIndex, nullptr);
}

void ShowWizardBubble(QWidget *Control, QObject *WizardCtrl, const QString &Text, int Step,
                      int MaxStep, std::function<void(int)> OnStepChange)
{
    if (!Control)
        return;
    const QRect r = GetControlScreenRect(Control);
    ShowWizard(r, WizardCtrl, Text, bpBottomLeft, false, AnchorX(Control, r, 7), Step, MaxStep,
               std::move(OnStepChange), Control);
}

void ShowWizardBubbleAt(const QRect &Rect, QObject *WizardCtrl, const QString &Text,
                        TBalloonPosition Position, bool FixedPos, int Step, int MaxStep,
                        std::function<void(int)> OnStepChange)
{
    // WizardCtrl also serves as the anchor: if it is a widget the balloon follows its window,
    // otherwise the active window.
    ShowWizard(Rect, WizardCtrl, Text, Position, FixedPos, Rect.x() + Rect.width() - 3, Step,
               MaxStep, std::move(OnStepChange), WizardCtrl);
}

TPermanentBubbleDlg *ShowPermanentBubble(const QRect &Rect, const QString &Text,
                                         std::function<void(TPermanentBubbleDlg *)> OnManualClose)
{
    std::unique_ptr<TPermanentBubbleDlg> dlg = WindowFactory().Create<TPermanentBubbleDlg>();
    if (!dlg)
        return nullptr;
    AppLanguage().Translate(dlg.get());
    // Read before the move, which leaves the source function in an unspecified state. Without a
    // callback the close button is hidden.
    const bool closable = bool(OnManualClose);
    dlg->fOnManualClose = std::move(OnManualClose);
    dlg->CloseBtn->setHidden(!closable);
    UpdatePermanentBubble(dlg.get(), Rect, Text);
    dlg->show();
    return dlg.release();
}

// Works for a new balloon as well as for one on screen; new text can change the size, so the
// placement is worked out again each time.
void UpdatePermanentBubble(TPermanentBubbleDlg *Dlg, const QRect &Rect, const QString &Text)
{
    if (!Dlg)
        return;
    Dlg->MsgLbl->setText(Text);
    PlaceBubble(Dlg, Dlg->Formshape, Rect, bpBottomLeft, false, Rect.x() + Rect.width() + 2,
                [Dlg](int w, int h) { Dlg->UpdateUI(w, h); });
}

// Returns false only while another opening or closing is under way; having no balloon open counts
// as success.
bool CloseBubble()
{
    if (BubbleBusy)
        return false;
    BusyScope busy;
    if (!CurrentBubble)
        return true;
    TBubbleForm *bubble = CurrentBubble;
    if (auto *help = qobject_cast<TBubbleHelpDlg *>(bubble)) {
        const int tag = ObjectTag(help->CheckBox);
        if (tag >= DlgFlagCount)
            throw ERangeError(QStringLiteral("Message index %1 out of range").arg(tag));
        // The flag is cleared only by a box that is offered and checked. isHidden tells whether
        // the box itself was hidden, so the answer holds even when the balloon window is not
        // visible.
        if (tag >= 0)
            DlgFlags[size_t(tag)] = !(!help->CheckBox->isHidden() && help->CheckBox->isChecked());
    } else if (auto *wiz = qobject_cast<TBubbleWizForm *>(bubble)) {
        DlgFlags[43] = !wiz->CheckBox->isChecked();
    }
    // Cleared before the delete, so code that runs during destruction finds no current balloon.
    CurrentBubble = nullptr;
    delete bubble;
    return true;
}

} // namespace bvx
