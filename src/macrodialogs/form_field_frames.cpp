/*
 * Builds the frames in which a user edits the options of form macros such as labels, edit fields,
 * lists, numbers and calendars, and converts between option text and controls. Each frame has a
 * static table that pairs an option name with a function that fills a control from its value and
 * one that appends the option again. SetParameters puts controls at their defaults, lets the table
 * read the text and keeps the result in fMain, which GetParameters hands back when the table
 * writes. Changes in the controls mostly reach the host through DoParamsChange, and some frames
 * also switch the OK button through ButtonCallback. The visibility row is shared by several frames
 * and needs the order Build, Prepare, Read, Complete. It takes its group names and its last used
 * group from MacroState, so one frame's choice becomes the next one's proposal.
 */
#include "macrodialogs/form_field_frames.h"

#include "dialogs/data_select.h"
#include "foundation/text_numbers.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_state.h"
#include "macros/text_macros.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace bvx
{

namespace
{
// Longest caption written, counted in QString characters. The cut happens only on writing: a
// caption of 300 characters stays whole in the edit, while the option text gets its first 256.
constexpr int kMaxCaption = 256;

// The type words in the order of the requirement list from its third line on.
const char *const kRequiredWords[] = {"email",   "url",     "filepath", "folderpath",
                                      "letters", "numbers", "text"};

// Reads a whole decimal number and falls back to Default when the text is empty, has other
// characters or does not fit an int. " 42 " gives 42, while "42px" gives Default and not 42.
int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Default;
}

QLineEdit *LineEdit(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

// Makes a spin edit from 0 to Max that starts at 0. In the form frame 0 stands for "not set", so
// the lower limit and the start value must stay 0 for a new form to write no sizes.
TStdSpinEdit *Spin(QWidget *Parent, const char *Name, int Max)
{
    auto *s = new TStdSpinEdit(Parent);
    s->setObjectName(QLatin1String(Name));
    s->SetMin(0);
    s->SetMax(Max);
    s->SetDefaultValue(0);
    s->SetPosition(0);
    // The edit and its buttons are placed by hand: the row needs their height.
    s->setFixedHeight(ScaleFor96(23, Parent));
    s->setMinimumWidth(ScaleFor96(80, Parent));
    return s;
}

// Makes a macro editor owned by Parent. Single-line editors also get a height limit, scaled from
// 26 pixels at 96 dpi, so that a vertical layout does not stretch them like the multi-line ones.
TMacroEditFrame *Editor(QWidget *Parent, const char *Name, bool SingleLine)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetSingleLineMode(SingleLine);
    if (SingleLine)
        e->setMaximumHeight(ScaleFor96(26, Parent));
    return e;
}

// Makes the list of requirements with its first entry selected. It is filled before the caller
// connects to it, so building it reports no change.
QComboBox *RequiredCombo(QWidget *Parent)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QStringLiteral("ReqCombo"));
    c->setMaxVisibleItems(9);
    FillRequiredCombo(c);
    return c;
}
} // namespace

QStringList FormGroupNames()
{
    return MacroState().FormFieldNames;
}

// Fills the list with nine entries whose positions carry meaning: 0 is no requirement, 1 accepts
// anything, and 2 to 8 follow the order of kRequiredWords. A new type has to be added at the same
// place here, in that array and in the limits of RequiredIndexOf and AppendRequired.
void FillRequiredCombo(QComboBox *Combo)
{
    static const char *const kDefaults[] = {"No",     "Anything", "Email",   "URL", "File path",
                                            "Folder", "Letters",  "Numbers", "Text"};
    const QStringList lines = MacroText(1760).split(u'|');
    // Clearing and refilling changes the current index several times. Without the block a
    // connected frame would take that for choices of the user.
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (int i = 0; i < 9; ++i)
        Combo->addItem(lines.size() > 9 && !lines[i].isEmpty() ? lines[i]
                                                               : QString::fromLatin1(kDefaults[i]));
    Combo->setCurrentIndex(0);
}

// Turns the value of a required option into a list position. The types 0 to 6 move up by two, past
// "No" and "Anything", so type 1 becomes entry 3. A value with no known type, such as that of a
// bare flag, becomes 1. The way back in AppendRequired relies on FormFieldTypeOf numbering the
// types in the order of kRequiredWords.
int RequiredIndexOf(const QString &Value)
{
    const int type = FormFieldTypeOf(Value, 8);
    return type >= 0 && type < 7 ? type + 2 : 1;
}

// Writes the requirement for a list position. Position 1 gives the bare flag and 2 to 8 give a
// word, so 4 writes kRequiredWords[2], "filepath". Position 0 and the -1 of a combo box without
// selection write nothing, which reads back as not required.
void AppendRequired(QString &Text, int Index)
{
    if (Index == 1)
        AppendFlag(Text, QStringLiteral("required"));
    else if (Index >= 2 && Index < 9)
        AppendOption(Text, QStringLiteral("required"), QLatin1String(kRequiredWords[Index - 2]));
}

// Packs the lines of an editor into one option value, separated by "|". Blank lines are dropped
// and keep no position, so "a", an empty line and "b" become "a|b". A "|" typed within a line
// comes back from SplitToEditorLines as a line break.
QString JoinEditorLines(const QString &Text)
{
    // The two-character break has to come first in the pattern. Otherwise its two halves would
    // match one by one and yield an extra empty line.
    QStringList lines = Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines.removeAll(QString());
    return lines.join(u'|');
}

// Counterpart of JoinEditorLines for filling an editor. Empty parts are dropped here too, so
// "a||b" shows as two lines, and an empty value gives an empty text.
QString SplitToEditorLines(const QString &Joined)
{
    QStringList lines = Joined.split(u'|');
    lines.removeAll(QString());
    return lines.join(u'\n');
}

// ---- form -------------------------------------------------------------------------

namespace
{
// The table is built at the first call and then shared by all frames of this type. That works
// because its functions capture nothing and get the frame as an argument. The other tables here
// are built the same way.
const TFrameOptionTable<TMacroDlgForm> &FormTable()
{
    using F = TMacroDlgForm;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -width"),
          [](F &f, const QString &v) { f.WidthEdit->SetPosition(IntOr(v, 0)); },
          [](F &f, QString &t) {
              // A size of 0 means the default and is left out of the text. SetParameters sets the
              // edits to 0 before reading, so a missing width comes back as 0.
              if (f.WidthEdit->Position() > 0)
                  AppendOption(t, QStringLiteral("width"),
                               QString::number(f.WidthEdit->Position()));
          }},
         {QStringLiteral(" -height"),
          [](F &f, const QString &v) { f.HeightEdit->SetPosition(IntOr(v, 0)); },
          [](F &f, QString &t) {
              if (f.HeightEdit->Position() > 0)
                  AppendOption(t, QStringLiteral("height"),
                               QString::number(f.HeightEdit->Position()));
          }},
         {QStringLiteral(" -fontsize"),
          [](F &f, const QString &v) { f.FSEdit->SetPosition(IntOr(v, 0)); },
          [](F &f, QString &t) {
              if (f.FSEdit->Position() > 0)
                  AppendOption(t, QStringLiteral("fontsize"),
                               QString::number(f.FSEdit->Position()));
          }},
         {QStringLiteral(" -preview"),
          [](F &f, const QString &v) {
              (v.compare(u"hide", Qt::CaseInsensitive) == 0 ? f.DisablePreviewRadio
                                                            : f.ShowPreviewRadio)
                  ->setChecked(true);
          },
          [](F &f, QString &t) {
              // Three radio buttons share one option: the bare flag means the preview pane, the
              // value "hide" means no preview, and no option at all means the icon. On reading,
              // "hide" is matched in either case and other values select the pane. The icon state
              // needs no branch because SetParameters selects it beforehand.
              if (f.ShowPreviewRadio->isChecked())
                  AppendFlag(t, QStringLiteral("preview"));
              else if (f.DisablePreviewRadio->isChecked())
                  AppendOption(t, QStringLiteral("preview"), QStringLiteral("hide"));
          }}},
        osTrimValues);
    return table;
}
} // namespace

