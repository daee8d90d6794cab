#pragma once
// The choice shown when the phone phrase file is to be opened and the cloud
// drive's folder that should hold it is missing: download the cloud drive's
// program, or name the file's place by hand.
#include <QDialog>

class QLabel;
class QPushButton;

namespace bvx
{

class TGDriveDlg : public QDialog
{
public:
    // The modal result of "Download": the caller opens the download page.
    static constexpr int mrDownload = 5;

    explicit TGDriveDlg(QWidget *Parent = nullptr);

    QLabel *MsgLbl = nullptr;
    QPushButton *DownloadBtn = nullptr; // result mrDownload
    QPushButton *ManualBtn = nullptr;   // default, QDialog::Accepted
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
};

} // namespace bvx
