// The "Statistics" window.
#include "mainwindow/tray/stats_form.h"

#include "mainwindow/tray/status_text.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString Money(double Value) { return QLocale().toCurrencyString(Value, QString(), 2); }

template <class T> T *Named(T *W, const char *Name)
{
    W->setObjectName(QLatin1String(Name));
    return W;
}

} // namespace

TStatsForm::TStatsForm(TStatsFormHost Host, QWidget *Parent) : QDialog(Parent), fHost(std::move(Host))
{
    setObjectName(QStringLiteral("StatsForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TipLbl = Named(new QLabel(this), "TipLbl");
    TipLbl->setWordWrap(true);
    TodayGroup = Named(new QGroupBox(this), "TodayGroup");
    TodayLbl = Named(new QLabel(TodayGroup), "TodayLbl");
    TodayLbl->setWordWrap(true);
    (new QVBoxLayout(TodayGroup))->addWidget(TodayLbl);
    TotalGroup = Named(new QGroupBox(this), "TotalGroup");
    TotalLbl = Named(new QLabel(TotalGroup), "TotalLbl");
    TotalLbl->setWordWrap(true);
    (new QVBoxLayout(TotalGroup))->addWidget(TotalLbl);
    OptsGroup = Named(new QGroupBox(this), "OptsGroup");
    Avg1Lbl = Named(new QLabel(OptsGroup), "Avg1Lbl");
    SpeedEdit = Named(new QSpinBox(OptsGroup), "SpeedEdit");
    SpeedEdit->setRange(20, 750);
    SpeedEdit->setValue(40);
    Avg2Lbl = Named(new QLabel(OptsGroup), "Avg2Lbl");
    ResetSpeedBtn = Named(new QPushButton(OptsGroup), "ResetSpeedBtn");
    HourRateLbl = Named(new QLabel(OptsGroup), "HourRateLbl");
    MoneyEdit = Named(new QSpinBox(OptsGroup), "MoneyEdit");
    MoneyEdit->setRange(1, 500);
    MoneyEdit->setValue(5);
    SignLbl = Named(new QLabel(OptsGroup), "SignLbl");
    auto *grid = new QGridLayout(OptsGroup);
    grid->addWidget(Avg1Lbl, 0, 0, Qt::AlignRight);
    grid->addWidget(SpeedEdit, 0, 1);
    grid->addWidget(Avg2Lbl, 0, 2);
    grid->addWidget(ResetSpeedBtn, 0, 3);
    grid->addWidget(HourRateLbl, 1, 0, Qt::AlignRight);
    grid->addWidget(MoneyEdit, 1, 1);
    grid->addWidget(SignLbl, 1, 2);
    grid->setColumnStretch(4, 1);
    DoStatsCheck = Named(new QCheckBox(this), "DoStatsCheck");
    DoStatsCheck->setChecked(true);
    ResetBtn = Named(new QPushButton(this), "ResetBtn");
    OkBtn = Named(new QPushButton(this), "OkBtn");
    OkBtn->setDefault(true);
    HelpBtn = Named(new QPushButton(this), "HelpBtn");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ResetBtn);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(HelpBtn);
    auto *box = new QVBoxLayout(this);
    box->addWidget(TipLbl);
    box->addSpacing(6);
    for (QWidget *w : std::initializer_list<QWidget *>{TodayGroup, TotalGroup, OptsGroup, DoStatsCheck})
        box->addWidget(w);
    box->addSpacing(6);
    box->addLayout(buttons);
    box->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);

    connect(SpeedEdit, &QSpinBox::valueChanged, this, [this] { SpeedEditChange(); });
    connect(MoneyEdit, &QSpinBox::valueChanged, this, [this] { SpeedEditChange(); });
    connect(ResetSpeedBtn, &QPushButton::clicked, this, [this] { ResetSpeedBtnClick(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
    connect(DoStatsCheck, &QCheckBox::clicked, this, [this] { DoStatsCheckClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (fHost.Help)
            fHost.Help();
    });
    Translate();
}

void TStatsForm::Translate()
{
    setWindowTitle(AppTextOr(501, "Statistics"));
    TipLbl->setText(AppTextOr(502, "Every phrase you insert saves you typing. Here is how much."));
    TodayGroup->setTitle(AppTextOr(503, "Today savings"));
    TotalGroup->setTitle(AppTextOr(504, "Total savings"));
    OptsGroup->setTitle(AppTextOr(505, "Settings"));
    Avg2Lbl->setText(AppTextOr(507, "characters per minute"));
    ResetSpeedBtn->setText(AppTextOr(510, "Reset"));
    HourRateLbl->setText(AppTextOr(508, "Your hourly rate:"));
    DoStatsCheck->setText(AppTextOr(373, "Enable &Statistics"));
    ResetBtn->setText(AppTextOr(519, "Reset Statistics"));
    OkBtn->setText(AppTextOr(700, "&OK"));
    HelpBtn->setText(AppTextOr(816, "&Help"));
    Refresh();
}

bool TStatsForm::DoStatsChecked() const { return DoStatsCheck->isChecked(); }

void TStatsForm::showEvent(QShowEvent *E)
{
    OptsLoading = true;
    const TTypingStats &s = *fHost.Stats;
    SpeedEdit->setValue(s.Speed);
    MoneyEdit->setValue(s.Loan);
    SignLbl->setText(QLocale().currencySymbol());
    DoStatsCheck->setChecked(fHost.DoStats);
    ResetBtn->setVisible(fHost.CanReset);
    for (QWidget *w : std::initializer_list<QWidget *>{ResetBtn, DoStatsCheck})
        w->setEnabled(fHost.CanConfigGlobal);
    EnableOpts(fHost.CanConfigGlobal && fHost.DoStats);
    Refresh();
    OptsLoading = false;
    QDialog::showEvent(E);
}

void TStatsForm::keyPressEvent(QKeyEvent *E)
{
    // Escape closes as OK: the switch is applied as with the button.
    if (E->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(E);
}

void TStatsForm::Refresh()
{
    const TTypingStats &s = *fHost.Stats;
    Avg1Lbl->setText(s.Measured ? AppTextOr(509, "Your measured typing rate:") : AppTextOr(506, "Your average typing rate:"));
    if (s.TodayTimeSaved < 61) {
        TodayLbl->setText(AppTextOr(520, "No savings today yet."));
    } else {
        QString t = FillPlaceholders(AppTextOr(521, "%d phrases with %d characters saved you %s of typing today."),
                         {QString::number(s.TodayPhrases), QString::number(s.TodayChars),
                          FormatDuration(s.TodayTimeSaved, true)});
        if (s.TodayMoneySaved > 0)
            t += u' ' + FillPlaceholders(AppTextOr(522, "That is worth %s."), {Money(s.TodayMoneySaved)});
        TodayLbl->setText(t);
    }
    const bool total = s.TotalTimeSaved >= 61 && s.TotalTimeSaved - s.TodayTimeSaved >= 601;
    TotalGroup->setVisible(total);
    if (total) {
        QString t = FillPlaceholders(AppTextOr(523, "%d phrases with %d characters saved you %s of typing in total."),
                         {QString::number(s.TotalPhrases), QString::number(s.TotalChars),
                          FormatDuration(s.TotalTimeSaved, true)});
        if (s.TotalMoneySaved > 0)
            t += u' ' + FillPlaceholders(AppTextOr(524, "That is worth %s."), {Money(s.TotalMoneySaved)});
        TotalLbl->setText(t);
    }
}

void TStatsForm::EnableOpts(bool On)
{
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedEdit, MoneyEdit, Avg1Lbl, Avg2Lbl, HourRateLbl, SignLbl,
                                                       ResetSpeedBtn})
        w->setEnabled(On);
}

void TStatsForm::SpeedEditChange()
{
    if (OptsLoading)
        return;
    fHost.Stats->Speed = qint16(SpeedEdit->value());
    fHost.Stats->Loan = MoneyEdit->value();
    if (fHost.Recompute)
        fHost.Recompute();
    Refresh();
}

void TStatsForm::ResetSpeedBtnClick()
{
    fHost.Stats->Measured = false;
    // The settings' default, not the field's lower default.
    fHost.Stats->Speed = 120;
    OptsLoading = true;
    SpeedEdit->setValue(120);
    OptsLoading = false;
    if (fHost.Recompute)
        fHost.Recompute();
    Refresh();
}

void TStatsForm::ResetBtnClick()
{
    if (fHost.ResetStats)
        fHost.ResetStats();
    Refresh();
}

void TStatsForm::DoStatsCheckClick()
{
    const bool on = DoStatsCheck->isChecked();
    EnableOpts(on && fHost.CanConfigGlobal);
    if (on || OptsLoading)
        return;
    const QString caption = AppTextOr(840, "Note");
    const QString question = AppTextOr(3996, "Delete the usage statistics stored so far?");
    bool yes = false;
    if (fHost.AskYesNo) {
        yes = fHost.AskYesNo(caption, question);
    } else {
        QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    }
    if (yes && fHost.DeleteDBStats)
        fHost.DeleteDBStats();
}

} // namespace bvx
