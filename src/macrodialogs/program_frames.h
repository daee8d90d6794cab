#pragma once
// Frames of the macros that start or open something outside the program:
// run a program, open a file, open a folder, open an address in a browser,
// read an environment variable and bring a window to the front.

#include "macrodialogs/macro_base_frame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;
class TWebBrowserList;

// run: the program or document, its arguments and its working folder.
class TRunForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TRunForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    bool CanResizeVertically() override { return false; }
    void BrowsePathBtnClick();
    void BrowseDirBtnClick();
    QLineEdit *PathEdit, *ParamEdit, *DirEdit;
    QToolButton *BrowsePathBtn, *BrowseDirBtn;
};

// open and the file macros: one path in a macro editor field.
class TOpenForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TOpenForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetCurMacroIndex(int AIndex) override;
    bool CanResizeVertically() override { return false; }
    void BrowsePathBtnClick();
    QLabel *PathLbl, *TipLbl;
    TMacroEditFrame *MacroEditor;
    QToolButton *BrowsePathBtn;
    // The open dialog's filter, language form ("Name|Patterns|...").
    QString Filter;
};

// openfolder: a folder, or a file shown selected in its folder.
class TFolderDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TFolderDlg(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void BrowsePathBtnClick();
    TMacroEditFrame *MacroEditor;
    QCheckBox *SelCheck;
    QToolButton *BrowsePathBtn;
};

// url: the address, the browser (system default, an installed one or a
// program of the user's) and the wait for the page.
class TUrlForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TUrlForm(QWidget *Parent = nullptr);
    ~TUrlForm() override;
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void SelectBrowser();
    void BrowserComboChange();
    void BrowsePathBtnClick();
    TMacroEditFrame *MacroEditor;
    QComboBox *BrowserCombo;
    QLabel *CustomLbl, *toLbl1, *toLbl2;
    QLineEdit *CustomBrowserEdit;
    QToolButton *BrowsePathBtn;
    QCheckBox *WaitCheck;
    TStdSpinEdit *TimeoutEdit;
    std::unique_ptr<TWebBrowserList> Browsers;
    QString SelectedBrowser;
};

// env: one environment variable, with its current value as preview.
class TEnvForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TEnvForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    void EnvComboChange();
    QComboBox *EnvCombo;
    QLabel *PreviewLbl;
};

// focus: the window by title and program, and the state to give it.
class TFocusForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TFocusForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void ProcessComboChange();
    QComboBox *WndEdit, *StateCombo, *ProcessCombo;
};

} // namespace bvx