TMacroDlgForm::TMacroDlgForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgForm"));
    auto *g = new QGridLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    WidthEdit = Spin(this, "WidthEdit", 4800);
    HeightEdit = Spin(this, "HeightEdit", 4800);
    FSEdit = Spin(this, "FSEdit", 128);
    g->addWidget(MakeLabel("TntLabel1", 1711, QStringLiteral("Title:")), 0, 0);
    g->addWidget(TextEdit, 0, 1, 1, 2);
    // Builds one row of label, spin edit and the hint that 0 stands for the default. The hint
    // matches the table, which leaves out sizes of 0.
    const auto sizeRow = [&](int Row, const char *Name, int Id, const char *Caption,
                             const char *Hint, TStdSpinEdit *Edit) {
        g->addWidget(MakeLabel(Name, Id, QString::fromLatin1(Caption)), Row, 0);
        g->addWidget(Edit, Row, 1);
        g->addWidget(MakeLabel(Hint, 1713, QStringLiteral("(use 0 for default)")), Row, 2);
    };
    sizeRow(1, "TntLabel2", 1712, "Width:", "TntLabel3", WidthEdit);
    sizeRow(2, "Label1", 1714, "Height:", "Label2", HeightEdit);
    sizeRow(3, "FSLbl", 1718, "Font size:", "FSLbl2", FSEdit);
    // The buttons have the same parent, so Qt makes them exclude each other. A switch from one to
    // another emits toggled twice, for the button going off and the one going on, and
    // DoParamsChange runs for both.
    const auto radio = [this](const char *Name, int Id, const char *Caption) {
        auto *r = new QRadioButton(MacroText(Id, QString::fromLatin1(Caption)), this);
        r->setObjectName(QLatin1String(Name));
        connect(r, &QRadioButton::toggled, this, [this] { DoParamsChange(); });
        return r;
    };
    ShowPreviewRadio = radio("ShowPreviewRadio", 1715, "Enable output preview pane");
    EnablePreviewRadio = radio("EnablePreviewRadio", 1716, "Show output preview icon");
    DisablePreviewRadio = radio("DisablePreviewRadio", 1717, "No output preview");
    g->addWidget(ShowPreviewRadio, 4, 0, 1, 3);
    g->addWidget(EnablePreviewRadio, 5, 0, 1, 3);
    g->addWidget(DisablePreviewRadio, 6, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(7, 1);
    // The buttons are already connected, so this selection reaches DoParamsChange during
    // construction. It therefore comes after the edits and all three buttons exist.
    EnablePreviewRadio->setChecked(true);
    connect(TextEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TStdSpinEdit *s : {WidthEdit, HeightEdit, FSEdit})
        connect(s, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(320), S(280));
}

// Loads the option text. The controls are set back first because the table can only act on options
// that are present: after loading a text with a width and then one without, the old width would
// otherwise remain.
void TMacroDlgForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    EnablePreviewRadio->setChecked(true);
    WidthEdit->SetPosition(0);
    HeightEdit->SetPosition(0);
    FSEdit->SetPosition(0);
    // What Read returns is kept and passed to Write in GetParameters. Both calls have to use the
    // same table.
    fMain = FormTable().Read(*this, Value);
}

QString TMacroDlgForm::GetParameters()
{
    return FormTable().Write(*this, fMain);
}

// ---- the visibility-group row -------------------------------------------------------

QWidget *TVisGroupRow::Build(QWidget *Parent)
{
    VisPanel = new QWidget(Parent);
    VisPanel->setObjectName(QStringLiteral("VisPanel"));
    auto *v = new QGridLayout(VisPanel);
    v->setContentsMargins(0, 0, 0, 0);
    VisGroupCheck =
        new QCheckBox(MacroText(3607, QStringLiteral("Visible only when group active:")), VisPanel);
    VisGroupCheck->setObjectName(QStringLiteral("VisGroupCheck"));
    VisGroupEdit = new QComboBox(VisPanel);
    VisGroupEdit->setObjectName(QStringLiteral("VisGroupEdit"));
    VisGroupEdit->setEditable(true);
    // Keeps a typed group name out of the list when Enter is pressed, so the list shows just the
    // known names.
    VisGroupEdit->setInsertPolicy(QComboBox::NoInsert);
    v->addWidget(VisGroupCheck, 0, 0);
    v->addWidget(VisGroupEdit, 0, 1);
    v->setColumnStretch(1, 1);
    // clicked comes from the user and not from setChecked. Code that ticks the box therefore has
    // to bring the list's enabled state up to date by its own call of CheckClick.
    QObject::connect(VisGroupCheck, &QCheckBox::clicked, VisPanel, [this] { CheckClick(); });
    QObject::connect(VisGroupEdit, &QComboBox::editTextChanged, VisPanel, [this] { EditChange(); });
    return VisPanel;
}

// Resets the row before the options are read. The group used last is proposed as text, but the box
// stays unticked, so the proposal is not written unless the user ticks the box or edits the name.
void TVisGroupRow::Prepare()
{
    // Setting the edit text would run EditChange, which ticks the box for a text that isn't empty.
    // The block keeps the proposal from becoming a condition.
    const QSignalBlocker block(VisGroupEdit);
    VisGroupEdit->clear();
    VisGroupEdit->addItems(FormGroupNames());
    VisGroupCheck->setChecked(false);
    // This has to follow addItems, because filling an empty combo box selects its first item and
    // puts that name into the edit.
    VisGroupEdit->setEditText(MacroState().LastVisGroup);
}

// Takes the group from the loaded text and ticks the box. The tick is set explicitly because no
// change signal comes when the value equals the group that Prepare has proposed, and EditChange
// would then not run.
void TVisGroupRow::Read(const QString &Value)
{
    VisGroupEdit->setEditText(Value);
    VisGroupCheck->setChecked(true);
}

// Finishes the row after the options were read, since only then the field's own caption and the
// loaded group are known. It takes the field's name out of the list and hides the row when CanShow
// is false or when there is neither a name to choose nor a text. If the field itself is the one
// known name and no group is set, the row disappears.
void TVisGroupRow::Complete(const QString &OwnName, bool CanShow)
{
    // A field does not make itself visible.
    const int own = OwnName.isEmpty() ? -1 : VisGroupEdit->findText(OwnName, Qt::MatchExactly);
    if (own >= 0) {
        // Removing the selected item makes the combo box select another and change its text. The
        // text is saved and put back with signals blocked, so that neither change ticks the box.
        const QString keep = VisGroupEdit->currentText();
        const QSignalBlocker block(VisGroupEdit);
        VisGroupEdit->removeItem(own);
        VisGroupEdit->setEditText(keep);
    }
    VisPanel->setVisible(CanShow &&
                         (VisGroupEdit->count() > 0 || !VisGroupEdit->currentText().isEmpty()));
    // Prepare ran with signals blocked, so the enabled state is derived here from the final tick
    // and text.
    CheckClick();
}

// Appends the group when the row is shown, ticked and not empty. Although const, it also stores
// the group in MacroState, where the next Prepare finds it as the proposal.
void TVisGroupRow::Write(QString &Text) const
{
    const QString group = VisGroupEdit->currentText();
    // isVisibleTo asks whether the panel would show if the frame did. isVisible would be false as
    // long as the frame itself is not on screen, and the option would be lost.
    if (VisPanel->isVisibleTo(fFrame) && VisGroupCheck->isChecked() && !group.isEmpty()) {
        AppendOption(Text, QStringLiteral("visgroup"), group);
        MacroState().LastVisGroup = group;
    }
}

