/*
 * Shows the parameters of five macros as dialog controls and turns the controls back into
 * parameter text. SetParameters() loads the text and GetParameters() builds it anew from the
 * controls, while edits made in them run DoParamsChange(). The output, document generator and file
 * dialog frames do both through a static option table and keep the text in front of the first
 * option in fMain. The loop frame splits its text itself, and the clipboard frame calls the
 * scanner directly. Loading ends with an explicit refresh of dependent controls where there are
 * any, because Qt's change signals stay silent when a value is set to what it already was.
 */
#include "macrodialogs/output_loop_frames.h"

#include "foundation/system_shell.h"
#include "dialogs/data_select.h"
#include "macrodialogs/frame_parts.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// The loop frame writes this in place of its own text while OuterEmbedMode() is on and its text
// editor is hidden.
const QString kValuePlaceholder = QStringLiteral("%[%value%]%");

QLineEdit *LineEdit(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    InstallEditMacroMenu(e);
    return e;
}

QToolButton *BrowseButton(QWidget *Parent, const char *Name)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(QStringLiteral("…"));
    SetButtonGlyph(b, QStringLiteral("BUTTON_ICON_%s2"));
    return b;
}

// The folder of the word processor's normal template, else the desktop's
// templates folder.
QString TemplatesFolder()
{
    const QString normal = GetNormalTemplatePath();
    if (!normal.isEmpty())
        return QFileInfo(normal).absolutePath();
    // Qt returns an empty string when it can't determine the location; the folder named Templates
    // in the home directory is used then.
    const QString xdg = QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation);
    return xdg.isEmpty() ? QDir::home().filePath(QStringLiteral("Templates")) : xdg;
}

// Default suffix for both output file dialogs, so a name typed without an extension gets one that
// suits the installed word processor.
QString DocumentExtension()
{
    return WordVersionAtLeast(1) ? QStringLiteral("docx") : QStringLiteral("txt");
}

// Turns "Documents|*.docx;*.txt|All files|*" into "Documents (*.docx *.txt);;All files (*)", the
// form QFileDialog expects: blanks between patterns and ";;" between filters.
QString Filter(int Id, const QString &Default)
{
    // Language filters are "Name|Patterns" pairs; the dialog wants "Name (Patterns)".
    const QStringList parts = MacroText(Id, Default).split(u'|');
    QStringList out;
    // Takes two parts per step; a last name without patterns has no partner and is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}
} // namespace

// ---- output -------------------------------------------------------------------------

namespace
{
// Built once, on the first call, and shared by each frame of this type. The rows therefore hold no
// frame but get it as an argument.
const TFrameOptionTable<TMacroDlgOutput> &OutputTable()
{
    using F = TMacroDlgOutput;
    // The last argument lists the rows to write by index: target, filetemplate, content, open. Row
    // 2, the older content name, is missing there and has no writer, so text loaded from "-source
    // abc" is written back as "-content abc". If a text holds both names, the -source row is read
    // after -content and sets the editor last.
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -target"), [](F &f, const QString &v) { f.TargetEdit->setText(v); },
          [](F &f, QString &t) {
              // The target is written even when empty, unlike the template and the content, which
              // leave their option out.
              AppendOption(t, QStringLiteral("target"), f.TargetEdit->text());
          }},
         {QStringLiteral(" -content"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("content"), f.MacroEditor->Text());
          }},
         // The older name of the content.
         {QStringLiteral(" -source"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          nullptr},
         {QStringLiteral(" -filetemplate"),
          [](F &f, const QString &v) { f.TemplateEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("filetemplate"), f.TemplateEdit->text());
          }},
         {QStringLiteral(" -open"),
          [](F &f, const QString &v) {
              // The mere presence of the option checks the box; its value, which may be empty, is
              // the program.
              f.AppCheck->setChecked(true);
              f.AppEdit->setText(v);
          },
          [](F &f, QString &t) {
              if (!f.AppCheck->isChecked())
                  return;
              // The flag and the program are written apart so that a checked box with an empty
              // program gives a plain "-open", without a trailing blank.
              AppendFlag(t, QStringLiteral("open"));
              if (!f.AppEdit->text().isEmpty())
                  t += u' ' + f.AppEdit->text();
          }}},
        0, {0, 3, 1, 4});
    return table;
}
} // namespace

