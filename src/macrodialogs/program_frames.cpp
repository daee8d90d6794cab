#include "macrodialogs/program_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "macrodialogs/web_browser_list.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_splitting.h"
#include "macros/fact_macros.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_table.h"
#include "ui/language.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

extern char **environ;

namespace bvx
{

using namespace frameparts;

namespace
{
QString Clean(const QString &V)
{
    return UnquoteText(V.trimmed());
}
} // namespace

// ---- run ---------------------------------------------------------------------------

TRunForm::TRunForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("RunForm"));
    auto *g = new QGridLayout(this);
    PathEdit = Line(this, "PathEdit");
    ParamEdit = Line(this, "ParamEdit");
    DirEdit = Line(this, "DirEdit");
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    BrowseDirBtn = BrowseButton(this, "BrowseDirBtn");
    g->addWidget(MakeLabel("Label1", 1251, QStringLiteral("Filepath:")), 0, 0, 1, 2);
    g->addWidget(PathEdit, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(MakeLabel("Label2", 1253, QStringLiteral("Parameters:")), 2, 0, 1, 2);
    g->addWidget(ParamEdit, 3, 0, 1, 2);
    g->addWidget(MakeLabel("Label3", 1254, QStringLiteral("Working directory:")), 4, 0, 1, 2);
    g->addWidget(DirEdit, 5, 0);
    g->addWidget(BrowseDirBtn, 5, 1);
    g->setRowStretch(6, 1);
    connect(PathEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TRunForm::BrowsePathBtnClick);
    connect(BrowseDirBtn, &QToolButton::clicked, this, &TRunForm::BrowseDirBtnClick);
    resize(S(360), S(190));
}

void TRunForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -file"), QStringLiteral(" -params"), QStringLiteral(" -workdir")});
    if (!s.AnyMatch) {
        PathEdit->setText(Clean(Value));
        return;
    }
    PathEdit->setText(Clean(s.Value(0)));
    ParamEdit->setText(Clean(s.Value(1)));
    DirEdit->setText(Clean(s.Value(2)));
}

QString TRunForm::GetParameters()
{
    const QString path = PathEdit->text();
    if (path.isEmpty())
        return QString();
    QString out = QStringLiteral("-file ") + QuoteValue(path);
    if (!ParamEdit->text().isEmpty())
        out += QStringLiteral(" -params ") + QuoteValue(ParamEdit->text());
    if (!DirEdit->text().isEmpty())
        out += QStringLiteral(" -workdir ") + QuoteValue(DirEdit->text());
    return out;
}

QString TRunForm::GetAutoVarName()
{
    if (PathEdit->text().isEmpty())
        return QString();
    return GetAppDisplayName(QFileInfo(PathEdit->text()).fileName()).left(32);
}

void TRunForm::BrowsePathBtnClick()
{
    QFileDialog dlg(this, MacroText(2095, QStringLiteral("Program")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QtFilter(MacroText(2075) + u'|' + MacroText(2077)));
    if (!PathEdit->text().isEmpty())
        dlg.selectFile(PathEdit->text());
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        PathEdit->setText(QDir::toNativeSeparators(dlg.selectedFiles().first()));
}

void TRunForm::BrowseDirBtnClick()
{
    const QString start = !DirEdit->text().isEmpty() ? DirEdit->text() : QFileInfo(PathEdit->text()).path();
    const QString dir =
        QFileDialog::getExistingDirectory(this, MacroText(2096, QStringLiteral("Working directory")), start);
    if (!dir.isEmpty())
        DirEdit->setText(dir);
}

// ---- open and the file macros ------------------------------------------------------------

TOpenForm::TOpenForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("OpenForm"));
    auto *v = new QVBoxLayout(this);
    TipLbl = MakeLabel("TipLbl", 1243, QStringLiteral("The file is opened with its program."));
    TipLbl->setWordWrap(true);
    PathLbl = MakeLabel("PathLbl", 1241, QStringLiteral("Filepath:"));
    MacroEditor = Editor(this, "MacroEditor", true);
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    auto *row = new QHBoxLayout;
    row->addWidget(MacroEditor, 1);
    row->addWidget(BrowsePathBtn);
    v->addWidget(TipLbl);
    v->addSpacing(S(12));
    v->addWidget(PathLbl);
    v->addLayout(row);
    v->addStretch(1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TOpenForm::BrowsePathBtnClick);
    resize(S(360), S(150));
}

