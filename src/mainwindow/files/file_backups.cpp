// "Back up", "Restore", "Restore Backup" and "Optimize" of the file commands:
// database copies under a path the user gives, the backup list of a phrase
// file with restore and delete, and the compaction of a local database.
#include "phrasedata/data_utils.h"
#include "foundation/text_shortening.h"
#include "foundation/value_codec.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/dialogs/optimize_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace bvx
{

namespace
{

// Shows the wait cursor for the length of a block. Override cursors stack in Qt, so each set needs
// its restore, which the destructor gives on an early return too. The blocks below end before an
// error box opens, so that the box has the normal cursor.
struct TWaitCursor {
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Puts Arg into a program text that may hold "%s" or "%d"; both take the same string, so numbers
// are passed already converted. With the fallback "%d backups" and "3" the result is "3 backups".
QString Fmt(int Id, const QString &Fallback, const QString &Arg)
{
    QString t = ItemText(Id, Fallback);
    t.replace(QLatin1String("%s"), Arg);
    t.replace(QLatin1String("%d"), Arg);
    return t;
}

// The file a file command works on: the current item's file.
TQozFile *FileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    // A file stands for itself, so it is tested before ParentFile is asked. The result is null for
    // no item and for a file that is no TQozFile; callers must check it.
    if (auto *f = dynamic_cast<TQozFile *>(Item))
        return f;
    return dynamic_cast<TQozFile *>(Item->ParentFile());
}

// The backups of a file, newest first: restore the focused one, delete
// selected ones.
class TFileBackupDlg : public QDialog
{
public:
    // Fills the list once from Backups, in the order given, and selects the first row. Paths are
    // kept in the rows; nothing is restored here, the caller reads GetSelectedFile after the
    // dialog has ended with 14.
    TFileBackupDlg(TQozFile *File, const QStringList &Backups, QWidget *Parent) : QDialog(Parent)
    {
        setObjectName(QStringLiteral("FileBackupDlg"));
        setWindowTitle(Fmt(2916, QStringLiteral("Backups of %s"), File->NonEmptyDescription()));
        auto *layout = new QVBoxLayout(this);
        FileLbl = new QLabel(this);
        FileLbl->setObjectName(QStringLiteral("FileLbl"));
        layout->addWidget(FileLbl);
        List = new QTreeWidget(this);
        List->setObjectName(QStringLiteral("BackupList"));
        List->setRootIsDecorated(false);
        List->setSelectionMode(QAbstractItemView::ExtendedSelection);
        List->setHeaderLabels({ItemText(3312, QStringLiteral("Timestamp")),
                               ItemText(3313, QStringLiteral("Editor")),
                               ItemText(3314, QStringLiteral("Items")), QStringLiteral("Size")});
        List->header()->setStretchLastSection(false);
        List->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        // A database's backups carry no archive comment: no editor, no count.
        const bool fileProperties = !File->IsSQL();
        // The columns are hidden rather than left out, so the four texts of a row keep their
        // places for both kinds of file.
        List->setColumnHidden(1, !fileProperties);
        List->setColumnHidden(2, !fileProperties);
        for (const QString &path : Backups) {
            const QFileInfo fi(path);
            const QDateTime born = fi.lastModified();
            // The archive comment's line 9 names the user who saved it and
            // line 10 counts its items; an unreadable archive leaves both empty.
            QString editor, items;
            if (fileProperties) {
                const QStringList comment = ReadArchiveComment(path);
                // Fewer than 11 lines count as no usable comment, though only indexes 8 and 9 are
                // read. A count that is no number or is negative leaves the items column empty,
                // while the editor is still shown.
                if (comment.size() >= 11) {
                    editor = comment.at(8);
                    bool ok = false;
                    const int count = comment.at(9).trimmed().toInt(&ok);
                    if (ok && count >= 0)
                        items = QString::number(count);
                }
            }
            auto *row = new QTreeWidgetItem(List, {QLocale().toString(born, QLocale::ShortFormat), editor, items,
                                                   QLocale().formattedDataSize(fi.size())});
            // The full path travels with the row: restoring and deleting both read it from here,
            // as the visible text is only a time.
            row->setData(0, Qt::UserRole, path);
            row->setToolTip(0, path);
        }
        layout->addWidget(List);
        auto *buttons = new QDialogButtonBox(this);
        DelBtn = buttons->addButton(ItemText(3307, QStringLiteral("Delete")),
                                    QDialogButtonBox::ActionRole);
        DelBtn->setObjectName(QStringLiteral("DelBtn"));
        OKBtn = buttons->addButton(ItemText(3333, QStringLiteral("Restore")),
                                   QDialogButtonBox::AcceptRole);
        OKBtn->setObjectName(QStringLiteral("OKBtn"));
        OKBtn->setDefault(true);
        QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("CancelBtn"));
        layout->addWidget(buttons);
        // 14 is the result RestoreFileBackup tests for. Cancel and closing the window end with
        // reject, which is 0, so they cannot be taken for a choice.
        connect(OKBtn, &QPushButton::clicked, this, [this] { done(14); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteSelected(); });
        connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateStates(); });
        connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { done(14); });
        // The first row is both current and selected, as GetSelectedFile needs; the Restore button
        // is thus ready at once for the first backup of the list.
        if (QTreeWidgetItem *first = List->topLevelItem(0)) {
            List->setCurrentItem(first);
            first->setSelected(true);
        }
        List->setFocus();
        // The list has the focus and gets the keys first, so the Delete key is caught by a filter
        // on it and not by a key handler of the dialog.
        List->installEventFilter(this);
        UpdateStates();
        resize(440, 320);
    }

    // The current row counts only while it is selected. With several rows selected the focused one
    // is the one restored; when Ctrl+click has just deselected it the result is empty, which also
    // disables Restore.
    QString GetSelectedFile() const
    {
        QTreeWidgetItem *row = List->currentItem();
        return row && row->isSelected() ? row->data(0, Qt::UserRole).toString() : QString();
    }

    // Asks before backups are deleted, true to go on. It is set by the caller before the dialog
    // runs; while it is empty DeleteSelected does nothing.
    std::function<bool(const QString &Text)> Ask;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override
    {
        if (Watched == List && E->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(E)->key() == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
        return QDialog::eventFilter(Watched, E);
    }

private:
    // Brings the count and both buttons in line with the list. Delete needs at least one selected
    // row, Restore needs the focused row among them.
    void UpdateStates()
    {
        FileLbl->setText(
            Fmt(2917, QStringLiteral("%d backups"), QString::number(List->topLevelItemCount())));
        DelBtn->setEnabled(!List->selectedItems().isEmpty());
        OKBtn->setEnabled(!GetSelectedFile().isEmpty());
    }

    // Deletes the files of the selected rows after the question, then moves the selection to a
    // neighbour, so that the list can be worked through with the keyboard.
    void DeleteSelected()
    {
        const QList<QTreeWidgetItem *> rows = List->selectedItems();
        if (rows.isEmpty() || !Ask ||
            !Ask(ItemText(3308, QStringLiteral("Delete the selected backups?"))))
            return;
        // The topmost selected index is taken while all rows are still there, since deleting
        // shifts the indexes. The start value is above each valid index, so the first row compared
        // replaces it.
        int first = List->topLevelItemCount();
        for (QTreeWidgetItem *row : rows)
            first = std::min(first, List->indexOfTopLevelItem(row));
        // A backup already gone loses its row all the same.
        for (QTreeWidgetItem *row : rows) {
            QFile::remove(row->data(0, Qt::UserRole).toString());
            // Deleting a QTreeWidgetItem also takes it out of its tree. The loop runs over the
            // list of pointers fetched before, so the shrinking tree does not upset it.
            delete row;
        }
        const int count = List->topLevelItemCount();
        if (count > 0) {
            // Of rows 0 to 4 with 1 and 3 deleted, first is 1 and the row that was 2 gets
            // selected. With only row 4 deleted, first is 4 but count is 4 as well, so the limit
            // of 3 selects the new last row.
            QTreeWidgetItem *next = List->topLevelItem(std::min(first, count - 1));
            List->setCurrentItem(next);
            next->setSelected(true);
        }
        // Called also for a list now empty, where no row gets selected: the count shows 0 and both
        // buttons go off.
        UpdateStates();
    }

    QLabel *FileLbl = nullptr;
    QTreeWidget *List = nullptr;
    QPushButton *DelBtn = nullptr, *OKBtn = nullptr;
};

} // namespace

