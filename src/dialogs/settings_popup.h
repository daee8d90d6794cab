#pragma once
// The settings pages of the pop-up menus: the layout, sorting, hints and
// position of the entries; their colours and font with a preview; the keys
// used inside a pop-up; and the typed quick search.

#include "dialogs/settings_page_group.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace bvx
{

class TExHotkeyEdit;
class TStdSpinEdit;
class TSettings;

// Sort settings of the pop-ups as the page shows them.
struct TPopupSortChoice {
    bool Sorted = false;
    int Type = 0;      // 0 alphabetically, 1 by length
    int Column = 0;    // 0 description, 1 autotext, 2 usage, 3 last used
    int Direction = 0; // 0 ascending, 1 descending
};
// The page's choice from the stored mode, column and direction.
TPopupSortChoice SortChoiceOf(int Mode, int Column, int Direction);
// The stored mode, column and direction of a choice; Column keeps the stored
// column for the sorts that do not use one.
void StoreSortChoice(const TPopupSortChoice &Choice, int &Mode, int &Column, int &Direction);

// The two rows of a pop-up drawn in the pop-up's colours and font.
class TPopupPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TPopupPreview(QWidget *Parent, TSettings *Settings);
    // Measures the rows in the chosen font; a font whose rows do not fit the
    // page takes the system menu font instead.
    void SizePreview(const QFont &Chosen);
    const QFont &MenuFont() const { return fFont; }
    // The colour entry (of the colour list) under a point; -1: none.
    int EntryAt(const QPoint &Pos) const;
    std::function<void(int Entry, bool RightButton)> OnPick;

protected:
    void paintEvent(QPaintEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    QSize sizeHint() const override;

private:
    QString Caption(int Row, int Column) const;
    int CellWidth(int Row, int Column) const;
    TSettings *fSettings;
    QFont fFont;
    int fRowHeight = 20, fRowWidth = 200;
};

class TPopupPages : public TSettingsPageGroup
{
public:
    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
    void Translate(TSettingsForm &Form) override;

    // The colour shown for a colour entry, and a new one for it (written
    // into the settings at once, as the user sees it in the preview).
    uint32_t EntryColor(int Entry) const;
    void ApplyColor(uint32_t Color);
    void SetAllTextColors(uint32_t Color);
    // The pop-up font chosen (written at once).
    void ApplyFont(const QFont &Font);

    // PopupTab
    QComboBox *PopupModeCombo = nullptr, *SortTypeCombo = nullptr, *SortColCombo = nullptr,
              *SortDirCombo = nullptr, *PopupPosCombo = nullptr, *PosCombo = nullptr;
    QCheckBox *SortCheck = nullptr, *PopupHintCheck = nullptr, *FilterTrayCheck = nullptr,
              *ShowExtraButtonsCheck = nullptr, *ShowTitleCheck = nullptr, *AccCheck = nullptr;
    TStdSpinEdit *PopupHintEdit = nullptr, *RefineEdit = nullptr;
    QLabel *PosLbl = nullptr;
    // PopupColorsTab
    TPopupPreview *MenuBox = nullptr;
    QComboBox *MenuColorCombo = nullptr;
    QPushButton *ColorEdit = nullptr, *FontBtn = nullptr, *ResetPopupSizeBtn = nullptr;
    QCheckBox *DarkColorsCheck = nullptr;
    // PopupHotkeysTab
    TExHotkeyEdit *ExecEdit = nullptr, *ExtraKeyEdit = nullptr, *qsHotkeyEdit = nullptr;
    QComboBox *PopModCombo = nullptr, *PopRangeCombo = nullptr;
    // QuickSearchTab
    QCheckBox *qsInlineCheck = nullptr, *qsCaseCheck = nullptr, *qsRecurseCheck = nullptr,
              *qsExtCheck = nullptr, *qsDescCheck = nullptr, *qsQuickJumpCheck = nullptr;

    // The font dialog (tests install their own); false: cancelled.
    std::function<bool(QFont &Font)> ChooseFont;
    // The colour dialog; false: cancelled.
    std::function<bool(uint32_t &Color)> ChooseColor;

private:
    void ColumnRule();
    void PositionRule();
    void ShowEntryColor();
    void UpdateResetSizeBtn();
    TSettingsForm *fForm = nullptr;
};

} // namespace bvx