void TOpenForm::SetCurMacroIndex(int AIndex)
{
    Filter = GetMacroFileFilter(AIndex);
    static const QSet<int> described = {27, 28, 75, 76, 77, 78, 92, 95};
    if (described.contains(AIndex))
        TipLbl->setText(AppLanguage().TranslateStr(MacroRow(AIndex).Description));
}

void TOpenForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    if (!Value.isEmpty())
        MacroEditor->SetText(Value);
}

QString TOpenForm::GetParameters()
{
    return MacroEditor->Text();
}

void TOpenForm::BrowsePathBtnClick()
{
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!Filter.isEmpty())
        dlg.setNameFilter(QtFilter(Filter));
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        MacroEditor->SetText(dlg.selectedFiles().first());
}

// ---- open folder ----------------------------------------------------------------------

TFolderDlg::TFolderDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("FolderDlg"));
    auto *g = new QGridLayout(this);
    MacroEditor = Editor(this, "MacroEditor", true);
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    SelCheck = new QCheckBox(MacroText(1333, QStringLiteral("Select")), this);
    SelCheck->setObjectName(QStringLiteral("SelCheck"));
    g->addWidget(MakeLabel("Label1", 1331, QStringLiteral("Folder path:")), 0, 0, 1, 2);
    g->addWidget(MacroEditor, 1, 0);
    g->addWidget(BrowsePathBtn, 1, 1);
    g->addWidget(SelCheck, 2, 0, 1, 2);
    g->setRowStretch(3, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(SelCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TFolderDlg::BrowsePathBtnClick);
    resize(S(360), S(120));
}

void TFolderDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    QString v = Value;
    if (v.left(8).compare(QLatin1String("/select,"), Qt::CaseInsensitive) == 0) {
        v = v.mid(9);
        if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
            v = v.mid(1, v.size() - 2);
        SelCheck->setChecked(true);
    }
    MacroEditor->SetText(v);
}

QString TFolderDlg::GetParameters()
{
    const QString path = MacroEditor->Text();
    return SelCheck->isChecked() ? QStringLiteral("/select, ") + QuoteValue(path) : path;
}

void TFolderDlg::BrowsePathBtnClick()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), MacroEditor->Text());
    if (!dir.isEmpty())
        MacroEditor->SetText(dir);
}

// ---- url ---------------------------------------------------------------------------

TUrlForm::TUrlForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("UrlForm"));
    auto *g = new QGridLayout(this);
    MacroEditor = Editor(this, "MacroEditor", true);
    BrowserCombo = Combo(this, "BrowserCombo", false);
    CustomLbl = MakeLabel("CustomLbl", 47100, QStringLiteral("Path:"));
    CustomBrowserEdit = Line(this, "CustomBrowserEdit");
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    WaitCheck = new QCheckBox(MacroText(1277, QStringLiteral("Wait until loaded")), this);
    WaitCheck->setObjectName(QStringLiteral("WaitCheck"));
    toLbl1 = MakeLabel("toLbl1", 1872, QStringLiteral("Timeout (0 - no timeout):"));
    TimeoutEdit = RangeSpin(this, "TimeoutEdit", 0, 999999, 0);
    toLbl2 = MakeLabel("toLbl2", 1271, QStringLiteral("ms"));
    g->addWidget(MakeLabel("Label2", 1276, QStringLiteral("URL:")), 0, 0, 1, 3);
    g->addWidget(MacroEditor, 1, 0, 1, 3);
    g->addWidget(MakeLabel("Label1", 47101, QStringLiteral("Browser:")), 2, 0, 1, 3);
    g->addWidget(BrowserCombo, 3, 0, 1, 3);
    g->addWidget(CustomLbl, 4, 0, 1, 3);
    g->addWidget(CustomBrowserEdit, 5, 0, 1, 2);
    g->addWidget(BrowsePathBtn, 5, 2);
    g->addWidget(WaitCheck, 6, 0, 1, 3);
    g->addWidget(toLbl1, 7, 0, 1, 3);
    g->addWidget(TimeoutEdit, 8, 0);
    g->addWidget(toLbl2, 8, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(9, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(BrowserCombo, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        BrowserComboChange();
        if (Index == BrowserCombo->count() - 1 && Index > 0)
            BrowsePathBtnClick();
    });
    connect(CustomBrowserEdit, &QLineEdit::textChanged, this, [this] {
        if (BrowserCombo->currentIndex() == BrowserCombo->count() - 1)
            SelectedBrowser = CustomBrowserEdit->text();
        DoParamsChange();
    });
    connect(WaitCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TUrlForm::BrowsePathBtnClick);
    resize(S(360), S(250));
}

