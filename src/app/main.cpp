// Program entry: one instance per user. A second start hands its command
// line (or a show request) to the running instance and ends; the first
// checks the libraries it was built for, creates the main window and runs the
// event loop until the user, another process or a signal ends it.
#include "app/keep_graphics_drivers.h"
#include "editors/phrase_frame.h"
#include "foundation/errors.h"
#include "foundation/logger.h"
#include "foundation/system_versions.h"
#include "keyhook/qozkey.h"
#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "macros/macro_state.h"
#include "macros/wait_macros.h"
#include "mainwindow/frame/command_help.h"
#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_services.h"
#include "platform/ipc/instance_channel.h"
#include "platform/ipc/named_objects.h"
#include "platform/ipc/single_instance.h"
#include "platform/webview/page_waiter.h"
#include "ui/dpi_icons.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTextStream>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

// Sanitizer builds: allocations that system libraries keep for the life of
// the process are not reported as leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libfontconfig\nleak:libX11\nleak:libxcb\nleak:libglib\n"
           "leak:libgobject\nleak:libgio\nleak:libQt6Gui\nleak:libQt6DBus\nleak:libQt6XcbQpa\n"
           "leak:libEGL\nleak:libGLX\nleak:/dri/\nleak:libicuuc\nleak:libQt6WebEngineCore\nleak:libubsan\n";
}

// Sanitizer builds: the web engine library frees some of its own objects
// with another size than it made them with, which every closed page would
// report; the rest of the checks stay on.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace
{

constexpr int32_t kHookLibraryVersion = 18000022;

int gSignalFds[2] = {-1, -1};

// Only wakes the event loop; the quit itself happens on the main thread.
void OnQuitSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalFds[1], &c, 1);
}

bool InstallQuitSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFds) != 0)
        return false;
    struct sigaction sa {
    };
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

