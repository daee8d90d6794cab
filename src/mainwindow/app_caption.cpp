#include "mainwindow/app_caption.h"

#include "foundation/system_versions.h"
#include "mainwindow/main_window.h"
#include "mainwindow/paths.h"
#include "mainwindow/status_text.h"
#include "phrasedata/services.h"
#include "settings/settings.h"

#include <QApplication>

namespace bvx
{

QString GetAppCaption(TqozMWnd4 &Window, bool WithStatus)
{
    TAppCaptionInput c;
    c.Title = QApplication::applicationDisplayName();
    c.Version = QCoreApplication::applicationVersion();
    const TProgramPaths &paths = Window.Paths();
    c.U3 = paths.U3;
    c.PortableApps = paths.PortableApps;
    c.Portable = paths.DoPortable;
    c.Beta = ProgramIsBetaBuild();
    c.Debug = Window.CommandLine().doDebug;
    c.MasterUser = !Services().settings.MasterUserName.isEmpty();
    // An installation started at this version has not replaced it yet.
    const int started = Window.Settings().Int(QStringLiteral("Hidden"), QStringLiteral("oldVersion"));
    c.UpdatePending = WithStatus && started != 0 && started == ProgramVersionNumber();
    return AppCaptionText(c);
}

void UpdateAppCaption(TqozMWnd4 &Window)
{
    const QString caption = GetAppCaption(Window, true);
    if (caption != Window.windowTitle()) {
        Window.setWindowTitle(caption);
        Window.DoLog(QStringLiteral("Window caption: ") + caption, 0);
    }
}

} // namespace bvx
