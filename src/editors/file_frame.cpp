#include "editors/file_frame.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace bvx
{

TFileFrame::TFileFrame(QWidget *AOwner) : TNodePanel(AOwner)
{
    InfoLabel1 = new QLabel(this);
    InfoLabel1->setObjectName(QStringLiteral("InfoLabel1"));
    InfoLabel1->setWordWrap(true);
    QFont bold = InfoLabel1->font();
    bold.setBold(true);
    InfoLabel1->setFont(bold);
    InfoLabel1->hide();
    fLayout->insertWidget(0, InfoLabel1);
    LayoutInfo(true);
    Translate();
}

void TFileFrame::Translate()
{
    TNodePanel::Translate();
    if (InfoLabel1)
        InfoLabel1->setText(TranslateStrOr(75, "This phrase file holds no phrases of its own to set up here."));
    if (curData)
        UpdateControls();
}

void TFileFrame::ShowInfo(bool Show)
{
    fInfoOnly = Show;
    for (QWidget *w : {static_cast<QWidget *>(DescLbl), static_cast<QWidget *>(DescEdit)})
        w->setVisible(!Show);
    InfoLabel1->setVisible(Show);
    if (Show)
        ShowActivation(true);
}

void TFileFrame::UpdateControls()
{
    auto *file = dynamic_cast<TCustomQozFile *>(curData);
    if (!file)
        return;
    const TFlagScope skip(SkipCheck);
    const bool infoOnly = file->IsTextExpander() || (!file->IsSQL() && file->Count() < 2);
    ShowInfo(infoOnly);
    if (!infoOnly) {
        EnableAll(file->CheckCanChange(false, false));
        ShowActivation(file->Active());
    }
    LayoutInfo(true);
    // The notice stays readable in a file that may not be changed.
    InfoLabel1->setEnabled(true);
}

void TFileFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool, bool)
{
    auto *file = dynamic_cast<TCustomQozFile *>(Data);
    if (!file)
        return;
    const TFlagScope skip(SkipCheck);
    if (!LoadCommon(file, LoadType))
        return;
    UpdateControls();
    show();
}

bool TFileFrame::SaveData()
{
    auto *file = dynamic_cast<TCustomQozFile *>(curData);
    if (!file || !file->CheckCanChange(false, false))
        return false;
    const TFlagScope saving(fIsSaving);
    SaveCommon(file, true);
    if (file->IsSQL())
        file->SaveAllSQL(true);
    return false;
}

} // namespace bvx
