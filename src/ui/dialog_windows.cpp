#include "ui/dialog_windows.h"

#include "ui/balloons.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace bvx
{

// ---- message boxes -------------------------------------------------------

namespace
{

int DefaultMessageBox(QWidget *Owner, const QString &Text, const QString &Caption, int Flags)
{
    QMessageBox box(Owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(Caption);
    box.setText(Text);
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Pair {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Pair> buttons;
    switch (Flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Pair &p : buttons)
        set |= p.button;
    box.setStandardButtons(set);
    box.raise();
    box.activateWindow();
    const int pressed = box.exec();
    for (const Pair &p : buttons)
        if (p.button == pressed)
            return p.result;
    return buttons.size() == 1 ? buttons[0].result : IDCANCEL;
}

TMessageSink &Sink()
{
    static TMessageSink sink;
    return sink;
}

TModalRunner &Runner()
{
    static TModalRunner runner;
    return runner;
}

} // namespace

void SetMessageSink(TMessageSink NewSink)
{
    Sink() = std::move(NewSink);
}

int ShowMessageBox(QWidget *Owner, const QString &Text, const QString &Caption, int Flags)
{
    if (Sink())
        return Sink()(Owner, Text, Caption, Flags);
    return DefaultMessageBox(Owner, Text, Caption, Flags);
}

void ShowErrorBox(const QString &Text)
{
    ShowMessageBox(nullptr, Text, QApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
}

// ---- modal windows -------------------------------------------------------

void SetModalRunner(TModalRunner NewRunner)
{
    Runner() = std::move(NewRunner);
}

int RunModal(QDialog &Dialog)
{
    if (Runner())
        return Runner()(Dialog);
    Dialog.setWindowModality(Qt::ApplicationModal);
    Dialog.show();
    Dialog.raise();
    Dialog.activateWindow();
    return Dialog.exec();
}

// ---- factory -------------------------------------------------------------

TWindowFactory::TWindowFactory()
{
    ResetToDefaults();
}

void TWindowFactory::ResetToDefaults()
{
    fMakers.clear();
    Register<TCheckBoxDlg>([] { return std::make_unique<TCheckBoxDlg>(); });
    Register<TExMsgForm>([] { return std::make_unique<TExMsgForm>(); });
    Register<TBubbleHelpDlg>([] { return std::make_unique<TBubbleHelpDlg>(); });
    Register<TBubbleWizForm>([] { return std::make_unique<TBubbleWizForm>(); });
    Register<TPermanentBubbleDlg>([] { return std::make_unique<TPermanentBubbleDlg>(); });
}

void TWindowFactory::LogMissing(const char *Kind)
{
    qWarning("No window installed for %s; answering Cancel.", Kind);
}

TWindowFactory &WindowFactory()
{
    static TWindowFactory factory;
    return factory;
}

int ScaleFor96(int Pixels, const QWidget *Widget)
{
    const QScreen *screen =
        Widget && Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(qint64(Pixels) * qRound(dpi) / 96);
}

// ---- shared button row ---------------------------------------------------

namespace
{

void MakeButtons(QDialog *Dlg, QHBoxLayout *Row, std::array<QPushButton *, 7> &Buttons,
                 int AllResult)
{
    static const int results[7] = {0, mrYes, mrNo, mrOk, mrCancel, 0, 0};
    Row->addStretch();
    for (int i = 1; i <= 6; ++i) {
        auto *b = new QPushButton(DlgButtonCaptions[i], Dlg);
        b->setAutoDefault(false);
        b->setVisible(false);
        const int result = i == 5 ? AllResult : results[i];
        if (result != 0)
            QObject::connect(b, &QPushButton::clicked, Dlg, [Dlg, result] { Dlg->done(result); });
        Row->addWidget(b);
        Buttons[i] = b;
    }
    Row->addStretch();
}

void ShowButtons(std::array<QPushButton *, 7> &Buttons, TQozDlgButtons Set)
{
    for (int i = 1; i <= 6; ++i) {
        const bool on = (Set >> i) & 1;
        Buttons[i]->setText(DlgButtonCaptions[i]);
        Buttons[i]->setVisible(on);
        Buttons[i]->setHidden(!on);
    }
}

} // namespace

// ---- TCheckBoxDlg --------------------------------------------------------

TCheckBoxDlg::TCheckBoxDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CheckBoxDlg"));
    auto *layout = new QVBoxLayout(this);
    MessageLbl = new QLabel(this);
    MessageLbl->setObjectName(QStringLiteral("MessageLbl"));
    MessageLbl->setWordWrap(true);
    CheckBox = new QCheckBox(this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    auto *row = new QHBoxLayout;
    layout->addWidget(MessageLbl);
    layout->addWidget(CheckBox);
    layout->addLayout(row);
    MakeButtons(this, row, fButtons, mrYesToAll);
    fDelayTimer = new QTimer(this);
    fDelayTimer->setInterval(1000);
    connect(fDelayTimer, &QTimer::timeout, this, &TCheckBoxDlg::DelayTick);
}

QPushButton *TCheckBoxDlg::Button(TQozDlgButton Index) const
{
    return Index >= 1 && Index <= 6 ? fButtons[Index] : nullptr;
}

void TCheckBoxDlg::SetLabel(const QString &Text)
{
    MessageLbl->setText(Text);
}

void TCheckBoxDlg::SetButtons(TQozDlgButtons Buttons)
{
    ShowButtons(fButtons, Buttons);
}

void TCheckBoxDlg::SetDefBtn(TQozDlgButton Btn)
{
    if (QPushButton *b = Button(Btn & 0x7F)) {
        b->setDefault(true);
        b->setFocus();
    }
}

void TCheckBoxDlg::SetDelayBtn(TQozDlgButton Btn, int ADelay)
{
    QPushButton *b = Button(Btn & 0x7F);
    if (!b || ADelay <= 0)
        return;
    fDelayBtn = Btn & 0x7F;
    fDelayLeft = ADelay;
    fDelayCaption = b->text();
    b->setEnabled(false);
    b->setText(QStringLiteral("(%1) %2").arg(fDelayLeft).arg(fDelayCaption));
    fDelayTimer->start();
}

void TCheckBoxDlg::DelayTick()
{
    QPushButton *b = Button(fDelayBtn);
    if (!b) {
        fDelayTimer->stop();
        return;
    }
    --fDelayLeft;
    if (fDelayLeft > 0) {
        b->setText(QStringLiteral("(%1) %2").arg(fDelayLeft).arg(fDelayCaption));
        return;
    }
    fDelayTimer->stop();
    b->setText(fDelayCaption);
    b->setEnabled(true);
}

void TCheckBoxDlg::SetCustomBtn(TQozDlgButton ACustomBtn, const QString &CustomText)
{
    if (QPushButton *b = Button(ACustomBtn & 0x7F)) {
        b->setText(CustomText);
        b->setFixedWidth(ScaleFor96(7 * int(CustomText.size()) + 12, this));
    }
}

// ---- TExMsgForm ----------------------------------------------------------

TExMsgForm::TExMsgForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ExMsgForm"));
    auto *layout = new QVBoxLayout(this);
    MsgLbl = new QLabel(this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setWordWrap(true);
    auto *row = new QHBoxLayout;
    layout->addWidget(MsgLbl);
    layout->addLayout(row);
    MakeButtons(this, row, fButtons, mrAll);
}

QPushButton *TExMsgForm::Button(TQozDlgButton Index) const
{
    return Index >= 1 && Index <= 6 ? fButtons[Index] : nullptr;
}

void TExMsgForm::SetLabel(const QString &Text)
{
    MsgLbl->setText(Text);
    // Widen up to a maximum before the text wraps.
    const int maxWidth = ScaleFor96(600, this);
    const int wanted = MsgLbl->fontMetrics()
                           .boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, Text)
                           .width();
    MsgLbl->setMinimumWidth(qMin(maxWidth, wanted));
}

void TExMsgForm::SetButtons(TQozDlgButtons Buttons)
{
    ShowButtons(fButtons, Buttons);
}

// ---- windows of other parts ----------------------------------------------

namespace
{

QRadioButton *Radio(QWidget *Parent, QVBoxLayout *Layout, const char *Name)
{
    auto *r = new QRadioButton(Parent);
    r->setObjectName(QLatin1String(Name));
    Layout->addWidget(r);
    return r;
}

QLabel *Label(QWidget *Parent, QVBoxLayout *Layout, const char *Name)
{
    auto *l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setWordWrap(true);
    Layout->addWidget(l);
    return l;
}

void AddOkCancel(QDialog *Dlg, QVBoxLayout *Layout)
{
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(DlgButtonCaptions[3], Dlg);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(DlgButtonCaptions[4], Dlg);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(ok, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrCancel); });
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    Layout->addLayout(row);
}

} // namespace

TInputExDlg::TInputExDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    PromtLbl = Label(this, l, "PromtLbl");
    Edit = new QLineEdit(this);
    l->addWidget(Edit);
    AddOkCancel(this, l);
}

