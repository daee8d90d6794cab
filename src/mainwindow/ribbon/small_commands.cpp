// Checks of the main window that guard commands (disk space for backups,
// the size of a phrase file, whether a file may be opened, another
// keyboard tool) and the counts of the selection.
#include "mainwindow/ribbon/small_commands.h"

#include "dialogs/small_dialogs.h"
#include "expansion/trigger_registry_sink.h"
#include "foundation/system_drives.h"
#include "foundation/system_files.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_scanning.h"
#include "foundation/text_shortening.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/desktop/launcher.h"
#include "platform/x11/window_info.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

namespace bvx
{

TSelectionCounts CountSelection(const QList<TCustomQozData *> &Selected, int SelectionCount,
                                bool LastSelectedChangeable)
{
    TSelectionCounts c;
    c.Multi = SelectionCount > 1;
    if (!LastSelectedChangeable)
        return c;
    for (TCustomQozData *d : Selected) {
        if (!d)
            continue;
        if (d->DataType() == dtPhrase)
            ++c.Phrases;
        ++c.Total;
        if (d->IsFolder() && d->AsFolder()->FirstChild()) {
            c.Total += d->AsFolder()->TotalCount();
            if (!c.FolderHasSubfolders) {
                c.FolderHasItems = true;
                c.FolderHasSubfolders = d->AsFolder()->HasSubFolders();
            }
        }
    }
    return c;
}

namespace
{

QString Text(int Id, const char *Fallback)
{
    const QString t = AppLanguage().TranslateStr(Id);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

// The local database phrase files (their own files on this computer).
QList<TQozFile *> LocalDatabaseFiles(TMainFile &Main)
{
    QList<TQozFile *> out;
    for (TCustomQozData *d = Main.FirstChild(); d; d = d->NextData())
        if (auto *f = dynamic_cast<TQozFile *>(d); f && f->DataType() == dtFile && f->IsSQLite())
            out << f;
    return out;
}

// The database file of a phrase file ("kind|path" for databases).
QString DatabasePath(const TQozFile *F)
{
    const QString s = F->GetCurrentFile(false);
    return s.section(u'|', -1);
}

QString FilePath(const TQozFile *F)
{
    return F->IsSQLite() ? DatabasePath(F) : F->GetCurrentFile(false);
}

} // namespace


void TFileCommands::CheckBackupDiskSpace()
{
    if (!W.PhraseFiles())
        return;
    const QList<TQozFile *> files = LocalDatabaseFiles(W.PhraseFiles()->MainFile());
    if (files.isEmpty())
        return;
    const QString backup =
        W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"));
    if (backup.isEmpty() || !BackupFolderChecked(GetPathDriveKind(backup)))
        return;
    const QStorageInfo disk(backup);
    if (!disk.isValid())
        return;
    const std::int64_t freeMiB = GetDriveFreeMB(disk.rootPath());
    std::int64_t totalMiB = 0;
    for (TQozFile *f : files)
        totalMiB += QFileInfo(DatabasePath(f)).size() / (1024 * 1024);
    if (BackupSpaceLow(freeMiB, totalMiB)) {
        W.DoLog(QStringLiteral("Backup folder short of space: %1 MiB free").arg(freeMiB), 3);
        W.StatusBar().SetStatusBarHintMode(8);
    }
}

void TFileCommands::DoBackupFreeSpace()
{
    if (!W.PhraseFiles())
        return;
    // The folder that holds the backup folders; the configured root while
    // no backup was written yet.
    QString folder;
    if (TQozFile *file = W.PhraseFiles()->MainFile().MainPhraseFile())
        folder = QFileInfo(file->GetBackupPath()).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    W.DoLog(QStringLiteral("Showing the backup folder: ") + folder, 3);
    if (W.OpenUrl)
        W.OpenUrl(folder);
    else
        desktop::OpenWithDesktop(folder);
}

void TFileCommands::CheckFileSizeWarning(TCustomQozFile *File)
{
    auto *f = dynamic_cast<TQozFile *>(File);
    if (!f || File->DataType() == dtExtendedFile || !FileSizeWarned(f->LastFileSize()))
        return;
    const QString path = ShortenText(FilePath(f), 60, 8, 6, u"/\\");
    W.DoLog(QStringLiteral("Phrase file larger than 200 MiB: ") + FilePath(f), 3);
    ShowMessageBox(&W, FillText(Text(3569, "The phrase file %s is larger than 200 MB."), {path}),
                   Text(823, "Warning"), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

bool TFileCommands::CheckFileCanOpen(const QString &Path, int Kind, bool AskCreate)
{
    // A portable program keeps its local files on its own drive.
    if (Kind == 0 && W.Paths().DoPortable && !IsOnExeDrive(Path)) {
        ShowMessageBox(&W,
                       Text(928, "In portable mode phrase files must be on the program's drive."),
                       Text(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (W.PhraseFiles())
        if (TCustomQozFile *open = FindFileByLocation(W.PhraseFiles()->MainFile(), Path, Kind)) {
            W.DoLog(QStringLiteral("Phrase file already open: ") + Path, 3);
            ShowMessageBox(&W, Text(993, "This phrase file is already open."), Text(825, "Error"),
                           MB_OK | MB_ICONWARNING);
            W.HelpBubbles().ShowDataHint(open, Text(2592, "The file is already open here."));
            return false;
        }
    if (Kind == 0 && AskCreate && !QFileInfo::exists(Path)) {
        const QString q = FillText(Text(2862, "The file %s does not exist. Create it?"), {QFileInfo(Path).fileName()});
        return ShowMessageBox(&W, q, Text(840, "Confirm"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

bool TFileCommands::CheckConflictingTools()
{
    // A window of the other keyboard tool.
    if (x11::DisplayAvailable())
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowClass(w) == QLatin1String("AutoHotkey"))
                return true;
    // Else the target program, when it comes from that tool's maker.
    const QString maker =
        W.Settings().Str(QStringLiteral("Expert"), QStringLiteral("ConflictingToolMaker"));
    if (maker.isEmpty() || W.Target().AppExe.isEmpty())
        return false;
    const TWindowHandle w = FindWindowByExe(W.Target().AppExe);
    if (!w)
        return false;
    const QString exe = GetWindowExeName(w);
    return !exe.isEmpty() && PosTextNoEsc(maker, GetFileCopyright(exe)) > 0;
}

} // namespace bvx

namespace bvx
{

bool TNewItems::AddAutoCorrectPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder)
{
    // "*" values and names with "|" are not corrections of a word.
    if (!Folder || Value == QLatin1String("*") || Name.contains(u'|'))
        return W.ImportGoOn();
    // Owned by the user who imports it.
    const QString owner = W.PhraseFiles() ? W.PhraseFiles()->MainFile().GetUserName() : QString();
    auto *phrase = dynamic_cast<TQozPhrase *>(Folder->InsertNew(Folder->LastChild(), dtPhrase, Value, owner, false));
    if (!phrase)
        return W.ImportGoOn();
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->AddAutotextTrigger(Name, 0);
    phrase->SaveAllSQL(true);
    return W.ImportGoOn();
}

bool TNewItems::AddAutoTextPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder)
{
    if (!Folder)
        return W.ImportGoOn();
    auto *phrase = dynamic_cast<TQozPhrase *>(Folder->InsertNew(Folder->LastChild(), dtPhrase, Name, QString(), false));
    if (!phrase)
        return W.ImportGoOn();
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    return W.ImportGoOn();
}

bool TNewItems::AskDisableAutoCorrect()
{
    if (ShowMessageBox(&W, Text(871, "Switch off the word processor's own AutoCorrect?"), Text(840, "Confirm"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    W.Settings().SetValue(QStringLiteral("Hidden"), QStringLiteral("MSAutoCorrectDisabled"), true);
    return true;
}

} // namespace bvx

