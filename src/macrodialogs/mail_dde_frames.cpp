#include "macrodialogs/mail_dde_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "dialogs/data_select.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_table.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

using namespace frameparts;

namespace
{
// " -Name Value" for a non-empty value; the first option of an empty text
// without the blank when NoBlankFirst.
void Put(QString &Out, const char *Name, const QString &Value, bool NoBlankFirst = false)
{
    if (Value.isEmpty())
        return;
    if (!(NoBlankFirst && Out.isEmpty()))
        Out += u' ';
    Out += u'-' + QLatin1String(Name) + u' ' + Value;
}
} // namespace

// ---- mail ----------------------------------------------------------------------------

TMailForm::TMailForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MailForm"));
    auto *g = new QGridLayout(this);
    ToEdit = Editor(this, "ToEdit", true);
    CCEdit = Line(this, "CCEdit");
    BccEdit = Line(this, "BccEdit");
    SubjEdit = Line(this, "SubjEdit");
    MacroEditor = Editor(this, "MacroEditor", false);
    g->addWidget(MakeLabel("Label1", 1231, QStringLiteral("To:")), 0, 0);
    g->addWidget(ToEdit, 0, 1);
    g->addWidget(MakeLabel("Label2", 1232, QStringLiteral("CC:")), 1, 0);
    g->addWidget(CCEdit, 1, 1);
    g->addWidget(MakeLabel("Label3", 1233, QStringLiteral("BCC:")), 2, 0);
    g->addWidget(BccEdit, 2, 1);
    g->addWidget(MakeLabel("Label4", 1234, QStringLiteral("Subject:")), 3, 0);
    g->addWidget(SubjEdit, 3, 1);
    g->addWidget(MacroEditor, 4, 0, 1, 2);
    g->setRowStretch(4, 1);
    for (QLineEdit *e : {CCEdit, BccEdit, SubjEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    ToEdit->OnChange = MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(360), S(300));
}

void TMailForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -to"), QStringLiteral(" -cc"), QStringLiteral(" -bcc"),
                                            QStringLiteral(" -subject"), QStringLiteral(" -body")},
                                           osTrimValues);
    ToEdit->SetText(s.Value(0));
    CCEdit->setText(s.Value(1));
    BccEdit->setText(s.Value(2));
    SubjEdit->setText(s.Value(3));
    MacroEditor->SetText(s.Value(4));
}

QString TMailForm::GetParameters()
{
    QString out;
    Put(out, "to", ToEdit->Text(), true);
    Put(out, "cc", CCEdit->text());
    Put(out, "bcc", BccEdit->text());
    Put(out, "subject", SubjEdit->text());
    Put(out, "body", MacroEditor->Text());
    return out;
}

// ---- dde -----------------------------------------------------------------------------

namespace
{
QGridLayout *DdeGrid(TMacroBaseFrame *F, QLineEdit *&App, QLineEdit *&Topic)
{
    auto *g = new QGridLayout(F);
    App = Line(F, "AppEdit");
    Topic = Line(F, "TopicEdit");
    auto *l1 = new QLabel(MacroText(1876, QStringLiteral("Service:")), F);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(MacroText(1877, QStringLiteral("Topic:")), F);
    l2->setObjectName(QStringLiteral("Label2"));
    g->addWidget(l1, 0, 0);
    g->addWidget(App, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(Topic, 1, 1);
    return g;
}
} // namespace

TDDEForm::TDDEForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("DDEForm"));
    QGridLayout *g = DdeGrid(this, AppEdit, TopicEdit);
    ItemLbl = MakeLabel("ItemLbl", 1878, QStringLiteral("Item:"));
    MacroEditor = Editor(this, "MacroEditor", false);
    g->addWidget(ItemLbl, 2, 0, 1, 2);
    g->addWidget(MacroEditor, 3, 0, 1, 2);
    g->setRowStretch(3, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(340), S(220));
}

void TDDEForm::SetCurMacroIndex(int AIndex)
{
    if (AIndex == 85) {
        DataParam = QStringLiteral("-macro");
        ItemLbl->setText(MacroText(1881, QStringLiteral("Command:")));
    } else {
        DataParam = QStringLiteral("-item");
        ItemLbl->setText(MacroText(1878, QStringLiteral("Item:")));
    }
}

void TDDEForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral("-app"), QStringLiteral("-topic"), QStringLiteral("-item"),
                                            QStringLiteral("-macro")},
                                           osNoLeadingBlank | osCutOneBefore | osTrimValues);
    AppEdit->setText(s.Value(0));
    TopicEdit->setText(s.Value(1));
    const int e = s.FirstOf({2, 3});
    MacroEditor->SetText(e >= 0 ? s.Value(e) : QString());
}

QString TDDEForm::GetParameters()
{
    return QStringLiteral("-app %1 -topic %2 %3 %4").arg(AppEdit->text(), TopicEdit->text(), DataParam, MacroEditor->Text());
}

TDDESetForm::TDDESetForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("DDESetForm"));
    QGridLayout *g = DdeGrid(this, AppEdit, TopicEdit);
    ItemEdit = Line(this, "ItemEdit");
    MacroEditor = Editor(this, "MacroEditor", false);
    g->addWidget(MakeLabel("ItemLbl", 1878, QStringLiteral("Item:")), 2, 0);
    g->addWidget(ItemEdit, 2, 1);
    g->addWidget(MakeLabel("Label3", 1885, QStringLiteral("Data:")), 3, 0, 1, 2);
    g->addWidget(MacroEditor, 4, 0, 1, 2);
    g->setRowStretch(4, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(340), S(240));
}

void TDDESetForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral("-app"), QStringLiteral("-topic"), QStringLiteral("-item"),
                                            QStringLiteral("-data")},
                                           osNoLeadingBlank | osCutOneBefore | osTrimValues);
    AppEdit->setText(s.Value(0));
    TopicEdit->setText(s.Value(1));
    ItemEdit->setText(s.Value(2));
    MacroEditor->SetText(s.Value(3));
}

QString TDDESetForm::GetParameters()
{
    QString out = QStringLiteral("-app %1 -topic %2 -item %3").arg(AppEdit->text(), TopicEdit->text(), ItemEdit->text());
    if (!MacroEditor->Text().isEmpty())
        out += QStringLiteral(" -data ") + MacroEditor->Text();
    return out;
}

// ---- received mail item ------------------------------------------------------------------

namespace
{
const char *const kOlData[] = {"fromtitle", "fromfirstname", "fromlastname", "frommail",
                               "to",        "subject",       "body",         "gender"};
}

TMacroDlgOlData::TMacroDlgOlData(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgOlData"));
    auto *v = new QVBoxLayout(this);
    ParamCombo = Combo(this, "ParamCombo", false);
    const QStringList captions = MacroText(2322, QString()).split(u'|', Qt::SkipEmptyParts);
    for (int i = 0; i < 8; ++i)
        ParamCombo->addItem(captions.size() == 8 ? captions[i] : QLatin1String(kOlData[i]));
    v->addWidget(MakeLabel("ParamLbl", 2321, QStringLiteral("Data to retrieve:")));
    v->addWidget(ParamCombo);
    v->addStretch(1);
    resize(S(280), S(80));
}

void TMacroDlgOlData::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const QString v = Value.trimmed().toLower();
    ParamCombo->setCurrentIndex(0);
    for (int i = 0; i < 8; ++i)
        if (v == QLatin1String(kOlData[i])) {
            ParamCombo->setCurrentIndex(i);
            break;
        }
}

QString TMacroDlgOlData::GetParameters()
{
    return QLatin1String(kOlData[qBound(0, ParamCombo->currentIndex(), 7)]);
}

// ---- mail through the mail system ----------------------------------------------------------

