#pragma once
// Frames of the date picker macros (a dialog of its own, or a field of the
// fill-in form) and of the message box whose buttons may each insert a phrase.

#include "macrodialogs/form_field_frames.h"

class QButtonGroup;
class QListWidget;

namespace bvx
{

class TCalendarForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    // The form-field row edits a field of the fill-in form.
    void SetCurMacroIndex(int AIndex) override { SetIsFormCtrl(AIndex == 48); }
    bool IsFormCtrl() const { return fIsFormCtrl; }
    void SetIsFormCtrl(bool Value);
    void FormatListClick();
    void FillFormatList();
    void UpdatePreview();
    void ShComboChange();
    // The shift unit letter of the chosen unit, empty without one.
    QString ShiftUnit() const;

    QListWidget *FormatList;
    QCheckBox *ManCheck;
    QComboBox *ShCombo, *LocaleCombo;
    QRadioButton *FixedRadio, *ShiftRadio, *CurRadio;
    TStdSpinEdit *ShEdit;
    QLineEdit *HeadEdit;
    QDateEdit *DefEdit;
    TMacroEditFrame *MacroEditorFormat;
    QLabel *LocaleLbl, *PreviewLbl;
    TVisGroupRow Vis;

private:
    bool fIsFormCtrl = false;
    bool fFilling = false;
    QString fMain;
};

class TMsgBoxDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMsgBoxDlg(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void ModeComboChange();
    // Button Index (0 to 2): its phrase, or none.
    void SetButtonData(int Index, TCustomQozData *Node);
    TCustomQozData *ButtonData(int Index) const { return fData[Index]; }
    // The item picker for button Index.
    void IdLblClick(int Index);
    int Mode() const;
    // The default button, 0 to 2.
    int DefaultButton() const;

    QLineEdit *HeadEdit;
    TMacroEditFrame *MacroEditor;
    QComboBox *ModeCombo;
    QRadioButton *BtnRadio[3];
    QLabel *BtnLbl[3], *IdLbl[3];
    QToolButton *ClearBtn[3];

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TCustomQozData *fData[3] = {nullptr, nullptr, nullptr};
    QString fKeepKey[3], fKeepText[3];
};

} // namespace bvx
