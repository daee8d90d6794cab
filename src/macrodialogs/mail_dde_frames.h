#pragma once
// Frames of the macros that hand data to other programs or services: mail
// (plain and through the mail system, with attachments), DDE request, macro
// and poke, the data of a received mail item, a status post, a shortened
// address and the learned-words file.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace bvx
{

class TMacroEditFrame;

class TMailForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMailForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TMacroEditFrame *ToEdit, *MacroEditor;
    QLineEdit *CCEdit, *BccEdit, *SubjEdit;
};

class TDDEForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TDDEForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    // dde reads an item, ddemacro runs a command: the option and its label.
    void SetCurMacroIndex(int AIndex) override;
    QLineEdit *AppEdit, *TopicEdit;
    QLabel *ItemLbl;
    TMacroEditFrame *MacroEditor;
    QString DataParam = QStringLiteral("-item");
};

class TDDESetForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TDDESetForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QLineEdit *AppEdit, *TopicEdit, *ItemEdit;
    TMacroEditFrame *MacroEditor;
};

class TMacroDlgOlData : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgOlData(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    QComboBox *ParamCombo;
};

// The mail through the mail system: recipients, subject, body, an outside
// file or a stored file phrase as attachment, HTML and send at once.
class TMailFormMAPI : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMailFormMAPI(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void OpenBtnClick();
    void SelPhraseBtnClick();
    TMacroEditFrame *ToEdit, *AttachEdit, *InsertEdit, *MacroEditor;
    QLineEdit *CCEdit, *BccEdit, *SubjEdit;
    QRadioButton *FileRadio, *PhraseRadio, *NoneRadio;
    QCheckBox *HTMLCheck, *SendCheck;
    QToolButton *OpenBtn, *SelPhraseBtn;
};

// Shared by the status post and the address shortener: user, a secret
// (password or API key, masked) and the main text.
class TServiceLoginFrame : public TMacroBaseFrame
{
    Q_OBJECT
public:
    TServiceLoginFrame(int TipId, const QString &Tip, int PassId, const QString &Pass, QWidget *Parent);
    QLabel *TipLbl, *PassLbl;
    QLineEdit *UsrEdit, *PassEdit;
    TMacroEditFrame *MacroEditor;

protected:
    void ReadOptions(const QString &Value, const QString &TextOption, const QString &SecretOption, bool BareText);
    QString WriteOptions(const QString &TextOption, const QString &SecretOption) const;
};

class TMacroDlgTwitter : public TServiceLoginFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgTwitter(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
};

class TMacroDlgBitly : public TServiceLoginFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgBitly(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
};

class TMacroDictDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDictDlg(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void BrowsePathBtnClick();
    TMacroEditFrame *MacroEditor;
    QCheckBox *ReadOnlyCheck;
    QToolButton *BrowsePathBtn;
};

} // namespace bvx