TUrlForm::~TUrlForm()
{
    BrowserCombo->clear();
}

void TUrlForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    Browsers = std::make_unique<TWebBrowserList>();
    SelectedBrowser.clear();
    BrowserCombo->clear();
    int def = -1;
    for (int i = 0; i < Browsers->Count(); ++i) {
        const TSysWebBrowser &b = Browsers->Items(i);
        BrowserCombo->addItem(b.Icon(), b.Name(), i);
        if (b.IsDefault() && def < 0)
            def = i;
    }
    const QString sysDefault = MacroText(1273, QStringLiteral("System default"));
    if (def >= 0)
        BrowserCombo->insertItem(0, Browsers->Items(def).Icon(),
                                 QStringLiteral("%1 (%2)").arg(sysDefault, Browsers->Items(def).Name()), def);
    else
        BrowserCombo->insertItem(0, sysDefault);
    BrowserCombo->addItem(MacroText(1274, QStringLiteral("Other program…")));
    SelectBrowser();
    WaitCheck->setChecked(false);
    TimeoutEdit->SetPosition(0);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -wait"), QStringLiteral(" -timeout"), QStringLiteral(" -browser")});
    if (s.Has(0))
        WaitCheck->setChecked(true);
    if (s.Has(1))
        TimeoutEdit->SetPosition(IntOr(s.Value(1), 0));
    if (s.Has(2))
        SelectedBrowser = s.Value(2).trimmed();
    MacroEditor->SetText(s.Main.trimmed());
    SelectBrowser();
}

QString TUrlForm::GetParameters()
{
    QString out = MacroEditor->Text();
    if (WaitCheck->isChecked()) {
        out += QStringLiteral(" -wait");
        if (TimeoutEdit->Position() > 0)
            out += QStringLiteral(" -timeout ") + QString::number(TimeoutEdit->Position());
    }
    const int i = BrowserCombo->currentIndex();
    if (i > 0 && i == BrowserCombo->count() - 1) {
        // A program beside this one is written relative to its folder, so
        // the macro moves with the program; any other path stays as it is.
        const QString path = CustomBrowserEdit->text();
        const QDir own(QCoreApplication::applicationDirPath());
        const QString rel = own.relativeFilePath(path);
        const bool inside = !path.isEmpty() && QFileInfo(path).isAbsolute() && !rel.startsWith(QLatin1String(".."));
        out += QStringLiteral(" -browser ") + (inside ? rel : path);
    } else if (!SelectedBrowser.isEmpty()) {
        out += QStringLiteral(" -browser ") + SelectedBrowser;
    }
    return out;
}