// Locks the list while the box is unticked, except when its text is empty. In that case the user
// may type straight away, and EditChange then sets the tick.
void TVisGroupRow::CheckClick()
{
    VisGroupEdit->setEnabled(VisGroupCheck->isChecked() || VisGroupEdit->currentText().isEmpty());
}

// Ticks the box as soon as there is a name. Emptying the name leaves the tick alone, and Write
// skips the option then because the group is empty. CheckClick is called here because setChecked
// does not emit clicked.
void TVisGroupRow::EditChange()
{
    if (!VisGroupEdit->currentText().isEmpty())
        VisGroupCheck->setChecked(true);
    CheckClick();
}

// ---- label --------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TMacroDlgLabel> &LabelTable()
{
    using F = TMacroDlgLabel;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -link"), [](F &f, const QString &v) { f.LinkEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("link"), f.LinkEdit->text()); }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -visgroup"), [](F &f, const QString &v) { f.Vis.Read(v); },
          [](F &f, QString &t) { f.Vis.Write(t); }}},
        0);
    return table;
}
} // namespace

// Vis gets the frame at construction, before its widgets exist. They are made by Build further
// down, where the layout needs them.
TMacroDlgLabel::TMacroDlgLabel(QWidget *Parent) : TMacroBaseFrame(Parent), Vis(this)
{
    setObjectName(QStringLiteral("MacroDlgLabel"));
    auto *g = new QGridLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    LinkEdit = LineEdit(this, "LinkEdit");
    InstallEditMacroMenu(HintEdit);
    g->addWidget(MakeLabel("TntLabel1", 1700, QStringLiteral("Text:")), 0, 0);
    g->addWidget(TextEdit, 0, 1);
    g->addWidget(MakeLabel("TntLabel4", 1703, QStringLiteral("Hint:")), 1, 0);
    g->addWidget(HintEdit, 1, 1);
    g->addWidget(MakeLabel("TntLabel2", 1721, QStringLiteral("Link:")), 2, 0);
    g->addWidget(LinkEdit, 2, 1);
    VisPanel = Vis.Build(this);
    // These members point to the same widgets as those in Vis, so the frame can connect to them
    // directly. They own nothing themselves.
    VisGroupCheck = Vis.VisGroupCheck;
    VisGroupEdit = Vis.VisGroupEdit;
    g->addWidget(VisPanel, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    // The OK button is updated before the host hears of the change, so both agree when the
    // notification arrives.
    connect(TextEdit, &QLineEdit::textChanged, this, [this] {
        TextEditChange();
        DoParamsChange();
    });
    connect(HintEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(LinkEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(VisGroupCheck, &QCheckBox::clicked, this, [this] { DoParamsChange(); });
    // Build has connected the row's own handler to this signal earlier, and Qt calls slots in the
    // order of connection. The box is therefore already ticked when DoParamsChange runs for a
    // newly typed group.
    connect(VisGroupEdit, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    resize(S(472), S(140));
}

// Prepare must come before Read, or it would untick a group that was just loaded. Complete comes
// after it because it needs the loaded caption. TextEditChange is called directly since an
// unchanged caption sends no signal and the OK button would keep its old state.
void TMacroDlgLabel::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    Vis.Prepare();
    fMain = LabelTable().Read(*this, Value);
    Vis.Complete(TextEdit->text());
    TextEditChange();
}

QString TMacroDlgLabel::GetParameters()
{
    return LabelTable().Write(*this, fMain);
}

// Allows OK only for a label with a caption. Blanks count as a caption here. The callback is
// tested first, as a frame may run without one.
void TMacroDlgLabel::TextEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, !TextEdit->text().isEmpty());
}

// ---- edit field -------------------------------------------------------------------------

namespace
{
// Pairs the options of the edit field with its controls. The default text goes through the macro
// editor as it is, line breaks included, unlike the lists of the drop-down, which are packed with
// "|".
const TFrameOptionTable<TMacroDlgEdit> &EditTable()
{
    using F = TMacroDlgEdit;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -def"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("def"), f.MacroEditor->Text());
          }},
         {QStringLiteral(" -single"), [](F &f, const QString &) { f.SingleCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("single"), f.SingleCheck->isChecked());
          }},
         {QStringLiteral(" -required"),
          [](F &f, const QString &v) {
              // Selecting a type normally runs ReqComboChange, which may tick "Single line". While
              // loading, the single option alone decides: a text that requires an email but lacks
              // the single option must not gain it by being opened.
              const QSignalBlocker block(f.ReqCombo);
              f.ReqCombo->setCurrentIndex(RequiredIndexOf(v));
          },
          [](F &f, QString &t) { AppendRequired(t, f.ReqCombo->currentIndex()); }}},
        0);
    return table;
}
} // namespace

TMacroDlgEdit::TMacroDlgEdit(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgEdit"));
    auto *v = new QVBoxLayout(this);
    TextLbl = MakeLabel("TextLbl", 1700, QStringLiteral("Text:"));
    TextEdit = LineEdit(this, "TextEdit");
    DefLbl = MakeLabel("DefLbl", 1702, QStringLiteral("Default:"));
    MacroEditor = Editor(this, "MacroEditor", false);
    SingleCheck = new QCheckBox(MacroText(1732, QStringLiteral("Single line")), this);
    SingleCheck->setObjectName(QStringLiteral("SingleCheck"));
    HintLbl = MakeLabel("HintLbl", 1703, QStringLiteral("Hint:"));
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    ReqLbl = MakeLabel("ReqLbl", 1701, QStringLiteral("Required:"));
    ReqCombo = RequiredCombo(this);
    v->addWidget(TextLbl);
    v->addWidget(TextEdit);
    v->addWidget(DefLbl);
    v->addWidget(MacroEditor, 1);
    v->addWidget(SingleCheck);
    v->addWidget(HintLbl);
    v->addWidget(HintEdit);
    v->addWidget(ReqLbl);
    v->addWidget(ReqCombo);
    // ReqComboChange goes first so that the host is told of the type and the resulting tick
    // together.
    connect(ReqCombo, &QComboBox::currentIndexChanged, this, [this] {
        ReqComboChange();
        DoParamsChange();
    });
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(SingleCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(320), S(319));
}

void TMacroDlgEdit::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    {
        // Position 0 is also one of those that tick "Single line". Without the block, going back
        // to it from a former type would set the box before the options are read.
        const QSignalBlocker block(ReqCombo);
        ReqCombo->setCurrentIndex(0);
    }
    fMain = EditTable().Read(*this, Value);
}

QString TMacroDlgEdit::GetParameters()
{
    return EditTable().Write(*this, fMain);
}

// Positions 0 to 5 tick the box, 6 to 8 leave it as it is. The box is never unticked here: going
// from 2 to 7 keeps the single line that 2 has set, and the user can still untick it.
void TMacroDlgEdit::ReqComboChange()
{
    // Addresses, paths and plain answers take one line; letters, numbers and
    // text may take several.
    if (ReqCombo->currentIndex() < 6)
        SingleCheck->setChecked(true);
}

// ---- drop-down ----------------------------------------------------------------------------

