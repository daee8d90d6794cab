#pragma once
// "Set/Change Password": a phrase file's new password, typed twice, with
// when it is asked for.

#include "popupmenu/main_popups.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bvx
{

class TPassEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPassEditDlg(QWidget *Parent = nullptr);
    // Shows the file's texts and choices; the answers go back into Edit on OK.
    void Load(const TPasswordEdit &Edit);
    void Store(TPasswordEdit &Edit) const;
    QLineEdit *PassEdit() const { return fPass; }
    QLineEdit *ConfirmEdit() const { return fConfirm; }
    QPushButton *OkButton() const { return fOk; }

private:
    void UpdateOk();
    QLabel *fTip;
    QLineEdit *fPass, *fConfirm;
    QRadioButton *fOnStart, *fOnView;
    QCheckBox *fOnOpen, *fSave;
    QPushButton *fOk;
};

} // namespace bvx
