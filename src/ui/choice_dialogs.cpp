// The small choice windows the dialog routines fill: text input, server
// choice, dropped-file action, open choice, failed save, prefix characters
// and editing several items. Each lays itself out on show with distances
// given at 96 dpi.

#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace bvx
{

namespace
{

QLabel *NewLabel(QWidget *Parent, const char *Name, bool Wrap = false)
{
    auto *l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setWordWrap(Wrap);
    return l;
}

QRadioButton *NewRadio(QWidget *Parent, const char *Name)
{
    auto *r = new QRadioButton(Parent);
    r->setObjectName(QLatin1String(Name));
    return r;
}

// OK and Cancel closing with their results.
void NewOkCancel(QDialog *Dlg, QPushButton *&Ok, QPushButton *&Cancel, bool OkCloses = true)
{
    Ok = new QPushButton(DlgButtonCaptions[3], Dlg);
    Ok->setObjectName(QStringLiteral("OKBtn"));
    Ok->setDefault(true);
    Cancel = new QPushButton(DlgButtonCaptions[4], Dlg);
    Cancel->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {Ok, Cancel})
        b->resize(ScaleFor96(75, Dlg), ScaleFor96(25, Dlg));
    if (OkCloses)
        QObject::connect(Ok, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrOk); });
    QObject::connect(Cancel, &QPushButton::clicked, Dlg, [Dlg] { Dlg->done(mrCancel); });
}

// Places OK and Cancel at Top, right-aligned with an 8-pixel edge.
void PlaceOkCancel(QDialog *Dlg, QPushButton *Ok, QPushButton *Cancel, int Top)
{
    const int edge = ScaleFor96(8, Dlg);
    Cancel->move(Dlg->width() - edge - Cancel->width(), Top);
    Ok->move(Cancel->x() - ScaleFor96(6, Dlg) - Ok->width(), Top);
}

int Bottom(const QWidget *W)
{
    return W->geometry().bottom() + 1;
}

// A label sized to its text for Width (wrapping) or to its natural size.
void FitLabel(QLabel *L, int Width)
{
    if (L->wordWrap())
        L->resize(Width, qMax(1, L->heightForWidth(Width)));
    else
        L->resize(L->sizeHint());
}

bool IsClick(QEvent *Event)
{
    return Event->type() == QEvent::MouseButtonRelease &&
           static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton;
}

} // namespace

// ---- TInputExDlg ---------------------------------------------------------

TInputExDlg::TInputExDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("InputExDlg"));
    PromtLbl = NewLabel(this, "PromtLbl", true);
    PromtLbl->move(ScaleFor96(8, this), ScaleFor96(8, this));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    NewOkCancel(this, OKBtn, CancelBtn);
    setMinimumWidth(ScaleFor96(200, this));
    resize(ScaleFor96(337, this) + 2 * PromtLbl->x(), ScaleFor96(145, this));
}

void TInputExDlg::LayoutControls()
{
    const int margin = PromtLbl->x();
    const int width = this->width() - 2 * margin;
    FitLabel(PromtLbl, width);
    Edit->setGeometry(margin, Bottom(PromtLbl) + ScaleFor96(8, this), width,
                      Edit->sizeHint().height());
    PlaceOkCancel(this, OKBtn, CancelBtn, Bottom(Edit) + ScaleFor96(18, this));
    const int height = Bottom(OKBtn) + ScaleFor96(8, this);
    SkipResize = true;
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(this->width(), height);
    SkipResize = false;
}

void TInputExDlg::showEvent(QShowEvent *Event)
{
    LayoutControls();
    QDialog::showEvent(Event);
}

void TInputExDlg::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    if (!SkipResize)
        LayoutControls();
}

// ---- TServerSelectDlg ----------------------------------------------------

TServerSelectDlg::TServerCheck &TServerSelectDlg::ServerCheck()
{
    static TServerCheck check;
    return check;
}