TPassDlg::TPassDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    PassLbl = Label(this, l, "PassLbl");
    PassLbl->setText(QStringLiteral("%1"));
    PassEdit = new QLineEdit(this);
    PassEdit->setEchoMode(QLineEdit::Password);
    l->addWidget(PassEdit);
    MemCheck = new QCheckBox(this);
    MemCheck->setObjectName(QStringLiteral("MemCheck"));
    ResetPwdCheck = new QCheckBox(this);
    ResetPwdCheck->setObjectName(QStringLiteral("ResetPwdCheck"));
    NoPwdBtn = new QPushButton(this);
    NoPwdBtn->setObjectName(QStringLiteral("NoPwdBtn"));
    // Opening without the password is the ignore answer.
    connect(NoPwdBtn, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    l->addWidget(MemCheck);
    l->addWidget(ResetPwdCheck);
    l->addWidget(NoPwdBtn);
    AddOkCancel(this, l);
}

TServerSelectDlg::TServerSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    AutoRadio = Radio(this, l, "AutoRadio");
    ManualRadio = Radio(this, l, "ManualRadio");
    IPEdit = new QLineEdit(this);
    PortEdit = new QSpinBox(this);
    PortEdit->setRange(1, 65535);
    l->addWidget(IPEdit);
    l->addWidget(PortEdit);
    AddOkCancel(this, l);
}

