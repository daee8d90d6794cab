#pragma once
// Frames of the macros that change something outside the inserted text:
// create or change a phrase, set a counter variable, switch the keyboard
// layout.

#include "macrodialogs/macro_base_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace bvx
{

class TCustomQozData;
class TMacroEditFrame;
class TStdSpinEdit;

// setphrase: description, content, the phrase to change and its folder.
class TSetPhForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSetPhForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override;
    void SetPhData(TCustomQozData *Data);
    void SetParentData(TCustomQozData *Data);
    void PhLblClick();
    void ParentLblClick();
    TCustomQozData *PhData() const { return fPhData; }
    TCustomQozData *ParentData() const { return fParentData; }
    QWidget *TopPanel, *DefPanel, *BottomPanel;
    QLineEdit *DescEdit;
    TMacroEditFrame *MacroEditor;
    QLabel *PhLbl, *ParentLbl;
    QToolButton *ClearPhBtn, *ClearParentBtn;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowRow(QLabel *Lbl, QToolButton *Clear, TCustomQozData *Data);
    TCustomQozData *fPhData = nullptr;
    TCustomQozData *fParentData = nullptr;
};

// setvar: the counter variable by autotext, its new value and increment.
class TSetVarForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TSetVarForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    void BrowseStartBtnClick();
    QLineEdit *ATextEdit;
    TStdSpinEdit *ValueEdit, *IncEdit;
    QToolButton *BrowseStartBtn;
};

// The keyboard layouts of the display as (language name, layout identifier)
// pairs; layouts without a known identifier are left out.
struct TKeyboardLayoutItem {
    QString Name;
    QString KLID;
};
QList<TKeyboardLayoutItem> ListKeyboardLayouts();

// setlayout: one of the installed keyboard layouts.
class TLayoutForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TLayoutForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    QComboBox *LayCombo;
};

} // namespace bvx