TServerSelectDlg::TServerSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ServerSelectDlg"));
    SetObjectTag(this, 70);
    const int m = ScaleFor96(12, this);
    AutoRadio = NewRadio(this, "AutoRadio");
    SetObjectTag(AutoRadio, 73);
    AutoRadio->setChecked(true);
    ManualRadio = NewRadio(this, "ManualRadio");
    SetObjectTag(ManualRadio, 74);
    IPLbl = NewLabel(this, "IPLbl");
    SetObjectTag(IPLbl, 71);
    IPLbl->setText(QStringLiteral("&IP:"));
    IPEdit = new QLineEdit(this);
    IPEdit->setObjectName(QStringLiteral("IPEdit"));
    IPLbl->setBuddy(IPEdit);
    PortLbl = NewLabel(this, "PortLbl");
    SetObjectTag(PortLbl, 72);
    PortLbl->setText(QStringLiteral("&Port:"));
    PortEdit = new TStdSpinEdit(this);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    PortEdit->SetMax(65535);
    PortEdit->SetMin(1);
    PortEdit->SetDefaultValue(1026);
    PortEdit->SetPosition(1026);
    PortLbl->setBuddy(PortEdit->Edit);
    auto *anim = new QProgressBar(this);
    anim->setRange(0, 0);
    anim->setTextVisible(false);
    AnimImg = anim;
    AnimImg->setObjectName(QStringLiteral("AnimImg"));
    AnimImg->resize(ScaleFor96(24, this), ScaleFor96(16, this));
    AnimImg->hide();
    NewOkCancel(this, OKBtn, CancelBtn, false);
    SetObjectTag(OKBtn, 813);
    SetObjectTag(CancelBtn, 814);
    HelpBtn = new THelpButton(this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setText(DlgButtonCaptions[6]);
    SetObjectTag(HelpBtn, 816);
    HelpBtn->resize(OKBtn->size());
    connect(OKBtn, &QPushButton::clicked, this, &TServerSelectDlg::OKBtnClick);
    connect(IPEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!t.isEmpty())
            ManualRadio->setChecked(true);
    });
    connect(PortEdit, &TStdSpinEdit::Changed, this, [this] {
        if (PortEdit->Edit->hasFocus())
            ManualRadio->setChecked(true);
    });
    IPEdit->installEventFilter(this);
    AutoRadio->move(m, m);
    ManualRadio->move(m, Bottom(AutoRadio) + ScaleFor96(6, this));
    resize(ScaleFor96(340, this), ScaleFor96(150, this));
}

TServerSelectDlg::~TServerSelectDlg()
{
    StopCheck();
}

void TServerSelectDlg::showEvent(QShowEvent *Event)
{
    const int gap = ScaleFor96(6, this), m = ScaleFor96(12, this);
    const int rowTop = Bottom(ManualRadio) + gap;
    IPEdit->resize(ScaleFor96(110, this), IPEdit->sizeHint().height());
    PortEdit->resize(ScaleFor96(70, this), PortEdit->height());
    int x = m + ScaleFor96(16, this);
    for (QWidget *w : {static_cast<QWidget *>(IPLbl), static_cast<QWidget *>(IPEdit),
                       static_cast<QWidget *>(PortLbl), static_cast<QWidget *>(PortEdit),
                       AnimImg}) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->resize(l->sizeHint());
        w->move(x, rowTop + (IPEdit->height() - w->height()) / 2);
        x += w->width() + gap;
    }
    setFixedWidth(qMax(width(), x + m));
    const int btnTop = rowTop + IPEdit->height() + ScaleFor96(18, this);
    HelpBtn->move(m, btnTop);
    PlaceOkCancel(this, OKBtn, CancelBtn, btnTop);
    setFixedHeight(Bottom(OKBtn) + ScaleFor96(8, this));
    QDialog::showEvent(Event);
}

