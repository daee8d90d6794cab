#include "dialogs/settings_network.h"

#include "dialogs/settings_controls.h"
#include "dialogs/settings_window.h"
#include "foundation/system_files.h"
#include "foundation/system_shell.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

using namespace settingscontrols;

const QString kBackupFolderName = QStringLiteral("BrevantixBackup");

namespace
{

const QString kGeneral = QStringLiteral("General");
const QString kFile = QStringLiteral("Phrase File");

QLabel *Label(QWidget *Parent, int Tag, const char *Text)
{
    auto *l = new QLabel(AppTextOr(Tag, Text), Parent);
    SetObjectTag(l, Tag);
    return l;
}

QToolButton *Image(QWidget *Parent, const char *Name, int HintTag, const char *Hint,
                   QStyle::StandardPixmap Icon)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setAutoRaise(true);
    b->setIcon(QApplication::style()->standardIcon(Icon));
    b->setToolTip(AppTextOr(HintTag, Hint));
    b->setProperty("bvxHintTag", HintTag);
    return b;
}

} // namespace

TNetworkPages::TNetworkPages()
{
    ChooseFolder = [](const QString &Start) {
        return QFileDialog::getExistingDirectory(
            nullptr, AppTextOr(2922, "Choose the folder for the backups"), Start);
    };
}

bool TNetworkPages::Owns(int Page) const
{
    return Page == spSync || Page == spNetwork;
}

QString TNetworkPages::BackupFolder(const QString &StoredPath, const QString &ProgramFolder)
{
    QString path = ExpandEnvVars(StoredPath);
    if (QDir::isRelativePath(path))
        path = QDir(ProgramFolder).filePath(path);
    return QDir::cleanPath(QDir(path).filePath(kBackupFolderName));
}