void TUrlForm::SelectBrowser()
{
    if (SelectedBrowser.isEmpty()) {
        BrowserCombo->setCurrentIndex(0);
    } else {
        int hit = -1;
        for (int i = 1; i < BrowserCombo->count() - 1; ++i)
            if (BrowserCombo->itemText(i).compare(SelectedBrowser, Qt::CaseInsensitive) == 0) {
                hit = i;
                break;
            }
        if (hit >= 0) {
            BrowserCombo->setCurrentIndex(hit);
        } else {
            BrowserCombo->setCurrentIndex(BrowserCombo->count() - 1);
            CustomBrowserEdit->setText(QFileInfo(SelectedBrowser).absoluteFilePath());
        }
    }
    BrowserComboChange();
}

void TUrlForm::BrowserComboChange()
{
    const int i = BrowserCombo->currentIndex();
    const bool custom = i >= 1 && !BrowserCombo->itemData(i).isValid();
    for (QWidget *w : {static_cast<QWidget *>(CustomLbl), static_cast<QWidget *>(CustomBrowserEdit),
                       static_cast<QWidget *>(BrowsePathBtn)}) {
        w->setEnabled(custom);
        w->setVisible(custom);
    }
    if (i > 0 && BrowserCombo->itemData(i).isValid())
        SelectedBrowser = Browsers ? Browsers->Items(BrowserCombo->itemData(i).toInt()).Name() : QString();
    else if (custom)
        SelectedBrowser = CustomBrowserEdit->text();
    else
        SelectedBrowser.clear();
    const bool wait = i == 0 || custom || SelectedBrowser.compare(QLatin1String("Internet Explorer"), Qt::CaseInsensitive) == 0;
    WaitCheck->setEnabled(wait);
    toLbl1->setEnabled(wait);
    TimeoutEdit->setEnabled(wait);
    toLbl2->setEnabled(wait);
    DoParamsChange();
}

void TUrlForm::BrowsePathBtnClick()
{
    QFileDialog dlg(this, MacroText(2884, QStringLiteral("Program")));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QtFilter(MacroText(2075)));
    if (!CustomBrowserEdit->text().isEmpty())
        dlg.selectFile(CustomBrowserEdit->text());
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        CustomBrowserEdit->setText(dlg.selectedFiles().first());
}

// ---- env -----------------------------------------------------------------------------

TEnvForm::TEnvForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("EnvForm"));
    auto *v = new QVBoxLayout(this);
    EnvCombo = Combo(this, "EnvCombo", true);
    PreviewLbl = new QLabel(this);
    PreviewLbl->setObjectName(QStringLiteral("PreviewLbl"));
    PreviewLbl->setWordWrap(true);
    PreviewLbl->setTextFormat(Qt::PlainText);
    v->addWidget(MakeLabel("TntLabel1", 1211, QStringLiteral("Variable:")));
    v->addWidget(EnvCombo);
    v->addWidget(MakeLabel("Label1", 1200, QStringLiteral("Preview:")));
    v->addWidget(PreviewLbl, 1);
    connect(EnvCombo, &QComboBox::editTextChanged, this, [this] { EnvComboChange(); });
    resize(S(320), S(140));
}

void TEnvForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    EnvCombo->clear();
    QStringList names;
    for (char **e = environ; e && *e; ++e) {
        const QString entry = QString::fromLocal8Bit(*e);
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0)
            names << u'%' + entry.left(eq) + u'%';
    }
    EnvCombo->addItems(names);
    if (!names.isEmpty())
        EnvCombo->setCurrentIndex(0);
    EnvComboChange();
    if (!Value.isEmpty())
        EnvCombo->setEditText(Value);
    EnvComboChange();
}

QString TEnvForm::GetParameters()
{
    QString t = EnvCombo->currentText().trimmed();
    if (t.isEmpty())
        return t;
    if (!t.startsWith(u'%'))
        t.prepend(u'%');
    if (t.size() < 2 || !t.endsWith(u'%'))
        t.append(u'%');
    return t;
}

QString TEnvForm::GetAutoVarName()
{
    return EnvCombo->currentText();
}

