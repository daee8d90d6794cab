// Loading and saving local and web files.

#include "phrasefiles/phrase_file.h"
#include "phrasefiles/qzp_archive.h"

#include "foundation/durable_save.h"
#include "foundation/errors.h"
#include "foundation/http_options.h"
#include "foundation/system_files.h"
#include "foundation/text_shortening.h"
#include "foundation/value_codec.h"
#include "foundation/xml_event_reader.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/web_download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace bvx {

namespace {


// Writes bytes through a temporary file in the same folder, renamed over the
// old file only when everything was written.
bool WriteAtomically(const QString &path, const QByteArray &bytes, QString &error)
{
    TDurableSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // A short write counts as a failure as well, and Commit is reached only after a full one.
    if (out.write(bytes) != bytes.size() || !out.Commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

void TQozFile::ShowErrorBox(const char *code, const QString &text)
{
    const QString message = FormatText(904, GetCurrentFile(true), "The phrase file %s could not be saved.") + QStringLiteral("\r\r") +
                            QLatin1String(code) + text;
    LogMessage(message, 1);
    if (FileServices().ShowError)
        FileServices().ShowError(TranslateStr(825), message);
}

// ---------------------------------------------------------------- local files

bool TQozFile::LoadLocalFile()
{
    // Returns true when no block reason is left after reading, and also when there was nothing to
    // read: a missing or empty file counts as a new one. Errors in the content end as a block
    // reason; only what escapes the inner handlers reaches the error box.
    const QString path = LocalLocation();
    LogMessage(QStringLiteral("Loading Local file: ") + path, 0);
    QElapsedTimer timer;
    timer.start();
    SetCacheLoaded(false);
    // Remembered before the reset below, so that WM_FILEERROR is posted when a file begins to fail
    // and not again on each reload.
    const bool hadReason = fBlockReason != brNone;
    fCanWrite = true;
    SetBlockReason(brNone);
    fReadOnly = false;
    const QFileInfo info(path);
    const bool exists = info.exists() && info.isFile();
    const bool attrReadOnly = exists && !HasWritePermission(path);
    // Temporary files of a save cut short (the program killed) go.
    if (!attrReadOnly && !path.isEmpty()) {
        // Only where the file is not write-protected; a read-only file's surroundings are left as
        // they are.
        RemoveSaveLeftovers(path);
        RemoveBackupLeftovers();
    }
    LogMessage(QStringLiteral("Check if file exists: ") + path, 0);
    TMainFile *main = Main();

    // A file of 0 bytes takes the same way as a missing one, since there is no document to parse.
    if (!exists || info.size() == 0) {
        if (Description().isEmpty())
            SetDescription(DescriptionFromLocation());
        fLastFileDate = QDateTime();
        ClearPasswords();
        LogMessage(QStringLiteral("File does not exist -> check if directory exists..."), 0);
        // A missing folder, for instance on a drive that is not mounted, is different from a
        // missing file: the cache copy is shown then. The main file is excluded and starts empty.
        if (!QDir(info.absolutePath()).exists() && !IsMainFile()) {
            LoadCacheFile();
            return true;
        }
        // An empty file without content is not loaded until something is added.
        if (exists && Count() == 0)
            SetBlockReason(brNotLoaded);
        SetLoading(true);
        SetLoading(false);
        return true;
    }

    bool ran = false;
    try {
        Clear(true);
        SetLoading(true);
        fRealLoading = true;
        if (main)
            main->BeginUpdate();
        ran = true;
        // Pairs with BeginUpdate above and runs on each way out, the early return included. It
        // belongs to the outer try, so the inner handlers still run while the file counts as
        // loading.
        struct End {
            TQozFile *f;
            TMainFile *main;
            ~End()
            {
                if (main)
                    main->EndUpdate();
                f->fRealLoading = false;
                f->SetLoading(false);
            }
        } end{this, main};
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw EQozFileError(file.errorString());
            const QByteArray bytes = file.readAll();
            file.close();
            fLastFileDate = info.lastModified().toUTC();
            if (IsMobileFile()) {
                TMobileModeScope mode(true);
                ParseBareDocument(bytes);
                if (Description().isEmpty())
                    SetDescription(TranslateStr(2687));
            } else if (FileServices().OldSettingsConversion) {
                // Leaves without parsing, so neither the cache copy nor OnDataUpdated follows; End
                // still resets the loading state.
                return true;
            } else if (bytes.startsWith("PK")) {
                // A local file gets the limits of downloaded ones: one that
                // unpacks to far more than it holds is refused, not opened.
                try {
                    // "PK" opens a ZIP file; content that begins otherwise is parsed as a bare
                    // document further down.
                    LoadFromArchiveBytes(bytes, true);
                } catch (const EQozFileError &e) {
                    // The size refusal is recognised by the start of its message, so this text has
                    // to stay in step with the one the ZIP layer throws. Other file errors pass on
                    // unchanged. The replacement thrown below ends in the std::exception handler
                    // as brNotReadable.
                    if (!QString::fromUtf8(e.what()).startsWith(QLatin1String("Archive entry too large")))
                        throw;
                    const TZipLimits l = QzpUntrustedLimits();
                    throw EQozFileError(QStringLiteral("%1 is not opened: it would unpack to more than %2 MB "
                                                       "or %3 times its packed size (a damaged or hostile file).")
                                            .arg(QDir::toNativeSeparators(path))
                                            .arg(l.MaxEntrySize / (1024 * 1024))
                                            .arg(l.MaxRatio));
                }
            } else {
                TMobileModeScope mode(false);
                ParseBareDocument(bytes);
            }
            LogMessage(QStringLiteral("File loaded in %1 ms: %2").arg(timer.elapsed()).arg(path), 0);
            ResetPasswordPrompts();
            fReadOnly = attrReadOnly;
            // Reached only after a complete parse, so a damaged file or a wrong password does not
            // overwrite the last good cache copy.
            SaveCacheFile();
        } catch (const EQozPassError &) {
            SetBlockReason(brWrongPassword);
        } catch (const std::exception &e) {
            // The handler takes all standard exceptions, so the cast is what separates a malformed
            // document from a file that could not be read.
            const bool xml = dynamic_cast<const EQozXMLError *>(&e) != nullptr;
            fLastXMLError = QString::fromUtf8(e.what());
            SetBlockReason(xml ? brXMLError : brNotReadable);
            if (!IsSpecialFile())
                SetLastFailedFile(this);
            // A special file drops whatever was parsed before the error and posts no message to
            // the window.
            if (IsSpecialFile())
                TCustomQozFolder::Clear(true);
            else if (!hadReason)
                if (MainWindowChannel *w = FileServices().window)
                    w->PostMessage(WM_FILEERROR, fFileType, 0);
        }
    } catch (const std::exception &e) {
        // Needed for an exception thrown before End exists, for example by Clear; after End has
        // run, these lines change nothing.
        fRealLoading = false;
        SetLoading(false);
        ShowErrorBox("[02] ", QString::fromUtf8(e.what()));
        return false;
    }
    // Fired after End has closed the update and lowered the loading flags, so listeners see a
    // finished load.
    if (ran && main)
        Fire(main->Events.OnDataUpdated, this);
    return fBlockReason == brNone;
}

bool TQozFile::SaveFile()
{
    // Holds for one call only: the flag is used up here and the next save runs normally.
    if (SkipSave) {
        SkipSave = false;
        return true;
    }
    // While loading, the content may be incomplete and must not replace the stored file. True
    // keeps callers from treating this as a failed save.
    if (fLoading || FileServices().StopAllSaving)
        return true;
    bool result = true;
    bool cacheWritten = false;
    switch (fFileType) {
    case ftLocal:
        result = SaveLocalFile();
        break;
    case ftSQL:
        // A row that could not be written keeps the file modified.
        if (DatabaseFileStore *db = FileServices().database)
            result = db->SaveDatabaseFile(this);
        // With fModified cleared, the cache branch at the end is passed over for a row that was
        // written.
        if (result)
            fModified = false;
        break;
    case ftNetwork:
        if (fFullyConnected && fModified) {
            // Packed once: the same bytes are the cache copy and the upload.
            QByteArray bytes;
            if (WriteToStream(bytes) && !bytes.isEmpty()) {
                // Replaced by each save, so the upload finds the newest bytes here.
                fPendingUpload = bytes;
                cacheWritten = WriteNetworkCache(bytes);
            }
            // While WaitSend is set, no second command goes out. Three saves in that time cause
            // one UPDATEFILE and leave the bytes of the third in fPendingUpload.
            if (!WaitSend) {
                WaitSend = true;
                SendNetworkCommand(QStringLiteral("UPDATEFILE"));
            }
        }
        break;
    default:
        break;
    }
    // Database files keep to their own store. fCacheLoaded stops this fallback from running again
    // while the cache copy is already the one in use.
    if (!result && !fCacheLoaded && fFileType != ftSQL) {
        // Nothing may be lost: show the cache copy, back up and write the copy.
        fSaveFailed = true;
        SetCacheLoaded(true);
        if (FileServices().MakeBackup)
            FileServices().MakeBackup(this, false);
        SaveCacheFile();
    } else if (result && fModified && !cacheWritten) {
        // Reached when the save reported success but left the file modified, as for a network file
        // changed while not fully connected or a local file that is read-only. The changes are
        // kept in the cache copy.
        SaveCacheFile();
    }
    return result;
}

bool TQozFile::SaveLocalFile()
{
    const QString path = LocalLocation();
    if (QFileInfo(path).fileName().isEmpty())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        // The cache copy stands in for a file whose folder is away. True with fModified untouched
        // leads SaveFile to write the cache, and the folder is not created.
        if (fCacheLoaded)
            return true;
        try {
            if (!ForceDirs(folder))
                return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    if (GetReadOnly(true))
        return true;
    const bool exists = QFileInfo::exists(path);
    // Not reported as a failure: true skips the fallback of SaveFile, and since fModified stays
    // set, the changes still go to the cache copy.
    if (exists && !HasWritePermission(path)) {
        SetReadOnly(true);
        const QString shortPath =
            ShortenText(path, 60, 8, 6, QStringLiteral("/\\"));
        const QString text = FormatText(3788, shortPath, "The file %s is read-only: changes to it are not saved.");
        LogMessage(text, 1);
        if (FileServices().ShowError)
            FileServices().ShowError(TranslateStr(825), text);
        return true;
    }
    if (fModified && !IsSpecialFile()) {
        // Has to come before the write, while the old file is still in place.
        if (FileServices().MakeBackup)
            FileServices().MakeBackup(this, false);
        // An invalid date means this session has neither read nor written the file, as when it was
        // missing at load time. If it now exists with content, someone else put it there, so the
        // hook decides. Refusing leaves the file alone and still returns true.
        if (!fLastFileDate.isValid() && exists && QFileInfo(path).size() > 0 &&
            FileServices().OverwriteHook && !FileServices().OverwriteHook(this))
            return true;
    }
    // Called before fModified is tested, so a change the merge makes to that flag still counts for
    // this save.
    if (FileServices().CheckMergeFile)
        FileServices().CheckMergeFile(this);
    // An unmodified file is written all the same when it is missing on disk.
    if (!fModified && exists)
        return true;
    LogMessage(QStringLiteral("Saving file: ") + path, 0);
    fSaving = true;
    TMainFile *main = Main();
    if (main)
        Fire(main->Events.OnStartSave, this);
    bool ok = false;
    try {
        // The whole document is built in memory first, so an error while generating or packing
        // leaves the old file untouched.
        const QByteArray bytes = IsMobileFile() ? GenerateMobileDocument(false) : SaveToArchiveBytes();
        QString error;
        ok = WriteAtomically(path, bytes, error);
        if (!ok)
            LogMessage(QStringLiteral("Save failed: ") + error, 1);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Save failed: ") + QString::fromUtf8(e.what()), 1);
        ok = false;
    }
    // Only a completed write clears fModified; after a failure the changes still count as unsaved.
    // The date is read back from the disk, so it is the file's own time and not the clock's.
    if (ok) {
        fLastEditDeviceName.clear();
        fLastEditDeviceType.clear();
        fLastFileDate = QFileInfo(path).lastModified().toUTC();
        fSaveFailed = false;
        SetCacheLoaded(false);
        fModified = false;
        // What is changed from now on is this session's work for the next merge.
        fLastSessionDate = QDateTime::currentDateTimeUtc();
    }
    // Standard exceptions are caught above, so the flag is lowered and OnEndSave answers
    // OnStartSave after a failed save too.
    fSaving = false;
    if (main)
        Fire(main->Events.OnEndSave, this);
    return ok;
}

bool TQozFile::SaveMobileFile()
{
    // The error text is dropped and no state of the file changes; the caller learns only whether
    // the write succeeded.
    QString error;
    return WriteAtomically(LocalLocation(), GenerateMobileDocument(false), error);
}

// ---------------------------------------------------------------- web files

bool TQozFile::LoadURLFile()
{
    // The event loop below keeps handling events, so this method can be entered again while a
    // download runs. Such a call returns false and starts nothing.
    if (fLoadInProgress)
        return false;
    fLoadInProgress = true;
    struct End {
        TQozFile *f;
        ~End() { f->fLoadInProgress = false; }
    } end{this};
    const PhraseFileServices &s = FileServices();
    THTTPRequest request;
    request.URL = fURLLocation;
    request.UserAgent = s.UserAgent;
    request.CAFile = s.CAFile;
    request.ConnectTimeout = s.ConnectTimeoutSeconds;
    request.LowSpeedTime = s.LowSpeedSeconds;
    QEventLoop loop;
    QPointer<QObject> ctx = fContext.get();
    THTTPThread thread(request, [ctx, this, &loop](const THTTPResult &r) {
        // Worker thread: hand the result to the main thread.
        QMetaObject::invokeMethod(
            ctx.data(),
            [this, r, &loop] {
                // A transfer that succeeded but brought unusable content is passed on as empty
                // data, and so takes the empty-file branch of LoadFromURLStream instead of
                // DoURLError.
                if (r.Ok)
                    LoadFromURLStream(r.ContentOK ? r.Data : QByteArray(), true);
                else
                    DoURLError(r.Error);
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    thread.Start();
    // The result is queued to the main thread, so the loop must run before Wait: waiting first
    // would leave the call unhandled. It ends when the queued call quits it, after the file has
    // been loaded.
    loop.exec();
    thread.Wait();
    return fBlockReason == brNone;
}

bool TQozFile::LoadFromURLStream(const QByteArray &data, bool fileReadOnly)
{
    // Relies on the order of the file types: those up to and including ftNetwork are refused.
    if (fFileType <= ftNetwork)
        return false;
    LogMessage(QStringLiteral("Loading online file: ") + MaskURLCredentials(GetCurrentFile(true)), 0);
    if (IsFileClearing())
        return true;
    TMainFile *main = Main();
    SetCacheLoaded(false);
    Clear(true);
    SetBlockReason(brNone);
    fCanWrite = true;
    fReadOnly = false;
    SetLoading(true);
    fRealLoading = true;
    if (main)
        main->BeginUpdate();
    bool result = false;
    if (!data.isEmpty()) {
        fLastFileDate = QDateTime::currentDateTimeUtc();
        const int before = fBlockReason;
        try {
            LoadFromArchiveBytes(data, true);
            ResetPasswordPrompts();
            result = true;
            fVersionRefused = false;
            // As with local files, the cache copy is renewed only after the data was parsed; each
            // error below leaves the old one.
            SaveCacheFile();
        } catch (const EQozPassError &) {
            SetBlockReason(brWrongPassword);
        } catch (const EQozXMLError &e) {
            fLastXMLError = QString::fromUtf8(e.what());
            SetBlockReason(brXMLError);
            SetLastFailedFile(this);
            if (before != fBlockReason)
                if (MainWindowChannel *w = FileServices().window)
                    w->PostMessage(WM_FILEERROR, fFileType, 0);
        } catch (const EQozFileError &) {
            SetBlockReason(brNotReadable);
            if (FileServices().ShowError)
                FileServices().ShowError(TranslateStr(825), TranslateStr(2214));
        } catch (const std::exception &e) {
            SetBlockReason(brNotReadable);
            if (FileServices().ShowError)
                FileServices().ShowError(TranslateStr(825),
                                         FormatText(2215, QString::fromUtf8(e.what()), "The database could not be opened: %s"));
        }
    } else if (fileReadOnly) {
        // Empty data leaves the file cleared and the result false; the window is told only when
        // the file is opened read-only.
        if (MainWindowChannel *w = FileServices().window)
            w->SendMessage(WM_URLFILEEMPTY, 0, qintptr(this));
    }
    // The handlers above do not return, so the update is closed and the loading flags are lowered
    // after a failed load as well.
    if (main)
        main->EndUpdate();
    fRealLoading = false;
    SetLoading(false);
    // Set after the load because it was cleared at the start, and before DoFileWriteChanged, which
    // then runs with the final value.
    fReadOnly = fileReadOnly;
    DoFileWriteChanged();
    if (main)
        Fire(main->Events.OnDataUpdated, this);
    return result;
}

void TQozFile::DoURLError(const QString &message)
{
    // The error text can contain the address with its user name and password, so it is masked
    // before it reaches the log.
    LogMessage(MaskURLCredentials(message), 1);
    SetBlockReason(brNotLoaded);
    SetLoading(false);
    // A failed download falls back on the cache copy, loaded once the loading flag is down.
    LoadCacheFile();
}

} // namespace bvx
