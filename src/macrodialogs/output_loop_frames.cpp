#include "macrodialogs/output_loop_frames.h"

#include "foundation/system_shell.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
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

// The templates folder of the desktop: the word processor's own normal
// template has no place here.
QString TemplatesFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_TEMPLATES_DIR");
    return xdg.isEmpty() ? QDir::home().filePath(QStringLiteral("Templates")) : xdg;
}

QString DocumentExtension()
{
    return WordVersionAtLeast(1) ? QStringLiteral("docx") : QStringLiteral("txt");
}

QString Filter(int Id, const QString &Default)
{
    // Language filters are "Name|Patterns" pairs; the dialog wants "Name (Patterns)".
    const QStringList parts = MacroText(Id, Default).split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}
} // namespace

// ---- output -------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TMacroDlgOutput> &OutputTable()
{
    using F = TMacroDlgOutput;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral("-target"), [](F &f, const QString &v) { f.TargetEdit->setText(v); },
          [](F &f, QString &t) {
              AppendOption(t, QStringLiteral("target"), f.TargetEdit->text());
          }},
         {QStringLiteral("-content"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("content"), f.MacroEditor->Text());
          }},
         // The older name of the content.
         {QStringLiteral("-source"), [](F &f, const QString &v) { f.MacroEditor->SetText(v); },
          nullptr},
         {QStringLiteral("-filetemplate"),
          [](F &f, const QString &v) { f.TemplateEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("filetemplate"), f.TemplateEdit->text());
          }},
         {QStringLiteral("-open"),
          [](F &f, const QString &v) {
              f.AppCheck->setChecked(true);
              f.AppEdit->setText(v);
          },
          [](F &f, QString &t) {
              if (!f.AppCheck->isChecked())
                  return;
              AppendFlag(t, QStringLiteral("open"));
              if (!f.AppEdit->text().isEmpty())
                  t += u' ' + f.AppEdit->text();
          }}},
        osNoLeadingBlank | osCutOneBefore, {0, 3, 1, 4});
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
    g->setRowStretch(5, 1);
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
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowsePathBtn, &QToolButton::clicked, this, [this] { BrowsePathBtnClick(); });
    connect(BrowseTemplateBtn, &QToolButton::clicked, this, [this] { BrowseTemplateBtnClick(); });
    connect(BrowseAppBtn, &QToolButton::clicked, this, [this] { BrowseAppBtnClick(); });
    resize(S(352), S(338));
}

void TMacroDlgOutput::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fMain = OutputTable().Read(*this, Value);
    TargetEditChange();
    AppCheckClick();
}

QString TMacroDlgOutput::GetParameters()
{
    return OutputTable().Write(*this, fMain);
}

void TMacroDlgOutput::TargetEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, TargetEdit->text().size() > 7);
}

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
    dlg.setDefaultSuffix(DocumentExtension());
    const QFileInfo current(TargetEdit->text());
    if (!TargetEdit->text().isEmpty()) {
        dlg.setDirectory(current.absolutePath());
        dlg.selectFile(current.fileName());
    }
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

// ---- file dialog --------------------------------------------------------------------------

namespace
{
const TFrameOptionTable<TMacroDlgOpenDlg> &OpenDlgTable()
{
    using F = TMacroDlgOpenDlg;
    static const TFrameOptionTable<F> table(
        {{QStringLiteral("-title"), [](F &f, const QString &v) { f.TitleEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("title"), f.TitleEdit->text());
          }},
         {QStringLiteral("-defext"), [](F &f, const QString &v) { f.ExtEdit->setText(v); },
          [](F &f, QString &t) {
              if (!f.ExtEdit->text().isEmpty())
                  AppendOption(t, QStringLiteral("defext"), F::CleanExtension(f.ExtEdit->text()));
          }},
         // The frame has no filter field: a filter is read and dropped.
         {QStringLiteral("-filter"), nullptr, nullptr},
         {QStringLiteral("-initdir"), [](F &f, const QString &v) { f.DirEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("initdir"), f.DirEdit->text());
          }},
         {QStringLiteral("-deffilename"), [](F &f, const QString &v) { f.FileEdit->setText(v); },
          [](F &f, QString &t) {
              AppendNonEmpty(t, QStringLiteral("deffilename"), f.FileEdit->text());
          }}},
        osNoLeadingBlank | osCutOneBefore | osTrimValues, {0, 1, 4, 3});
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

QString TMacroDlgOpenDlg::CleanExtension(const QString &Ext)
{
    return QString(Ext).remove(u'.').remove(u'*').trimmed();
}

void TMacroDlgOpenDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fMain = OpenDlgTable().Read(*this, Value);
}

QString TMacroDlgOpenDlg::GetParameters()
{
    return OpenDlgTable().Write(*this, fMain);
}

void TMacroDlgOpenDlg::BrowsePathBtnClick()
{
    QFileDialog dlg(this);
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
    const qsizetype at = Value.lastIndexOf(QLatin1String(" -count "));
    MacroEditor->SetText(at < 0 ? Value : Value.left(at));
    CountEdit->SetText(at < 0 ? QStringLiteral("2") : Value.mid(at + 8));
}

QString TMacroDlgLoop::GetParameters()
{
    return (OuterEmbedMode() ? kValuePlaceholder : MacroEditor->Text()) +
           QStringLiteral(" -count ") + CountEdit->Text();
}

void TMacroDlgLoop::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (!Value)
        return;
    const int h = DefPanel->sizeHint().height();
    DefPanel->hide();
    resize(width(), qMax(S(60), height() - h));
}

TFormBorderStyle TMacroDlgLoop::GetMacroFormBorderStyle()
{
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
    ItemEdit->SetDefaultValue(1024);
    ItemEdit->SetPosition(1);
    ItemEdit->setFixedHeight(S(23));
    ItemEdit->setMinimumWidth(S(80));
    g->addWidget(WinClbCheck, 0, 0, 1, 2);
    g->addWidget(QozClbCheck, 1, 0, 1, 2);
    g->addWidget(ItemLbl, 2, 0);
    g->addWidget(ItemEdit, 2, 1);
    g->setRowStretch(3, 1);
    WinClbCheck->setChecked(true);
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
    WinClbCheck->setChecked(true);
    ItemEdit->SetPosition(1);
    const TOptionScan s =
        ScanFrameOptions(Value, {QStringLiteral("-exec"), QStringLiteral("-item")},
                         osNoLeadingBlank | osCutOneBefore | osTrimValues);
    if (s.Has(1)) {
        // A value that is no whole number chooses the cache at the field's default.
        bool ok = false;
        const int n = s.Value(1).toInt(&ok);
        ItemEdit->SetPosition(ok ? n : ItemEdit->DefaultValue());
        QozClbCheck->setChecked(true);
    }
    QozClbCheckClick();
}

QString TMacroDlgInsertClb::GetParameters()
{
    return QozClbCheck->isChecked() ? QStringLiteral("-item %1").arg(ItemEdit->Position())
                                    : QString();
}

void TMacroDlgInsertClb::QozClbCheckClick()
{
    ItemLbl->setEnabled(QozClbCheck->isChecked());
    ItemEdit->setEnabled(QozClbCheck->isChecked());
}

} // namespace bvx
