/*
 * Asks for a lower and an upper text length in two spin boxes and lets OK through only while they
 * form a range; the caller reads the limits from the boxes after the dialog is accepted.
 */
#include "dialogs/remove_by_length.h"

#include "phrasedata/services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bvx
{

TRemPhDlg::TRemPhDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("RemPhDlg"));
    setWindowTitle(TranslateStrOr(6050, "Length"));
    auto *form = new QFormLayout;
    FromEdit = new QSpinBox(this);
    FromEdit->setObjectName(QStringLiteral("FromEdit"));
    // A lower limit of 0 would take every empty text with it.
    FromEdit->setRange(1, 99999);
    FromEdit->setValue(10);
    EndEdit = new QSpinBox(this);
    EndEdit->setObjectName(QStringLiteral("EndEdit"));
    EndEdit->setRange(1, 99999);
    EndEdit->setValue(1000);
    form->addRow(QStringLiteral(">="), FromEdit);
    form->addRow(QStringLiteral("<="), EndEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = buttons->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // UpdateOK uses OKBtn, so these connections come after the button box has been created.
    connect(FromEdit, &QSpinBox::valueChanged, this, &TRemPhDlg::UpdateOK);
    connect(EndEdit, &QSpinBox::valueChanged, this, &TRemPhDlg::UpdateOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The start values were set before the signals were connected, so the first state of OK is
    // worked out here: 10 <= 1000 enables it.
    UpdateOK();
}

void TRemPhDlg::UpdateOK()
{
    // Equal limits are a valid range: 5 to 5 enables OK, 6 to 5 disables it.
    OKBtn->setEnabled(FromEdit->value() >= 1 && FromEdit->value() <= EndEdit->value());
}

} // namespace bvx
