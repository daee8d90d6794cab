#include "editors/extended_frame.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace bvx
{

TExtendedFrame::TExtendedFrame(QWidget *AOwner) : TNodePanel(AOwner)
{
    OptGroup = new QGroupBox(this);
    OptGroup->setObjectName(QStringLiteral("OptGroup"));
    auto *grid = new QGridLayout(OptGroup);
    grid->setVerticalSpacing(4);
    const auto check = [this](const char *Name) {
        auto *c = new QCheckBox(OptGroup);
        c->setObjectName(QLatin1String(Name));
        return c;
    };
    const auto label = [this](const char *Name) {
        auto *l = new QLabel(OptGroup);
        l->setObjectName(QLatin1String(Name));
        return l;
    };
    const auto spin = [this](const char *Name, int Min, int Max) {
        auto *s = new TStdSpinEdit(OptGroup);
        s->setObjectName(QLatin1String(Name));
        s->SetMin(Min);
        s->SetMax(Max);
        s->SetDefaultValue(Min);
        s->setFixedWidth(80);
        return s;
    };
    ClearCheck = check("ClearCheck");
    MaxLbl = label("MaxLbl");
    MaxEdit = spin("MaxEdit", 1, 9999);
    DoFormatedCheck = check("DoFormatedCheck");
    TrimCheck = check("TrimCheck");
    DupsCheck = check("DupsCheck");
    AutoColCheck = check("AutoColCheck");
    AutocolLbl1 = label("AutocolLbl1");
    AutoColEdit = spin("AutoColEdit", 2, 999);
    AutocolLbl2 = label("AutocolLbl2");
    LSLengthLbl1 = label("LSLengthLbl1");
    LSLengthEdit = spin("LSLengthEdit", 1, 9999);
    LSLengthLbl2 = label("LSLengthLbl2");
    int r = 0;
    grid->addWidget(ClearCheck, r++, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(MaxLbl, r, 0);
    grid->addWidget(MaxEdit, r++, 1);
    grid->addWidget(DoFormatedCheck, r++, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(TrimCheck, r++, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(DupsCheck, r++, 0, 1, 4, Qt::AlignLeft);
    auto *collect = new QHBoxLayout;
    collect->addWidget(AutoColCheck);
    collect->addWidget(AutocolLbl1);
    collect->addWidget(AutoColEdit);
    collect->addWidget(AutocolLbl2);
    collect->addStretch(1);
    grid->addLayout(collect, r++, 0, 1, 4);
    grid->addWidget(LSLengthLbl1, r, 0);
    grid->addWidget(LSLengthEdit, r, 1);
    grid->addWidget(LSLengthLbl2, r++, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(r, 1);
    fLayout->addWidget(OptGroup);
    LayoutInfo(false);
    // A click on either label of the collection toggles it.
    AutocolLbl1->installEventFilter(this);
    AutocolLbl2->installEventFilter(this);

    connect(ClearCheck, &QCheckBox::clicked, this, [this](bool On) {
        auto *file = dynamic_cast<TExtendedFile *>(curData);
        if (!file)
            return;
        file->SetClearOnExit(On);
        if (OnClearChanged)
            OnClearChanged(file);
    });
    connect(DoFormatedCheck, &QCheckBox::toggled, this, [this](bool On) {
        TrimCheck->setEnabled(On && DoFormatedCheck->isEnabled());
        if (!SkipCheck)
            Write("ClipCache", "PlainOnly", On);
    });
    connect(TrimCheck, &QCheckBox::toggled, this, [this](bool On) {
        if (!SkipCheck)
            Write("ClipCache", "TrimSpaces", On);
    });
    connect(DupsCheck, &QCheckBox::toggled, this, [this](bool On) {
        if (!SkipCheck)
            Write("ClipCache", "FilterDups", On);
    });
    connect(AutoColCheck, &QCheckBox::toggled, this, [this](bool On) {
        AutoColEdit->setEnabled(On && AutoColCheck->isEnabled());
        if (!SkipCheck)
            Write("ClipCache", "AutoCollect", On);
    });
    connect(AutoColEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!SkipCheck)
            Write("ClipCache", "AutoCollectCount", AutoColEdit->Position());
    });
    connect(MaxEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!SkipCheck)
            fMaxEdited = true;
    });
    connect(LSLengthEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!SkipCheck)
            Write("LastText", "MinLength", LSLengthEdit->Position());
    });
    Translate();
}

bool TExtendedFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == AutocolLbl1 || Watched == AutocolLbl2) && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton && AutoColCheck->isEnabled()) {
        AutoColCheck->click();
        return true;
    }
    return TNodePanel::eventFilter(Watched, Event);
}