QString TServerSelectDlg::Server() const
{
    if (AutoRadio->isChecked())
        return QStringLiteral("auto");
    const QString address = IPEdit->text().trimmed();
    if (ManualRadio->isChecked() && address.size() >= 7)
        return address + QLatin1Char(':') + QString::number(PortEdit->value());
    return {};
}

TDDActDlg::TDDActDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    TipLbl = Label(this, l, "TipLbl");
    TipLbl->setText(QStringLiteral("%1"));
    ContentBtn = Radio(this, l, "ContentBtn");
    ContentLbl = Label(this, l, "ContentLbl");
    EmbedBtn = Radio(this, l, "EmbedBtn");
    EmbedLbl = Label(this, l, "EmbedLbl");
    ImportBtn = Radio(this, l, "ImportBtn");
    ImportLbl = Label(this, l, "ImportLbl");
    LearnBtn = Radio(this, l, "LearnBtn");
    LearnLbl = Label(this, l, "LearnLbl");
    ImportdirBtn = Radio(this, l, "ImportdirBtn");
    ImportDirLbl = Label(this, l, "ImportDirLbl");
    DynFolderBtn = Radio(this, l, "DynFolderBtn");
    DynFolderLbl = Label(this, l, "DynFolderLbl");
    NoneBtn = Radio(this, l, "NoneBtn");
    NoneLbl = Label(this, l, "NoneLbl");
    SamePanel = new QWidget(this);
    auto *pl = new QVBoxLayout(SamePanel);
    SameActCheck = Radio(SamePanel, pl, "SameActCheck");
    SameActCheck->setAutoExclusive(false);
    SameActCheck->setText(QStringLiteral("%1"));
    SameExtActCheck = Radio(SamePanel, pl, "SameExtActCheck");
    SameExtActCheck->setAutoExclusive(false);
    SameExtActCheck->setText(QStringLiteral("%1"));
    l->addWidget(SamePanel);
    AddOkCancel(this, l);
}