// Connects the four commands to their handlers and gives the item moves their way to compact a
// file. The ribbon and the item moves are used only if they exist at this time, so they have to be
// made before this call for their part to be set.
void TFileCommands::CreateBackupActions()
{
    const auto on = [this](const char *Name, const char *Fallback, auto Handler) {
        ConnectNamedCommand(W, Name, QLatin1String(Fallback), Handler);
    };
    on("BackupAct", "Back up", [this] { BackupActExecute(); });
    on("RestoreAct", "Restore", [this] { RestoreActExecute(); });
    on("RestoreBackupAct", "Restore backup", [this] { RestoreBackupActExecute(); });
    on("OptimizeAct", "Optimize database", [this] { OptimizeActExecute(); });
    // A backup may have been written since the states were set: the menus
    // that hold these commands look again before they open.
    if (W.Ribbon())
        for (const char *more : {"FileBarMore", "SQLLangBarMore"})
            if (auto *button = W.Ribbon()->findChild<QToolButton *>(QLatin1String(more));
                button && button->menu())
                connect(button->menu(), &QMenu::aboutToShow, this,
                        [this] { W.ActionStates().UpdateMenuStatesFocused(); });
    // The item moves get no result back, so a failure is only logged. OptimizeFile returns false
    // with no error text for a file that is no local database; that is no failure worth a log
    // line. The gain is not used here.
    if (W.ItemMoves())
        W.ItemMoves()->OptimizeFile = [this](TCustomQozFile *File) {
            qint64 gain = 0;
            QString error;
            if (!OptimizeFile(File, gain, error) && !error.isEmpty())
                W.DoLog(QStringLiteral("Optimize failed: ") + error, 1);
        };
}

