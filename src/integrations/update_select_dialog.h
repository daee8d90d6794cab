#pragma once
// The window in which the user chooses one of the offered updates and what
// to do with it: install it silently, download and install it now, be
// reminded later, or skip the offered versions.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace bvx {

class TUpdateSelDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TUpdateSelDlg(QWidget *Parent = nullptr);

    // One line of the offer list; Kind is the update kind it stands for.
    void AddOffer(const QString &Text, int Kind);
    // The kind of the selected line, or -2.
    int SelectedKind() const;
    // The action the radio buttons stand for: -1 silent, 0 install now,
    // 1 remind later, 2 skip.
    int ChosenAction() const;

    QLabel *MsgLbl, *LogoImg, *SelLbl, *HTMLbl, *ActLbl;
    QComboBox *SelUpdCombo;
    QRadioButton *SilentRadio, *RadioButton2, *RadioButton3, *RadioButton4;
    QPushButton *YesBtn, *CancelBtn;
    bool SkipCheck = false;
    QString MessageHTML;

protected:
    void showEvent(QShowEvent *E) override;

private:
    void SelUpdComboChange();
    void SilentRadioClick(bool Checked);
};

} // namespace bvx
