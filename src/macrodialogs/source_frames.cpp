#include "macrodialogs/source_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "foundation/system_users.h"
#include "foundation/text_shortening.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_menu.h"
#include "macros/static_expander.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bvx
{

using namespace frameparts;

std::function<QString(QString *Error)> &DomainUserSource()
{
    static std::function<QString(QString *Error)> source = [](QString *Error) { return GetDomainUsers(Error); };
    return source;
}

QStringList WithoutServiceAccounts(const QStringList &Users)
{
    static const QStringList hidden = {QStringLiteral("DefaultAccount"), QStringLiteral("WDAGUtilityAccount"),
                                       QStringLiteral("___VMware_Conv_SA___")};
    QStringList out;
    for (const QString &u : Users) {
        const QString t = u.trimmed();
        if (!t.isEmpty() && !hidden.contains(t, Qt::CaseInsensitive))
            out << t;
    }
    return out;
}

// ---- directory -----------------------------------------------------------------------------

namespace
{
// A combo box that reports its drop-down before the list opens.
class TDropCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
} // namespace

TLDAPForm::TLDAPForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("LDAPForm"));
    auto *v = new QVBoxLayout(this);
    auto *param = new TDropCombo(this);
    param->setObjectName(QStringLiteral("ParamCombo"));
    param->setEditable(true);
    param->setInsertPolicy(QComboBox::NoInsert);
    InstallEditMacroMenu(param->lineEdit());
    param->OnDropDown = [this] { ParamComboDropDown(); };
    ParamCombo = param;
    auto *user = new TDropCombo(this);
    user->setObjectName(QStringLiteral("UserCombo"));
    user->setEditable(true);
    user->setInsertPolicy(QComboBox::NoInsert);
    user->OnDropDown = [this] { UserComboDropDown(); };
    UserCombo = user;
    PreviewLbl = new QLabel(this);
    PreviewLbl->setObjectName(QStringLiteral("PreviewLbl"));
    PreviewLbl->setWordWrap(true);
    PreviewLbl->setTextFormat(Qt::PlainText);
    v->addWidget(MakeLabel("TntLabel1", 1371, QStringLiteral("Field:")));
    v->addWidget(ParamCombo);
    v->addWidget(MakeLabel("UserLbl", 47104, QStringLiteral("User:")));
    v->addWidget(UserCombo);
    v->addWidget(MakeLabel("Label1", 1200, QStringLiteral("Preview:")));
    v->addWidget(PreviewLbl, 1);
    connect(ParamCombo, &QComboBox::editTextChanged, this, [this] { ParamComboChange(); });
    connect(UserCombo, &QComboBox::editTextChanged, this, [this] { ParamComboChange(); });
    connect(ParamCombo, qOverload<int>(&QComboBox::activated), this, &TLDAPForm::ParamComboCloseUp);
    resize(S(320), S(200));
}

void TLDAPForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fSkipUpdate = true;
    UserCombo->clear();
    UserCombo->addItem(MacroText(4366, QStringLiteral("Current user")));
    const qsizetype at = Value.indexOf(QLatin1String(" -user "));
    const QString field = at >= 0 ? Value.left(at) : Value;
    const QString user = at >= 0 ? Value.mid(at + 7) : QString();
    if (!user.isEmpty()) {
        UserCombo->setCurrentIndex(-1);
        UserCombo->setEditText(user);
    } else {
        UserCombo->setCurrentIndex(0);
    }
    ParamCombo->setCurrentIndex(-1);
    ParamCombo->setEditText(field);
    fSkipUpdate = false;
    ParamComboChange();
}

QString TLDAPForm::GetParameters()
{
    QString out = ParamCombo->currentText().trimmed();
    const QString user = UserCombo->currentText().trimmed();
    if (UserCombo->currentIndex() != 0 && !user.isEmpty() &&
        user != UserCombo->itemText(0))
        out += QStringLiteral(" -user ") + user;
    return out;
}

void TLDAPForm::ParamComboChange()
{
    if (fSkipUpdate)
        return;
    const QString field = ParamCombo->currentText().trimmed();
    if (!field.isEmpty()) {
        const QString user = UserCombo->currentIndex() != 0 && UserCombo->currentText() != UserCombo->itemText(0)
                                 ? UserCombo->currentText().trimmed()
                                 : QString();
        // A directory that cannot be reached leaves the preview empty.
        QString value;
        try {
            value = GetDirectoryUserValue(field, user);
        } catch (...) {
            value.clear();
        }
        PreviewLbl->setText(value);
    }
    DoParamsChange();
}

