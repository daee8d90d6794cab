// Cache copies of phrase files in the user data folder.

#include "phrasefiles/phrase_file.h"

#include "foundation/durable_save.h"
#include "foundation/errors.h"
#include "foundation/system_drives.h"
#include "foundation/system_files.h"
#include "foundation/value_codec.h"
#include "foundation/web_texts.h"
#include "foundation/xml_event_reader.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace bvx {

namespace {

// Names hash the UTF-8 path, so paths that differ only outside ASCII keep
// their own copies.
QString Hash6(const QString &location)
{
    return MD5HexUtf8(location).left(6);
}

QString SafeNamePart(QString s)
{
    s.replace(u'/', u'_');
    s.replace(u':', u'_');
    return s;
}

} // namespace

QString TQozFile::CachePath() const
{
    const QString folder = UserDataFolder();
    switch (fFileType) {
    case ftLocal: {
        const QString path = LocalLocation();
        if (path.isEmpty() || !fCanCache || !(fSaveFailed || IsRemotePath(path)))
            return {};
        return folder + QStringLiteral("Local_Cache_") + Hash6(path) + u'_' +
               QFileInfo(path).fileName();
    }
    case ftNetwork:
        if (!fCanCache || fServerLocation.isEmpty())
            return {};
        return folder + QStringLiteral("Network_Cache_") + Hash6(fServerLocation) + u'_' +
               SafeNamePart(fServerLocation) + QStringLiteral(".qzp");
    case ftURL:
        if (!fCanCache || fURLLocation.isEmpty())
            return {};
        return folder + QStringLiteral("HTTP_Cache_") + Hash6(fURLLocation) + u'_' +
               SafeNamePart(fURLLocation.mid(fURLLocation.lastIndexOf(u'/') + 1));
    case ftSQL:
        if (!fCanCache || fSQLLocation.isEmpty())
            return {};
        return folder + QStringLiteral("SQL_Cache_") + Hash6(fSQLLocation) +
               QStringLiteral("_phrases.qozdb");
    default:
        return {};
    }
}

void TQozFile::DeleteCacheFile()
{
    const QString cache = CachePath();
    if (!cache.isEmpty())
        QFile::remove(cache);
}

void TQozFile::TempLoadCache()
{
    fTempCacheLoaded = true;
    fCacheLoaded = true;
    LoadCacheFile();
}

bool TQozFile::LoadCacheFile()
{
    const QString cache = CachePath();
    if (cache.isEmpty() || !QFileInfo::exists(cache)) {
        SetCacheLoaded(false);
        if (!IsSpecialFile())
            SetBlockReason(brNotLoaded);
        return false;
    }
    SetCacheLoaded(true);
    RemoveSaveLeftovers(cache);
    SetBlockReason(fFileType == ftNetwork ? brNotLoaded : fFileType == ftSQL ? brNotReadable : brNone);
    fBusy = false;
    fShowInsertMenu = !GetReadOnly(true);
    if (fVersionRefused) {
        QFile::remove(cache);
        return false;
    }
    if (fLoading)
        return false;
    LogMessage(QStringLiteral("Loading Cache file: ") + cache, 0);
    if (fFileType == ftSQL) {
        // The copy is an SQLite database of its own; the file stays blocked.
        const bool ok = LoadSQLFile(false, QStringLiteral("12|") + cache);
        SetCacheLoaded(true);
        SetBlockReason(brNotReadable);
        fShowInsertMenu = !GetReadOnly(true);
        return ok;
    }
    TMainFile *main = Main();
    try {
        Clear(true);
        SetLoading(true);
        fRealLoading = true;
        if (main)
            main->BeginUpdate();
        QFile file(cache);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        try {
            if (!bytes.isEmpty()) {
                if (bytes.startsWith("PK")) {
                    const QFileInfo local(LocalLocation());
                    fLastFileDate = fFileType == ftLocal && local.exists()
                                        ? local.lastModified().toUTC()
                                        : QDateTime::currentDateTimeUtc();
                    LoadFromArchiveBytes(bytes, true);
                } else {
                    fLastFileDate = QFileInfo(cache).lastModified().toUTC();
                    TMobileModeScope mode(IsMobileFile());
                    ParseBareDocument(bytes);
                }
                ResetPasswordPrompts();
            }
        } catch (const EQozPassError &e) {
            LogMessage(QString::fromUtf8(e.what()), 35);
            if (!IsSpecialFile())
                SetBlockReason(brWrongPassword);
        } catch (const std::exception &e) {
            LogMessage(QString::fromUtf8(e.what()), 35);
            SetBlockReason(brXMLError);
        }
        if (main) {
            Fire(main->Events.OnDataUpdated, this);
            main->EndUpdate();
        }
        fRealLoading = false;
        SetLoading(false);
    } catch (const std::exception &e) {
        fRealLoading = false;
        SetLoading(false);
        ShowErrorBox("[01] ", QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TQozFile::SaveCacheFile()
{
    if (!Main() || IsLocalSQLite())
        return;
    const QString cache = CachePath();
    if (cache.isEmpty())
        return;
    if (fVersionRefused) {
        QFile::remove(cache);
        return;
    }
    const QString folder = QFileInfo(cache).absolutePath();
    // A cache folder that cannot be made is reported like any cache write error.
    try {
        if (!QDir(folder).exists() && !ForceDirs(folder))
            throw EQozFileError(QStringLiteral("Folder cannot be created"));
    } catch (const std::exception &e) {
        ShowErrorBox("[04] ", QString::fromUtf8(e.what()) + QStringLiteral("\rCache: ") + folder);
        return;
    }
    if (QFileInfo::exists(cache) && !HasWritePermission(cache))
        return;
    fSaving = true;
    TMainFile *main = Main();
    Fire(main->Events.OnStartSave, this);
    try {
        if (fFileType != ftSQL) {
            QByteArray bytes;
            if (!WriteToStream(bytes))
                throw EQozFileError(QStringLiteral("The cache copy cannot be built"));
            TDurableSaveFile out(cache);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
                !out.Commit())
                throw EQozFileError(out.errorString());
            if (fCacheLoaded)
                fLastFileDate = QFileInfo(cache).lastModified().toUTC();
        }
    } catch (const std::exception &e) {
        ShowErrorBox("[04] ", QString::fromUtf8(e.what()));
    }
    fSaving = false;
    Fire(main->Events.OnEndSave, this);
}

} // namespace bvx
