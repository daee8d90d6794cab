#include "dialogs/generate_text.h"

#include "phrasedata/data_utils.h"
#include "phrasedata/services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString Fill(QString Format, const QString &A, const QString &B = {})
{
    const qsizetype at = Format.indexOf(QLatin1String("%s"));
    if (at >= 0)
        Format.replace(at, 2, A);
    const qsizetype second = Format.indexOf(QLatin1String("%s"));
    if (second >= 0)
        Format.replace(second, 2, B);
    return Format;
}

} // namespace

QString TGenAtextDlg::FieldName(int Field)
{
    static const char *const english[] = {"description", "phrase text", "autotext"};
    if (Field < 0 || Field > 2)
        return {};
    return TranslateStrOr(2350 + Field, english[Field]);
}

TGenAtextDlg::TGenAtextDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("GenAtextDlg"));
    GenLbl = new QLabel(this);
    GenLbl->setObjectName(QStringLiteral("GenLbl"));
    PosCombo = new QComboBox(this);
    PosCombo->setObjectName(QStringLiteral("PosCombo"));
    PosCombo->addItems({TranslateStrOr(2357, "first"), TranslateStrOr(2358, "last")});
    CountEdit = new QSpinBox(this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    CountEdit->setRange(0, 255);
    CountEdit->setValue(128);
    StrLbl1 = new QLabel(this);
    StrLbl1->setObjectName(QStringLiteral("StrLbl1"));
    ModeCombo = new QComboBox(this);
    ModeCombo->setObjectName(QStringLiteral("ModeCombo"));
    ModeCombo->addItems({TranslateStrOr(2365, "each word"), TranslateStrOr(2366, "whole text")});
    ModeCombo->setCurrentIndex(1);
    ModeCombo->hide();
    SourceCombo = new QComboBox(this);
    SourceCombo->setObjectName(QStringLiteral("SourceCombo"));
    auto *row = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{GenLbl, PosCombo, CountEdit, StrLbl1, ModeCombo, SourceCombo})
        row->addWidget(w);
    row->addStretch();

    ModeGroup = new QGroupBox(TranslateStrOr(2367, "What do you want to do?"), this);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    ModeButtons = new QButtonGroup(this);
    auto *modes = new QVBoxLayout(ModeGroup);
    const QString captions[] = {TranslateStrOr(2368, "Place before existing content"),
                                TranslateStrOr(2369, "Append to existing content"),
                                TranslateStrOr(2370, "Replace existing content")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(captions[i], ModeGroup);
        radio->setObjectName(QStringLiteral("ModeRadio%1").arg(i));
        ModeButtons->addButton(radio, i);
        modes->addWidget(radio);
    }
    ModeButtons->button(2)->setChecked(true);

    PreviewGroup = new QGroupBox(TranslateStrOr(2361, "Preview"), this);
    PreviewGroup->setObjectName(QStringLiteral("PreviewGroup"));
    auto *preview = new QGridLayout(PreviewGroup);
    SampleLbl = new QLabel(TranslateStrOr(2362, "Sample text:"), PreviewGroup);
    PhraseLbl = new QLabel(TranslateStrOr(2364, "Lorem ipsum dolet"), PreviewGroup);
    PhraseLbl->setObjectName(QStringLiteral("PhraseLbl"));
    GenATextLbl = new QLabel(TranslateStrOr(2363, "Generated text:"), PreviewGroup);
    AtextLbl = new QLabel(PreviewGroup);
    AtextLbl->setObjectName(QStringLiteral("AtextLbl"));
    for (QLabel *l : {SampleLbl, GenATextLbl})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    preview->addWidget(SampleLbl, 0, 0);
    preview->addWidget(PhraseLbl, 0, 1);
    preview->addWidget(GenATextLbl, 1, 0);
    preview->addWidget(AtextLbl, 1, 1);
    preview->setColumnStretch(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(TranslateStrOr(813, "&OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(TranslateStrOr(814, "&Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ModeGroup);
    layout->addWidget(PreviewGroup);
    layout->addWidget(buttons);

    connect(CountEdit, &QSpinBox::valueChanged, this, &TGenAtextDlg::UpdatePreview);
    connect(PosCombo, &QComboBox::currentIndexChanged, this, &TGenAtextDlg::UpdatePreview);
    connect(ModeCombo, &QComboBox::currentIndexChanged, this, &TGenAtextDlg::UpdatePreview);
    connect(SourceCombo, &QComboBox::currentIndexChanged, this, &TGenAtextDlg::UpdateLabels);
    SetMode(gfAutotext);
}

void TGenAtextDlg::SetMode(int AMode, int SkipCol, const TFieldVisible &Visible, void *Context)
{
    fMode = AMode;
    const QString name = FieldName(AMode);
    if (!CurrentDescription.isEmpty())
        setWindowTitle(Fill(TranslateStrOr(2355, "Generate %s for %s"), name, CurrentDescription));
    else
        setWindowTitle(Fill(TranslateStrOr(2360, "Generate %s"), name));
    SourceCombo->clear();
    for (int field : {gfDescription, gfPhraseText})
        if (field != AMode && (!Visible || Visible(Context, field, SkipCol)))
            SourceCombo->addItem(FieldName(field), field);
    SourceCombo->setCurrentIndex(SourceCombo->count() > 0 ? 0 : -1);
    SourceCombo->setVisible(AMode == gfAutotext);
    ModeGroup->setVisible(AMode != gfAutotext);
    ModeButtons->button(2)->setChecked(true);
    GenLbl->setText(Fill(TranslateStrOr(2356, "Generate %s from "), name));
    UpdateLabels();
}

void TGenAtextDlg::showEvent(QShowEvent *Event)
{
    PosCombo->setCurrentIndex(0);
    if (SourceCombo->count() > 0)
        SourceCombo->setCurrentIndex(0);
    ModeCombo->setCurrentIndex(1);
    UpdateLabels();
    adjustSize();
    QDialog::showEvent(Event);
}

void TGenAtextDlg::UpdateLabels()
{
    // Hidden choices are read out in the sentence instead.
    QString text = TranslateStrOr(2359, "characters of");
    if (ModeCombo->isHidden())
        text += u' ' + ModeCombo->currentText();
    if (SourceCombo->isHidden() && SourceCombo->currentIndex() >= 0)
        text += u' ' + SourceCombo->currentText();
    StrLbl1->setText(text);
    UpdatePreview();
}

int TGenAtextDlg::FirstChars() const
{
    return PosCombo->currentIndex() == 0 ? CountEdit->value() : 0;
}

int TGenAtextDlg::LastChars() const
{
    return PosCombo->currentIndex() == 1 ? CountEdit->value() : 0;
}

int TGenAtextDlg::Source() const
{
    return SourceCombo->currentIndex() >= 0 ? SourceCombo->currentData().toInt() : -1;
}

int TGenAtextDlg::WordMode() const
{
    return ModeCombo->currentIndex();
}

int TGenAtextDlg::Placement() const
{
    return fMode == gfAutotext ? 2 : qMax(0, ModeButtons->checkedId());
}

QString TGenAtextDlg::PreviewText() const
{
    return GenerateAutotext(PhraseLbl->text(), QString(), FirstChars(), LastChars(), WordMode(), 2, false);
}

void TGenAtextDlg::UpdatePreview()
{
    AtextLbl->setText(PreviewText());
}

} // namespace bvx
