// The choice when a phrase file starts to be shared: a new shared file,
// joining one, or searching the cloud folders for one.
#pragma once

#include <QDialog>

class QCommandLinkButton;
class QLabel;
class QRadioButton;

namespace bvx
{

class TSyncActDlg : public QDialog
{
    Q_OBJECT
public:
    // Note: a line shown above the question (empty: none).
    explicit TSyncActDlg(const QString &Note, QWidget *Parent = nullptr);

    enum TChoice { scNone = -1, scNew = 0, scJoin = 1, scCloud = 2 };
    // What the user picked; scNone after Cancel or the close button.
    TChoice Choice() const;

    QLabel *NoteLbl = nullptr;
    QLabel *TopLbl = nullptr;
    QCommandLinkButton *SyncNewBtn = nullptr;
    QCommandLinkButton *SyncJoinBtn = nullptr;
    QCommandLinkButton *SyncCloudBtn = nullptr;
    QCommandLinkButton *SyncCancelBtn = nullptr;
    QRadioButton *SyncNewRadio = nullptr;
    QRadioButton *SyncJoinRadio = nullptr;
    QRadioButton *SyncCloudRadio = nullptr;
};

// Asks with the dialog; the choice as TSyncActDlg::TChoice.
int AskSyncAction(const QString &Note, QWidget *Parent);

} // namespace bvx
