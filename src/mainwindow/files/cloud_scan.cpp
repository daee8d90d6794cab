// The scan of the local cloud folders for shared phrase files: the walk runs
// on a thread of its own, what it found is handled on the main thread.
#include "mainwindow/files/cloud_scan.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/main_window.h"

#include "foundation/system_shell.h"
#include "mainwindow/files/found_files_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QThread>

namespace bvx
{

// Looks for shared phrase files in the local cloud folders and offers them to the user.
// StartDropBoxScan collects the folders and walks them on a worker thread, and a queued call
// brings the list back to DropBoxScanDone on the object's own thread. From there DropBoxScanFound
// filters the list and either opens the dialog of DoCloudFound or sets a status bar hint. The
// filter rests on the list of files reported before, which is kept in the settings joined with
// "|". EndDropBoxScan has to run before the object goes away, since the worker holds a pointer to
// it.
QStringList CloudScanFolders()
{
    QStringList folders;
    for (const QString &f : {GetDropboxFolder(), GetSkyDriveFolder(), GetGoogleDriveFolder(),
                             GetOneDriveFolder(), GetICloudFolder()})
        if (!f.isEmpty() && !folders.contains(f))
            folders << f;
    return folders;
}

namespace
{

// Recurses depth first and appends to Found, so the results follow the name order within each
// folder. A folder that cannot be read gives an empty list and simply adds nothing.
void ScanFolder(const QString &Folder, const QString &Suffix, int Depth, int MaxDepth,
                QStringList &Found)
{
    const QFileInfoList entries = QDir(Folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        if (e.fileName().startsWith(u'.'))
            continue;
        // A linked folder fails this test and is no file either, so it is passed over; following
        // it could lead the walk round in a circle. A link to a file is still taken, under the
        // link's own path.
        if (e.isDir() && !e.isSymLink()) {
            // Depth counts from 0 for the starting folder. With MaxDepth 2 the folder and its
            // direct sub-folders are read (depths 0 and 1), but nothing below them.
            if (Depth + 1 < MaxDepth)
                ScanFolder(e.filePath(), Suffix, Depth + 1, MaxDepth, Found);
        } else if (e.isFile() && e.fileName().endsWith(Suffix, Qt::CaseInsensitive)) {
            Found << e.absoluteFilePath();
        }
    }
}

} // namespace

QStringList ScanCloudFolders(const QStringList &Folders, const QString &Suffix, int MaxDepth)
{
    QStringList found;
    for (const QString &f : Folders)
        if (!f.isEmpty())
            ScanFolder(f, Suffix, 0, MaxDepth, found);
    return found;
}

// Without an IsFree function each path counts as free. If Found is a, b and Reported is a, an
// automatic scan offers b while a manual one offers both.
QStringList CloudFilesToOffer(const QStringList &Found, const QStringList &Reported, bool Manual,
                              const std::function<bool(const QString &Path)> &IsFree)
{
    const QSet<QString> reported(Reported.begin(), Reported.end());
    QStringList offer;
    for (const QString &f : Found)
        if ((!IsFree || IsFree(f)) && (Manual || !reported.contains(f)))
            offer << f;
    return offer;
}

void TCloudSyncCommands::StartDropBoxScan(bool Manual)
{
    // A non-null fDropBoxThread stands for a scan still under way, which keeps scans to one at a
    // time even when the user asks for a second.
    if ((!Manual && !fCmd.doDropBoxScan) || fDropBoxThread || IsClosing())
        return;
    TPhraseFilesWiring *phraseFiles = PhraseFiles();
    if (phraseFiles && !phraseFiles->MainFile().GetConfigAllowed(true))
        return;
    const QStringList folders = CloudScanRoots ? CloudScanRoots() : CloudScanFolders();
    DoLog(QStringLiteral("Cloud scan started%1: %2")
              .arg(Manual ? QStringLiteral(" (manual)") : QString(),
                   folders.join(QStringLiteral(", "))),
          3);
    // The walk works on copies of the folder list and the flag and touches no member. Its result
    // is queued to this object, so the settings and dialogs are used on the object's own thread
    // alone.
    QThread *thread = QThread::create([this, folders, Manual] {
        const QStringList found = ScanCloudFolders(folders);
        QMetaObject::invokeMethod(
            this, [this, found, Manual] { DropBoxScanDone(found, Manual); }, Qt::QueuedConnection);
    });
    // The thread object deletes itself after its end, and the QPointer then turns null by itself.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    fDropBoxThread = thread;
    thread->start(QThread::LowPriority);
}

// Waits without a time limit, because the walk has no way to be interrupted. A result already
// queued may still arrive afterwards; DropBoxScanDone drops it when the window is closing.
void TCloudSyncCommands::EndDropBoxScan()
{
    if (fDropBoxThread) {
        fDropBoxThread->wait();
        delete fDropBoxThread.data();
    }
}

void TCloudSyncCommands::KeepCloudFilesReported()
{
    // This is the whole list of the last scan, not just the offered part, and it replaces the old
    // one. If a|b was stored and the scan found b|c, then b|c is kept, and a counts as new should
    // it turn up again.
    fLastCloudFiles = fNewLastCloudFiles;
    fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles"),
                       fLastCloudFiles);
}