namespace
{
// Entries are listed with the items at 2, the default at 3, the requirement at 4 and the values at
// 5. The closing list of positions moves 5 up behind 2, so that values follow their items. It
// refers to entries by index and has to be adapted when an entry is inserted or moved.
const TFrameOptionTable<TMacroDlgCombo> &ComboTable()
{
    using F = TMacroDlgCombo;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -items"),
          [](F &f, const QString &v) { f.MacroEditorItems->SetText(SplitToEditorLines(v)); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("items"),
                             JoinEditorLines(f.MacroEditorItems->Text()));
          }},
         {QStringLiteral(" -def"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("def"), f.MacroEditor->Text());
          }},
         {QStringLiteral(" -required"),
          [](F &f, const QString &v) { f.ReqCombo->setCurrentIndex(RequiredIndexOf(v)); },
          [](F &f, QString &t) { AppendRequired(t, f.ReqCombo->currentIndex()); }},
         {QStringLiteral(" -vals"),
          [](F &f, const QString &v) { f.MacroEditorValues->SetText(SplitToEditorLines(v)); },
          [](F &f, QString &t) {
              QString vals;
              f.GetValues(vals);
              AppendNonEmpty(t, QStringLiteral("vals"), vals);
          }},
         {QStringLiteral(" -readonly"),
          [](F &f, const QString &) { f.EditCheck->setChecked(false); },
          [](F &f, QString &t) {
              // The option is the reverse of the check box: it is present when custom values are
              // not allowed. SetParameters therefore ticks the box before reading, and the option
              // can only untick it.
              AppendFlagIf(t, QStringLiteral("readonly"), !f.EditCheck->isChecked());
          }}},
        0, {0, 1, 2, 5, 3, 4, 6});
    return table;
}
} // namespace

// Base of the drop-down and radio frames, which show items and values side by side. A derived
// constructor calls MakeSplitPanel, then AddListPart for the items and for the values, and stores
// the first result in ItemsPanel. The resize handling uses Splitter without a test, so the panel
// has to exist before the first resize event.
TSplitListsFrame::TSplitListsFrame(QWidget *Parent) : TMacroBaseFrame(Parent) {}

void TSplitListsFrame::MakeSplitPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p = new QVBoxLayout(Panel1);
    // Without margins the splitter is as wide as Panel1. The share is computed from the panel's
    // width when the user drags and applied to the splitter's width in ApplySplit, so the two must
    // match.
    p->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, Panel1);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    p->addWidget(Splitter);
    // The splitter can get its final width from the layout after the frame's own resize event.
    // Watching it directly catches that moment.
    Splitter->installEventFilter(this);
    // Remembers the share of the items list in percent after a drag: 150 pixels of 600 give 25.
    // Moves made by ApplySplit are ignored, since its rounding and limits would otherwise replace
    // the share the user chose.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        if (!fApplyingSplit && Panel1->width() > 0)
            SplX = ItemsPanel->width() * 100.0 / Panel1->width();
    });
}

// Adds one labelled editor to the splitter. Parts stand from left to right in the order of the
// calls, and the stretch factor that the frames set afterwards counts on the values being part 1.
// The editor comes back through Edit, the label only if the caller passes a pointer for it.
QWidget *TSplitListsFrame::AddListPart(const char *Name, const char *LabelName, int TextId,
                                       const char *Caption, const char *EditorName,
                                       TMacroEditFrame *&Edit, QLabel **Label)
{
    auto *w = new QWidget(Splitter);
    w->setObjectName(QLatin1String(Name));
    // The same minimum is used as the limit in ApplySplit. If they differed, the splitter would
    // correct the sizes set there.
    w->setMinimumWidth(S(100));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    QLabel *label = MakeLabel(LabelName, TextId, QString::fromLatin1(Caption), w);
    if (Label)
        *Label = label;
    Edit = Editor(w, EditorName, false);
    l->addWidget(label);
    l->addWidget(Edit, 1);
    Splitter->addWidget(w);
    return w;
}

// Lets the base settle the size first and then divides the new width between the lists.
bool TSplitListsFrame::ResizeUI(int &NewWidth, int &NewHeight)
{
    const bool r = TMacroBaseFrame::ResizeUI(NewWidth, NewHeight);
    ApplySplit();
    return r;
}

void TSplitListsFrame::resizeEvent(QResizeEvent *Event)
{
    TMacroBaseFrame::resizeEvent(Event);
    ApplySplit();
}

// Only looks at the splitter's resize event and passes it on to the base, so the splitter still
// handles it itself.
bool TSplitListsFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // The share is applied again whenever the lists' panel gets a new width.
    if (Watched == Splitter && Event->type() == QEvent::Resize)
        ApplySplit();
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

// Divides the width by the stored share while keeping a minimum for both lists. With a scale of 1,
// a splitter of 605 pixels, a handle of 5 and a share of 50, the items get ceil(302.5) = 303 and
// the values 297. SplX is not changed, so a share cut short in a narrow window returns when the
// window grows.
void TSplitListsFrame::ApplySplit()
{
    const int total = Splitter->width() - Splitter->handleWidth();
    // Before the first layout there may be no width to divide. The sizes are set by a later resize
    // event.
    if (total <= 0)
        return;
    const int min = S(100);
    int items = int(std::ceil(Splitter->width() * SplX / 100.0));
    // The inner qMax keeps the upper limit from falling below the lower one, which qBound does not
    // allow. With a total of 150 the limits are 100 and 100, so the items get 100 and the values
    // the remaining 50.
    items = qBound(min, items, qMax(min, total - min));
    // Marks the following move as one made by the code, so that the splitterMoved handler does not
    // store it as the user's share.
    fApplyingSplit = true;
    Splitter->setSizes({items, total - items});
    fApplyingSplit = false;
}

// Builds the drop-down frame. The change handlers are connected at the end, after the first tick
// of EditCheck, so that setting up the controls tells the host nothing.
TMacroDlgCombo::TMacroDlgCombo(QWidget *Parent) : TSplitListsFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgCombo"));
    setMinimumSize(S(320), S(240));
    auto *v = new QVBoxLayout(this);
    TextLbl = MakeLabel("TextLbl", 1700, QStringLiteral("Text:"));
    TextEdit = LineEdit(this, "TextEdit");
    HintLbl = MakeLabel("HintLbl", 1703, QStringLiteral("Hint:"));
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    MakeSplitPanel();
    // ItemsPanel must be the left part and must be kept in this member, because the drag handler
    // measures its width.
    ItemsPanel = AddListPart("ItemsPanel", "ItemsLbl", 1751, "Items:", "MacroEditorItems",
                             MacroEditorItems, &ItemsLbl);
    ValPanel = AddListPart("ValPanel", "ValLbl", 1752, "Values:", "MacroEditorValues",
                           MacroEditorValues, &ValLbl);
    Splitter->setStretchFactor(1, 1);
    DefLbl = MakeLabel("DefLbl", 1702, QStringLiteral("Default:"));
    MacroEditor = Editor(this, "MacroEditor", true);
    ReqLbl = MakeLabel("ReqLbl", 1701, QStringLiteral("Required:"));
    ReqCombo = RequiredCombo(this);
    EditCheck = new QCheckBox(MacroText(1704, QStringLiteral("Allowed custom values")), this);
    EditCheck->setObjectName(QStringLiteral("EditCheck"));
    EditCheck->setChecked(true);
    v->addWidget(TextLbl);
    v->addWidget(TextEdit);
    v->addWidget(HintLbl);
    v->addWidget(HintEdit);
    v->addWidget(Panel1, 1);
    v->addWidget(DefLbl);
    v->addWidget(MacroEditor);
    v->addWidget(ReqLbl);
    v->addWidget(ReqCombo);
    v->addWidget(EditCheck);
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditorItems, MacroEditorValues, MacroEditor})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(ReqCombo, &QComboBox::currentIndexChanged, this, [this] { DoParamsChange(); });
    connect(EditCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    resize(S(443), S(426));
}

