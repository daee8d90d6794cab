/*
 * Declares four frames built on one pattern: SetParameters loads a macro's text into the widgets,
 * private handlers react to edits, and GetParameters writes the text out again.
 */
#pragma once
// Frames of the macros that compute or pick a value: calc (an expression
// with number formatting and a live preview), datecalc (two dates and a
// unit), numlist (list numbering) and the gender word switch.

#include "macrodialogs/macro_base_frame.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace bvx
{

class TMacroEditFrame;
class TStdSpinEdit;

class TCalcDlg : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TCalcDlg(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    void SetOuterEmbedMode(bool Value) override;

    QLabel *TipLbl, *ExpLbl, *PreviewLbl;
    QGroupBox *FormatGroup, *PreviewGroup;
    TStdSpinEdit *DigEdit;
    QComboBox *RoundCombo, *DSCombo, *TSCombo;
    TMacroEditFrame *MacroEditor;

private:
    // Supplies the formatting options alone, so that GetParameters and the preview work from the
    // same text.
    QString OptionsText();
    // Serves RoundCombo and DSCombo as well; Sender tells them apart.
    void TSComboChange(QComboBox *Sender);
    void RefreshItems();
    void UpdatePreview();
    // True while SetParameters fills the widgets, so that handlers leave the values alone.
    bool fLoading = false;
};

class TMacroDlgDateCalc : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgDateCalc(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    TMacroEditFrame *MacroEditorDate1, *MacroEditorDate2;
    // The item index is written as the mode number, so the item order is fixed.
    QComboBox *ModeCombo;
};

class TMacroDlgNumList : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgNumList(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool CanResizeVertically() override { return false; }
    QLineEdit *StyleEdit, *LevelEdit, *StartEdit;
};

class TMacroDlgMTGender : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TMacroDlgMTGender(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    bool CanResizeVertically() override { return false; }
    TMacroEditFrame *MacroEditorFem, *MacroEditorMal, *MacroEditorNeu;

private:
    void EditorChanged(TMacroEditFrame *Sender);
    // Set once the first SetParameters has installed the editors' change handlers.
    bool fConnected = false;
    // True while EditorChanged fills the other fields, so its own SetText calls start no new
    // lookup.
    bool fFilling = false;
};

} // namespace bvx