void TCloudSyncCommands::DropBoxScanDone(const QStringList &Found, bool Manual)
{
    // The walk has ended once it handed its list over.
    if (fDropBoxThread)
        fDropBoxThread->wait();
    // Cleared here and not left to the deferred deletion, so that a new scan can start at once.
    fDropBoxThread = nullptr;
    if (IsClosing())
        return;
    DoLog(QStringLiteral("Cloud scan found %1 file(s)").arg(Found.size()), 3);
    // True means there was something to offer, even if the user then cancelled the dialog, so the
    // "not found" question does not follow a cancelled one.
    const bool offered = !Found.isEmpty() && DropBoxScanFound(Found, Manual);
    if (Manual && !offered)
        DropBoxScanNotFound();
}

bool TCloudSyncCommands::DropBoxScanFound(const QStringList &Found, bool Manual)
{
    if (IsClosing())
        return false;
    fNewLastCloudFiles = Found.join(u'|');
    // What the last notice the user closed reported, kept with the settings.
    fLastCloudFiles = fSettings.Str(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles"));
    const QStringList reported = fLastCloudFiles.split(u'|', Qt::SkipEmptyParts);
    const QStringList offer =
        CloudFilesToOffer(Found, reported, Manual, [this](const QString &Path) {
            TPhraseFilesWiring *phraseFiles = PhraseFiles();
            return !phraseFiles ||
                   phraseFiles->MainFile().CheckDuplicateFileName(Path, ftLocal, nullptr);
        });
    // Kept in a member because an automatic scan shows just a hint; the list waits here until
    // DoCloudFound is called.
    fNewCloudFiles = offer.join(u'|');
    if (offer.isEmpty())
        return false;
    DoLog(QStringLiteral("Cloud files offered: ") + offer.join(QStringLiteral(", ")), 3);
    if (Manual)
        DoCloudFound(true);
    else
        SetStatusBarHintMode(5);
    return true;
}

void TCloudSyncCommands::DropBoxScanNotFound()
{
    const QString text = AppTextOr(
        564, "No shared phrase files were found in your cloud folders. Open a phrase file "
             "from a cloud folder?");
    bool open = false;
    // Both the hook and the function it returns may be empty; in either case the message box asks.
    if (const auto ask = AskUserHook ? AskUserHook() : nullptr) {
        open = ask(text);
    } else {
        QMessageBox box(QMessageBox::Question, AppTextOr(837, "Information"), text,
                        QMessageBox::Yes | QMessageBox::No, DialogParent());
        box.setTextFormat(Qt::PlainText);
        open = box.exec() == QMessageBox::Yes;
    }
    if (open)
        OpenCloudFileActExecute();
}

void TCloudSyncCommands::OpenCloudFileActExecute()
{
    TCustomQozData *item = CurrentData();
    if (!item)
        return;
    const auto pick = PickFileHook ? PickFileHook() : nullptr;
    const QString path =
        pick ? pick(3)
             : QFileDialog::getOpenFileName(DialogParent(), QString(), QString(),
                                            AppTextOr(587, "Cloud phrase index files (*.qzi)") +
                                                QStringLiteral(";;*.qzi"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    // The path is already chosen, so Silent is set to keep ChangeFileLocation from opening a
    // picker of its own.
    if (!path.isEmpty())
        ChangeFileLocation(nullptr, path, true);
}

int TCloudSyncCommands::ChangeFileLocation(TQozFile *File, const QString &FileName, bool Silent)
{
    // Without a given file the current item decides: a file node stands for itself, another item
    // for the file it lies in. Nodes that are no TQozFile end as null and give 5.
    if (!File) {
        TCustomQozData *item = CurrentData();
        if (item && item->IsFileNode())
            File = dynamic_cast<TQozFile *>(item);
        else if (item)
            File = dynamic_cast<TQozFile *>(item->ParentFile());
    }
    if (!File)
        return 5;
    File->AskForPassword = true;
    QString path = FileName;
    if (!Silent)
        path = QFileDialog::getOpenFileName(
            DialogParent(), QString(),
            path.isEmpty() ? QFileInfo(File->LocalLocation()).absolutePath() : path,
            AppTextOr(3924, "Phrase files (*.qozdb *.qzp)"));
    if (path.isEmpty())
        return 5;
    const bool database = path.endsWith(QLatin1String(".qozdb"), Qt::CaseInsensitive);
    StartWaitProgress(FillText(AppTextOr(953, "Opening %s"), {path}), false, 0);
    // The ending picks the kind of location: /u/a.qozdb goes in as "12|/u/a.qozdb" with ftSQL, any
    // other path unchanged as ftLocal.
    const int answer = database
                           ? File->SetLocation(QStringLiteral("12|") + path, ftSQL, Silent, false)
                           : File->SetLocation(path, ftLocal, Silent, false);
    StopWaitProgress();
    DoLog(QStringLiteral("Phrase file location %1: %2").arg(answer).arg(path), 3);
    if (answer == 2) {
        ShowMessage(AppTextOr(993, "This phrase file is open already."));
        return 0;
    }
    if (answer == 1) {
        SaveSettings();
        ShowNodeHint(File, 0);
        return 0;
    }
    return File->LastFileError();
}

void TCloudSyncCommands::DoCloudFound(bool Manual)
{
    SetStatusBarHintMode(0);
    const QStringList files = fNewCloudFiles.split(u'|', Qt::SkipEmptyParts);
    if (files.isEmpty())
        return;
    TFoundFilesDlg dlg;
    dlg.SetFiles(files);
    // A manual search ignores the reported list, so the box would have no bearing on it.
    dlg.NotAgainCheck->setVisible(!Manual);
    DoLog(QStringLiteral("Found files offered: ") + files.join(QStringLiteral(", ")), 3);
    QStringList opened;
    if (dlg.exec() == QDialog::Accepted)
        for (const QString &f : dlg.GetSelectedFiles())
            if (OpenLocalPhraseFile(f))
                opened << f;
    DoLog(QStringLiteral("Found files opened: ") + opened.join(QStringLiteral(", ")), 3);
    // What was opened, or what the user does not want to hear of again,
    // is not offered by the next automatic scan.
    if (!opened.isEmpty() || (!Manual && dlg.NotAgainCheck->isChecked())) {
        fLastCloudFiles = fNewLastCloudFiles;
        fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles"),
                           fLastCloudFiles);
    }
    if (WindowVisible())
        ActivateWindow(true);
    if (!opened.isEmpty())
        if (TCustomQozData *item = CurrentData())
            ShowNodeHint(item, 0);
}

} // namespace bvx
