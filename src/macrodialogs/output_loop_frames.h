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

class TCustomQozData;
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

// docgen: the folder the document's phrases start from, the folder that keeps
// the templates, the default template, a header, and an output file with its
// own template and a program that opens it. Each of the three nodes is either
// named by autotext (an edit and its browse button) or chosen in the tree
// (a label showing the node, with a clear button).
class TMacroDlgDocgen : public TMacroBaseFrame
{
    Q_OBJECT
public:
    enum TChoice { dcStartFolder, dcTemplatesFolder, dcDefaultTemplate };

    explicit TMacroDlgDocgen(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }

    void SetStartFolder(TCustomQozData *Node) { SetChoiceNode(dcStartFolder, Node); }
    void SetTemplatesFolder(TCustomQozData *Node) { SetChoiceNode(dcTemplatesFolder, Node); }
    void SetDefaultTemplate(TCustomQozData *Node) { SetChoiceNode(dcDefaultTemplate, Node); }
    // The node of a choice: the one its autotext names while the edit is
    // shown, else the node chosen in the tree.
    TCustomQozData *ChoiceNode(TChoice Choice) const;
    // Whether the choice is named by autotext (else by a node of the tree).
    bool IsAutotextForm(TChoice Choice) const { return fRows[Choice].Autotext; }
    void SetChoiceNode(TChoice Choice, TCustomQozData *Node);
    // The autotext form with Autotext in the edit.
    void SetChoiceAutotext(TChoice Choice, const QString &Autotext);
    // Name + autotext in the autotext form, NameId + the node's path in the
    // node form, nothing without either.
    void WriteChoice(TChoice Choice, const QString &Name, QString &Text) const;

    void BrowseStartBtnClick() { PickChoice(dcStartFolder); }
    void BrowseTplDirBtnClick() { PickChoice(dcTemplatesFolder); }
    void BrowseTplBtnClick() { PickChoice(dcDefaultTemplate); }
    void FileCheckClick();
    void BrowseFileBtnClick();
    void BrowseDocTplBtnClick();
    void BrowseAppBtnClick();

    QLineEdit *StartFldrEdit, *TplEdit, *DefTplEdit, *DescEdit, *AppEdit;
    QToolButton *BrowseStartBtn, *BrowseTplDirBtn, *BrowseTplBtn;
    QToolButton *BrowseFileBtn, *BrowseDocTplBtn, *BrowseAppBtn;
    QToolButton *ClearStartFldrBtn, *ClearTplBtn, *ClearDefTplBtn;
    QLabel *StartFldrIdLbl, *TplIdLbl, *DefTplIdLbl;
    QCheckBox *FileCheck, *DocTplCheck, *AppCheck;
    TMacroEditFrame *FileEdit, *DocTplEdit;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct TRow {
        QLineEdit *Edit;
        QToolButton *Browse, *Clear;
        QLabel *IdLbl;
        TCustomQozData *Node = nullptr;
        bool Autotext = false;
    };
    void PickChoice(TChoice Choice);

    TRow fRows[3];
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
