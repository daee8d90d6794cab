// The main window's side of the shared-folder synchronisation: connecting a
// database file to a hub (a new one or one to join), running a
// synchronisation with its progress notice and result, leaving it, and the
// sync commands of the menus.

#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/main_window.h"

#include "database/db_connection.h"
#include "expansion/keybd.h"
#include "foundation/system_shell.h"
#include "foundation/system_versions.h"
#include "foundation/text_shortening.h"
#include "foundation/web_links.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/files/sync_act_dialog.h"
#include "mainwindow/files/sync_log_dialog.h"
#include "mainwindow/files/sync_users_dialog.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace bvx
{

namespace
{

// Connects phrase files to a hub file in a shared folder, runs their synchronisation and
// disconnects them again. The menu commands find the file of the current item and end in
// SyncPhraseFile, which first sets up a hub if the file has none and then does the run. Progress
// and outcome go through SetSyncState, which relies on SetLastNotifiedFile having named the file
// before. StopSyncOf undoes the set-up and returns a joined file to its former database. Questions
// go to the Ask hooks where these are set and to real dialogs otherwise.
const QString kHubExt = QStringLiteral(".qozdbhub");
const QString kClipboardSyncFolder = QStringLiteral("qoz_clipboard_sync");

// An ID of 0 marks a text without an entry in the language table; the English text is then used as
// it stands.
QString SyncText(int ID, const char *English)
{
    return ID > 0 ? AppTextOr(ID, English) : QString::fromUtf8(English);
}

// The main file is a file node too, but it is not taken as the file itself; the lookup then goes
// through its ParentFile. Callers must expect null, both for no item and for an item outside a
// TQozFile.
TQozFile *SyncFileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return dynamic_cast<TQozFile *>(Item);
    return dynamic_cast<TQozFile *>(Item->ParentFile());
}

// Gives the folder picker its starting point. A folder that is reported but missing on disk is
// passed over, and the home folder is the last resort.
QString FirstCloudFolder()
{
    for (const QString &f :
         {GetDropboxFolder(), GetGoogleDriveFolder(), GetICloudFolder(), GetOneDriveFolder()})
        if (!f.isEmpty() && QFileInfo(f).isDir())
            return f;
    return QDir::homePath();
}

// A free database path of the given base name in the user's data folder.
QString UniqueDBFileName(const QString &Base)
{
    const QDir folder(FileServices().DataFolder.isEmpty() ? QDir::homePath()
                                                          : FileServices().DataFolder);
    QDir().mkpath(folder.path());
    QString path = folder.filePath(Base + QStringLiteral(".qozdb"));
    // The first name has no number and the next starts at 2: syncphrases.qozdb,
    // syncphrases2.qozdb, syncphrases3.qozdb. The file is not created here, so the name is free
    // only until something else takes it.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(Base + QString::number(n) + QStringLiteral(".qozdb"));
    return path;
}

// Drops what stands before the bar, then the folder and the last extension: "12|/data/work.qozdb"
// gives "work". A file without a database path gives "phrases", so a hub name built from it is
// never empty.
QString DatabaseBaseName(TQozFile *File)
{
    QString path = File->SQLLocation();
    const qsizetype bar = path.indexOf(u'|');
    if (bar >= 0)
        path = path.mid(bar + 1);
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("phrases") : base;
}

} // namespace

// Both arguments are kept as references and must outlive this object. The hooks are still empty at
// this point and are set by the owner; several are called without a check, so they have to be in
// place before the commands run.
TCloudSyncCommands::TCloudSyncCommands(TSettings &Settings, const TCommandLine &Cmd)
    : fSettings(Settings), fCmd(Cmd)
{
}

TCloudSyncCommands::~TCloudSyncCommands() = default;

void TCloudSyncCommands::DoLog(const QString &Text, int MsgType) const
{
    if (Log)
        Log(Text, MsgType);
}

TCustomQozData *TCloudSyncCommands::CurrentData() const
{
    TPhraseViews *views = PhraseViews();
    return views ? views->GetCurrentData() : nullptr;
}

// A Yes/No question through the answer hook, else a message box with Icon
// (an MB_ICON... flag).
bool TCloudSyncCommands::AskSyncYes(const QString &Caption, const QString &Text, int Icon)
{
    // The hook answers with the index of the button, so 0 is Yes; No and a cancelled question (-1)
    // both count as a refusal.
    if (AskSyncChoice)
        return AskSyncChoice(Caption, Text, {SyncText(0, "Yes"), SyncText(0, "No")}) == 0;
    return ShowMessageBox(DialogParent(), Text, Caption, MB_YESNO | Icon) == IDYES;
}