namespace
{

// Gets a backup path from the hook if one is set, else from an input box. Both commands that call
// it take an empty path as cancelled.
QString AskPath(const std::function<QString(const QString &, const QString &)> &Hook,
                const QString &Caption, const QString &Default)
{
    if (Hook)
        return Hook(Caption, Default);
    return InputExBox(Caption, ItemText(2953, QStringLiteral("Backup file:")), Default);
}

} // namespace

// Copies the current database to a path the user gives. The command works only with the file
// itself as the current item: an item inside it has the same file by FileOf, but fails the last
// comparison. Without views FileOf gives null, so that comparison is not reached.
void TFileCommands::BackupActExecute()
{
    TQozFile *file = FileOf(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file || file->QozFileType() != ftSQL || file != W.PhraseViews()->GetCurrentData())
        return;
    // The proposed name keeps the full file name and adds to it: "phrases.db" gives
    // "phrases.db.bak".
    const QString path =
        AskPath(AskBackupPath, QStringLiteral("Back up"), file->GetCurrentFile(false) + ".bak");
    if (path.isEmpty())
        return;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = file->BackupSQL(path, true);
    }
    W.DoLog(QStringLiteral("Backup to %1: %2")
                .arg(path, ok ? QStringLiteral("written") : file->LastBackupError()),
            ok ? 3 : 1);
    if (!ok)
        W.ShowErrorMessage(ItemText(2805, QStringLiteral("The backup could not be written.")) +
                           u'\n' + file->LastBackupError());
}

// Replaces the current database by a backup at a path the user gives, with the same demand as
// BackupActExecute that the file itself is the current item. The backup list of the file plays no
// part here; RestoreBackupActExecute uses that one.
void TFileCommands::RestoreActExecute()
{
    TQozFile *file = FileOf(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file || file->QozFileType() != ftSQL || file != W.PhraseViews()->GetCurrentData())
        return;
    const QString path = AskPath(AskBackupPath, ItemText(2915, QStringLiteral("Restore")),
                                 file->GetCurrentFile(false) + ".bak");
    if (path.isEmpty())
        return;
    // Only a file with children leads to the question; an empty one has no shown items that the
    // backup would replace. A no ends the command before anything is touched.
    if (file->FirstChild() && W.ItemMoves() && W.ItemMoves()->AskYesNo &&
        !W.ItemMoves()->AskYesNo(
            837, ItemText(2804, QStringLiteral("The database will be replaced by the backup. "
                                               "Continue?"))))
        return;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = file->RestoreSQL(path, true);
    }
    if (!ok)
        W.ShowErrorMessage(ItemText(2806, QStringLiteral("The backup could not be restored.")) +
                           u'\n' + file->LastBackupError());
}

