#pragma once
// The length limits of "Delete phrases by length": phrases whose measured
// text is at least From and at most End characters long go.

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace bvx
{

class TRemPhDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRemPhDlg(QWidget *Parent = nullptr);
    QSpinBox *FromEdit = nullptr, *EndEdit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

private:
    // OK only while the limits make a range (From at least 1, not above End).
    void UpdateOK();
};

} // namespace bvx
