/*
 * Starts child processes from argument vectors, opens targets through the desktop, and reads
 * desktop entries to find the installed browsers. OpenWithDesktop runs its opener through
 * SpawnDetached, and ShowInFileManager falls back on OpenWithDesktop when D-Bus does not help.
 * SpawnProgram is a separate path that hands the caller a shared record of the child's end; both
 * spawners leave the waiting to a detached thread per child. InstalledBrowsers walks the data
 * folders, takes the program from each Exec line with SplitCommandLine, and then marks the default
 * by mimeapps.list.
 */
#include "platform/desktop/launcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char **environ;

namespace bvx::desktop
{

TLaunchResult SpawnDetached(const QString &Program, const QStringList &Args)
{
    TLaunchResult r;
    if (Program.isEmpty()) {
        r.Error = ENOENT;
        return r;
    }
    // argv will point into these byte arrays, so they are all in place before the first pointer is
    // taken and live until the spawn call returns. Two arguments make 3 entries here and 4 in
    // argv, with the closing null.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(Args.size()) + 1);
    storage.push_back(QFile::encodeName(Program));
    for (const QString &a : Args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child gets default signal handling and its own process group, so a
    // terminal's Ctrl+C to the program does not end what it opened.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A child inherits the signal mask of the thread that starts it; the empty mask keeps signals
    // blocked there from staying blocked in the child.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = Program.contains(u'/') ? posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                                          : posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        r.Error = rc;
        return r;
    }
    r.Pid = pid;
    // Reaped when it ends, so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; without the retry the thread would end early and leave
        // the child unreaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return r;
}

TLaunchResult OpenWithDesktop(const QString &Target)
{
    if (Target.isEmpty())
        return {0, EINVAL};
    // "--" is not understood by xdg-open; a target that looks like an option
    // is passed as a file address instead.
    QString arg = Target;
    if (arg.startsWith(u'-'))
        arg = QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()).toString();
    return SpawnDetached(QStringLiteral("xdg-open"), {arg});
}

bool ShowInFileManager(const QString &Path, bool Select, const QDBusConnection &Bus)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo info(Path);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnectionInterface *iface = Bus.isConnected() ? Bus.interface() : nullptr;
    bool available = false;
    if (iface) {
        available = iface->isServiceRegistered(service).value();
        // A file manager that is not running may still be one the bus can start on demand; the
        // message sent below then starts it.
        if (!available) {
            const QStringList activatable = iface->activatableServiceNames().value();
            available = activatable.contains(service);
        }
    }
    if (available) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                        service, Select ? QStringLiteral("ShowItems")
                                                                        : QStringLiteral("ShowFolders"));
        // Both methods take a list of addresses and a startup id, which is left empty.
        m << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // send queues the message without waiting for a reply, so true says nothing about what the
        // file manager did with it.
        if (Bus.send(m))
            return true;
    }
    // For the file "/tmp/a/b.txt" this is "/tmp/a". The folder "/tmp/a" is opened itself without
    // Select, but with Select its parent "/tmp" is.
    const QString folder = Select || !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
    return OpenWithDesktop(folder).Started();
}

bool IsRunnableTarget(const QString &Path)
{
    QString p = Path;
    // QFileInfo takes paths, not addresses: unconverted, the address of an executable file would
    // count as missing and so as not runnable.
    if (p.startsWith(QLatin1String("file:")))
        p = QUrl(p).toLocalFile();
    const QFileInfo info(p);
    // Folders must drop out before the test below, since their execute bit only means that they
    // can be entered.
    if (!info.exists() || info.isDir())
        return false;
    return info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

} // namespace bvx::desktop

