#pragma once
// "Global variables...": the global variables of a phrase file in a list, the
// chosen one in the global-variable panel beside it. What the user edits is
// stored when another variable is chosen and when the window closes.

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace bvx
{

class TGVarFrame;
class TQozFile;

class TGlobalVarsDlg : public QDialog
{
public:
    TGlobalVarsDlg(TQozFile *File, QWidget *Parent = nullptr);
    ~TGlobalVarsDlg() override;

    // Shows the variable of row Row (-1: none), storing the one shown first.
    void ShowRow(int Row);
    void done(int Result) override;

    QLabel *InfoLbl = nullptr;
    QListWidget *VarList = nullptr;
    TGVarFrame *Frame = nullptr;
    QPushButton *CloseBtn = nullptr;
    // A variable was stored (its name), for the window's log.
    std::function<void(const QString &Name)> OnStored;

private:
    void StoreShown();
    TQozFile *fFile;
};

} // namespace bvx
