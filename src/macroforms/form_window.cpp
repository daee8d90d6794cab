/*
 * Holds the fill-in dialog from its construction to the moment it hides. Clear resets it,
 * AddControl passes fields to the root scroll box and grows the window, and ProcShowForm runs it
 * modally. Changes in the fields arrive as posted messages that event turns into a preview refresh
 * or a new layout. The variables at the top outlive a form: hideEvent writes the user's width,
 * on-top and preview choices, and Clear and showEvent read them for the next one. Live forms are
 * also listed, so that a freed node or user input reaches them.
 */
#include "macroforms/form_window.h"

#include "macroforms/form_field_builder.h"
#include "foundation/logger.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_state.h"
#include "phrasedata/menu_hints.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "platform/ipc/window_messages.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

bool FormOnTop = true;
bool FormShowPreview = false;
// Less than the preview panel's minimum width, as -1 is, means nothing usable is remembered and a
// default of 400 scaled pixels applies.
int FormPreviewWidth = -1;
// Width without the preview; below 1 Clear falls back to 540 scaled pixels.
int FormWidth = -1;
bool FormWordWrap = true;
int FormWidthWithPreview = -1;
bool MergeDuplicateFields = true;
// A positive value switches off automatic height. The constructor and Clear reset it to -1, so it
// has to be set after them.
int FormFixedHeight = -1;
// While set, the two flags below decide about the preview instead of FormShowPreview, and
// hideEvent does not save the state as the user's choice. The constructor resets it, so set it on
// an existing form.
bool PreviewOverride = false;
bool PreviewOverrideShow = false;
bool PreviewOverrideHideButton = false;
bool ClipboardHistoryAvailable = true;
TFormExpandTextProc FormExpandTextProc;
std::function<TCustomQozFolder *()> ClipboardHistoryHook;
std::function<void(TCustomQozData *, int)> OnMacroPhraseEmbedded;

namespace
{
// Shared by all forms although it is reached through members; constructing a form sets it back to
// false for the others too.
bool gIgnoreVisibility = false;
// Does not own the forms: the constructor adds each one and the destructor takes it out.
QList<TFormular *> gForms;

void CallFormHook(const std::function<void(QWidget *)> &Hook, QWidget *Form)
{
    if (Hook)
        Hook(Form);
}
} // namespace

// Drops the bare pointers to a node that is going away: remembered repeat phrases, the hint on
// show and the items of phrase fields. Node is only compared here, not dereferenced.
void FormNodeFreed(TCustomQozData *Node)
{
    QHash<QString, TCustomQozData *> &phrases = MacroState().RepeatFormPhrases;
    // erase returns the next element, so the loop steps forward itself only when nothing was
    // erased.
    for (auto it = phrases.begin(); it != phrases.end();)
        it = it.value() == Node ? phrases.erase(it) : std::next(it);
    for (TFormular *f : gForms) {
        if (f->LastHintData == Node)
            f->DoUserInput();
        f->RootControl()->NodeFreed(Node);
    }
}

void FormsUserInput()
{
    for (TFormular *f : gForms)
        f->DoUserInput();
}

// Hands the text to the installed expander; with no expander or an empty text the input comes back
// unchanged.
QString ExpandFormText(const QString &Text, bool Flag)
{
    if (!FormExpandTextProc || Text.isEmpty())
        return Text;
    QString result;
    FormExpandTextProc(Text, result, Flag);
    return result;
}

// One set of measures serves all forms. Clear resets and rescales it, so clearing one form also
// changes the measures another open form reads.
TFormMetrics &FormMetrics()
{
    static TFormMetrics m;
    return m;
}

