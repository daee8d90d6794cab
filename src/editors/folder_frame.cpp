#include "editors/folder_frame.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bvx
{

TFolderFrame::TFolderFrame(QWidget *AOwner) : TNodePanel(AOwner)
{
    RestoreAllBtn = new QPushButton(this);
    RestoreAllBtn->setObjectName(QStringLiteral("RestoreAllBtn"));
    EmptyBtn = new QPushButton(this);
    EmptyBtn->setObjectName(QStringLiteral("EmptyBtn"));
    auto *row = new QHBoxLayout;
    row->addWidget(RestoreAllBtn);
    row->addWidget(EmptyBtn);
    row->addStretch(1);
    fLayout->insertLayout(fLayout->indexOf(DescEdit) + 1, row);
    RestoreAllBtn->hide();
    EmptyBtn->hide();
    const auto run = [](const std::function<QAction *()> &Action) {
        if (QAction *a = Action ? Action() : nullptr; a && a->isEnabled())
            a->trigger();
    };
    connect(RestoreAllBtn, &QPushButton::clicked, this, [this, run] { run(RestoreAllAction); });
    connect(EmptyBtn, &QPushButton::clicked, this, [this, run] { run(EmptyAction); });
    LayoutInfo(true);
    Translate();
}

void TFolderFrame::Translate()
{
    TNodePanel::Translate();
    if (!RestoreAllBtn)
        return;
    RestoreAllBtn->setText(TranslateStrOr(3424, "Restore all"));
    EmptyBtn->setText(TranslateStrOr(3425, "Empty"));
    if (curData)
        UpdateControls();
}

void TFolderFrame::UpdateControls()
{
    auto *folder = Folder();
    if (!folder)
        return;
    const TFlagScope skip(SkipCheck);
    if (folder->IsTrashFolder()) {
        EnableAll(folder->CheckCanChange(false, false));
        DescLbl->setText(TranslateStrOr(3430, "Trash"));
        DescLbl->setEnabled(true);
        for (QWidget *w : {static_cast<QWidget *>(DescEdit), static_cast<QWidget *>(EndisLbl),
                           static_cast<QWidget *>(EnDisBtn)})
            w->hide();
        const auto follows = [](const std::function<QAction *()> &Action) {
            QAction *a = Action ? Action() : nullptr;
            return a && a->isEnabled();
        };
        RestoreAllBtn->show();
        EmptyBtn->show();
        RestoreAllBtn->setEnabled(follows(RestoreAllAction));
        EmptyBtn->setEnabled(follows(EmptyAction));
        LayoutInfo(false);
        return;
    }
    DescLbl->setText(TranslateStrOr(40, "&Description"));
    DescLbl->show();
    DescEdit->show();
    RestoreAllBtn->hide();
    EmptyBtn->hide();
    // A link follows its target; an item in the trash is never changed.
    EnableAll(folder->CheckCanChangeLink());
    ShowActivation(folder->Active());
    LayoutInfo(true);
}

void TFolderFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool, bool)
{
    auto *folder = dynamic_cast<TCustomQozFolder *>(Data);
    if (!folder)
        return;
    const TFlagScope skip(SkipCheck);
    if (!LoadCommon(folder, LoadType))
        return;
    UpdateControls();
    show();
}

bool TFolderFrame::SaveData()
{
    auto *folder = Folder();
    if (!folder || folder->IsTrashFolder() || !folder->CheckCanChangeLink())
        return false;
    const TFlagScope saving(fIsSaving);
    SaveCommon(folder, true);
    if (folder->IsSQL())
        folder->SaveAllSQL(true);
    return false;
}

} // namespace bvx
