#pragma once
// Where the output of an item goes and with which parameters: inherited
// from its folder, the focused application, a chosen program and window,
// the clipboard, a file or a mail. The caller sets ExecTarget and
// ExecTargetParams, shows the dialog and reads both back after OK.

#include <QComboBox>
#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bvx
{

// The application list: refilled by its owner each time before it drops down.
class TTargetAppCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TExecTargetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TExecTargetDlg(QWidget *Parent = nullptr);

    // 0 inherit, 1 current application, 2 program/window, 3 clipboard,
    // 4 file, 5 mail. Write the target before its parameters.
    int ExecTarget() const;
    void SetExecTarget(int Value);
    // Targets 4 and 5: the parameter text; 2: application "|" title ("*":
    // any window); other targets: empty.
    QString ExecTargetParams() const;
    void SetExecTargetParams(const QString &Value);
    // Chooses the application (lower-case part of its executable path;
    // empty or "*": the current application) and the window title ("*": any).
    void SelectTarget(const QString &App, const QString &Title);
    // Lists the windows of other programs again; the chosen entry stays.
    void FillAppCombo();

    // Numbers of the application entries.
    enum : int { aoSeparator = 0, aoCurrent = 1, aoOther = 2, aoFirstApp = 100 };
    int AppNumber(int Index) const;

    QComboBox *TrgCombo;
    QLabel *ParamLbl;
    QLineEdit *ParamEdit;
    TTargetAppCombo *AppCombo;
    QComboBox *TitleEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    // "executable path=title" of a listed window, or a name as given.
    QStringList Apps;
    bool SkipIndexChange = false;

    // The windows offered ("lower-case path=title"; unset: the desktop's
    // top windows) and a program's window titles (unset: its windows).
    std::function<void(QStringList &List)> ListWindows;
    std::function<void(QStringList &List, const QString &ExeFilter)> ListTitles;

private:
    void TargetChange();
    void AppChange();
    void FillTitles();
    void EnsureFilled();
    QString AppPath(int Number) const;
    bool fFilled = false;
};

} // namespace bvx