TMacroDlgOutput::TMacroDlgOutput(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgOutput"));
    setMinimumSize(S(290), S(240));
    auto *g = new QGridLayout(this);
    TargetEdit = LineEdit(this, "TargetEdit");
    TemplateEdit = LineEdit(this, "TemplateEdit");
    AppEdit = LineEdit(this, "AppEdit");
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    BrowseTemplateBtn = BrowseButton(this, "BrowseTemplateBtn");
    BrowseAppBtn = BrowseButton(this, "BrowseAppBtn");
    AppCheck = new QCheckBox(MacroText(1303, QStringLiteral("Open")), this);
    AppCheck->setObjectName(QStringLiteral("AppCheck"));
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    g->addWidget(MakeLabel("TargetLbl", 1247, QStringLiteral("Target:")), 0, 0, 1, 2);
    g->addWidget(TargetEdit, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(MakeLabel("TemplateLbl", 797, QStringLiteral("Word processor template:")), 2, 0, 1,
                 2);
    g->addWidget(TemplateEdit, 3, 0);
    g->addWidget(BrowseTemplateBtn, 3, 1);
    g->addWidget(MakeLabel("SourceLbl", 1248, QStringLiteral("Source:")), 4, 0, 1, 2);
    g->addWidget(MacroEditor, 5, 0, 1, 2);
    auto *app = new QHBoxLayout;
    app->addWidget(AppCheck);
    app->addWidget(AppEdit, 1);
    app->addWidget(BrowseAppBtn);
    g->addLayout(app, 6, 0, 1, 2);
    // The source editor takes all the extra height when the frame grows.
    g->setRowStretch(5, 1);
    // The check for the OK button looks at TargetEdit alone; a change of the template just runs it
    // again.
    for (QLineEdit *e : {TargetEdit, TemplateEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            TargetEditChange();
            DoParamsChange();
        });
    connect(AppEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(AppCheck, &QCheckBox::toggled, this, [this] {
        AppCheckClick();
        DoParamsChange();
    });
    // The macro editor reports through a callback member, not a Qt signal, so it is assigned here
    // instead of connected.
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowsePathBtn, &QToolButton::clicked, this, [this] { BrowsePathBtnClick(); });
    connect(BrowseTemplateBtn, &QToolButton::clicked, this, [this] { BrowseTemplateBtnClick(); });
    connect(BrowseAppBtn, &QToolButton::clicked, this, [this] { BrowseAppBtnClick(); });
    resize(S(352), S(338));
}

void TMacroDlgOutput::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Rows run only for options found in the text. What stands in front of the first option comes
    // back as the result and is kept for GetParameters().
    fMain = OutputTable().Read(*this, Value);
    // Setting an unchanged text or check state emits no signal. Without these two calls, loading
    // an empty target into an empty field would leave the OK button as it was, and an unchecked
    // box would leave its program field enabled.
    TargetEditChange();
    AppCheckClick();
}

QString TMacroDlgOutput::GetParameters()
{
    // Puts fMain in front of the options with one blank between them; an empty fMain adds nothing.
    return OutputTable().Write(*this, fMain);
}

void TMacroDlgOutput::TargetEditChange()
{
    // OK is enabled from eight characters on: "out.txt" has seven and leaves it disabled,
    // "out.docx" has eight and enables it. The callback is optional, so it is tested before the
    // call.
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, TargetEdit->text().size() > 7);
}

// The program belongs to the check box, so its field and button follow it. The text stays in the
// field while disabled and is back in use when the box is checked again.
void TMacroDlgOutput::AppCheckClick()
{
    AppEdit->setEnabled(AppCheck->isChecked());
    BrowseAppBtn->setEnabled(AppCheck->isChecked());
}

void TMacroDlgOutput::BrowsePathBtnClick()
{
    QFileDialog dlg(this, MacroText(798, QStringLiteral("Output file")));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(Filter(2080, QStringLiteral("Documents|*.docx;*.odt;*.txt|All files|*")));
    // Qt appends this to a name typed without an extension: "report" becomes "report.docx" where
    // the extension is docx.
    dlg.setDefaultSuffix(DocumentExtension());
    const QFileInfo current(TargetEdit->text());
    // Reopens the dialog on the file already entered. A relative path such as "letters/a.docx" is
    // resolved against the working directory for the folder part, and "a.docx" is preselected.
    if (!TargetEdit->text().isEmpty()) {
        dlg.setDirectory(current.absolutePath());
        dlg.selectFile(current.fileName());
    }
    // A cancelled dialog leaves the field as it was. A new path goes through textChanged, which
    // updates the OK button and reports the change.
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        TargetEdit->setText(dlg.selectedFiles().first());
}