void TLDAPForm::ParamComboDropDown()
{
    const QString keep = ParamCombo->currentText();
    const QSignalBlocker b(ParamCombo);
    ParamCombo->clear();
    for (int i = 0; i < 7; ++i)
        ParamCombo->addItem(AppLanguage().TranslateStr(GetDirectoryFieldTextId(i)));
    ParamCombo->setCurrentIndex(-1);
    ParamCombo->setEditText(keep);
}

void TLDAPForm::ParamComboCloseUp(int Index)
{
    if (Index < 0 || Index >= 7)
        return;
    ParamCombo->setItemText(Index, GetDirectoryFieldMacro(Index, false));
    ParamCombo->setCurrentIndex(Index);
    ParamComboChange();
}

void TLDAPForm::UserComboDropDown()
{
    if (UserList.isEmpty() && DomainUserSource()) {
        QString error;
        UserList = WithoutServiceAccounts(DomainUserSource()(&error).split(u',', Qt::SkipEmptyParts));
        // A directory that failed says why once; the list stays empty and
        // is asked again at the next drop-down.
        if (UserList.isEmpty() && !error.isEmpty())
            ShowMessageBox(this,
                           MacroText(5700, QStringLiteral("The directory did not give its user list: %s"))
                               .replace(QLatin1String("%s"), error),
                           QString(), MB_OK | MB_ICONWARNING);
    }
    const QString keep = UserCombo->currentText();
    const int index = UserCombo->currentIndex();
    const QSignalBlocker b(UserCombo);
    UserCombo->clear();
    UserCombo->addItem(MacroText(4366, QStringLiteral("Current user")));
    UserCombo->addItems(UserList);
    if (index == 0)
        UserCombo->setCurrentIndex(0);
    else
        UserCombo->setEditText(keep);
}

QString TLDAPForm::GetAutoVarName()
{
    int index = -1;
    for (int i = 0; i < 7 && index < 0; ++i)
        if (GetDirectoryFieldMacro(i, false) == ParamCombo->currentText())
            index = i;
    return index >= 0 ? AppLanguage().TranslateStr(GetDirectoryFieldTextId(index)) : ParamCombo->currentText();
}

// ---- database query -----------------------------------------------------------------------------

namespace
{
struct TEngine {
    const char *Caption;
    const char *Driver;
};
constexpr TEngine kEngines[] = {
    {"Firebird SQL", "FB"}, {"MS SQL", "MSSQL"}, {"MS Access", "MSAcc"}, {"MySQL", "MySQL"}, {"SQLite", "SQLite"},
};
const char *const kFieldKeys[] = {"Server", "Port", "Database", "User_Name", "Password"};
} // namespace

