#include "mainwindow/files/unload_dialog.h"

#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace bvx
{

TUnloadDlg::TUnloadDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("UnloadDlg"));
    setWindowTitle(AppTextOr(824, "Unload phrase file"));
    MessageLbl = new QLabel(AppTextOr(2711, "Unload this phrase file?"), this);
    MessageLbl->setObjectName(QStringLiteral("MessageLbl"));
    MessageLbl->setTextFormat(Qt::PlainText);
    MessageLbl->setWordWrap(true);
    DelFileCheck = new QCheckBox(AppTextOr(4408, "Also delete the file from the disk"), this);
    DelFileCheck->setObjectName(QStringLiteral("DelFileCheck"));
    DelBackupCheck = new QCheckBox(AppTextOr(4410, "Also delete its backups"), this);
    DelBackupCheck->setObjectName(QStringLiteral("DelBackupCheck"));
    DelBackupCheck->setEnabled(false);
    YesBtn = new QPushButton(AppTextOr(811, "&Yes"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    NoBtn = new QPushButton(AppTextOr(812, "&No"), this);
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    NoBtn->setDefault(true);
    connect(DelFileCheck, &QCheckBox::toggled, DelBackupCheck, &QCheckBox::setEnabled);
    connect(YesBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(NoBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TUnloadDlg::showEvent(QShowEvent *E)
{
    PlaceControls();
    DelFileCheck->setFocus();
    QDialog::showEvent(E);
}

void TUnloadDlg::PlaceControls()
{
    const int margin = ScaleFor96(12, this);
    const int width = std::max(ScaleFor96(380, this), MessageLbl->sizeHint().width() + 2 * margin);
    const int inner = width - 2 * margin;
    MessageLbl->setGeometry(margin, margin, inner, MessageLbl->heightForWidth(inner));
    DelFileCheck->setGeometry(margin, MessageLbl->geometry().bottom() + 1 + ScaleFor96(18, this),
                              inner, DelFileCheck->sizeHint().height());
    DelBackupCheck->setGeometry(margin, DelFileCheck->geometry().bottom() + 1 + ScaleFor96(8, this),
                                inner, DelBackupCheck->sizeHint().height());
    const QCheckBox *last = DelBackupCheck->isHidden() ? DelFileCheck : DelBackupCheck;
    const int buttonHeight = std::max(YesBtn->sizeHint().height(), NoBtn->sizeHint().height());
    const int height = last->geometry().bottom() + 1 + buttonHeight + ScaleFor96(24, this);
    const int buttonWidth =
        std::max({YesBtn->sizeHint().width(), NoBtn->sizeHint().width(), ScaleFor96(80, this)});
    const int buttonTop = height - margin - buttonHeight;
    NoBtn->setGeometry(width - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    YesBtn->setGeometry(NoBtn->x() - ScaleFor96(6, this) - buttonWidth, buttonTop, buttonWidth,
                        buttonHeight);
    setFixedSize(width, height);
}

} // namespace bvx