QString TServerSelectDlg::Server() const
{
    if (AutoRadio->isChecked())
        return QStringLiteral("auto");
    const QString address = IPEdit->text().trimmed();
    if (ManualRadio->isChecked() && address.size() >= 7)
        return address + QLatin1Char(':') + QString::number(PortEdit->Position());
    return {};
}

void TServerSelectDlg::StopCheck()
{
    fCheckId.reset();
    if (fStopCheck) {
        std::function<void()> stop = std::move(fStopCheck);
        fStopCheck = nullptr;
        stop();
    }
}

void TServerSelectDlg::OKBtnClick()
{
    if (!ServerCheck()) {
        done(mrOk);
        return;
    }
    AnimImg->show();
    OKBtn->setEnabled(false);
    StopCheck();
    auto id = std::make_shared<int>(0);
    fCheckId = id;
    QPointer<TServerSelectDlg> self(this);
    std::weak_ptr<int> weak = id;
    fStopCheck = ServerCheck()(ManualRadio->isChecked() ? IPEdit->text().trimmed() : QString(),
                               PortEdit->Position(),
                               [self, weak](const QString &a, int p, bool found) {
                                   // A stopped or replaced check reports nothing.
                                   if (self && !weak.expired())
                                       self->CheckDone(a, p, found);
                               });
    if (!fStopCheck)
        fStopCheck = [] {};
}

void TServerSelectDlg::CheckDone(const QString &Address, int Port, bool Found)
{
    fStopCheck = nullptr;
    fCheckId.reset();
    AnimImg->hide();
    OKBtn->setEnabled(true);
    if (Found) {
        ManualRadio->setChecked(true);
        IPEdit->setText(Address);
        PortEdit->SetPosition(Port);
        done(mrOk);
        return;
    }
    QPalette p = IPEdit->palette();
    p.setColor(QPalette::Text, Qt::red);
    IPEdit->setPalette(p);
}

void TServerSelectDlg::done(int Result)
{
    StopCheck();
    QDialog::done(Result);
}

// ---- TDDActDlg -----------------------------------------------------------

const std::array<int, 9> TDDActDlg::ActionCodes = {7, 0, 1, 2, 3, 4, 5, 6, 999};

TDDActDlg::TDDActDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DDActDlg"));
    SetObjectTag(this, 2051);
    TipLbl = NewLabel(this, "TipLbl", true);
    SetObjectTag(TipLbl, 2052);
    TipLbl->setText(QStringLiteral("%1"));
    struct Choice {
        QRadioButton **radio;
        QLabel **label;
        const char *rn, *ln;
        int text;
    };
    const Choice choices[9] = {
        {&ContentBtn, &ContentLbl, "ContentBtn", "ContentLbl", 2048},
        {&EmbedBtn, &EmbedLbl, "EmbedBtn", "EmbedLbl", 2053},
        {&InsertBtn, &InsertLbl, "InsertBtn", "InsertLbl", 2054},
        {&OpenBtn, &OpenLbl, "OpenBtn", "OpenLbl", 2055},
        {&ImportBtn, &ImportLbl, "ImportBtn", "ImportLbl", 2059},
        {&LearnBtn, &LearnLbl, "LearnBtn", "LearnLbl", 2062},
        {&ImportdirBtn, &ImportDirLbl, "ImportdirBtn", "ImportDirLbl", 2063},
        {&DynFolderBtn, &DynFolderLbl, "DynFolderBtn", "DynFolderLbl", 2097},
        {&NoneBtn, &NoneLbl, "NoneBtn", "NoneLbl", 2066},
    };
    for (int i = 0; i < 9; ++i) {
        *choices[i].radio = NewRadio(this, choices[i].rn);
        *choices[i].label = NewLabel(this, choices[i].ln, true);
        SetObjectTag(*choices[i].label, choices[i].text);
        RadioAr[size_t(i)] = *choices[i].radio;
        RadioLblAr[size_t(i)] = *choices[i].label;
        (*choices[i].label)->installEventFilter(this);
        connect(*choices[i].radio, &QRadioButton::clicked, this, [this, i] { SelectChoice(i); });
    }
    SamePanel = new QWidget(this);
    SamePanel->setObjectName(QStringLiteral("SamePanel"));
    SameActCheck = NewRadio(SamePanel, "SameActCheck");
    SetObjectTag(SameActCheck, 2056);
    SameActCheck->setText(QStringLiteral("%1"));
    SameExtActCheck = NewRadio(SamePanel, "SameExtActCheck");
    SetObjectTag(SameExtActCheck, 2057);
    SameExtActCheck->setText(QStringLiteral("%1"));
    ThisCheck = NewRadio(SamePanel, "ThisCheck");
    SetObjectTag(ThisCheck, 2064);
    // The three options form their own group, apart from the choices.
    for (QRadioButton *r : {SameActCheck, SameExtActCheck, ThisCheck}) {
        r->setAutoExclusive(false);
        connect(r, &QRadioButton::clicked, this, [this, r] {
            for (QRadioButton *o : {SameActCheck, SameExtActCheck, ThisCheck})
                o->setChecked(o == r);
            UpdateStates();
        });
    }
    ThisCheck->setChecked(true);
    NewOkCancel(this, OKBtn, CancelBtn);
    resize(ScaleFor96(400, this), ScaleFor96(300, this));
}