// Lets the user choose from the backup list. Other than with Restore, an item inside a file stands
// for its file, and with no current item the main phrase file is taken.
void TFileCommands::RestoreBackupActExecute()
{
    if (!W.PhraseFiles())
        return;
    TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    TQozFile *file = current ? FileOf(current) : W.PhraseFiles()->MainFile().MainPhraseFile();
    if (file)
        RestoreFileBackup(file, false);
}

// Chooses a backup, restores it in one of three ways and shows the file again. Latest takes the
// first of the list without asking. False covers a refusal, a cancelled choice and a failure
// alike; the messages for the user are shown here, so callers need not add an error of their own.
bool TFileCommands::RestoreFileBackup(TCustomQozFile *AFile, bool Latest)
{
    auto *file = dynamic_cast<TQozFile *>(AFile);
    if (!file)
        return false;
    if (file->IsNetwork()) {
        W.ShowInfoMessage(
            ItemText(3474, QStringLiteral("Backups of network files are kept by their server.")));
        return false;
    }
    const QStringList backups = file->ListBackups();
    if (backups.isEmpty()) {
        W.ShowInfoMessage(ItemText(2992, QStringLiteral("There is no backup of this file.")));
        return false;
    }
    QString chosen;
    if (Latest) {
        chosen = backups.first();
    } else if (ChooseBackup) {
        chosen = ChooseBackup(file, backups);
    } else {
        TFileBackupDlg dlg(file, backups, &W);
        dlg.Ask = [this](const QString &Text) {
            // Without the item moves or their question hook the answer is no, so no backup is
            // deleted unasked.
            return W.ItemMoves() && W.ItemMoves()->AskYesNo && W.ItemMoves()->AskYesNo(840, Text);
        };
        if (RunModal(dlg) == 14)
            chosen = dlg.GetSelectedFile();
    }
    // Reached with an empty path after a cancel, and after a double click that left the row
    // deselected. Nothing has been started yet, so there is nothing to undo.
    if (chosen.isEmpty())
        return false;
    W.DoLog(QStringLiteral("Restore backup: ") + chosen, 3);
    // From here on each way out has to call StopWaitProgress, the refused comparison below
    // included, or the progress display would stay.
    W.StatusBar().StartWaitProgress(Fmt(953, QStringLiteral("Loading %s"),
                                        ShortenText(file->GetCurrentFile(false), 60, 8, 6, u"/\\")),
                                    false, 0);
    bool ok = false;
    int changedItems = -1; // items the restore changed; -1: the whole file was copied back
    {
        TWaitCursor wait;
        // A database is restored by RestoreSQL. Other files go through a comparison if one can be
        // had; a null list, from the condition or from GetFileChanges itself, leads to the last
        // branch, which copies the backup back whole.
        if (file->QozFileType() == ftSQL) {
            ok = file->RestoreSQL(chosen, true);
        } else if (TFileCompareList *changes = file->GetBlockWrite() || file->Count() == 0
                                                   ? nullptr // damaged or empty: copied back whole
                                                   : file->GetFileChanges(chosen)) {
            // A backup of this file: its differences are compared first and
            // only they are applied.
            changedItems = int(changes->size());
            // The number is taken before the comparison is closed or applied, as the list belongs
            // to it and is not read afterwards.
            const auto &hook = FileServices().CompareDialogHook;
            // The user is asked only when there are differences and a compare dialog is hooked in;
            // otherwise the restore goes on. A no closes the comparison and returns without an
            // error box, since nothing went wrong.
            const bool apply = changes->empty() || !hook ||
                               hook(*changes, file->FileCompareCopy(), file->LastFileDate(),
                                    QDateTime::currentDateTimeUtc());
            if (!apply) {
                file->CloseFileCompare();
                W.StatusBar().StopWaitProgress();
                return false;
            }
            if (changes->empty())
                file->CloseFileCompare();
            else
                file->ApplyFileChanges();
            // A file without changes to save counts as restored and is not written. If it is
            // modified, by the applied differences or from before, success depends on SaveFile.
            ok = !file->Modified() || file->SaveFile();
        } else {
            ok = file->RestoreBackupFile(chosen);
        }
    }
    W.StatusBar().StopWaitProgress();
    if (!ok) {
        W.DoLog(QStringLiteral("Restore failed: ") + file->LastBackupError(), 1);
        W.ShowErrorMessage(ItemText(2806, QStringLiteral("The backup could not be restored.")) +
                           u'\n' + file->LastBackupError());
        return false;
    }
    W.DoLog(QStringLiteral("Backup restored: ") + file->Description(), 3);
    // Zero counts too: a backup equal to the file is reported as 0 items changed. Databases and
    // files copied back whole still have -1 and get no notice.
    if (changedItems >= 0) {
        // Told without a box: the restored file is in view at once.
        const QString told = Fmt(6001, QStringLiteral("The backup was restored: %s items changed."),
                                 QString::number(changedItems));
        W.DoLog(told, 3);
        W.StatusBar().ShowStatusNotice(1, XMLEscape(told), false, QString(), QString());
    }
    // The file's rows were read anew: the file itself is shown.
    if (W.PhraseViews()) {
        W.PhraseViews()->DirModel().Flush();
        W.PhraseViews()->ListModel().Flush();
        W.PhraseViews()->SelectDataNode(file, true, true, false);
    }
    // A file still blocked for writing counts as not restored, although the steps above succeeded;
    // WMFileError then leaves out its success message.
    return !file->GetBlockWrite();
}

