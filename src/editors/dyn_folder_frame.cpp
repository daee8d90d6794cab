/*
 * Shows one folder whose phrases come from an outside source, and writes the edited settings back
 * to it. LoadData fills the widgets from the folder, UpdateControls decides what is visible and
 * enabled, and SaveData copies the paste target and the cache switch back. The folder has no field
 * of its own here: DynFolder() casts the panel's curData, and methods that need the folder give up
 * when the cast yields null. A change of the source itself goes through TDynConnectionDlg and
 * reaches the folder at once, without SaveData.
 */
#include "editors/dyn_folder_frame.h"

#include "editors/dyn_source_dialog.h"
#include "editors/paste_target_frame.h"
#include "foundation/text_shortening.h"
#include "phrasedata/services.h"
#include "phrasefiles/dynamic_folders.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

TDynFolderFrame::TDynFolderFrame(QWidget *AOwner) : TNodePanel(AOwner)
{
    TargetEdit = new TPasteTargetFrame(this);
    TargetEdit->setObjectName(QStringLiteral("TargetEdit"));
    fLayout->addWidget(TargetEdit);
    DynGroup = new QGroupBox(this);
    DynGroup->setObjectName(QStringLiteral("DynGroup"));
    auto *g = new QVBoxLayout(DynGroup);
    fSourceRow = new QHBoxLayout;
    SourceLbl = new QLabel(DynGroup);
    SourceLbl->setObjectName(QStringLiteral("SourceLbl"));
    SetupSourceBtn = new QPushButton(DynGroup);
    SetupSourceBtn->setObjectName(QStringLiteral("SetupSourceBtn"));
    fSourceRow->addWidget(SetupSourceBtn);
    fSourceRow->addWidget(SourceLbl, 1);
    g->addLayout(fSourceRow);
    auto *cacheRow = new QHBoxLayout;
    // Has no handler here: a click changes nothing in the folder until SaveData reads the box.
    CacheCheck = new QCheckBox(DynGroup);
    CacheCheck->setObjectName(QStringLiteral("CacheCheck"));
    DynRefreshBtn = new QToolButton(DynGroup);
    DynRefreshBtn->setObjectName(QStringLiteral("DynRefreshBtn"));
    DynRefreshBtn->setAutoRaise(true);
    DynRefreshBtn->setText(QStringLiteral("⟳"));
    cacheRow->addWidget(CacheCheck, 1);
    cacheRow->addWidget(DynRefreshBtn);
    g->addLayout(cacheRow);
    auto *dateRow = new QHBoxLayout;
    CacheDateLbl1 = new QLabel(DynGroup);
    CacheDateLbl1->setObjectName(QStringLiteral("CacheDateLbl1"));
    CacheDateLbl2 = new QLabel(DynGroup);
    CacheDateLbl2->setObjectName(QStringLiteral("CacheDateLbl2"));
    dateRow->addWidget(CacheDateLbl1);
    dateRow->addSpacing(6);
    dateRow->addWidget(CacheDateLbl2, 1);
    g->addLayout(dateRow);
    fLayout->addWidget(DynGroup);
    connect(SetupSourceBtn, &QPushButton::clicked, this, [this] { SetupSourceBtnClick(); });
    // OnRefresh may be unset; the click then skips the reading but still redraws the source line
    // and the date.
    connect(DynRefreshBtn, &QToolButton::clicked, this, [this] {
        if (curData && OnRefresh)
            OnRefresh(curData);
        UpdateSourceInfo();
    });
    LayoutInfo(false);
    Translate();
}

// Null both when nothing is loaded and when curData is another kind of node, so one null check
// covers the two.
TQozDynamicFolder *TDynFolderFrame::DynFolder() const
{
    return dynamic_cast<TQozDynamicFolder *>(curData);
}