TFormular::TFormular(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("Formular"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(AppTextOr(1690, "Form"));
    // These are globals, so values left by an earlier form would otherwise apply to this one.
    PreviewOverride = false;
    FormFixedHeight = -1;
    gIgnoreVisibility = false;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPanel = new QWidget(this);
    auto *main = new QHBoxLayout(MainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // The fields and the formatted preview share the width; the user moves
    // the splitter between them while the preview shows.
    Splitter = new QSplitter(Qt::Horizontal, MainPanel);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    // No grip shows while the preview is hidden; SetShowExtendedPreview widens the handle.
    Splitter->setHandleWidth(0);
    main->addWidget(Splitter, 1);
    ScrollBox = new TFormScrollBox(Splitter, false, this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    Splitter->addWidget(ScrollBox);
    PreviewPanel = new QWidget(Splitter);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    auto *pl = new QVBoxLayout(PreviewPanel);
    pl->setContentsMargins(0, 12, 12, 12);
    PreviewMacroEditor = new QTextEdit(PreviewPanel);
    PreviewMacroEditor->setReadOnly(true);
    // Keeps the keyboard in the fields when the user clicks or tabs past the preview.
    PreviewMacroEditor->setFocusPolicy(Qt::NoFocus);
    pl->addWidget(PreviewMacroEditor);
    PreviewPanel->setMinimumWidth(200);
    PreviewPanel->hide();
    Splitter->addWidget(PreviewPanel);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        if (!PreviewPanel->isHidden())
            FormPreviewWidth = PreviewPanel->width();
    });
    outer->addWidget(MainPanel, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(12, 4, 12, 8);
    PreviewLbl = new QLabel(AppLanguage().TranslateStr(3602), BottomPanel);
    PreviewMemo = new QPlainTextEdit(BottomPanel);
    PreviewMemo->setReadOnly(true);
    bottom->addWidget(PreviewLbl);
    bottom->addWidget(PreviewMemo, 1);
    PreviewLbl->hide();
    PreviewMemo->hide();
    auto *row = new QHBoxLayout;
    OnTopCheck = new QCheckBox(AppLanguage().TranslateStr(1224), BottomPanel);
    SavePosCheck = new QCheckBox(AppLanguage().TranslateStr(1217), BottomPanel);
    OnTopCheck->hide();
    SavePosCheck->hide();
    PreviewBtn = new QToolButton(BottomPanel);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    PreviewBtn->setCheckable(true);
    PreviewBtn->setText(QStringLiteral("\u25E7"));
    PreviewBtn->setToolTip(AppLanguage().TranslateStr(3602));
    OkBtn = new QPushButton(AppLanguage().TranslateStr(813), BottomPanel);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(AppLanguage().TranslateStr(814), BottomPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(OnTopCheck);
    row->addWidget(SavePosCheck);
    row->addStretch(1);
    row->addWidget(PreviewBtn);
    row->addSpacing(6);
    row->addWidget(OkBtn);
    row->addWidget(CancelBtn);
    bottom->addLayout(row);
    outer->addWidget(BottomPanel);

    connect(OkBtn, &QPushButton::clicked, this, &TFormular::OkBtnClick);
    // Only 1 counts as confirmed for FormPass, so 2 is a cancel, as is the 0 with which QDialog
    // rejects on Escape.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(OnTopCheck, &QCheckBox::clicked, this, [this](bool On) { SetStayOnTop(On); });
    connect(PreviewBtn, &QToolButton::clicked, this, [this] { SetShowExtendedPreview(!fShowExtendedPreview); });
    PreviewTimer.setSingleShot(true);
    // PreviewRefresh restarts this timer, so the preview is rebuilt once, half a second after the
    // last change.
    PreviewTimer.setInterval(500);
    connect(&PreviewTimer, &QTimer::timeout, this, &TFormular::PreviewTimerTimer);
    // A window dragged by its edge sends many resize events. When none has come for 250 ms the
    // height is taken as the user's own, and RelayoutFields then stops fitting the window to its
    // fields.
    fResizeQuiet.setSingleShot(true);
    fResizeQuiet.setInterval(250);
    connect(&fResizeQuiet, &QTimer::timeout, this, [this] {
        if (fUserResizing)
            CustomHeight = height();
        fUserResizing = false;
    });
    HintTimer.setSingleShot(true);
    HintTimer.setInterval(4000);
    connect(&HintTimer, &QTimer::timeout, this, &TFormular::CloseRichHint);
    // Tooltip events go to the widget under the pointer, often an inner part of a field, so the
    // form watches the whole application.
    qApp->installEventFilter(this);
    fHandle = RegisterMessageWindow(this);
    gForms << this;
    // Needs the panels and the scroll box created above. The creation hook runs last and sees an
    // empty form that is ready for use.
    Clear(false);
    FirstActivate = true;
    CallFormHook(OnMacroDialogCreate, this);
}

TFormular::~TFormular()
{
    // The hint is a window without a parent, so Qt does not delete it along with the form.
    CloseRichHint();
    gForms.removeAll(this);
    UnregisterMessageWindow(fHandle);
}

bool TFormular::IgnoreVisibility() const
{
    return gIgnoreVisibility;
}

void TFormular::SetIgnoreVisibility(bool Value)
{
    gIgnoreVisibility = Value;
}

// Works out the tallest form the screen allows. It subtracts the bottom panel, whose height must
// be set beforehand: a screen of 1080, with 60 and 49 unscaled, leaves 971.
void TFormular::ComputeMaxFormHeight()
{
    QScreen *s = QGuiApplication::screenAt(geometry().topLeft());
    if (!s)
        s = QGuiApplication::primaryScreen();
    const int h = s ? s->geometry().height() : 1024;
    FormMetrics().MaxFormHeight = h - ScaleFor96(60, this) - BottomPanel->height();
}

void TFormular::Clear(bool IgnoreSplitter)
{
    Q_UNUSED(IgnoreSplitter);
    fShowSimplePreview = false;
    fShowExtendedPreview = false;
    PreviewPanel->hide();
    BottomPanel->setFixedHeight(ScaleFor96(49, this));
    fEmbedParams.clear();
    TFormMetrics &m = FormMetrics();
    // Starting again from the defaults keeps repeated calls from scaling values that are already
    // scaled.
    m = TFormMetrics();
    for (int *v : {&m.FormMargin, &m.FormGap, &m.SeparatorHeight, &m.MemoHeight, &m.RowHeight, &m.RadioItemHeight,
                   &m.ClipButtonWidth, &m.ClipButtonHeight})
        *v = ScaleFor96(*v, this);
    ComputeMaxFormHeight();
    FormFixedHeight = -1;
    CustomHeight = -1;
    setMinimumSize(0, 0);
    setMaximumHeight(m.MaxFormHeight);
    ScrollBox->Clear();
    const int w = FormWidth < 1 ? ScaleFor96(540, this) : FormWidth;
    // Marks the size change as the form's own, so resizeEvent does not take it for the user's.
    fOwnResize = true;
    resize(w, BottomPanel->height() + m.FormMargin);
    ScrollBox->resize(w, m.FormMargin);
    fOwnResize = false;
    InitWidth = w;
    const TCustomQozFolder *history = ClipboardHistoryHook ? ClipboardHistoryHook() : nullptr;
    // Decided once per Clear: the history folder must exist and have at least one child.
    ClipboardHistoryAvailable = history && history->FirstChild();
}

void TFormular::AddControl(int ControlType, const QString &Params, const QString &AEmbedParams)
{
    const int bottom = ScrollBox->AddControl(ControlType, Params, AEmbedParams);
    if (FormFixedHeight > 0)
        return;
    fOwnResize = true;
    // The scroll box returns the lower edge of its fields, and the window grows to fit: 300 plus a
    // panel of 49 gives 349. Past the maximum height the window stops growing.
    resize(width(), std::min(bottom + BottomPanel->height(), FormMetrics().MaxFormHeight));
    fOwnResize = false;
}

int TFormular::FormControls() const
{
    return ScrollBox->FormControls();
}

int TFormular::ControlTypeAtPos(int APos) const
{
    return ScrollBox->ControlTypeAtPos(APos);
}

// Runs the form and returns its result code. In repeat mode with no field present it answers 1 at
// once, as if confirmed, and showEvent never sets WasShown.
int TFormular::ProcShowForm()
{
    if (MacroState().RepeatOutputMode) {
        bool any = false;
        for (int i = 0; i < ScrollBox->FormControls() && !any; ++i)
            any = ScrollBox->FieldAt(i) != nullptr;
        if (!any)
            return 1;
    }
    return RunModal(*this);
}

QString TFormular::GetValueByPos(int APos)
{
    return ScrollBox->GetValueByPos(APos, false);
}

TCustomQozData *TFormular::GetPhraseForPos(int APos)
{
    return ScrollBox->GetPhraseForPos(APos);
}

// True only if the field's text would be a formatted phrase taken over as it is. Embed parameters
// rule that out, because GetValueByPos then resolves and expands the value as text. The lookup has
// the side effects of GetPhraseForPos.
bool TFormular::IsFormattedPhraseAtPos(int APos)
{
    auto *p = dynamic_cast<TQozPhrase *>(ScrollBox->GetPhraseForPos(APos));
    return p && p->ViewMode() != 0 && !ScrollBox->HasEmbedParamsAtPos(APos);
}

void TFormular::RestoreRootParent()
{
    // Puts the fields back when the scroll box has been moved to another parent. Index 0 keeps
    // them left of the preview, and show is needed because a change of parent hides a widget.
    if (ScrollBox->parentWidget() != Splitter) {
        Splitter->insertWidget(0, ScrollBox);
        Splitter->setStretchFactor(0, 1);
        ScrollBox->show();
    }
}

void TFormular::DoUserInput()
{
    CloseRichHint();
}

// Removes the hint and forgets its phrase. LastHintPt is kept on purpose of the test in
// ShowPhraseHint: the hint does not come back until the pointer has moved.
void TFormular::CloseRichHint()
{
    HintTimer.stop();
    LastHintData = nullptr;
    LastHintControl = nullptr;
    delete HintWndRich.data();
}

bool TFormular::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip && Watched->isWidgetType()) {
        // Climbs from the widget under the pointer to a phrase field. Each form has its own filter
        // on the application, so the ancestor test limits it to its own fields.
        auto *w = static_cast<QWidget *>(Watched);
        // The phrase field, or the part of it the pointer is over.
        for (QWidget *c = w; c && c != ScrollBox; c = c->parentWidget())
            if (ControlTag(c) == 9 && ScrollBox->isAncestorOf(c))
                return ShowPhraseHint(c, static_cast<QHelpEvent *>(Event)->globalPos());
    }
    return QDialog::eventFilter(Watched, Event);
}

// Shows or keeps the hint of a phrase field. False means there is no phrase, and the event goes on
// to the normal tooltip; true consumes it.
bool TFormular::ShowPhraseHint(QWidget *Control, const QPoint &GlobalPos)
{
    // Stopped so that the old countdown cannot close the hint in the middle of this; the restart
    // at the end gives it a full four seconds.
    HintTimer.stop();
    const int p = ScrollBox->IndexOfControl(Control);
    auto *phrase = dynamic_cast<TQozPhrase *>(p >= 0 ? ScrollBox->GetPhraseForPos(p) : nullptr);
    if (!phrase)
        return false;
    // A new hint needs both another phrase or field and another pointer position; otherwise the
    // present one just stays longer.
    if ((phrase != LastHintData || Control != LastHintControl) && GlobalPos != LastHintPt) {
        CloseRichHint();
        QByteArray text;
        THintFormat format = hfNone;
        phrase->GetHintText(text, format);
        auto *hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        hint->setObjectName(QStringLiteral("HintWndRich"));
        // Without this the hint could take the activation, and with it the keyboard, away from the
        // form.
        hint->setAttribute(Qt::WA_ShowWithoutActivating);
        hint->setAttribute(Qt::WA_DeleteOnClose);
        hint->setWordWrap(true);
        hint->setMargin(4);
        hint->setMaximumWidth(ScaleFor96(500, this));
        hint->setForegroundRole(QPalette::ToolTipText);
        hint->setBackgroundRole(QPalette::ToolTipBase);
        hint->setAutoFillBackground(true);
        hint->setFrameShape(QFrame::Box);
        QByteArray html;
        if (format == hfRV && RVFToHTML(text, html)) {
            hint->setTextFormat(Qt::RichText);
            hint->setText(QString::fromUtf8(html));
        } else {
            // Also reached when the conversion to HTML fails. Plain text mode shows characters
            // such as < literally.
            hint->setTextFormat(Qt::PlainText);
            hint->setText(QString::fromUtf8(text));
        }
        hint->adjustSize();
        hint->move(GlobalPos + QPoint(0, ScaleFor96(20, this)));
        hint->show();
        HintWndRich = hint;
        LastHintData = phrase;
        LastHintControl = Control;
        LastHintPt = GlobalPos;
    }
    HintTimer.start();
    return true;
}

// Changing a window flag hides a visible window, so visibility is read first and the window shown
// again. fStayOnTop must be set before that, because the hideEvent on the way copies it into
// FormOnTop.
void TFormular::SetStayOnTop(bool Value)
{
    fStayOnTop = Value;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (visible)
        show();
}

void TFormular::SetShowSimplePreview(bool Value)
{
    fShowSimplePreview = Value;
    PreviewLbl->setVisible(Value);
    PreviewMemo->setVisible(Value);
    if (Value)
        PreviewMemo->clear();
    BottomPanel->setFixedHeight(ScaleFor96(Value ? 139 : 49, this));
}

void TFormular::SetShowExtendedPreview(bool Value)
{
    // Done even if nothing changes, since a click has already toggled the button by itself.
    // setChecked does not emit clicked, so there is no loop.
    PreviewBtn->setChecked(Value);
    if (Value == fShowExtendedPreview)
        return;
    fShowExtendedPreview = Value;
    fOwnResize = true;
    if (Value) {
        int w = FormPreviewWidth;
        if (w < PreviewPanel->minimumWidth())
            w = ScaleFor96(400, this);
        // Read before the window grows, so that the fields get their old width back below. A form
        // of 540 with a preview of 300 and an unscaled gap of 12 becomes 852 wide.
        const int fields = ScrollBox->width();
        resize(width() + w + ScaleFor96(12, this), height());
        // Posted, so the refresh runs from the event loop after the new layout is done.
        PostWindowMessage(fHandle, kFormPreviewMessage, 0, 0);
        PreviewPanel->show();
        // The fields keep at least 200 pixels beside the preview.
        ScrollBox->setMinimumWidth(ScaleFor96(200, this));
        Splitter->setHandleWidth(ScaleFor96(12, this));
        // The splitter has to receive its new width before the sizes are divided.
        if (QLayout *l = layout())
            l->activate();
        Splitter->setSizes({fields, w});
    } else {
        // Taken before hiding, so the window shrinks by the width the user last gave the preview:
        // 852 - 300 - 12 is 540 again.
        const int w = PreviewPanel->width();
        PreviewPanel->hide();
        ScrollBox->setMinimumWidth(0);
        Splitter->setHandleWidth(0);
        resize(width() - w - ScaleFor96(12, this), height());
    }
    fOwnResize = false;
    if (QScreen *s = screen()) {
        const QRect work = s->availableGeometry();
        // Shifts the window left when it passes the right edge of the work area. With an edge at
        // 1919 and a frame 900 wide, x becomes 1020.
        if (frameGeometry().right() > work.right())
            move(work.right() - frameGeometry().width() + 1, y());
    }
}

void TFormular::SetEmbedParams(const QString &Value)
{
    fEmbedParams = Value;
}

void TFormular::OkBtnClick()
{
    // The form stays open while CheckRequired returns false.
    if (ScrollBox->CheckRequired())
        done(1);
}

void TFormular::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and must not reset the form.
    if (Event->spontaneous())
        return;
    WasShown = true;
    SetStayOnTop(FormOnTop);
    OnTopCheck->setChecked(FormOnTop);
    bool preview = false;
    // Without a callback there is nothing to render, so the button goes and the preview stays
    // closed. Under an override, hiding the button also keeps the preview closed, even if
    // PreviewOverrideShow is set.
    if (!ParseFormsProc) {
        PreviewBtn->hide();
    } else if (PreviewOverride) {
        PreviewBtn->setVisible(!PreviewOverrideHideButton);
        preview = !PreviewOverrideHideButton && PreviewOverrideShow;
    } else {
        PreviewBtn->show();
        preview = FormShowPreview;
    }
    SetShowExtendedPreview(preview);
    ComputeMaxFormHeight();
    // Runs after the preview state and the maximum are settled, as it reads both the current
    // height and the maximum.
    ApplyHeightLimits();
    QWidget *active = nullptr;
    ScrollBox->ResetFocus(active);
    if (active)
        active->setFocus();
    PreviewIndexPending = 0;
    // Called directly so that an open preview is filled at once instead of after the timer's
    // delay.
    PreviewTimerTimer();
    raise();
    activateWindow();
    // Where the clipboard buttons ended up once laid out (the centres, in the window).
    QTimer::singleShot(0, this, [this] {
        QStringList places;
        for (QToolButton *b : findChildren<QToolButton *>(QStringLiteral("ClipButton")))
            if (b->isVisible()) {
                const QPoint c = b->mapTo(this, b->rect().center());
                places << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
            }
        if (!places.isEmpty())
            Log.Add(QStringLiteral("Form clipboard buttons: ") + places.join(u' '), true, 3);
    });
}