// Starts from an even split, no requirement, empty lists and custom values allowed. Empty lists
// are not written, so a text without items has no option that would clear those of the macro
// loaded before.
void TMacroDlgCombo::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    SplX = 50;
    ReqCombo->setCurrentIndex(0);
    MacroEditorItems->SetText(QString());
    MacroEditorValues->SetText(QString());
    EditCheck->setChecked(true);
    fMain = ComboTable().Read(*this, Value);
    // Puts the cursor of both lists at the first line. textCursor returns a copy, so the moved
    // cursor has to be set again to have an effect.
    for (TMacroEditFrame *e : {MacroEditorItems, MacroEditorValues}) {
        QTextCursor c = e->Editor()->textCursor();
        c.movePosition(QTextCursor::Start);
        e->Editor()->setTextCursor(c);
    }
    // A new share alone causes no resize event, so it is applied here.
    ApplySplit();
}

QString TMacroDlgCombo::GetParameters()
{
    return ComboTable().Write(*this, fMain);
}

// Returns the values in the form of the option, packed by JoinEditorLines. Whatever S held before
// is replaced.
void TMacroDlgCombo::GetValues(QString &S) const
{
    S = JoinEditorLines(MacroEditorValues->Text());
}

// ---- number and slider ---------------------------------------------------------------------

namespace
{
// The range and the decimals come before the value because setValue limits and rounds to them. A
// loaded 3.14159 is held as 3.14, so saving writes the rounded number. The two decimals must agree
// with NumberText.
QDoubleSpinBox *NumberBox(QWidget *Parent, const char *Name)
{
    auto *b = new QDoubleSpinBox(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setRange(-1e12, 1e12);
    b->setDecimals(2);
    b->setValue(0);
    return b;
}

QString NumberText(const QDoubleSpinBox *Box)
{
    return FloatToStrDec(2, Box->value());
}

// Each of the three numbers has its own reader, since a text may contain just some of them.
// Writing is left to the entry of the default, and the other two have no writer so that they don't
// appear twice.
const TFrameOptionTable<TMacroDlgNum> &NumTable()
{
    using F = TMacroDlgNum;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -def"),
          [](F &f, const QString &v) { f.DefEdit->setValue(StrToFloatAnySep(v, 0)); },
          [](F &f, QString &t) {
              // The three numbers are written together and without a condition, zeros included. An
              // untouched frame thus writes def, min and max, unlike the form frame, which leaves
              // out sizes of 0.
              AppendOption(t, QStringLiteral("def"), NumberText(f.DefEdit));
              AppendOption(t, QStringLiteral("min"), NumberText(f.MinEdit));
              AppendOption(t, QStringLiteral("max"), NumberText(f.MaxEdit));
          }},
         {QStringLiteral(" -min"),
          [](F &f, const QString &v) { f.MinEdit->setValue(StrToFloatAnySep(v, 0)); }, nullptr},
         {QStringLiteral(" -max"),
          [](F &f, const QString &v) { f.MaxEdit->setValue(StrToFloatAnySep(v, 0)); }, nullptr},
         {QStringLiteral(" -visgroup"), [](F &f, const QString &v) { f.Vis.Read(v); },
          [](F &f, QString &t) { f.Vis.Write(t); }}},
        0);
    return table;
}
} // namespace

TMacroDlgNum::TMacroDlgNum(QWidget *Parent) : TMacroBaseFrame(Parent), Vis(this)
{
    setObjectName(QStringLiteral("MacroDlgNum"));
    auto *g = new QGridLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    TextEdit->setMinimumWidth(S(250));
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    DefEdit = NumberBox(this, "DefEdit");
    MinEdit = NumberBox(this, "MinEdit");
    MaxEdit = NumberBox(this, "MaxEdit");
    g->addWidget(MakeLabel("TextLbl", 1700, QStringLiteral("Text:")), 0, 0);
    g->addWidget(TextEdit, 0, 1, 1, 5);
    g->addWidget(MakeLabel("HintLbl", 1703, QStringLiteral("Hint:")), 1, 0);
    g->addWidget(HintEdit, 1, 1, 1, 5);
    g->addWidget(MakeLabel("DefLbl", 1745, QStringLiteral("Default:")), 2, 0);
    g->addWidget(DefEdit, 2, 1);
    g->addWidget(MakeLabel("Label1", 1738, QStringLiteral("Min:")), 2, 2);
    g->addWidget(MinEdit, 2, 3);
    g->addWidget(MakeLabel("Label2", 1739, QStringLiteral("Max:")), 2, 4);
    g->addWidget(MaxEdit, 2, 5);
    g->addWidget(Vis.Build(this), 3, 0, 1, 6);
    g->setRowStretch(4, 1);
    // The host renames the result variable after the caption.
    connect(TextEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    resize(S(472), S(143));
}

// Sets the numbers to 0 so that a limit missing in the text does not keep the value of the macro
// loaded before. The row of the visibility group follows its usual order around Read.
void TMacroDlgNum::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    for (QDoubleSpinBox *b : {DefEdit, MinEdit, MaxEdit})
        b->setValue(0);
    Vis.Prepare();
    fMain = NumTable().Read(*this, Value);
    Vis.Complete(TextEdit->text());
}

QString TMacroDlgNum::GetParameters()
{
    return NumTable().Write(*this, fMain);
}

// Proposes a variable name from the caption. The cut comes before the trim, so the name can be
// shorter than 32 characters but has no blank at its end when the cut falls behind a word. An
// empty caption gives an empty name.
QString TMacroDlgNum::GetAutoVarName()
{
    return TextEdit->text().left(32).trimmed();
}

// ---- radio group ---------------------------------------------------------------------------

namespace
{
// Close to the table of the drop-down, with the values again moved up behind the items by the
// closing list of positions. Items and values are packed with "|", while the default is a single
// text taken as it is.
const TFrameOptionTable<TMacroDlgRadio> &RadioTable()
{
    using F = TMacroDlgRadio;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -items"),
          [](F &f, const QString &v) { f.MacroEditor->SetText(SplitToEditorLines(v)); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("items"), JoinEditorLines(f.MacroEditor->Text()));
          }},
         {QStringLiteral(" -def"), [](F &f, const QString &v) { f.MacroEditorDef->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("def"), f.MacroEditorDef->Text());
          }},
         {QStringLiteral(" -required"), [](F &f, const QString &) { f.ReqCheck->setChecked(true); },
          [](F &f, QString &t) {
              // A radio group knows only required or not. A type word in a loaded text still ticks
              // the box, but saving writes the bare flag.
              AppendFlagIf(t, QStringLiteral("required"), f.ReqCheck->isChecked());
          }},
         {QStringLiteral(" -vals"),
          [](F &f, const QString &v) { f.MacroEditorVal->SetText(SplitToEditorLines(v)); },
          [](F &f, QString &t) {
              QString vals;
              f.GetValues(vals);
              AppendNonEmpty(t, QStringLiteral("vals"), vals);
          }},
         {QStringLiteral(" -horizontal"),
          [](F &f, const QString &) { f.HorCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("horizontal"), f.HorCheck->isChecked());
          }}},
        0, {0, 1, 2, 5, 3, 4, 6});
    return table;
}
} // namespace

