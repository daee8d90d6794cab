// The window's own state changes: minimising saves the phrase files and
// hides to the tray; "Cancel changes" asks before it throws edits away.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/target_watch.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QEvent>
#include <QTimer>

namespace bvx
{

namespace
{
// Expansion stays off for the time of a window command, whatever happens.
struct TDisabledScope {
    TqozMWnd4 &W;
    explicit TDisabledScope(TqozMWnd4 &Wnd) : W(Wnd) { W.EnableProgram(false); }
    ~TDisabledScope() { W.EnableProgram(true); }
};
} // namespace

void TqozMWnd4::changeEvent(QEvent *E)
{
    QMainWindow::changeEvent(E);
    // Minimising saves and goes to the tray; after the state change itself.
    if (E->type() == QEvent::WindowStateChange && isMinimized() && !fClosing)
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                ApplicationEventsMinimize();
        });
}

void TqozMWnd4::ApplicationEventsMinimize()
{
    TDisabledScope disabled(*this);
    if (fFrameHost)
        fFrameHost->SaveCurrentData(false, false);
    if (fPhraseFiles) {
        TMainFile &main = fPhraseFiles->MainFile();
        if (main.AnyFileModified(true) && !main.AcceptChanges())
            DoLog(QStringLiteral("Phrase files not saved on minimize"), 8);
    }
    hide();
    if (fPhraseFiles)
        fPhraseFiles->MainFile().ShowFloatingPopups();
}

bool TqozMWnd4::CancelActExecute()
{
    if (fPhraseFiles && fPhraseFiles->MainFile().AnyFileModified(true) && ShowOptionalMsgDlg(30) == mrNo)
        return false;
    TDisabledScope disabled(*this);
    hide();
    if (fFrameHost)
        fFrameHost->SaveCurrentData(false, false);
    if (fPhraseViews && fPhraseViews->LastSelected)
        fPhraseViews->LastSelected->SQLUnBlock();
    // Discarding the files' edits belongs to the phrase-file manager.
    Forward(QStringLiteral("CancelChanges"));
    // The search for servers starts again from the settings as they are.
    if (fFileCommands)
        fFileCommands->RestartUDPScan();
    UpdateAppVis(Target().AppExe, Target().AppClass, true, nullptr, Target().AppTitle);
    if (fPhraseFiles)
        fPhraseFiles->MainFile().ShowFloatingPopups();
    return true;
}

} // namespace bvx
