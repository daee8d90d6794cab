/*
 * Builds the editing frames of the text macros and translates between their fields and the macro's
 * parameter string. SetParameters scans a string into the fields and GetParameters puts it
 * together again, so the option names used by the two must match. Frames with a shared source
 * panel write their source through Source(), which gives a placeholder in outer embed mode. Two
 * frames serve a plain and a RegEx macro each: the index set before SetParameters picks the syntax
 * to read, and from then on the check box decides both the syntax written and the index reported.
 * User edits end in DoParamsChange.
 */
#include "macrodialogs/text_frames.h"

#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "dialogs/data_select.h"
#include "macros/macro_syntax.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// Written where the source text would stand while outer embed mode is on.
const QString kValuePlaceholder = QStringLiteral("%[%value%]%");

TMacroEditFrame *Editor(QWidget *Parent, const char *Name, bool SingleLine)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetSingleLineMode(SingleLine);
    return e;
}

// Text that is no whole number, or one too large for an int, gives Default: " 12 " gives 12, while
// "abc" and an empty string give Default.
int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Default;
}
} // namespace

// ---- plain text ---------------------------------------------------------------

TMacroDlgText::TMacroDlgText(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgText"));
    setMinimumSize(S(272), S(150));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(MakeLabel("TextLbl", 1476, QStringLiteral("Text:")));
    MacroEditor = Editor(this, "MacroEditor", false);
    lay->addWidget(MacroEditor, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(304), S(191));
}

QString TMacroDlgText::GetParameters()
{
    return MacroEditor->Text();
}

// An empty Value leaves the editor's text as it is, whereas the frames with options below refill
// their editors on each call.
void TMacroDlgText::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    if (!Value.isEmpty())
        MacroEditor->SetText(Value);
}

// ---- the shared source panel -----------------------------------------------------

TTextSourceFrame::TTextSourceFrame(int LabelId, QWidget *Parent) : TMacroBaseFrame(Parent)
{
    DefPanel = new QWidget(this);
    DefPanel->setObjectName(QStringLiteral("DefPanel"));
    auto *d = new QVBoxLayout(DefPanel);
    d->setContentsMargins(0, 0, 0, 0);
    TextLbl = MakeLabel("TextLbl", LabelId, QStringLiteral("Text:"), DefPanel);
    MacroEditor = Editor(DefPanel, "MacroEditor", false);
    d->addWidget(TextLbl);
    d->addWidget(MacroEditor, 1);
    // MainPanel gets no layout here; each derived constructor installs its own and fills it. Its
    // place at index 1 of the outer layout matters to TMacroDlgTextCopy, which changes the stretch
    // by that index.
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DefPanel, 1);
    lay->addWidget(MainPanel, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
}

// Derived frames must take the source from here and not from MacroEditor, or an embedded macro
// would be written with the text of the hidden editor. For substr with 2 and 3 in its fields,
// embed mode gives "%[%value%]% -from 2 -count 3".
QString TTextSourceFrame::Source() const
{
    return OuterEmbedMode() ? kValuePlaceholder : MacroEditor->Text();
}

// Hides the source panel and takes its hinted height off the frame, but goes no lower than S(80):
// a frame 248 high with a hint of 100 becomes 148. The base call comes first because Source() asks
// OuterEmbedMode(). A false Value stops after that call, so a panel hidden earlier is not shown
// again here.
void TTextSourceFrame::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (!Value)
        return;
    const int h = DefPanel->sizeHint().height();
    DefPanel->hide();
    resize(width(), qMax(S(80), height() - h));
}

// ---- substr ---------------------------------------------------------------------