void TMacroDlgOutput::BrowseTemplateBtnClick()
{
    QFileDialog dlg(this, MacroText(797, QStringLiteral("Word processor template")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(Filter(2081, QStringLiteral("Templates|*.dotm;*.dotx;*.ott|All files|*")));
    dlg.setDefaultSuffix(QStringLiteral("dotm"));
    dlg.setDirectory(TemplatesFolder());
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        TemplateEdit->setText(dlg.selectedFiles().first());
}

void TMacroDlgOutput::BrowseAppBtnClick()
{
    QFileDialog dlg(this, MacroText(2884, QStringLiteral("Program")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(Filter(2075, QStringLiteral("Programs|*")));
    dlg.setDirectory(QStringLiteral("/usr/bin"));
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        AppEdit->setText(dlg.selectedFiles().first());
}

// ---- document generator -------------------------------------------------------------

namespace
{
// Entries ending in a blank take their value right behind them. The order
// decides at each position: "-filetemplate" before "-file"; the folder
// entries end in a blank, so "-phrasesfolder " never takes "-phrasesfolderid".
// An option starts after a blank, so a file named "my-file.docx" keeps its name.
const TFrameOptionTable<TMacroDlgDocgen> &DocgenTable()
{
    using F = TMacroDlgDocgen;
    // The helpers below make the row functions for the three choices. What they return is stored
    // in the static table and outlives this call, so the captures are by value.
    auto autotext = [](F::TChoice C) {
        return [C](F &f, const QString &v) { f.SetChoiceAutotext(C, v); };
    };
    // An id option names its target by data path. If the lookup gives null, SetChoiceNode() shows
    // the row as not chosen.
    auto node = [](F::TChoice C, bool Phrase) {
        return [C, Phrase](F &f, const QString &v) {
            f.SetChoiceNode(C, Phrase ? static_cast<TCustomQozData *>(FindPhraseByPath(v))
                                      : static_cast<TCustomQozData *>(FindFolderByPath(v)));
        };
    };
    // Name is kept as a bare pointer, which holds because the callers pass string literals.
    // WriteChoice() picks between the plain option name and the one ending in "id".
    auto choice = [](F::TChoice C, const char *Name) {
        return [C, Name](F &f, QString &t) { f.WriteChoice(C, QLatin1String(Name), t); };
    };
    // Written with its leading blank, also at the start of the text.
    auto tail = [](QString &t, const char *Flag, const QString &Value) {
        t += QLatin1String(Flag);
        // An empty value leaves the bare flag, which reads back as a checked box with an empty
        // field.
        if (!Value.isEmpty())
            t += u' ' + Value;
    };
    // Writing follows the index list at the end: the three choices, head, file, filetemplate,
    // open. The id rows have no writer since rows 0 to 2 write both forms. They are read after the
    // plain ones, so if a text names a folder both ways, the id decides. The -sequential row does
    // nothing with its value but must be present: it ends the value before it, so "-head T
    // -sequential" gives the header "T" and not "T -sequential".
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -phrasesfolder "), autotext(F::dcStartFolder),
          choice(F::dcStartFolder, "phrasesfolder")},
         {QStringLiteral(" -templatesfolder "), autotext(F::dcTemplatesFolder),
          choice(F::dcTemplatesFolder, "templatesfolder")},
         {QStringLiteral(" -defaulttemplate "), autotext(F::dcDefaultTemplate),
          choice(F::dcDefaultTemplate, "defaulttemplate")},
         {QStringLiteral(" -head "), [](F &f, const QString &v) { f.DescEdit->setText(v); },
          [](F &f, QString &t) { AppendNonEmpty(t, QStringLiteral("head"), f.DescEdit->text()); }},
         // Known to the macro but not kept by the frame.
         {QStringLiteral(" -sequential"), nullptr, nullptr},
         {QStringLiteral(" -filetemplate"),
          [](F &f, const QString &v) {
              // Only the template box is checked here; whether output to a file is on depends on a
              // -file option of its own.
              f.DocTplCheck->setChecked(true);
              f.DocTplEdit->SetText(v);
          },
          [tail](F &f, QString &t) {
              // The template is written only together with file output, the same condition under
              // which FileCheckClick() enables its editor.
              if (f.FileCheck->isChecked() && f.DocTplCheck->isChecked())
                  tail(t, " -filetemplate", f.DocTplEdit->Text());
          }},
         {QStringLiteral(" -file"),
          [](F &f, const QString &v) {
              f.FileCheck->setChecked(true);
              f.FileEdit->SetText(v);
          },
          [tail](F &f, QString &t) {
              if (f.FileCheck->isChecked())
                  tail(t, " -file", f.FileEdit->Text());
          }},
         {QStringLiteral(" -open"),
          [](F &f, const QString &v) {
              // The constructor hides these two controls, yet they still carry the option: a
              // loaded -open is written back as long as file output is checked.
              f.AppCheck->setChecked(true);
              f.AppEdit->setText(v);
          },
          [tail](F &f, QString &t) {
              if (f.FileCheck->isChecked() && f.AppCheck->isChecked())
                  tail(t, " -open", f.AppEdit->text());
          }},
         {QStringLiteral(" -phrasesfolderid "), node(F::dcStartFolder, false), nullptr},
         {QStringLiteral(" -templatesfolderid "), node(F::dcTemplatesFolder, false), nullptr},
         {QStringLiteral(" -defaulttemplateid "), node(F::dcDefaultTemplate, true), nullptr}},
        0, {0, 1, 2, 3, 6, 5, 7});
    return table;
}
} // namespace

TMacroDlgDocgen::TMacroDlgDocgen(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgDocgen"));
    auto *g = new QGridLayout(this);
    StartFldrEdit = LineEdit(this, "StartFldrEdit");
    TplEdit = LineEdit(this, "TplEdit");
    DefTplEdit = LineEdit(this, "DefTplEdit");
    DescEdit = LineEdit(this, "DescEdit");
    AppEdit = LineEdit(this, "AppEdit");
    // The six browse buttons share one glyph, the three clear buttons another:
    // each is loaded once.
    BrowseStartBtn = BrowseButton(this, "BrowseStartBtn");
    // Takes the icon from BrowseStartBtn, so that button has to exist before the first call.
    auto browse = [this](const char *Name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(QStringLiteral("…"));
        b->setIcon(BrowseStartBtn->icon());
        return b;
    };
    BrowseTplDirBtn = browse("BrowseTplDirBtn");
    BrowseTplBtn = browse("BrowseTplBtn");
    BrowseFileBtn = browse("BrowseFileBtn");
    BrowseDocTplBtn = browse("BrowseDocTplBtn");
    BrowseAppBtn = browse("BrowseAppBtn");
    QIcon clearGlyph;
    // The first call loads the glyph and the later ones reuse it. The reference to the local icon
    // is fine because the lambda is used only inside this constructor.
    auto clear = [this, &clearGlyph](const char *Name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(QStringLiteral("×"));
        if (clearGlyph.isNull()) {
            SetButtonGlyph(b, QStringLiteral("BUTTON_ICON_%s19"));
            clearGlyph = b->icon();
        } else {
            b->setIcon(clearGlyph);
        }
        return b;
    };
    ClearStartFldrBtn = clear("ClearStartFldrBtn");
    ClearTplBtn = clear("ClearTplBtn");
    ClearDefTplBtn = clear("ClearDefTplBtn");
    // QLabel has no click signal, so the frame watches these labels through eventFilter(). Plain
    // text format shows a description containing markup characters as it is written.
    auto idLabel = [this](const char *Name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(Name));
        l->setCursor(Qt::PointingHandCursor);
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
        return l;
    };
    StartFldrIdLbl = idLabel("StartFldrIdLbl");
    TplIdLbl = idLabel("TplIdLbl");
    DefTplIdLbl = idLabel("DefTplIdLbl");
    FileCheck = new QCheckBox(MacroText(1301, QStringLiteral("Output to a file")), this);
    FileCheck->setObjectName(QStringLiteral("FileCheck"));
    DocTplCheck = new QCheckBox(MacroText(1302, QStringLiteral("Use template")), this);
    DocTplCheck->setObjectName(QStringLiteral("DocTplCheck"));
    AppCheck = new QCheckBox(MacroText(1303, QStringLiteral("Open")), this);
    AppCheck->setObjectName(QStringLiteral("AppCheck"));
    FileEdit = frameparts::Editor(this, "FileEdit", true);
    DocTplEdit = frameparts::Editor(this, "DocTplEdit", true);
    // The rows must be filled before the loop below and before the first SetChoiceNode(), as both
    // work through the pointers stored here.
    fRows[dcStartFolder] = {StartFldrEdit, BrowseStartBtn, ClearStartFldrBtn, StartFldrIdLbl};
    fRows[dcTemplatesFolder] = {TplEdit, BrowseTplDirBtn, ClearTplBtn, TplIdLbl};
    fRows[dcDefaultTemplate] = {DefTplEdit, BrowseTplBtn, ClearDefTplBtn, DefTplIdLbl};

    const struct {
        const char *Name;
        int Id;
        const char *Default;
    } captions[3] = {{"StartFldrLbl", 5300, "Start from folder:"},
                     {"TplLbl", 5301, "Save templates in folder:"},
                     {"DefTplLbl", 1209, "Default template:"}};
    // The index is grid row, caption and choice at once: the handlers turn it back into a TChoice.
    // The order of captions must therefore match the order of the enum values.
    for (int i = 0; i < 3; ++i) {
        const TRow &r = fRows[i];
        g->addWidget(MakeLabel(captions[i].Name, captions[i].Id, QLatin1String(captions[i].Default)),
                     i, 0);
        // The edit and the node label share the place; so do the browse and clear buttons.
        g->addWidget(r.Edit, i, 1);
        g->addWidget(r.IdLbl, i, 1);
        g->addWidget(r.Browse, i, 2);
        g->addWidget(r.Clear, i, 2);
        connect(r.Edit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
        // SetChoiceNode() does not report a change itself, which lets loading use it quietly. A
        // click by the user has to report it here.
        connect(r.Clear, &QToolButton::clicked, this, [this, i] {
            SetChoiceNode(TChoice(i), nullptr);
            DoParamsChange();
        });
        connect(r.Browse, &QToolButton::clicked, this, [this, i] { PickChoice(TChoice(i)); });
    }
    g->addWidget(MakeLabel("HeadLbl", 1221, QStringLiteral("Header:")), 3, 0);
    g->addWidget(DescEdit, 3, 1, 1, 2);
    g->addWidget(FileCheck, 4, 0);
    g->addWidget(FileEdit, 4, 1);
    g->addWidget(BrowseFileBtn, 4, 2);
    g->addWidget(DocTplCheck, 5, 0);
    g->addWidget(DocTplEdit, 5, 1);
    g->addWidget(BrowseDocTplBtn, 5, 2);
    g->addWidget(AppCheck, 6, 0);
    g->addWidget(AppEdit, 6, 1);
    g->addWidget(BrowseAppBtn, 6, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(7, 1);
    // The document is opened by the desktop: no program of its own is offered.
    for (QWidget *w : {static_cast<QWidget *>(AppCheck), static_cast<QWidget *>(AppEdit),
                       static_cast<QWidget *>(BrowseAppBtn)})
        w->hide();
    // Each box affects what the others enable, so any toggle refreshes the whole group before the
    // change is reported.
    for (QCheckBox *c : {FileCheck, DocTplCheck, AppCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            FileCheckClick();
            DoParamsChange();
        });
    connect(DescEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(AppEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    FileEdit->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    DocTplEdit->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowseFileBtn, &QToolButton::clicked, this, [this] { BrowseFileBtnClick(); });
    connect(BrowseDocTplBtn, &QToolButton::clicked, this, [this] { BrowseDocTplBtnClick(); });
    connect(BrowseAppBtn, &QToolButton::clicked, this, [this] { BrowseAppBtnClick(); });
    // Starts each row as "nothing chosen". This also hides the edit and the browse button, which
    // otherwise would lie over the label in the same grid cells.
    for (int i = 0; i < 3; ++i)
        SetChoiceNode(TChoice(i), nullptr);
    // No box has been toggled yet, so the initial enabled states must be set by hand.
    FileCheckClick();
    resize(S(465), S(310));
}

// Puts a row into node mode: the label shows the chosen phrase or folder and the clear button
// appears. With a null node the label shows a prompt instead, and clicking it opens the selection.
// Text left in the hidden edit does no harm, since ChoiceNode() and WriteChoice() look at the
// Autotext flag first.
void TMacroDlgDocgen::SetChoiceNode(TChoice Choice, TCustomQozData *Node)
{
    TRow &r = fRows[Choice];
    r.Node = Node;
    r.Autotext = false;
    r.Edit->hide();
    r.Browse->hide();
    r.IdLbl->show();
    r.Clear->setVisible(Node != nullptr);
    const QString none = Choice == dcDefaultTemplate
                             ? MacroText(3686, QStringLiteral("(no phrase)"))
                             : MacroText(3687, QStringLiteral("Choose the parent folder"));
    r.IdLbl->setText(Node ? Node->Description() : none);
    r.IdLbl->setToolTip(Node ? Node->GetDataPath(QStringLiteral(" » "), true) : QString());
}

// Puts a row into autotext mode, in which the edit holds the name and the node is looked up only
// when needed. A node stored earlier stays in the row but is ignored while the flag is set.
void TMacroDlgDocgen::SetChoiceAutotext(TChoice Choice, const QString &Autotext)
{
    TRow &r = fRows[Choice];
    // Set before the text, because setText() can emit textChanged and so run DoParamsChange().
    // Parameters read from there must already see the row as autotext and not as the old node.
    r.Autotext = true;
    r.Edit->setText(Autotext);
    r.Edit->show();
    r.Browse->show();
    r.IdLbl->hide();
    r.Clear->hide();
}

// Gives the node behind a row in either mode; PickChoice() passes it to the selection dialog as
// the present choice. Null means that nothing is chosen or the autotext finds nothing.
TCustomQozData *TMacroDlgDocgen::ChoiceNode(TChoice Choice) const
{
    const TRow &r = fRows[Choice];
    if (!r.Autotext)
        return r.Node;
    const QString autotext = r.Edit->text();
    // An empty name counts as no choice and is not looked up. PickChoice() uses the lookup with an
    // empty name for another purpose, to get the folder its dialog starts from.
    if (autotext.isEmpty())
        return nullptr;
    if (Choice == dcDefaultTemplate)
        return FindPhraseByAutotext(autotext);
    return FindFolderByAutotext(autotext);
}

// Writes a row in the form it is in. With the name "phrasesfolder", the autotext "abc" gives
// "-phrasesfolder abc", while a chosen node gives "-phrasesfolderid" followed by its data path. An
// empty edit or a null node writes nothing, so the option disappears from the text.
void TMacroDlgDocgen::WriteChoice(TChoice Choice, const QString &Name, QString &Text) const
{
    const TRow &r = fRows[Choice];
    if (r.Autotext && !r.Edit->text().isEmpty())
        AppendOption(Text, Name, r.Edit->text());
    else if (!r.Autotext && r.Node)
        AppendOption(Text, Name + QStringLiteral("id"), r.Node->GetUniqueDataPath());
}

bool TMacroDlgDocgen::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click on a node label opens the selection for its row, except in a read-only frame. The
    // event is not consumed: it goes on to the base class in either case.
    if (Event->type() == QEvent::MouseButtonRelease && !IsReadOnly())
        for (int i = 0; i < 3; ++i)
            if (Watched == fRows[i].IdLbl) {
                PickChoice(TChoice(i));
                break;
            }
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

// Lets the user select a node for one row: a phrase for the default template, a folder for the
// other two.
void TMacroDlgDocgen::PickChoice(TChoice Choice)
{
    TCustomQozData *chosen = nullptr;
    if (Choice == dcDefaultTemplate) {
        // Templates are looked for in the templates folder, when one is named.
        TCustomQozData *root = FindFolderByAutotext(TplEdit->text());
        // If the templates autotext finds no folder, the search starts from the folder found for
        // an empty name. Without that one either, no dialog opens.
        if (!root)
            root = FindFolderByAutotext(QString());
        if (!root)
            return;
        chosen = SelectData(MacroText(2798, QStringLiteral("Select a phrase")), root,
                            ChoiceNode(Choice), atPhrases, true, false, false);
    } else {
        TCustomQozData *root = FindFolderByAutotext(QString());
        if (!root)
            return;
        const bool templates = Choice == dcTemplatesFolder;
        chosen = SelectData(templates ? MacroText(2797, QStringLiteral("Select a folder"))
                                      : MacroText(2796, QStringLiteral("Select the parent folder")),
                            root, ChoiceNode(Choice), atFolders, true, templates, false);
    }
    // No selection leaves the row untouched, including an autotext it may hold.
    if (!chosen)
        return;
    // The row is in node mode from here on, even if it held an autotext before, so its option is
    // now written in the "id" form.
    SetChoiceNode(Choice, chosen);
    DoParamsChange();
}

void TMacroDlgDocgen::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Options missing from the text do not touch their controls, so the boxes and the choices are
    // cleared first. Otherwise a file output checked by earlier parameters would stay on and be
    // written into the new text.
    FileCheck->setChecked(false);
    DocTplCheck->setChecked(false);
    AppCheck->setChecked(false);
    for (int i = 0; i < 3; ++i)
        SetChoiceNode(TChoice(i), nullptr);
    fMain = DocgenTable().Read(*this, Value);
    // Needed even after the toggles above, since a box that was already unchecked emits nothing.
    FileCheckClick();
}

QString TMacroDlgDocgen::GetParameters()
{
    // fMain is joined here and not by the table, because the options may already start with a
    // blank. If only file output is set they read " -file a.docx" and are appended as they are; if
    // a header comes first they read "-head T -file a.docx" and need a blank in between.
    const QString options = DocgenTable().Write(*this);
    if (fMain.isEmpty())
        return options;
    if (options.isEmpty() || options.startsWith(u' '))
        return fMain + options;
    return fMain + u' ' + options;
}

// Template and program depend on file output, and each of them also on its own box. Boxes are only
// disabled here and never unchecked, so turning file output off and on again brings back the
// earlier selection.
void TMacroDlgDocgen::FileCheckClick()
{
    const bool file = FileCheck->isChecked();
    FileEdit->setEnabled(file);
    BrowseFileBtn->setEnabled(file);
    DocTplCheck->setEnabled(file);
    AppCheck->setEnabled(file);
    DocTplEdit->setEnabled(file && DocTplCheck->isChecked());
    BrowseDocTplBtn->setEnabled(file && DocTplCheck->isChecked());
    AppEdit->setEnabled(file && AppCheck->isChecked());
    BrowseAppBtn->setEnabled(file && AppCheck->isChecked());
}

void TMacroDlgDocgen::BrowseFileBtnClick()
{
    QFileDialog dlg(this, MacroText(798, QStringLiteral("Output file")));
    // Allows a name that does not exist yet, as the file is to be created.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(Filter(2080, QStringLiteral("Documents|*.docx;*.odt;*.txt|All files|*")));
    dlg.setDefaultSuffix(DocumentExtension());
    dlg.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (RunModal(dlg) != mrOk || dlg.selectedFiles().isEmpty())
        return;
    // A picked file counts only with the box checked, because the -file option is written on that
    // condition.
    FileCheck->setChecked(true);
    FileEdit->SetText(dlg.selectedFiles().first());
}

void TMacroDlgDocgen::BrowseDocTplBtnClick()
{
    QFileDialog dlg(this, MacroText(797, QStringLiteral("Word processor template")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(Filter(2081, QStringLiteral("Templates|*.dotm;*.dotx;*.ott|All files|*")));
    dlg.setDefaultSuffix(QStringLiteral("dotm"));
    dlg.setDirectory(TemplatesFolder());
    if (RunModal(dlg) != mrOk || dlg.selectedFiles().isEmpty())
        return;
    // Both boxes are needed: the -filetemplate option is written only when file output and the
    // template are on.
    FileCheck->setChecked(true);
    DocTplCheck->setChecked(true);
    DocTplEdit->SetText(dlg.selectedFiles().first());
}

void TMacroDlgDocgen::BrowseAppBtnClick()
{
    QFileDialog dlg(this, MacroText(2884, QStringLiteral("Program")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(Filter(2075, QStringLiteral("Programs|*")));
    dlg.setDirectory(QStringLiteral("/usr/bin"));
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        AppEdit->setText(dlg.selectedFiles().first());
}

// ---- file dialog --------------------------------------------------------------------------

namespace
{
// Values are trimmed in this table, so blanks around a title or a path are lost on loading. Row 2,
// the filter, has neither reader nor writer but still ends the value before it: "-title Open
// -filter *.txt" gives the title "Open". The options are written in the order title, defext,
// deffilename, initdir.
const TFrameOptionTable<TMacroDlgOpenDlg> &OpenDlgTable()
{
    using F = TMacroDlgOpenDlg;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral(" -title"), [](F &f, const QString &v) { f.TitleEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("title"), f.TitleEdit->text());
          }},
         {QStringLiteral(" -defext"), [](F &f, const QString &v) { f.ExtEdit->setText(v); },
          [](F &f, QString &t) {
              // The extension is cleaned only on writing. The field keeps what was typed, so the
              // cursor does not jump while the user enters "*.txt".
              if (!f.ExtEdit->text().isEmpty())
                  AppendOption(t, QStringLiteral("defext"), F::CleanExtension(f.ExtEdit->text()));
          }},
         // The frame has no filter field: a filter is read and dropped.
         {QStringLiteral(" -filter"), nullptr, nullptr},
         {QStringLiteral(" -initdir"), [](F &f, const QString &v) { f.DirEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("initdir"), f.DirEdit->text());
          }},
         {QStringLiteral(" -deffilename"), [](F &f, const QString &v) { f.FileEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("deffilename"), f.FileEdit->text());
          }}},
        osTrimValues, {0, 1, 4, 3});
    return table;
}
} // namespace