void TNetworkPages::Build(TSettingsForm &F)
{
    // Database page.
    SyncGroup = Group(F, spSync, "SyncGroup", 2954, "Synchronisation of shared databases");
    auto *yl = new QVBoxLayout(SyncGroup);
    AutoSyncStartCheck =
        Check(SyncGroup, yl, "AutoSyncStartCheck", 2987, "Synchronise when the program starts");
    AutoSyncOpenCheck =
        Check(SyncGroup, yl, "AutoSyncOpenCheck", 2988, "Synchronise when the window opens");
    AutoSyncCloseCheck =
        Check(SyncGroup, yl, "AutoSyncCloseCheck", 2989, "Synchronise when the window closes");

    BackupGroup = Group(F, spSync, "BackupGroup", 2913, "Backups");
    auto *bg = new QGridLayout(BackupGroup);
    BackupCheck = Check(BackupGroup, nullptr, "BackupCheck", 2914, "Make backups, at most");
    BackupCountEdit = new TStdSpinEdit(BackupGroup);
    BackupCountEdit->setObjectName(QStringLiteral("BackupCountEdit"));
    BackupCountEdit->SetMin(0);
    BackupCountEdit->SetMax(999);
    BackupCountEdit->SetDefaultValue(20);
    // The spin edits have no size of their own in a layout.
    BackupCountEdit->setFixedWidth(ScaleFor96(60, BackupCountEdit));
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(BackupCheck);
    countRow->addWidget(BackupCountEdit);
    countRow->addWidget(Label(BackupGroup, 2843, "backups"));
    countRow->addStretch(1);
    bg->addLayout(countRow, 0, 0, 1, 3);
    BackupPathLbl = Label(BackupGroup, 2842, "Folder:");
    BackupEdit = new QLineEdit(BackupGroup);
    BackupEdit->setObjectName(QStringLiteral("BackupEdit"));
    BrowseBackupBtn = new QToolButton(BackupGroup);
    BrowseBackupBtn->setObjectName(QStringLiteral("BrowseBackupBtn"));
    BrowseBackupBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    bg->addWidget(BackupPathLbl, 1, 0);
    bg->addWidget(BackupEdit, 1, 1);
    bg->addWidget(BrowseBackupBtn, 1, 2);
    bg->setColumnStretch(1, 1);
    QObject::connect(BackupCheck, &QCheckBox::toggled, &F, [this, &F] { BackupCheckClick(F); });
    BackupCountEdit->OnChange = [this](TStdSpinEdit *) {
        const bool on = BackupCountEdit->Position() != 0;
        if (BackupCheck->isChecked() != on)
            BackupCheck->setChecked(on);
    };
    QObject::connect(BrowseBackupBtn, &QToolButton::clicked, &F,
                     [this, &F] { BrowseBackupBtnClick(F); });

    SQLGroup = Group(F, spSync, "SQLGroup", 398, "Database phrase files");
    auto *ql = new QVBoxLayout(SQLGroup);
    sqlNoCacheCheck =
        Radio(SQLGroup, ql, "sqlNoCacheCheck", 3973, "Read phrases from the database when used");
    sqlCacheCheck = Radio(SQLGroup, ql, "sqlCacheCheck", 2934, "Keep the phrases read in memory");
    sqlLoadAllDataCheck =
        Radio(SQLGroup, ql, "sqlLoadAllDataCheck", 3920, "Load all phrases when the file opens");

    // Network page.
    auto *netGroup = Group(F, spNetwork, "NetGroup", 4816, "Local network");
    auto *nl = new QVBoxLayout(netGroup);
    DoNetworkCheck =
        Check(netGroup, nullptr, "DoNetworkCheck", 374, "Search for servers in the local network");
    InfoImg = Image(netGroup, "InfoImg", 663,
                    "Other computers in the network are asked for phrase servers.",
                    QStyle::SP_MessageBoxInformation);
    auto *netRow = new QHBoxLayout;
    netRow->addWidget(DoNetworkCheck);
    netRow->addWidget(InfoImg);
    netRow->addStretch(1);
    nl->addLayout(netRow);
    SQLHighLatencyCheck =
        Check(netGroup, nl, "SQLHighLatencyCheck", 386, "Slow connection to database servers");
    QObject::connect(DoNetworkCheck, &QCheckBox::toggled, InfoImg, &QWidget::setVisible);

    ProxyGroup = Group(F, spNetwork, "ProxyGroup", 4817, "Proxy server");
    auto *pg = new QGridLayout(ProxyGroup);
    ProxyServEdit = new QLineEdit(ProxyGroup);
    ProxyServEdit->setObjectName(QStringLiteral("ProxyServEdit"));
    ProxyPortEdit = new TStdSpinEdit(ProxyGroup);
    ProxyPortEdit->setObjectName(QStringLiteral("ProxyPortEdit"));
    ProxyPortEdit->SetMin(1);
    ProxyPortEdit->SetMax(99999); // beyond 65535 is refused with a message, not cut
    ProxyPortEdit->SetDefaultValue(80);
    ProxyPortEdit->setFixedWidth(ScaleFor96(80, ProxyPortEdit));
    UsrEdit = new QLineEdit(ProxyGroup);
    UsrEdit->setObjectName(QStringLiteral("UsrEdit"));
    PassEdit = new QLineEdit(ProxyGroup);
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    PassEdit->setEchoMode(QLineEdit::Password);
    pg->addWidget(Label(ProxyGroup, 481, "Server:"), 0, 0);
    pg->addWidget(ProxyServEdit, 0, 1);
    pg->addWidget(Label(ProxyGroup, 482, "Port:"), 0, 2);
    pg->addWidget(ProxyPortEdit, 0, 3);
    pg->addWidget(Label(ProxyGroup, 483, "User name:"), 1, 0);
    pg->addWidget(UsrEdit, 1, 1);
    pg->addWidget(Label(ProxyGroup, 484, "Password:"), 2, 0);
    pg->addWidget(PassEdit, 2, 1);
    pg->setColumnStretch(1, 1);

    UpdateGroup = Group(F, spNetwork, "UpdateGroup", 4818, "Updates");
    auto *ug = new QGridLayout(UpdateGroup);
    UpdatesCombo = new QComboBox(UpdateGroup);
    UpdatesCombo->setObjectName(QStringLiteral("UpdatesCombo"));
    FillUpdatesCombo();
    UpdWarnImg = Image(UpdateGroup, "UpdWarnImg", 4483,
                       "Without update checks you miss corrections.", QStyle::SP_MessageBoxWarning);
    CheckBtn = new QPushButton(AppTextOr(402, "Check now"), UpdateGroup);
    CheckBtn->setObjectName(QStringLiteral("CheckBtn"));
    SetObjectTag(CheckBtn, 402);
    auto *comboRow = new QHBoxLayout;
    comboRow->addWidget(Label(UpdateGroup, 340, "Look for updates:"));
    comboRow->addWidget(UpdatesCombo);
    comboRow->addWidget(UpdWarnImg);
    comboRow->addStretch(1);
    comboRow->addWidget(CheckBtn);
    ug->addLayout(comboRow, 0, 0);
    BetaCheck = Check(UpdateGroup, nullptr, "BetaCheck", 344, "Also offer test versions");
    ug->addWidget(BetaCheck, 1, 0);
    SilentUpdateCheck =
        Check(UpdateGroup, nullptr, "SilentUpdateCheck", 4476, "Install updates without asking");
    SilentUpdInfoImg = Image(UpdateGroup, "SilentUpdInfoImg", 4487,
                             "Updates are installed when the program ends, without a question.",
                             QStyle::SP_MessageBoxInformation);
    auto *silentRow = new QHBoxLayout;
    silentRow->addWidget(SilentUpdateCheck);
    silentRow->addWidget(SilentUpdInfoImg);
    silentRow->addStretch(1);
    ug->addLayout(silentRow, 2, 0);
    UpdateStateLbl = new QLabel(UpdateGroup);
    UpdateStateLbl->setObjectName(QStringLiteral("UpdateStateLbl"));
    UpdateStateLbl->setVisible(false);
    ug->addWidget(UpdateStateLbl, 3, 0);
    QObject::connect(UpdatesCombo, &QComboBox::activated, &F,
                     [this, &F] { UpdatesComboChange(F); });
    QObject::connect(SilentUpdateCheck, &QCheckBox::clicked, &F,
                     [this, &F] { SilentUpdateCheckClick(F); });
    QObject::connect(UpdWarnImg, &QToolButton::clicked, &F,
                     [this, &F] { ConfirmNoUpdateCheck(F); });
    QObject::connect(CheckBtn, &QPushButton::clicked, &F, [this, &F] { CheckBtnClick(F); });
    QObject::connect(UpdateStateLbl, &QLabel::linkActivated, &F, [this, &F] { CheckBtnClick(F); });
    for (QToolButton *img : {InfoImg, SilentUpdInfoImg})
        QObject::connect(img, &QToolButton::clicked, &F, [img, &F] {
            ShowMessageBox(&F, img->toolTip(), AppTextOr(837, "Information"),
                           MB_OK | MB_ICONINFORMATION);
        });

    // The sign-in group stays hidden; its button is kept for the state refresh.
    AzureGroup = Group(F, spNetwork, "AzureGroup", 4819, "Directory sign-in");
    auto *al = new QHBoxLayout(AzureGroup);
    AzureLoginBtn = new QPushButton(AppTextOr(4360, "Sign in"), AzureGroup);
    AzureLoginBtn->setObjectName(QStringLiteral("AzureLoginBtn"));
    al->addWidget(AzureLoginBtn);
    al->addStretch(1);
    AzureGroup->setVisible(false);
}

