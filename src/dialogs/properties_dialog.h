#pragma once
// The "Properties" window of a phrase file, folder or other tree item: path,
// size, dates, last editor, application restriction, access rights, item
// counts and sync details, links to the file's place, the item's history and
// the sync log, database tools, and a group of extra folder options. The main
// window decides which rows show and fills them; the dialog lays them out,
// opens paths in the file manager and reports the chosen follow-up through
// its modal result.

#include <QDialog>

#include <functional>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace bvx
{

class TCustomQozData;

// Modal results beyond OK and Cancel.
enum : int {
    hdBrowsePath = 4,
    hdHistory = 5,
    hdSyncLog = 13,
    hdOptimize = 14,
};

class THiddenDlg : public QDialog
{
    Q_OBJECT
public:
    explicit THiddenDlg(QWidget *Parent = nullptr);

    void SetData(TCustomQozData *Data) { fData = Data; }
    TCustomQozData *Data() const { return fData; }
    // The path of the first row, shortened to 96 characters with the full
    // path as hint; a link when the file exists.
    void SetFileName(const QString &Path);
    QString FileName() const { return fFileName; }
    void SetSyncPath(const QString &Path);
    // Sets a row's value and shows it (the caption label follows).
    void SetRow(QLabel *Value, const QString &Text);
    // Hides a row.
    void HideRow(QLabel *Value);
    bool RowVisible(const QLabel *Value) const;
    // Opens a file's folder in the file manager; tests install their own.
    std::function<void(const QString &Path)> ShowInFolder;
    // Runs the check of a local database file; each finding goes through
    // Finding; false with an error text when the check failed.
    std::function<bool(const QString &Path, const std::function<void(const QString &)> &Finding, QString &Error)>
        CheckDB;
    void RepairBtnClick();

    QLabel *PathDataLbl = nullptr, *SizeDataLbl = nullptr, *SyncPathDataLbl = nullptr,
           *SyncDateDataLbl = nullptr, *SyncLogLbl = nullptr, *CreatedDataLbl = nullptr,
           *ModDataLbl = nullptr, *EditUserDataLbl = nullptr, *AppsDataLbl = nullptr,
           *HistoryDataLbl = nullptr, *ReadDataLbl = nullptr, *WriteDataLbl = nullptr,
           *ItemsDataLbl = nullptr, *FoldersDataLbl = nullptr, *ReadOnlyDataLbl = nullptr,
           *LastEditLbl = nullptr;
    // Caption labels whose text the main window changes for trashed items.
    QLabel *PathLbl = nullptr, *ModLbl = nullptr;
    QToolButton *BrowsePathBtn = nullptr;
    QGroupBox *DBGroup = nullptr;
    QPushButton *OptimizeBtn = nullptr, *RepairBtn = nullptr;
    QPlainTextEdit *LogMemo = nullptr;
    QGroupBox *HiddenGroup = nullptr;
    QCheckBox *ImportCheck = nullptr, *SilentCheck = nullptr, *OptimizeCheck = nullptr,
              *ExportCheck = nullptr, *MergeCheck = nullptr, *ROCheck = nullptr, *HideSubsCheck = nullptr,
              *HideInsertCheck = nullptr, *HideSearchCheck = nullptr;
    QPlainTextEdit *ParamsMemo = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    QLabel *AddRow(int Id, const char *Caption, const char *Name);
    QFormLayout *fRows = nullptr;
    TCustomQozData *fData = nullptr;
    QString fFileName, fSyncPath;
};

} // namespace bvx
