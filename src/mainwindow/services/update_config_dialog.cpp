#include "mainwindow/services/update_config_dialog.h"

#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace bvx
{

TUpdateConfigDlg::TUpdateConfigDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("UpdateConfigDlg"));
    setWindowTitle(tr("Updates"));
    auto *main = new QVBoxLayout(this);
    TipLbl = new QLabel(tr("How should the program look for new versions?"), this);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    main->addWidget(TipLbl);
    main->addSpacing(ScaleFor96(12, this) - main->spacing());
    auto *row = new QHBoxLayout;
    UpdatesCombo = new QComboBox(this);
    UpdatesCombo->setObjectName(QStringLiteral("UpdatesCombo"));
    UpdatesCombo->addItems({tr("Do not check for updates"), tr("Major versions"),
                            tr("Minor versions"), tr("Experimental versions"),
                            tr("Experimental and beta versions")});
    UpdWarnImg = new QLabel(this);
    UpdWarnImg->setObjectName(QStringLiteral("UpdWarnImg"));
    row->addWidget(UpdatesCombo, 1);
    row->addWidget(UpdWarnImg);
    main->addLayout(row);
    BetaCheck = new QCheckBox(tr("Include beta versions"), this);
    BetaCheck->setObjectName(QStringLiteral("BetaCheck"));
    main->addWidget(BetaCheck);
    main->addSpacing(ScaleFor96(6, this) - main->spacing());
    auto *silent = new QHBoxLayout;
    SilentUpdateCheck = new QCheckBox(tr("Install updates without asking"), this);
    SilentUpdateCheck->setObjectName(QStringLiteral("SilentUpdateCheck"));
    SilentUpdInfoImg = new QLabel(this);
    SilentUpdInfoImg->setObjectName(QStringLiteral("SilentUpdInfoImg"));
    SilentUpdInfoImg->installEventFilter(this);
    silent->addWidget(SilentUpdateCheck);
    silent->addWidget(SilentUpdInfoImg);
    silent->addStretch(1);
    main->addLayout(silent);
    main->addSpacing(ScaleFor96(20, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(UpdatesCombo, &QComboBox::currentIndexChanged, this, &TUpdateConfigDlg::UpdatesComboChange);
    connect(SilentUpdateCheck, &QCheckBox::toggled, this, [this](bool On) {
        if (On && isVisible())
            ShowSilentHint();
    });
}

void TUpdateConfigDlg::showEvent(QShowEvent *E)
{
    UpdWarnImg->setToolTip(AppTextOr(4483, "Without update checks you will not hear of fixes and new versions."));
    SilentUpdInfoImg->setToolTip(
        AppTextOr(4487, "Updates are downloaded, checked and installed without a question; you are told when it is done."));
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    for (auto [label, res] : {std::pair{UpdWarnImg, "MISC_ICON_%s1"}, std::pair{SilentUpdInfoImg, "MENU_ICON_%s8"}}) {
        QIcon icon;
        if (LoadResIconForDPI(icon, QLatin1String(res), dpi, 32, false))
            label->setPixmap(icon.pixmap(ScaleFor96(16, this)));
        else
            label->setPixmap(style()
                                 ->standardIcon(label == UpdWarnImg ? QStyle::SP_MessageBoxWarning
                                                                    : QStyle::SP_MessageBoxInformation)
                                 .pixmap(ScaleFor96(16, this)));
    }
    UpdatesComboChange();
    QDialog::showEvent(E);
}

bool TUpdateConfigDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == SilentUpdInfoImg && E->type() == QEvent::MouseButtonRelease)
        ShowSilentHint();
    return QDialog::eventFilter(Watched, E);
}

void TUpdateConfigDlg::UpdatesComboChange()
{
    UpdWarnImg->setVisible(UpdatesCombo->currentIndex() == 0);
}

void TUpdateConfigDlg::ShowSilentHint()
{
    const QString hint = SilentUpdInfoImg->toolTip();
    if (!hint.isEmpty())
        ShowMessageBox(this, hint, QApplication::applicationDisplayName(), MB_OK | MB_ICONINFORMATION);
}

} // namespace bvx
