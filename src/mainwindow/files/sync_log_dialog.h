// The sync log window: what the shared-folder runs of one database file
// received and sent, filtered by description, action or user, optionally
// only this computer's changes, sorted by any column, and cleared.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QLabel;

namespace bvx
{

class TQozFile;

class TSyncLogDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSyncLogDlg(QWidget *Parent = nullptr);

    // Whether a file is still open (not freed, not loading); the window
    // touches its file only then.
    std::function<bool(const TQozFile *)> FileAlive;
    // The file shown; reloading needs it.
    void SetCurFile(TQozFile *File) { fCurFile = File; }
    TQozFile *CurFile() const { return fCurFile; }
    // Fills the list with the log rows after FromRowID.
    void LoadLog(qint64 FromRowID);
    // Opens the window for File: the last run only, or the whole log.
    // Returns false when it stays hidden (the last run changed nothing).
    bool ShowFor(TQozFile *File, qint64 LastRunStart, bool ShowLastSync);
    bool IsEmpty() const;
    // The file is going away: the window lets go of it and closes.
    void Forget(const TQozFile *File);

    enum TFilterKind { fkDescription = 0, fkAction = 1, fkUser = 2 };
    // Columns of the list.
    enum { colDate = 0, colDesc = 1, colAction = 2, colUser = 3 };
    // Item data roles of a row.
    static constexpr int RowIdRole = Qt::UserRole + 1;
    static constexpr int ActRole = Qt::UserRole + 2;
    static constexpr int RunRole = Qt::UserRole + 3;
    static constexpr int KeyRole = Qt::UserRole + 4;

    QTreeWidget *LogTree = nullptr;
    QLabel *FilterLbl = nullptr;
    QComboBox *FilterCombo = nullptr;
    QComboBox *FilterValCombo = nullptr;
    QPushButton *ResetFilterBtn = nullptr;
    QCheckBox *AllCheck = nullptr;
    QCheckBox *OwnCheck = nullptr;
    QPushButton *ClearSyncBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void FilterComboChange();
    void RefreshFilter();
    void ResetFilterBtnClick();
    void OwnCheckClick();
    void Reload();
    void RefreshClearBtn();
    void ClearSyncBtnClick();
    int Kind() const;
    // The shown file while it is open, else null.
    TQozFile *File() const;
    void SetKinds();

    TQozFile *fCurFile = nullptr;
    qint64 fLastRunStart = 0;
    bool fShowLastSync = false;
    bool fFilling = false;
};

} // namespace bvx
