#include "macros/launch_macros.h"

#include "foundation/logger.h"
#include "foundation/system_files.h"
#include "foundation/system_processes.h"
#include "foundation/text_shortening.h"
#include "foundation/text_splitting.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/wait_macros.h"
#include "platform/desktop/launcher.h"
#include "platform/x11/window_info.h"
#include "ui/dialog_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace bvx
{

std::function<QString(const QString &)> InstalledBrowserCommandHook;

namespace
{
constexpr int kIdleWaitMs = 2000;
constexpr int kOpenerNoTool = 3;

// Errno of a failed start as the shell codes the error ids are mapped from.
void SetSpawnError(int Err, const QString &Detail)
{
    switch (Err) {
    case ENOENT: SetLaunchErrorCode(2); break;
    case ENOTDIR: SetLaunchErrorCode(3); break;
    case EACCES: SetLaunchErrorCode(5); break;
    case ENOEXEC: SetLaunchErrorCode(11); break;
    default: MacroError = kMacroErrLaunch; break;
    }
    MacroErrorDetail = Detail;
}

bool HasWindowOf(qint64 Pid)
{
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowPid(w) == Pid)
            return true;
    return false;
}

// Waits until the child shows a window or ends, at most kIdleWaitMs.
void WaitForStarted(const std::shared_ptr<TLaunchedChild> &Child)
{
    TMacroClock &c = MacroClock();
    const qint64 end = c.NowMs() + kIdleWaitMs;
    const bool display = x11::DisplayAvailable();
    while (c.NowMs() < end && !MacroState().MacroTasksClosing) {
        if (Child->Exited || (display && HasWindowOf(Child->Pid)))
            return;
        DelayWithMessages(50);
    }
}

bool Spawn(const QString &File, const QStringList &Args, const QString &WorkDir)
{
    std::shared_ptr<TLaunchedChild> child;
    const int err = SpawnProgram(File, Args, WorkDir, child);
    if (err != 0) {
        SetSpawnError(err, File);
        return false;
    }
    WaitForStarted(child);
    return true;
}

// Hands Target to the desktop's opener; its exit codes: 2 no such file, 3 no
// program for the kind.
bool OpenWithDesktop(const QString &Target)
{
    std::shared_ptr<TLaunchedChild> child;
    const int err = SpawnProgram(DesktopOpener(), {Target}, QString(), child);
    if (err != 0) {
        SetSpawnError(err, DesktopOpener());
        return false;
    }
    WaitForStarted(child);
    if (!child->Exited || child->ExitCode == 0)
        return true;
    const int code = child->ExitCode;
    SetLaunchErrorCode(code == 2 ? 2 : code == kOpenerNoTool ? 31 : 0);
    MacroErrorDetail = Target;
    return false;
}

bool IsExecutableFile(const QString &Path)
{
    const QFileInfo fi(Path);
    return fi.isFile() && fi.isExecutable();
}

bool Refused()
{
    MacroError = kMacroErrCancelled;
    return false;
}

bool EmptyParam()
{
    MacroError = kMacroErrEmptyParam;
    return false;
}
} // namespace

bool ConfirmOutsideAction(const QString &MacroName, const QString &Detail)
{
    auto &st = MacroState();
    if (st.ExecFileType != 1 && st.ExecFileType != 2)
        return true;
    if (st.OutsideActionAnswer == 0) {
        const QString text =
            QStringLiteral("A phrase from a shared phrase file wants to run the macro \"%1\" (%2). "
                           "Allow it?")
                .arg(MacroName, Detail);
        BeginMacroWindow();
        const int r = ShowMessageBox(nullptr, text, QStringLiteral("Brevantix"), MB_YESNO | MB_ICONQUESTION);
        EndMacroWindow();
        st.OutsideActionAnswer = r == IDYES ? 1 : 2;
    }
    return st.OutsideActionAnswer == 1;
}

bool HandleRunMacro(const QString &P)
{
    if (P.trimmed().isEmpty())
        return EmptyParam();
    const TMacroOptions o = ScanMacroOptions(P, {u"-file"_qs, u"-params"_qs, u"-workdir"_qs});
    const bool any = !o.Values.isEmpty();
    QString file = ExpandEnvVars(UnquoteText((any ? o.Value(u"-file"_qs) : P).trimmed()));
    const QString params = UnquoteText(o.Value(u"-params"_qs).trimmed());
    const QString workDir = ExpandEnvVars(UnquoteText(o.Value(u"-workdir"_qs).trimmed()));
    if (file.isEmpty())
        return EmptyParam();
    if (file.contains(u'/') && !QFileInfo::exists(file)) {
        MacroError = kMacroErrFileNotFound;
        MacroErrorDetail = file;
        return false;
    }
    if (!ConfirmOutsideAction(u"run"_qs, file))
        return Refused();
    // Programs are started themselves; documents go to their program.
    const QStringList args = SplitCommandLine(params);
    if (!file.contains(u'/') || IsExecutableFile(file))
        return Spawn(file, args, workDir);
    if (!args.isEmpty())
        Log.Add(QStringLiteral("run: parameters ignored for a document: ") + file);
    return OpenWithDesktop(file);
}

bool HandleOpenMacro(const QString &P)
{
    const QString file = ExpandEnvVars(UnquoteText(P.trimmed()));
    if (file.isEmpty())
        return EmptyParam();
    if (!QFileInfo::exists(file)) {
        MacroError = kMacroErrFileNotFound;
        MacroErrorDetail = file;
        return false;
    }
    if (!ConfirmOutsideAction(u"open"_qs, file))
        return Refused();
    return OpenWithDesktop(file);
}

