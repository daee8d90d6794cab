/*
 * Asks a modal question and reports the answer as the dialog's result. The constructor wires three
 * buttons: the download button ends with mrDownload, the default button with Accepted and the
 * cancel button with Rejected. No page is opened and no file chosen here, so the caller has to act
 * on the result of exec().
 */
#include "datatools/gdrive_dialog.h"

#include "ui/language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace bvx
{

TGDriveDlg::TGDriveDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("GDriveDlg"));
    setWindowTitle(AppTextOr(837, "Information"));
    MsgLbl = new QLabel(AppTextOr(65, "No Google Drive folder was found on this computer. The phone phrase file is "
                                      "kept there. Install Google Drive for the desktop, or name the place of the "
                                      "file yourself."),
                        this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setWordWrap(true);
    DownloadBtn = new QPushButton(AppTextOr(67, "Download Google Drive"), this);
    DownloadBtn->setObjectName(QStringLiteral("DownloadBtn"));
    ManualBtn = new QPushButton(AppTextOr(66, "Manually specify the phone phrase file location"), this);
    ManualBtn->setObjectName(QStringLiteral("ManualBtn"));
    ManualBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(701, "&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // mrDownload is 5, apart from Rejected (0) and Accepted (1), so a caller that tests only for
    // Accepted treats a download as a refusal.
    connect(DownloadBtn, &QPushButton::clicked, this, [this] { done(mrDownload); });
    connect(ManualBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DownloadBtn);
    buttons->addStretch(1);
    buttons->addWidget(ManualBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MsgLbl);
    layout->addSpacing(24);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(460);
}

void TGDriveDlg::showEvent(QShowEvent *Event)
{
    // As high as the message and the buttons with room between them.
    adjustSize();
    // The size is settled first because QDialog places the window in its own show handler, using
    // the size it has then.
    QDialog::showEvent(Event);
}

} // namespace bvx