void TEnvForm::EnvComboChange()
{
    QString r;
    if (HandleEnvMacro(GetParameters()))
        GetMacroResult(r);
    PreviewLbl->setText(r);
    DoParamsChange();
}

// ---- focus ---------------------------------------------------------------------------

TFocusForm::TFocusForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("FocusForm"));
    auto *v = new QVBoxLayout(this);
    WndEdit = Combo(this, "WndEdit", true);
    StateCombo = Combo(this, "StateCombo", false);
    ProcessCombo = Combo(this, "ProcessCombo", true);
    v->addWidget(MakeLabel("Label2", 1216, QStringLiteral("Window title:")));
    v->addWidget(WndEdit);
    v->addWidget(MakeLabel("Label3", 1214, QStringLiteral("Process:")));
    v->addWidget(ProcessCombo);
    v->addWidget(MakeLabel("Label1", 1630, QStringLiteral("Window state:")));
    v->addWidget(StateCombo);
    v->addStretch(1);
    const QStringList states =
        MacroText(1631, QStringLiteral("Do nothing|Maximize|Minimize|Restore|Show|Hide")).split(u'|');
    StateCombo->addItems(states);
    StateCombo->setCurrentIndex(0);
    connect(ProcessCombo, &QComboBox::editTextChanged, this, [this] { ProcessComboChange(); });
    connect(WndEdit, &QComboBox::editTextChanged, this, [this] { DoParamsChange(); });
    resize(S(340), S(180));
}

namespace
{
const char *const kStates[] = {"", "maximize", "minimize", "restore", "show", "hide"};

QStringList Values(const QStringList &Pairs, bool FileNames)
{
    QStringList out;
    for (const QString &p : Pairs) {
        const qsizetype eq = p.indexOf(u'=');
        const QString key = eq >= 0 ? p.left(eq) : p, value = eq >= 0 ? p.mid(eq + 1) : p;
        const QString v = FileNames ? QFileInfo(key).fileName() : value.left(260);
        if (!v.isEmpty() && !out.contains(v))
            out << v;
    }
    return out;
}
} // namespace

void TFocusForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    QStringList top;
    ListTopWindows(top);
    const QSignalBlocker b1(ProcessCombo), b2(WndEdit);
    ProcessCombo->clear();
    ProcessCombo->addItems(Values(top, true));
    ProcessCombo->setEditText(QString());
    QStringList titles;
    ListWindowsOfExe(titles, QString());
    WndEdit->clear();
    WndEdit->addItems(Values(titles, false));
    WndEdit->setEditText(QString());
    StateCombo->setCurrentIndex(0);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -windowstate "), QStringLiteral(" -silent"),
                                            QStringLiteral(" -exe "), QStringLiteral(" -window ")});
    if (s.Has(0)) {
        const QString st = s.Value(0).trimmed().toLower();
        for (int i = 1; i < 6; ++i)
            if (st == QLatin1String(kStates[i]))
                StateCombo->setCurrentIndex(i);
    }
    if (s.Has(2))
        ProcessCombo->setEditText(s.Value(2));
    if (s.Has(3))
        WndEdit->setEditText(s.Value(3));
    if (WndEdit->currentText().isEmpty())
        WndEdit->setEditText(s.Main.trimmed());
}

QString TFocusForm::GetParameters()
{
    QString out = WndEdit->currentText();
    if (const int st = StateCombo->currentIndex(); st > 0)
        out += QStringLiteral(" -windowstate ") + QLatin1String(kStates[st]);
    if (!ProcessCombo->currentText().isEmpty())
        out += QStringLiteral(" -exe ") + ProcessCombo->currentText();
    return out;
}

void TFocusForm::ProcessComboChange()
{
    QStringList titles;
    ListWindowsOfExe(titles, ProcessCombo->currentText());
    const QString keep = WndEdit->currentText();
    const QSignalBlocker b(WndEdit);
    WndEdit->clear();
    WndEdit->addItems(titles);
    WndEdit->setEditText(keep);
    DoParamsChange();
}

} // namespace bvx