// To be called once: each call adds another connection, and a second one would make a single click
// run the command twice. NamedAction must know all the names used here, as its result is used
// unchecked.
void TCloudSyncCommands::CreateSyncActions()
{
    // The caption and key only where the action has none yet.
    const auto connectNamed = [this](const char *Name, const QString &Caption,
                                     void (TCloudSyncCommands::*Run)(),
                                     const QKeySequence &Key = {}) {
        QAction *a = NamedAction(QLatin1String(Name));
        if (a->text().isEmpty())
            a->setText(Caption);
        if (a->shortcut().isEmpty() && !Key.isEmpty())
            a->setShortcut(Key);
        connect(a, &QAction::triggered, this, [this, Run] { (this->*Run)(); });
    };
    connectNamed("SyncCloudDBAct", SyncText(3930, "Synchronize"),
                 &TCloudSyncCommands::SyncCloudDBActExecute, QKeySequence(Qt::CTRL | Qt::Key_F5));
    connectNamed("SyncAllAct", SyncText(4401, "Synchronize all"),
                 &TCloudSyncCommands::SyncAllActExecute);
    connectNamed("StopSyncCloudAct", SyncText(3932, "Stop syncing"),
                 &TCloudSyncCommands::StopSyncCloudActExecute);
    connectNamed("SyncUsersAct", SyncText(3934, "Sync Users"),
                 &TCloudSyncCommands::SyncUsersActExecute);
    connectNamed("SyncOptsAct", SyncText(3981, "Sync options"),
                 &TCloudSyncCommands::SyncOptsActExecute);
    connectNamed("SyncLogAct", SyncText(387, "Sync log"), &TCloudSyncCommands::SyncLogActExecute);
    connectNamed("OpenCloudFileAct", SyncText(0, "Open cloud phrase file"),
                 &TCloudSyncCommands::OpenCloudFileActExecute);
    connectNamed("ForceSyncFolderAct", SyncText(0, "Force send to other clients"),
                 &TCloudSyncCommands::ForceSyncFolderActExecute);
    connectNamed("ScanCloudsAct", SyncText(0, "Find shared files"),
                 &TCloudSyncCommands::ScanCloudsActExecute);
}

// Works by writing a new change date into the rows and then starting the normal sync command, so
// the update has to be executed before that call.
void TCloudSyncCommands::ForceSyncFolderActExecute()
{
    TCustomQozData *item = CurrentData();
    TQozFile *file = SyncFileOf(item);
    if (!item || !file || !file->Query2())
        return;
    TDBQuery *q = file->Query2();
    // Every item of the database, the folder with its subtree, or the item.
    QString where;
    // The file's own id is bound here, so the condition takes in all the other rows of the table.
    if (item->IsFileNode()) {
        where = QStringLiteral("id <> :id");
    } else if (TCustomQozFolder *folder = item->AsFolder()) {
        // An empty subtree condition leaves just the folder's own row; otherwise the two are
        // joined with OR, so the folder goes out together with what it holds.
        const QString tree = folder->TreeSQLWHEREIDsEx(q, true, false, true, QStringLiteral("pid"));
        where = tree.isEmpty() ? QStringLiteral("(id = :id)")
                               : QStringLiteral("(id = :id) OR (%1)").arg(tree);
    } else {
        where = QStringLiteral("(id = :id)");
    }
    sqlrows::Prepared(q, QStringLiteral("UPDATE data SET moddate = :mdate WHERE ") + where);
    q->SetParam(QStringLiteral("id"), item->IDStr());
    q->SetParam(QStringLiteral("mdate"), sqlrows::NowUTC());
    q->ExecSQL();
    DoLog(QStringLiteral("Force sync: ") + item->Description(), 3);
    SyncCloudDBActExecute();
}

bool TCloudSyncCommands::DoSyncUsersDlg(TCustomQozData *File)
{
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file || file->SyncPath().isEmpty() || NoSettings())
        return false;
    // One window at a time: a second request brings it forward.
    if (auto *open = qobject_cast<TSyncUsersDlg *>(fSyncUsersDlg.data())) {
        open->raise();
        open->activateWindow();
        return true;
    }
    // The dialog lives on the stack while fSyncUsersDlg points at it, which lets a second request
    // during the modal loop find the open window.
    TSyncUsersDlg dlg(DialogParent ? DialogParent() : nullptr);
    fSyncUsersDlg = &dlg;
    if (AskSyncChoice)
        dlg.Ask = [this](const QString &Caption, const QString &Text, bool) {
            return AskSyncChoice(Caption, Text, {SyncText(0, "Yes"), SyncText(0, "No")}) == 0;
        };
    // The main participant may choose whose shareable settings the others take.
    dlg.ConfigSharing = true;
    dlg.SetSyncFile(file);
    const int result = RunModal(dlg);
    // Cleared by hand because dlg exists until the method returns; the steps below would otherwise
    // still see the closed window as open.
    fSyncUsersDlg = nullptr;
    // This computer became the configuration master: its settings go out now.
    if (!file->ConfigUUID().isEmpty() && file->ConfigUUID() == file->GetFileGUID())
        PublishSharedSettings();
    // The user removed this computer: the file leaves the synchronisation
    // without a further question.
    if (result == TSyncUsersDlg::ResultStopSync) {
        StopSyncOf(file, true);
        return false;
    }
    return true;
}