void TExtendedFrame::Translate()
{
    TNodePanel::Translate();
    if (!OptGroup)
        return;
    OptGroup->setTitle(TranslateStrOr(235, "Options"));
    ClearCheck->setText(TranslateStrOr(236, "Clear on exit"));
    MaxLbl->setText(TranslateStrOr(237, "Maximum items to store:"));
    DoFormatedCheck->setText(TranslateStrOr(210, "Save without text formatting"));
    TrimCheck->setText(TranslateStrOr(211, "Trim spaces"));
    DupsCheck->setText(TranslateStrOr(2486, "Filter duplicates"));
    AutocolLbl1->setText(TranslateStrOr(2475, "Create collection after"));
    AutocolLbl2->setText(TranslateStrOr(2490, "x copy to clipboard"));
    LSLengthLbl1->setText(TranslateStrOr(2920, "Learn sentences of at least"));
    LSLengthLbl2->setText(TranslateStrOr(2921, "characters"));
    if (curData)
        UpdateControls();
}

int TExtendedFrame::Kind() const
{
    auto *file = dynamic_cast<TExtendedFile *>(curData);
    return file ? file->ExType() : etNoSpecialFile;
}

void TExtendedFrame::Write(const char *Section, const char *Name, const QVariant &Value)
{
    if (WriteOption)
        WriteOption(QLatin1String(Section), QLatin1String(Name), Value);
}

QVariant TExtendedFrame::Read(const char *Section, const char *Name) const
{
    return ReadOption ? ReadOption(QLatin1String(Section), QLatin1String(Name)) : QVariant();
}

void TExtendedFrame::UpdateControls()
{
    auto *file = dynamic_cast<TExtendedFile *>(curData);
    if (!file)
        return;
    const TFlagScope skip(SkipCheck);
    EnableAll(file->CheckCanChange(false, false));
    for (QWidget *w : OptGroup->findChildren<QWidget *>())
        w->setEnabled(OptGroup->isEnabled());
    // A password-protected file is not emptied behind its password.
    ClearCheck->setEnabled(!file->PassEnabled());
    ShowActivation(file->Active());
    const int kind = file->ExType();
    const bool clip = kind == etClipboard, learn = kind == etLastSentence;
    for (QWidget *w : {static_cast<QWidget *>(ClearCheck), static_cast<QWidget *>(MaxLbl),
                       static_cast<QWidget *>(MaxEdit)})
        w->setVisible(!learn);
    for (QWidget *w : {static_cast<QWidget *>(DoFormatedCheck), static_cast<QWidget *>(TrimCheck),
                       static_cast<QWidget *>(DupsCheck), static_cast<QWidget *>(AutoColCheck),
                       static_cast<QWidget *>(AutocolLbl1), static_cast<QWidget *>(AutoColEdit),
                       static_cast<QWidget *>(AutocolLbl2)})
        w->setVisible(clip);
    for (QWidget *w : {static_cast<QWidget *>(LSLengthLbl1), static_cast<QWidget *>(LSLengthEdit),
                       static_cast<QWidget *>(LSLengthLbl2)})
        w->setVisible(learn);
    const int height = clip ? 170 : learn ? 145 : 74;
    OptGroup->setFixedHeight(height * logicalDpiY() / 96);
    TrimCheck->setEnabled(OptGroup->isEnabled() && DoFormatedCheck->isChecked());
    AutoColEdit->setEnabled(OptGroup->isEnabled() && AutoColCheck->isChecked());
}

void TExtendedFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool, bool)
{
    auto *file = dynamic_cast<TExtendedFile *>(Data);
    if (!file)
        return;
    const TFlagScope skip(SkipCheck);
    if (!LoadCommon(file, LoadType))
        return;
    {
        const TFlagScope filling(SkipCheck);
        ClearCheck->setChecked(file->ClearOnExit());
        MaxEdit->SetPosition(file->MaxItemsCount());
        fMaxEdited = false;
        DoFormatedCheck->setChecked(Read("ClipCache", "PlainOnly").toBool());
        TrimCheck->setChecked(Read("ClipCache", "TrimSpaces").toBool());
        DupsCheck->setChecked(Read("ClipCache", "FilterDups").toBool());
        AutoColCheck->setChecked(Read("ClipCache", "AutoCollect").toBool());
        AutoColEdit->SetPosition(Read("ClipCache", "AutoCollectCount").toInt());
        LSLengthEdit->SetPosition(Read("LastText", "MinLength").toInt());
    }
    UpdateControls();
    show();
}

bool TExtendedFrame::SaveData()
{
    auto *file = dynamic_cast<TExtendedFile *>(curData);
    if (!file || !file->CheckCanChange(false, false))
        return false;
    const TFlagScope saving(fIsSaving);
    SaveCommon(file, false);
    if (MaxEdit->isVisibleTo(this) && fMaxEdited)
        file->SetMaxItemsCount(MaxEdit->Position());
    fMaxEdited = false;
    if (file->IsSQL())
        file->SaveAllSQL(true);
    return false;
}

} // namespace bvx