void TDDActDlg::SelectChoice(int Index)
{
    if (Index < 0 || Index > 8)
        return;
    RadioAr[size_t(Index)]->setChecked(true);
    DDActIndex = ActionCodes[size_t(Index)];
    UpdateStates();
}

void TDDActDlg::UpdateStates()
{
    SameActCheck->setEnabled(!NoneBtn->isChecked());
    const bool noneAllowed = !SameActCheck->isChecked();
    NoneBtn->setEnabled(noneAllowed);
    NoneLbl->setEnabled(noneAllowed);
}

bool TDDActDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (IsClick(Event))
        for (int i = 0; i < 9; ++i)
            if (Watched == RadioLblAr[size_t(i)] && RadioLblAr[size_t(i)]->isEnabled())
                SelectChoice(i);
    return QDialog::eventFilter(Watched, Event);
}

void TDDActDlg::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this);
    const int width = this->width() - 2 * m;
    TipLbl->move(m, m);
    FitLabel(TipLbl, width);
    int top = Bottom(TipLbl) + ScaleFor96(18, this);
    int first = -1;
    const int radioWidth = ScaleFor96(20, this);
    for (int i = 0; i < 9; ++i) {
        QRadioButton *r = RadioAr[size_t(i)];
        QLabel *l = RadioLblAr[size_t(i)];
        if (r->isHidden())
            continue;
        if (first < 0)
            first = i;
        r->setGeometry(m, top, radioWidth, r->sizeHint().height());
        l->move(m + radioWidth, top + ScaleFor96(2, this));
        FitLabel(l, width - radioWidth);
        top = Bottom(l) + ScaleFor96(10, this);
    }
    if (!SamePanel->isHidden()) {
        int y = 0;
        for (QRadioButton *r : {SameActCheck, SameExtActCheck, ThisCheck}) {
            r->setGeometry(0, y, width, r->sizeHint().height());
            y = Bottom(r) + ScaleFor96(4, this);
        }
        SamePanel->setGeometry(m, top - ScaleFor96(10, this) + ScaleFor96(14, this), width, y);
        top = Bottom(SamePanel) + ScaleFor96(12, this);
    } else {
        top += ScaleFor96(2, this);
    }
    PlaceOkCancel(this, OKBtn, CancelBtn, top);
    setFixedHeight(Bottom(OKBtn) + ScaleFor96(8, this));
    if (first >= 0)
        SelectChoice(first);
    QDialog::showEvent(Event);
}

