#include "foundation/system_files.h"

#include "foundation/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bvx {

namespace {

bool IsSep(QChar c) { return c == u'\\' || c == u'/'; }

QChar SepOf(const QString &a, const QString &b = QString())
{
    return (a.contains(u'\\') || b.contains(u'\\')) ? u'\\' : u'/';
}

QString NativePath(const QString &p)
{
    // Stored Windows-style paths are turned into native ones before touching disk.
    if (p.contains(u'\\') && !p.contains(u'/'))
        return QString(p).replace(u'\\', u'/');
    return p;
}

QString WithTrailingSep(const QString &folder)
{
    if (folder.isEmpty() || IsSep(folder.back()))
        return folder;
    return folder + SepOf(folder);
}

QStringList FilesMatching(const QString &folder, const QString &mask, bool withFolders)
{
    QStringList out;
    QDir dir(NativePath(folder));
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (withFolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    const QFileInfoList entries = dir.entryInfoList(filters, QDir::Name);
    for (const QFileInfo &fi : entries)
        if (MatchesFileMask(fi.fileName(), mask))
            out << fi.fileName();
    return out;
}

struct statx StatX(const QString &fileName, bool &ok)
{
    struct statx sx {};
    const QByteArray path = QFile::encodeName(NativePath(fileName));
    ok = statx(AT_FDCWD, path.constData(), 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &sx) == 0;
    return sx;
}

QDateTime FileTime(const QString &fileName, int which, bool &ok)
{
    ok = false;
    if (which != 0 && which != 1)
        return {};
    bool statOk = false;
    const struct statx sx = StatX(fileName, statOk);
    if (!statOk)
        return {};
    struct statx_timestamp ts = sx.stx_mtime;
    if (which == 0 && (sx.stx_mask & STATX_BTIME))
        ts = sx.stx_btime;
    ok = true;
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000,
                                          Qt::UTC);
}

} // namespace

bool MatchesFileMask(const QString &Name, const QString &Mask)
{
    if (Mask.isEmpty() || Mask == QLatin1String("*") || Mask == QLatin1String("*.*"))
        return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    Mask, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(Name);
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == Name.size();
}

QString GetEnvVariable(const QString &Name)
{
    if (Name.isEmpty())
        return {};
    const QByteArray key = Name.toLocal8Bit();
    const char *v = std::getenv(key.constData());
    return v ? QString::fromLocal8Bit(v) : QString();
}

QString ExpandEnvVars(const QString &Text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(%([A-Za-z_][A-Za-z0-9_()]*)%|\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*))"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(Text).mid(last, m.capturedStart() - last);
        QString name = m.captured(1);
        if (name.isEmpty())
            name = m.captured(2);
        if (name.isEmpty())
            name = m.captured(3);
        const QByteArray key = name.toLocal8Bit();
        const char *v = std::getenv(key.constData());
        out += v ? QString::fromLocal8Bit(v) : m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(Text).mid(last);
    return out;
}

QString ExpandExePath(const QString &Path)
{
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QDir::currentPath();
    return QDir::cleanPath(QDir(base).absoluteFilePath(NativePath(Path)));
}

QString GetLongPath(const QString &Path) { return Path; }

QString ExtractParentPath(const QString &Folder)
{
    if (Folder.isEmpty() || !IsSep(Folder.back()))
        return Folder;
    QString s = Folder.left(Folder.size() - 1);
    for (int drop = 0; drop < 2; ++drop) {
        qsizetype i = s.size() - 1;
        while (i >= 2 && !IsSep(s.at(i)))
            --i;
        if (i < 2)
            break;
        s.truncate(i);
    }
    return s;
}

QString JoinPath(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return A + B;
    qsizetype a = A.size();
    while (a > 0 && IsSep(A.at(a - 1)))
        --a;
    qsizetype b = 0;
    while (b < B.size() && IsSep(B.at(b)))
        ++b;
    return A.left(a) + SepOf(A, B) + B.mid(b);
}

bool HasShortExt(const QString &Name)
{
    const qsizetype dot = Name.lastIndexOf(u'.');
    return Name.size() >= 5 && dot >= 0 && Name.size() - dot - 1 == 3;
}

bool IsFullPath(const QString &Path)
{
    if (Path.startsWith(QLatin1String("\\\\")) || Path.contains(u'/'))
        return true;
    return Path.size() >= 3 && Path.at(1) == u':' && Path.at(2) == u'\\' && Path.at(0).isLetter();
}

