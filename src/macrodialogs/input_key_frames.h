#pragma once
// Frames of the macros that ask for a value, press keys, give a character or
// a random number, wait, work the clipboard or change how the rest of a
// phrase is pasted.

#include "macrodialogs/macro_base_frame.h"

#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;

// input: header, default, single line and the input requirement, with a
// regular expression of the user's own.
class TInputMForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TInputMForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    bool CanResizeVertically() override;
    void DescEditChange();
    void ReqComboChange();
    void ReqComboCloseUp();
    void SingleCheckClick();
    // The text of the expression field, its placeholder counting as empty.
    QString Expression() const;
    void RegExComboExit();
    void RegExComboEnter();

    QLineEdit *DescEdit;
    QCheckBox *SingleCheck;
    QComboBox *ReqCombo, *RegExCombo;
    QLabel *TipLbl;
    TMacroEditFrame *MacroEditor;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString fMain;
};

// The key-press macro: its whole body (modifiers, a key or characters, a count).
class TSimKeyForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSimKeyForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    QComboBox *ModCombo, *KeysCombo;
    QLineEdit *CharsEdit;
    TMacroEditFrame *CountEdit;
};

class TAscForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TAscForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    // The list of the codes 33 to 255 with their characters.
    void CharComboDropDown();

    QComboBox *CharCombo;

private:
    // What the field showed for a code below 33, and that code.
    std::pair<QString, QString> fShownCode;
};

class TRndForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TRndForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    TStdSpinEdit *ValueEdit;
};

class TSleepForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSleepForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    TStdSpinEdit *ValueEdit;
};

class TClipboardForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TClipboardForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    int ItemIndex() const;

    QButtonGroup *ActGroup;
    QRadioButton *CutRadio, *CopyRadio, *PasteRadio;
};

class TPasteOptsForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TPasteOptsForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    int ItemIndex() const;

    QButtonGroup *ActGroup;
    QRadioButton *AutoRadio, *KeyRadio, *ClipboardRadio;
    TStdSpinEdit *DelayEdit;

private:
    QString fMain;
};

} // namespace bvx