// Builds the radio frame on the split panel of the base. The items editor is named MacroEditor
// here and the one for the default MacroEditorDef, whereas in the drop-down MacroEditor holds the
// default.
TMacroDlgRadio::TMacroDlgRadio(QWidget *Parent) : TSplitListsFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgRadio"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    top->addWidget(MakeLabel("TextLbl", 1700, QStringLiteral("Text:")), 0, 0);
    top->addWidget(TextEdit, 0, 1);
    top->addWidget(MakeLabel("HintLbl", 1703, QStringLiteral("Hint:")), 1, 0);
    top->addWidget(HintEdit, 1, 1);
    v->addLayout(top);
    MakeSplitPanel();
    ItemsPanel = AddListPart("ItemsPanel", "ItemsLbl", 1751, "Items:", "MacroEditor", MacroEditor);
    ValPanel = AddListPart("ValPanel", "ValLbl", 1752, "Values:", "MacroEditorVal", MacroEditorVal);
    Splitter->setStretchFactor(1, 1);
    v->addWidget(Panel1, 1);
    v->addWidget(MakeLabel("DefLbl", 1702, QStringLiteral("Default:")));
    MacroEditorDef = Editor(this, "MacroEditorDef", true);
    v->addWidget(MacroEditorDef);
    ReqCheck = new QCheckBox(MacroText(3702, QStringLiteral("Required")), this);
    ReqCheck->setObjectName(QStringLiteral("ReqCheck"));
    HorCheck = new QCheckBox(MacroText(1706, QStringLiteral("Horizontal")), this);
    HorCheck->setObjectName(QStringLiteral("HorCheck"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(ReqCheck);
    checks->addWidget(HorCheck);
    checks->addStretch(1);
    v->addLayout(checks);
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    for (TMacroEditFrame *e : {MacroEditor, MacroEditorVal, MacroEditorDef})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    for (QCheckBox *c : {ReqCheck, HorCheck})
        connect(c, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    resize(S(704), S(438));
}

void TMacroDlgRadio::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Each load starts with an even split. The share is applied at once, since changing SplX moves
    // nothing by itself.
    SplX = 50;
    ApplySplit();
    fMain = RadioTable().Read(*this, Value);
}

QString TMacroDlgRadio::GetParameters()
{
    return RadioTable().Write(*this, fMain);
}

void TMacroDlgRadio::GetValues(QString &S) const
{
    S = JoinEditorLines(MacroEditorVal->Text());
}

// ---- group list ---------------------------------------------------------------------------

namespace
{
// Proposes the word before the last entry of an enumeration. The low ten bits of a Windows
// language ID hold the primary language, and 7 is German, so 0x0407 for Germany and 0x0807 for
// Switzerland both give " und ". Other languages get the English word.
QString LastDelimiterProposal()
{
    return (AppLanguage().CurLanguageID() & 0x3ff) == 7 ? QStringLiteral(" und ")
                                                        : QStringLiteral(" and ");
}

// Items are kept as one text with their line breaks and not packed with "|" as in the radio group.
// The closing list of positions puts the delimiters, entry 3, before the items, entry 2, and omits
// 1 and 4, which have no writer.
const TFrameOptionTable<TMacroDlgGroup> &GroupTable()
{
    using F = TMacroDlgGroup;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         // The group has no hint field: a hint is read and dropped.
         {QStringLiteral(" -hint"), nullptr, nullptr},
         {QStringLiteral(" -items"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("items"), f.MacroEditor->Text());
          }},
         {QStringLiteral(" -enum"), [](F &f, const QString &v) { f.DelimEdit->setText(v); },
          [](F &f, QString &t) {
              // Both delimiters are written even when empty. SetParameters proposes ", " and a
              // last delimiter before reading, so an empty one that was left out would turn into
              // the proposal at the next load. This writer covers both options, which is why
              // lastenum has only a reader.
              AppendOption(t, QStringLiteral("enum"), f.DelimEdit->text());
              AppendOption(t, QStringLiteral("lastenum"), f.LastDelimEdit->text());
          }},
         {QStringLiteral(" -lastenum"), [](F &f, const QString &v) { f.LastDelimEdit->setText(v); },
          nullptr},
         {QStringLiteral(" -visgroup"), [](F &f, const QString &v) { f.Vis.Read(v); },
          [](F &f, QString &t) { f.Vis.Write(t); }}},
        0, {0, 3, 2, 5});
    return table;
}
} // namespace

TMacroDlgGroup::TMacroDlgGroup(QWidget *Parent) : TMacroBaseFrame(Parent), Vis(this)
{
    setObjectName(QStringLiteral("MacroDlgGroup"));
    auto *g = new QGridLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    DelimEdit = LineEdit(this, "DelimEdit");
    LastDelimEdit = LineEdit(this, "LastDelimEdit");
    MacroEditor = Editor(this, "MacroEditor", false);
    g->addWidget(MakeLabel("TextLbl", 1700, QStringLiteral("Text:")), 0, 0);
    g->addWidget(TextEdit, 0, 1, 1, 3);
    g->addWidget(MakeLabel("ItemsLbl", 1318, QStringLiteral("Items:")), 1, 0, 1, 4);
    g->addWidget(MacroEditor, 2, 0, 1, 4);
    g->addWidget(MakeLabel("Label1", 1316, QStringLiteral("Delimiter:")), 3, 0);
    g->addWidget(DelimEdit, 3, 1);
    g->addWidget(MakeLabel("Label2", 1317, QStringLiteral("Last delimiter:")), 3, 2);
    g->addWidget(LastDelimEdit, 3, 3);
    g->addWidget(Vis.Build(this), 4, 0, 1, 4);
    g->setRowStretch(2, 1);
    for (QLineEdit *e : {TextEdit, DelimEdit, LastDelimEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(492), S(295));
}

void TMacroDlgGroup::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // The proposals must be in place before Read, which replaces them where the text names its own
    // delimiters.
    DelimEdit->setText(QStringLiteral(", "));
    LastDelimEdit->setText(LastDelimiterProposal());
    Vis.Prepare();
    fMain = GroupTable().Read(*this, Value);
    Vis.Complete(TextEdit->text());
}

QString TMacroDlgGroup::GetParameters()
{
    return GroupTable().Write(*this, fMain);
}

// ---- phrase selection ---------------------------------------------------------------------

namespace
{
// The source folder is stored in one of two ways: as sourceid with the path of the node, or as
// source with an autotext. The entry of source writes whichever applies, and sourceid is only
// read. The closing list moves the visibility group, entry 2, to the end.
const TFrameOptionTable<TMacroDlgPhraseCombo> &PhraseComboTable()
{
    using F = TMacroDlgPhraseCombo;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -visgroup"), [](F &f, const QString &v) { f.Vis.Read(v); },
          [](F &f, QString &t) { f.Vis.Write(t); }},
         {QStringLiteral(" -sourceid"),
          [](F &f, const QString &v) {
              // Ticking this button with no folder set would open the folder selection. Reading
              // runs with SkipChange set by SetParameters, which holds that back until the next
              // line has looked up the folder.
              f.idRadio->setChecked(true);
              f.SetCurParentData(FindActiveDataByPath(v));
          },
          nullptr},
         {QStringLiteral(" -source"),
          [](F &f, const QString &v) {
              f.ParentEdit->setText(v);
              f.atextRadio->setChecked(true);
          },
          [](F &f, QString &t) {
              // The path is written only if the autotext button is off and a folder is known. With
              // idRadio on but no folder, the text of ParentEdit is written instead, even if it is
              // empty.
              if (f.atextRadio->isChecked() || !f.CurParentData())
                  AppendOption(t, QStringLiteral("source"), f.ParentEdit->text());
              else
                  AppendOption(t, QStringLiteral("sourceid"),
                               f.CurParentData()->GetUniqueDataPath());
          }},
         {QStringLiteral(" -lastdef"),
          [](F &f, const QString &) { f.DefLastCheck->setChecked(true); },
          [](F &f, QString &t) {
              AppendFlagIf(t, QStringLiteral("lastdef"), f.DefLastCheck->isChecked());
          }}},
        0, {0, 1, 4, 5, 2});
    return table;
}
} // namespace

