// Properties of tree items: the properties window of a file, folder or item
// filled from the item, and the folder options it changes; the zoom actions
// attached to the detail area's zoom steps.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/file_commands.h"

#include "database/any_db_data.h"
#include "dialogs/properties_dialog.h"
#include "editors/phrase_frame.h"
#include "foundation/system_versions.h"
#include "foundation/text_numbers.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/history_com_dlg.h"
#include "mainwindow/items/perm_test.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/trees/tree_rows.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>

namespace bvx
{

namespace
{

// A numbered text with its %d/%s places filled in order.
QString Formatted(int Id, const char *Fallback, const QStringList &Args)
{
    QString t = TranslateStrOr(Id, Fallback);
    for (const QString &a : Args) {
        const int at = t.indexOf(QRegularExpression(QStringLiteral("%[ds]")));
        if (at < 0)
            t += u' ' + a;
        else
            t.replace(at, 2, a);
    }
    return t;
}

QString DateText(const QDateTime &D, bool FromUtc)
{
    if (!D.isValid())
        return QString();
    QDateTime d = D;
    if (FromUtc) {
        d.setTimeSpec(Qt::UTC);
        d = d.toLocalTime();
    }
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace

void TItemCommands::CreateItemPropertyActions()
{
    QAction *props = W.NamedAction(QStringLiteral("FolderPropsAct"));
    if (props->text().isEmpty())
        props->setText(QStringLiteral("Properties"));
    if (props->shortcut().isEmpty())
        props->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    connect(props, &QAction::triggered, this, &TItemCommands::FolderPropsActExecute);
    QAction *history = W.NamedAction(QStringLiteral("HistoryAct"));
    if (history->text().isEmpty())
        history->setText(TranslateStrOr(1040, "History"));
    connect(history, &QAction::triggered, this, &TItemCommands::HistoryActExecute);
    if (W.TreeMenus())
        if (QMenu *tree = W.TreeMenus()->TreePopup())
            tree->addAction(props);
    const std::pair<const char *, void (TDetailCommands::*)()> zoom[] = {
        {"FontBiggerAct", &TDetailCommands::FontBiggerActExecute},
        {"FontSmallerAct", &TDetailCommands::FontSmallerActExecute},
        {"FontDefaultAct", &TDetailCommands::FontDefaultActExecute},
    };
    for (const auto &[name, run] : zoom)
        connect(W.NamedAction(QLatin1String(name)), &QAction::triggered, &W.Detail(), run);
}

// ---- properties --------------------------------------------------------------

void TItemCommands::FillProperties(THiddenDlg &Dlg, TCustomQozData *Item)
{
    Dlg.SetData(Item);
    Dlg.setWindowTitle(FormatText(2200, Item->NonEmptyDescription(), "Properties of %s"));
    auto *file = dynamic_cast<TQozFile *>(Item->IsFileNode() ? Item : Item->ParentFile());
    const bool isFile = Item->IsFileNode();
    const bool dbFile = file && file->IsSQL();
    const bool special = file && file->DataType() == dtExtendedFile;
    const bool sqlite = file && file->IsSQLite();
    const bool hidden = W.CommandLine().doHidden;
    auto *folder = Item->AsFolder();
    const bool hiddenOptions = hidden && folder && !dbFile && !isFile;
    Dlg.HiddenGroup->setVisible(hiddenOptions);
    Dlg.CancelBtn->setVisible(hiddenOptions);
    Dlg.BrowsePathBtn->setVisible(isFile && !special);
    Dlg.DBGroup->setVisible(isFile && sqlite && !special);
    if (Dlg.DBGroup->isVisible() && file)
        Dlg.CheckDB = [](const QString &Path, const std::function<void(const QString &)> &, QString &Error) {
            TAnyDBData db;
            const bool ok = db.CheckDB(Path, nullptr);
            if (!ok)
                Error = db.LastDBError;
            return ok;
        };

    if (isFile && file) {
        const QString path = file->GetCurrentFile(false);
        Dlg.SetFileName(path);
        const bool local = file->FileType() == ftLocal;
        const QFileInfo info(path);
        if (local || sqlite) {
            Dlg.SetRow(Dlg.SizeDataLbl, FormatByteSize(info.size()));
            Dlg.SetRow(Dlg.CreatedDataLbl, DateText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime(), false));
            Dlg.SetRow(Dlg.ModDataLbl, DateText(info.lastModified(), false));
        }
        if (local) {
            const QString device = file->LastEditDeviceName();
            Dlg.SetRow(Dlg.LastEditLbl, !device.isEmpty() && device.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) != 0
                                            ? device
                                            : TranslateStrOr(3389, "this computer"));
        }
        if (!special)
            Dlg.ParamsMemo->setPlainText(QStringLiteral("Version: %1").arg(IntToVersion(int(file->FileVersion()))));
    } else {
        // The item's place in its file, or where it came from when trashed.
        const QString path = Item->IsInTrash() ? Item->GetRestoreDataPath(QStringLiteral(" » "))
                                               : Item->GetDataPath(QStringLiteral(" » "), false);
        Dlg.PathDataLbl->setText(path);
        Dlg.PathDataLbl->setToolTip(path);
        if (Item->IsInTrash()) {
            if (Dlg.PathLbl)
                Dlg.PathLbl->setText(TranslateStrOr(3433, "Restore to:"));
            if (Dlg.ModLbl)
                Dlg.ModLbl->setText(TranslateStrOr(3434, "Deleted:"));
        }
    }