TMacroDlgTextCopy::TMacroDlgTextCopy(QWidget *Parent) : TTextSourceFrame(1492, Parent)
{
    setObjectName(QStringLiteral("MacroDlgTextCopy"));
    auto *g = new QGridLayout(MainPanel);
    g->setContentsMargins(0, 0, 0, 0);
    // Both number fields are set up alike, with 1 as minimum, default and starting value, so an
    // untouched frame writes 1 for each.
    auto spin = [this](const char *Name) {
        auto *s = new TStdSpinEdit(MainPanel);
        s->setObjectName(QLatin1String(Name));
        s->SetMin(1);
        s->SetMax(999999);
        s->SetDefaultValue(1);
        s->SetPosition(1);
        s->setFixedHeight(S(23));
        connect(s, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
        return s;
    };
    FromEdit = spin("FromEdit");
    CountEdit = spin("CountEdit");
    CountLbl = MakeLabel("CountLbl", 1494, QStringLiteral("Count:"), MainPanel);
    g->addWidget(MakeLabel("FromLbl", 1493, QStringLiteral("From:"), MainPanel), 0, 0);
    g->addWidget(FromEdit, 0, 1);
    g->addWidget(CountLbl, 1, 0);
    g->addWidget(CountEdit, 1, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(2, 1);
    // Takes back the stretch the base constructor gave MainPanel, so extra height goes to the
    // source editor and not to the two number rows. The cast relies on that constructor having
    // installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->setStretch(1, 0);
    resize(S(257), S(178));
}

// Reads "abc -from 2 -to 5" as source "abc", 2 in FromEdit and 5 in CountEdit, with fCountOption
// set to "to". GetParameters then writes the same option name back.
void TMacroDlgTextCopy::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    // The fields and the option name are reset first, so that an option absent from Value reads as
    // 1 and as "count" and does not keep what an earlier call left.
    FromEdit->SetPosition(1);
    CountEdit->SetPosition(1);
    fCountOption = QStringLiteral("count");
    const QStringList table = {QStringLiteral("-from"), QStringLiteral("-count"), QStringLiteral(" -tod"),
                               QStringLiteral(" -to")};
    const TOptionScan s = ScanFrameOptions(Value, table, osNoLeadingBlank | osCutOneBefore | osTrimValues);
    if (s.Has(0))
        FromEdit->SetPosition(IntOr(s.Value(0), 1));
    // The count keeps the name it was written with, so an end position stays one.
    if (const int e = s.FirstOf({1, 2, 3}); e >= 0) {
        CountEdit->SetPosition(IntOr(s.Value(e), 1));
        // The index found by the scan is also the index in table. Trimming and dropping the dash
        // turns " -tod" into "tod", the form GetParameters expects, as it adds the dash itself.
        fCountOption = table[e].trimmed().mid(1);
    }
    // The label follows the option in use: an end position read from "-to" is shown as "-to:",
    // since calling it a count would mislead the user.
    CountLbl->setText(fCountOption == u"count" ? MacroText(1494, QStringLiteral("Count:"))
                                               : QStringLiteral("-%1:").arg(fCountOption));
    MacroEditor->SetText(s.Main);
}

QString TMacroDlgTextCopy::GetParameters()
{
    return Source() + QStringLiteral(" -from ") + QString::number(FromEdit->Position()) + QStringLiteral(" -") +
           fCountOption + u' ' + QString::number(CountEdit->Position());
}

// In embed mode the source editor is hidden and only two number fields of fixed height remain, so
// the form gets the dialog border.
TFormBorderStyle TMacroDlgTextCopy::GetMacroFormBorderStyle()
{
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog : TMacroBaseFrame::GetMacroFormBorderStyle();
}

// ---- pos and regexpos -------------------------------------------------------------

TMacroDlgTextPos::TMacroDlgTextPos(QWidget *Parent) : TTextSourceFrame(1492, Parent)
{
    setObjectName(QStringLiteral("MacroDlgTextPos"));
    setMinimumSize(S(270), S(240));
    auto *v = new QVBoxLayout(MainPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(MakeLabel("SubLbl", 1498, QStringLiteral("Search for:"), MainPanel));
    MacroEditorSub = Editor(MainPanel, "MacroEditorSub", false);
    v->addWidget(MacroEditorSub, 1);
    RegExCheck = new QCheckBox(QStringLiteral("RegEx"), MainPanel);
    RegExCheck->setObjectName(QStringLiteral("RegExCheck"));
    v->addWidget(RegExCheck);
    MacroEditorSub->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(RegExCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    resize(S(320), S(248));
}

// SetCurMacroIndex has to run before this, because MacroIndex alone tells which of the two
// syntaxes Value is in. With 70 the source is the value of "-text"; with 35 it is the text outside
// the options, ahead of "-substr".
void TMacroDlgTextPos::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    RegExCheck->setChecked(MacroIndex == 70);
    if (RegExCheck->isChecked()) {
        const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral(" -expr "), QStringLiteral(" -text ")});
        // Undoes the escaping of the expression, so the user edits it unescaped; GetParameters
        // escapes it again. The source text is not unescaped.
        MacroEditorSub->SetText(UnescapeMacroTextAll(s.Value(0)));
        MacroEditor->SetText(s.Value(1));
    } else {
        const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral(" -substr ")}, osNoLeadingBlank);
        MacroEditorSub->SetText(s.Value(0));
        MacroEditor->SetText(s.Main);
    }
}

// With source "abc" and search text "b" the plain form is "abc -substr b" and the RegEx form
// "-text abc -expr b". Only the expression is stripped and escaped; the plain search text is
// written as typed.
QString TMacroDlgTextPos::GetParameters()
{
    if (RegExCheck->isChecked())
        return QStringLiteral("-text ") + Source() + QStringLiteral(" -expr ") +
               EscapeStrayBraces(StripControlChars(MacroEditorSub->Text()));
    return Source() + QStringLiteral(" -substr ") + MacroEditorSub->Text();
}

