#include "mainwindow/frame/app_caption.h"

#include "foundation/system_versions.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/frame/paths.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/tray/tray_state.h"
#include "mainwindow/tray/typing_stats.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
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

QString GetStatusText(TqozMWnd4 &Window)
{
    TStatusLineInput in;
    in.Caption = GetAppCaption(Window, true);
    in.StatusString = Window.StatusBar().StatusString();
    const TTrayState state = Window.Tray().CurrentTrayState();
    in.Starting = !state.AppLoaded;
    in.Loading = state.LoadCount > 0;
    in.Saving = state.SaveCount > 0;
    in.Disabled = Window.IsTempDisabled();
    in.AnyFileBlocked = state.AnyFileBlocked;
    if (TPhraseFilesWiring *files = Window.PhraseFiles()) {
        for (TCustomQozData *d = files->MainFile().FirstChild(); d; d = d->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(d)) {
                if (f->Loading() && in.LoadingFile.isEmpty())
                    in.LoadingFile = f->Location();
                if (f->BlockReason() > 0)
                    in.BlockReasons << f->BlockReason();
            }
        if (TQozFile *main = files->MainFile().MainPhraseFile())
            in.CurrentFile = main->Location();
    }
    in.Pasting = Window.IsPasting();
    in.DoStatistics = Window.Tray().DoStatistics();
    in.SecondsSaved = Window.Tray().TypingStats().TotalTimeSaved;
    return StatusLineText(in);
}

} // namespace bvx
