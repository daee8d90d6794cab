#include "dialogs/properties_dialog.h"

#include "foundation/text_shortening.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString ShortPath(const QString &Path)
{
    return ShortenText(Path, 96, 8, 6, u"/\\");
}

} // namespace

THiddenDlg::THiddenDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("HiddenDlg"));
    setMinimumWidth(ScaleFor96(420, this));
    auto *main = new QVBoxLayout(this);

    auto *pathRow = new QHBoxLayout;
    fRows = new QFormLayout;
    fRows->setLabelAlignment(Qt::AlignLeft);
    fRows->setVerticalSpacing(ScaleFor96(8, this));
    PathDataLbl = AddRow(2201, "Path:", "PathDataLbl");
    PathLbl = qobject_cast<QLabel *>(fRows->labelForField(PathDataLbl));
    PathDataLbl->installEventFilter(this);
    SizeDataLbl = AddRow(2202, "Size:", "SizeDataLbl");
    SyncPathDataLbl = AddRow(3524, "Sync path:", "SyncPathDataLbl");
    SyncPathDataLbl->installEventFilter(this);
    SyncDateDataLbl = AddRow(3525, "Sync date:", "SyncDateDataLbl");
    CreatedDataLbl = AddRow(2203, "Created:", "CreatedDataLbl");
    ModDataLbl = AddRow(2204, "Modified:", "ModDataLbl");
    ModLbl = qobject_cast<QLabel *>(fRows->labelForField(ModDataLbl));
    EditUserDataLbl = AddRow(3520, "Edited by:", "EditUserDataLbl");
    AppsDataLbl = AddRow(3521, "Applications:", "AppsDataLbl");
    HistoryDataLbl = AddRow(3984, "History:", "HistoryDataLbl");
    HistoryDataLbl->setCursor(Qt::PointingHandCursor);
    HistoryDataLbl->installEventFilter(this);
    ReadDataLbl = AddRow(3522, "Read access:", "ReadDataLbl");
    WriteDataLbl = AddRow(3523, "Write access:", "WriteDataLbl");
    ItemsDataLbl = AddRow(2205, "Items:", "ItemsDataLbl");
    FoldersDataLbl = AddRow(2210, "Folders:", "FoldersDataLbl");
    ReadOnlyDataLbl = AddRow(2206, "Read only:", "ReadOnlyDataLbl");
    LastEditLbl = AddRow(3388, "Last edited:", "LastEditLbl");
    SyncLogLbl = new QLabel(this);
    SyncLogLbl->setObjectName(QStringLiteral("SyncLogLbl"));
    SyncLogLbl->setText(QStringLiteral("<a href=\"log\">%1</a>").arg(TranslateStrOr(387, "Show sync log").toHtmlEscaped()));
    SyncLogLbl->installEventFilter(this);
    fRows->addRow(QString(), SyncLogLbl);
    pathRow->addLayout(fRows, 1);
    BrowsePathBtn = new QToolButton(this);
    BrowsePathBtn->setObjectName(QStringLiteral("BrowsePathBtn"));
    BrowsePathBtn->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    BrowsePathBtn->setText(QStringLiteral("…"));
    pathRow->addWidget(BrowsePathBtn, 0, Qt::AlignTop);
    main->addLayout(pathRow);
    connect(BrowsePathBtn, &QToolButton::clicked, this, [this] { done(hdBrowsePath); });

    DBGroup = new QGroupBox(TranslateStrOr(3925, "Database Tools"), this);
    DBGroup->setObjectName(QStringLiteral("DBGroup"));
    auto *db = new QGridLayout(DBGroup);
    OptimizeBtn = new QPushButton(TranslateStrOr(2952, "Optimize"), DBGroup);
    RepairBtn = new QPushButton(TranslateStrOr(3926, "Check for errors"), DBGroup);
    LogMemo = new QPlainTextEdit(DBGroup);
    LogMemo->setReadOnly(true);
    LogMemo->hide();
    db->addWidget(OptimizeBtn, 0, 0);
    db->addWidget(RepairBtn, 0, 1);
    db->addWidget(LogMemo, 1, 0, 1, 2);
    main->addWidget(DBGroup);
    connect(OptimizeBtn, &QPushButton::clicked, this, [this] { done(hdOptimize); });
    connect(RepairBtn, &QPushButton::clicked, this, &THiddenDlg::RepairBtnClick);

    HiddenGroup = new QGroupBox(TranslateStrOr(2209, "Hidden options:"), this);
    HiddenGroup->setObjectName(QStringLiteral("HiddenGroup"));
    auto *hidden = new QGridLayout(HiddenGroup);
    struct TBox {
        QCheckBox **Box;
        const char *Name;
        const char *Caption;
    };
    const TBox boxes[] = {
        {&ImportCheck, "ImportCheck", "Only import"},     {&SilentCheck, "SilentCheck", "Silent"},
        {&OptimizeCheck, "OptimizeCheck", "Ignore duplicates"},
        {&ExportCheck, "ExportCheck", "Allow export (inheritable)"},
        {&MergeCheck, "MergeCheck", "Merge"},             {&ROCheck, "ROCheck", "Read only (inheritable)"},
        {&HideSubsCheck, "HideSubsCheck", "Hide subitems"},
        {&HideInsertCheck, "HideInsertCheck", "Hide insert menu"},
        {&HideSearchCheck, "HideSearchCheck", "Hide search"},
    };
    int i = 0;
    for (const TBox &b : boxes) {
        *b.Box = new QCheckBox(QString::fromUtf8(b.Caption), HiddenGroup);
        (*b.Box)->setObjectName(QLatin1String(b.Name));
        hidden->addWidget(*b.Box, i / 2, i % 2);
        ++i;
    }
    ParamsMemo = new QPlainTextEdit(HiddenGroup);
    ParamsMemo->setReadOnly(true);
    ParamsMemo->setMaximumHeight(ScaleFor96(60, this));
    hidden->addWidget(ParamsMemo, (i + 1) / 2, 0, 1, 2);
    main->addWidget(HiddenGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(TranslateStrOr(813, "&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(TranslateStrOr(814, "&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ShowInFolder = [](const QString &Path) { TFailedSaveDlg::ShowInFileManager()(Path, true); };
    // Every row starts hidden: the main window shows the ones that apply.
    for (QLabel *row : {SizeDataLbl, SyncPathDataLbl, SyncDateDataLbl, CreatedDataLbl, ModDataLbl, EditUserDataLbl,
                        AppsDataLbl, HistoryDataLbl, ReadDataLbl, WriteDataLbl, ItemsDataLbl, FoldersDataLbl,
                        ReadOnlyDataLbl, LastEditLbl, SyncLogLbl})
        HideRow(row);
}

QLabel *THiddenDlg::AddRow(int Id, const char *Caption, const char *Name)
{
    auto *value = new QLabel(this);
    value->setObjectName(QLatin1String(Name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    fRows->addRow(TranslateStrOr(Id, Caption), value);
    return value;
}

void THiddenDlg::SetRow(QLabel *Value, const QString &Text)
{
    Value->setText(Text);
    fRows->setRowVisible(Value, true);
}

void THiddenDlg::HideRow(QLabel *Value)
{
    fRows->setRowVisible(Value, false);
}

bool THiddenDlg::RowVisible(const QLabel *Value) const
{
    return !Value->isHidden() && Value->parentWidget() && Value->isVisibleTo(const_cast<THiddenDlg *>(this));
}

void THiddenDlg::SetFileName(const QString &Path)
{
    fFileName = Path;
    PathDataLbl->setText(ShortPath(Path));
    PathDataLbl->setToolTip(Path);
    PathDataLbl->setCursor(QFileInfo::exists(Path) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void THiddenDlg::SetSyncPath(const QString &Path)
{
    fSyncPath = Path;
    SyncPathDataLbl->setText(ShortPath(QFileInfo(Path).path()));
    SyncPathDataLbl->setToolTip(Path);
    SyncPathDataLbl->setCursor(QFileInfo::exists(Path) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void THiddenDlg::RepairBtnClick()
{
    LogMemo->clear();
    QString error;
    bool ok = true;
    if (CheckDB)
        ok = CheckDB(fFileName, [this](const QString &Line) {
            LogMemo->appendPlainText(Line);
            LogMemo->show();
        }, error);
    if (ok || error.isEmpty())
        ShowMessageBox(this, TranslateStrOr(3927, "No errors were found."), TranslateStrOr(837, "Information"),
                       MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(this, error, TranslateStrOr(825, "Error"), MB_OK | MB_ICONWARNING);
}

bool THiddenDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(E)->button() == Qt::LeftButton) {
        if (Watched == PathDataLbl || Watched == SyncPathDataLbl) {
            // Only a file that is there opens in the file manager.
            const QString path = Watched == PathDataLbl ? fFileName : fSyncPath;
            if (!path.isEmpty() && QFileInfo::exists(path) && ShowInFolder)
                ShowInFolder(path);
            return true;
        }
        if (Watched == HistoryDataLbl) {
            done(hdHistory);
            return true;
        }
        if (Watched == SyncLogLbl) {
            done(hdSyncLog);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace bvx
