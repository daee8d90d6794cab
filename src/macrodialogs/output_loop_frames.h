#pragma once
// Frames of the output-file, file-dialog, loop and clipboard-item macros.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;

// output: the target file, a word-processor template, the content and a
// program that opens the result.
class TMacroDlgOutput : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgOutput(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void TargetEditChange();
    void AppCheckClick();
    void BrowsePathBtnClick();
    void BrowseTemplateBtnClick();
    void BrowseAppBtnClick();

    QLineEdit *TargetEdit, *TemplateEdit, *AppEdit;
    QToolButton *BrowsePathBtn, *BrowseTemplateBtn, *BrowseAppBtn;
    QCheckBox *AppCheck;
    TMacroEditFrame *MacroEditor;

private:
    QString fMain;
};

// opendlg and savedlg: title, default extension, file name and folder.
class TMacroDlgOpenDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgOpenDlg(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void BrowsePathBtnClick();
    // Without dots and stars, trimmed: "*.txt" is "txt".
    static QString CleanExtension(const QString &Ext);

    QLineEdit *TitleEdit, *ExtEdit, *DirEdit, *FileEdit;
    QToolButton *BrowsePathBtn;

private:
    QString fMain;
};

class TMacroDlgLoop : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgLoop(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override;

    QWidget *DefPanel, *MainPanel;
    TMacroEditFrame *MacroEditor, *CountEdit;
};

class TMacroDlgInsertClb : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgInsertClb(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    void QozClbCheckClick();

    QRadioButton *WinClbCheck, *QozClbCheck;
    QLabel *ItemLbl;
    TStdSpinEdit *ItemEdit;
};

} // namespace bvx