bool IsOnExeDrive(const QString &Path)
{
    struct stat exe {}, p {};
    const QByteArray exePath = QFile::encodeName(QCoreApplication::applicationFilePath());
    QString probe = NativePath(Path);
    // The nearest existing folder decides for a path not yet created.
    while (!probe.isEmpty() && !QFileInfo::exists(probe))
        probe = QFileInfo(probe).path() == probe ? QString() : QFileInfo(probe).path();
    if (probe.isEmpty())
        return false;
    const QByteArray pPath = QFile::encodeName(probe);
    return stat(exePath.constData(), &exe) == 0 && stat(pPath.constData(), &p) == 0 &&
           exe.st_dev == p.st_dev;
}

bool ForceDirs(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    std::error_code ec;
    const std::filesystem::path p(NativePath(Path).toStdString());
    std::filesystem::create_directories(p, ec);
    if (ec)
        throw EQozFileError(QString::fromStdString(ec.message()) + u'\r' + Path);
    return std::filesystem::is_directory(p, ec);
}

int DeleteFilesIn(const QString &Folder, const QStringList &Names)
{
    int deleted = 0;
    for (const QString &name : Names) {
        const QString path = NativePath(JoinPath(Folder, name));
        if (!QFileInfo(path).isFile())
            continue;
        QFile f(path);
        if (!f.remove())
            throw EQozFileError(f.errorString() + u'\r' + path);
        ++deleted;
    }
    return deleted;
}

bool IsFolderEmpty(const QString &Folder, const QString &Ext, bool CountFolders)
{
    const QString mask = QStringLiteral("*.") + (Ext.isEmpty() ? QStringLiteral("*") : Ext);
    QDir dir(NativePath(Folder));
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (CountFolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    for (const QFileInfo &fi : dir.entryInfoList(filters)) {
        if (MatchesFileMask(fi.fileName(), mask))
            return false;
    }
    return true;
}

QString FindFirstFileName(const QString &Folder, const QString &Mask)
{
    if (Folder.isEmpty())
        return {};
    const QStringList names = FilesMatching(Folder, Mask.isEmpty() ? QStringLiteral("*.*") : Mask, false);
    return names.isEmpty() ? QString() : WithTrailingSep(Folder) + names.first();
}

bool ListFolderFiles(const QString &Folder, const QString &Mask, QStringList &List)
{
    List.clear();
    if (Folder.isEmpty())
        return false;
    for (const QString &name : FilesMatching(Folder, Mask.isEmpty() ? QStringLiteral("*.*") : Mask, false))
        List << WithTrailingSep(Folder) + name;
    return !List.isEmpty();
}

bool IsZipFile(const QString &FileName)
{
    QFile f(NativePath(FileName));
    if (!f.open(QIODevice::ReadOnly))
        throw EQozFileError(f.errorString() + u'\r' + FileName);
    return f.read(2) == "PK";
}

QDateTime GetFileTimeLocal(const QString &FileName, int Which)
{
    bool ok = false;
    const QDateTime t = FileTime(FileName, Which, ok);
    return ok ? t.toLocalTime() : QDateTime::currentDateTime();
}

QDateTime GetFileTimeUTC(const QString &FileName, int Which)
{
    bool ok = false;
    const QDateTime t = FileTime(FileName, Which, ok);
    return ok ? t : QDateTime::currentDateTimeUtc();
}

std::int64_t GetFileSize64(const QString &FileName)
{
    bool ok = false;
    const struct statx sx = StatX(FileName, ok);
    return ok ? std::int64_t(sx.stx_size) : 0;
}

QString ReplaceSetChars(const QString &Text)
{
    QString r = Text;
    for (QChar &c : r)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = u'_';
    return r;
}

int PercentOf(int A, int B)
{
    if (B == 0)
        return 0;
    const long long v = static_cast<long long>(A) * 100 / B;
    return int(qBound(0LL, v, 100LL));
}

bool IsOfficeHoursAt(const QDateTime &LocalTime)
{
    const int day = LocalTime.date().dayOfWeek();
    const int hour = LocalTime.time().hour();
    return day >= 1 && day <= 5 && hour >= 7 && hour <= 18;
}

bool IsOfficeHours() { return IsOfficeHoursAt(QDateTime::currentDateTime()); }

int GetLocaleDefaultLanguage()
{
    QString loc = GetEnvVariable(QStringLiteral("LC_ALL"));
    if (loc.isEmpty())
        loc = GetEnvVariable(QStringLiteral("LC_MESSAGES"));
    if (loc.isEmpty())
        loc = GetEnvVariable(QStringLiteral("LANG"));
    if (loc.isEmpty())
        return 9;
    return loc.startsWith(QLatin1String("de")) ? 0x0407 : 9;
}

} // namespace bvx
