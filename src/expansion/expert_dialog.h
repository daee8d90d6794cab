#pragma once
// The expert boundary options of an autotext: what must stand before and
// after it, whether the trailing character goes, and (for folder defaults)
// whether the options apply to the folder's items.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace bvx
{

class TAutotextEvent;

// Read by the main window when it applies folder autotext options to many items.
extern bool ExpertApplyToItems;
extern bool ExpertApplyRecursive;

class TExpertDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TExpertDlg(QWidget *Owner = nullptr);
    ~TExpertDlg() override;

    // Fills the dialog from a trigger, or with fixed values for null.
    void LoadTrigger(const TAutotextEvent *AData);
    void OKBtnClick();
    void DefsBtnClick();
    // Mode of the left list (index + 1), kept when the user left a mode without entry alone.
    int LeftMode() const;
    int RightMode() const;
    // Writes the dialog's choices into ATrigger (left and right modes, sets,
    // trailing-character removal, timing).
    void StoreInto(TAutotextEvent *ATrigger) const;

    QLabel *TopLbl = nullptr;
    QComboBox *LeftEdit = nullptr, *RightEdit = nullptr, *TimingCombo = nullptr;
    QCheckBox *RemCharCheck = nullptr, *MultiCheck = nullptr, *RecurseCheck = nullptr;
    QCheckBox *AutoPasteCheck = nullptr, *CaseCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DefsBtn = nullptr;
    bool RegExMode = false;
    QString LChars, RChars;

protected:
    void showEvent(QShowEvent *E) override;

private:
    void LeftEditChange(QComboBox *List);
    void UpdateHints();

    // Modes the lists have no entry for, kept while the user leaves the list alone.
    int fKeptLeft = -1, fKeptRight = -1;
    bool fLoading = false;
};

} // namespace bvx
