#include "mainwindow/files/found_files_dialog.h"

#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bvx
{

TFoundFileRow FoundFileRow(const QString &Path)
{
    TFoundFileRow r;
    r.Shown = Path;
    r.Source = AppTextOr(3369, "Other folder");
    // The services' folder names, each with the separator behind it.
    static const struct {
        const char *Name;
        int Text;
        const char *Fallback;
    } services[] = {{"iCloudDrive/", 3365, "iCloud Drive"},
                    {"Google Drive/", 3366, "Google Drive"},
                    {"DropBox/", 3367, "Dropbox"},
                    {"OneDrive/", 3368, "OneDrive"}};
    for (const auto &s : services) {
        const qsizetype at = Path.indexOf(QLatin1String(s.Name), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            r.Shown = Path.mid(at);
            r.Source = AppTextOr(s.Text, s.Fallback);
            break;
        }
    }
    const QString ext = QFileInfo(Path).suffix().toLower();
    if (ext == QLatin1String("qzi") || ext == QLatin1String("textexpander") ||
        ext == QLatin1String("textexpandersettings"))
        r.Type = AppTextOr(3375, "Shared phrase file");
    else if (ext == QLatin1String("qza"))
        r.Type = AppTextOr(3377, "Phone phrase file");
    else
        r.Type = AppTextOr(3376, "Phrase file");
    return r;
}

TFoundFilesDlg::TFoundFilesDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FoundFilesDlg"));
    setWindowTitle(AppTextOr(660, "Found files"));
    MsgLbl =
        new QLabel(AppTextOr(661, "These phrase files were found in your cloud folders:"), this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setTextFormat(Qt::PlainText);
    MsgLbl->setWordWrap(true);
    FilesList = new QTreeWidget(this);
    FilesList->setObjectName(QStringLiteral("FilesList"));
    FilesList->setRootIsDecorated(false);
    FilesList->setTextElideMode(Qt::ElideMiddle);
    FilesList->setHeaderLabels(
        {QStringLiteral("Path"), QStringLiteral("Source"), QStringLiteral("Type")});
    FilesList->header()->setStretchLastSection(false);
    FilesList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FilesList->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    FilesList->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    FilesList->header()->resizeSection(1, ScaleFor96(110, this));
    FilesList->header()->resizeSection(2, ScaleFor96(130, this));
    Msg2Lbl = new QLabel(
        AppTextOr(662, "Tick the files to open; they are added to your phrase files."), this);
    Msg2Lbl->setObjectName(QStringLiteral("Msg2Lbl"));
    Msg2Lbl->setTextFormat(Qt::PlainText);
    Msg2Lbl->setWordWrap(true);
    NotAgainCheck = new QCheckBox(AppTextOr(3516, "Do not show again"), this);
    NotAgainCheck->setObjectName(QStringLiteral("NotAgainCheck"));
    OkBtn = new QPushButton(AppTextOr(813, "OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(814, "Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    const int margin = ScaleFor96(12, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(ScaleFor96(8, this));
    layout->addWidget(MsgLbl);
    layout->addWidget(FilesList);
    layout->addWidget(Msg2Lbl);
    layout->addSpacing(ScaleFor96(10, this));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NotAgainCheck);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setMinimumWidth(ScaleFor96(560, this));
}

void TFoundFilesDlg::SetFiles(const QStringList &List)
{
    FullPaths = List;
    FilesList->clear();
    for (const QString &path : List) {
        const TFoundFileRow row = FoundFileRow(path);
        auto *item = new QTreeWidgetItem(FilesList, {row.Shown, row.Source, row.Type});
        item->setToolTip(0, path);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, List.size() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    // Up to ten rows show without scrolling.
    const int row = ScaleFor96(21, this);
    const int n = int(List.size());
    FilesList->setFixedHeight(n < 11 ? (n + 2) * row + ScaleFor96(4, this)
                                     : 10 * row + ScaleFor96(2, this));
    if (FilesList->topLevelItemCount() > 0)
        FilesList->setCurrentItem(FilesList->topLevelItem(0));
    adjustSize();
}

QStringList TFoundFilesDlg::GetSelectedFiles() const
{
    QStringList list;
    for (int i = 0; i < FilesList->topLevelItemCount() && i < FullPaths.size(); ++i)
        if (FilesList->topLevelItem(i)->checkState(0) == Qt::Checked)
            list << FullPaths[i];
    return list;
}

} // namespace bvx