TMacroDlgSQL::TMacroDlgSQL(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgSQL"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    SourceCombo = Combo(this, "SourceCombo", false);
    for (const TEngine &e : kEngines)
        SourceCombo->addItem(QLatin1String(e.Caption));
    ServerEdit = Line(this, "ServerEdit");
    PortEdit = Line(this, "PortEdit");
    DatabaseEdit = Line(this, "DatabaseEdit");
    UserEdit = Line(this, "UserEdit");
    PasswordEdit = Line(this, "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    QueryEdit = Editor(this, "QueryEdit", false);
    FieldDelimEdit = Editor(this, "FieldDelimEdit", true);
    RowDelimEdit = Editor(this, "RowDelimEdit", true);
    form->addRow(MakeLabel("EngineLbl", 2085, QStringLiteral("Engine:")), SourceCombo);
    form->addRow(MakeLabel("ServerLbl", 47105, QStringLiteral("Server:")), ServerEdit);
    form->addRow(MakeLabel("PortLbl", 47106, QStringLiteral("Port:")), PortEdit);
    form->addRow(MakeLabel("DatabaseLbl", 47107, QStringLiteral("Database:")), DatabaseEdit);
    form->addRow(MakeLabel("UserLbl", 47108, QStringLiteral("User name:")), UserEdit);
    form->addRow(MakeLabel("PasswordLbl", 47109, QStringLiteral("Password:")), PasswordEdit);
    v->addLayout(form);
    v->addWidget(MakeLabel("QueryLbl", 47110, QStringLiteral("Query:")));
    v->addWidget(QueryEdit, 1);
    auto *seps = new QFormLayout;
    seps->addRow(MakeLabel("FieldSepLbl", 2083, QStringLiteral("Field separator:")), FieldDelimEdit);
    seps->addRow(MakeLabel("RowSepLbl", 2084, QStringLiteral("Row separator:")), RowDelimEdit);
    v->addLayout(seps);
    TestQueryBtn = new QPushButton(MacroText(3989, QStringLiteral("Test query")), this);
    TestQueryBtn->setObjectName(QStringLiteral("TestQueryBtn"));
    TestResultLbl = new QLabel(this);
    TestResultLbl->setObjectName(QStringLiteral("TestResultLbl"));
    TestResultLbl->setWordWrap(true);
    TestResultLbl->setTextFormat(Qt::PlainText);
    TestResultLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(TestQueryBtn, 0, Qt::AlignLeft);
    v->addWidget(TestResultLbl);
    connect(SourceCombo, qOverload<int>(&QComboBox::activated), this, [this] { SourceComboChange(); });
    for (QLineEdit *e : {ServerEdit, PortEdit, DatabaseEdit, UserEdit, PasswordEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { FrameParamsChanged(); });
    QueryEdit->OnChange = [this](TMacroEditFrame *) { FrameParamsChanged(); };
    FieldDelimEdit->OnChange = RowDelimEdit->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    connect(TestQueryBtn, &QPushButton::clicked, this, &TMacroDlgSQL::TestQueryBtnClick);
    resize(S(380), S(440));
}

void TMacroDlgSQL::SourceComboChange()
{
    const int i = SourceCombo->currentIndex();
    if (i >= 0)
        DriverStr = QStringLiteral("DriverID=%1;").arg(QLatin1String(kEngines[i].Driver));
    FrameParamsChanged();
}

void TMacroDlgSQL::FrameParamsChanged()
{
    const bool empty = DatabaseEdit->text().isEmpty() && ServerEdit->text().isEmpty();
    TestQueryBtn->setEnabled(!empty && !QueryEdit->Text().trimmed().isEmpty());
    DoParamsChange();
}

QString TMacroDlgSQL::ConnectionString() const
{
    QString out = DriverStr;
    const QLineEdit *edits[] = {ServerEdit, PortEdit, DatabaseEdit, UserEdit, PasswordEdit};
    for (int i = 0; i < 5; ++i)
        if (!edits[i]->text().isEmpty())
            out += QLatin1String(kFieldKeys[i]) + u'=' + edits[i]->text() + u';';
    for (const QString &k : fOtherKeys)
        out += k + u';';
    if (out.endsWith(u';') && out != DriverStr)
        out.chop(1);
    return out;
}

void TMacroDlgSQL::SetConnectionString(const QString &Value)
{
    QLineEdit *edits[] = {ServerEdit, PortEdit, DatabaseEdit, UserEdit, PasswordEdit};
    for (QLineEdit *e : edits)
        e->clear();
    fOtherKeys.clear();
    for (const QString &part : Value.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        const QString key = part.left(eq).trimmed(), value = eq >= 0 ? part.mid(eq + 1) : QString();
        if (key.compare(QLatin1String("DriverID"), Qt::CaseInsensitive) == 0) {
            DriverStr = QStringLiteral("DriverID=%1;").arg(value.trimmed());
            continue;
        }
        bool known = false;
        for (int i = 0; i < 5 && !known; ++i)
            if (key.compare(QLatin1String(kFieldKeys[i]), Qt::CaseInsensitive) == 0) {
                edits[i]->setText(value);
                known = true;
            }
        if (!known && !part.trimmed().isEmpty())
            fOtherKeys << part;
    }
}

void TMacroDlgSQL::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    SourceCombo->setCurrentIndex(1);
    SourceComboChange();
    SetConnectionString(QString());
    TestResultLbl->clear();
    if (Value.isEmpty()) {
        FieldDelimEdit->SetText(QStringLiteral(", "));
        RowDelimEdit->SetText(QStringLiteral("{#asc 13 -variablename %1}").arg(MacroText(3598, QStringLiteral("Line break"))));
    } else {
        FieldDelimEdit->SetText(QString());
        RowDelimEdit->SetText(QString());
    }
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -query "), QStringLiteral(" -connectionstring "),
                                            QStringLiteral(" -fieldseparator "), QStringLiteral(" -rowseparator ")});
    QueryEdit->SetText(s.Value(0));
    if (s.Has(1)) {
        const QString con = s.Value(1);
        QString driver;
        for (const QString &part : con.split(u';'))
            if (part.section(u'=', 0, 0).trimmed().compare(QLatin1String("DriverID"), Qt::CaseInsensitive) == 0)
                driver = part.section(u'=', 1).trimmed();
        for (int i = 0; i < 5; ++i)
            if (driver.compare(QLatin1String(kEngines[i].Driver), Qt::CaseInsensitive) == 0) {
                SourceCombo->setCurrentIndex(i);
                SourceComboChange();
            }
        if (driver.compare(QLatin1String("MSExcel"), Qt::CaseInsensitive) == 0 ||
            driver.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0)
            SourceCombo->setCurrentIndex(-1);
        SetConnectionString(con);
    }
    if (s.Has(2))
        FieldDelimEdit->SetText(s.Value(2));
    if (s.Has(3))
        RowDelimEdit->SetText(s.Value(3));
    FrameParamsChanged();
}