    if (folder) {
        Dlg.SetRow(Dlg.ReadDataLbl, GetReadAccessText(Item, QString(), false));
        Dlg.SetRow(Dlg.WriteDataLbl, WritePermissionText(Item, QString(), false));
        int phrases = folder->PhraseCount(), folders = folder->FolderCount();
        if (dbFile && isFile && file) {
            // A database file shows how many of its phrases are loaded.
            const int total = file->SQLTotalPhraseCount();
            Dlg.SetRow(Dlg.ItemsDataLbl, total > phrases
                                             ? Formatted(338, "%d (%d not loaded)", {QString::number(total), QString::number(total - phrases)})
                                             : Formatted(1014, "%d", {QString::number(phrases)}));
            const int totalFolders = file->SQLTotalFolderCount();
            Dlg.SetRow(Dlg.FoldersDataLbl, totalFolders > folders
                                               ? Formatted(339, "%d (%d not loaded)", {QString::number(totalFolders), QString::number(totalFolders - folders)})
                                               : Formatted(1015, "%d", {QString::number(folders)}));
        } else {
            Dlg.SetRow(Dlg.ItemsDataLbl, Formatted(1014, "%d", {QString::number(phrases)}));
            Dlg.SetRow(Dlg.FoldersDataLbl, Formatted(1015, "%d", {QString::number(folders)}));
        }
    }
    Dlg.SetRow(Dlg.AppsDataLbl, GetAppRestrictionText(Item, QString(), true));
    if (!isFile) {
        if (dbFile) {
            if (auto *node = dynamic_cast<TQozData *>(Item); node && !Item->IsFolder())
                Dlg.SetRow(Dlg.HistoryDataLbl,
                           QStringLiteral("<a href=\"h\">%1</a>")
                               .arg(Formatted(3985, "%d versions", {QString::number(node->HistoryCount())}).toHtmlEscaped()));
            Dlg.SetRow(Dlg.EditUserDataLbl, Item->LastSQLEditor());
            Dlg.SetRow(Dlg.CreatedDataLbl, DateText(Item->CreateDate(), false));
            Dlg.SetRow(Dlg.ModDataLbl, DateText(Item->ModDate(), false));
        } else {
            Dlg.SetRow(Dlg.CreatedDataLbl, DateText(Item->CreateDate(), true));
            Dlg.SetRow(Dlg.ModDataLbl, DateText(Item->ModDate(), true));
        }
    }
    const bool readOnly = (file && file->GetReadOnly(false)) || !Item->CheckCanChange(false, false);
    Dlg.SetRow(Dlg.ReadOnlyDataLbl, readOnly ? TranslateStrOr(2207, "Yes") : TranslateStrOr(2208, "No"));
    if (hiddenOptions) {
        Dlg.HideSubsCheck->setChecked(folder->HideSubitems());
        Dlg.HideInsertCheck->setChecked(folder->HideInsertMenu());
        Dlg.HideSearchCheck->setChecked(folder->HideSearch());
        Dlg.ImportCheck->setChecked(folder->ImportOnly());
        Dlg.SilentCheck->setChecked(folder->Silent());
        Dlg.OptimizeCheck->setChecked(folder->Optimize());
        Dlg.MergeCheck->setChecked(folder->DoMerge());
        Dlg.ROCheck->setChecked(folder->ForceReadOnly());
        Dlg.ExportCheck->setChecked(folder->CanExport());
    }
}

void TItemCommands::FolderPropsActExecute()
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!item || item->DataType() == dtMainFile)
        return;
    THiddenDlg dlg(&W);
    FillProperties(dlg, item);
    W.DoLog(QStringLiteral("Properties: ") + item->NonEmptyDescription(), 0);
    const int result = RunModal(dlg);
    auto *folder = item->AsFolder();
    switch (result) {
    case mrOk:
        // Only the hidden options change anything.
        if (folder && !dlg.HiddenGroup->isHidden()) {
            folder->SetHideSubitems(dlg.HideSubsCheck->isChecked());
            folder->SetHideInsertMenu(dlg.HideInsertCheck->isChecked());
            folder->SetHideSearch(dlg.HideSearchCheck->isChecked());
            folder->SetImportOnly(dlg.ImportCheck->isChecked());
            folder->SetSilent(dlg.SilentCheck->isChecked());
            folder->SetOptimize(dlg.OptimizeCheck->isChecked());
            folder->SetDoMerge(dlg.MergeCheck->isChecked());
            folder->SetForceReadOnly(dlg.ROCheck->isChecked());
            folder->SetCanExport(dlg.ExportCheck->isChecked());
            folder->SaveAllSQL(false);
        }
        break;
    case hdBrowsePath:
        W.FileCommands().OpenLocalFileActExecute();
        break;
    case hdHistory:
        HistoryActExecute();
        break;
    case hdSyncLog:
        W.CloudSync().DoSyncLog(item->IsFileNode() ? item : item->ParentFile(), false);
        break;
    case hdOptimize:
        W.FileCommands().OptimizeActExecute();
        break;
    default:
        break;
    }
}