// ---- TOpenDialogEx -------------------------------------------------------

TOpenDialogEx::TOpenDialogEx(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("OpenDialogEx"));
    SetObjectTag(this, 2760);
    DescLbl = NewLabel(this, "DescLbl", true);
    SetObjectTag(DescLbl, 2761);
    OpenRd = NewRadio(this, "OpenRd");
    ImportRd = NewRadio(this, "ImportRd");
    ReplaceRd = NewRadio(this, "ReplaceRd");
    OpenLbl = NewLabel(this, "OpenLbl", true);
    SetObjectTag(OpenLbl, 2762);
    ImportLbl = NewLabel(this, "ImportLbl", true);
    SetObjectTag(ImportLbl, 2763);
    ReplaceLbl = NewLabel(this, "ReplaceLbl", true);
    SetObjectTag(ReplaceLbl, 2764);
    FileCombo1 = new QComboBox(this);
    FileCombo1->setObjectName(QStringLiteral("FileCombo1"));
    FileCombo2 = new QComboBox(this);
    FileCombo2->setObjectName(QStringLiteral("FileCombo2"));
    for (QComboBox *c : {FileCombo1, FileCombo2})
        c->addItem(QStringLiteral("Select target file..."));
    SetObjectTag(FileCombo1, 2765);
    SetObjectTag(FileCombo2, 2765);
    NotAgainCheck = new QCheckBox(this);
    NotAgainCheck->setObjectName(QStringLiteral("NotAgainCheck"));
    SetObjectTag(NotAgainCheck, 785);
    NewOkCancel(this, OKBtn, CancelBtn);
    SetObjectTag(OKBtn, 813);
    SetObjectTag(CancelBtn, 814);
    for (QRadioButton *r : {OpenRd, ImportRd, ReplaceRd})
        connect(r, &QRadioButton::toggled, this, &TOpenDialogEx::UpdateOK);
    for (QLabel *l : {OpenLbl, ImportLbl, ReplaceLbl})
        l->installEventFilter(this);
    connect(FileCombo1, &QComboBox::activated, this, [this] {
        ImportRd->setChecked(true);
        UpdateOK();
    });
    connect(FileCombo2, &QComboBox::activated, this, [this] {
        ReplaceRd->setChecked(true);
        UpdateOK();
    });
    for (QComboBox *c : {FileCombo1, FileCombo2})
        connect(c, &QComboBox::currentIndexChanged, this, &TOpenDialogEx::UpdateOK);
    resize(ScaleFor96(638, this), ScaleFor96(282, this));
}

void TOpenDialogEx::UpdateOK()
{
    // The first line of a list is its prompt.
    const bool ok = OpenRd->isChecked() ||
                    (ImportRd->isChecked() && FileCombo1->currentIndex() > 0) ||
                    (ReplaceRd->isChecked() &&
                     (FileCombo2->count() <= 1 || FileCombo2->currentIndex() > 0));
    OKBtn->setEnabled(ok);
}