TMacroDlgPhraseCombo::TMacroDlgPhraseCombo(QWidget *Parent) : TMacroBaseFrame(Parent), Vis(this)
{
    setObjectName(QStringLiteral("MacroDlgPhraseCombo"));
    auto *g = new QGridLayout(this);
    TextLbl = MakeLabel("TextLbl", 1700, QStringLiteral("Text:"));
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    InstallEditMacroMenu(HintEdit);
    ParentEdit = LineEdit(this, "ParentEdit");
    idRadio = new QRadioButton(this);
    idRadio->setObjectName(QStringLiteral("idRadio"));
    idLbl = new QLabel(this);
    idLbl->setObjectName(QStringLiteral("idLbl"));
    idLbl->setCursor(Qt::PointingHandCursor);
    // A label has no click signal of its own, so its mouse events go through eventFilter to make
    // it work like a link.
    idLbl->installEventFilter(this);
    atextRadio = new QRadioButton(this);
    atextRadio->setObjectName(QStringLiteral("atextRadio"));
    ATextLbl = MakeLabel("ATextLbl", 1228, QStringLiteral("Autotext:"));
    SelBtn = new QToolButton(this);
    SelBtn->setObjectName(QStringLiteral("SelBtn"));
    SelBtn->setText(QStringLiteral("…"));
    SelBtn->setToolTip(MacroText(1758, QStringLiteral("Select parent folder")));
    SetButtonGlyph(SelBtn, QStringLiteral("BUTTON_ICON_%s18"));
    DefLastCheck = new QCheckBox(MacroText(3674, QStringLiteral("Last selected")), this);
    DefLastCheck->setObjectName(QStringLiteral("DefLastCheck"));
    g->addWidget(TextLbl, 0, 0);
    g->addWidget(TextEdit, 0, 1, 1, 3);
    g->addWidget(MakeLabel("HintLbl", 1703, QStringLiteral("Hint:")), 1, 0);
    g->addWidget(HintEdit, 1, 1, 1, 3);
    g->addWidget(MakeLabel("ParentLbl", 1757, QStringLiteral("Parent folder autotext:")), 2, 0, 1,
                 4);
    g->addWidget(idRadio, 3, 0);
    g->addWidget(idLbl, 3, 1, 1, 3);
    g->addWidget(atextRadio, 4, 0);
    g->addWidget(ATextLbl, 4, 1);
    g->addWidget(ParentEdit, 4, 2);
    g->addWidget(SelBtn, 4, 3);
    g->addWidget(DefLastCheck, 5, 0, 1, 4);
    g->addWidget(Vis.Build(this), 6, 0, 1, 4);
    g->setColumnStretch(2, 1);
    g->setRowStretch(7, 1);
    // Selected before the handlers are connected, so that the default choice reports nothing.
    atextRadio->setChecked(true);
    // Choosing the button without a folder opens the selection at once, as the choice means
    // nothing without one. SkipChange lets code tick the button without that dialog. Only this
    // handler looks at SkipChange; the one of atextRadio still runs.
    connect(idRadio, &QRadioButton::toggled, this, [this](bool On) {
        if (SkipChange || !On)
            return;
        if (fCurParentData)
            UpdateOk();
        else
            idLblClick();
        DoParamsChange();
    });
    connect(atextRadio, &QRadioButton::toggled, this, [this] {
        UpdateOk();
        DoParamsChange();
    });
    // Typing an autotext switches to that way of naming the folder. Emptying the edit does not
    // switch back, it only disables OK through UpdateOk.
    connect(ParentEdit, &QLineEdit::textChanged, this, [this](const QString &Text) {
        if (!Text.isEmpty())
            atextRadio->setChecked(true);
        UpdateOk();
        DoParamsChange();
    });
    connect(SelBtn, &QToolButton::clicked, this, [this] { SelBtnClick(); });
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(DefLastCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    // Shows the prompt in idLbl for the missing folder. It comes last because UpdateOk, which it
    // calls, may read both buttons and ParentEdit.
    SetCurParentData(nullptr);
    resize(S(472), S(192));
}

// Opens the folder selection on a mouse release over the label. The filter does not depend on the
// label's own state, so it tests itself whether the frame is enabled and not read-only. A handled
// click goes no further.
bool TMacroDlgPhraseCombo::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == idLbl && Event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        !IsReadOnly()) {
        idLblClick();
        return true;
    }
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

// Loads the options and then decides how the folder is named. An autotext wins whenever there is
// one; a path leaves idRadio as the reader set it; with neither, the macro counts as new and the
// user is asked. A path whose folder is not found opens no selection, but OK stays disabled.
void TMacroDlgPhraseCombo::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    Vis.Prepare();
    SetCurParentData(nullptr);
    {
        // Without the block, the autotext set by the reader would run the edit's handler and call
        // UpdateOk and DoParamsChange in the middle of loading.
        const QSignalBlocker block(ParentEdit);
        SkipChange = true;
        atextRadio->setChecked(true);
        fMain = PhraseComboTable().Read(*this, Value);
        SkipChange = false;
    }
    // The row is left out when the caption edit has been hidden. isHidden tells of an explicit
    // hide, so a frame that is merely not shown yet still gets its row.
    Vis.Complete(TextEdit->text(), !TextEdit->isHidden());
    const QString autotext = ParentEdit->text();
    if (!autotext.isEmpty()) {
        // Finds the folder for the autotext as well. If the user then switches to idRadio, the
        // folder is already known and no selection opens. The lookup may find none, which leaves
        // the prompt.
        SetCurParentData(FindFolderByAutotext(autotext));
        atextRadio->setChecked(true);
    } else if (!idRadio->isChecked()) {
        // A new macro: the folder is chosen at once, once the dialog shows.
        SkipChange = true;
        // With no folder known yet, this tick would open the selection right inside loading.
        // SkipChange prevents that, and the queued call below opens it once control is back in the
        // event loop. As the call is bound to the frame, Qt drops it if the frame is destroyed
        // before.
        idRadio->setChecked(true);
        SkipChange = false;
        if (!fCurParentData)
            QMetaObject::invokeMethod(
                this, [this] { idLblClick(); }, Qt::QueuedConnection);
    }
    UpdateOk();
}

QString TMacroDlgPhraseCombo::GetParameters()
{
    return PhraseComboTable().Write(*this, fMain);
}

// Gives the folder as one short text: "id " and the path for a chosen node, otherwise just the
// autotext. SetWYSIWYGParams takes the same form back, so the prefix has to be changed in both.
void TMacroDlgPhraseCombo::GetWYSIWYGParams(QString &S) const
{
    if (!atextRadio->isChecked() && fCurParentData)
        S = QStringLiteral("id ") + fCurParentData->GetUniqueDataPath();
    else
        S = ParentEdit->text();
}

void TMacroDlgPhraseCombo::SetWYSIWYGParams(const QString &Value)
{
    if (Value.startsWith(QLatin1String("id "))) {
        // The folder is set only after the button. Without SkipChange the button's handler could
        // find no folder and open the selection.
        SkipChange = true;
        idRadio->setChecked(true);
        SkipChange = false;
        // Skips the three characters of "id ", blank included. A path that is not found leaves no
        // folder and brings back the prompt.
        SetCurParentData(FindActiveDataByPath(Value.mid(3)));
    } else {
        ParentEdit->setText(Value);
        atextRadio->setChecked(true);
    }
}

// Stores the node and shows its description. The frame keeps a plain pointer and does not delete
// the node; null is allowed and means no folder. A node with an empty description shows the same
// prompt as none at all, so the label does not tell whether a folder is set.
void TMacroDlgPhraseCombo::SetCurParentData(TCustomQozData *Node)
{
    fCurParentData = Node;
    const QString desc = Node ? Node->Description() : QString();
    idLbl->setText(desc.isEmpty() ? MacroText(3690, QStringLiteral("(click to choose a folder)"))
                                  : desc);
    UpdateOk();
}

// Allows OK when the selected way of naming the folder is complete: an autotext that isn't empty,
// or a known node. A folder left over from before does not help while atextRadio is on with an
// empty edit.
void TMacroDlgPhraseCombo::UpdateOk()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK,
                       (atextRadio->isChecked() && !ParentEdit->text().isEmpty()) ||
                           (idRadio->isChecked() && fCurParentData));
}

