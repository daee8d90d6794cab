#include "mainwindow/dialogs/global_vars_dialog.h"

#include "editors/gvar_frame.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace bvx
{

TGlobalVarsDlg::TGlobalVarsDlg(TQozFile *File, QWidget *Parent) : QDialog(Parent), fFile(File)
{
    setObjectName(QStringLiteral("GlobalVarsDlg"));
    setWindowTitle(TranslateStrOr(3747, "Global variables"));
    auto *layout = new QVBoxLayout(this);
    InfoLbl = new QLabel(this);
    InfoLbl->setObjectName(QStringLiteral("InfoLbl"));
    InfoLbl->setWordWrap(true);
    layout->addWidget(InfoLbl);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("VarSplitter"));
    VarList = new QListWidget(split);
    VarList->setObjectName(QStringLiteral("VarList"));
    Frame = new TGVarFrame(split);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    auto *buttons = new QDialogButtonBox(this);
    CloseBtn = buttons->addButton(QDialogButtonBox::Close);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    int count = 0;
    if (fFile) {
        for (int i = 0; i < fFile->VariableCount(); ++i)
            if (TGlobalVariable *v = fFile->GetVariable(i)) {
                auto *row = new QListWidgetItem(v->Name(), VarList);
                row->setData(Qt::UserRole, v->Name());
                ++count;
            }
    }
    InfoLbl->setText(
        TranslateStrOr(5702, "Global variables of %s: %d").replace(QLatin1String("%s"), fFile ? fFile->NonEmptyDescription() : QString()).replace(QLatin1String("%d"), QString::number(count)));
    connect(VarList, &QListWidget::currentRowChanged, this, [this](int Row) { ShowRow(Row); });
    if (count > 0)
        VarList->setCurrentRow(0);
    else
        Frame->setEnabled(false);
    resize(720, 460);
}

TGlobalVarsDlg::~TGlobalVarsDlg() = default;

void TGlobalVarsDlg::StoreShown()
{
    if (!Frame->Variable() || !Frame->Edited())
        return;
    const QString name = Frame->Variable()->Name();
    Frame->SaveData();
    if (OnStored)
        OnStored(name);
}

void TGlobalVarsDlg::ShowRow(int Row)
{
    StoreShown();
    QListWidgetItem *row = Row >= 0 ? VarList->item(Row) : nullptr;
    // Looked up by name: a macro run meanwhile may have replaced the object.
    TGlobalVariable *v = row && fFile ? fFile->GetVar(row->data(Qt::UserRole).toString()) : nullptr;
    Frame->LoadVariable(v);
}

void TGlobalVarsDlg::done(int Result)
{
    StoreShown();
    QDialog::done(Result);
}

} // namespace bvx