TMacroDlgOpenDlg::TMacroDlgOpenDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgOpenDlg"));
    auto *g = new QGridLayout(this);
    TitleEdit = LineEdit(this, "TitleEdit");
    ExtEdit = LineEdit(this, "ExtEdit");
    DirEdit = LineEdit(this, "DirEdit");
    FileEdit = LineEdit(this, "FileEdit");
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    g->addWidget(MakeLabel("Label1", 1892, QStringLiteral("Title:")), 0, 0);
    g->addWidget(TitleEdit, 0, 1, 1, 2);
    g->addWidget(MakeLabel("Label2", 1893, QStringLiteral("Default extension:")), 1, 0);
    g->addWidget(ExtEdit, 1, 1, 1, 2);
    g->addWidget(MakeLabel("Label4", 1896, QStringLiteral("Default filename:")), 2, 0);
    g->addWidget(FileEdit, 2, 1, 1, 2);
    g->addWidget(MakeLabel("Label3", 1895, QStringLiteral("Initial directory:")), 3, 0);
    g->addWidget(DirEdit, 3, 1);
    g->addWidget(BrowsePathBtn, 3, 2);
    g->setRowStretch(4, 1);
    for (QLineEdit *e : {TitleEdit, ExtEdit, DirEdit, FileEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, [this] { BrowsePathBtnClick(); });
    resize(S(320), S(181));
}

