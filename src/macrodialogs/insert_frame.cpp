#include "macrodialogs/insert_frame.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "dialogs/data_select.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace bvx
{

using namespace frameparts;

bool IsRandomInsertAutotext(const QString &Autotext)
{
    if (Autotext.isEmpty() || !DataAutotextHook())
        return false;
    std::vector<TCustomQozData *> list;
    DataAutotextHook()(list, Autotext);
    return list.size() > 1 || (list.size() == 1 && list.front() && list.front()->IsFolder());
}

namespace
{
QRadioButton *Radio(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *r = new QRadioButton(Text, Parent);
    r->setObjectName(QLatin1String(Name));
    return r;
}
} // namespace

TInsertForm::TInsertForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("InsertForm"));
    auto *v = new QVBoxLayout(this);
    TipLbl = MakeLabel("TipLbl", 1227, QStringLiteral("Inserts another phrase, named by its autotext or chosen in the tree."));
    TipLbl->setWordWrap(true);
    TopGroup = new QGroupBox(MacroText(3694, QStringLiteral("Target")), this);
    TopGroup->setObjectName(QStringLiteral("TopGroup"));
    auto *tg = new QGridLayout(TopGroup);
    idRadio = Radio(TopGroup, "idRadio", QString());
    idLbl = new QLabel(TopGroup);
    idLbl->setObjectName(QStringLiteral("idLbl"));
    idLbl->setTextFormat(Qt::PlainText);
    idLbl->setCursor(Qt::PointingHandCursor);
    idLbl->setStyleSheet(QStringLiteral("color: darkblue; text-decoration: underline;"));
    idLbl->installEventFilter(this);
    atextRadio = Radio(TopGroup, "atextRadio", QString());
    MacroEditor = Editor(TopGroup, "MacroEditor", true);
    BrowsePathBtn = BrowseButton(TopGroup, "BrowsePathBtn");
    tg->addWidget(idRadio, 0, 0);
    tg->addWidget(idLbl, 0, 1, 1, 3);
    tg->addWidget(atextRadio, 1, 0);
    tg->addWidget(MakeLabel("ATextLbl", 1228, QStringLiteral("Autotext:"), TopGroup), 1, 1);
    tg->addWidget(MacroEditor, 1, 2);
    tg->addWidget(BrowsePathBtn, 1, 3);
    tg->setColumnStretch(2, 1);
    auto *targets = new QButtonGroup(this);
    targets->addButton(idRadio);
    targets->addButton(atextRadio);

    BottomGroup = new QGroupBox(MacroText(3695, QStringLiteral("Several items")), this);
    BottomGroup->setObjectName(QStringLiteral("BottomGroup"));
    auto *bg = new QVBoxLayout(BottomGroup);
    MultLbl = MakeLabel("MultLbl", 1212, QStringLiteral("Multiple items"), BottomGroup);
    MultLbl->setWordWrap(true);
    MultiPanel = new QWidget(BottomGroup);
    MultiPanel->setObjectName(QStringLiteral("MultiPanel"));
    auto *mp = new QGridLayout(MultiPanel);
    mp->setContentsMargins(0, 0, 0, 0);
    ManualRd = Radio(MultiPanel, "ManualRd", MacroText(1208, QStringLiteral("Manual")));
    ItemRd = Radio(MultiPanel, "ItemRd", MacroText(1204, QStringLiteral("Specific item")));
    RandomRd = Radio(MultiPanel, "RandomRd", MacroText(1226, QStringLiteral("Random item")));
    ItemEdit = RangeSpin(MultiPanel, "ItemEdit", 1, 999, 1);
    mp->addWidget(ManualRd, 0, 0, 1, 3);
    mp->addWidget(ItemRd, 1, 0);
    mp->addWidget(ItemEdit, 1, 1);
    mp->addWidget(MakeLabel("ItemLbl2", 1213, QStringLiteral("item"), MultiPanel), 1, 2);
    mp->addWidget(RandomRd, 2, 0, 1, 3);
    mp->setColumnStretch(3, 1);
    auto *several = new QButtonGroup(this);
    several->addButton(ManualRd);
    several->addButton(ItemRd);
    several->addButton(RandomRd);
    bg->addWidget(MultLbl);
    bg->addWidget(MultiPanel);

    InheritCheck = new QCheckBox(MacroText(1201, QStringLiteral("Inherit")), this);
    InheritCheck->setObjectName(QStringLiteral("InheritCheck"));
    EmbedCheck = new QCheckBox(MacroText(1269, QStringLiteral("Embed")), this);
    EmbedCheck->setObjectName(QStringLiteral("EmbedCheck"));
    v->addWidget(TipLbl);
    v->addWidget(TopGroup);
    v->addWidget(BottomGroup);
    v->addWidget(InheritCheck);
    v->addWidget(EmbedCheck);
    v->addStretch(1);

    MacroEditor->OnChange = [this](TMacroEditFrame *) { AbbrevEditChange(false); };
    connect(atextRadio, &QRadioButton::clicked, this, [this] { AbbrevEditChange(true); });
    connect(idRadio, &QRadioButton::clicked, this, [this] { idRadioClick(); });
    connect(ItemEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!fSkipChange && ItemEdit->Position() > 0)
            ItemRd->setChecked(true);
        DoParamsChange();
    });
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ManualRd), static_cast<QAbstractButton *>(ItemRd),
                               static_cast<QAbstractButton *>(RandomRd), static_cast<QAbstractButton *>(InheritCheck),
                               static_cast<QAbstractButton *>(EmbedCheck)})
        connect(b, &QAbstractButton::toggled, this, [this] { DoParamsChange(); });
    connect(BrowsePathBtn, &QToolButton::clicked, this, &TInsertForm::BrowsePathBtnClick);
    resize(S(380), S(360));
}