void TNetworkPages::FillUpdatesCombo()
{
    const int index = UpdatesCombo->currentIndex();
    UpdatesCombo->clear();
    UpdatesCombo->addItems({AppTextOr(4820, "Do not check"), AppTextOr(4821, "Major"),
                            AppTextOr(4822, "Minor"), AppTextOr(4823, "Experimental")});
    UpdatesCombo->setCurrentIndex(index);
}

void TNetworkPages::UpdateBackupControls()
{
    const bool on = BackupCheck->isChecked();
    BackupPathLbl->setEnabled(on);
    BackupEdit->setEnabled(on);
    BrowseBackupBtn->setEnabled(on);
}

void TNetworkPages::BackupCheckClick(TSettingsForm &F)
{
    UpdateBackupControls();
    if (F.SkipCheck)
        return;
    F.SkipCheck = true;
    struct TRestore {
        bool &Flag;
        ~TRestore() { Flag = false; }
    } restore{F.SkipCheck};
    if (!BackupCheck->isChecked()) {
        BackupCountEdit->SetPosition(0);
        const QString folder = BackupFolder(F.Settings().Str(kFile, QStringLiteral("BackupPath")),
                                            F.Host().ProgramFolder);
        const QFileInfo info(folder);
        if (info.isDir() && !info.isSymLink() &&
            ShowMessageBox(&F, AppTextOr(2958, "Delete the backups made so far?"),
                           AppTextOr(840, "Note"),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            DeleteFolder(folder); // never follows links out of the folder
    } else if (BackupCountEdit->Position() <= 0) {
        BackupCountEdit->SetPosition(20);
    }
}

void TNetworkPages::BrowseBackupBtnClick(TSettingsForm &F)
{
    QString start = BackupEdit->text();
    if (const qsizetype at = start.indexOf(kBackupFolderName); at >= 0)
        start = start.left(at);
    if (start.isEmpty())
        start = F.Host().UserDataFolder;
    QString chosen = ChooseFolder ? ChooseFolder(start) : QString();
    if (chosen.isEmpty())
        return;
    if (!chosen.contains(kBackupFolderName)) {
        if (!chosen.endsWith(QLatin1Char('/')))
            chosen += QLatin1Char('/');
        chosen += kBackupFolderName;
    }
    BackupEdit->setText(chosen);
}

void TNetworkPages::UpdatesComboChange(TSettingsForm &F)
{
    const bool enabled = UpdatesCombo->isEnabled();
    const int index = UpdatesCombo->currentIndex();
    BetaCheck->setEnabled(enabled && index > 0);
    SilentUpdateCheck->setEnabled(F.Host().UpdatesEnabled && F.Host().UpdatesEnabled());
    if (!BetaCheck->isEnabled()) {
        BetaCheck->setChecked(false);
        if (index <= 0)
            SilentUpdateCheck->setChecked(false);
    }
    UpdWarnImg->setVisible(index == 0 && enabled);
}

void TNetworkPages::SilentUpdateCheckClick(TSettingsForm &F)
{
    F.Settings().SetValue(kGeneral, QStringLiteral("SilentUpdates"),
                          SilentUpdateCheck->isChecked());
    if (F.isVisible() && !F.OptsLoading && SilentUpdateCheck->isChecked())
        ShowMessageBox(&F, SilentUpdInfoImg->toolTip(), AppTitle, MB_OK | MB_ICONINFORMATION);
    if (SilentUpdateCheck->isChecked() && UpdatesCombo->currentIndex() <= 0) {
        UpdatesCombo->setCurrentIndex(1);
        UpdatesComboChange(F);
    }
}

bool TNetworkPages::ConfirmNoUpdateCheck(TSettingsForm &F)
{
    if (ShowMessageBox(&F, AppTextOr(3772, "Do you really want to check for updates no more?"),
                       AppTextOr(840, "Note"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        F.oldUpdIndex = UpdatesCombo->currentIndex();
        return true;
    }
    UpdatesCombo->setCurrentIndex(F.oldUpdIndex >= 1 ? F.oldUpdIndex : 1);
    UpdatesComboChange(F);
    return false;
}

void TNetworkPages::CheckBtnClick(TSettingsForm &F)
{
    if (!F.Host().GetUpdates || fChecking)
        return;
    fChecking = true;
    const bool started = F.Host().GetUpdates(false, true, false);
    fChecking = false;
    if (started) {
        CheckBtn->setEnabled(false);
        CheckBtn->setText(AppTextOr(406, "Checking..."));
    }
}

void TNetworkPages::UpdateCheckEnded(TSettingsForm &F, int Error)
{
    if (Error < 0) {
        UpdateUIUpdate(F);
        return;
    }
    const QString caption = AppTextOr(825, "Error");
    if (Error == 2) {
        ShowMessageBox(&F,
                       AppTextOr(981, "The downloaded update is not genuine and was deleted. "
                                      "Please try again later."),
                       caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    // The server was not reached: the download page may be opened instead.
    if (ShowMessageBox(&F,
                       AppTextOr(980, "The update server cannot be reached. Do you want to open "
                                      "the download page in your web browser?"),
                       caption, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES &&
        F.Host().OpenUrl && F.Host().DownloadUrl)
        F.Host().OpenUrl(F.Host().DownloadUrl());
}

void TNetworkPages::UpdateUIUpdate(TSettingsForm &F)
{
    const bool was = F.OptsLoading;
    F.OptsLoading = true;
    const bool enabled = F.Host().UpdatesEnabled && F.Host().UpdatesEnabled();
    const int state = F.Host().UpdateState ? F.Host().UpdateState() : 0;
    CheckBtn->setEnabled(enabled && state != 1 && state != 3);
    CheckBtn->setText(state == 3              ? AppTextOr(4515, "Install now")
                      : CheckBtn->isEnabled() ? AppTextOr(402, "Check now")
                                              : AppTextOr(406, "Checking..."));
    UpdatesCombo->setEnabled(enabled);
    BetaCheck->setEnabled(enabled && UpdatesCombo->currentIndex() > 0);
    SilentUpdateCheck->setEnabled(enabled);
    SilentUpdateCheck->setChecked(F.Settings().Bool(kGeneral, QStringLiteral("SilentUpdates")));
    UpdateStateLbl->setVisible(state == 1 || state == 2);
    if (state == 1)
        UpdateStateLbl->setText(
            AppTextOr(3513, "Up to date"));
    else if (state == 2)
        UpdateStateLbl->setText(
            AppTextOr(3514, "The last check for updates failed. <a href=\"check\">Try again</a>"));
    F.OptsLoading = was;
}

void TNetworkPages::Load(TSettingsForm &F)
{
    TSettings &s = F.Settings();
    AutoSyncStartCheck->setChecked(s.Bool(kFile, QStringLiteral("AutoSyncStart")));
    AutoSyncOpenCheck->setChecked(s.Bool(kFile, QStringLiteral("AutoSyncOpen")));
    AutoSyncCloseCheck->setChecked(s.Bool(kFile, QStringLiteral("AutoSyncClose")));
    // The box's rule runs here too: a box still ticked from an earlier showing
    // with the count now 0 asks about the folder.
    const int count = s.Int(kFile, QStringLiteral("BackupCountSQL"));
    BackupCheck->setChecked(count > 0);
    BackupCountEdit->SetPosition(count);
    const QString path = s.Str(kFile, QStringLiteral("BackupPath"));
    BackupEdit->setText(path.isEmpty()
                            ? kBackupFolderName
                            : (path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/')) +
                                  kBackupFolderName);
    UpdateBackupControls();
    if (s.Bool(kFile, QStringLiteral("LoadAllSQLData")))
        sqlLoadAllDataCheck->setChecked(true);
    else if (s.Bool(kFile, QStringLiteral("CachePhraseContent")))
        sqlCacheCheck->setChecked(true);
    else
        sqlNoCacheCheck->setChecked(true);

    DoNetworkCheck->setChecked(s.Bool(kGeneral, QStringLiteral("BroadcastsEnabled")));
    SQLHighLatencyCheck->setChecked(
        s.Bool(QStringLiteral("Network"), QStringLiteral("SQLHighLatency")));
    ProxyServEdit->setText(s.Str(kGeneral, QStringLiteral("ProxyServer")));
    const int port = s.Int(kGeneral, QStringLiteral("ProxyPort"));
    // No stored port: the edit shows the usual 80, which is stored only when
    // the user changes it or gives a server.
    ProxyPortEdit->SetPosition(port > 0 ? port : 80);
    fStoredPort = port;
    fLoadedPortText = ProxyPortEdit->Edit->text();
    UsrEdit->setText(s.Str(kGeneral, QStringLiteral("ProxyUsername")));
    PassEdit->setText(s.Str(kGeneral, QStringLiteral("ProxyPassword")));

    const int channel = s.Int(kGeneral, QStringLiteral("CheckUpdates"));
    UpdatesCombo->setCurrentIndex(std::clamp(channel, 0, 3));
    BetaCheck->setChecked(s.Bool(kGeneral, QStringLiteral("CheckBetaUpdates")) || channel == 4);
    SilentUpdateCheck->setChecked(s.Bool(kGeneral, QStringLiteral("SilentUpdates")));
    F.oldUpdIndex = UpdatesCombo->currentIndex();
    UpdateUIUpdate(F);
    UpdatesComboChange(F);
    InfoImg->setVisible(DoNetworkCheck->isChecked());
}

void TNetworkPages::Save(TSettingsForm &F)
{
    TSettings &s = F.Settings();
    s.SetValue(kFile, QStringLiteral("AutoSyncStart"), AutoSyncStartCheck->isChecked());
    s.SetValue(kFile, QStringLiteral("AutoSyncOpen"), AutoSyncOpenCheck->isChecked());
    s.SetValue(kFile, QStringLiteral("AutoSyncClose"), AutoSyncCloseCheck->isChecked());
    s.SetValue(kFile, QStringLiteral("BackupCountSQL"), BackupCountEdit->Position());
    QString path = BackupEdit->text();
    if (const qsizetype at = path.indexOf(kBackupFolderName); at >= 0)
        path = path.left(at);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    s.SetValue(kFile, QStringLiteral("BackupPath"), path);
    s.SetValue(kFile, QStringLiteral("LoadAllSQLData"), sqlLoadAllDataCheck->isChecked());
    s.SetValue(kFile, QStringLiteral("CachePhraseContent"), !sqlNoCacheCheck->isChecked());

    s.SetValue(QStringLiteral("Network"), QStringLiteral("SQLHighLatency"),
               SQLHighLatencyCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("BroadcastsEnabled"), DoNetworkCheck->isChecked());
    const bool server = !ProxyServEdit->text().trimmed().isEmpty();
    const int port = ProxyPortEdit->Position();
    s.SetValue(kGeneral, QStringLiteral("DoProxy"), server && port > 0 ? 1 : 0);
    s.SetValue(kGeneral, QStringLiteral("ProxyServer"), ProxyServEdit->text());
    if (fStoredPort > 0 || server || ProxyPortEdit->Edit->text() != fLoadedPortText)
        s.SetValue(kGeneral, QStringLiteral("ProxyPort"), port);
    s.SetValue(kGeneral, QStringLiteral("ProxyUsername"), UsrEdit->text());
    s.SetValue(kGeneral, QStringLiteral("ProxyPassword"), PassEdit->text());

    s.SetValue(kGeneral, QStringLiteral("CheckUpdates"), UpdatesCombo->currentIndex());
    s.SetValue(kGeneral, QStringLiteral("CheckBetaUpdates"), BetaCheck->isChecked());
    s.SetValue(kGeneral, QStringLiteral("SilentUpdates"), SilentUpdateCheck->isChecked());
}

bool TNetworkPages::CanClose(TSettingsForm &F)
{
    auto refuse = [&](int Page, QWidget *At, const QString &Text) {
        F.SelectPage(Page);
        ShowMessageBox(&F, Text, AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
        At->setFocus();
        return false;
    };
    // The backup folder: no part of it may be a file.
    if (BackupCheck->isChecked()) {
        QString path = BackupEdit->text();
        if (const qsizetype at = path.indexOf(kBackupFolderName); at >= 0)
            path = path.left(at);
        const QString folder = BackupFolder(path, F.Host().ProgramFolder);
        for (QString p = folder; !p.isEmpty() && p != QLatin1String("/"); p = QFileInfo(p).path()) {
            const QFileInfo info(p);
            if (info.exists() && !info.isDir())
                return refuse(
                    spSync, BackupEdit,
                    AppTextOr(4824, "The backup folder %1 cannot be used: %2 is a file.")
                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(p)));
            if (info.exists())
                break;
        }
    }
    // The proxy port as typed, not as the edit holds it.
    const QString portText = ProxyPortEdit->Edit->text().trimmed();
    bool number = false;
    const int port = portText.toInt(&number);
    if (!portText.isEmpty() && (!number || port < 1 || port > 65535))
        return refuse(
            spNetwork, ProxyPortEdit,
            AppTextOr(4825, "The proxy port %1 is not a port number (1 to 65535).").arg(portText));
    // Switching the update checks off is confirmed.
    if (UpdatesCombo->isEnabled() && UpdatesCombo->currentIndex() != F.oldUpdIndex &&
        UpdatesCombo->currentIndex() == 0 && !ConfirmNoUpdateCheck(F))
        return false;
    return true;
}

void TNetworkPages::Reset(TSettingsForm &F, int Page)
{
    if (Page == spSync) {
        AutoSyncStartCheck->setChecked(false);
        AutoSyncOpenCheck->setChecked(false);
        AutoSyncCloseCheck->setChecked(false);
        BackupCountEdit->SetPosition(20);
        BackupCheck->setChecked(true);
        BackupEdit->setText(QDir(F.Host().UserDataFolder).filePath(kBackupFolderName));
        sqlCacheCheck->setChecked(true);
    } else if (Page == spNetwork) {
        DoNetworkCheck->setChecked(false);
        SQLHighLatencyCheck->setChecked(false);
        UpdatesCombo->setCurrentIndex(1);
        BetaCheck->setChecked(false);
        SilentUpdateCheck->setChecked(false);
        F.Settings().SetValue(kGeneral, QStringLiteral("SilentUpdates"), false);
        UpdatesComboChange(F);
    }
}

void TNetworkPages::Translate(TSettingsForm &F)
{
    (void)F;
    FillUpdatesCombo();
    for (QToolButton *img : {InfoImg, UpdWarnImg, SilentUpdInfoImg})
        img->setToolTip(
            AppTextOr(img->property("bvxHintTag").toInt(), img->toolTip().toUtf8().constData()));
}

std::unique_ptr<TSettingsPageGroup> MakeNetworkPageGroup()
{
    return std::make_unique<TNetworkPages>();
}

} // namespace bvx