bool TOpenDialogEx::eventFilter(QObject *Watched, QEvent *Event)
{
    if (IsClick(Event)) {
        if (Watched == OpenLbl)
            OpenRd->setChecked(true);
        else if (Watched == ImportLbl)
            ImportRd->setChecked(true);
        else if (Watched == ReplaceLbl)
            ReplaceRd->setChecked(true);
        UpdateOK();
    }
    return QDialog::eventFilter(Watched, Event);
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

void TOpenDialogEx::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this);
    const int comboWidth = ScaleFor96(240, this);
    const int radioWidth = ScaleFor96(20, this);
    DescLbl->move(m, m);
    FitLabel(DescLbl, width() - 2 * m);
    int top = Bottom(DescLbl) + ScaleFor96(12, this);
    struct Row {
        QRadioButton *radio;
        QLabel *label;
        QComboBox *combo;
    };
    for (const Row &r : {Row{OpenRd, OpenLbl, nullptr}, Row{ImportRd, ImportLbl, FileCombo1},
                         Row{ReplaceRd, ReplaceLbl, FileCombo2}}) {
        if (r.radio->isHidden())
            continue;
        const bool combo = r.combo && !r.combo->isHidden();
        const int labelWidth = width() - 2 * m - radioWidth - (combo ? comboWidth + m : 0);
        r.radio->setGeometry(m, top, radioWidth, r.radio->sizeHint().height());
        r.label->move(m + radioWidth, top + ScaleFor96(1, this));
        FitLabel(r.label, labelWidth);
        int rowBottom = qMax(Bottom(r.radio), Bottom(r.label));
        if (combo) {
            r.combo->setGeometry(width() - m - comboWidth,
                                 top + (r.radio->height() - r.combo->sizeHint().height()) / 2,
                                 comboWidth, r.combo->sizeHint().height());
            rowBottom = qMax(rowBottom, Bottom(r.combo));
        }
        top = rowBottom + ScaleFor96(8, this);
    }
    const int btnTop = top - ScaleFor96(8, this) + ScaleFor96(24, this);
    PlaceOkCancel(this, OKBtn, CancelBtn, btnTop);
    NotAgainCheck->resize(NotAgainCheck->sizeHint());
    NotAgainCheck->move(m, btnTop + (OKBtn->height() - NotAgainCheck->height()) / 2);
    setFixedHeight(Bottom(OKBtn) + m);
    UpdateOK();
    QDialog::showEvent(Event);
}

// ---- TFailedSaveDlg ------------------------------------------------------

std::function<void(const QString &, bool)> &TFailedSaveDlg::ShowInFileManager()
{
    static std::function<void(const QString &, bool)> show = [](const QString &Path,
                                                                bool SelectFile) {
        if (SelectFile) {
            QDBusInterface fm(QStringLiteral("org.freedesktop.FileManager1"),
                              QStringLiteral("/org/freedesktop/FileManager1"),
                              QStringLiteral("org.freedesktop.FileManager1"),
                              QDBusConnection::sessionBus());
            if (fm.isValid()) {
                const QDBusMessage reply = fm.call(
                    QStringLiteral("ShowItems"),
                    QStringList{QUrl::fromLocalFile(Path).toString()}, QString());
                if (reply.type() != QDBusMessage::ErrorMessage)
                    return;
            }
        }
        // An argument vector, never a shell.
        const QString folder = SelectFile ? QFileInfo(Path).absolutePath() : Path;
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
    };
    return show;
}

TFailedSaveDlg::TFailedSaveDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FailedSaveDlg"));
    SetObjectTag(this, 825);
    MsgLbl = NewLabel(this, "MsgLbl", true);
    SetObjectTag(MsgLbl, 2230);
    MsgLbl->setText(QStringLiteral("%1"));
    BrowseLbl = NewLabel(this, "BrowseLbl");
    SetObjectTag(BrowseLbl, 2234);
    BrowseLbl->setText(QStringLiteral("Open containing folder"));
    BrowseLbl->setCursor(Qt::PointingHandCursor);
    QFont f = BrowseLbl->font();
    f.setUnderline(true);
    BrowseLbl->setFont(f);
    BrowseLbl->installEventFilter(this);
    Lbl1 = NewLabel(this, "Lbl1");
    SetObjectTag(Lbl1, 2231);
    Lbl1->setText(QStringLiteral("What do you want to do?"));
    RetryRadio = NewRadio(this, "Rad1");
    SetObjectTag(RetryRadio, 2232);
    RetryRadio->setText(QStringLiteral("Try to save again"));
    RetryRadio->setChecked(true);
    Rad2 = NewRadio(this, "Rad2");
    SetObjectTag(Rad2, 2233);
    Rad2->setText(QStringLiteral("Select another location"));
    NewOkCancel(this, OKBtn, CancelBtn);
    SetObjectTag(OKBtn, 700);
    SetObjectTag(CancelBtn, 701);
    resize(ScaleFor96(420, this), ScaleFor96(200, this));
}

