#include "expansion/expert_dialog.h"

#include "expansion/trigger_rows_text.h"
#include "foundation/text_delimiters.h"
#include "phrasedata/data_utils.h"
#include "expansion/trigger_events.h"
#include "ui/input_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace bvx
{

bool ExpertApplyToItems = false;
bool ExpertApplyRecursive = false;

namespace
{
const char *const LeftCaptions[10] = {"All", "Standard", "Letters", "Numbers", "Enter",
                                      "Tab", "Space", "Point", "Comma", "Custom"};
const char *const RightCaptions[12] = {"None", "All", "Standard", "Letters", "Numbers", "Enter",
                                       "Tab", "Space", "Point", "Comma", "Custom", "Refine"};
} // namespace

TExpertDlg::TExpertDlg(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("ExpertDlg"));
    setWindowTitle(TriggerText(3741, "Expert settings"));
    auto *v = new QVBoxLayout(this);
    TopLbl = new QLabel(TriggerText(4371, "Where may the autotext stand? Choose the characters that must come "
                                          "before and after it."), this);
    TopLbl->setWordWrap(true);
    TopLbl->setFixedWidth(331);
    v->addWidget(TopLbl);
    auto *form = new QFormLayout;
    LeftEdit = new QComboBox(this);
    LeftEdit->setObjectName(QStringLiteral("LeftEdit"));
    for (int i = 0; i < 10; ++i)
        LeftEdit->addItem(TriggerText(136 + i, LeftCaptions[i]));
    RightEdit = new QComboBox(this);
    RightEdit->setObjectName(QStringLiteral("RightEdit"));
    for (int i = 0; i < 12; ++i)
        RightEdit->addItem(TriggerText(135 + i, RightCaptions[i]));
    form->addRow(TriggerText(168, "Prefix"), LeftEdit);
    form->addRow(TriggerText(169, "Postfix"), RightEdit);
    v->addLayout(form);
    RemCharCheck = new QCheckBox(TriggerText(96, "Remove trailing character"), this);
    MultiCheck = new QCheckBox(TriggerText(3742, "Apply to the items of the folder"), this);
    RecurseCheck = new QCheckBox(TriggerText(3743, "Also in subfolders"), this);
    RemCharCheck->setObjectName(QStringLiteral("RemCharCheck"));
    MultiCheck->setObjectName(QStringLiteral("MultiCheck"));
    RecurseCheck->setObjectName(QStringLiteral("RecurseCheck"));
    for (QCheckBox *c : {RemCharCheck, MultiCheck, RecurseCheck})
        v->addWidget(c);
    MultiCheck->hide();
    RecurseCheck->hide();
    RecurseCheck->setEnabled(false);
    // Values carried through the dialog only.
    AutoPasteCheck = new QCheckBox(TriggerText(86, "Confirm before pasting"), this);
    CaseCheck = new QCheckBox(TriggerText(156, "Case-sensitive"), this);
    TimingCombo = new QComboBox(this);
    for (int i = 0; i < 3; ++i)
        TimingCombo->addItem(TriggerText(2511 + i, i == 0 ? "None" : i == 1 ? "Exec" : "Skip"));
    AutoPasteCheck->setObjectName(QStringLiteral("AutoPasteCheck"));
    CaseCheck->setObjectName(QStringLiteral("CaseCheck"));
    TimingCombo->setObjectName(QStringLiteral("TimingCombo"));
    AutoPasteCheck->hide();
    CaseCheck->hide();
    TimingCombo->hide();
    auto *buttons = new QDialogButtonBox(this);
    DefsBtn = buttons->addButton(TriggerText(4370, "Defaults"), QDialogButtonBox::ResetRole);
    OKBtn = buttons->addButton(TriggerText(813, "OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(TriggerText(814, "Cancel"), QDialogButtonBox::RejectRole);
    v->addWidget(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DefsBtn, &QPushButton::clicked, this, [this] { DefsBtnClick(); });
    connect(LeftEdit, &QComboBox::currentIndexChanged, this, [this] { LeftEditChange(LeftEdit); });
    connect(RightEdit, &QComboBox::currentIndexChanged, this, [this] { LeftEditChange(RightEdit); });
    connect(TimingCombo, &QComboBox::currentIndexChanged, this, [this] { LeftEditChange(TimingCombo); });
    connect(MultiCheck, &QCheckBox::toggled, RecurseCheck, &QWidget::setEnabled);
}

TExpertDlg::~TExpertDlg() = default;

void TExpertDlg::LoadTrigger(const TAutotextEvent *AData)
{
    QScopedValueRollback loading(fLoading, true);
    fKeptLeft = fKeptRight = -1;
    if (AData) {
        const int left = AData->LeftAutoCharsMode, right = AData->RightAutoCharsMode;
        RightEdit->setCurrentIndex(std::clamp(right, 0, 11));
        if (right > 11)
            fKeptRight = right;
        LChars = AData->LeftChars();
        RChars = AData->RightChars();
        AutoPasteCheck->setChecked(!AData->AutoPaste);
        RemCharCheck->setChecked(AData->RemoveExecChar);
        CaseCheck->setChecked(AData->CaseSensitive);
        RegExMode = left == 13;
        LeftEdit->setCurrentIndex(RegExMode ? 1 : std::clamp(left - 1, 0, 9));
        if (left < 1 || left > 10)
            fKeptLeft = left;
        TimingCombo->setCurrentIndex(AData->TimingEnabled ? AData->TimingType + 1 : 0);
    } else {
        LeftEdit->setCurrentIndex(1);
        RightEdit->setCurrentIndex(2);
        AutoPasteCheck->setChecked(false);
        RemCharCheck->setChecked(false);
        CaseCheck->setChecked(false);
        TimingCombo->setCurrentIndex(0);
    }
    RemCharCheck->setEnabled(RightEdit->currentIndex() != 0);
    UpdateHints();
}

int TExpertDlg::LeftMode() const
{
    return fKeptLeft >= 0 ? fKeptLeft : LeftEdit->currentIndex() + 1;
}

int TExpertDlg::RightMode() const
{
    return fKeptRight >= 0 ? fKeptRight : RightEdit->currentIndex();
}

void TExpertDlg::StoreInto(TAutotextEvent *ATrigger) const
{
    ATrigger->LeftAutoCharsMode = TAutotextEvent::CharsModeField(LeftMode());
    ATrigger->RightAutoCharsMode = TAutotextEvent::CharsModeField(RightMode());
    ATrigger->RemoveExecChar = RemCharCheck->isChecked();
    ATrigger->SetLeftChars(LChars);
    ATrigger->SetRightChars(RChars);
    const int timing = TimingCombo->currentIndex();
    ATrigger->TimingEnabled = timing > 0;
    if (timing > 0)
        ATrigger->TimingType = timing - 1;
}

void TExpertDlg::OKBtnClick()
{
    ExpertApplyToItems = MultiCheck->isChecked();
    ExpertApplyRecursive = RecurseCheck->isChecked();
    accept();
}

void TExpertDlg::DefsBtnClick()
{
    TAutotextEvent defaults;
    LoadTrigger(&defaults);
}

void TExpertDlg::LeftEditChange(QComboBox *List)
{
    if (fLoading)
        return;
    if (List == LeftEdit)
        fKeptLeft = -1;
    else if (List == RightEdit)
        fKeptRight = -1;
    const int mode = List == LeftEdit ? List->currentIndex() + 1 : List->currentIndex();
    if (mode == 10 && List != TimingCombo) {
        const bool left = List == LeftEdit;
        QString &set = left ? LChars : RChars;
        set = ShowCharsSelectDlg(TriggerText(left ? 181 : 182, left ? "Characters before" : "Characters after"),
                                 TriggerText(183, "Characters:"), set);
        QString chars = set;
        const int m = CharsToAutoCharsMode(chars, left, 0);
        QScopedValueRollback loading(fLoading, true);
        if (left)
            LeftEdit->setCurrentIndex(std::clamp(m - 1, 0, 9));
        else
            RightEdit->setCurrentIndex(std::clamp(m, 0, 11));
    }
    RemCharCheck->setEnabled(RightEdit->currentIndex() != 0);
    UpdateHints();
}

void TExpertDlg::UpdateHints()
{
    const int l = LeftEdit->currentIndex(), r = RightEdit->currentIndex();
    LeftEdit->setToolTip(l >= 9 ? TriggerText(939, "Custom: %s").replace(QStringLiteral("%s"), EncodeDelimiterChars(LChars))
                                : TriggerText(2691 + l, LeftCaptions[std::clamp(l, 0, 9)]));
    RightEdit->setToolTip(r > 9 ? TriggerText(950, "Custom: %s").replace(QStringLiteral("%s"), EncodeDelimiterChars(RChars))
                                : TriggerText(940 + r, RightCaptions[std::clamp(r, 0, 11)]));
}

void TExpertDlg::showEvent(QShowEvent *E)
{
    QDialog::showEvent(E);
    adjustSize();
}

} // namespace bvx