void TFormular::ApplyHeightLimits()
{
    const TFormMetrics &m = FormMetrics();
    if (FormFixedHeight > 0) {
        setFixedHeight(FormFixedHeight);
        return;
    }
    // A form lower than 140 scaled pixels keeps its own height as minimum; a plain 140 would
    // stretch it.
    setMinimumHeight(std::min(ScaleFor96(140, this), height()));
    setMaximumHeight(m.MaxFormHeight);
    setMinimumWidth(ScaleFor96(200, this));
}

void TFormular::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    if (Event->spontaneous())
        return;
    PreviewTimer.stop();
    // The next showing counts as a first activation again, so the activate hook runs once per
    // showing.
    FirstActivate = true;
    FormOnTop = fStayOnTop;
    if (PreviewBtn->isVisible() && !PreviewOverride)
        FormShowPreview = fShowExtendedPreview;
    // With the preview open the window width includes the panel, so FormWidth is left alone;
    // otherwise the next form would open too wide.
    if (PreviewPanel->isVisible()) {
        FormPreviewWidth = PreviewPanel->width();
        FormWidthWithPreview = width();
    } else {
        FormWidth = width();
    }
    // The hide hook is the counterpart of the activate hook and runs only if that one did.
    if (fActivated) {
        fActivated = false;
        CallFormHook(OnMacroDialogHide, this);
    }
}