int TFailedSaveDlg::GetActionIndex() const
{
    return RetryRadio->isChecked() ? 0 : 1;
}

void TFailedSaveDlg::BrowseLblClick()
{
    const QFileInfo info(FileName);
    if (info.exists())
        ShowInFileManager()(info.absoluteFilePath(), true);
    else
        ShowInFileManager()(info.absolutePath(), false);
}

bool TFailedSaveDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == BrowseLbl && IsClick(Event))
        BrowseLblClick();
    return QDialog::eventFilter(Watched, Event);
}

void TFailedSaveDlg::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this);
    MsgLbl->move(m, m);
    FitLabel(MsgLbl, width() - 2 * m);
    Lbl1->resize(Lbl1->sizeHint());
    Lbl1->move(m, Bottom(MsgLbl) + ScaleFor96(18, this));
    RetryRadio->resize(RetryRadio->sizeHint());
    RetryRadio->move(m, Bottom(Lbl1) + ScaleFor96(12, this));
    Rad2->resize(Rad2->sizeHint());
    Rad2->move(m, Bottom(RetryRadio) + ScaleFor96(6, this));
    const int btnTop = Bottom(Rad2) + ScaleFor96(24, this);
    PlaceOkCancel(this, OKBtn, CancelBtn, btnTop);
    BrowseLbl->resize(BrowseLbl->sizeHint());
    BrowseLbl->move(m, btnTop + (OKBtn->height() - BrowseLbl->height()) / 2);
    setFixedHeight(Bottom(OKBtn) + m);
    QDialog::showEvent(Event);
}

// ---- TCharsSelectDlg -----------------------------------------------------

TCharsSelectDlg::TCharsSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("CharsSelectDlg"));
    setWindowTitle(QStringLiteral("Custom prefix"));
    PromptLbl = NewLabel(this, "PromtLbl");
    PromptLbl->setText(QStringLiteral("List all allowed prefixes:"));
    TabBtn = new QPushButton(QStringLiteral("[Tab]"), this);
    TabBtn->setObjectName(QStringLiteral("TabBtn"));
    SetObjectTag(TabBtn, 1551);
    EnterBtn = new QPushButton(QStringLiteral("[Enter]"), this);
    EnterBtn->setObjectName(QStringLiteral("EnterBtn"));
    SetObjectTag(EnterBtn, 1553);
    for (QPushButton *b : {TabBtn, EnterBtn}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(ScaleFor96(55, this), ScaleFor96(23, this));
    }
    CharsEdit = new QLineEdit(this);
    CharsEdit->setObjectName(QStringLiteral("CharsEdit"));
    CharsEdit->installEventFilter(this);
    NewOkCancel(this, OKBtn, CancelBtn);
    resize(ScaleFor96(301, this), ScaleFor96(109, this));
}

bool TCharsSelectDlg::TabOn() const
{
    return TabBtn->isChecked();
}

bool TCharsSelectDlg::EnterOn() const
{
    return EnterBtn->isChecked();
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

bool TCharsSelectDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == CharsEdit && Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier)
                done(mrOk);
            else if (!(k->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)))
                EnterBtn->toggle();
            return true;
        }
        if (k->key() == Qt::Key_Tab) {
            TabBtn->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TCharsSelectDlg::focusNextPrevChild(bool Next)
{
    // Tab in the edit is a toggle, not a focus move.
    if (CharsEdit->hasFocus() && Next) {
        TabBtn->toggle();
        return true;
    }
    return QDialog::focusNextPrevChild(Next);
}

void TCharsSelectDlg::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this), gap = ScaleFor96(6, this);
    PromptLbl->resize(PromptLbl->sizeHint());
    PromptLbl->move(m, m);
    const int top = Bottom(PromptLbl) + gap;
    TabBtn->move(m, top);
    EnterBtn->move(Bottom(TabBtn) * 0 + TabBtn->geometry().right() + 1 + gap, top);
    const int editLeft = EnterBtn->geometry().right() + 1 + gap;
    CharsEdit->setGeometry(editLeft, top, width() - m - editLeft, TabBtn->height());
    PlaceOkCancel(this, OKBtn, CancelBtn, Bottom(CharsEdit) + ScaleFor96(12, this));
    setFixedHeight(Bottom(CharsEdit) + OKBtn->height() + ScaleFor96(24, this));
    CharsEdit->setFocus();
    QDialog::showEvent(Event);
}