TOpenDialogEx::TOpenDialogEx(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    OpenRd = Radio(this, l, "OpenRd");
    ImportRd = Radio(this, l, "ImportRd");
    ImportLbl = Label(this, l, "ImportLbl");
    FileCombo1 = new QComboBox(this);
    l->addWidget(FileCombo1);
    ReplaceRd = Radio(this, l, "ReplaceRd");
    FileCombo2 = new QComboBox(this);
    l->addWidget(FileCombo2);
    NotAgainCheck = new QCheckBox(this);
    l->addWidget(NotAgainCheck);
    FileCombo1->addItem(QString());
    FileCombo2->addItem(QString());
    AddOkCancel(this, l);
}

int TOpenDialogEx::GetSelMode() const
{
    if (OpenRd->isChecked())
        return 0;
    if (ImportRd->isChecked())
        return 1;
    if (ReplaceRd->isChecked())
        return 2;
    return -1;
}

int TOpenDialogEx::GetTargetFile() const
{
    QComboBox *combo = nullptr;
    switch (GetSelMode()) {
    case 0:
        return -1;
    case 1:
        combo = FileCombo1;
        break;
    case 2:
        combo = FileCombo2;
        break;
    default:
        return -2;
    }
    return combo->currentIndex() >= 1 ? combo->currentIndex() - 1 : -2;
}

TFailedSaveDlg::TFailedSaveDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    MsgLbl = Label(this, l, "MsgLbl");
    MsgLbl->setText(QStringLiteral("%1"));
    RetryRadio = Radio(this, l, "RetryRadio");
    RetryRadio->setChecked(true);
    Radio(this, l, "KeepRadio");
    AddOkCancel(this, l);
}

int TFailedSaveDlg::GetActionIndex() const
{
    return RetryRadio->isChecked() ? 0 : 1;
}

TLearnSourceDlg::TLearnSourceDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    AddOkCancel(this, l);
}

TOLDlg::TOLDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    MaxAgeEdit = new QSpinBox(this);
    MaxAgeEdit->setRange(0, 100000);
    MaxAgeEdit->setValue(365);
    l->addWidget(MaxAgeEdit);
    AddOkCancel(this, l);
}

TCharsSelectDlg::TCharsSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    PromptLbl = Label(this, l, "PromptLbl");
    CharsEdit = new QLineEdit(this);
    EnterBtn = new QPushButton(QStringLiteral("Enter"), this);
    EnterBtn->setCheckable(true);
    TabBtn = new QPushButton(QStringLiteral("Tab"), this);
    TabBtn->setCheckable(true);
    l->addWidget(CharsEdit);
    l->addWidget(EnterBtn);
    l->addWidget(TabBtn);
    AddOkCancel(this, l);
}

void TCharsSelectDlg::SetChars(const QString &Value)
{
    QString rest;
    EnterBtn->setChecked(false);
    TabBtn->setChecked(false);
    for (QChar c : Value) {
        if (c == QChar(13))
            EnterBtn->setChecked(true);
        else if (c == QChar(9))
            TabBtn->setChecked(true);
        else
            rest += c;
    }
    CharsEdit->setText(rest);
}

QString TCharsSelectDlg::GetChars() const
{
    QString s;
    if (TabBtn->isChecked())
        s += QChar(9);
    if (EnterBtn->isChecked())
        s += QChar(13);
    return s + CharsEdit->text();
}

TMultAppsEditDlg::TMultAppsEditDlg(QWidget *Parent) : QDialog(Parent)
{
    auto *l = new QVBoxLayout(this);
    CloneRadio = Radio(this, l, "CloneRadio");
    MergeRadio = Radio(this, l, "MergeRadio");
    ChangesRadio = Radio(this, l, "ChangesRadio");
    SubItemsCheck = new QCheckBox(this);
    SubFoldersCheck = new QCheckBox(this);
    l->addWidget(SubItemsCheck);
    l->addWidget(SubFoldersCheck);
    AddOkCancel(this, l);
}

int TMultAppsEditDlg::GetCheckedOption() const
{
    if (CloneRadio->isChecked())
        return 0;
    if (MergeRadio->isChecked())
        return 1;
    if (ChangesRadio->isChecked())
        return 2;
    return -1;
}

} // namespace bvx
