#pragma once
// The frame of the macros that bring another phrase into this one (insert
// and embed): the target by autotext or by its path in the phrase tree, and
// for a target standing for several items which one to take.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace bvx
{

class TCustomQozData;
class TMacroEditFrame;
class TStdSpinEdit;

// Whether Autotext stands for several items: more than one item has it, or
// the only one is a folder.
bool IsRandomInsertAutotext(const QString &Autotext);

class TInsertForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TInsertForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    QString GetAutoVarName() override;
    int GetCurMacroIndex(int) override;
    void SetCurMacroIndex(int AIndex) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }
    void SetCurData(TCustomQozData *Data);
    TCustomQozData *CurData() const { return fCurData; }
    void idRadioClick();
    void AbbrevEditChange(bool FromRadio = false);
    void BrowsePathBtnClick();
    void idLblClick();

    QLabel *TipLbl, *idLbl, *MultLbl;
    QGroupBox *TopGroup, *BottomGroup;
    QWidget *MultiPanel;
    QRadioButton *atextRadio, *idRadio, *ManualRd, *ItemRd, *RandomRd;
    TMacroEditFrame *MacroEditor;
    QToolButton *BrowsePathBtn;
    TStdSpinEdit *ItemEdit;
    QCheckBox *InheritCheck, *EmbedCheck;
    int MacroIndex = 10;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SetMulti(bool M);
    void UpdateOkButton();
    bool fSkipChange = false;
    TCustomQozData *fCurData = nullptr;
};

} // namespace bvx