void TDynFolderFrame::Translate()
{
    TNodePanel::Translate();
    // DynGroup is null until the constructor has made it; a call before that must stop at the base
    // texts.
    if (!DynGroup)
        return;
    DynGroup->setTitle(TranslateStrOr(3859, "Dynamic folder source"));
    SetupSourceBtn->setText(TranslateStrOr(3860, "Setup source"));
    CacheCheck->setText(TranslateStrOr(3861, "Cache data"));
    CacheDateLbl1->setText(TranslateStrOr(3862, "Last update:"));
    DynRefreshBtn->setToolTip(TranslateStrOr(5851, "Read the source again"));
    if (curData) {
        UpdateControls();
        UpdateSourceInfo();
    }
}

// Keeps the end, where a path has its file name: "C:/data/phrases.csv" (19 characters) with MaxLen
// 10 becomes "…rases.csv". A limit of 1 or less leaves just the ellipsis, but an empty source fits
// a limit of 0 and stays empty.
QString TDynFolderFrame::ShortSource(const QString &Source, int MaxLen)
{
    if (Source.size() <= MaxLen)
        return Source;
    if (MaxLen <= 1)
        return QStringLiteral("…");
    return QStringLiteral("…") + Source.right(MaxLen - 1);
}

void TDynFolderFrame::UpdateSourceInfo()
{
    TQozDynamicFolder *f = DynFolder();
    if (!f)
        return;
    // Estimates how many letters fit, with "T" as the measure. A content width of 400, a button of
    // 100 and letters of 7 pixels give 276 / 7 = 39 characters. The lower bounds keep the divisor
    // at 1 or more and the limit from going negative.
    const int width = DynGroup->contentsRect().width() - SetupSourceBtn->sizeHint().width() - 24;
    const int letter = qMax(1, QFontMetrics(SourceLbl->font()).horizontalAdvance(u'T'));
    const int maxLen = qMax(0, width) / letter;
    const QString source = f->Source();
    SourceLbl->setText(ShortSource(source, maxLen));
    SourceLbl->setToolTip(source);
    // Without a source the button stands at the left; with one it moves to
    // the right edge.
    fSourceRow->removeWidget(SetupSourceBtn);
    // removeWidget takes a widget out of the row without deleting it, so both can be added again
    // in the new order.
    fSourceRow->removeWidget(SourceLbl);
    if (source.isEmpty()) {
        fSourceRow->addWidget(SetupSourceBtn);
        fSourceRow->addWidget(SourceLbl, 1);
    } else {
        fSourceRow->addWidget(SourceLbl, 1);
        fSourceRow->addWidget(SetupSourceBtn);
    }
    // A date at or before the start of 1970 counts as no read, just like an invalid one.
    const bool dated = f->CacheDate().isValid() && f->CacheDate().toMSecsSinceEpoch() > 0;
    CacheDateLbl1->setVisible(dated);
    CacheDateLbl2->setVisible(dated);
    CacheDateLbl2->setText(dated ? QLocale().toString(f->CacheDate().toLocalTime(), QLocale::ShortFormat)
                                 : QString());
}

// The cap grows with the screen: at 144 dpi it is 116 * 144 / 96 = 174. At 96 dpi, a host 500 high
// with a panel of 450 leaves 500 - 450 - 6 = 44, below the cap of 116, so 44 is returned.
int TDynFolderFrame::TriggerMaxHeight() const
{
    const int scale = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const int cap = 116 * scale / 96;
    const QWidget *host = parentWidget();
    if (!host)
        return cap;
    const int room = host->height() - height() - 6;
    return qMax(0, qMin(room, cap));
}

void TDynFolderFrame::UpdateControls()
{
    TQozDynamicFolder *f = DynFolder();
    if (!f)
        return;
    const TFlagScope skip(SkipCheck);
    DescLbl->show();
    DescEdit->show();
    EnableAll(f->CheckCanChangeLink());
    const bool active = f->Active();
    TargetEdit->setVisible(active);
    // Comes after EnableAll so that this line has the last word on the target editor.
    TargetEdit->setEnabled(active && f->CheckCanChangeLink());
    // The switch-on notice belongs to the panel alone when the details are
    // hidden.
    const bool notice = !DetailsVisible() && !active && !f->IsTrashFolder();
    EndisLbl->setVisible(notice);
    EnDisBtn->setVisible(notice);
    InfoLbl->hide();
    InfoMemo->hide();
    InfoGroup->hide();
}

void TDynFolderFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool, bool)
{
    auto *folder = dynamic_cast<TQozDynamicFolder *>(Data);
    if (!folder)
        return;
    const TFlagScope skip(SkipCheck);
    setUpdatesEnabled(false);
    if (LoadCommon(folder, LoadType)) {
        TargetEdit->SetExecTarget(folder->ExecPasteTarget());
        TargetEdit->SetExecTargetParams(folder->ExecPasteParams());
        CacheCheck->setChecked(folder->CacheDynData());
        // Both calls read the folder from curData, not from the argument, so they have to follow
        // LoadCommon.
        UpdateSourceInfo();
        UpdateControls();
    }
    setUpdatesEnabled(true);
    show();
}

bool TDynFolderFrame::PasteTargetChanged()
{
    TQozDynamicFolder *f = DynFolder();
    if (!f || !f->CheckCanChange(false, false) || TargetEdit->IsEmpty())
        return false;
    return TargetEdit->ExecTarget() != f->ExecPasteTarget() ||
           TargetEdit->ExecTargetParams() != f->ExecPasteParams();
}

// The result speaks for the paste target alone; a changed cache switch is stored without turning
// it true.
bool TDynFolderFrame::SaveData()
{
    TQozDynamicFolder *f = DynFolder();
    if (!f || !f->CheckCanChangeLink())
        return false;
    const TFlagScope saving(fIsSaving);
    SaveCommon(f, true);
    bool result = false;
    // An emptied target editor is not written back: the folder keeps the target it had.
    if (!TargetEdit->IsEmpty() && (TargetEdit->ExecTarget() != f->ExecPasteTarget() ||
                                   TargetEdit->ExecTargetParams() != f->ExecPasteParams())) {
        f->SetExecPasteTarget(TargetEdit->ExecTarget());
        f->SetExecPasteParams(TargetEdit->ExecTargetParams());
        result = true;
    }
    if (CacheCheck->isChecked() != f->CacheDynData())
        f->SetCacheDynData(CacheCheck->isChecked());
    if (f->IsSQL())
        f->SaveAllSQL(true);
    UpdateSourceInfo();
    return result;
}

bool TDynFolderFrame::SetupSourceBtnClick()
{
    TQozDynamicFolder *f = DynFolder();
    if (!f)
        return false;
    TDynConnectionDlg dlg(this);
    dlg.Translate();
    // Without a driver in the string the dialog would fall back to its first source, Excel; this
    // makes CSV the start for a folder with no source yet. The query has to follow, because it
    // lives in the frame this call creates.
    dlg.SetConnectionString(f->ConnectionString().isEmpty() ? QStringLiteral("DriverID=CSV;")
                                                            : f->ConnectionString());
    dlg.SetQueryString(f->QueryString());
    dlg.SetFieldMap(f->FieldDefinitions());
    dlg.DynCheck->hide();
    const int r = RunSourceDialog ? RunSourceDialog(&dlg) : RunModal(dlg);
    if (r != QDialog::Accepted)
        return false;
    // The folder gets all three texts before Refresh, so that the reading works with a matching
    // connection, query and column map.
    f->SetConnectionString(dlg.ConnectionString());
    f->SetQueryString(dlg.QueryString());
    f->SetFieldDefinitions(dlg.FieldMap());
    f->Refresh(true, true, false, nullptr);
    if (f->IsSQL())
        f->SaveAllSQL(true);
    UpdateSourceInfo();
    UpdateControls();
    return true;
}

void TDynFolderFrame::resizeEvent(QResizeEvent *E)
{
    TNodePanel::resizeEvent(E);
    if (curData)
        UpdateSourceInfo();
}

} // namespace bvx
