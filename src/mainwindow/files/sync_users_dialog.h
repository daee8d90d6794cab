// The participants of a shared phrase file: who takes part, when each joined
// and last ran, with which version; the sync master removes participants,
// hands the master role on and chooses whose settings everybody shares.
#pragma once

#include "phrasefiles/cloud_sync.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace bvx
{

class TQozFile;

class TSyncUsersDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSyncUsersDlg(QWidget *Parent = nullptr);

    // The dialog's result when the user removed this computer's own row:
    // the window then ends the file's synchronisation here.
    static constexpr int ResultStopSync = 3;

    // A Yes/No question (caption, text, Yes the default); without it a
    // message box asks.
    std::function<bool(const QString &Caption, const QString &Text, bool YesDefault)> Ask;

    // Stores the file and lists its participants.
    void SetSyncFile(TQozFile *File);
    TQozFile *SyncFile() const { return fSyncFile; }
    // Whether the program shares settings through the configuration master;
    // without it "Set global config" is not offered.
    bool ConfigSharing = false;
    void SetIsMaster(bool Value) { fIsMaster = Value; }
    bool IsMaster() const { return fIsMaster; }
    void LoadUsers();

    // The participant of a row, and the row of a participant.
    TSyncUserData UserOf(const QTreeWidgetItem *Item) const;
    QTreeWidgetItem *RowOf(const QString &UUID) const;
    // What the focused row allows.
    bool CanDelete() const;
    bool CanSetMaster() const;
    bool CanSetConfig() const;
    QString StatusText() const;

    void DelBtnClick();
    void SetMasterItemClick();
    void SetConfigItemClick();
    // Undoes the last choice of the configuration master (the status bar's link).
    void UndoConfig();

    enum { colName = 0, colConnected = 1, colLastSync = 2, colVersion = 3 };

    QTreeWidget *UsersTree = nullptr;
    QLabel *ErrLbl = nullptr;
    QToolButton *DelBtn = nullptr;
    QToolButton *HelpBtn = nullptr;
    QLabel *StatusImg = nullptr;
    QLabel *StatusBar = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *SetMasterItem = nullptr;
    QAction *SetConfigItem = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void UpdateActions();
    void PaintRow(QTreeWidgetItem *Item);
    void SetStatus(const QString &Html, bool Info);
    bool AskYes(const QString &Text, bool YesDefault);
    bool ApplyConfig(const QString &UUID, const QString &User);

    TQozFile *fSyncFile = nullptr;
    bool fIsMaster = false;
    QString fConfigUUID, fConfigUser, PrevConfigUUID, PrevConfigUser;
    int fMinVer = 0, fMaxVer = 0;
};

} // namespace bvx