// ---- TMultAppsEditDlg ----------------------------------------------------

TMultAppsEditDlg::TMultAppsEditDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("MultAppsEditDlg"));
    SetObjectTag(this, 2967);
    TipLbl = NewLabel(this, "TipLbl", true);
    SetObjectTag(TipLbl, 995);
    CloneRadio = NewRadio(this, "CloneRadio");
    SetObjectTag(CloneRadio, 2375);
    CloneRadio->setText(QStringLiteral("Clone settings"));
    MergeRadio = NewRadio(this, "MergeRadio");
    SetObjectTag(MergeRadio, 2376);
    MergeRadio->setText(QStringLiteral("Merge settings"));
    MergeRadio->setChecked(true);
    ChangesRadio = NewRadio(this, "ChangesRadio");
    SetObjectTag(ChangesRadio, 2377);
    ChangesRadio->setText(QStringLiteral("Apply only the changes to sub-elements"));
    SubItemsCheck = new QCheckBox(QStringLiteral("Include subitems"), this);
    SubItemsCheck->setObjectName(QStringLiteral("SubItemsCheck"));
    SetObjectTag(SubItemsCheck, 2378);
    SubFoldersCheck = new QCheckBox(QStringLiteral("Include subfolders"), this);
    SubFoldersCheck->setObjectName(QStringLiteral("SubFoldersCheck"));
    SetObjectTag(SubFoldersCheck, 2371);
    NewOkCancel(this, OKBtn, CancelBtn);
    SetObjectTag(OKBtn, 813);
    SetObjectTag(CancelBtn, 814);
    resize(ScaleFor96(360, this), ScaleFor96(220, this));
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

void TMultAppsEditDlg::LayoutControls()
{
    const int m = ScaleFor96(12, this);
    TipLbl->move(m, m);
    FitLabel(TipLbl, width() - 2 * m);
    int top = Bottom(TipLbl) + ScaleFor96(18, this);
    for (QRadioButton *r : {CloneRadio, MergeRadio, ChangesRadio}) {
        r->setGeometry(m, top, width() - 2 * m, r->sizeHint().height());
        top = Bottom(r) + ScaleFor96(6, this);
    }
    int lowest = Bottom(ChangesRadio);
    SubItemsCheck->setGeometry(m, lowest + ScaleFor96(12, this), width() - 2 * m,
                               SubItemsCheck->sizeHint().height());
    if (!SubItemsCheck->isHidden())
        lowest = Bottom(SubItemsCheck);
    SubFoldersCheck->setGeometry(m,
                                 SubItemsCheck->isHidden() ? SubItemsCheck->y()
                                                           : lowest + ScaleFor96(8, this),
                                 width() - 2 * m, SubFoldersCheck->sizeHint().height());
    if (!SubFoldersCheck->isHidden())
        lowest = Bottom(SubFoldersCheck);
    PlaceOkCancel(this, OKBtn, CancelBtn, lowest + ScaleFor96(12, this));
    setFixedHeight(Bottom(OKBtn) + m);
}

void TMultAppsEditDlg::showEvent(QShowEvent *Event)
{
    LayoutControls();
    QDialog::showEvent(Event);
}

} // namespace bvx
