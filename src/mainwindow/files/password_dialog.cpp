#include "mainwindow/files/password_dialog.h"

#include "phrasedata/services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bvx
{

TPassEditDlg::TPassEditDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TPassEditDlg"));
    setWindowTitle(QStringLiteral("Set/Change Password"));
    auto *layout = new QVBoxLayout(this);
    fTip = new QLabel(this);
    fTip->setTextFormat(Qt::PlainText);
    fTip->setWordWrap(true);
    layout->addWidget(fTip);
    auto *form = new QFormLayout;
    fPass = new QLineEdit(this);
    fPass->setObjectName(QStringLiteral("PassEdit"));
    fPass->setEchoMode(QLineEdit::Password);
    fConfirm = new QLineEdit(this);
    fConfirm->setObjectName(QStringLiteral("ConfirmEdit"));
    fConfirm->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), fPass);
    form->addRow(QStringLiteral("Confirm:"), fConfirm);
    layout->addLayout(form);
    fOnStart = new QRadioButton(QStringLiteral("Check password on program start"), this);
    fOnView = new QRadioButton(QStringLiteral("Check password on view"), this);
    fOnStart->setChecked(true);
    fOnOpen = new QCheckBox(QStringLiteral("Check password on opening main window"), this);
    fSave = new QCheckBox(QStringLiteral("Save password"), this);
    fSave->setObjectName(QStringLiteral("SavePassword"));
    for (QWidget *w : {static_cast<QWidget *>(fOnStart), static_cast<QWidget *>(fOnView),
                       static_cast<QWidget *>(fOnOpen), static_cast<QWidget *>(fSave)})
        layout->addWidget(w);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fPass, &QLineEdit::textChanged, this, &TPassEditDlg::UpdateOk);
    connect(fConfirm, &QLineEdit::textChanged, this, &TPassEditDlg::UpdateOk);
    UpdateOk();
}

void TPassEditDlg::Load(const TPasswordEdit &Edit)
{
    fTip->setText(QStringLiteral("Password of \"%1\"").arg(Edit.FileDescription));
    fTip->setToolTip(Edit.PathHint);
    fOnStart->setVisible(Edit.DatabaseChoices);
    fOnView->setVisible(Edit.DatabaseChoices);
    fOnStart->setChecked(true);
    fOnOpen->setChecked(false);
    fSave->setChecked(false);
    fPass->clear();
    fConfirm->clear();
}

void TPassEditDlg::Store(TPasswordEdit &Edit) const
{
    Edit.Password = fPass->text();
    Edit.OnStart = fOnStart->isChecked();
    Edit.OnView = fOnView->isChecked();
    Edit.OnOpen = fOnOpen->isChecked();
    Edit.SavePassword = fSave->isChecked();
}

void TPassEditDlg::UpdateOk()
{
    fOk->setEnabled(!fPass->text().isEmpty() && fPass->text() == fConfirm->text());
}

} // namespace bvx