// Reduces a pattern to the bare extension: "*.txt" and ".txt" both become "txt". Dots and
// asterisks are removed wherever they stand. The work is done on a copy because remove() changes
// the string in place.
QString TMacroDlgOpenDlg::CleanExtension(const QString &Ext)
{
    return QString(Ext).remove(u'.').remove(u'*').trimmed();
}

void TMacroDlgOpenDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // The controls need no refresh afterwards, as no field of this frame depends on another.
    fMain = OpenDlgTable().Read(*this, Value);
}

QString TMacroDlgOpenDlg::GetParameters()
{
    return OpenDlgTable().Write(*this, fMain);
}

void TMacroDlgOpenDlg::BrowsePathBtnClick()
{
    QFileDialog dlg(this);
    // Selects an existing folder, and the next option keeps files out of the list. The dialog
    // opens in the folder already entered, if there is one.
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!DirEdit->text().isEmpty())
        dlg.setDirectory(DirEdit->text());
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        DirEdit->setText(dlg.selectedFiles().first());
}

// ---- loop ------------------------------------------------------------------------------------

TMacroDlgLoop::TMacroDlgLoop(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgLoop"));
    auto *v = new QVBoxLayout(this);
    // The text part has a panel of its own so that SetOuterEmbedMode() can hide it, label
    // included, in one step.
    DefPanel = new QWidget(this);
    DefPanel->setObjectName(QStringLiteral("DefPanel"));
    auto *d = new QVBoxLayout(DefPanel);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(MakeLabel("TextLbl", 1492, QStringLiteral("Text:"), DefPanel));
    MacroEditor = new TMacroEditFrame(DefPanel);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    // Key presses may be repeated too.
    MacroEditor->AllowedMacroTypes = 223;
    d->addWidget(MacroEditor, 1);
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *m = new QHBoxLayout(MainPanel);
    m->setContentsMargins(0, 0, 0, 0);
    m->addWidget(MakeLabel("Label1", 1264, QStringLiteral("Loop count:"), MainPanel));
    CountEdit = new TMacroEditFrame(MainPanel);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    // The count is a macro editor too, so it can hold a macro instead of a number; it is only
    // limited to one line.
    CountEdit->SetSingleLineMode(true);
    CountEdit->setMaximumHeight(S(26));
    m->addWidget(CountEdit, 1);
    v->addWidget(DefPanel, 1);
    v->addWidget(MainPanel);
    for (TMacroEditFrame *e : {MacroEditor, CountEdit})
        e->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(346), S(280));
}