bool TFormular::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate && FirstActivate) {
        FirstActivate = false;
        fActivated = true;
        CallFormHook(OnMacroDialogActivate, this);
        InitHeight = ScrollBox->height();
    }
    // Carries what was sent to fHandle with PostWindowMessage. Messages with another number are
    // consumed without effect.
    if (Event->type() == TWindowMessageEvent::EventType()) {
        auto *m = static_cast<TWindowMessageEvent *>(Event);
        if (m->Msg == kFormPreviewMessage)
            PreviewRefresh(int(m->WParam));
        else if (m->Msg == kFormRelayoutMessage)
            RelayoutFields();
        return true;
    }
    return QDialog::event(Event);
}

void TFormular::keyPressEvent(QKeyEvent *Event)
{
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        (Event->modifiers() & Qt::ControlModifier)) {
        // Goes through the button, so Ctrl+Enter passes the same check of required fields as a
        // click.
        if (OkBtn->isEnabled())
            OkBtn->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TFormular::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // Only resizes from the window system on a visible form count as the user's. Each one restarts
    // the quiet period.
    if (!fOwnResize && isVisible() && Event->spontaneous()) {
        fUserResizing = true;
        fResizeQuiet.start();
    }
}

// The simple preview is updated at once and leaves out empty values; the formatted one waits for
// the timer. Of several calls in quick succession only the last Position is used. Reading the
// values also stores them as last values, as GetValueByPos does.
void TFormular::PreviewRefresh(int Position)
{
    if (fShowSimplePreview && FormExpandTextProc) {
        QStringList values;
        for (int i = 0; i < FormControls(); ++i) {
            const QString v = GetValueByPos(i);
            if (!v.isEmpty())
                values << v;
        }
        PreviewMemo->setPlainText(ExpandFormText(values.join(u'\r'), true));
    }
    PreviewIndexPending = Position;
    PreviewTimer.start();
}

