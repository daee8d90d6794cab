/*
 * Builds a dialog with three labelled line edits and one OK button; it neither checks nor stores
 * the input, so a caller reads the public edit pointers itself once the dialog is done.
 */
#include "mainwindow/items/perm_test.h"

#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace bvx
{

TPermTest::TPermTest(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PermTest"));
    setWindowTitle(QStringLiteral("Access test"));
    auto *form = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    form->addRow(QStringLiteral("User:"), Edit1);
    form->addRow(QStringLiteral("Groups:"), Edit2);
    form->addRow(QStringLiteral("Domain:"), Edit3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslateStrOr(813, "&OK"));
    // Ends with mrOk as the dialog's result, while Escape or closing the window goes through
    // reject() and gives QDialog::Rejected.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    form->addRow(buttons);
}

} // namespace bvx
