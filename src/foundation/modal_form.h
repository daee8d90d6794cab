#pragma once
// Base of the program's modal dialogs: without an explicit parent the dialog
// belongs to the active window when that window is visible, enabled and not
// minimised, otherwise to no window (the application).

#include <QDialog>

namespace bvx {

class TModalForm : public QDialog {
    Q_OBJECT
public:
    explicit TModalForm(QWidget *AParent = nullptr);

    // The window a new modal dialog belongs to; nullptr for the application.
    static QWidget *ModalOwnerWindow();
};

} // namespace bvx
