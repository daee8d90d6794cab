#pragma once
// The database (sync, backups, SQL caching) and network (server search,
// proxy, updates, sign-in) pages of the settings window.

#include "dialogs/settings_page_group.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace bvx
{

class TStdSpinEdit;

// The folder name every backup folder ends in.
extern const QString kBackupFolderName;

class TNetworkPages : public TSettingsPageGroup
{
public:
    TNetworkPages();

    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
    bool CanClose(TSettingsForm &Form) override;
    void Translate(TSettingsForm &Form) override;

    // Database page.
    QGroupBox *SyncGroup = nullptr, *BackupGroup = nullptr, *SQLGroup = nullptr;
    QCheckBox *AutoSyncStartCheck = nullptr, *AutoSyncOpenCheck = nullptr,
              *AutoSyncCloseCheck = nullptr, *BackupCheck = nullptr;
    TStdSpinEdit *BackupCountEdit = nullptr;
    QLabel *BackupPathLbl = nullptr;
    QLineEdit *BackupEdit = nullptr;
    QToolButton *BrowseBackupBtn = nullptr;
    QRadioButton *sqlNoCacheCheck = nullptr, *sqlCacheCheck = nullptr,
                 *sqlLoadAllDataCheck = nullptr;
    // Network page.
    QCheckBox *DoNetworkCheck = nullptr, *SQLHighLatencyCheck = nullptr;
    QToolButton *InfoImg = nullptr;
    QGroupBox *ProxyGroup = nullptr, *UpdateGroup = nullptr, *AzureGroup = nullptr;
    QLineEdit *ProxyServEdit = nullptr, *UsrEdit = nullptr, *PassEdit = nullptr;
    TStdSpinEdit *ProxyPortEdit = nullptr;
    QComboBox *UpdatesCombo = nullptr;
    QCheckBox *BetaCheck = nullptr, *SilentUpdateCheck = nullptr;
    QPushButton *CheckBtn = nullptr, *AzureLoginBtn = nullptr;
    QToolButton *UpdWarnImg = nullptr, *SilentUpdInfoImg = nullptr;
    QLabel *UpdateStateLbl = nullptr;

    // The folder browser of the backup path; tests replace it. Empty: cancelled.
    std::function<QString(const QString &Start)> ChooseFolder;

    // Handlers, public for the window's tests.
    void BackupCheckClick(TSettingsForm &Form);
    void BrowseBackupBtnClick(TSettingsForm &Form);
    void UpdatesComboChange(TSettingsForm &Form);
    void SilentUpdateCheckClick(TSettingsForm &Form);
    bool ConfirmNoUpdateCheck(TSettingsForm &Form);
    void CheckBtnClick(TSettingsForm &Form);
    void UpdateUIUpdate(TSettingsForm &Form);
    void UpdateCheckEnded(TSettingsForm &Form, int Error) override;
    // The backup folder of a stored backup path (environment variables
    // expanded, made absolute against the program's folder).
    static QString BackupFolder(const QString &StoredPath, const QString &ProgramFolder);

private:
    void UpdateBackupControls();
    void FillUpdatesCombo();
    bool fChecking = false;
    int fStoredPort = -1;
    QString fLoadedPortText;
};

} // namespace bvx