TMailFormMAPI::TMailFormMAPI(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MailFormMAPI"));
    auto *g = new QGridLayout(this);
    ToEdit = Editor(this, "ToEdit", true);
    CCEdit = Line(this, "CCEdit");
    BccEdit = Line(this, "BccEdit");
    SubjEdit = Line(this, "SubjEdit");
    AttachEdit = Editor(this, "AttachEdit", true);
    InsertEdit = Editor(this, "InsertEdit", true);
    MacroEditor = Editor(this, "MacroEditor", false);
    OpenBtn = BrowseButton(this, "OpenBtn");
    SelPhraseBtn = BrowseButton(this, "SelPhraseBtn");
    FileRadio = new QRadioButton(MacroText(1235, QStringLiteral("Attach external file")), this);
    FileRadio->setObjectName(QStringLiteral("FileRadio"));
    PhraseRadio = new QRadioButton(MacroText(1239, QStringLiteral("Attach file stored in Brevantix")), this);
    PhraseRadio->setObjectName(QStringLiteral("PhraseRadio"));
    NoneRadio = new QRadioButton(MacroText(1238, QStringLiteral("No attachment")), this);
    NoneRadio->setObjectName(QStringLiteral("NoneRadio"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {FileRadio, PhraseRadio, NoneRadio})
        group->addButton(r);
    HTMLCheck = new QCheckBox(MacroText(1236, QStringLiteral("Create as HTML")), this);
    HTMLCheck->setObjectName(QStringLiteral("HTMLCheck"));
    HTMLCheck->hide();
    SendCheck = new QCheckBox(MacroText(1237, QStringLiteral("Send immediately")), this);
    SendCheck->setObjectName(QStringLiteral("SendCheck"));
    g->addWidget(MakeLabel("Label1", 1231, QStringLiteral("To:")), 0, 0);
    g->addWidget(ToEdit, 0, 1, 1, 2);
    g->addWidget(MakeLabel("Label2", 1232, QStringLiteral("CC:")), 1, 0);
    g->addWidget(CCEdit, 1, 1, 1, 2);
    g->addWidget(MakeLabel("Label3", 1233, QStringLiteral("BCC:")), 2, 0);
    g->addWidget(BccEdit, 2, 1, 1, 2);
    g->addWidget(MakeLabel("Label4", 1234, QStringLiteral("Subject:")), 3, 0);
    g->addWidget(SubjEdit, 3, 1, 1, 2);
    g->addWidget(NoneRadio, 4, 0, 1, 3);
    const auto attachRow = [g](int Row, QWidget *Radio, QWidget *Edit, QWidget *Button) {
        auto *h = new QHBoxLayout;
        h->addWidget(Radio);
        h->addWidget(Edit, 1);
        h->addWidget(Button);
        g->addLayout(h, Row, 0, 1, 3);
    };
    attachRow(5, FileRadio, AttachEdit, OpenBtn);
    attachRow(6, PhraseRadio, InsertEdit, SelPhraseBtn);
    g->addWidget(MacroEditor, 7, 0, 1, 3);
    g->addWidget(HTMLCheck, 8, 0, 1, 3);
    g->addWidget(SendCheck, 9, 0, 1, 3);
    g->setRowStretch(7, 1);
    g->setColumnStretch(1, 1);
    connect(FileRadio, &QRadioButton::clicked, this, [this] {
        if (AttachEdit->Text().isEmpty())
            OpenBtnClick();
    });
    connect(PhraseRadio, &QRadioButton::clicked, this, [this] {
        if (InsertEdit->Text().isEmpty())
            SelPhraseBtnClick();
    });
    connect(OpenBtn, &QToolButton::clicked, this, &TMailFormMAPI::OpenBtnClick);
    connect(SelPhraseBtn, &QToolButton::clicked, this, &TMailFormMAPI::SelPhraseBtnClick);
    resize(S(353), S(331));
}

namespace
{
// A stored file phrase named by an insert macro ("{#insert -id <path> ...}").
bool IsStoredFileInsert(const QString &V)
{
    const QString t = V.trimmed();
    if (!t.startsWith(QLatin1String("{#")) || !t.endsWith(u'}'))
        return false;
    const QString body = t.mid(2, t.size() - 3);
    if (MacroIndexOf(MacroNameOf(body)) != 10)
        return false;
    const TOptionScan s = ScanFrameOptions(body, {QStringLiteral(" -variablename "), QStringLiteral(" -id ")},
                                           osNoLeadingBlank | osTrimValues);
    const QString path = s.Value(1);
    if (path.isEmpty())
        return false;
    auto *ph = dynamic_cast<TQozPhrase *>(FindPhraseByPath(path));
    return ph && ph->ViewMode() == 6;
}
} // namespace

void TMailFormMAPI::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    NoneRadio->setChecked(true);
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -to"), QStringLiteral(" -cc"), QStringLiteral(" -bcc"),
                                            QStringLiteral(" -subject"), QStringLiteral(" -attach"),
                                            QStringLiteral(" -body"), QStringLiteral(" -send"),
                                            QStringLiteral(" -html")},
                                           osTrimValues);
    ToEdit->SetText(s.Value(0));
    CCEdit->setText(s.Value(1));
    BccEdit->setText(s.Value(2));
    SubjEdit->setText(s.Value(3));
    if (s.Has(4)) {
        if (IsStoredFileInsert(s.Value(4))) {
            InsertEdit->SetText(s.Value(4));
            PhraseRadio->setChecked(true);
        } else {
            AttachEdit->SetText(s.Value(4));
            FileRadio->setChecked(true);
        }
    }
    MacroEditor->SetText(s.Value(5));
    SendCheck->setChecked(s.Has(6));
    HTMLCheck->setChecked(s.Has(7));
}