void TItemCommands::DoHistoryChange(TCustomQozData *Item, const QString &User, int HistoryID)
{
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    // Only the phrase the editor shows changes its view.
    if (frame && Item && frame->curData == Item)
        frame->DoHistoryChange(HistoryID, User);
}

void TItemCommands::HistoryActExecute()
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    if (!item)
        return;
    THistoryComDlg dlg(&W);
    dlg.OnHistoryChange = [this](TCustomQozData *Item, const QString &User, int HID) {
        DoHistoryChange(Item, User, HID);
    };
    dlg.CommentsList->SetFullAccess(!W.CommandLine().RootUser.isEmpty());
    dlg.InitWithData(item);
    W.DoLog(QStringLiteral("History window: ") + item->NonEmptyDescription(), 0);
    const int result = RunModal(dlg);
    W.DoLog(QStringLiteral("History window closed: %1").arg(result), 0);
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    auto *phrase = dynamic_cast<TQozPhrase *>(item);
    if (!frame || !phrase || frame->curData != item || !phrase->HistoryLoaded())
        return;
    if (result == mrOk) {
        // The question may be switched off: then the shown version is taken.
        if (ShowOptionalMsgDlg(37) == mrNo) {
            frame->DoHistoryCancel();
        } else {
            W.DoLog(QStringLiteral("Version restored: ") + phrase->NonEmptyDescription(), 0);
            frame->DoHistoryOK();
        }
    } else {
        frame->DoHistoryCancel();
    }
    frame->DoHistoryHide();
}

void TItemCommands::AttachAccessTest(QMenu *Tree)
{
    if (!Tree)
        return;
    QMenu *test = Tree->addMenu(QStringLiteral("Access test"));
    test->setObjectName(QStringLiteral("AccessTestMenu"));
    for (const char *name : {"CanReadItem", "CanWriteItem"}) {
        QAction *a = W.NamedAction(QLatin1String(name));
        if (a->text().isEmpty())
            a->setText(QLatin1String(name) == QLatin1String("CanReadItem")
                           ? QStringLiteral("Can read")
                           : QStringLiteral("Can write"));
        connect(a, &QAction::triggered, this, [this, a] { CanWriteItemClick(a->objectName()); });
        test->addAction(a);
    }
    QAction *decrypt = W.NamedAction(QStringLiteral("Decrypt1"));
    if (decrypt->text().isEmpty())
        decrypt->setText(QStringLiteral("Decrypt"));
    connect(decrypt, &QAction::triggered, this, &TItemCommands::DecryptActExecute);
    Tree->addAction(decrypt);
    // The command line is read after the menus are made: the entries follow it when the menu opens.
    connect(Tree, &QMenu::aboutToShow, this, [this, test, decrypt] {
        test->menuAction()->setVisible(W.CommandLine().doHidden);
        decrypt->setVisible(W.CommandLine().doHidden);
    });
    test->menuAction()->setVisible(false);
    decrypt->setVisible(false);
}