// Tells the user about a file that failed to load. WParam is the kind of file, LParam the file
// itself or 0 for the last failed one. Only a local file gets the offer to restore a backup;
// network, URL and database files end with an error message.
void TFileCommands::WMFileError(uintptr_t WParam, intptr_t LParam)
{
    if (!W.PhraseFiles())
        return;
    // A file given here may have gone while the message waited.
    if (LParam) {
        const auto &files = W.PhraseFiles()->MainFile().Files();
        auto *given = reinterpret_cast<TCustomQozFile *>(LParam);
        // Only the address is compared until it is found in the list. The cast reads the object,
        // so it must not come before the search.
        if (std::find(files.begin(), files.end(), given) != files.end())
            if (auto *file = dynamic_cast<TQozFile *>(given))
                TQozFile::SetLastFailedFile(file);
    }
    TQozFile *file = TQozFile::LastFailedFile();
    if (file)
        W.DoLog(QStringLiteral("Phrase file not loaded: %1 %2")
                    .arg(file->Description(), file->LastXMLError()),
                1);
    if (!file)
        return;
    const int box = MB_SYSTEMMODAL;
    if (WParam == ftNetwork || WParam == ftURL) {
        // The block is set here for network files only; a URL file gets the same message with its
        // block reason left as it is.
        if (WParam == ftNetwork)
            file->SetBlockReason(brXMLError);
        ShowMessageBox(&W,
                       file->LastXMLError() + QStringLiteral("\n\n") +
                           ItemText(910, QStringLiteral("The file stays blocked for changes.")),
                       ItemText(825, QStringLiteral("Error")), box | MB_ICONERROR);
        return;
    }
    if (WParam != ftLocal) {
        ShowMessageBox(&W,
                       file->LastXMLError() + QStringLiteral("\n\n") +
                           ItemText(2214, QStringLiteral("The database file could not be loaded.")),
                       ItemText(825, QStringLiteral("Error")), box | MB_ICONERROR);
        return;
    }
    if (file->ListBackups().isEmpty()) {
        W.DoLog(QStringLiteral("No backup of the damaged file: ") + file->Description(), 1);
        ShowMessageBox(&W,
                       ItemText(911, QStringLiteral("The phrase file is damaged and there is no "
                                                    "backup of it.")),
                       ItemText(837, QStringLiteral("Information")), box | MB_ICONINFORMATION);
        return;
    }
    const int answer = ShowMessageBox(
        &W, ItemText(912, QStringLiteral("The phrase file is damaged. Restore its newest backup?")),
        ItemText(823, QStringLiteral("Question")), box | MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        W.DoLog(QStringLiteral("Damaged file read again: ") + file->Description(), 3);
        // A no does not leave the file as it is: it is read once more from its place.
        file->Refresh(false);
        return;
    }
    // No message follows a false result, as RestoreFileBackup has already told the user of a
    // failure.
    if (RestoreFileBackup(file, true))
        ShowMessageBox(&W,
                       ItemText(2217, QStringLiteral("The phrase file was restored from its "
                                                     "newest backup.")),
                       ItemText(837, QStringLiteral("Information")), box | MB_ICONINFORMATION);
}

