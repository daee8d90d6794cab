#pragma once
// The small dialog in which the user chooses how the program looks for new
// versions: the update channel, beta versions and silent installation.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace bvx
{

class TUpdateConfigDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TUpdateConfigDlg(QWidget *Parent = nullptr);

    QLabel *TipLbl;
    // "Do not check", major versions, minor versions, experimental versions,
    // experimental versions with betas.
    QComboBox *UpdatesCombo;
    QLabel *UpdWarnImg;
    QCheckBox *BetaCheck;
    QCheckBox *SilentUpdateCheck;
    QLabel *SilentUpdInfoImg;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void UpdatesComboChange();
    void ShowSilentHint();
};

} // namespace bvx