TSyncUsersDlg *TCloudSyncCommands::SyncUsersWindow() const
{
    return qobject_cast<TSyncUsersDlg *>(fSyncUsersDlg.data());
}

// One log window is made on first use and then shown again for whichever file is asked for.
void TCloudSyncCommands::DoSyncLog(TCustomQozData *File, bool ShowLastSync)
{
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file)
        return;
    TSyncLogDlg *dlg = SyncLogWindow();
    if (!dlg) {
        dlg = new TSyncLogDlg(DialogParent ? DialogParent() : nullptr);
        fSyncLogDlg = dlg;
        // The file may have been deleted while the log window stayed open. F is therefore only
        // compared with the files present now, and it is dereferenced no earlier than after a
        // match.
        dlg->FileAlive = [this](const TQozFile *F) {
            TPhraseFilesWiring *phraseFiles = PhraseFiles ? PhraseFiles() : nullptr;
            if (!phraseFiles || IsClosing())
                return false;
            for (TCustomQozData *d = phraseFiles->MainFile().FirstChild(); d; d = d->NextData())
                if (d == F)
                    return !F->Loading();
            return false;
        };
    }
    // With ShowLastSync the list starts from the log position noted for the last run; 0 stands for
    // the whole log.
    dlg->ShowFor(file, ShowLastSync ? file->LastSyncLogStartID() : 0, ShowLastSync);
}

TSyncLogDlg *TCloudSyncCommands::SyncLogWindow() const
{
    return qobject_cast<TSyncLogDlg *>(fSyncLogDlg.data());
}

void TCloudSyncCommands::CloseSyncLog(const TQozFile *File)
{
    if (TSyncLogDlg *dlg = SyncLogWindow())
        dlg->Forget(File);
}

void TCloudSyncCommands::SyncUsersActExecute()
{
    if (TQozFile *file = SyncFileOf(CurrentData()))
        DoSyncUsersDlg(file);
}

void TCloudSyncCommands::SyncLogActExecute()
{
    if (TQozFile *file = SyncFileOf(CurrentData()))
        DoSyncLog(file, false);
}

// Keeps a plain pointer without owning the node, and SetSyncState calls through it, so it must be
// changed before the node is deleted. Naming the same file again leaves the notice alone, which is
// why SyncPhraseFile passes nullptr first.
void TCloudSyncCommands::SetLastNotifiedFile(TCustomQozData *File)
{
    if (File == fLastSyncFile)
        return;
    fLastSyncFile = File;
    SetStatusBarHintMode(0);
}

void TCloudSyncCommands::SetSyncState(int Value)
{
    // An unchanged state does nothing at all, not even a repaint.
    if (Value == fLastSyncResult)
        return;
    fLastSyncResult = Value;
    fLastSyncFailed = Value == 2;
    // The sync button shows the state; without one, whether the file is shared.
    static const int kImages[] = {-1, 86, 89, 90};
    QAction *sync = NamedAction(QStringLiteral("SyncCloudDBAct"));
    const bool stopShown = NamedAction(QStringLiteral("StopSyncCloudAct"))->isVisible();
    // States 1 to 3 have images of their own, so an error (2) shows 89. State 0 shows 86 while the
    // stop command is visible and 87 otherwise; the first entry of the table is never read.
    sync->setProperty("imageIndex",
                      Value >= 1 && Value <= 3 ? kImages[Value] : (stopShown ? 86 : 87));
    // The node redrawn is the one named last, so the file has to be set before its state.
    if (fLastSyncFile)
        fLastSyncFile->UpdateTreeNode();
    UpdateStatusBar();
}

QString TCloudSyncCommands::SyncSummaryText()
{
    auto *file = dynamic_cast<TQozFile *>(fLastSyncFile);
    if (!file || !file->Query())
        return {};
    int counts[5] = {0, 0, 0, 0, 0};
    bool any = false;
    try {
        TDBQuery *q = file->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("r"), file->LastSyncLogStartID());
        // Just the rows written after the start of the last run are counted, one result row for
        // each kind of action.
        q->Open(
            QStringLiteral("SELECT COUNT(*) c, act FROM synclog WHERE rowid > :r GROUP BY act"));
        for (; !q->Eof(); q->Next()) {
            const qint64 act = q->AsInteger(1, -1);
            if (act < 0 || act > 4)
                continue;
            counts[act] += int(q->AsInteger(0, 0));
            any = true;
        }
        q->Close();
    } catch (const std::exception &) {
        // A log that cannot be read gives an empty text instead of an error, as this is a mere
        // summary.
        return {};
    }
    if (!any)
        return SyncText(4246, "Synchronised: nothing changed.");
    // Kinds 2 and 4 are added up as deleted, and the moved count is kind 3. Counts of 3, 2, 1, 4,
    // 1 for kinds 0 to 4 read as 3 new, 2 changed, 4 moved, 2 deleted.
    return FillPlaceholders(
        SyncText(4245, "Synchronised: %d new, %d changed, %d moved, %d deleted."),
        {QString::number(counts[0]), QString::number(counts[1]), QString::number(counts[3]),
         QString::number(counts[2] + counts[4])});
}