void TMacroDlgLoop::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Splits at the last " -count ", so a loop text that contains the same words keeps them. The
    // search is case-sensitive and needs the blanks on both sides.
    const qsizetype at = Value.lastIndexOf(QLatin1String(" -count "));
    // Without a count the whole value is the text and the count becomes 2. In "ab -count 3" the
    // match is at 2: the text is "ab", and the count starts at 2 + 8 = 10, eight being the length
    // of " -count ".
    MacroEditor->SetText(at < 0 ? Value : Value.left(at));
    CountEdit->SetText(at < 0 ? QStringLiteral("2") : Value.mid(at + 8));
}

QString TMacroDlgLoop::GetParameters()
{
    // The count is always written and always last, which is what SetParameters() relies on. An
    // empty text still gives a leading blank, so " -count 3" is found again on loading.
    return (OuterEmbedMode() ? kValuePlaceholder : MacroEditor->Text()) +
           QStringLiteral(" -count ") + CountEdit->Text();
}

void TMacroDlgLoop::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (!Value)
        return;
    // The frame shrinks by the height the text panel asks for, but not below S(60). If that is 60,
    // a frame 280 high with a panel of 200 becomes 80, and with a panel of 250 it stays at 60
    // instead of 30.
    const int h = DefPanel->sizeHint().height();
    DefPanel->hide();
    resize(width(), qMax(S(60), height() - h));
}