QString TMailFormMAPI::GetParameters()
{
    QString out;
    if (!ToEdit->Text().isEmpty())
        out = QStringLiteral("-to ") + ToEdit->Text();
    Put(out, "cc", CCEdit->text());
    Put(out, "bcc", BccEdit->text());
    Put(out, "subject", SubjEdit->text());
    if (FileRadio->isChecked())
        Put(out, "attach", AttachEdit->Text());
    else if (PhraseRadio->isChecked())
        Put(out, "attach", InsertEdit->Text());
    Put(out, "body", MacroEditor->Text());
    if (HTMLCheck->isChecked())
        out += QStringLiteral(" -html");
    if (SendCheck->isChecked())
        out += QStringLiteral(" -send");
    return out;
}

void TMailFormMAPI::OpenBtnClick()
{
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setNameFilter(QtFilter(QStringLiteral("All Files|*")));
    if (RunModal(dlg) != mrOk)
        return;
    QString files = AttachEdit->Text();
    for (const QString &f : dlg.selectedFiles()) {
        if (!files.isEmpty())
            files += u'|';
        files += f;
    }
    AttachEdit->SetText(files);
    FileRadio->setChecked(true);
}

void TMailFormMAPI::SelPhraseBtnClick()
{
    auto *ph = dynamic_cast<TQozPhrase *>(
        SelectData(QString(), FindFolderByAutotext(QString()), nullptr, atPhrases, true, false, false));
    if (!ph || ph->ViewMode() != 6)
        return;
    const QString name = PrepareVariableNameHook ? PrepareVariableNameHook(ph->Description()) : ph->Description();
    InsertEdit->SetText(QStringLiteral("{#insert -id ") + ph->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
                        name + u'}');
    PhraseRadio->setChecked(true);
}

// ---- status post and address shortener ---------------------------------------------------------