// Runs in three stages: set-up if the file has no hub, the run itself with the window locked, then
// messages and hints. Leaving during the set-up questions leaves the file unconnected. HubPath and
// Join matter just for a file without a hub; an already connected one keeps its path. A null File
// clears the last notice and state and does nothing more.
void TCloudSyncCommands::SyncPhraseFile(TQozFile *File, const QString &HubPath, bool Silent,
                                        bool Keep, bool FullReSync, bool Join)
{
    SetLastNotifiedFile(nullptr);
    SetSyncState(0);
    if (!File)
        return;
    // What the editor holds goes into the database before anything is shared.
    const auto saveEdits = [this] {
        if (SaveEdits)
            SaveEdits();
    };
    saveEdits();
    const bool special = File->DataType() == dtExtendedFile;
    // Returns the position of the chosen button in the list, or -1 for Cancel or a closed box.
    // Callers compare with that position, so the order of the button texts matters.
    auto ask = [this](const QString &caption, const QString &text, const QStringList &buttons) {
        if (AskSyncChoice)
            return AskSyncChoice(caption, text, buttons);
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                        DialogParent());
        box.setObjectName(QStringLiteral("SyncChoiceBox"));
        std::vector<QPushButton *> pushed;
        for (const QString &b : buttons)
            pushed.push_back(box.addButton(b, QMessageBox::AcceptRole));
        box.addButton(QMessageBox::Cancel);
        box.exec();
        for (size_t i = 0; i < pushed.size(); ++i)
            if (box.clickedButton() == pushed[i])
                return int(i);
        return -1;
    };
    auto pickFolder = [this](const QString &title, const QString &start) {
        if (AskSyncFolder)
            return AskSyncFolder(title, start);
        return QFileDialog::getExistingDirectory(DialogParent(), title, start);
    };
    auto warn = [&](const QString &text) {
        if (!Silent)
            ask(SyncText(823, "Warning"), text, {SyncText(0, "OK")});
    };
    auto yes = [this](const QString &caption, const QString &text, int Icon) {
        return AskSyncYes(caption, text, Icon);
    };

    // newHub means that no hub file exists at the path yet, joinFilled that one does and its
    // phrases come in. newlySetUp covers both and controls the focus and the pointer to the sync
    // button after the run.
    bool newlySetUp = false, newHub = false, joinFilled = false, addOwnPhrases = false;
    QString ownDatabase; // where a joining file's own phrases stay
    QString hubPath = HubPath;
    if (File->SyncPath().isEmpty()) {
        bool join = Join;
        // With a path handed in, as from ScanCloudsActExecute or ResetFileSync, the questions
        // about the kind of sharing and the folder are skipped.
        if (hubPath.isEmpty()) {
            // A new shared file, one to join, or one found in the cloud folder.
            // Change files carry the file's phrases readable for whoever can
            // read the folder unless the file has a password.
            const QString note =
                File->IsEncrypted()
                    ? QString()
                    : SyncText(5556, "This phrase file has no password: anyone who can read the "
                                     "shared folder can read its phrases.");
            QString question = SyncText(3951, "You want to");
            if (!note.isEmpty())
                question = note + QStringLiteral("\n\n") + question;
            const int choice =
                AskSyncChoice
                    ? ask(SyncText(3950, "What do you want to do?"), question,
                          {SyncText(3952, "Create a new shared phrase file"),
                           SyncText(3953, "Join a shared phrase file"),
                           SyncText(563, "Find a shared phrase file in iCloud Drive")})
                    : AskSyncAction(note, DialogParent());
            if (choice < 0)
                return;
            // ScanCloudsActExecute calls SyncPhraseFile again with a finished hub path, so this
            // call has nothing left to do.
            if (choice == 2) {
                ScanCloudsActExecute();
                return;
            }
            join = choice == 1;
            // A new shared file of a protected database shares its password too.
            if (!join && File->IsEncrypted() &&
                !yes(SyncText(840, "Question"),
                     SyncText(3980, "This phrase file is protected with a password. Everyone who "
                                    "joins the shared phrase file needs this password. Share it "
                                    "anyway?"),
                     MB_ICONQUESTION))
                return;
            // A new shared file wants a folder without one: the picker comes
            // back until the user picks such a folder or gives up.
            QString folder;
            for (;;) {
                folder = pickFolder(SyncText(2922, "Choose a folder"), FirstCloudFolder());
                // A trailing slash would defeat the comparison with the clipboard folder's name
                // below: "/cloud/x/" becomes "/cloud/x". The root "/" is left whole.
                while (folder.endsWith(u'/') && folder.size() > 1)
                    folder.chop(1);
                if (folder.isEmpty())
                    return;
                // Someone who joins may pick any folder, as an existing hub is just what is wanted
                // there.
                if (join || QDir(folder).entryList({u'*' + kHubExt}, QDir::Files).isEmpty())
                    break;
                if (ask(SyncText(823, "Warning"),
                        SyncText(3956, "This folder already holds a shared phrase file. Choose "
                                       "another folder."),
                        {SyncText(0, "OK")}) != 0)
                    return;
            }
            // The clipboard history shares a folder of its own, which no
            // other file may take.
            const bool clipFolder = folder.endsWith(kClipboardSyncFolder, Qt::CaseInsensitive);
            if (!special && clipFolder) {
                warn(SyncText(4407, "This folder belongs to the clipboard history."));
                return;
            }
            // Picking /cloud gives /cloud/qoz_clipboard_sync, while a folder already ending in
            // that name is not nested again. The hubs are listed after this step, so they come
            // from the final folder.
            if (special && File->ExType() == etClipboard && !clipFolder)
                folder = QDir(folder).filePath(kClipboardSyncFolder);
            const QStringList hubs =
                QDir(folder).entryList({u'*' + kHubExt}, QDir::Files, QDir::Name);
            if (!join) {
                // A folder holding other files may get a sub-folder of its own.
                if (!Keep && !QDir(folder).entryList(QDir::Files).isEmpty() &&
                    ask(SyncText(823, "Warning"),
                        SyncText(4402, "The folder holds other files. Put the shared phrase file "
                                       "into a sub-folder of its own?"),
                        {SyncText(0, "Yes")}) == 0) {
                    const QString name =
                        AskSyncName
                            ? AskSyncName(SyncText(4403, "Sub-folder"),
                                          SyncText(4404, "Name of the sub-folder:"),
                                          FillPlaceholders(QStringLiteral("%s Sync"), {AppTitle}))
                            : QInputDialog::getText(
                                  DialogParent(), SyncText(4403, "Sub-folder"),
                                  SyncText(4404, "Name of the sub-folder:"), QLineEdit::Normal,
                                  FillPlaceholders(QStringLiteral("%s Sync"), {AppTitle}));
                    // The name stays inside the chosen folder.
                    const QString sub = QFileInfo(name.trimmed()).fileName();
                    // Only the last part of the typed name is used: "a/b" gives "b". An empty
                    // rest, as from "a/", or a dot name leaves the chosen folder as it is.
                    if (!sub.isEmpty() && sub != QLatin1String("..") && sub != QLatin1String("."))
                        folder = QDir(folder).filePath(sub);
                }
                hubPath = QDir(folder).filePath(DatabaseBaseName(File) + kHubExt);
            } else if (hubs.size() == 1) {
                hubPath = QDir(folder).filePath(hubs.first());
            } else if (hubs.size() > 1) {
                // Several shared files: the user picks one, the first preselected.
                hubPath = ChooseHubFile
                              ? ChooseHubFile(folder, hubs.first())
                              : QFileDialog::getOpenFileName(
                                    DialogParent(), SyncText(3929, "Shared phrase file"),
                                    QDir(folder).filePath(hubs.first()),
                                    SyncText(3929, "Shared phrase file") + QStringLiteral(" (*") +
                                        kHubExt + u')');
                if (hubPath.isEmpty())
                    return;
            } else {
                hubPath = QDir(folder).filePath(DatabaseBaseName(File) + kHubExt);
            }
        }
        bool hubExists = QFileInfo(hubPath).isFile();
        // Joining a hub that is not there: a caller that asked for a join
        // gets a new hub; the user who chose to join is asked to wait until
        // the cloud service has brought the file, or to give up.
        while (join && !hubExists && !Join && !Keep) {
            // OK looks again for the file at the same path and asks once more while it is missing;
            // Cancel leaves before anything of the file has been changed.
            if (ask(SyncText(823, "Warning"),
                    SyncText(3948, "The folder holds no shared phrase file yet. Choose OK once "
                                   "your cloud service has brought it, or Cancel."),
                    {SyncText(0, "OK")}) != 0)
                return;
            hubExists = QFileInfo(hubPath).isFile();
        }
        newHub = !hubExists;
        // Must be read before SetLocation below, which puts a new database in place of the one
        // whose phrases are counted.
        const bool hadPhrases = File->PhraseCount() > 0;
        if (newHub || special) {
            // A special file keeps its own database when it joins.
            File->SetPathBeforeSync(QString());
        } else {
            // A joining file starts a database of its own: the one it had
            // stays where it was.
            const QString before = File->SQLLocation();
            const QString target = UniqueDBFileName(QStringLiteral("syncphrases"));
            // Both the answer 1 and an open connection are required. Otherwise the method leaves
            // before SetSyncPath, so the file does not count as shared.
            if (File->SetLocation(QStringLiteral("12|") + target, ftSQL, true, false) != 1 ||
                !File->SQLConnected()) {
                warn(SyncText(2960, "The phrase file could not be moved to a new database."));
                return;
            }
            // StopSyncOf reads this path to bring the former database back; the empty path set in
            // the other branch means there is none to return to.
            File->SetPathBeforeSync(before);
            // "12|/d/a.qozdb" gives "/d/a.qozdb". Without a bar indexOf returns -1, the start
            // becomes 0, and the whole string is kept.
            ownDatabase = before.mid(before.indexOf(u'|') + 1);
        }
        // SyncAllFiles uses this mark to pick files out when it is asked for the new ones alone.
        File->SetNewSyncConnect(true);
        // Compares with the path the file has so far, so this has to stay ahead of SetSyncPath;
        // afterwards the two would be equal and no join would be seen.
        joinFilled = QString::compare(hubPath, File->SyncPath(), Qt::CaseInsensitive) != 0 &&
                     QFileInfo(hubPath).isFile();
        // The shared file's phrases take the place of the file's own, which
        // may follow them once the run has brought the shared ones.
        addOwnPhrases =
            joinFilled && !Keep && !special && hadPhrases &&
            !ownDatabase.isEmpty() &&
            yes(SyncText(823, "Warning"),
                SyncText(3963, "This phrase file joins a shared phrase file that already holds "
                               "phrases. Add this file's own phrases to the shared phrase file "
                               "afterwards, in a folder of their own?"),
                MB_ICONWARNING);
        newlySetUp = true;
        File->SetSyncPath(hubPath);
        if (TPhraseFilesWiring *files = PhraseFiles())
            files->MainFile().SetModified(true);
    } else if (!QFileInfo(File->SyncPath()).isFile()) {
        // A connected file whose hub is gone gets the error state and keeps its connection, so a
        // later run can succeed once the hub file is back.
        SetLastNotifiedFile(File);
        SetSyncState(2);
        warn(SyncText(3977, "The shared phrase file cannot be found in its folder."));
        return;
    }

    SetLastNotifiedFile(File);
    SetSyncState(1);
    // Saved a second time because dialogs may have been open since the first save and the set-up
    // may have changed the database.
    saveEdits();
    QAction *syncAct = NamedAction(QStringLiteral("SyncCloudDBAct"));
    int errors = 0, errVer = 0;
    QString errText;
    bool outdated = false, ok = false;
    {
        // Keeps the command from being started again through its action while this run is working.
        syncAct->setEnabled(false);
        StartWaitProgress(
            FillPlaceholders(SyncText(2944, "Synchronising %s"),
                             {ShortenText(File->SyncPath(), 60, 8, 6, u"/")}),
            false, 0);
        EnableProgram(false);
        TPhraseFilesWiring *files = PhraseFiles();
        TMainFile *manager = files ? &files->MainFile() : nullptr;
        if (manager)
            manager->BeginUpdate();
        // Whatever the run does, the window comes back as it was.
        struct TRunEnd {
            // The destructor undoes the lock on each way out of the block, an exception included.
            // The lambda holds references to syncAct and manager, so both must be declared outside
            // the block.
            std::function<void()> Done;
            ~TRunEnd() { Done(); }
        } runEnd{[&] {
            EnableProgram(true);
            if (manager)
                manager->EndUpdate();
            StopWaitProgress();
            syncAct->setEnabled(true);
        }};
        ok = File->SyncWithCloudDB(joinFilled, FullReSync, errors, errText, errVer, outdated);
        SetSyncState(ok ? 3 : 2);
        if (ok)
            SaveSettings();
        // The import waits for a successful run, since the shared phrases take the file's place
        // first. It still happens inside the guarded block, with the window locked and the tree
        // updates held back.
        if (ok && addOwnPhrases && ImportIntoFolder) {
            // The file's own phrases come in as a folder that only this user may change.
            const QList<TCustomQozData *> made = ImportIntoFolder(ownDatabase, File);
            // Permissions are set just when the import made exactly one item and that item is a
            // folder; with any other result the imported items stay as they came.
            TCustomQozFolder *folder = made.size() == 1 ? made.first()->AsFolder() : nullptr;
            if (folder && manager) {
                const QString user = manager->GetUserName();
                folder->SetPermissions(user, manager->GetWorkDomain(), manager->GetUserGroups(),
                                       QString(), QString(), QString(), QString(), QString(), user,
                                       false);
                folder->SetAccessWritesEnabled(true);
                folder->SaveAllSQL(false);
            }
        }
    }
    // The keys go back to the trees after the choices asked for on the way.
    if (newlySetUp && PhraseViews() && WindowVisible()) {
        ActivateWindow(false);
        PhraseViews()->FocusActiveTree();
    }
    UpdateMenuStatesFocused(); // the ribbon's bars with the menu states
    // A newly shared file: its sync buttons are pointed out.
    if (newlySetUp)
        PointOutSyncBar(SyncText(3962, "Your phrase file is shared now. This button "
                                       "synchronises it with the shared folder."));
    if (!Silent && errors > 0) {
        // A positive errVer is the program version the shared file asks for, and the message
        // offers the download page. Below 1 the failure is an ordinary one, described by errText.
        if (errVer < 1) {
            const QString text =
                FillPlaceholders(SyncText(3990, "The synchronisation failed: %s"), {errText});
            if (AskSyncChoice)
                AskSyncChoice(SyncText(825, "Error"), text, {SyncText(0, "OK")});
            else
                ShowMessageBox(DialogParent(), text, SyncText(825, "Error"), MB_OK | MB_ICONERROR);
        } else {
            const QString text = FillPlaceholders(
                SyncText(4372, "This program (%s) is older than the shared phrase file needs "
                               "(%s). Download the new version now?"),
                {QCoreApplication::applicationVersion(), IntToVersion(errVer)});
            if (yes(SyncText(825, "Error"), text, MB_ICONERROR))
                OpenWebPage(GetDownloadURL(AppLanguage().CurLanguageID(), false));
        }
    }
    // Being outdated goes before the success hint. Hint 6 is left out after a new hub or a join,
    // where PointOutSyncBar already tells the user about the sharing.
    if (outdated)
        SetStatusBarHintMode(7);
    else if (!newHub && errors == 0 && !joinFilled)
        SetStatusBarHintMode(6);
}

