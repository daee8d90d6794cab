#include "mainwindow/frame/command_help.h"

#include "mainwindow/frame/command_line.h"

namespace bvx
{

namespace
{

struct TSwitchHelp {
    const char *Switch, *Does;
};

// The switches ProcCommandLine takes, as a user would write them.
constexpr TSwitchHelp kSwitches[] = {
    {"-help, --help, -h, -?", "Prints this list and ends without starting the program."},
    {"-open=FILE", "Opens a phrase file when the program is ready."},
    {"-import=FILE", "Imports a file when the program is ready."},
    {"-openmig=FILE", "Loads a migration file when the program is ready."},
    {"-varsfile=FILE", "Reads the variables of a file when the program is ready."},
    {"-addrun=FILE, -addfolder=FOLDER", "Adds a phrase that opens the file or folder."},
    {"-embfile=FILE", "Adds a phrase that embeds the file."},
    {"-exec=ID, -execid=ID", "Runs the phrase with that id when the program is ready."},
    {"-editid=ID", "Opens the phrase with that id for editing."},
    {"-exportfile=FILE", "Exports into the file when the program is ready."},
    {"-configfile=FILE", "Reads and writes the settings in that file."},
    {"-dictionary=FILE", "Uses that autotext dictionary."},
    {"-pwd=PASSWORD", "The password of the phrase files of a shared installation."},
    {"-proxyname=NAME, -proxypass=PASSWORD", "The proxy's user and password."},
    {"-proxyaddr=HOST, -proxyport=PORT", "The proxy's address and port."},
    {"-shutdown, -programshutdown", "Ends the running program."},
    {"-filedebug[=FOLDER]", "Writes a debug log (into FOLDER, else the state folder)."},
    {"-debug, -memdebug", "Writes a full debug log, kept in memory until the end."},
    {"-logcount=N", "Keeps at most N lines of the debug log in memory."},
    {"-allerrors", "Reports every error, also those otherwise only logged."},
    {"-focusrect", "Marks the focused control of other programs."},
    {"-drawcaret[N]", "Draws the caret the program finds (level 0 to 255)."},
    {"-nosettings", "Offers no settings to change."},
    {"-noedit, -readonly", "Phrases cannot be changed."},
    {"-nohook", "Does not watch the keyboard (no autotexts, no hotkeys)."},
    {"-noeventhook", "Does not watch the focused windows."},
    {"-noclb", "Does not watch the clipboard."},
    {"-noextrainfo", "Does not mark the keys the program types."},
    {"-nohints", "Shows no help bubbles."},
    {"-nowizard", "Skips the first-start questions."},
    {"-noexit", "Offers no Exit in the tray menu."},
    {"-noupdatenag", "Does not remind of available updates."},
    {"-noshutdownblock", "Does not hold up the end of the session to save."},
    {"-logupdate, -autoupdate", "Logs the update check; installs updates without asking."},
    {"-nobeta", "Treats a test build as a release."},
    {"-beta", "Shows the functions still in test."},
    {"-hidden", "Shows the hidden commands and options."},
    {"-regex", "Lets the regular-expression triggers be edited."},
    {"-levelsex", "Offers the extended content levels."},
    {"-textadd", "Offers adding text to many phrases at once."},
    {"-template", "Offers template folders."},
    {"-recursive", "Lets autotexts fire inside the output of other autotexts."},
    {"-eexp, -impex", "Offers the CSV import and export."},
    {"-url, -ftp, -dropbox", "Offers phrase files on the web, on FTP servers, in shared folders."},
    {"-sfp", "Looks for shared phrase files in the cloud folders at start."},
    {"-sqlhistory", "Keeps the versions of database phrases."},
    {"-filterpopup", "Offers filtering the pop-up menus."},
    {"-cleanexp", "Exports without the program's own data."},
    {"-textexpanderexport", "Offers the snippet export."},
    {"-editdictionary", "Lets the autotext dictionary be edited."},
    {"-print", "Offers printing."},
    {"-resetstat", "Lets the usage statistics be reset."},
    {"-root", "Starts as the root user of the shared databases (only as root)."},
    {"-garbage", "Cleans up the program's left-over files."},
    {"qoz://COMMAND", "Runs a command given by a link."},
};

} // namespace

bool IsHelpSwitch(const QString &Arg)
{
    const QString a = Arg.toLower();
    return a == QLatin1String("--help") || a == QLatin1String("-help") ||
           a == QLatin1String("-h") || a == QLatin1String("-?") || a == QLatin1String("/?");
}

QString CommandLineHelp(const QString &Program)
{
    QString out = QStringLiteral("Usage: %1 [switch]...\n\n").arg(Program);
    int width = 0;
    for (const TSwitchHelp &s : kSwitches)
        width = std::max(width, int(qstrlen(s.Switch)));
    for (const TSwitchHelp &s : kSwitches)
        out += QStringLiteral("  %1  %2\n")
                   .arg(QLatin1String(s.Switch), -width)
                   .arg(QLatin1String(s.Does));
    return out;
}

QStringList UnknownSwitches(const QStringList &Args)
{
    QStringList unknown;
    for (const QString &a : Args) {
        if (!a.startsWith(u'-') || IsHelpSwitch(a))
            continue;
        // A copy: only whether a switch takes the argument matters here;
        // root is asked as root so that "-root" counts as known.
        TCommandLine probe;
        TCommandLineEnv env;
        env.IsRoot = true;
        if (ProcCommandLine(probe, a, env) == TSwitchResult::Ignored)
            unknown << (IsSecretArgument(a) ? a.section(u'=', 0, 0) : a);
    }
    return unknown;
}

} // namespace bvx
