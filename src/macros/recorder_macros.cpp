#include "macros/recorder_macros.h"

#include "foundation/system_versions.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/wait_macros.h"
#include "platform/desktop/launcher.h"
#include "platform/ipc/named_objects.h"
#include "platform/x11/window_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace bvx
{

namespace
{
constexpr long kWakeMessage = 1097;

bool WakeRunningTool()
{
    if (!x11::DisplayAvailable())
        return false;
    for (x11::TWindowId w : x11::TopLevelWindows()) {
        const QString cls = x11::WindowClass(w);
        if (cls != u"TsqMain" && cls != u"FMTsqMain")
            continue;
        const auto &ports = MacroDesktopPorts();
        x11::SendWindowMessage(w, "_BREVANTIX_WM_USER", kWakeMessage,
                               long(ports.MainWindowHandle ? ports.MainWindowHandle() : 0));
        return true;
    }
    return false;
}

bool IsProgram(const QString &Path)
{
    const QFileInfo f(Path);
    return f.isFile() && f.isExecutable();
}
} // namespace

QString StartRecorderTool()
{
    if (WakeRunningTool())
        return QString();
    const QString own = QCoreApplication::applicationDirPath();
    const QStringList folders = {own, QDir(own).filePath(u"../Sequorix"_qs),
                                 QDir::home().filePath(u".local/bin"_qs)};
    for (const QString &folder : folders)
        for (const char *name : {"sequorix", "kestrawl"}) {
            const QString p = QDir(folder).filePath(QString::fromLatin1(name));
            if (IsProgram(p))
                return QDir::cleanPath(p);
        }
    for (const char *name : {"sequorix", "kestrawl"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return QString();
}

bool HandleRecorderMacro(const QString &P)
{
    MacroResult.clear();
    const QString tool = StartRecorderTool();
    const auto &ports = MacroDesktopPorts();
    QString recording = P.trimmed();
    if (!QFileInfo(recording).isFile()) {
        const QString folder = ports.UserDataFolder ? ports.UserDataFolder() : QString();
        recording = folder.isEmpty() ? QString() : QDir(folder).filePath(recording + u".sqx"_qs);
        if (recording.isEmpty() || !QFileInfo(recording).isFile())
            return false;
    }
    if (tool.isEmpty() || VersionToInt(3, GetFileVersionStr(tool)) < kRecorderMinVersion)
        return false;
    const QFileInfo rec(recording);
    const QString dat = rec.dir().filePath(rec.completeBaseName() + u".dat"_qs);
    auto &st = MacroState();
    if (ports.SaveMacroVarsFile) {
        QList<std::pair<QString, QString>> values;
        for (auto it = st.TempMacroValues.cbegin(); it != st.TempMacroValues.cend(); ++it)
            values.append({it.key(), it.value()});
        ports.SaveMacroVarsFile(dat, values);
    }
    const int ownVersion = ProgramVersionNumber();
    TNamedEvent run(u"Global\\SQRunEvent"_qs, true);
    if (!run.IsValid())
        return false;
    run.ResetEvent();
    TNamedEvent done(u"Global\\SQErrEvent"_qs, true);
    done.ResetEvent();
    std::shared_ptr<TLaunchedChild> child;
    const QStringList args = {u"-silent"_qs, u"-minimized"_qs, u"-qozver=%1"_qs.arg(ownVersion),
                              u"-run=%1"_qs.arg(recording)};
    bool ok = SpawnProgram(tool, args, QString(), child) == 0;
    if (ok) {
        for (;;) {
            if (done.WaitFor(0))
                break;
            if (st.MacroTasksClosing) {
                ok = false;
                break;
            }
            MacroClock().Pause(50);
        }
        if (!ok)
            MacroError = kMacroErrWaitFailed;
    } else {
        MacroError = kMacroErrWaitFailed;
    }
    if (QFile::exists(dat)) {
        const auto &h = MacroStateHooks();
        if (h.LoadMacroVarsFile)
            h.LoadMacroVarsFile(dat, StoreTempValue);
        QFile::remove(dat);
    }
    return ok;
}

} // namespace bvx
