/*
 * Gathers what the about box shows and ties the box to the window's command. InstallAboutCommand
 * connects a handler that creates the box on demand, refills its texts from the other three
 * functions and runs it modally. Those three keep no state and can be called on their own; the
 * handler's only lasting state is a guarded pointer to the box.
 */
#include "mainwindow/dialogs/about_box.h"

#include "foundation/logger.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/main_window.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <sqlcipher/sqlite3.h>

#include <memory>

namespace bvx
{

QList<TAbout::TLibrary> BuildLibraries()
{
    // qVersion and sqlite3_libversion report the library loaded at run time, not the headers
    // compiled against. Entries with an empty version are those not asked for one here.
    const QString qt = QString::fromLatin1(qVersion());
    return {
        {QStringLiteral("Qt (Core, GUI, Widgets, D-Bus, SQL, SVG, XML)"), qt,
         QStringLiteral("LGPL-3.0")},
        {QStringLiteral("Qt WebEngine"), qt, QStringLiteral("LGPL-3.0")},
        {QStringLiteral("SQLCipher"), QString::fromLatin1(sqlite3_libversion()),
         QStringLiteral("BSD-3-Clause (SQLite: public domain)")},
        {QStringLiteral("OpenSSL"), QString(), QStringLiteral("Apache-2.0")},
        {QStringLiteral("ICU"), QString(), QStringLiteral("Unicode")},
        {QStringLiteral("zlib"), QString(), QStringLiteral("Zlib")},
        {QStringLiteral("libzip"), QString(), QStringLiteral("BSD-3-Clause")},
        {QStringLiteral("libcurl"), QString(), QStringLiteral("curl")},
        {QStringLiteral("libproxy"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("MariaDB Connector/C"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("Firebird client"), QString(), QStringLiteral("IDPL")},
        {QStringLiteral("unixODBC"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("OpenLDAP"), QString(), QStringLiteral("OLDAP-2.8")},
        {QStringLiteral("Avahi"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("GLib, libsecret, AT-SPI"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("libsystemd"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("libX11, libXtst, libXi, libXfixes, xcb, xkbcommon"), QString(),
         QStringLiteral("MIT")},
        {QStringLiteral("libcanberra"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("Hunspell"), QString(), QStringLiteral("MPL-1.1 / GPL-2.0 / LGPL-2.1")},
        {QStringLiteral("eSpeak NG"), QString(), QStringLiteral("GPL-3.0")},
        {QStringLiteral("GMime"), QString(), QStringLiteral("LGPL-2.1")},
        {QStringLiteral("FreeXL"), QString(), QStringLiteral("MPL-1.1 / GPL-2.0 / LGPL-2.1")},
        {QStringLiteral("nlohmann/json, cpp-httplib"), QString(), QStringLiteral("MIT")},
    };
}

QString FindReadme(const QString &ProgramFolder)
{
    // An empty path would make QDir stand for the working directory, and the search would start in
    // an unrelated place.
    if (!ProgramFolder.isEmpty()) {
        QDir dir(ProgramFolder);
        // Looks in the folder itself and at most four above it. From /src/app/build/bin, a
        // README.md in /src/app is found on the third pass. The walk ends early when there is no
        // parent to go to.
        for (int up = 0; up < 5; ++up) {
            const QFileInfo candidate(dir.filePath(QStringLiteral("README.md")));
            if (candidate.isFile())
                return candidate.absoluteFilePath();
            if (!dir.cdUp())
                break;
        }
    }
    for (const char *installed :
         {"/usr/share/doc/brevantix/README.md", "/usr/local/share/doc/brevantix/README.md"})
        if (QFileInfo(QLatin1String(installed)).isFile())
            return QLatin1String(installed);
    return {};
}

QString DebugLogFolder()
{
    const QString file = Log.FileName();
    // The log being written wins, since it may lie outside the default folder.
    if (!file.isEmpty())
        return QFileInfo(file).absolutePath();
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Unset and empty are treated alike; with the home folder /home/u the base becomes
    // /home/u/.local/state. The folder is only named here, neither checked nor created.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Brevantix");
}

void InstallAboutCommand(TqozMWnd4 &Window)
{
    // The handler shares one QPointer across calls. The window owns the box as its parent, and if
    // the box is deleted the pointer turns null, so the next call makes a new one instead of using
    // a dangling address.
    auto box = std::make_shared<QPointer<TAbout>>();
    // The window is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(Window.NamedAction(QStringLiteral("AboutAct")), &QAction::triggered, &Window,
                     [&Window, box] {
                         Window.DoLog(QStringLiteral("About box"), 0);
                         if (!*box)
                             *box = new TAbout(&Window);
                         TAbout &about = **box;
                         // A second trigger while the box is open must not start another modal run
                         // on the same dialog.
                         if (about.isVisible())
                             return;
                         // The texts are set again at each opening, so a changed caption or log
                         // file shows up although the box is reused.
                         about.NameLabel->setText(GetAppCaption(Window, false));
                         const QString version = QCoreApplication::applicationVersion();
                         about.SetBuildInfo(version.isEmpty() ? QStringLiteral("0.0.0") : version,
                                            BuildLibraries(),
                                            FindReadme(Window.Paths().ProgramFolder),
                                            DebugLogFolder());
                         RunModal(about);
                     });
}

} // namespace bvx