void TFormular::PreviewTimerTimer()
{
    // showEvent calls this directly, so a run that is still pending is dropped.
    PreviewTimer.stop();
    if (fShowExtendedPreview && ParseFormsProc)
        PreviewMacroEditor->setHtml(ParseFormsProc(PreviewIndexPending));
}

// Lays the fields out again after a change and fits the window, with painting off so the steps in
// between do not flicker.
void TFormular::RelayoutFields()
{
    setUpdatesEnabled(false);
    const int scroll = ScrollBox->verticalScrollBar() ? ScrollBox->verticalScrollBar()->value() : 0;
    // The old limits would keep the window from shrinking or growing to its new height;
    // ApplyHeightLimits sets them again below.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const int h = ScrollBox->Relayout();
    fOwnResize = true;
    // A fixed height or one chosen by the user is left as it is.
    if (FormFixedHeight <= 0 && CustomHeight < 0)
        resize(width(), std::min(h + BottomPanel->height(), FormMetrics().MaxFormHeight));
    fOwnResize = false;
    ApplyHeightLimits();
    ScrollBox->FitFieldWidths();
    // Restored last, because the scroll range depends on the final sizes and setValue cuts off
    // values outside it.
    if (ScrollBox->verticalScrollBar()->isVisible())
        ScrollBox->verticalScrollBar()->setValue(scroll);
    setUpdatesEnabled(true);
    update();
}

} // namespace bvx