TFormBorderStyle TMacroDlgLoop::GetMacroFormBorderStyle()
{
    // With the text panel hidden only the count line remains, so the window gets a dialog border;
    // otherwise the base class decides.
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog
                            : TMacroBaseFrame::GetMacroFormBorderStyle();
}

// ---- clipboard item ------------------------------------------------------------------------

TMacroDlgInsertClb::TMacroDlgInsertClb(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgInsertClb"));
    auto *g = new QGridLayout(this);
    WinClbCheck =
        new QRadioButton(MacroText(1747, QStringLiteral("Use the system clipboard")), this);
    WinClbCheck->setObjectName(QStringLiteral("WinClbCheck"));
    QozClbCheck =
        new QRadioButton(MacroText(1748, QStringLiteral("Use the clipboard cache")), this);
    QozClbCheck->setObjectName(QStringLiteral("QozClbCheck"));
    ItemLbl =
        MakeLabel("ItemLbl", 1749, QStringLiteral("Item to extract (ordered by most recent):"));
    ItemEdit = new TStdSpinEdit(this);
    ItemEdit->setObjectName(QStringLiteral("ItemEdit"));
    ItemEdit->SetMin(1);
    ItemEdit->SetMax(1024);
    // Used by SetParameters() when the item is no whole number. The starting position is a
    // separate value, 1.
    ItemEdit->SetDefaultValue(1024);
    ItemEdit->SetPosition(1);
    ItemEdit->setFixedHeight(S(23));
    ItemEdit->setMinimumWidth(S(80));
    g->addWidget(WinClbCheck, 0, 0, 1, 2);
    g->addWidget(QozClbCheck, 1, 0, 1, 2);
    g->addWidget(ItemLbl, 2, 0);
    g->addWidget(ItemEdit, 2, 1);
    g->setRowStretch(3, 1);
    // Checked before the signals are connected, so building the frame reports no parameter change.
    WinClbCheck->setChecked(true);
    // Switching from one button to the other toggles both, so this handler runs twice per switch.
    // Both calls lead to the same state.
    for (QRadioButton *r : {WinClbCheck, QozClbCheck})
        connect(r, &QRadioButton::toggled, this, [this] {
            QozClbCheckClick();
            DoParamsChange();
        });
    connect(ItemEdit, &TStdSpinEdit::Changed, this, [this] { DoParamsChange(); });
    resize(S(449), S(100));
}

