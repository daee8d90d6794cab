#pragma once
// Frames of the macros that fetch data from outside: a field of a directory
// user, a database query and a web request; and the password prompt the
// database connection of the sql macro asks through.

#include "macrodialogs/macro_base_frame.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bvx
{

class TMacroEditFrame;

// The domain's user names, comma-separated, and why the list is empty when
// the directory failed (the directory query; a test may point it elsewhere).
std::function<QString(QString *Error)> &DomainUserSource();
// The names of Users without the built-in accounts no one signs in with.
QStringList WithoutServiceAccounts(const QStringList &Users);

class TLDAPForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TLDAPForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    void ParamComboChange();
    void ParamComboDropDown();
    void ParamComboCloseUp(int Index);
    void UserComboDropDown();
    QComboBox *ParamCombo, *UserCombo;
    QLabel *PreviewLbl;
    QStringList UserList;

private:
    bool fSkipUpdate = false;
};

class TMacroDlgSQL : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgSQL(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void SourceComboChange();
    void FrameParamsChanged();
    void TestQueryBtnClick();
    // The connection string of the fields: "DriverID=<driver>;" first, then
    // the filled fields and any other keys the text had.
    QString ConnectionString() const;
    void SetConnectionString(const QString &Value);

    QComboBox *SourceCombo;
    QLineEdit *ServerEdit, *PortEdit, *DatabaseEdit, *UserEdit, *PasswordEdit;
    TMacroEditFrame *QueryEdit, *FieldDelimEdit, *RowDelimEdit;
    QPushButton *TestQueryBtn;
    // The outcome of the last query test: the result, or the database's error.
    QLabel *TestResultLbl;
    QString DriverStr;

private:
    QStringList fOtherKeys;
};

class TMacroDlgHttp : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgHttp(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void MacroEditorRichMemoChange();
    TMacroEditFrame *MacroEditor;
    QCheckBox *PostCheck;
};

// The password window on top of everything: Prompt (red with Warn), the
// remember and disable boxes hidden, OK only with a password. True and the
// password on OK; false and "" on anything else.
bool PromptPassword(const QString &Caption, const QString &Prompt, QString &Password, bool Warn);

} // namespace bvx
