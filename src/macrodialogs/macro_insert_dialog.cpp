/*
 * Wraps the settings frame of one macro in a dialog with a name row on top and buttons below.
 * SetVariableName goes before SetParameters, which reads its tick, splits name and output
 * adjustment off the macro's parameters and gives the rest to the frame. While the dialog is open,
 * name edits run a check that sets the Warn flags, and OKBtnClick decides by them. Afterwards
 * GetParameters joins the frame's values with a local name, while a global name and its adjustment
 * come from VariableName and EmbedParameters.
 */
#include "macrodialogs/macro_insert_dialog.h"

#include "macrodialogs/embed_sections.h"
#include "macrodialogs/macro_base_frame.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/global_variables.h"
#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace bvx
{

// One shared instance, made at the first call. Callers get a reference, so a hook set through it
// holds for all dialogs; the code here tests each hook before calling it.
TMacroHostEnvironment &MacroHostEnvironment()
{
    static TMacroHostEnvironment env;
    return env;
}

namespace
{
// Carries a command through Qt's event queue from HandleCommand to customEvent.
class TCommandEvent : public QEvent
{
public:
    TCommandEvent(int Msg, int WParam) : QEvent(Type()), Msg(Msg), WParam(WParam) {}
    static QEvent::Type Type()
    {
        // Static, so the number is registered once. A fresh number at each call would never match
        // the type of an event already posted, and customEvent would pass it by.
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    int Msg, WParam;
};

constexpr int kFocusNameMsg = 0x0400 + 301;
constexpr int kCloseMsg = 0x0400 + 302;

// Calling an empty std::function throws, so an unset hook is skipped here.
void CallHook(const std::function<void(QWidget *)> &Hook, QWidget *W)
{
    if (Hook)
        Hook(W);
}
} // namespace

TMacroInsertDialog::TMacroInsertDialog(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("MacroInsertDialog"));
    setMinimumWidth(S(368));
    dlgTopPanel = new QWidget(this);
    dlgTopPanel->setObjectName(QStringLiteral("dlgTopPanel"));
    dlgTopPanel->setAutoFillBackground(true);
    dlgTopPanel->setBackgroundRole(QPalette::Midlight);
    dlgVarNameLbl = new QLabel(MacroText(3554, QStringLiteral("Name:")), dlgTopPanel);
    dlgVarNameLbl->setObjectName(QStringLiteral("dlgVarNameLbl"));
    QFont bold = dlgVarNameLbl->font();
    bold.setBold(true);
    dlgVarNameLbl->setFont(bold);
    dlgVarNameCombo = new QLineEdit(dlgTopPanel);
    dlgVarNameCombo->setObjectName(QStringLiteral("dlgVarNameCombo"));
    dlgGlobalCheck = new QCheckBox(MacroText(2098, QStringLiteral("Global")), dlgTopPanel);
    dlgGlobalCheck->setObjectName(QStringLiteral("dlgGlobalCheck"));
    // Stays hidden until SetVariableName gets a name while a current file is there.
    dlgGlobalCheck->hide();
    HelpBtn = new QToolButton(dlgTopPanel);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoRaise(true);
    HelpBtn->setText(QStringLiteral("?"));
    OKBtn = new QPushButton(MacroText(813, QStringLiteral("&OK")), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(MacroText(814, QStringLiteral("&Cancel")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    EmbedBtn = new QPushButton(MacroText(3587, QStringLiteral("Output adjustment")), this);
    EmbedBtn->setObjectName(QStringLiteral("EmbedBtn"));
    EmbedBtn->hide();
    for (QPushButton *b : {OKBtn, CancelBtn})
        b->setFixedSize(S(75), S(25));
    EmbedBtn->setFixedSize(S(174), S(25));
    DelayTimer = new QTimer(this);
    DelayTimer->setObjectName(QStringLiteral("DelayTimer"));
    DelayTimer->setInterval(1000);
    DelayTimer->setSingleShot(true);

    // textChanged also fires for setText, so names set by code are checked too; textEdited below
    // fires for typing alone.
    connect(dlgVarNameCombo, &QLineEdit::textChanged, this, [this] { dlgVarNameComboChange(); });
    // Each keystroke restarts the one-second single shot, so the timeout comes after a pause in
    // typing.
    connect(dlgVarNameCombo, &QLineEdit::textEdited, this, [this] { DelayTimer->start(); });
    // clicked is not sent by setChecked, so ticking the box from code runs no name check.
    connect(dlgGlobalCheck, &QCheckBox::clicked, this, [this] { dlgVarNameComboChange(); });
    connect(DelayTimer, &QTimer::timeout, this, [this] {
        dlgVarNameCombo->deselect();
        dlgVarNameComboChange();
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(EmbedBtn, &QPushButton::clicked, this, [this] { EmbedBtnClick(); });
    connect(HelpBtn, &QToolButton::clicked, this, [this] {
        if (MacroHostEnvironment().ShowHelp)
            MacroHostEnvironment().ShowHelp(fHelpKeyword);
    });
    resize(S(514), S(393));
    // Comes last, so that the hook finds all the controls built and connected.
    CallHook(OnMacroDialogCreate, this);
}

// Removes a name bubble that is still open when the dialog goes.
TMacroInsertDialog::~TMacroInsertDialog()
{
    ShowNameWarning(QString());
}

int TMacroInsertDialog::S(int Px) const
{
    return ScaleFor96(Px, this);
}

// isVisibleTo ignores whether the dialog itself is on screen yet, but a box that is hidden, or
// sits in a hidden top panel, counts as not ticked.
bool TMacroInsertDialog::GlobalTicked() const
{
    return dlgGlobalCheck->isVisibleTo(this) && dlgGlobalCheck->isChecked();
}

// setText runs dlgVarNameComboChange at once. The raised counter keeps that check from storing the
// text as OrigLocalName, which is meant for names the user entered. It is a counter so that such
// sections may nest.
void TMacroInsertDialog::SetNameText(const QString &Text)
{
    ++SkipLocalNameChange;
    dlgVarNameCombo->setText(Text);
    --SkipLocalNameChange;
}

// Gives a global name or nothing; a local name leaves through GetParameters instead. Blanks alone
// count as no name, but a real name is returned untrimmed.
QString TMacroInsertDialog::VariableName() const
{
    if (!fTopVisible && !UseAutoVar)
        return {};
    if (dlgGlobalCheck->isChecked() && !dlgVarNameCombo->text().trimmed().isEmpty())
        return dlgVarNameCombo->text();
    return {};
}

void TMacroInsertDialog::SetVariableName(const QString &Value)
{
    const TMacroHostEnvironment &env = MacroHostEnvironment();
    dlgGlobalCheck->setVisible(!Value.isEmpty() && env.CurrentFile && env.CurrentFile());
    // Set before the text, because the check compares the field with OrigVarName to tell the
    // variable being edited from another one that would be overwritten.
    OrigVarName = Value;
    SetNameText(Value);
    dlgGlobalCheck->setChecked(!Value.isEmpty());
}

// With a local name the adjustment is written into the macro by GetParameters as -embeddata, so
// nothing is returned here and it isn't handed over twice.
QString TMacroInsertDialog::EmbedParameters() const
{
    if (dlgGlobalCheck->isChecked() || dlgVarNameCombo->text().trimmed().isEmpty())
        return fEmbedParams;
    return {};
}

void TMacroInsertDialog::SetEmbedParameters(const QString &Value)
{
    fEmbedParams = Value;
    // The button shows whether an adjustment is set.
    EmbedBtn->setText(MacroText(3587, QStringLiteral("Output adjustment")) + (Value.isEmpty() ? QString() : QStringLiteral(" ✓")));
}

// The frame is asked first and gets the opening row; without a frame the opening row stands.
int TMacroInsertDialog::MacroIndex() const
{
    return fFrame ? fFrame->GetCurMacroIndex(CurMacroIndex) : CurMacroIndex;
}

// Sets the dialog up for one macro row. The name and adjustment are taken out of Value first, then
// the frame is adopted and loaded, and a ticked global variable may replace the loaded values at
// the end. MacroFrame may be null for a macro without settings.
void TMacroInsertDialog::SetParameters(TMacroBaseFrame *MacroFrame, const QString &Value, int AMacroIndex,
                                       bool UseVar, bool OuterEmbedMode, bool BlockSkopeChange)
{
    CurMacroIndex = AMacroIndex;
    // In this mode the name row is hidden, but its field still holds the automatic name, which
    // GetParameters writes out.
    UseAutoVar = !OuterEmbedMode && CurMacroIndex == 110;
    SetEmbedParameters(QString());
    fTopVisible = UseVar && !UseAutoVar;
    dlgTopPanel->setVisible(fTopVisible);
    dlgTopPanel->setEnabled(!BlockSkopeChange);
    // The range is tested first, so IsInlineTextMacro never gets a row outside the table.
    const bool inlineRow = AMacroIndex >= 0 && AMacroIndex < kMacroCount && IsInlineTextMacro(AMacroIndex);
    EmbedBtn->setVisible((fTopVisible || UseAutoVar) && inlineRow);
    QString value = Value;
    QString varName, embed;
    // The frame gets the parameters without name and adjustment, because GetParameters appends
    // both again. The space put in front for the split is dropped from the rest afterwards.
    if (!value.isEmpty()) {
        QString rest;
        SplitMacroBody(u' ' + value, varName, embed, rest);
        value = rest.size() > 1 ? rest.mid(1) : rest;
    }
    ++SkipLocalNameChange;
    // Holds the name the macro came with, not the caption filled in below. UpdateAutoVarName
    // replaces a caption only while it differs from OrigLocalName, so a stored caption would block
    // the automatic name.
    OrigLocalName = varName;
    if (!varName.isEmpty()) {
        dlgVarNameCombo->setText(varName);
        dlgGlobalCheck->setChecked(false);
        SetEmbedParameters(embed);
    }
    // The caption is suggested for a new macro only. One that came with parameters but no name
    // keeps its field empty, which means no variable.
    if (!dlgGlobalCheck->isChecked() && dlgVarNameCombo->text().isEmpty() && value.isEmpty())
        dlgVarNameCombo->setText(MacroCaption(AMacroIndex));
    --SkipLocalNameChange;

    const int topH = fTopVisible ? S(37) : 0;
    // Without a frame just the name row and buttons remain, at a fixed size: unscaled 37 + 25 + 24
    // = 86 high with the name row, 49 without.
    if (!MacroFrame) {
        fFixedBorder = true;
        resize(width(), topH + S(25) + S(24));
        FitConstraints();
    } else {
        MacroFrame->hide();
        fFixedBorder = MacroFrame->GetMacroFormBorderStyle() == TFormBorderStyle::bsDialog;
        const int frameW = MacroFrame->width(), frameH = MacroFrame->height();
        // From here the dialog is the frame's parent and deletes it along with its other children.
        MacroFrame->setParent(this);
        MacroFrame->SetOuterEmbedMode(OuterEmbedMode);
        // How much the frame shrank in the outer mode. With a frame of 300 that drops to 260 and
        // the name row shown, the height is 300 + 25 + 36 + 37 - 40 = 358; growth is ignored.
        const int lowered = frameH - MacroFrame->height();
        // Keeps resizeEvent from asking a frame to correct a size that is being set on purpose.
        fInResize = true;
        resize(qMax(frameW, minimumWidth()), frameH + S(25) + S(36) + topH - qMax(0, lowered));
        fInResize = false;
        fFrame = MacroFrame;
        // The callbacks are set before the frame's SetParameters, so a frame that calls back while
        // loading finds them in place.
        MacroFrame->ButtonCallback = [this](TMacroButton B, bool On) {
            (B == TMacroButton::mcbOK ? OKBtn : CancelBtn)->setEnabled(On);
        };
        // FitConstraints has made the present height the minimum and perhaps the maximum, so both
        // limits are lifted first; otherwise the dialog could not follow a frame that gets lower
        // or higher.
        MacroFrame->SizeCallback = [this](int NewHeight) {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            fInResize = true;
            resize(width(), S(26) + NewHeight + S(25) + (fTopVisible ? S(37) : 0));
            fInResize = false;
            FitConstraints();
            Relayout();
        };
        MacroFrame->GetEmbedCallback = [this] { return fEmbedParams; };
        MacroFrame->OnParamsChange = [this] { UpdateAutoVarName(); };
        MacroFrame->SetCurMacroIndex(CurMacroIndex);
        MacroFrame->SetParameters(value);
        // A stored name equal to the one the frame would choose counts as automatic and goes on
        // following the frame's values. Any other name is taken as the user's own.
        if (!varName.isEmpty() && MacroFrame->GetAutoVarName().compare(varName, Qt::CaseInsensitive) == 0)
            LastAutoVarName = varName;
        // This control moves out of the frame into the button row, so the tab order below adds it
        // separately. setParent hides a widget, hence the show.
        fExtraControl = MacroFrame->GetAdditionalBottomLeftControl();
        if (fExtraControl)
            fExtraControl->setParent(this), fExtraControl->show();
        FitConstraints();
        MacroFrame->show();
        // Tab goes from the name into the frame's controls in their own
        // order, then to the buttons. The order is read before it is changed:
        // moving one control alone would leave the others behind the buttons.
        QList<QWidget *> frameOrder;
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (MacroFrame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                w->isVisibleTo(MacroFrame) && !frameOrder.contains(w))
                frameOrder << w;
        QWidget *last = dlgVarNameCombo;
        for (QWidget *w : frameOrder) {
            setTabOrder(last, w);
            last = w;
        }
        for (QWidget *w : {fExtraControl, static_cast<QWidget *>(EmbedBtn), static_cast<QWidget *>(OKBtn),
                           static_cast<QWidget *>(CancelBtn)})
            if (w)
                setTabOrder(last, w), last = w;
    }
    // Comes after the frame is loaded, since the variable's own macro takes the place of the
    // values passed in.
    if (dlgGlobalCheck->isChecked())
        LoadGlobalVariableMacro();
    // Name row: the form-input macro has a wider field behind a fixed label.
    const bool form = AMacroIndex == 134;
    dlgVarNameLbl->setAlignment(form ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (form)
        dlgVarNameLbl->setFixedWidth(S(80));
    else
        dlgVarNameLbl->adjustSize();
    dlgVarNameCombo->setFixedWidth(S(form ? 270 : 190));
    Relayout();
}

// Makes the current size the minimum and, in each direction in which the frame can't grow or the
// border is fixed, the maximum too. The old limits go first so they don't distort the new ones.
// Call it after every size set from code.
void TMacroInsertDialog::FitConstraints()
{
    setMinimumSize(S(368), 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(size());
    if (fFixedBorder || (fFrame && !fFrame->CanResizeVertically()))
        setMaximumHeight(height());
    if (fFixedBorder || (fFrame && !fFrame->CanResizeHorizontally()))
        setMaximumWidth(width());
}

void TMacroInsertDialog::LoadGlobalVariableMacro()
{
    const TMacroHostEnvironment &env = MacroHostEnvironment();
    TGlobalVariable *v = env.FindVariable ? env.FindVariable(dlgVarNameCombo->text()) : nullptr;
    // A variable that is missing, holds more than a single macro or holds another macro leaves
    // frame and adjustment as they are.
    if (!v || !v->SingleMacroMode() || MacroIndexOf(v->SingleMacroName()) != CurMacroIndex)
        return;
    const QString text = v->SingleMacroText();
    const QString embed = v->SingleMacroEmbedParams();
    // Cuts two characters in front and one behind: "{#name -x}" has 10, so mid(2, 7) gives "name
    // -x" for MacroParamsOf. Below 3 characters there is nothing to cut.
    if (text.size() >= 3 && fFrame)
        fFrame->SetParameters(MacroParamsOf(text.mid(2, text.size() - 3)));
    SetEmbedParameters(embed);
}

// Refreshes the automatic name before writing it. Parameters "-a", adjustment "x" and local name
// "Total" give "-a -embeddata eA== -variablename " and the prepared name. Base64 keeps blanks and
// quotes in the adjustment from breaking up the parameter list. A global name adds nothing here.
QString TMacroInsertDialog::GetParameters()
{
    QString text = fFrame ? fFrame->GetParameters() : QString();
    UpdateAutoVarName();
    if ((fTopVisible || UseAutoVar) && !dlgGlobalCheck->isChecked() && !dlgVarNameCombo->text().trimmed().isEmpty()) {
        if (!fEmbedParams.isEmpty())
            text += (text.isEmpty() ? QStringLiteral("-embeddata ") : QStringLiteral(" -embeddata ")) +
                    QString::fromLatin1(fEmbedParams.toUtf8().toBase64());
        text += (text.isEmpty() ? QStringLiteral("-variablename ") : QStringLiteral(" -variablename ")) +
                TGlobalVariable::PrepareVariableName(dlgVarNameCombo->text());
    }
    return text;
}

// Lets the name follow the frame's values until the user picks one. It is replaced in automatic
// mode, when it is still the last automatic name, or when it is an untouched caption. If "A1" was
// automatic and the user typed "Total", a new "B2" leaves "Total" alone.
void TMacroInsertDialog::UpdateAutoVarName()
{
    if (!fFrame)
        return;
    const QString autoName = fFrame->GetAutoVarName();
    if (autoName.isEmpty())
        return;
    const QString field = dlgVarNameCombo->text();
    const QString caption = MacroCaption(CurMacroIndex);
    if (UseAutoVar || (!LastAutoVarName.isEmpty() && LastAutoVarName.compare(field, Qt::CaseInsensitive) == 0) ||
        (field != OrigLocalName && field.compare(caption, Qt::CaseInsensitive) == 0)) {
        SetNameText(autoName);
        LastAutoVarName = autoName;
    }
}

// Checks the name and sets the flags OKBtnClick reads. WarnSyntax and WarnChangeName block OK,
// WarnOverwrite asks first. Without a frame or name row the flags stay as they were.
void TMacroInsertDialog::dlgVarNameComboChange()
{
    if (!fFrame || !fTopVisible)
        return;
    const TMacroHostEnvironment &env = MacroHostEnvironment();
    const QString name = dlgVarNameCombo->text();
    // Code picks both the text number, such as 3566 for 3, and the built-in default, so it must
    // lie within 0 to 3. A new result of CheckVariableName needs a new entry here.
    auto textOf = [](int Code) {
        static const char *defaults[] = {"", "The name is longer than 32 characters.",
                                         "The name holds characters a name may not have.",
                                         "A variable of this name exists already."};
        return MacroText(3563 + Code, QLatin1String(defaults[Code]));
    };
    if (!dlgGlobalCheck->isChecked()) {
        // An empty local name is valid and means no variable. No file is passed for a local name,
        // unlike for a global one.
        const int code = name.isEmpty() ? 0 : CheckVariableName(name, nullptr);
        WarnSyntax = code != 0;
        WarnChangeName = WarnOverwrite = false;
        if (code != 0) {
            ShowNameWarning(textOf(code));
        } else {
            ShowNameWarning(QString());
            if (SkipLocalNameChange == 0)
                OrigLocalName = name;
        }
        return;
    }
    TGlobalVariable *v = env.FindVariable ? env.FindVariable(name) : nullptr;
    // A global variable that already holds this same macro may be written over. The user is warned
    // unless it is the variable the dialog was opened for; that comparison is case-sensitive.
    if (v && v->SingleMacroMode() && MacroIndexOf(v->SingleMacroName()) == CurMacroIndex) {
        WarnSyntax = WarnChangeName = false;
        WarnOverwrite = name != OrigVarName;
        ShowNameWarning(WarnOverwrite ? MacroText(3584, QStringLiteral("This replaces the macro of that variable."))
                                      : QString());
        return;
    }
    if (name.isEmpty()) {
        ShowNameWarning(MacroText(3585, QStringLiteral("Enter the name of the global variable.")));
        return;
    }
    const int code = CheckVariableName(name, env.CurrentFile ? env.CurrentFile() : nullptr);
    ShowNameWarning(code ? textOf(code) : QString());
    // Codes 1 and 2 are faults in the name itself, 3 is a name already in use; OKBtnClick shows a
    // different message for each.
    WarnSyntax = code == 1 || code == 2;
    WarnChangeName = code == 3;
    WarnOverwrite = false;
}

// An empty text closes the bubble. Otherwise an open bubble is updated in place, so repeated
// checks while typing don't pile up bubbles.
void TMacroInsertDialog::ShowNameWarning(const QString &Text)
{
    fWarningText = Text;
    if (Text.isEmpty()) {
        delete WarnBubble.data();
        return;
    }
    const QPoint at = dlgVarNameCombo->mapToGlobal(QPoint(S(8), 0));
    const QRect r(at, QSize(1, 1));
    if (WarnBubble)
        UpdatePermanentBubble(WarnBubble, r, Text);
    else
        WarnBubble = ShowPermanentBubble(r, Text, {});
}

// Without the name row the dialog closes at once. The flags are current even if the delay timer is
// still running, because each text change has already run the check.
void TMacroInsertDialog::OKBtnClick()
{
    if (!fTopVisible) {
        done(mrOk);
        return;
    }
    if (WarnSyntax || WarnChangeName) {
        ShowMessageBox(this, MacroText(WarnSyntax ? 3689 : 3691), MacroText(825, QStringLiteral("Error")),
                       MB_OK | MB_ICONERROR);
        dlgVarNameCombo->setFocus();
        return;
    }
    if (WarnOverwrite) {
        // No is the default button, so a hasty Enter doesn't replace the other variable's macro;
        // any answer but Yes returns to the name.
        if (ShowMessageBox(this, MacroText(3692), MacroText(840, QStringLiteral("Warning")),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != mrYes) {
            dlgVarNameCombo->setFocus();
            return;
        }
    }
    done(mrOk);
}

// The adjustment is edited in a dialog of its own and taken over on OK alone; cancelling keeps the
// old one.
void TMacroInsertDialog::EmbedBtnClick()
{
    TEmbedDlg dlg(this);
    AppLanguage().Translate(&dlg);
    dlg.Frame->SetParameters(fEmbedParams);
    if (RunModal(dlg) == mrOk)
        SetEmbedParameters(dlg.Frame->GetParameters());
}

// Places every control by hand, as there is no Qt layout, so it must run after each change of
// size, name row or extra control. Unscaled at 514 x 393 with the name row, the buttons are at y
// 360, Cancel at x 431, OK at 350, and the frame is 297 high from y 37.
void TMacroInsertDialog::Relayout()
{
    const int w = width(), h = height();
    const int topH = fTopVisible ? S(37) : 0;
    dlgTopPanel->setGeometry(0, 0, w, S(37));
    const int fieldH = dlgVarNameCombo->sizeHint().height();
    const int fy = (S(37) - fieldH) / 2;
    dlgVarNameLbl->move(S(8), fy + (fieldH - dlgVarNameLbl->height()) / 2 - S(1));
    int fieldW = dlgVarNameCombo->width();
    if (w < fieldW + 2 * S(8))
        dlgVarNameCombo->setFixedWidth(qMax(S(40), w - 2 * S(8)));
    dlgVarNameCombo->setGeometry(dlgVarNameLbl->x() + dlgVarNameLbl->width() + S(6), fy, dlgVarNameCombo->width(),
                                 fieldH);
    dlgGlobalCheck->adjustSize();
    dlgGlobalCheck->move(dlgVarNameCombo->geometry().right() + S(6), (S(37) - dlgGlobalCheck->height()) / 2);
    HelpBtn->setGeometry(w - S(6) - S(25), (S(37) - S(25)) / 2, S(25), S(25));
    const int by = h - S(8) - S(25);
    CancelBtn->move(w - S(8) - S(75), by);
    OKBtn->move(CancelBtn->x() - S(6) - S(75), by);
    int left = S(8);
    // The frame's extra control takes the left edge and pushes the adjustment button to its right.
    if (fExtraControl) {
        fExtraControl->move(left, by + (S(25) - fExtraControl->height()) / 2);
        left = fExtraControl->geometry().right() + S(6);
    }
    EmbedBtn->move(left, by);
    if (fFrame)
        fFrame->setGeometry(0, topH, w, qMax(0, h - S(25) - S(34) - topH));
}

void TMacroInsertDialog::resizeEvent(QResizeEvent *E)
{
    QDialog::resizeEvent(E);
    if (fFrame && !fInResize) {
        const int topH = fTopVisible ? S(37) : 0;
        int w = width(), h = height() - S(25) - S(34) - topH;
        // The frame may correct the proposed size through w and h. Offered 297 and answering 280,
        // it gets a dialog of 25 + 280 + 34 + 37 = 376. The limits are lifted so that this isn't
        // clamped, and fInResize stops the nested resize event from asking again.
        if (fFrame->ResizeUI(w, h)) {
            fInResize = true;
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            resize(w, S(25) + h + S(34) + topH);
            fInResize = false;
            FitConstraints();
        }
    }
    Relayout();
}

void TMacroInsertDialog::showEvent(QShowEvent *E)
{
    // The filters go in at each show. Qt doesn't install the same filter twice on an object, so
    // showing again is harmless, but a control created while the dialog is open isn't covered
    // until the next show.
    QDialog::showEvent(E);
    // Every key reaches the frame first, as the dialog sees it.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    Relayout();
    if (!fFrame)
        return;
    fFrame->UpdateUI();
    if (fTopVisible)
        dlgVarNameCombo->setFocus();
    else
        fFrame->FocusFirstControl();
}

void TMacroInsertDialog::hideEvent(QHideEvent *E)
{
    QDialog::hideEvent(E);
    // The bubble is permanent and would otherwise stay on screen without its dialog.
    ShowNameWarning(QString());
    CallHook(OnMacroDialogHide, this);
}

void TMacroInsertDialog::changeEvent(QEvent *E)
{
    QDialog::changeEvent(E);
    // fActivated lets the hook run at the first activation alone, not each time the user comes
    // back from another window.
    if (E->type() == QEvent::ActivationChange && isActiveWindow() && !fActivated) {
        fActivated = true;
        CallHook(OnMacroDialogActivate, this);
    }
}

// Lets the frame see key and mouse presses before the control they are meant for. The frame's
// answer isn't used, so the event goes on as usual. Comparing window() leaves out controls in
// popups and nested dialogs.
bool TMacroInsertDialog::eventFilter(QObject *Watched, QEvent *E)
{
    if (fFrame && E->type() == QEvent::KeyPress && Watched->isWidgetType() &&
        static_cast<QWidget *>(Watched)->window() == this) {
        auto *k = static_cast<QKeyEvent *>(E);
        fFrame->ProcKeyDown(k->key(), k->modifiers());
    } else if (fFrame && E->type() == QEvent::MouseButtonPress && Watched->isWidgetType() &&
               static_cast<QWidget *>(Watched)->window() == this) {
        auto *m = static_cast<QMouseEvent *>(E);
        // The position is relative to the control that was pressed, not to the frame.
        fFrame->ProcMouseActivate(m->button(), m->modifiers(), m->position().toPoint());
    }
    return QDialog::eventFilter(Watched, E);
}

// Posted rather than run directly, so the caller returns before the focus moves or the dialog
// closes. Qt owns the event after that and deletes it.
void TMacroInsertDialog::HandleCommand(int Msg, int WParam)
{
    QCoreApplication::postEvent(this, new TCommandEvent(Msg, WParam));
}

void TMacroInsertDialog::customEvent(QEvent *E)
{
    if (E->type() != TCommandEvent::Type()) {
        QDialog::customEvent(E);
        return;
    }
    auto *c = static_cast<TCommandEvent *>(E);
    if (c->Msg == kFocusNameMsg) {
        if (!dlgVarNameCombo->hasFocus())
            dlgVarNameCombo->setFocus();
        // Drops the selection so that the next key typed adds to the name instead of replacing it.
        dlgVarNameCombo->deselect();
    } else if (c->Msg == kCloseMsg) {
        // 2 cancels; any other value acts like a click on OK, with the same name checks, so the
        // dialog may stay open.
        if (c->WParam == 2)
            done(mrCancel);
        else
            OKBtnClick();
    }
}

} // namespace bvx
