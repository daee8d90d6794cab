#pragma once
// The parameter frame of the datetime macro: a format from live preset
// samples or written, shifts of date, time and weekday, rounding, a fixed
// value and a locale, with a preview of what the macro gives now.

#include "macrodialogs/macro_base_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;

namespace bvx
{

class TEditValueFrame;
class TMacroEditFrame;
class TStdSpinEdit;

class TDateTimeForm : public TMacroBaseFrame
{
    Q_OBJECT
public:
    explicit TDateTimeForm(QWidget *Parent = nullptr);
    QString GetParameters() override;
    void SetParameters(const QString &Value) override;
    bool ResizeUI(int &NewWidth, int &NewHeight) override;
    TFormBorderStyle GetMacroFormBorderStyle() override { return TFormBorderStyle::bsDialog; }

    static QString PresetOption(int Row);
    static int PresetCount();

    QLabel *TipLbl, *PresetLbl, *FormatLbl, *LocaleLbl, *ValLbl, *PreviewLbl;
    QListWidget *FormatList;
    TMacroEditFrame *MacroEditorFormat;
    QComboBox *LocaleCombo;
    TEditValueFrame *MacroEditorValue = nullptr;
    QGroupBox *ShiftGroup, *RoundGroup, *PreviewGroup;
    TStdSpinEdit *DtShEdit, *TimeShEdit, *DayShEdit;
    QComboBox *DtShCombo, *TimeShCombo, *DayShCombo, *RoundCombo;
    QCheckBox *RoundCheck, *PosRoundCheck;

private:
    void FillPresets();
    void FormatListClick();
    void FormatEditChange();
    void RoundCheckClick();
    void LocaleComboChange();
    QString LocaleName() const;
    QString lastFormat;
    bool SkipParse = false;
};

} // namespace bvx
