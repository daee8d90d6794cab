#pragma once
// The phrase files found in the local cloud folders, offered for opening:
// one row per file with a tick, where it lies, which service keeps it and
// what kind of file it is.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace bvx
{

// How one found file is listed: the path from the cloud folder's name on
// (the whole path when it lies in none), the service that keeps it and its
// kind.
struct TFoundFileRow {
    QString Shown;
    QString Source;
    QString Type;
};
TFoundFileRow FoundFileRow(const QString &Path);

class TFoundFilesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFoundFilesDlg(QWidget *Parent = nullptr);

    // Fills the list with full paths; a single file is ticked.
    void SetFiles(const QStringList &List);
    // The full paths of the ticked rows, in list order.
    QStringList GetSelectedFiles() const;

    QLabel *MsgLbl;
    QTreeWidget *FilesList;
    QLabel *Msg2Lbl;
    QCheckBox *NotAgainCheck;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

private:
    QStringList FullPaths;
};

} // namespace bvx