QString TMacroDlgSQL::GetParameters()
{
    QString out = QStringLiteral("-connectionstring ") + ConnectionString();
    if (!QueryEdit->Text().isEmpty())
        out += QStringLiteral(" -query ") + QueryEdit->Text();
    if (!FieldDelimEdit->Text().isEmpty())
        out += QStringLiteral(" -fieldseparator ") + FieldDelimEdit->Text();
    if (!RowDelimEdit->Text().isEmpty())
        out += QStringLiteral(" -rowseparator ") + RowDelimEdit->Text();
    return out;
}

void TMacroDlgSQL::TestQueryBtnClick()
{
    QString text;
    if (HandleSqlMacro(ExpandMacrosStatic(GetParameters()))) {
        GetMacroResult(text);
        text = ShortenText(text, 512, 8, 6, u"/\\");
        TestResultLbl->setStyleSheet(QString());
    } else {
        GetMacroErrorText(text);
        TestResultLbl->setStyleSheet(QStringLiteral("color: #b00020;"));
    }
    TestResultLbl->setText(text);
}

// ---- web request -----------------------------------------------------------------------------

TMacroDlgHttp::TMacroDlgHttp(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgHttp"));
    auto *v = new QVBoxLayout(this);
    MacroEditor = Editor(this, "MacroEditor", false);
    PostCheck = new QCheckBox(MacroText(1883, QStringLiteral("Post")), this);
    PostCheck->setObjectName(QStringLiteral("PostCheck"));
    v->addWidget(MakeLabel("TextLbl", 1882, QStringLiteral("URL:")));
    v->addWidget(MacroEditor, 1);
    v->addWidget(PostCheck);
    MacroEditor->OnChange = [this](TMacroEditFrame *) { MacroEditorRichMemoChange(); };
    connect(PostCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    resize(S(320), S(160));
}

void TMacroDlgHttp::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral("-url"), QStringLiteral("-post")},
                                           osNoLeadingBlank | osCutOneBefore);
    MacroEditor->SetText(s.Value(0));
    PostCheck->setChecked(s.Has(1));
    MacroEditorRichMemoChange();
}

QString TMacroDlgHttp::GetParameters()
{
    QString out;
    AppendNonEmpty(out, QStringLiteral("url"), MacroEditor->Text());
    AppendFlagIf(out, QStringLiteral("post"), PostCheck->isChecked());
    return out;
}

void TMacroDlgHttp::MacroEditorRichMemoChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, !MacroEditor->Text().isEmpty());
    DoParamsChange();
}

// ---- password prompt -------------------------------------------------------------------------

bool PromptPassword(const QString &Caption, const QString &Prompt, QString &Password, bool Warn)
{
    TPassDlg dlg(nullptr);
    AppLanguage().Translate(&dlg);
    dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
    dlg.setWindowTitle(Caption);
    dlg.PassLbl->setText(Prompt);
    dlg.PassLbl->setWordWrap(true);
    if (Warn)
        dlg.PassLbl->setStyleSheet(QStringLiteral("color: red;"));
    dlg.MemCheck->setChecked(false);
    dlg.ResetPwdCheck->setChecked(false);
    dlg.MemCheck->setVisible(false);
    dlg.ResetPwdCheck->setVisible(false);
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("OKBtn"));
    const auto update = [&dlg, ok] {
        if (ok)
            ok->setEnabled(!dlg.PassEdit->text().isEmpty());
    };
    QObject::connect(dlg.PassEdit, &QLineEdit::textChanged, &dlg, update);
    update();
    const int r = RunModal(dlg);
    Password = r == mrOk ? dlg.PassEdit->text() : QString();
    return r == mrOk;
}

} // namespace bvx
