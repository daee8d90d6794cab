#include "mainwindow/frame/command_line.h"

#include <cstring>

namespace bvx
{

namespace
{

bool ToInt(const QString &S, int &Out)
{
    bool ok = false;
    const qlonglong n = S.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    Out = int(n);
    return true;
}

void SetHidden(TCommandLine &C)
{
    for (bool *f : {&C.doHidden, &C.doAdds, &C.doCSV, &C.canEditDict, &C.doURL, &C.doFTP, &C.doSQL,
                    &C.doDropBox, &C.doFilterPopup, &C.doTextExp, &C.fdoPrint, &C.fdoHistory,
                    &C.doCanResetStats, &C.doDropBoxScan, &C.doShowTestFunctions, &C.doTemplates,
                    &C.RegexEdit})
        *f = true;
}

} // namespace

bool IsSecretArgument(const QString &Arg)
{
    return Arg.startsWith(QLatin1String("-pwd="), Qt::CaseInsensitive) ||
           Arg.startsWith(QLatin1String("-proxypass="), Qt::CaseInsensitive);
}

TSwitchResult ProcCommandLine(TCommandLine &C, const QString &Arg, const TCommandLineEnv &Env)
{
    const QString lower = Arg.toLower();
    const auto is = [&](const char *s) { return lower == QLatin1String(s); };
    // Prefix switches: value as given after the prefix.
    QString value;
    const auto pre = [&](const char *p) {
        const int n = int(std::strlen(p));
        if (!lower.startsWith(QLatin1String(p)))
            return false;
        value = Arg.mid(n);
        return true;
    };
    const auto proxy = [&C] {
        C.ProxyLoaded = true;
    };

    if (is("-shutdown") || is("-programshutdown")) {
        C.ShutdownRequested = true;
        return TSwitchResult::Shutdown;
    }
    if (pre("-import=")) C.ImportOnStart = value;
    else if (pre("-open=")) C.OpenOnStart = value;
    else if (pre("-openmig=")) C.LoadMigOnStart = value;
    else if (pre("-varsfile=")) C.VarFileOnStart = value;
    else if (pre("-addrun=") || pre("-addfolder=")) C.AddFilePhraseOnStart = value;
    else if (pre("-embfile=")) C.EmbFileOnStart = value;
    else if (pre("-exec=") || pre("-execid=")) C.ExecPhraseOnStart = value;
    else if (pre("-editid=")) C.EditPhraseOnStart = value;
    else if (pre("-exportfile=")) C.ExportOnStart = value;
    else if (pre("-logcount=")) {
        int n = 0;
        if (!ToInt(value, n))
            n = 0;
        if (n < 0)
            return TSwitchResult::Rejected;
        C.LogCount = n;
    } else if (pre("-filedebug=")) {
        C.DebugFolder = value;
        C.doDebug = true;
    } else if (is("-filedebug")) C.doDebug = true;
    else if (is("-debug") || is("-memdebug")) C.doDebug = C.FullDebug = true;
    else if (is("-focusrect")) C.doFocusRect = true;
    else if (is("-nosettings")) C.NoSettings = true;
    else if (is("-noedit") || is("-readonly")) C.NoEdit = true;
    else if (is("-regex")) C.RegexEdit = true;
    else if (is("-levelsex")) C.doLevelsEx = true;
    else if (is("-logupdate")) C.LogUpdate = true;
    else if (is("-autoupdate")) C.AutoUpdate = true;
    else if (is("-textadd")) C.doAdds = true;
    else if (is("-nobeta")) C.BetaBuild = false;
    else if (is("-noupdatenag")) C.doNoUpdateNag = true;
    else if (is("-template")) C.doTemplates = true;
    else if (is("-allerrors")) C.doAllErrors = true;
    else if (is("-recursive")) C.doRecurseAutotext = true;
    else if (pre("-drawcaret")) {
        int level = 2;
        if (!ToInt(Arg.mid(11), level))
            level = 2;
        if (level < 0 || level > 255)
            return TSwitchResult::Rejected;
        C.DrawCaret = level;
    } else if (is("-hidden")) SetHidden(C);
    else if (is("-beta")) C.doShowTestFunctions = true;
    else if (is("-nohook")) C.doHook = false;
    else if (is("-noeventhook")) C.doEventHook = false;
    else if (is("-noclb")) C.doWatchClipboard = false;
    else if (is("-eexp") || is("-impex")) C.doCSV = true;
    else if (is("-url")) C.doURL = true;
    else if (is("-ftp")) C.doFTP = true;
    else if (is("-dropbox")) C.doDropBox = true;
    else if (is("-sqlhistory")) C.fdoHistory = true;
    else if (is("-filterpopup")) C.doFilterPopup = true;
    else if (is("-cleanexp")) C.CleanExport = true;
    else if (is("-root")) {
        if (!Env.IsRoot)
            return TSwitchResult::Rejected;
        C.RootUser = Env.CurrentUserName;
    } else if (pre("-dictionary=")) C.ALPath = value;
    else if (pre("-configfile=")) C.ConfigPath = value;
    else if (is("-editdictionary")) C.canEditDict = true;
    else if (is("-nohints")) C.doHints = false;
    else if (is("-noexit")) C.NoExit = true;
    else if (is("-nowizard")) C.doFirstStart = C.doFirstStartHint = false;
    else if (is("-textpanderexport") || is("-textexpanderexport")) C.doTextExp = true;
    else if (is("-noextrainfo")) C.doKeyExtraInfo = false;
    else if (pre("-proxyname=")) { C.ProxyName = value; proxy(); }
    else if (pre("-proxypass=")) { C.ProxyPass = value; proxy(); }
    else if (pre("-proxyaddr=")) { C.ProxyAddr = value; proxy(); }
    else if (pre("-proxyport=")) {
        if (!ToInt(value, C.ProxyPort))
            C.ProxyPort = 80;
        proxy();
    } else if (is("-print")) C.fdoPrint = true;
    else if (is("-resetstat")) C.doCanResetStats = true;
    else if (Arg.startsWith(QLatin1String("qoz://"), Qt::CaseInsensitive)) C.ProtocolAct = Arg.mid(6);
    else if (pre("-pwd=")) {
        C.ClientPassword = value;
        C.HasClientPassword = true;
    } else if (is("-sfp")) C.doDropBoxScan = true;
    else if (is("-garbage")) C.Garbage = true;
    else if (is("-noshutdownblock")) C.noShutdownBlock = true;
    else
        return TSwitchResult::Ignored;
    return TSwitchResult::Applied;
}

QString JoinCommandTail(const QStringList &Args)
{
    QStringList parts;
    for (const QString &a : Args) {
        if (a.isEmpty() || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('"')) ||
            a.contains(QLatin1Char('\t'))) {
            QString q = a;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << a;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QStringList SplitCommandTail(const QString &Tail)
{
    QStringList out;
    QString cur;
    bool inQuotes = false, any = false;
    for (int i = 0; i < Tail.size(); ++i) {
        const QChar c = Tail[i];
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < Tail.size() && Tail[i + 1] == QLatin1Char('"')) {
                cur += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            any = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (any)
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any)
        out << cur;
    return out;
}

int WipeSecretArguments(int Argc, char **Argv)
{
    int wiped = 0;
    for (int i = 1; i < Argc; ++i) {
        const QString a = QString::fromLocal8Bit(Argv[i]);
        if (!IsSecretArgument(a))
            continue;
        char *eq = std::strchr(Argv[i], '=');
        if (eq)
            std::memset(eq + 1, 'x', std::strlen(eq + 1));
        ++wiped;
    }
    return wiped;
}

} // namespace bvx
