#pragma once
// The question asked when a phrase file is unloaded: also delete the file
// from the disk, and with it its backups.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace bvx
{

class TUnloadDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TUnloadDlg(QWidget *Parent = nullptr);

    QLabel *MessageLbl;
    QCheckBox *DelFileCheck;
    // Only while the file itself is deleted.
    QCheckBox *DelBackupCheck;
    QPushButton *YesBtn;
    QPushButton *NoBtn;

protected:
    void showEvent(QShowEvent *E) override;

private:
    void PlaceControls();
};

} // namespace bvx