bool HandleOpenFolderMacro(const QString &P)
{
    const QString folder = ExpandEnvVars(UnquoteText(P.trimmed()));
    if (folder.isEmpty())
        return EmptyParam();
    if (!QFileInfo(folder).isDir()) {
        MacroError = kMacroErrPathNotFound;
        MacroErrorDetail = folder;
        return false;
    }
    if (!ConfirmOutsideAction(u"openfolder"_qs, folder))
        return Refused();
    return OpenWithDesktop(folder);
}

bool HandleUrlMacro(const QString &P)
{
    if (P.trimmed().isEmpty())
        return EmptyParam();
    const QString p = P.startsWith(u' ') ? P : u' ' + P;
    const TMacroOptions o = ScanMacroOptions(p, {u" -wait"_qs, u" -timeout "_qs, u" -browser "_qs});
    QString address = o.Main.trimmed();
    bool ok = false;
    int timeout = o.Value(u" -timeout "_qs).trimmed().toInt(&ok);
    if (!ok || timeout < 0)
        timeout = 0;
    if (address.startsWith(u"www."_qs, Qt::CaseInsensitive))
        address.prepend(u"http://"_qs);
    const QString scheme = address.section(u':', 0, 0).toLower();
    // Only web and mail links: the desktop opener would also run launchers
    // and local files given as links.
    if (!address.contains(u':') ||
        (scheme != u"http" && scheme != u"https" && scheme != u"mailto")) {
        Log.Add(QStringLiteral("url: not a web or mail address, not opened: ") + address);
        MacroError = kMacroErrLaunch;
        MacroErrorDetail = address;
        return false;
    }
    if (!ConfirmOutsideAction(u"url"_qs, address))
        return Refused();
    if (o.Has(u" -wait"_qs)) {
        if (!BrowserWaiter || scheme == u"mailto") {
            MacroError = kMacroErrUnknown;
            return false;
        }
        return BrowserWaiter(address, timeout);
    }
    const QString browser = o.Value(u" -browser "_qs).trimmed();
    if (!browser.isEmpty()) {
        // The url frame writes a browser beside this program relative to the
        // program's folder; a relative name is never looked up in the
        // current folder, which is wherever the program was started from.
        QString file = ExpandEnvVars(UnquoteText(browser));
        if (!file.isEmpty() && QFileInfo(file).isRelative())
            file = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file);
        if (IsExecutableFile(file))
            return Spawn(file, {address}, QString());
        const QString cmd = InstalledBrowserCommandHook ? InstalledBrowserCommandHook(browser) : QString();
        if (!cmd.isEmpty())
            return Spawn(cmd, {address}, QString());
    }
    return OpenWithDesktop(address);
}

namespace
{
// The first application window whose title (and executable, with a
// pattern) matches; 0 when none.
x11::TWindowId FindWindowByAppAndTitle(const QString &ExePattern, const QString &TitlePattern)
{
    if (TitlePattern.isEmpty())
        return FindWindowByExe(ExePattern);
    for (x11::TWindowId w : x11::TopLevelWindows()) {
        if (!IsAppWindow(w))
            continue;
        const QString title = GetWindowTextStr(w).left(260).toLower().trimmed();
        if (title.isEmpty() || !MatchesWildcard(TitlePattern, title))
            continue;
        if (!ExePattern.isEmpty() &&
            !MatchesWildcard(ExePattern, QFileInfo(GetWindowExeName(w)).fileName()))
            continue;
        return x11::WindowTopLevel(w);
    }
    return 0;
}
} // namespace

bool HandleFocusMacro(const QString &P)
{
    if (P.trimmed().isEmpty())
        return EmptyParam();
    const QString p = P.startsWith(u' ') ? P : u' ' + P;
    const TMacroOptions o =
        ScanMacroOptions(p, {u" -windowstate "_qs, u" -silent"_qs, u" -exe "_qs, u" -window "_qs});
    const QString state = o.Value(u" -windowstate "_qs).trimmed().toLower();
    const QString exe = o.Value(u" -exe "_qs).trimmed();
    const QString title =
        (o.Has(u" -window "_qs) ? o.Value(u" -window "_qs) : o.Main).trimmed().toLower();
    const x11::TWindowId w = FindWindowByAppAndTitle(exe, title);
    if (!w) {
        if (o.Has(u" -silent"_qs))
            return true;
        MacroError = kMacroErrWindowNotFound;
        MacroErrorDetail = title.isEmpty() ? exe : title;
        return false;
    }
    MacroTargetWindow = quintptr(w);
    x11::ActivateWindow(w, true);
    static const QHash<QString, x11::TShowState> states = {
        {u"maximize"_qs, x11::TShowState::Maximize}, {u"minimize"_qs, x11::TShowState::Minimize},
        {u"restore"_qs, x11::TShowState::Restore},   {u"hide"_qs, x11::TShowState::Hide},
        {u"show"_qs, x11::TShowState::Show}};
    if (states.contains(state))
        x11::SetWindowShowState(w, states.value(state));
    const auto &ports = MacroDesktopPorts();
    DelayWithMessages(ports.FocusDelay ? ports.FocusDelay() : 200);
    return true;
}

} // namespace bvx