// Prepares a hub path in the iCloud Drive folder and hands it to SyncPhraseFile. When no such
// folder is found the user may name one, and declining ends the command without a change.
void TCloudSyncCommands::ScanCloudsActExecute()
{
    TQozFile *file = SyncFileOf(CurrentData());
    if (!file)
        return;
    QString folder = GetICloudFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QString text = SyncText(3986, "No iCloud Drive folder was found on this computer. "
                                            "Choose the folder yourself?");
        if (!AskSyncYes(SyncText(837, "Information"), text, MB_ICONWARNING))
            return;
        const QString title = SyncText(2922, "Choose a folder");
        folder = AskSyncFolder
                     ? AskSyncFolder(title, QDir::homePath())
                     : QFileDialog::getExistingDirectory(
                           DialogParent(), SyncText(3987, "Choose your iCloud Drive folder"),
                           QDir::homePath());
        while (folder.endsWith(u'/') && folder.size() > 1)
            folder.chop(1);
        if (folder.isEmpty())
            return;
    }
    // The program's own container folder in iCloud Drive.
    const QString container = QStringLiteral("iCloud~com~brevantix");
    // The container is appended only if the path does not hold it yet, so a user who picked the
    // container itself does not get a second one inside it.
    if (!folder.contains(container, Qt::CaseInsensitive))
        folder = QDir(folder).filePath(container);
    if (file->ExType() == etClipboard)
        folder = QDir(folder).filePath(kClipboardSyncFolder);
    QDir().mkpath(folder);
    const QStringList hubs = QDir(folder).entryList({u'*' + kHubExt}, QDir::Files, QDir::Name);
    // The first hub by name is joined if there is one; otherwise the path points to
    // phrases.qozdbhub, which does not exist yet.
    const QString hub = hubs.isEmpty() ? QStringLiteral("phrases") + kHubExt : hubs.first();
    // Join is passed as true, so a missing hub is created without asking the user to wait for it.
    SyncPhraseFile(file, QDir(folder).filePath(hub), false, false, false, true);
}