void TInsertForm::SetCurMacroIndex(int AIndex)
{
    MacroIndex = AIndex;
    EmbedCheck->setChecked(AIndex == 144);
}

int TInsertForm::GetCurMacroIndex(int)
{
    return EmbedCheck->isChecked() ? 144 : 10;
}

void TInsertForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fCurData = nullptr;
    idLbl->setText(MacroText(3690, QStringLiteral("(click to choose an item)")));
    ManualRd->setChecked(true);
    ItemEdit->SetPosition(1);
    fSkipChange = true;
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -html"), QStringLiteral(" -item "),
                                            QStringLiteral(" -random"), QStringLiteral(" -inherit"),
                                            QStringLiteral(" -id ")});
    if (s.Has(1)) {
        ItemRd->setChecked(true);
        ItemEdit->SetPosition(IntOr(s.Value(1), 0));
    }
    if (s.Has(2) && !s.Has(1))
        RandomRd->setChecked(true);
    InheritCheck->setChecked(s.Has(3));
    if (s.Has(4)) {
        idRadio->setChecked(true);
        SetCurData(FindActiveDataByPath(s.Value(4)));
    }
    MacroEditor->SetText(s.Main);
    if (!s.Main.isEmpty()) {
        if (!s.Has(4)) {
            atextRadio->setChecked(true);
            SetCurData(FindFirstDataByAutotext(s.Main));
        }
    } else {
        idRadio->setChecked(true);
    }
    EmbedCheck->setChecked(MacroIndex == 144);
    fSkipChange = false;
    if (idRadio->isChecked())
        idRadioClick();
    else
        AbbrevEditChange(false);
}

QString TInsertForm::GetParameters()
{
    QString out = atextRadio->isChecked() || !fCurData ? MacroEditor->Text()
                                                        : QStringLiteral("-id ") + fCurData->GetUniqueDataPath();
    if (InheritCheck->isChecked() && InheritCheck->isEnabled())
        out += QStringLiteral(" -inherit");
    if (ItemRd->isEnabled() && ItemRd->isChecked())
        out += QStringLiteral(" -item ") + QString::number(ItemEdit->Position());
    else if (RandomRd->isEnabled() && RandomRd->isChecked())
        out += QStringLiteral(" -random");
    return out;
}

QString TInsertForm::GetAutoVarName()
{
    return fCurData ? fCurData->Description().left(32) : QString();
}

void TInsertForm::SetCurData(TCustomQozData *Data)
{
    fCurData = Data;
    idLbl->setText(Data ? Data->Description() : MacroText(3690, QStringLiteral("(click to choose an item)")));
    if (fSkipChange)
        return;
    if (Data)
        idRadio->setChecked(true);
    if (Data || idRadio->isChecked())
        idRadioClick();
}

void TInsertForm::SetMulti(bool M)
{
    for (QWidget *w : {static_cast<QWidget *>(MultiPanel), static_cast<QWidget *>(ManualRd),
                       static_cast<QWidget *>(ItemRd), static_cast<QWidget *>(RandomRd),
                       static_cast<QWidget *>(InheritCheck), static_cast<QWidget *>(MultLbl)})
        w->setEnabled(M);
    ItemEdit->setEnabled(M);
    UpdateOkButton();
}

void TInsertForm::idRadioClick()
{
    if (fSkipChange || !idRadio->isChecked())
        return;
    auto *folder = dynamic_cast<TCustomQozFolder *>(fCurData);
    SetMulti(fCurData && fCurData->IsFolder() && folder && folder->Count() > 1);
}

void TInsertForm::AbbrevEditChange(bool FromRadio)
{
    if (fSkipChange)
        return;
    if (!FromRadio && !MacroEditor->Text().isEmpty())
        atextRadio->setChecked(true);
    if (!atextRadio->isChecked()) {
        UpdateOkButton();
        return;
    }
    SetMulti(IsRandomInsertAutotext(MacroEditor->Text()));
}

void TInsertForm::UpdateOkButton()
{
    const bool ok = (idRadio->isChecked() && fCurData) || (atextRadio->isChecked() && !MacroEditor->Text().isEmpty());
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, ok);
    DoParamsChange();
}

void TInsertForm::BrowsePathBtnClick()
{
    TCustomQozData *pre = MacroEditor->Text().isEmpty() ? nullptr : FindFirstDataByAutotext(MacroEditor->Text());
    auto *node = dynamic_cast<TQozData *>(
        SelectData(QString(), FindFolderByAutotext(QString()), pre, atAny, true, false, false));
    if (!node)
        return;
    QString autotext = node->FirstAutotext();
    if (autotext.isEmpty()) {
        autotext = GenUniqueAutotext(node);
        node->AddDefaultAutotextTriggerWithText(autotext);
        node->SaveMainSQL();
    }
    MacroEditor->SetText(autotext);
}

bool TInsertForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == idLbl && Event->type() == QEvent::MouseButtonRelease && !IsReadOnly())
        idLblClick();
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

void TInsertForm::idLblClick()
{
    if (TCustomQozData *d = SelectData(QString(), FindFolderByAutotext(QString()), fCurData, atAny, true, false, false))
        SetCurData(d);
}

} // namespace bvx