QStringList ArgsOf(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

// The first line of prglabel.txt beside the program, else the product name.
QString DisplayTitle(const QString &ProgramFolder)
{
    QFile f(ProgramFolder + QStringLiteral("/prglabel.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Brevantix");
    QTextStream s(&f);
    return s.readLine();
}

// A message box in plain text; without a screen nobody could close it.
void PlainBox(QMessageBox::Icon Icon, const QString &Text)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QMessageBox box(Icon, QApplication::applicationDisplayName(), Text);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ErrorBox(const QString &Text)
{
    std::fprintf(stderr, "brevantix: %s\n", qPrintable(Text));
    PlainBox(QMessageBox::Critical, Text);
}

bool EnglishUi()
{
    const QString lang = QLocale::system().name();
    return lang.startsWith(QLatin1String("en")) || lang == QLatin1String("C");
}

bool LibrariesMatch()
{
    if (qozkey_version() != kHookLibraryVersion) {
        ErrorBox(EnglishUi()
                     ? QStringLiteral("The Brevantix system file \"qozkey.dll\" is incompatible with the current "
                                      "installation.\r\rSolution:\r1. Uninstall Brevantix (this will not delete your "
                                      "phrases).\r2. Reboot computer.\r3. Reinstall Brevantix.")
                     : QStringLiteral("Die Brevantix-Systemdatei \"qozkey.dll\" ist mit der aktuellen Installation "
                                      "inkompatibel.\r\rLösung:\r1. Deinstallieren Sie Brevantix (dies wird ihre "
                                      "Textbausteine nicht löschen).\r2. Starten Sie den Computer neu.\r3. "
                                      "Installieren Sie Brevantix erneut."));
        return false;
    }
    // The encrypted SQLite library must be at least the one the program was built with.
    if (sqlite3_libversion_number() < SQLITE_VERSION_NUMBER) {
        ErrorBox(QStringLiteral("SQLite Library does not exist or has the wrong version. Please reinstall Brevantix"));
        return false;
    }
    return true;
}

// The application whose top-level handler asks the error filter about an
// error no command caught: shown as a short message, or passed on (the
// program ends as without the handler).
class TProgramApplication : public QApplication
{
public:
    using QApplication::QApplication;
    std::function<bool(const std::exception &)> ErrorFilter;
    bool notify(QObject *Receiver, QEvent *Event) override
    {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception &e) {
            bvx::Log.Add(QStringLiteral("Unhandled error: ") + QString::fromUtf8(e.what()));
            if (ErrorFilter && ErrorFilter(e))
                return false;
            throw;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    const bool signalsOk = InstallQuitSignals();
    const QStringList args = ArgsOf(argc, argv);
    // Asked for the switches: the list, and nothing started or written.
    for (const QString &a : args)
        if (bvx::IsHelpSwitch(a)) {
            std::fputs(qPrintable(bvx::CommandLineHelp(QStringLiteral("brevantix"))), stdout);
            return 0;
        }
    // A switch the program does not know is named; the program starts as usual.
    for (const QString &a : bvx::UnknownSwitches(args))
        std::fprintf(stderr, "brevantix: unknown switch %s (brevantix --help lists the switches)\n", qPrintable(a));
    // Secrets given on the command line do not stay visible in the process list.
    bvx::WipeSecretArguments(argc, argv);

    bvx::PrepareWebEngine();
    // With the engine prepared, HTML phrases are shown in the offline browser.
    bvx::TPhraseFrame::HTMLViewFactory() = [](QWidget *Parent) {
        return new bvx::TWebBrowserEx(Parent);
    };
    TProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevantix"));
    QApplication::setApplicationVersion(QStringLiteral(BVX_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programFolder = QCoreApplication::applicationDirPath();

    // A second start hands over and ends.
    bvx::TSingleInstance instance(QStringLiteral("Brevantix"));
    const QString socket = bvx::InstanceSocketPath();
    if (!instance.Acquire()) {
        const QString tail = bvx::JoinCommandTail(args);
        if (tail.isEmpty())
            bvx::PostMessageTo(socket, bvx::WM_SHOWREQUEST);
        else
            bvx::SendCopyDataTo(socket, bvx::cdCommandLine, tail);
        return 0;
    }
    bvx::TSingleInstance globalMutex(QStringLiteral("Global\\BrevantixMutex"));
    globalMutex.Acquire();

    QApplication::setApplicationDisplayName(DisplayTitle(programFolder));
    // The program's own icon on its windows and in the tray; the desktop
    // finds its menu entry by the same name.
    QApplication::setWindowIcon(bvx::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("brevantix"));
    if (!LibrariesMatch())
        return 0;

    bvx::TMainWindowOptions options;
    options.Args = args;
    options.ProgramFolder = programFolder;
    options.SocketPath = socket;
    options.ShowWithoutTray = true;
    bvx::TqozMWnd4 mainWnd(options);
    mainWnd.ShowMessage = [](const QString &Text) { ErrorBox(Text); };
    mainWnd.ShowInfo = [](const QString &Text) { PlainBox(QMessageBox::Information, Text); };
    mainWnd.FormCreate();
    if (mainWnd.StartupFailed())
        return 0;
    // The filter reads the window's settings: it goes before the window does.
    app.ErrorFilter = [&mainWnd](const std::exception &E) {
        const bool sameVersion =
            mainWnd.Settings().Int(QStringLiteral("Hidden"), QStringLiteral("oldVersion")) ==
            bvx::ProgramVersionNumber();
        return bvx::MainExceptionFilter(
            bvx::ExceptionClassName(E), QString::fromUtf8(E.what()), sameVersion,
            [](const QString &, const QString &Text) { PlainBox(QMessageBox::Critical, Text); });
    };
    struct TFilterEnd {
        TProgramApplication &App;
        ~TFilterEnd() { App.ErrorFilter = nullptr; }
    } filterEnd{app};
    mainWnd.WMWindowReady();
    // url -wait and waitfor -webpageloaded show the page in the program's own
    // browser window and wait for it to load.
    bvx::BrowserWaiter = [](const QString &Address, int TimeoutMs) {
        bvx::Log.Add(QStringLiteral("Waiting for the web page %1 to load").arg(Address));
        bvx::TPageWaitPorts ports;
        ports.Pause = [](int SliceMs) { bvx::MacroClock().Pause(SliceMs); };
        ports.Stop = [] { return bvx::MacroState().MacroTasksClosing; };
        const bool loaded = bvx::OpenURLAndWait(Address, TimeoutMs, ports);
        bvx::Log.Add(loaded ? QStringLiteral("Web page loaded: %1").arg(Address)
                            : QStringLiteral("Web page not loaded: %1").arg(Address));
        return loaded;
    };

    std::unique_ptr<QSocketNotifier> quitNotifier;
    if (signalsOk) {
        quitNotifier = std::make_unique<QSocketNotifier>(gSignalFds[0], QSocketNotifier::Read);
        QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &app, [] {
            char buf[16];
            while (::read(gSignalFds[0], buf, sizeof buf) > 0) {
            }
            QCoreApplication::quit();
        });
    }

    bvx::Log.Add(QStringLiteral("Application is ready"));
    int rc = 0;
    if (!mainWnd.CommandLine().ShutdownRequested)
        rc = QApplication::exec();
    bvx::BrowserWaiter = nullptr;
    bvx::TWebPageWaiter::CloseWindow();
    mainWnd.FormDestroy();

    if (bvx::LoggerMemoryMode) {
        try {
            bvx::Log.SaveToFile();
        } catch (const bvx::Error &e) {
            std::fprintf(stderr, "brevantix: %s\n", e.what());
        }
    }
    return rc == 0 ? 0 : rc;
}