void TCloudSyncCommands::SyncAllFiles(bool OnlyNew)
{
    TPhraseFilesWiring *phraseFiles = PhraseFiles();
    if (IsClosing() || !phraseFiles)
        return;
    // The files are gathered before the first run, so the chain of siblings is not being walked
    // while a run works on the tree.
    std::vector<TQozFile *> files;
    for (TCustomQozData *d = phraseFiles->MainFile().FirstChild(); d; d = d->NextData()) {
        auto *f = dynamic_cast<TQozFile *>(d);
        if (f && !f->SyncPath().isEmpty() && !f->Loading() && f->BlockReason() == 0 &&
            (!OnlyNew || f->NewSyncConnect()))
            files.push_back(f);
    }
    // Silent runs show no warnings or error boxes; a failure is then seen from the sync state.
    for (TQozFile *f : files)
        SyncPhraseFile(f, QString(), true, false, false, false);
}

void TCloudSyncCommands::StopFileSync(bool Silent)
{
    StopSyncOf(SyncFileOf(CurrentData()), Silent);
}

void TCloudSyncCommands::StopSyncOf(TQozFile *file, bool Silent)
{
    if (!file || file->SyncPath().isEmpty())
        return;
    if (!Silent) {
        const int a =
            AskSyncChoice
                ? AskSyncChoice(SyncText(840, "Question"), SyncText(3961, "Stop synchronising?"),
                                {SyncText(0, "Yes")})
                : (QMessageBox::question(DialogParent(), SyncText(840, "Question"),
                                         SyncText(3961, "Stop synchronising this phrase file?")) ==
                           QMessageBox::Yes
                       ? 0
                       : -1);
        if (a != 0)
            return;
    }
    // The state goes first because SetSyncState redraws the node of the last notified file, which
    // the next line forgets.
    SetSyncState(0);
    SetLastNotifiedFile(nullptr);
    // Read before StopCloudSync, so the way back does not depend on what that call leaves in the
    // file.
    const QString before = file->PathBeforeSync();
    file->StopCloudSync();
    // A file that joined a hub goes back to the database it had.
    if (!before.isEmpty()) {
        QString path = before;
        const qsizetype bar = path.indexOf(u'|');
        if (bar >= 0)
            path = path.mid(bar + 1);
        // If the former database no longer exists, the file stays with the one it used while
        // shared.
        if (QFileInfo(path).isFile())
            file->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
    }
    // Cleared so that stopping after a later set-up cannot lead back to this old path.
    file->SetPathBeforeSync(QString());
    SaveSettings();
    UpdateMenuStatesFocused();
}

