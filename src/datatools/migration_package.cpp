/*
 * Packs settings and phrase files into an encrypted zip and unpacks such a zip on another machine,
 * rewriting the stored paths to fit. Writing builds the archive under a temporary name and renames
 * it once libzip has closed it. Restoring checks all entries first, reads the old folders from the
 * info entry, extracts the settings, then walks the phrase list in the restored configuration to
 * place each packed phrase file. Both directions meet in the entry names: a fixed prefix, for
 * phrase files a hash of the old folder, and the file name, joined by backslashes.
 */
#include "datatools/migration_package.h"

#include "foundation/codepage.h"
#include "foundation/xml_config_file.h"
#include "phrasefiles/qzp_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace bvx
{

namespace
{

constexpr quint64 kMaxEntrySize = quint64(1) << 30; // 1 GiB
// Highest accepted unpacked-to-packed size ratio, in whole numbers because the division in
// ListEntries truncates.
constexpr quint64 kMaxRatio = 200;
const QString kInfoEntry = QStringLiteral("info.txt");
const QString kLocal = QStringLiteral("LocalAppData");
const QString kCommon = QStringLiteral("CommonAppData");
const QString kPhraseFiles = QStringLiteral("PhraseFiles");

// Discards instead of closing, so an early return drops pending changes and writes no archive.
// After a successful zip_close the handle is already freed and must be released from the pointer,
// or it would be freed twice.
struct TZipCloser {
    void operator()(zip_t *Z) const
    {
        if (Z)
            zip_discard(Z);
    }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

// Empty stays empty: adding a slash would turn "no folder" into the file system root.
QString Slash(const QString &P)
{
    return P.isEmpty() || P.endsWith(u'/') ? P : P + u'/';
}

QString ZipError(zip_t *Z)
{
    return QString::fromUtf8(zip_strerror(Z));
}

// Adds Src as Entry, AES-encrypted with the DOS archive attribute; Src is
// the archive's from then on (freed here when it cannot be added).
bool AddSource(zip_t *Z, const QString &Entry, zip_source_t *Src, const QByteArray &Password,
               QString &Error)
{
    // With ZIP_FL_OVERWRITE a second entry of the same name replaces the first instead of failing
    // the call.
    const zip_int64_t i = zip_file_add(Z, Entry.toUtf8().constData(), Src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (i < 0) {
        // libzip takes over the source only when the add succeeds, so it is freed here but not on
        // the failure path below, where the archive already owns it.
        zip_source_free(Src);
        Error = ZipError(Z);
        return false;
    }
    if (zip_file_set_encryption(Z, zip_uint64_t(i), ZIP_EM_AES_128, Password.constData()) < 0 ||
        zip_file_set_external_attributes(Z, zip_uint64_t(i), 0, ZIP_OPSYS_DOS, 0x20) < 0) {
        Error = ZipError(Z);
        return false;
    }
    return true;
}

// Adds the file Path as Entry (streamed from disk when the archive closes).
bool AddFile(zip_t *Z, const QString &Entry, const QString &Path, const QByteArray &Password, QString &Error)
{
    // Start 0 and length 0 mean the whole file. Its contents are read at zip_close, so the file
    // must stay in place until then, and a read error shows up there, not here.
    zip_source_t *src = zip_source_file(Z, QFile::encodeName(Path).constData(), 0, 0);
    if (!src) {
        Error = ZipError(Z);
        return false;
    }
    return AddSource(Z, Entry, src, Password, Error);
}

// Adds a private copy of Data as an entry, so the caller's array may go away at once. The extra
// byte keeps the malloc size above zero for empty data, since malloc(0) may return null.
bool AddBytes(zip_t *Z, const QString &Entry, const QByteArray &Data, const QByteArray &Password, QString &Error)
{
    // libzip keeps the bytes until the archive closes.
    void *copy = malloc(size_t(Data.size()) + 1);
    if (!copy)
        return false;
    memcpy(copy, Data.constData(), size_t(Data.size()));
    // The final 1 hands the buffer to libzip, which releases it with free(); it therefore has to
    // come from malloc. Only when no source was made is it freed here.
    zip_source_t *src = zip_source_buffer(Z, copy, zip_uint64_t(Data.size()), 1);
    if (!src) {
        free(copy);
        Error = ZipError(Z);
        return false;
    }
    return AddSource(Z, Entry, src, Password, Error);
}

// One entry of an opened package.
struct TEntry {
    // Position in the archive; extraction opens entries by it, so duplicate names remain
    // distinguishable.
    zip_uint64_t Index = 0;
    QString Name;     // as stored, with "\"
    QString BareName; // its last component
    // Unpacked size the archive declares, 0 if it declares none. ExtractTo treats it as an upper
    // limit.
    quint64 Size = 0;
};

// The entries of a package, checked: every name has a last component and
// none holds "..", none is over the size or ratio limits.
bool ListEntries(zip_t *Z, const QString &Package, std::vector<TEntry> &Out, QString &Error)
{
    const zip_int64_t n = zip_get_num_entries(Z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(Z, zip_uint64_t(i), 0, &st) < 0 || !st.name) {
            Error = QStringLiteral("%1: %2").arg(Package, ZipError(Z));
            return false;
        }
        TEntry e;
        e.Index = zip_uint64_t(i);
        e.Name = QString::fromUtf8(st.name);
        // Works on a copy with unified separators, so both kinds of slash are split while Name
        // keeps its stored form. The comparison is by whole component: "a\..\b" is refused, "a..b"
        // passes. A name ending in a separator has an empty last part, so a directory entry
        // rejects the whole package.
        const QStringList parts = QString(e.Name).replace(u'\\', u'/').split(u'/');
        e.BareName = parts.last();
        if (parts.contains(QStringLiteral("..")) || e.BareName.isEmpty() || e.BareName == u'.') {
            Error = QStringLiteral("%1: the entry \"%2\" has no usable name").arg(Package, e.Name);
            return false;
        }
        e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const quint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // Entries up to 4096 bytes skip the ratio test, as tiny files can pack extremely well.
        // Example: 1048576 bytes packed into 5000 give 209 and are refused; packed into 6000 they
        // give 174 and pass. The packed == 0 test also guards the division.
        if (e.Size > kMaxEntrySize || (e.Size > 4096 && (packed == 0 || e.Size / packed > kMaxRatio))) {
            Error = QStringLiteral("%1: the entry \"%2\" is too large").arg(Package, e.Name);
            return false;
        }
        Out.push_back(e);
    }
    return true;
}

// Ignores case and returns the first match, or null. The result points into Entries, so the vector
// must outlive it and not grow meanwhile.
const TEntry *FindEntry(const std::vector<TEntry> &Entries, const QString &Name)
{
    for (const TEntry &e : Entries)
        if (e.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// Streams an entry into Target (replaced only once complete).
bool ExtractTo(zip_t *Z, const TEntry &E, const QString &Target, QString &Error)
{
    zip_file_t *f = zip_fopen_index(Z, E.Index, 0);
    if (!f) {
        Error = QStringLiteral("%1: %2").arg(E.Name, ZipError(Z));
        return false;
    }
    // QSaveFile writes to a temporary file and swaps it in on commit, so a failed extraction
    // leaves an existing Target untouched. The folder must already exist; callers create it.
    QSaveFile out(Target);
    bool ok = out.open(QIODevice::WriteOnly);
    std::vector<char> buf(1 << 16);
    quint64 total = 0;
    while (ok) {
        const zip_int64_t got = zip_fread(f, buf.data(), buf.size());
        if (got < 0) {
            Error = QStringLiteral("%1: %2").arg(E.Name, QString::fromUtf8(zip_file_strerror(f)));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += quint64(got);
        // The declared size passed the limits in ListEntries, but the stream could still yield
        // more. Counting the real bytes before writing them stops it at the first block beyond the
        // declaration.
        if (total > kMaxEntrySize || total > E.Size) {
            Error = QStringLiteral("%1: larger than it says").arg(E.Name);
            ok = false;
            break;
        }
        ok = out.write(buf.data(), got) == got;
    }
    zip_fclose(f);
    if (ok && !out.commit()) {
        ok = false;
    }
    if (!ok) {
        out.cancelWriting();
        // Read errors have set their own text above; open, write and commit failures have not, and
        // take theirs from the file.
        if (Error.isEmpty())
            Error = QStringLiteral("%1: %2").arg(Target, out.errorString());
    }
    return ok;
}

// Reads a whole entry into memory. An empty result is valid for an empty entry, so callers must
// look at Error to detect failure.
QByteArray ReadEntry(zip_t *Z, const TEntry &E, QString &Error)
{
    zip_file_t *f = zip_fopen_index(Z, E.Index, 0);
    if (!f) {
        Error = ZipError(Z);
        return {};
    }
    QByteArray data(qsizetype(E.Size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), E.Size);
    zip_fclose(f);
    if (got < 0 || quint64(got) != E.Size) {
        Error = QStringLiteral("%1: cannot be read").arg(E.Name);
        return {};
    }
    return data;
}

// Extracts every entry below Prefix into Folder under its bare name;
// "config.xml" goes to SettingsFile when that is given.
bool ExtractFolder(zip_t *Z, const std::vector<TEntry> &Entries, const QString &Prefix, const QString &Folder,
                   const QString &SettingsFile, QString &Error)
{
    QDir().mkpath(Folder);
    for (const TEntry &e : Entries) {
        if (!e.Name.startsWith(Prefix + u'\\', Qt::CaseInsensitive))
            continue;
        // Only the last component is used, so subfolders are flattened: "LocalAppData\a\b.txt"
        // lands as b.txt directly in Folder. If two entries share a bare name, the later one wins.
        QString target = Slash(Folder) + e.BareName;
        if (!SettingsFile.isEmpty() && e.BareName.compare(QLatin1String("config.xml"), Qt::CaseInsensitive) == 0) {
            target = SettingsFile;
            QDir().mkpath(QFileInfo(target).absolutePath());
        }
        // Stops at the first failure; files extracted before it stay on disk.
        if (!ExtractTo(Z, e, target, Error))
            return false;
    }
    return true;
}

// Brings a folder to a comparable form: "C:\Data\" and "C:/Data" both become "C:/Data".
QString NormalFolder(QString F)
{
    F.replace(u'\\', u'/');
    while (F.endsWith(u'/'))
        F.chop(1);
    return F;
}

} // namespace

// Uppercase hex MD5, 32 characters, of the exact text given. Case, slash style and the trailing
// separator all change the key, so writer and restorer must both pass the unmodified result of
// StoredFolderOf.
QString MigrationFolderKey(const QString &FolderWithSeparator)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(FolderWithSeparator.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Accepts both separators by hand, because a path stored on Windows may be examined on a system
// where QFileInfo does not split at backslashes. "C:\Docs\x" gives "C:\Docs\", separator included;
// a bare file name gives an empty string.
QString StoredFolderOf(const QString &Path)
{
    const int at = int(qMax(Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/')));
    return at < 0 ? QString() : Path.left(at + 1);
}

// An empty folder matches nothing, not even another empty one, so a folder missing from the info
// entry cannot claim any path.
bool SameStoredFolder(const QString &A, const QString &B)
{
    return !A.isEmpty() && !B.isEmpty() && NormalFolder(A).compare(NormalFolder(B), Qt::CaseInsensitive) == 0;
}

bool WriteMigrationPackage(const QString &Target, const TMigrationSource &Source, QString &Error)
{
    const QByteArray password = QzpArchivePassword();
    const QFileInfo target(Target);
    // Placed beside the target so that the final rename stays within one directory.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    int err = 0;
    TZipPtr z(zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err));
    if (!z) {
        Error = QStringLiteral("%1: cannot be created").arg(Target);
        return false;
    }
    // Lines of key=value joined by a carriage return; RestoreMigrationPackage splits at the same
    // character and looks for these same keys.
    const QStringList info = {QStringLiteral("Version=%1").arg(Source.Version),
                              QStringLiteral("MinVersion=%1").arg(kMigrationMinVersion),
                              QStringLiteral("LocalAppData=") + Source.Folders.LocalAppData,
                              QStringLiteral("CommonAppData=") + Source.Folders.CommonAppData,
                              QStringLiteral("UserMyDocs=") + Source.Folders.UserMyDocs};
    bool ok = AddBytes(z.get(), kInfoEntry, StringToAnsi(info.join(u'\r')), password, Error);
    // Missing files are skipped without an error. Once ok is false further calls do nothing, which
    // preserves the first error message.
    const auto addIf = [&](const QString &Folder, const QString &File) {
        if (ok && !File.isEmpty() && QFileInfo(File).isFile())
            ok = AddFile(z.get(), Folder + u'\\' + QFileInfo(File).fileName(), File, password, Error);
    };
    addIf(kLocal, Source.ConfigFile);
    // When both folders are the same, a second copy of the configuration is not packed.
    if (!SameStoredFolder(Source.Folders.CommonAppData, Source.Folders.LocalAppData))
        addIf(kCommon, Source.CommonConfigFile);
    addIf(kLocal, Source.LearnedWordsFile);
    addIf(kLocal, Source.UpdatesFile);
    for (const QString &file : Source.PhraseFiles) {
        if (!ok)
            break;
        if (!QFileInfo(file).isFile())
            continue;
        // The folder hash keeps files of the same name from different folders apart, and lets the
        // restorer find each one from its old path alone.
        ok = AddFile(z.get(), kPhraseFiles + u'\\' + MigrationFolderKey(StoredFolderOf(file)) + u'\\' +
                                  QFileInfo(file).fileName(),
                     file, password, Error);
    }
    if (ok) {
        // Here libzip actually reads the added files and writes the archive. If that fails the
        // handle stays valid and TZipPtr discards it.
        if (zip_close(z.get()) < 0) {
            Error = QStringLiteral("%1: %2").arg(Target, ZipError(z.get()));
            ok = false;
        } else {
            z.release();
        }
    }
    if (ok) {
        // The package replaces an old one only once it is complete.
        QFile::remove(Target);
        // QFile::rename refuses to overwrite, which is why the old target is removed just before.
        ok = QFile::rename(temp, Target);
        if (!ok)
            Error = QStringLiteral("%1: cannot be written").arg(Target);
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

// Restored becomes true only at the very end. A package that is too new is reported through TooNew
// without an error text; the other early returns carry Error. Files extracted before a failure are
// not rolled back.
TMigrationResult RestoreMigrationPackage(const QString &Package, const TMigrationFolders &Here,
                                         const TMigrationHooks &Hooks)
{
    TMigrationResult r;
    int err = 0;
    TZipPtr z(zip_open(QFile::encodeName(Package).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        r.Error = QStringLiteral("%1: not a migration package").arg(Package);
        return r;
    }
    const QByteArray password = QzpArchivePassword();
    // Needed before any entry is read, since ReadEntry and ExtractTo open entries without passing
    // a password.
    zip_set_default_password(z.get(), password.constData());
    std::vector<TEntry> entries;
    if (!ListEntries(z.get(), Package, entries, r.Error))
        return r;
    const TEntry *infoEntry = FindEntry(entries, kInfoEntry);
    if (!infoEntry) {
        r.Error = QStringLiteral("%1: not a migration package").arg(Package);
        return r;
    }
    const QByteArray infoBytes = ReadEntry(z.get(), *infoEntry, r.Error);
    if (!r.Error.isEmpty()) {
        r.Error = Package + QStringLiteral(": ") + r.Error;
        return r;
    }
    TMigrationFolders old;
    for (const QString &line : AnsiToString(infoBytes).split(u'\r')) {
        // Only the first equals sign separates, so a path that contains one survives:
        // "UserMyDocs=C:\a=b\" yields "C:\a=b\". Folder values are not trimmed.
        const int eq = int(line.indexOf(u'='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1);
        if (key == QLatin1String("MinVersion"))
            r.MinVersion = value.trimmed().toInt();
        else if (key == kLocal)
            old.LocalAppData = value;
        else if (key == kCommon)
            old.CommonAppData = value;
        else if (key == QLatin1String("UserMyDocs"))
            old.UserMyDocs = value;
    }
    // Checked before the first extraction, so a refused package changes nothing on disk. An equal
    // version is accepted.
    if (r.MinVersion > kMigrationMinVersion) {
        r.TooNew = true;
        return r;
    }

    const QString userData = Slash(Here.LocalAppData);
    bool ok = true;
    // ExtractFolder creates its folder even if no entry matches; this test avoids making the
    // common folder for nothing. Common files go first, so if both folders coincide here, the
    // user's own files overwrite them.
    if (std::any_of(entries.begin(), entries.end(),
                    [](const TEntry &e) { return e.Name.startsWith(kCommon + u'\\', Qt::CaseInsensitive); }))
        ok = ExtractFolder(z.get(), entries, kCommon, Here.CommonAppData, {}, r.Error);
    if (ok)
        ok = ExtractFolder(z.get(), entries, kLocal, userData, Here.SettingsFile, r.Error);
    if (!ok)
        return r;

    QString config = Here.SettingsFile.isEmpty() ? userData + QStringLiteral("config.xml") : Here.SettingsFile;
    // The user's configuration counts only if the package brought one; otherwise the common one is
    // used, even when an older user configuration exists here.
    if (!FindEntry(entries, kLocal + QStringLiteral("\\config.xml")) || !QFileInfo::exists(config))
        config = Slash(Here.CommonAppData) + QStringLiteral("config.xml");
    if (!QFileInfo::exists(config)) {
        r.Error = QStringLiteral("Configuration file not found!");
        return r;
    }
    const QString empty = QStringList{QStringLiteral("<xml>"), QStringLiteral("<qozconfig>"),
                                      QStringLiteral("</qozconfig>"), QStringLiteral("</xml>")}
                              .join(u'\r');
    TXMLConfigFile xml(config, QStringLiteral("utf-8"), empty);
    QDomElement phrases = xml.FindNode(QStringLiteral("qozconfig/PhraseFile/Data/phrases"));
    if (phrases.isNull()) {
        r.Error = QStringLiteral("No phrase file information");
        return r;
    }
    // QDomElement is a shared handle, so changing the by-value parameter edits the document
    // itself. All children are removed first, so no old text remains beside the new.
    const auto setText = [](QDomElement E, const QString &Text) {
        while (E.hasChildNodes())
            E.removeChild(E.firstChild());
        E.appendChild(E.ownerDocument().createTextNode(Text));
    };
    // Looks through the paths restored so far in this run, ignoring case.
    const auto inList = [&](const QString &Path) {
        for (const QString &p : r.PhraseFiles)
            if (p.compare(Path, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (QDomElement e = phrases.firstChildElement(); !e.isNull() && ok; e = e.nextSiblingElement()) {
        const QString kind = e.tagName();
        const bool special = kind == QLatin1String("lastused") || kind == QLatin1String("clipboard") ||
                             kind == QLatin1String("lastsentence");
        if (kind != QLatin1String("file") && !special)
            continue;
        QDomElement sql = e.firstChildElement(QStringLiteral("sql"));
        if (sql.isNull())
            continue;
        const QString value = sql.text();
        if (kind == QLatin1String("file") && value.trimmed().isEmpty())
            continue;
        // Everything up to the first bar is a prefix: "12|C:\Docs\x" gives the path "C:\Docs\x".
        // Without a bar the whole value is the path.
        const int bar = int(value.indexOf(u'|'));
        const QString oldPath = bar < 0 ? value : value.mid(bar + 1);
        const QString oldFolder = StoredFolderOf(oldPath);
        const QString name = oldPath.mid(oldFolder.size());
        if (name.isEmpty())
            continue;
        const TEntry *entry =
            FindEntry(entries, kPhraseFiles + u'\\' + MigrationFolderKey(oldFolder) + u'\\' + name);
        if (!entry)
            continue; // not packed: its entry stays as it is
        // The new folder is picked in order: special files go to the user data folder; a folder
        // without backslashes that exists here is kept; the old user data and documents folders
        // map to their counterparts; for the rest the hook is asked, with the user data folder as
        // fallback when there is no hook or no answer.
        QString folder, chosenName = name;
        if (special) {
            folder = userData;
        } else if (!oldFolder.contains(u'\\') && QFileInfo(oldFolder).isDir()) {
            folder = Slash(oldFolder);
        } else if (SameStoredFolder(oldFolder, old.LocalAppData)) {
            folder = userData;
        } else if (SameStoredFolder(oldFolder, old.UserMyDocs)) {
            folder = Slash(Here.UserMyDocs);
        } else {
            const QString chosen = Hooks.AskPhraseFilePath ? Hooks.AskPhraseFilePath(name) : QString();
            if (chosen.isEmpty()) {
                folder = userData;
            } else {
                folder = Slash(QFileInfo(chosen).absolutePath());
                chosenName = QFileInfo(chosen).fileName();
            }
        }
        // Files from different old folders can end up in the same new one. If "C:\A\x" was already
        // placed as "/u/x", then "D:\B\x" goes to "/u/", the key of "D:\B\", and "/x".
        if (!special && inList(folder + name)) {
            folder += MigrationFolderKey(oldFolder) + u'/';
        }
        if (!entry) {
            // A file that was not packed keeps its entry.
            continue;
        }
        QDir().mkpath(folder);
        QString target = folder + chosenName;
        ok = ExtractTo(z.get(), *entry, target, r.Error);
        if (!ok)
            break;
        // Done only after the extraction succeeded, so the entry is never pointed at a file that
        // was not written.
        setText(sql, QStringLiteral("12|") + target);
        r.PhraseFiles << folder + name;
        if (special)
            continue;
        QDomElement sync = e.firstChildElement(QStringLiteral("syncpath"));
        if (!sync.isNull() && !sync.text().trimmed().isEmpty()) {
            const QString hub = sync.text();
            const QString hubFolder = StoredFolderOf(hub);
            // A hub folder that exists here in local notation is kept. Otherwise the hook is
            // asked, and without an answer the old text stays.
            if (hubFolder.contains(u'\\') || !QFileInfo(hubFolder).isDir()) {
                const QString chosen = Hooks.AskHubFile ? Hooks.AskHubFile(hub.mid(hubFolder.size())) : QString();
                if (!chosen.isEmpty())
                    setText(sync, chosen);
            }
        }
    }
    if (!ok)
        return r;

    // The backup folder.
    const QString section = QStringLiteral("Phrase File");
    QString backup = xml.ReadString(section, QStringLiteral("BackupPath"), userData);
    // A backslash marks a path from Windows, which is replaced even if a folder of that odd name
    // existed here.
    if (backup.contains(u'\\') || !QFileInfo(backup).isDir()) {
        // Turned to backslashes so that the search below matches a path stored with either
        // separator.
        const QString win = QString(backup).replace(u'/', u'\\');
        if (win.contains(QLatin1String("\\AppData\\Roaming\\Brevantix"), Qt::CaseInsensitive) ||
            SameStoredFolder(backup, old.LocalAppData)) {
            backup = userData;
        } else {
            backup = Hooks.AskBackupFolder ? Hooks.AskBackupFolder() : QString();
            if (backup.isEmpty())
                backup = userData;
        }
    }
    xml.WriteString(section, QStringLiteral("BackupPath"), backup);
    try {
        // Failure to save arrives as an exception and is turned into Error; Restored then stays
        // false although the files are already in place.
        xml.UpdateFile(false);
    } catch (const std::exception &E) {
        r.Error = QStringLiteral("%1: %2").arg(config, QString::fromUtf8(E.what()));
        return r;
    }
    r.ConfigFile = config;
    r.Restored = true;
    return r;
}

} // namespace bvx
