/*
 * Marks each dialog modal and, when no parent is given, picks the window active at construction as
 * its parent.
 */
#include "foundation/modal_form.h"

#include <QApplication>

namespace bvx {

QWidget *TModalForm::ModalOwnerWindow()
{
    QWidget *w = QApplication::activeWindow();
    if (w && w->isVisible() && w->isEnabled() && !w->isMinimized())
        return w;
    return nullptr;
}

TModalForm::TModalForm(QWidget *AParent) : QDialog(AParent ? AParent : ModalOwnerWindow())
{
    setModal(true);
}

} // namespace bvx