void TMacroDlgInsertClb::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    // Back to the system clipboard and item 1, which is what a text without -item means.
    WinClbCheck->setChecked(true);
    ItemEdit->SetPosition(1);
    // The value of -exec is not used, but its entry ends the value before it: in "-item 3 -exec"
    // the item is "3". Left inside the value it would fail the number conversion below.
    const TOptionScan s =
        ScanFrameOptions(Value, {QStringLiteral(" -exec"), QStringLiteral(" -item")},
                         osTrimValues);
    if (s.Has(1)) {
        // A value that is no whole number chooses the cache at the field's default.
        bool ok = false;
        const int n = s.Value(1).toInt(&ok);
        // "-item 3" selects 3, while "-item abc" or an empty value selects 1024.
        ItemEdit->SetPosition(ok ? n : ItemEdit->DefaultValue());
        QozClbCheck->setChecked(true);
    }
    // Covers the case in which the selected button did not change and no toggle signal ran.
    QozClbCheckClick();
}

QString TMacroDlgInsertClb::GetParameters()
{
    // The system clipboard is expressed by empty parameters; only the cache needs an option, for
    // example "-item 3".
    return QozClbCheck->isChecked() ? QStringLiteral("-item %1").arg(ItemEdit->Position())
                                    : QString();
}

void TMacroDlgInsertClb::QozClbCheckClick()
{
    // The item number has a meaning only for the cache, so label and field are disabled for the
    // system clipboard. The number stays in the field meanwhile.
    ItemLbl->setEnabled(QozClbCheck->isChecked());
    ItemEdit->setEnabled(QozClbCheck->isChecked());
}

} // namespace bvx