void TItemCommands::DecryptActExecute()
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    auto *file =
        dynamic_cast<TQozFile *>(item ? (item->IsFileNode() ? item : item->ParentFile()) : nullptr);
    if (!W.CommandLine().doHidden || !file || !file->IsSQLite())
        return;
    if (file->DecryptDB())
        W.DoLog(QStringLiteral("Database decrypted: ") + file->NonEmptyDescription(), 0);
    else
        W.ShowErrorMessage(QStringLiteral("The database could not be decrypted: ") +
                         file->NonEmptyDescription());
}

void TItemCommands::CanWriteItemClick(const QString &Sender)
{
    if (!W.CommandLine().doHidden || !W.PhraseViews())
        return;
    auto *folder =
        dynamic_cast<TCustomQozFolder *>(W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree));
    if (!folder || !folder->IsFolder() || !folder->Permissions())
        return;
    TPermTest dlg(&W);
    (void)RunModal(dlg);
    const QString user = dlg.Edit1->text(), groups = dlg.Edit2->text(), domain = dlg.Edit3->text();
    const TRightsUpdateResult r =
        Sender == QLatin1String("CanReadItem")
            ? folder->Permissions()->CanRead(user, domain, groups, false)
            : folder->Permissions()->CanWrite(user, domain, groups, false);
    ShowMessageBox(&W, r == ruOK ? QStringLiteral("Yes") : QStringLiteral("No"), Sender,
                   MB_OK | MB_ICONINFORMATION);
}

bool TItemCommands::HasNoReadPermsissions(TCustomQozData *ForData)
{
    auto *file = ForData ? dynamic_cast<TQozFile *>(ForData->IsFileNode() ? ForData : ForData->ParentFile())
                         : nullptr;
    TDBQuery *q = file && file->IsSQL() ? file->Query() : nullptr;
    if (!q || !W.PhraseFiles())
        return false;
    // The root user reads everything.
    if (!W.CommandLine().RootUser.isEmpty() &&
        W.PhraseFiles()->MainFile().GetUserName().compare(W.CommandLine().RootUser, Qt::CaseInsensitive) == 0)
        return false;
    // The item, or for a file its top folders, and every folder below.
    const QString start = ForData->IsFileNode() ? QStringLiteral("T.pid = :id") : QStringLiteral("T.id = :id");
    const QString key = ForData->IsFileNode() ? file->GetIDStrNoReg() : ForData->GetIDStrNoReg();
    // The recursion bound of the dialects that need one: the folder count and one.
    const int bound = file->SQLTotalFolderCount() + 1;
    try {
        q->ClearParams();
        q->SetParam(QStringLiteral("id"), key);
        const bool opened = q->Open(
            QStringLiteral("WITH {IF MySQL}RECURSIVE{fi}{IF FB}RECURSIVE{fi} cte AS (SELECT T.id, T.pid, T.owner "
                           "FROM data T WHERE (datatype < 4) AND (%1) UNION ALL SELECT T.id, T.pid, T.owner FROM "
                           "data T INNER JOIN cte C ON T.pid = C.id WHERE (datatype < 4)) SELECT DISTINCT id FROM "
                           "cte WHERE (%2) {IF MSSQL}OPTION (MAXRECURSION %3){fi}")
                .arg(start, file->SQLNoReadPermissionString(QStringLiteral("owner"), QStringLiteral("cte")))
                .arg(bound));
        const bool hidden = opened && !q->Eof();
        q->Close();
        return hidden;
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Read permsissions check failed: ") + QString::fromUtf8(e.what()), 8);
        return false;
    }
}

} // namespace bvx