namespace bvx
{

int SpawnProgram(const QString &File, const QStringList &Args, const QString &WorkDir,
                 std::shared_ptr<TLaunchedChild> &Child)
{
    if (File.isEmpty())
        return ENOENT;
    std::vector<QByteArray> store;
    store.reserve(size_t(Args.size()) + 1);
    store.push_back(QFile::encodeName(File));
    for (const QString &a : Args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : store)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(WorkDir);
    // The change of folder takes place in the child; the program's own current folder stays as it
    // is.
    if (!WorkDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts in a session of its own, so it outlives the program
    // and gets no signals meant for it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, store.front().constData(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return err;
    // The caller and the waiter thread share ownership, so either may let go first. Pid is set
    // before the thread starts and not written here again, which is why it need not be atomic. On
    // a failed start Child keeps its former value.
    auto child = std::make_shared<TLaunchedChild>();
    child->Pid = pid;
    std::thread([child] {
        int status = 0;
        while (waitpid(pid_t(child->Pid), &status, 0) < 0 && errno == EINTR) {
        }
        // A child that exits with 3 gives 3; one ended by signal 9 gives 128 + 9 = 137, as shells
        // report it.
        child->ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Set after ExitCode, so whoever sees Exited true reads the final code and not the initial
        // -1.
        child->Exited = true;
    }).detach();
    Child = std::move(child);
    return 0;
}

// Returns a reference to one string for the whole process: assigning to the result changes the
// opener for later callers.
QString &DesktopOpener()
{
    static QString opener = QStringLiteral("xdg-open");
    return opener;
}

namespace
{

// The data folders of the desktop, most important first.
QStringList DesktopDataFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // The order matters to both callers, which let the first match win: the user's own folder
    // overrides the system's.
    return QStringList{home} + dirs.split(u':', Qt::SkipEmptyParts);
}

// The keys of the [Desktop Entry] group (untranslated keys only).
QHash<QString, QString> DesktopEntryKeys(const QString &File)
{
    QHash<QString, QString> keys;
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Further groups, such as those for desktop actions, can have a Name and Exec of their own,
    // which would overwrite the entry's keys.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        // The first "=" splits the line, so "Exec=prog --x=1" keeps "prog --x=1" as its value. A
        // translated "Name[de]" is stored under that full key and does not replace Name.
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

namespace
{
// The desktop entry that mimeapps.list makes the handler of Mime, or "".
QString DefaultEntryFor(const QString &Mime)
{
    // Searched in this order: the user's configuration, the system's, then the data folders. The
    // first file with a non-empty default for Mime decides.
    QStringList files;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    files << config + QStringLiteral("/mimeapps.list");
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    for (const QString &d : dirs.split(u':', Qt::SkipEmptyParts))
        files << d + QStringLiteral("/mimeapps.list");
    for (const QString &d : DesktopDataFolders())
        files << d + QStringLiteral("/applications/mimeapps.list");
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inDefaults = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(u'[')) {
                inDefaults = line == u"[Default Applications]";
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (inDefaults && eq > 0 && line.left(eq).trimmed() == Mime) {
                // A value of "a.desktop;b.desktop;" gives "a.desktop"; the later choices are not
                // tried. An empty value lets the search go on.
                const QString entry = line.mid(eq + 1).split(u';', Qt::SkipEmptyParts).value(0).trimmed();
                if (!entry.isEmpty())
                    return entry;
            }
        }
    }
    return QString();
}
} // namespace

QList<TInstalledBrowser> InstalledBrowsers()
{
    QList<TInstalledBrowser> list;
    QSet<QString> seen;
    QHash<QString, QString> programOfEntry;
    for (const QString &folder : DesktopDataFolders()) {
        const QDir dir(folder + QStringLiteral("/applications"));
        for (const QString &name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (seen.contains(name))
                continue;
            // Noted before the entry is judged, so a hidden entry in the user's folder also masks
            // the system's entry of the same file name.
            seen.insert(name);
            const QHash<QString, QString> k = DesktopEntryKeys(dir.filePath(name));
            const QString exec = k.value(QStringLiteral("Exec"));
            if (k.value(QStringLiteral("Type")) != u"Application" || k.value(QStringLiteral("Hidden")) == u"true" ||
                k.value(QStringLiteral("NoDisplay")) == u"true" ||
                exec.contains(QLatin1String("vmwarehostopen.exe"), Qt::CaseInsensitive) ||
                !k.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("x-scheme-handler/http")))
                continue;
            // An Exec of "/opt/web/run %u" gives "/opt/web/run"; placeholders fall away with the
            // other arguments.
            const QString program = SplitCommandLine(exec).value(0).remove(u'"');
            const QString caption = k.value(QStringLiteral("Name"));
            if (program.isEmpty() || caption.isEmpty())
                continue;
            programOfEntry.insert(name, program);
            list.append({caption, program, k.value(QStringLiteral("Icon")), false});
        }
    }
    QString entry = DefaultEntryFor(QStringLiteral("x-scheme-handler/http"));
    // Also reached when the http default names an entry that was not kept above, for example one
    // that is not installed.
    if (!programOfEntry.contains(entry))
        entry = DefaultEntryFor(QStringLiteral("text/html"));
    // An entry not in the map gives an empty program, and then no browser is marked.
    const QString program = programOfEntry.value(entry);
    for (TInstalledBrowser &b : list)
        if (!program.isEmpty() && b.Command == program) {
            b.IsDefault = true;
            break;
        }
    return list;
}

QString InstalledBrowserCommand(const QString &Name)
{
    for (const TInstalledBrowser &b : InstalledBrowsers())
        if (b.Name.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
            return b.Command;
    return QString();
}

QStringList SplitCommandLine(const QString &Params)
{
    QStringList out;
    QString cur;
    // have tells an empty argument from no argument: a "" b gives three arguments, the middle one
    // empty, while extra blanks add none.
    bool inQuotes = false, have = false;
    for (qsizetype i = 0; i < Params.size(); ++i) {
        const QChar c = Params[i];
        // Tested before the plain quote, so an escaped quote does not open or close a group. Other
        // backslashes are kept: C:\dir stays as it is.
        if (c == u'\\' && i + 1 < Params.size() && Params[i + 1] == u'"') {
            cur += u'"';
            have = true;
            ++i;
        } else if (c == u'"') {
            // Quotes inside a word do not split it: a"b c"d becomes the one argument ab cd.
            inQuotes = !inQuotes;
            have = true;
        } else if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (have)
                out << cur;
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    // The last argument has no blank after it to end it; text after an unclosed quote is also
    // added here.
    if (have)
        out << cur;
    return out;
}

} // namespace bvx