// Compacts a local database file and gives the bytes won in Gain. A file of another kind, or one
// not on disk, returns false with AError untouched, so callers must cope with a failure without
// text.
bool TFileCommands::OptimizeFile(TCustomQozFile *AFile, qint64 &Gain, QString &AError)
{
    Gain = 0;
    auto *file = dynamic_cast<TQozFile *>(AFile);
    if (!file || file->QozFileType() != ftSQL || !file->IsLocalSQLite())
        return false;
    const QString path = file->GetCurrentFile(false);
    if (!QFileInfo(path).isFile())
        return false;
    const qint64 before = QFileInfo(path).size();
    // Rows the tree does not hold (items whose folder is gone) are removed
    // first; a tree holding all of the database's items needs no search.
    const bool orphans = file->PhraseCount() < file->SQLTotalPhraseCount() ||
                         file->FolderCount() < file->SQLTotalFolderCount();
    W.StatusBar().StartWaitProgress(ItemText(873, QStringLiteral("Optimizing the database...")),
                                    false, 0);
    bool ok = false;
    {
        TWaitCursor wait;
        ok = file->OptimizeSQL(AError, orphans);
    }
    W.StatusBar().StopWaitProgress();
    // The size is read through a new QFileInfo, since such an object may keep the values it has
    // read. 5,000,000 bytes before and 3,200,000 after give a gain of 1,800,000; after a failure
    // Gain stays 0.
    if (ok)
        Gain = before - QFileInfo(path).size();
    return ok;
}

// The optimize dialog's way to OptimizeFile. It takes the file from LastSelected, which
// OptimizeActExecute sets before the dialog opens, and returns the new size of the file in ASize;
// the gain goes only to the log.
bool TFileCommands::OptimizeCurrentFile(qint64 &ASize, QString &AError)
{
    ASize = 0;
    TQozFile *file = FileOf(W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr);
    qint64 gain = 0;
    if (!file || !OptimizeFile(file, gain, AError)) {
        // A refusal without text gets a general one, so that a false result comes with something
        // to show.
        if (AError.isEmpty())
            AError = QStringLiteral("Only local databases can be optimized");
        return false;
    }
    ASize = QFileInfo(file->GetCurrentFile(false)).size();
    W.DoLog(QStringLiteral("Optimized %1: %2 bytes gained").arg(file->Description()).arg(gain), 3);
    return true;
}

// Opens the optimize dialog for the database of the current item, which may be an item inside the
// file. The dialog does its work through the functions put together here, so it needs no knowledge
// of the window.
void TFileCommands::OptimizeActExecute()
{
    TQozFile *file = FileOf(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file || file->QozFileType() != ftSQL || !W.ItemMoves())
        return;
    // The clean-ups work on the shown item's file: this one.
    W.PhraseViews()->LastSelected = W.PhraseViews()->GetCurrentData();
    // The functions hold this pointer and are used while RunModal is running below.
    TItemMoves *moves = W.ItemMoves();
    TOptimizeActions actions;
    actions.EmptyTrash = [moves](QString &) { return moves->EmptyCurrentTrash(true); };
    actions.DeleteOldHistory = [moves](bool History, bool Comments, QString &Error,
                                       const QDateTime &MaxDate) {
        return moves->DeleteOldHistoryForCurrentFile(History, Comments, Error, MaxDate);
    };
    actions.DeleteSyncLogs = [moves](QString &Error, const QDateTime &MaxDate) {
        return moves->DeleteSyncLogsForCurrentFile(Error, MaxDate);
    };
    actions.DeleteStats = [moves](QString &Error) {
        return moves->DeleteStatsForCurrentFile(Error);
    };
    // Only a local database file is compacted by the program.
    if (file->IsLocalSQLite())
        actions.Optimize = [this](qint64 &Size, QString &Error) { return OptimizeCurrentFile(Size, Error); };
    // The functions move into the dialog, so all of them have to be set before this line; actions
    // is not to be used after it.
    TOptimizeDlg dlg(std::move(actions), &W);
    dlg.ShowError = [this](const QString &Text) {
        ShowMessageBox(&W, Text, ItemText(825, QStringLiteral("Error")), MB_OK | MB_ICONERROR);
    };
    W.DoLog(QStringLiteral("Optimize dialog: ") + file->Description(), 3);
    RunModal(dlg);
}

} // namespace bvx