// Answers from the check box and not from MacroIndex, so ticking RegEx turns a pos macro into
// regexpos. The index must agree with the syntax GetParameters writes, hence both test the same
// box.
int TMacroDlgTextPos::GetCurMacroIndex(int)
{
    return RegExCheck->isChecked() ? 70 : 35;
}

// ---- replace and regexrep -----------------------------------------------------------

TMacroDlgTextReplace::TMacroDlgTextReplace(QWidget *Parent) : TTextSourceFrame(1502, Parent)
{
    setObjectName(QStringLiteral("MacroDlgTextReplace"));
    auto *g = new QGridLayout(MainPanel);
    g->setContentsMargins(0, 0, 0, 0);
    MacroEditorOld = Editor(MainPanel, "MacroEditorOld", false);
    MacroEditorNew = Editor(MainPanel, "MacroEditorNew", false);
    g->addWidget(MakeLabel("OldLbl", 1503, QStringLiteral("Search for:"), MainPanel), 0, 0);
    g->addWidget(MakeLabel("NewLbl", 1504, QStringLiteral("Replace with:"), MainPanel), 0, 1);
    g->addWidget(MacroEditorOld, 1, 0);
    g->addWidget(MacroEditorNew, 1, 1);
    RegExCheck = new QCheckBox(QStringLiteral("RegEx"), MainPanel);
    RegExCheck->setObjectName(QStringLiteral("RegExCheck"));
    g->addWidget(RegExCheck, 2, 0);
    for (TMacroEditFrame *e : {MacroEditorOld, MacroEditorNew})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    // Connected to clicked, which setChecked does not emit. SetParameters therefore calls
    // RegExCheckClick itself once the fields are filled.
    connect(RegExCheck, &QCheckBox::clicked, this, [this] { RegExCheckClick(); });
    resize(S(320), S(248));
}

// Brings the search editor in line with the check box: one line for an expression, several for
// plain text. The replacement editor keeps its mode.
void TMacroDlgTextReplace::RegExCheckClick()
{
    MacroEditorOld->SetSingleLineMode(RegExCheck->isChecked());
    // Set after the line mode so that it has the last word: the editor wraps at its width in
    // either mode, and a long expression stays visible.
    MacroEditorOld->Editor()->setLineWrapMode(QTextEdit::WidgetWidth);
    DoParamsChange();
}

// As with pos, MacroIndex must be set beforehand: 71 reads "-expr", "-repexpr" and "-text",
// anything else the plain form with "-oldtext" and "-newtext".
void TMacroDlgTextReplace::SetParameters(const QString &Value)
{
    TTextSourceFrame::SetParameters(Value);
    RegExCheck->setChecked(MacroIndex == 71);
    if (RegExCheck->isChecked()) {
        const TOptionScan s = ScanFrameOptions(
            Value, {QStringLiteral(" -expr "), QStringLiteral(" -repexpr "), QStringLiteral(" -text ")});
        MacroEditorOld->SetText(UnescapeMacroTextAll(s.Value(0)));
        MacroEditorNew->SetText(UnescapeMacroTextAll(s.Value(1)));
        MacroEditor->SetText(s.Value(2));
    } else {
        const TOptionScan s =
            ScanFrameOptions(Value, {QStringLiteral(" -oldtext "), QStringLiteral(" -newtext ")}, osNoLeadingBlank);
        MacroEditorOld->SetText(s.Value(0));
        MacroEditorNew->SetText(s.Value(1));
        MacroEditor->SetText(s.Main);
    }
    // Applies the line mode for the loaded state and also reports a parameter change, by which
    // time every field holds its new value.
    RegExCheckClick();
}

// In the RegEx form both expressions are escaped, but only the search expression goes through
// StripControlChars. In the plain form source "abc", search "b" and replacement "x" give "abc
// -oldtext b -newtext x".
QString TMacroDlgTextReplace::GetParameters()
{
    if (RegExCheck->isChecked())
        return QStringLiteral("-text ") + Source() + QStringLiteral(" -expr ") +
               EscapeStrayBraces(StripControlChars(MacroEditorOld->Text())) + QStringLiteral(" -repexpr ") +
               EscapeStrayBraces(MacroEditorNew->Text());
    return Source() + QStringLiteral(" -oldtext ") + MacroEditorOld->Text() + QStringLiteral(" -newtext ") +
           MacroEditorNew->Text();
}

int TMacroDlgTextReplace::GetCurMacroIndex(int)
{
    return RegExCheck->isChecked() ? 71 : 34;
}

TFormBorderStyle TMacroDlgTextReplace::GetMacroFormBorderStyle()
{
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog : TMacroBaseFrame::GetMacroFormBorderStyle();
}

// ---- explode ------------------------------------------------------------------------