// Lets the user pick the folder that is stored by its path. The lookup with an empty autotext
// supplies the root of the selection. If there is no root or nothing is chosen, the former folder
// stays.
void TMacroDlgPhraseCombo::idLblClick()
{
    TCustomQozData *root = FindFolderByAutotext(QString());
    if (!root)
        return;
    TCustomQozData *chosen =
        SelectData(QString(), root, fCurParentData, atFolders, true, false, false);
    if (!chosen)
        return;
    SetCurParentData(chosen);
    // UpdateOk and DoParamsChange are called below in any case, also when idRadio was already on
    // and emits nothing. Skipping its handler avoids doing both a second time.
    SkipChange = true;
    idRadio->setChecked(true);
    SkipChange = false;
    UpdateOk();
    DoParamsChange();
}

// Lets the user pick a folder and enters its autotext in ParentEdit. The folder of the present
// autotext is selected beforehand if it can be found.
void TMacroDlgPhraseCombo::SelBtnClick()
{
    TCustomQozData *root = FindFolderByAutotext(QString());
    if (!root)
        return;
    const QString current = ParentEdit->text().trimmed();
    TCustomQozData *preselected = current.isEmpty() ? nullptr : FindFolderByAutotext(current);
    // The cast gives null both when the selection was cancelled and when the node is not a
    // TQozData. The methods for autotexts used below need that type.
    auto *folder = dynamic_cast<TQozData *>(
        SelectData(MacroText(2796, QStringLiteral("Select the parent folder")), root, preselected,
                   atFolders, true, false, false));
    if (!folder)
        return;
    QString autotext = folder->FirstAutotext();
    // The macro refers to the folder by autotext, so a folder without one gets a generated one.
    // This changes the folder and calls SaveMainSQL at once, without waiting for OK; cancelling
    // the macro dialog afterwards does not take it back.
    if (autotext.isEmpty()) {
        autotext = GenUniqueAutotext(folder);
        folder->AddDefaultAutotextTriggerWithText(autotext);
        folder->SaveMainSQL();
    }
    // A changed text runs the edit's handler, which selects atextRadio, updates OK and tells the
    // host. The call after it only brings the stored folder in line with the text.
    ParentEdit->setText(autotext);
    SetCurParentData(folder);
}

// ---- calendar control ---------------------------------------------------------------------

namespace
{
// The default date is read and written in this one format. It comes from the system locale, so the
// text of a macro depends on the settings under which it was saved.
QString ShortDateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

// Pairs the options of the calendar with its controls. The format is stored as the position in the
// list and always written. The reader limits it to 0 and 1: 7 becomes 1, -3 becomes 0, and a text
// that is no number counts as 0.
const TFrameOptionTable<TMacroDlgRichCalendar> &RichCalendarTable()
{
    using F = TMacroDlgRichCalendar;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -text"), [](F &f, const QString &v) { f.TextEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("text"), f.TextEdit->text().left(kMaxCaption));
          }},
         {QStringLiteral(" -hint"), [](F &f, const QString &v) { f.HintEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("hint"), f.HintEdit->text()); }},
         {QStringLiteral(" -format"),
          [](F &f, const QString &v) { f.FormatCombo->setCurrentIndex(qBound(0, IntOr(v, 0), 1)); },
          [](F &f, QString &t) {
              AppendOption(t, QStringLiteral("format"),
                           QString::number(f.FormatCombo->currentIndex()));
          }},
         {QStringLiteral(" -def"),
          [](F &f, const QString &v) {
              f.DefCheck->setChecked(true);
              // A date that does not match the system's short format, for example one saved under
              // another locale, is replaced by today. The box stays ticked, so saving then writes
              // today's date.
              const QDate d = QLocale::system().toDate(v.trimmed(), ShortDateFormat());
              f.DefEdit->setDate(d.isValid() ? d : QDate::currentDate());
          },
          [](F &f, QString &t) {
              // The date is written only when ticked. It uses the short format even if the control
              // shows the long one, because the reader expects the short one.
              if (f.DefCheck->isChecked())
                  AppendOption(t, QStringLiteral("def"),
                               QLocale::system().toString(f.DefEdit->date(), ShortDateFormat()));
          }}},
        0);
    return table;
}
} // namespace

TMacroDlgRichCalendar::TMacroDlgRichCalendar(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgRichCalendar"));
    auto *g = new QGridLayout(this);
    TextEdit = LineEdit(this, "TextEdit");
    HintEdit = LineEdit(this, "HintEdit");
    FormatCombo = new QComboBox(this);
    FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    // The two format names come in one text separated by "|". With fewer than two parts both
    // English names are used, so that a list never mixes languages. The handlers are connected
    // later and do not see these first entries.
    const QStringList formats = MacroText(1754).split(u'|');
    FormatCombo->addItem(formats.size() > 1 ? formats[0] : QStringLiteral("Short date format"));
    FormatCombo->addItem(formats.size() > 1 ? formats[1] : QStringLiteral("Long date format"));
    DefEdit = new QDateEdit(this);
    DefEdit->setObjectName(QStringLiteral("DefEdit"));
    DefEdit->setCalendarPopup(true);
    DefEdit->setEnabled(false);
    DefCheck = new QCheckBox(MacroText(1705, QStringLiteral("Default")), this);
    DefCheck->setObjectName(QStringLiteral("DefCheck"));
    g->addWidget(MakeLabel("TextLbl", 1700, QStringLiteral("Text:")), 0, 0);
    g->addWidget(TextEdit, 0, 1, 1, 2);
    g->addWidget(MakeLabel("HintLbl", 1703, QStringLiteral("Hint:")), 1, 0);
    g->addWidget(HintEdit, 1, 1, 1, 2);
    g->addWidget(MakeLabel("FormatLbl", 1296, QStringLiteral("Format:")), 2, 0);
    g->addWidget(FormatCombo, 2, 1, 1, 2);
    g->addWidget(DefCheck, 3, 0);
    g->addWidget(DefEdit, 3, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
    // The display is switched before the host is told. In the same way the handler of DefCheck
    // below enables the date first.
    connect(FormatCombo, &QComboBox::currentIndexChanged, this, [this] {
        FormatComboClick();
        DoParamsChange();
    });
    connect(DefCheck, &QCheckBox::toggled, this, [this] {
        DefCheckClick();
        DoParamsChange();
    });
    for (QLineEdit *e : {TextEdit, HintEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(DefEdit, &QDateEdit::dateChanged, this, [this] { DoParamsChange(); });
    resize(S(320), S(200));
}

// Today's date and the short format are the defaults for options missing in the text.
void TMacroDlgRichCalendar::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    DefEdit->setDate(QDate::currentDate());
    FormatCombo->setCurrentIndex(0);
    fMain = RichCalendarTable().Read(*this, Value);
    // Both handlers are called directly, since a combo box or check box that keeps its state sends
    // no signal. The date would otherwise keep the display format of the constructor until the
    // user picks another one.
    FormatComboClick();
    DefCheckClick();
}

QString TMacroDlgRichCalendar::GetParameters()
{
    return RichCalendarTable().Write(*this, fMain);
}

// Changes only how the date is shown, not the date or the way it is written. The test also sends
// -1, a combo box without selection, to the short format.
void TMacroDlgRichCalendar::FormatComboClick()
{
    DefEdit->setDisplayFormat(QLocale::system().dateFormat(
        FormatCombo->currentIndex() < 1 ? QLocale::ShortFormat : QLocale::LongFormat));
}

// Unticking only locks the date. Its value stays in the control and is there again when the user
// ticks the box, while the table leaves it out of the text.
void TMacroDlgRichCalendar::DefCheckClick()
{
    DefEdit->setEnabled(DefCheck->isChecked());
}

} // namespace bvx
