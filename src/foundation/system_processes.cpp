#include "foundation/system_processes.h"

#include "foundation/system_versions.h"
#include "foundation/text_shortening.h"
#include "platform/x11/window_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace bvx {

QString AndSeparator = QStringLiteral(" and ");

namespace {

QString ReadExeLink(std::int64_t pid)
{
    char buf[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(qint64(pid)) + "/exe";
    const ssize_t n = readlink(link.constData(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buf, n));
    // A replaced binary still runs; its link says so.
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

QString ReadComm(std::int64_t pid)
{
    // Plain reads: this runs once per process of a scan.
    const QByteArray path = "/proc/" + QByteArray::number(qint64(pid)) + "/comm";
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buf, n).trimmed();
}

// First element of the command line, for processes whose exe link is hidden.
QString ReadArgv0(std::int64_t pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.read(PATH_MAX);
    const qsizetype nul = all.indexOf('\0');
    const QString first = QFile::decodeName(nul >= 0 ? all.left(nul) : all);
    return first.startsWith(u'/') ? first : QString();
}

QString FileNameOf(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

bool IsOwnExe(const QString &path) { return FileNameOf(path) == QLatin1String(kOwnExeName); }

QList<TWindowHandle> VisibleTopWindows()
{
    QList<TWindowHandle> out;
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowIsViewable(w))
            out << w;
    return out;
}

// Executable path of a window, empty when unknown.
QString WindowExePath(TWindowHandle w)
{
    const std::int64_t pid = x11::WindowPid(w);
    return pid > 0 ? GetProcessImagePath(pid) : QString();
}

} // namespace

void ListProcesses(QList<TProcessEntry> &List)
{
    List.clear();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const std::int64_t pid = e.toLongLong(&ok);
        if (!ok)
            continue;
        QString name = FileNameOf(ReadExeLink(pid));
        if (name.isEmpty())
            name = ReadComm(pid);
        if (name.isEmpty())
            continue;
        List.append({name.left(260), pid});
    }
}

bool IsProcessRunning(const QString &ExeName)
{
    QList<TProcessEntry> list;
    ListProcesses(list);
    for (const TProcessEntry &p : list)
        if (p.Name.compare(ExeName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString GetProcessImagePath(std::int64_t ProcessId)
{
    if (ProcessId <= 0)
        return {};
    QString path = ReadExeLink(ProcessId);
    if (path.isEmpty())
        path = ReadArgv0(ProcessId);
    return path.left(260);
}

QString GetWindowExeName(TWindowHandle Wnd)
{
    QString result = QStringLiteral("explorer.exe");
    if (!Wnd)
        return result;
    const std::int64_t pid = x11::WindowPid(Wnd);
    if (pid <= 0)
        return result;
    QString path = ReadExeLink(pid);
    if (path.isEmpty())
        path = ReadArgv0(pid);
    if (path.isEmpty())
        path = ReadComm(pid);
    return path.isEmpty() ? result : path;
}

bool IsAppWindow(TWindowHandle Wnd)
{
    return Wnd && x11::WindowIsViewable(Wnd) && x11::IsTopLevel(Wnd);
}

TWindowHandle FindWindowByExe(const QString &Pattern)
{
    for (x11::TWindowId w : x11::TopLevelWindows()) {
        if (!IsAppWindow(w))
            continue;
        const QString exe = WindowExePath(w);
        if (!exe.isEmpty() && MatchesWildcard(Pattern, FileNameOf(exe)))
            return x11::WindowTopLevel(w);
    }
    return 0;
}

void ListAppWindows(QStringList &List)
{
    List.clear();
    QSet<QString> seen;
    for (TWindowHandle w : VisibleTopWindows()) {
        const QString exe = WindowExePath(w);
        if (exe.isEmpty() || IsOwnExe(exe))
            continue;
        const QString name = FileNameOf(exe);
        if (seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        QString desc = GetFileDescription(exe);
        List << name + u'=' + (desc.isEmpty() ? name : desc);
    }
}

void ListTopWindows(QStringList &List)
{
    List.clear();
    QSet<QString> seen;
    for (TWindowHandle w : VisibleTopWindows()) {
        const QString exe = WindowExePath(w).toLower();
        if (exe.isEmpty() || IsOwnExe(exe) || seen.contains(exe))
            continue;
        const QString title = x11::WindowTitle(w).left(256);
        if (title.isEmpty())
            continue;
        seen.insert(exe);
        List << exe + u'=' + title;
    }
}

void ListWindowsOfExe(QStringList &List, const QString &ExeFilter)
{
    List.clear();
    const QString filter = ExeFilter.toLower();
    for (TWindowHandle w : VisibleTopWindows()) {
        const QString exe = WindowExePath(w).toLower();
        if (IsOwnExe(exe) || (!filter.isEmpty() && !exe.contains(filter)))
            continue;
        const QString title = x11::WindowTitle(w).trimmed();
        if (!title.isEmpty() && !List.contains(title))
            List << title;
    }
}

QString JoinAppNames(const QStringList &List)
{
    QString out;
    for (qsizetype i = 0; i < List.size(); ++i) {
        if (i > 0)
            out += (i == List.size() - 1) ? AndSeparator : QStringLiteral(", ");
        out += GetAppDisplayName(List[i]);
    }
    return out;
}

QString GetWindowTextStr(TWindowHandle Wnd) { return x11::WindowTitle(Wnd).left(260); }
QString GetWindowClassStr(TWindowHandle Wnd) { return x11::WindowClass(Wnd).left(128); }

} // namespace bvx
