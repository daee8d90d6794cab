// Files attached to phrases (embedded files, recordings, HTML images) and tags.

#include "foundation/errors.h"
#include "phrasedata/data_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bvx {

// ---------------------------------------------------------------- temporary folder

namespace {

void EnsurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0) {
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            throw EQozFileError(QStringLiteral("Cannot create folder") + QStringLiteral("\rTemp: ") +
                                path);
        if (lstat(native.constData(), &st) != 0)
            throw EQozFileError(QStringLiteral("Cannot open folder\rTemp: ") + path);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        throw EQozFileError(QStringLiteral("Folder is not private to this user\rTemp: ") + path);
}

} // namespace

QString ProgramTempFolder(bool create)
{
    QString folder = Services().tempFolder;
    if (folder.isEmpty()) {
        QString base = qEnvironmentVariable("TMPDIR");
        if (base.isEmpty())
            base = QStringLiteral("/tmp");
        while (base.size() > 1 && base.endsWith(u'/'))
            base.chop(1);
        folder = base + QStringLiteral("/BrevantixTemp-") + QString::number(getuid()) + u'/';
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (create)
        EnsurePrivateFolder(folder.left(folder.size() - 1));
    return folder;
}

QString SafeBaseName(const QString &name)
{
    QString n = name;
    const qsizetype slash = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
    if (slash >= 0)
        n = n.mid(slash + 1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(QChar(0)))
        return {};
    return n;
}

bool WriteFileNoFollow(const QString &path, const QByteArray &data)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

QByteArray ReadFileBytes(const QString &path, bool *ok)
{
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

QString TQozPhrase::FilesFolder() const
{
    return ProgramTempFolder(false) + QStringLiteral("p") + QString::number(fFolderKey) + u'/';
}

namespace {

QString EnsureFilesFolder(const TQozPhrase *phrase)
{
    ProgramTempFolder(true);
    const QString folder = phrase->FilesFolder();
    EnsurePrivateFolder(folder.left(folder.size() - 1));
    return folder;
}

QDateTime LastWrite(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.lastModified() : QDateTime();
}

bool CopyInto(const QString &source, const QString &target)
{
    bool ok = false;
    const QByteArray data = ReadFileBytes(source, &ok);
    if (!ok)
        return false;
    QFile::remove(target);
    return WriteFileNoFollow(target, data);
}

} // namespace

// Location of a listed file: the phrase's folder, then the temporary folder
// and its "ClbData" subfolder.
QString TQozPhrase::FileIn(const QString &name) const
{
    const QString base = SafeBaseName(name);
    if (base.isEmpty())
        return {};
    const QString own = FilesFolder() + base;
    if (QFileInfo::exists(own))
        return own;
    const QString root = ProgramTempFolder(false);
    if (QFileInfo::exists(root + base))
        return root + base;
    if (QFileInfo::exists(root + QStringLiteral("ClbData/") + base))
        return root + QStringLiteral("ClbData/") + base;
    return own;
}

// ---------------------------------------------------------------- embedded files

void TQozPhrase::RegisterEmbFile(const QString &name, int index)
{
    const QDateTime t = LastWrite(FilesFolder() + name);
    fFileDates[name] = t.isValid() ? t : QDateTime::currentDateTime();
    if (index < 0) {
        fFiles << name;
        fFileChanged[int(fFiles.size() - 1)] = true;
    } else {
        fFileChanged[index] = true;
    }
}

void TQozPhrase::AddEmbFile(const QString &filePath)
{
    CheckSQLLoaded(false);
    if (!CheckCanChange(false, false))
        return;
    const QString name = SafeBaseName(filePath);
    if (name.isEmpty())
        return;
    const QString folder = EnsureFilesFolder(this);
    CopyInto(filePath, folder + name);
    RegisterEmbFile(name, int(fFiles.indexOf(name)));
    ContentModified = true;
    DoModified(true);
}

void TQozPhrase::DeleteEmbFile(int index)
{
    CheckSQLLoaded(false);
    if (index < 0 || index >= fFiles.size() || !CheckCanChange(false, false))
        return;
    const QString name = fFiles.at(index);
    QFile::remove(FilesFolder() + name);
    fFileDates.remove(name);
    fFiles.removeAt(index);
    QMap<int, bool> shifted;
    for (auto it = fFileChanged.cbegin(); it != fFileChanged.cend(); ++it)
        if (it.key() != index)
            shifted[it.key() > index ? it.key() - 1 : it.key()] = it.value();
    fFileChanged = shifted;
    ContentModified = true;
    DoModified(true);
}

void TQozPhrase::ClearEmbFiles()
{
    for (int i = int(fFiles.size()) - 1; i >= 0; --i)
        DeleteEmbFile(i);
}

QString TQozPhrase::EmbeddedFile() const
{
    return fFiles.isEmpty() ? QString() : FilesFolder() + fFiles.first();
}

void TQozPhrase::SetEmbeddedFile(const QString &filePath)
{
    ClearEmbFiles();
    AddEmbFile(filePath);
}

bool TQozPhrase::CheckEmbFilesUpdated()
{
    bool any = false;
    for (int i = 0; i < fFiles.size(); ++i) {
        const QString &name = fFiles.at(i);
        const QDateTime now = LastWrite(FilesFolder() + name);
        if (now.isValid() && now > fFileDates.value(name)) {
            fFileChanged[i] = true;
            fFileDates[name] = now;
            ContentModified = true;
            any = true;
        }
    }
    if (any)
        DoModified(true);
    return any;
}

void TQozPhrase::AddSQFile(const QString &filePath, QString &name)
{
    CheckSQLLoaded(false);
    name.clear();
    if (!CheckCanChange(false, false))
        return;
    const QString file = SafeBaseName(filePath);
    if (file.isEmpty())
        return;
    const QString folder = EnsureFilesFolder(this);
    CopyInto(filePath, folder + file);
    if (!fSQFiles.contains(file))
        fSQFiles << file;
    fSQTimes[file] = LastWrite(folder + file);
    name = QFileInfo(file).completeBaseName();
    DoModified(true);
}

bool TQozPhrase::CheckSQFilesUpdated()
{
    bool any = false;
    for (const QString &name : fSQFiles) {
        const QDateTime now = LastWrite(FileIn(name));
        auto it = fSQTimes.find(name);
        if (it == fSQTimes.end() || !it->isValid()) {
            fSQTimes[name] = now;
            any = true;
        } else if (*it != now) {
            *it = now;
            any = true;
        }
    }
    return any;
}

void TQozPhrase::CollectSQFiles(const QString &text)
{
    fSQTimes.clear();
    fSQFiles.clear();
    const MacroServices *macros = Services().macros;
    auto scan = [&](const QString &macroName, bool withClbData) {
        const QString open = QStringLiteral("{#") + macroName;
        int pos = 1;
        while (true) {
            const int at = datatext::FindUnescaped(text, open, QStringLiteral("\\\\\\"), pos,
                                                   Qt::CaseInsensitive);
            if (at == 0)
                return;
            const int close = datatext::FindMatchingClose(text, at, QStringLiteral("{#"),
                                                          QStringLiteral("\\\\\\"),
                                                          QStringLiteral("}"));
            if (close == 0)
                return;
            const int bodyStart = at + int(open.size()) + 1;
            QString body = text.mid(bodyStart - 1, close - bodyStart);
            QString variable, embed, rest = body;
            if (macros)
                macros->SplitMacroBody(body, variable, embed, rest);
            const QString name = SafeBaseName(rest.trimmed() + QStringLiteral(".sqx"));
            if (!name.isEmpty() && !fSQFiles.contains(name)) {
                const QString root = ProgramTempFolder(false);
                if (QFileInfo::exists(FilesFolder() + name) || QFileInfo::exists(root + name) ||
                    (withClbData && QFileInfo::exists(root + QStringLiteral("ClbData/") + name))) {
                    fSQFiles << name;
                    fSQTimes[name] = LastWrite(FileIn(name));
                }
            }
            pos = close + 1;
        }
    };
    scan(QStringLiteral("sequorix"), true);
    scan(QStringLiteral("kestrawl"), false);
}

QString TQozPhrase::TakeHTMLImage(const QString &path)
{
    const QString folder = EnsureFilesFolder(this);
    const QString base = SafeBaseName(path);
    QString entry;
    if (fHTMLImages.contains(base)) {
        entry = base;
    } else {
        bool ok = false;
        const QByteArray data = ReadFileBytes(path, &ok);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(data.constData()),
                                uInt(data.size()));
        const QString ext = QFileInfo(base).suffix();
        entry = QStringLiteral("%1").arg(quint64(crc), 32, 16, QLatin1Char('0')).toUpper() +
                (ext.isEmpty() ? QString() : u'.' + ext);
        if (ok && folder + entry != path)
            CopyInto(path, folder + entry);
        fHTMLImages << entry;
    }
    return QStringLiteral("[QOZ_IMAGE/%1]").arg(entry);
}

qint64 TQozPhrase::GetFilesSize() const
{
    qint64 size = 0;
    for (const QStringList *list : {&fHTMLImages, &fSQFiles, &fFiles})
        for (const QString &name : *list) {
            const QFileInfo fi(FileIn(name));
            if (fi.isFile())
                size += fi.size();
        }
    return size;
}

void TQozPhrase::StartLoadingEmbFiles()
{
    EnsureFilesFolder(this);
    fGraphic.clear();
    fGraphicFileName.clear();
    fOLE.clear();
    fOLEFileName.clear();
    fHTMLImages.clear();
    fSQFiles.clear();
    fSQTimes.clear();
    fFiles.clear();
    fFileChanged.clear();
}

void TQozPhrase::EndLoadingEmbFiles()
{
    fOldGraphicFileName = fGraphicFileName;
    fOldOLEFileName = fOLEFileName;
    fOldHTMLImages = fHTMLImages;
    fOldSQFiles = fSQFiles;
    fOldFiles = fFiles;
}

// ---------------------------------------------------------------- tags

void TQozPhrase::InsertTagSorted(const QString &tag)
{
    qsizetype i = 0;
    while (i < fTags.size() && QString::compare(fTags.at(i), tag, Qt::CaseInsensitive) < 0)
        ++i;
    fTags.insert(i, tag);
}

bool TQozPhrase::AddTag(const QString &tag, QString &added)
{
    added.clear();
    QString t = tag;
    t.remove(u'#');
    t = datatext::TrimBlanks(t.left(32));
    if (t.isEmpty())
        return false;
    CheckSQLLoaded(false);
    if (!CheckCanChange(false, false))
        return false;
    if (datatext::ListContains(fTags, t))
        return false;
    InsertTagSorted(t);
    if (IsSQL())
        LinkTagSQL(t);
    if (TQozMainFile *main = ParentMainFile())
        main->RegisterTag(t, this);
    DoModified(true);
    added = t;
    return true;
}

bool TQozPhrase::DeleteTag(const QString &tag)
{
    CheckSQLLoaded(false);
    for (int i = 0; i < fTags.size(); ++i)
        if (fTags.at(i).compare(tag, Qt::CaseInsensitive) == 0)
            return DeleteTagAt(i);
    return false;
}

bool TQozPhrase::DeleteTagAt(int index)
{
    if (index < 0 || index >= fTags.size())
        return false;
    if (TQozMainFile *main = ParentMainFile())
        main->UnRegisterTag(fTags.at(index), this);
    if (IsSQL())
        UnlinkTagSQL(fTags.at(index));
    fTags.removeAt(index);
    DoModified(true);
    return true;
}

QString TQozPhrase::TagsListString() const
{
    QString s;
    for (const QString &t : fTags)
        s += u'#' + t + u'\r';
    return s;
}

void TQozPhrase::RenameTag(const QString &oldTag, const QString &newTag)
{
    for (int i = 0; i < fTags.size(); ++i)
        if (fTags.at(i).compare(oldTag, Qt::CaseInsensitive) == 0) {
            const qint64 tid = fTagIDs.take(oldTag.toLower());
            fTags.removeAt(i);
            InsertTagSorted(newTag);
            if (tid > 0)
                fTagIDs[newTag.toLower()] = tid;
            return;
        }
}

void TQozPhrase::RegisterTags()
{
    if (TQozMainFile *main = ParentMainFile())
        main->RegisterTagData(this);
}

void TQozPhrase::UnregisterTags()
{
    if (TQozMainFile *main = ParentMainFile())
        main->UnRegisterTagData(this);
}

} // namespace bvx