TServiceLoginFrame::TServiceLoginFrame(int TipId, const QString &Tip, int PassId, const QString &Pass, QWidget *Parent)
    : TMacroBaseFrame(Parent)
{
    auto *v = new QVBoxLayout(this);
    TipLbl = MakeLabel("TipLbl", TipId, Tip);
    TipLbl->setWordWrap(true);
    UsrEdit = Line(this, "UsrEdit");
    PassEdit = Line(this, "PassEdit");
    PassEdit->setEchoMode(QLineEdit::Password);
    PassLbl = MakeLabel("PassLbl", PassId, Pass);
    MacroEditor = Editor(this, "MacroEditor", false);
    v->addWidget(TipLbl);
    v->addWidget(MakeLabel("UsrLbl", 1257, QStringLiteral("Username:")));
    v->addWidget(UsrEdit);
    v->addWidget(PassLbl);
    v->addWidget(PassEdit);
    v->addWidget(MakeLabel("StatusLbl", 1259, QStringLiteral("Status:")));
    v->addWidget(MacroEditor, 1);
    for (QLineEdit *e : {UsrEdit, PassEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
}

void TServiceLoginFrame::ReadOptions(const QString &Value, const QString &TextOption, const QString &SecretOption,
                                     bool BareText)
{
    const TOptionScan s = ScanFrameOptions(Value, {TextOption, SecretOption, QStringLiteral("-usr")},
                                           osNoLeadingBlank | osCutOneBefore | osTrimValues);
    if (BareText && !s.AnyMatch) {
        MacroEditor->SetText(Value.trimmed());
        return;
    }
    MacroEditor->SetText(s.Value(0));
    PassEdit->setText(s.Value(1));
    UsrEdit->setText(s.Value(2));
}

QString TServiceLoginFrame::WriteOptions(const QString &TextOption, const QString &SecretOption) const
{
    QString out;
    AppendNonEmpty(out, QStringLiteral("usr"), UsrEdit->text());
    AppendNonEmpty(out, SecretOption.mid(1), PassEdit->text());
    AppendNonEmpty(out, TextOption.mid(1), MacroEditor->Text());
    return out;
}

TMacroDlgTwitter::TMacroDlgTwitter(QWidget *Parent)
    : TServiceLoginFrame(1265, QStringLiteral("Posts the status text with your account."), 1258,
                         QStringLiteral("Password:"), Parent)
{
    setObjectName(QStringLiteral("MacroDlgTwitter"));
    setMinimumSize(S(270), S(286));
    resize(S(287), S(286));
}

void TMacroDlgTwitter::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ReadOptions(Value, QStringLiteral("-text"), QStringLiteral("-pass"), false);
}

QString TMacroDlgTwitter::GetParameters()
{
    return WriteOptions(QStringLiteral("-text"), QStringLiteral("-pass"));
}

TMacroDlgBitly::TMacroDlgBitly(QWidget *Parent)
    : TServiceLoginFrame(1794, QStringLiteral("Shortens the address with your account and API key."), 47102,
                         QStringLiteral("Password:"), Parent)
{
    setObjectName(QStringLiteral("MacroDlgBitly"));
    findChild<QLabel *>(QStringLiteral("StatusLbl"))->setText(MacroText(1793, QStringLiteral("Address:")));
    resize(S(356), S(237));
}

void TMacroDlgBitly::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ReadOptions(Value, QStringLiteral("-url"), QStringLiteral("-apikey"), true);
}

QString TMacroDlgBitly::GetParameters()
{
    return WriteOptions(QStringLiteral("-url"), QStringLiteral("-apikey"));
}

// ---- learned-words file ------------------------------------------------------------------------

TMacroDictDlg::TMacroDictDlg(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDictDlg"));
    auto *g = new QGridLayout(this);
    auto *tip = MakeLabel("TipLbl", 1787, QStringLiteral("Switches to another file of learned words."));
    tip->setWordWrap(true);
    MacroEditor = Editor(this, "MacroEditor", true);
    BrowsePathBtn = BrowseButton(this, "BrowsePathBtn");
    ReadOnlyCheck = new QCheckBox(MacroText(1788, QStringLiteral("Read Only")), this);
    ReadOnlyCheck->setObjectName(QStringLiteral("ReadOnlyCheck"));
    g->addWidget(tip, 0, 0, 1, 2);
    g->addWidget(MakeLabel("PathLbl", 1241, QStringLiteral("Filepath:")), 1, 0, 1, 2);
    g->addWidget(MacroEditor, 2, 0);
    g->addWidget(BrowsePathBtn, 2, 1);
    g->addWidget(ReadOnlyCheck, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(ReadOnlyCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TMacroDictDlg::BrowsePathBtnClick);
    resize(S(364), S(118));
}

void TMacroDictDlg::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    QString v = Value;
    if (!v.isEmpty()) {
        // Searched from the end back to the fourth character.
        for (int p = int(v.size()) - 9; p >= 3; --p)
            if (QStringView(v).mid(p, 9) == u"-readonly") {
                ReadOnlyCheck->setChecked(true);
                v.truncate(p - 1);
                break;
            }
    }
    MacroEditor->SetText(v.trimmed());
}

QString TMacroDictDlg::GetParameters()
{
    return MacroEditor->Text() + (ReadOnlyCheck->isChecked() ? QStringLiteral(" -readonly") : QString());
}

void TMacroDictDlg::BrowsePathBtnClick()
{
    QFileDialog dlg(this);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QtFilter(GetMacroFileFilter(79)));
    if (RunModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        MacroEditor->SetText(dlg.selectedFiles().first());
}

} // namespace bvx
