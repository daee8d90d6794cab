#include "mainwindow/files/file_events.h"

#include "foundation/text_shortening.h"
#include "foundation/web_links.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/main_file_events.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QCoreApplication>
#include <QDir>

namespace bvx
{

namespace
{

QString PathOf(TCustomQozFile *File)
{
    auto *f = dynamic_cast<TQozFile *>(File);
    return f ? f->GetCurrentFile(false) : QString();
}

QString Shortened(const QString &Path)
{
    return ShortenText(Path, 60, 8, 6, u"/\\");
}

bool IsMainFile(TCustomQozFile *File)
{
    auto *f = dynamic_cast<TQozFile *>(File);
    return f && f->IsMainFile();
}

// A version number of the file format in its dotted form.
QString DottedVersion(qint64 Version)
{
    const QString digits = QString::number(Version);
    if (digits.size() <= 3)
        return digits;
    QStringList parts;
    QString rest = digits;
    while (rest.size() > 3) {
        parts.prepend(QString::number(rest.right(3).toInt()));
        rest.chop(3);
    }
    parts.prepend(rest);
    return parts.join(u'.');
}

// Chains a handler before one assigned earlier.
template <class Event, class Handler> void Chain(Event &E, Handler H)
{
    Event before = E;
    E = [before, H](auto... Args) {
        H(Args...);
        if (before)
            before(Args...);
    };
}

} // namespace

void TFileEvents::Install(TMainFileEvents &Events)
{
    Chain(Events.OnStartLoad, [this](TCustomQozFile *F) { FileStartLoad(F); });
    Chain(Events.OnEndLoad, [this](TCustomQozFile *F) { FileEndLoad(F); });
    Chain(Events.OnStartSave, [this](TCustomQozFile *F) { FileStartSave(F); });
    Chain(Events.OnEndSave, [this](TCustomQozFile *F) { FileEndSave(F); });
    Chain(Events.OnStartSync, [this](TCustomQozFile *F) { FileStartSync(F); });
    Chain(Events.OnEndSync, [this](TCustomQozFile *F) { FileEndSync(F); });
    Chain(Events.OnClearFileBegin, [this](TCustomQozFile *F) { FilesClearBegin(F); });
    Chain(Events.OnClearFileEnd, [this](TCustomQozFile *F) { FilesClearEnd(F); });
    Chain(Events.OnFileModified, [this](TCustomQozFile *F, bool M) { FileModified(F, M); });
    Chain(Events.OnDataUpdated, [this](TCustomQozData *D) { DataUpdated(D); });
    TLocationChangedEvent before = Events.OnFileLocationChanged;
    Events.OnFileLocationChanged = [this, before](TCustomQozFile *F, const QString &Old,
                                                  const QString &New, bool &ShouldSave) {
        FileLocationChanged(F, Old, New, ShouldSave);
        if (before)
            before(F, Old, New, ShouldSave);
    };
}

void TFileEvents::Log(const QString &Text, int MsgType) const
{
    if (Hooks.Log)
        Hooks.Log(Text, MsgType);
}

void TFileEvents::Progress(const QString &Text) const
{
    if (Hooks.ProgressText)
        Hooks.ProgressText(Text);
}

void TFileEvents::SetLoadCount(unsigned Value)
{
    fLoadCount = Value;
    Log(QStringLiteral("LoadCount = %1").arg(Value), 1);
    if (Hooks.CountersChanged)
        Hooks.CountersChanged();
}

void TFileEvents::SetSaveCount(unsigned Value)
{
    fSaveCount = Value;
    Log(QStringLiteral("SaveCount = %1").arg(Value), 1);
    if (Hooks.CountersChanged)
        Hooks.CountersChanged();
}

void TFileEvents::FileStartLoad(TCustomQozFile *File)
{
    fLoadFileName = PathOf(File);
    Log(QStringLiteral("Loading file: ") + fLoadFileName, 0);
    SetLoadCount(fLoadCount + 1);
    Progress(FillText(AppTextOr(953, "Opening %s"), {Shortened(fLoadFileName)}));
}

void TFileEvents::FileEndLoad(TCustomQozFile *File)
{
    Log(QStringLiteral("Finished loading file: ") + PathOf(File), 0);
    if (fLoadCount > 0)
        SetLoadCount(fLoadCount - 1);
    if (!IsMainFile(File))
        Progress(AppTextOr(2940, "Loading phrase files"));
    // Why the file came write-blocked: a newer program wrote it, or its
    // database must be upgraded first. Told once a run.
    auto *f = dynamic_cast<TQozFile *>(File);
    const int reason = f ? f->BlockReason() : brNone;
    if ((reason == brNewerVersion || reason == brDatabaseOutdated) && !fVerDlgShown) {
        fVerDlgShown = true;
        if (reason == brNewerVersion) {
            const QString text = FillText(
                AppTextOr(872, "This phrase file was written by a newer version of %s (this "
                               "is version %s, the file is of version %s) and can only be "
                               "read. Open the download page?"),
                {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                 DottedVersion(f->FileVersion())});
            if (Hooks.Message &&
                Hooks.Message(AppTextOr(823, "Question"), text,
                              MB_YESNO | MB_ICONINFORMATION | MB_SYSTEMMODAL) == IDYES &&
                Hooks.OpenWebPage)
                Hooks.OpenWebPage(GetDownloadURL(AppLanguage().CurLanguageID(), false));
        } else if (Hooks.Message) {
            Hooks.Message(
                AppTextOr(823, "Question"),
                FillText(AppTextOr(738, "The database %s must be upgraded by a newer "
                                        "version of the program before it can be changed."),
                         {Shortened(PathOf(File))}),
                MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
        }
    }
    // The requests that wait for the main file are carried out once.
    if (IsMainFile(File) && !fMainLoaded) {
        fMainLoaded = true;
        if (Hooks.MainFileLoaded)
            Hooks.MainFileLoaded(File);
    }
    if (Hooks.FileLoaded)
        Hooks.FileLoaded(File);
}

void TFileEvents::FileStartSave(TCustomQozFile *File)
{
    Log(QStringLiteral("Saving file: ") + PathOf(File), 0);
    SetSaveCount(fSaveCount + 1);
    Progress(AppTextOr(2941, "Saving phrase files"));
}

void TFileEvents::FileEndSave(TCustomQozFile *File)
{
    Log(QStringLiteral("Finished saving file: ") + PathOf(File), 0);
    if (fSaveCount > 0) {
        SetSaveCount(fSaveCount - 1);
        if (!(Hooks.Closing && Hooks.Closing()) && Hooks.CheckFileSizeWarning)
            Hooks.CheckFileSizeWarning(File);
    }
    if (!IsMainFile(File))
        Progress(AppTextOr(2941, "Saving phrase files"));
}

void TFileEvents::FileStartSync(TCustomQozFile *File)
{
    Progress(FillText(AppTextOr(2944, "Synchronising %s"), {Shortened(PathOf(File))}));
}

void TFileEvents::FileEndSync(TCustomQozFile *File)
{
    if (!IsMainFile(File))
        Progress(AppTextOr(2941, "Saving phrase files"));
}

void TFileEvents::FilesClearBegin(TCustomQozFile *)
{
    ++fClearing;
    if (Hooks.EnableProgram)
        Hooks.EnableProgram(false);
}

void TFileEvents::FilesClearEnd(TCustomQozFile *)
{
    // An end without its begin resumes nothing.
    if (fClearing <= 0)
        return;
    --fClearing;
    if (Hooks.EnableProgram)
        Hooks.EnableProgram(true);
}

void TFileEvents::FileModified(TCustomQozFile *, bool)
{
    if (Hooks.CaptionChanged)
        Hooks.CaptionChanged();
}

void TFileEvents::DataUpdated(TCustomQozData *Item)
{
    if (Item && Hooks.DataUpdated)
        Hooks.DataUpdated(Item);
}

void TFileEvents::FileLocationChanged(TCustomQozFile *File, const QString &OldPath,
                                      const QString &NewPath, bool &ShouldSave)
{
    ShouldSave = true;
    auto *f = dynamic_cast<TQozFile *>(File);
    // A file that is closed has no new place: its backups are the unload
    // question's business.
    if (!f || NewPath.isEmpty() || !Hooks.BackupCount || Hooks.BackupCount() <= 0)
        return;
    const int kind = f->QozFileType();
    if (kind != ftLocal && kind != 3 && kind != 5)
        return;
    if (f->GetReadOnly(false) || (Hooks.FileOperationRunning && Hooks.FileOperationRunning()))
        return;
    const QString backups = f->GetBackupPath();
    QDir folder(backups);
    if (backups.isEmpty() || !folder.exists() ||
        folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return;
    if (!Hooks.Message)
        return;
    const int answer = Hooks.Message(
        AppTextOr(840, "Note"),
        FillText(AppTextOr(2957, "The phrase file %s is now kept elsewhere. Delete the backups of "
                                 "its old place?"),
                 {Shortened(OldPath)}),
        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES) {
        folder.removeRecursively();
        ShouldSave = false;
    }
}

} // namespace bvx
