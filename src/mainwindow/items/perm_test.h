#pragma once
// The hidden mode's access check of a folder: who (user, groups, domain) the
// folder's read or write lists are tested for.

#include <QDialog>

class QLineEdit;

namespace bvx
{

class TPermTest : public QDialog
{
    Q_OBJECT
public:
    explicit TPermTest(QWidget *Parent = nullptr);
    QLineEdit *Edit1; // user
    QLineEdit *Edit2; // groups
    QLineEdit *Edit3; // domain
};

} // namespace bvx