// Stops the file directly and not through StopSyncOf, so there is no question and no return to the
// former database in between. Keep is passed as true with the old path, which also leaves out the
// offer to add the file's own phrases. A hub that has vanished is made anew.
void TCloudSyncCommands::ResetFileSync(TQozFile *File)
{
    const QString path = File ? File->SyncPath() : QString();
    if (!path.isEmpty()) {
        File->StopCloudSync();
        SyncPhraseFile(File, path, false, true, false, false);
    } else {
        SyncPhraseFile(File, QString(), false, false, false, false);
    }
}

void TCloudSyncCommands::SyncCloudDBActExecute()
{
    TQozFile *file = SyncFileOf(CurrentData());
    uint8_t flags = 0;
    GetKeyStateFlags(flags);
    DoLog(QStringLiteral("Sync command: keys %1, file %2")
              .arg(flags)
              .arg(file ? file->Description() : QString()),
          3);
    if (!file)
        return;
    // Ctrl alone (so also the Ctrl+F5 key) runs every shared file; while no
    // file is shared yet it sets up the current one, the command's only way
    // in while the ribbon shows its sync group for shared files alone.
    TPhraseFilesWiring *phraseFiles = PhraseFiles();
    // The flags are compared as a whole, so Ctrl with a further key does not match here and goes
    // on to the checks below.
    if (flags == 0x08 && phraseFiles) {
        bool anyShared = false;
        for (TCustomQozData *d = phraseFiles->MainFile().FirstChild(); d && !anyShared;
             d = d->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(d))
                anyShared = !f->SyncPath().isEmpty();
        // With no shared file the command falls through and the current file is set up at the end.
        if (anyShared) {
            SyncAllActExecute();
            return;
        }
    }
    // These two key combinations work only with the doHidden switch: the first ends and renews the
    // file's connection, the second asks for a full resynchronisation.
    if (fCmd.doHidden && flags == 0x06) {
        ResetFileSync(file);
        return;
    }
    if (fCmd.doHidden && flags == 0x0A) {
        SyncPhraseFile(file, QString(), false, false, true, false);
        return;
    }
    if (TPhraseViews *views = PhraseViews()) {
        const QList<TCustomQozData *> selection = views->SelectedItems(views->ActiveTree());
        if (selection.size() > 1) {
            bool allFiles = true;
            for (TCustomQozData *d : selection) {
                auto *f = d && d->IsFileNode() ? dynamic_cast<TQozFile *>(d) : nullptr;
                if (!f) {
                    allFiles = false;
                    break;
                }
                // Unshared files in a multiple selection are passed over, as are loading and
                // blocked ones, so the set-up questions are not asked for several files in a row.
                if (!f->SyncPath().isEmpty() && !f->Loading() && f->BlockReason() == 0)
                    SyncPhraseFile(f, QString(), false, false, false, false);
            }
            if (allFiles)
                return;
        }
    }
    // The plain case: runs the current file, or starts its set-up when it has no hub yet.
    SyncPhraseFile(file, QString(), false, false, false, false);
}

} // namespace bvx
