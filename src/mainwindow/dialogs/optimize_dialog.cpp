#include "mainwindow/dialogs/optimize_dialog.h"

#include "foundation/text_numbers.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

struct TActionRow {
    int TextId;
    const char *Text;
    bool Days;    // a days field follows the text
    bool Checked; // at the start
};

// In the order the actions run.
constexpr TActionRow kRows[TOptimizeDlg::oaCount] = {
    {3912, "Empty trash bin", false, true},
    {3913, "Delete history versions older than", true, false},
    {3914, "Delete comments older than", true, false},
    {3918, "Delete sync log entries older than", true, false},
    {3916, "Remove statistics", false, false},
    {3911, "Optimize database", false, true},
};

} // namespace

TOptimizeDlg::TOptimizeDlg(TOptimizeActions Actions, QWidget *Parent)
    : QDialog(Parent), fActions(std::move(Actions))
{
    setObjectName(QStringLiteral("OptimizeDlg"));
    setWindowTitle(AppTextOr(3910, "Optimize"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    const int icon = ScaleFor96(16, this);
    for (int i = 0; i < oaCount; ++i) {
        const TActionRow &row = kRows[i];
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(i));
        image->setFixedSize(icon, icon);
        image->setVisible(false);
        image->installEventFilter(this);
        ImageAr[i] = image;
        auto *check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i));
        // What this file cannot do (a server database is not optimized
        // here) is shown, off and out of reach.
        const bool can = HasAction(TAction(i));
        check->setChecked(row.Checked && can);
        check->setEnabled(can);
        connect(check, &QCheckBox::toggled, this, [this] { UpdateApply(); });
        ChecksAr[i] = check;
        grid->addWidget(image, i, 0);
        if (!row.Days) {
            check->setText(AppTextOr(row.TextId, row.Text));
            grid->addWidget(check, i, 1, 1, 4);
            continue;
        }
        // The text is a label of its own; a click on it toggles the box.
        auto *label = new QLabel(AppTextOr(row.TextId, row.Text), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        label->installEventFilter(this);
        auto *days = new TStdSpinEdit(this);
        days->setObjectName(QStringLiteral("DaysEdit%1").arg(i));
        days->SetMin(0);
        days->SetMax(99999);
        days->SetPosition(0);
        // The edit places its parts itself: it has a size of its own.
        days->setFixedSize(ScaleFor96(64, this), days->Edit->sizeHint().height());
        fDays[i] = days;
        auto *unit = new QLabel(AppTextOr(3915, "Days"), this);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(check);
        line->addWidget(label);
        line->addWidget(days);
        line->addWidget(unit);
        line->addStretch();
        grid->addLayout(line, i, 1, 1, 4);
    }
    layout->addLayout(grid);
    OptSizeLbl = new QLabel(this);
    OptSizeLbl->setObjectName(QStringLiteral("OptSizeLbl"));
    OptSizeLbl->setWordWrap(true);
    OptSizeLbl->setMinimumWidth(ScaleFor96(222, this));
    OptSizeLbl->setVisible(false);
    layout->addWidget(OptSizeLbl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(AppTextOr(3917, "&Apply"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(313, "&Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    UpdateApply();
}

bool TOptimizeDlg::HasAction(TAction Action) const
{
    switch (Action) {
    case oaTrash:
        return bool(fActions.EmptyTrash);
    case oaHistory:
    case oaComments:
        return bool(fActions.DeleteOldHistory);
    case oaSyncLog:
        return bool(fActions.DeleteSyncLogs);
    case oaStats:
        return bool(fActions.DeleteStats);
    case oaOptimize:
        return bool(fActions.Optimize);
    default:
        return false;
    }
}

void TOptimizeDlg::SetNoApplyMode(bool Value)
{
    fNoApplyMode = Value;
    CancelBtn->setVisible(!Value);
    adjustSize();
}

void TOptimizeDlg::SetDays(TAction Action, int Days)
{
    if (TStdSpinEdit *edit = fDays[Action])
        edit->SetPosition(Days);
}

QDateTime TOptimizeDlg::CutOff(int Index) const
{
    const int days = fDays[Index] ? fDays[Index]->Position() : 0;
    return QDateTime::currentDateTimeUtc().addSecs(-qint64(days) * 24 * 3600);
}

void TOptimizeDlg::Pump()
{
    if (ProcessEvents)
        ProcessEvents();
    else
        QApplication::processEvents();
}

bool TOptimizeDlg::Run(int Index, QString &Error)
{
    const auto call = [&](const auto &Op, auto &&...Args) {
        return Op ? Op(std::forward<decltype(Args)>(Args)...) : true;
    };
    switch (Index) {
    case oaTrash:
        return call(fActions.EmptyTrash, Error);
    case oaHistory:
        return call(fActions.DeleteOldHistory, true, false, Error, CutOff(Index));
    case oaComments:
        return call(fActions.DeleteOldHistory, false, true, Error, CutOff(Index));
    case oaSyncLog:
        return call(fActions.DeleteSyncLogs, Error, CutOff(Index));
    case oaStats:
        return call(fActions.DeleteStats, Error);
    case oaOptimize: {
        qint64 size = 0;
        if (!fActions.Optimize)
            return true;
        if (!fActions.Optimize(size, Error))
            return false;
        QString text = AppTextOr(3983, "Database size: %s");
        text.replace(QLatin1String("%s"), FormatByteSize(size));
        OptSizeLbl->setText(text);
        OptSizeLbl->setVisible(true);
        return true;
    }
    default:
        return true;
    }
}

void TOptimizeDlg::ProcActions()
{
    for (QLabel *image : ImageAr)
        image->setVisible(false);
    CurMode = -1;
    Canceled = false;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int size = ScaleFor96(16, this);
    for (;;) {
        Pump();
        if (Canceled) {
            QDialog::reject();
            return;
        }
        int next = CurMode + 1;
        while (next < oaCount && !ChecksAr[next]->isChecked())
            ++next;
        if (next >= oaCount)
            break;
        CurMode = next;
        QLabel *image = ImageAr[CurMode];
        image->setToolTip(QString());
        image->setPixmap(QIcon::fromTheme(QStringLiteral("process-working-symbolic"),
                                          style()->standardIcon(QStyle::SP_BrowserReload))
                             .pixmap(size));
        image->setVisible(true);
        Pump();
        QString error;
        const bool ok = Run(CurMode, error);
        if (!ok)
            image->setToolTip(error.isEmpty() ? AppTextOr(825, "Error") : error);
        DoneAr[CurMode] = ok;
        QIcon done;
        if (!LoadResIconForDPI(
                done, ok ? QStringLiteral("MISC_ICON_%s0") : QStringLiteral("MISC_ICON_%s1"), dpi,
                32, false))
            done = style()->standardIcon(ok ? QStyle::SP_DialogApplyButton
                                            : QStyle::SP_MessageBoxCritical);
        image->setPixmap(done.pixmap(size));
        image->setProperty("failed", !ok);
    }
    raise();
    activateWindow();
    UpdateApply();
    if (Canceled)
        QDialog::reject();
}

void TOptimizeDlg::UpdateApply()
{
    bool pending = false;
    for (int i = 0; i < oaCount; ++i)
        pending = pending || (ChecksAr[i]->isChecked() && !DoneAr[i]);
    // While a run goes on the button stays off.
    OKBtn->setEnabled(pending && CurMode < 0);
}

void TOptimizeDlg::OKBtnClick()
{
    if (fNoApplyMode) {
        accept();
        return;
    }
    OptSizeLbl->setVisible(false);
    DoneAr.fill(false);
    OKBtn->setEnabled(false);
    ProcActions();
    CurMode = -1;
    UpdateApply();
}

void TOptimizeDlg::CancelBtnClick()
{
    Canceled = true;
    // A running action completes; the run stops before the next one.
    if (CurMode < 0)
        QDialog::reject();
}

void TOptimizeDlg::reject()
{
    CancelBtnClick();
}

bool TOptimizeDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(E)->button() == Qt::LeftButton) {
        for (int i = 0; i < oaCount; ++i) {
            if (Watched == ImageAr[i] && ImageAr[i]->property("failed").toBool()) {
                if (ShowError)
                    ShowError(ImageAr[i]->toolTip());
                return true;
            }
            if (fDays[i] && Watched->objectName() == QStringLiteral("Label%1").arg(i)) {
                ChecksAr[i]->toggle();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace bvx
