#pragma once
// The program's command-line switches and what each sets. One argument is
// taken at a time, in the order of the switch table; the first match wins.
// Exact switches compare the whole argument ignoring case; prefix switches
// match the lower-cased argument's start and keep the rest as given.

#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

struct TCommandLine {
    // Pending actions, carried out once the program is ready.
    QString OpenOnStart, ImportOnStart, LoadMigOnStart, VarFileOnStart, AddFilePhraseOnStart,
        EmbFileOnStart, ExecPhraseOnStart, EditPhraseOnStart, ExportOnStart, ProtocolAct, ALPath,
        ConfigPath, DebugFolder;
    // Diagnostics.
    // ScanFormatting, ScanLinks: the debug question's scans at start.
    bool ScanFormatting = false, ScanLinks = false;
    bool doDebug = false, FullDebug = false, doFocusRect = false, doAllErrors = false;
    // Features off unless switched on.
    bool doAdds = false, doLevelsEx = false, doTemplates = false, doRecurseAutotext = false,
         doShowTestFunctions = false, doCSV = false, doURL = false, doFTP = false, doSQL = false,
         doDropBox = false, doDropBoxScan = false, doFilterPopup = false, doTextExp = false,
         fdoPrint = false, fdoHistory = false, doCanResetStats = false, canEditDict = false,
         doHidden = false, doNoUpdateNag = false, noShutdownBlock = false;
    // Services on unless switched off.
    bool doHook = true, doEventHook = true, doWatchClipboard = true, doHints = true,
         doKeyExtraInfo = true, doFirstStart = true, doFirstStartHint = true;
    // Values other parts own.
    int LogCount = -1;        // -1: not given
    int DrawCaret = 0;        // caret-drawing level; 0 = off
    bool RegexEdit = false, BetaBuild = false, LogUpdate = false, AutoUpdate = false,
         CleanExport = false, Garbage = false, NoExit = false, NoSettings = false, NoEdit = false;
    QString RootUser;
    QString ProxyName, ProxyPass, ProxyAddr;
    int ProxyPort = -1;
    bool ProxyLoaded = false;
    bool HasClientPassword = false;
    QString ClientPassword;
    bool ShutdownRequested = false;
};

// Outcome of one argument.
enum class TSwitchResult { Ignored, Applied, Shutdown, Rejected };

// What the switches need from outside.
struct TCommandLineEnv {
    bool IsRoot = false;        // effective uid 0
    QString CurrentUserName;
};

// Applies one argument. A rejected value (negative -logcount=, -drawcaret
// outside 0-255) changes nothing.
TSwitchResult ProcCommandLine(TCommandLine &C, const QString &Arg, const TCommandLineEnv &Env = {});

// The tail a second start hands over: the arguments joined by blanks, any
// argument holding a blank or a quote put in double quotes (inner quotes
// doubled). SplitCommandTail gives back the original arguments.
QString JoinCommandTail(const QStringList &Args);
QStringList SplitCommandTail(const QString &Tail);

// Overwrites the values of -pwd= and -proxypass= in the process's argv so
// that they do not show in the process list; returns how many were wiped.
int WipeSecretArguments(int Argc, char **Argv);
// Whether an argument carries a secret (never logged).
bool IsSecretArgument(const QString &Arg);

} // namespace bvx