TExplodeForm::TExplodeForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("ExplodeForm"));
    auto *g = new QGridLayout(this);
    g->addWidget(MakeLabel("TntLabel4", 1546, QStringLiteral("Text:")), 0, 0, 1, 3);
    MacroEditor = Editor(this, "MacroEditor", false);
    g->addWidget(MacroEditor, 1, 0, 1, 3);
    g->setRowStretch(1, 1);
    DelimEdit = new QLineEdit(this);
    DelimEdit->setObjectName(QStringLiteral("DelimEdit"));
    ParentEdit = new QLineEdit(this);
    ParentEdit->setObjectName(QStringLiteral("ParentEdit"));
    BrowseParentBtn = new QToolButton(this);
    BrowseParentBtn->setObjectName(QStringLiteral("BrowseParentBtn"));
    BrowseParentBtn->setText(QStringLiteral("…"));
    SetButtonGlyph(BrowseParentBtn, QStringLiteral("BUTTON_ICON_%s2"));
    g->addWidget(MakeLabel("TntLabel3", 1547, QStringLiteral("Delimiters:")), 2, 0);
    g->addWidget(DelimEdit, 2, 1, 1, 2);
    g->addWidget(MakeLabel("TntLabel1", 1434, QStringLiteral("Parent folder:")), 3, 0);
    g->addWidget(ParentEdit, 3, 1);
    g->addWidget(BrowseParentBtn, 3, 2);
    for (QLineEdit *e : {DelimEdit, ParentEdit}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives a position relative to the field while the popup wants a screen
        // position, so it is mapped here. The lambda copies e, as the loop variable changes with
        // each pass.
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint &At) { DelimEditContextPopup(e, e->mapToGlobal(At)); });
        // textEdited fires for typing but not for setText, so loading the fields stays silent.
        // Code that changes a field on the user's behalf must call DoParamsChange itself, as the
        // popup and browse handlers do.
        connect(e, &QLineEdit::textEdited, this, [this] { DoParamsChange(); });
    }
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowseParentBtn, &QToolButton::clicked, this, &TExplodeForm::BrowseParentBtnClick);
    resize(S(332), S(209));
}

void TExplodeForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // osTrimValues is left out here, unlike in substr, so that the blanks of a delimiter reach the
    // check below.
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral("-delim"), QStringLiteral("-folder")},
                                           osNoLeadingBlank | osCutOneBefore);
    // A delimiter of blanks only is kept: trimmed, it would be lost and the
    // macro would no longer split.
    const QString delim = s.Value(0);
    DelimEdit->setText(delim.trimmed().isEmpty() ? delim : delim.trimmed());
    ParentEdit->setText(s.Value(1).trimmed());
    MacroEditor->SetText(s.Main);
}

// An empty field leaves its option out altogether. The delimiter is tested untrimmed, so one made
// of blanks only is still written.
QString TExplodeForm::GetParameters()
{
    QString out = MacroEditor->Text();
    if (!DelimEdit->text().isEmpty())
        AppendOption(out, QStringLiteral("delim"), DelimEdit->text());
    if (!ParentEdit->text().isEmpty())
        AppendOption(out, QStringLiteral("folder"), ParentEdit->text());
    return out;
}

void TExplodeForm::DelimEditContextPopup(QLineEdit *Sender, const QPoint &ScreenPos)
{
    if (EditContextMacroPopup(Sender, ScreenPos))
        DoParamsChange();
}

// Lets the user pick the folder and puts its autotext into ParentEdit. Each early return, such as
// a cancelled choice, leaves the field and the parameters untouched.
void TExplodeForm::BrowseParentBtnClick()
{
    TCustomQozData *root = FindFolderByAutotext(QString());
    if (!root)
        return;
    const QString current = ParentEdit->text().trimmed();
    // The folder already named in the field is preselected; with a blank field nothing is.
    TCustomQozData *preselected = current.isEmpty() ? nullptr : FindFolderByAutotext(current);
    auto *folder = dynamic_cast<TQozData *>(SelectData(MacroText(2796, QStringLiteral("Select the parent folder")),
                                                       root, preselected, atFolders, true, true, false));
    // Null covers both no choice and a chosen item that is not a TQozData, as the dynamic_cast
    // gives null for either.
    if (!folder)
        return;
    QString autotext = folder->FirstAutotext();
    if (autotext.isEmpty()) {
        // Kept as the folder's autotext trigger of the current level: the
        // one-field autotext is no longer written to phrase files, so the
        // folder would lose the name the macro uses at the next start.
        autotext = GenUniqueAutotext(folder);
        folder->AddDefaultAutotextTriggerWithText(autotext);
        folder->SaveMainSQL();
    }
    ParentEdit->setText(autotext);
    DoParamsChange();
}

} // namespace bvx
