// "Content levels": the levels window of the current item's database.
#include "mainwindow/dialogs/levels_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/trees/phrase_views.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace bvx
{

// The dialog is built on the first call and reused after that. Its two callbacks capture only this
// and look up the views when they run, so they stay valid whichever file is loaded later.
void TFileCommands::ManageLevelsActExecute()
{
    if (!W.PhraseFiles() || !W.PhraseViews())
        return;
    // The current item may be the file itself or something inside it; in the second case its
    // ParentFile is taken. Without a current item both casts are skipped or give null, and the
    // check below returns.
    TCustomQozData *item = W.PhraseViews()->GetCurrentData();
    auto *file = dynamic_cast<TQozFile *>(item);
    if (!file && item)
        file = dynamic_cast<TQozFile *>(item->ParentFile());
    if (!file || file->DataType() != dtFile)
        return;
    // Tested before the window is built or filled, so a refused file leaves a levels window that
    // is already open as it was.
    if (file->HasSyncFolder()) {
        ShowMessageBox(&W,
                       AppTextOr(4492, "The levels of a phrase file shared through a cloud folder "
                                       "cannot be changed."),
                       AppTextOr(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!fLevelsDlg) {
        fLevelsDlg = new TLevelsDlg(&W);
        fLevelsDlg->setWindowFlag(Qt::Window);
        fLevelsDlg->LevelChangeProc = [this](TQozLevel *Level, bool) {
            W.PopupCommands().SetCurrentLevel(Level, true);
        };
        fLevelsDlg->OnClosed = [this] {
            // The shown item in the level it has now, the ribbon and menu anew.
            if (W.FrameHost() && W.PhraseViews())
                if (TCustomQozData *last = W.PhraseViews()->LastSelected)
                    W.FrameHost()->LoadFrame(last, int(W.PhraseViews()->LastFocusTree));
            W.TreeCommands().PopulateLevels();
            W.TreeCommands().UpdateDirLabel();
        };
    }
    TMainFile &main = W.PhraseFiles()->MainFile();
    QList<TQozLevel *> levels;
    TQozLevel *current = nullptr;
    // The list takes the levels of the whole main file, not just those of this file. The current
    // one must match both the file and the LID, since a LID alone could also fit a level of
    // another file.
    for (int i = 0; i < main.LevelsCount(); ++i) {
        TQozLevel *l = main.Level(i);
        levels << l;
        if (l->ParentFile() == file && l->LID() == file->CurPhraseLevel())
            current = l;
    }
    // The switch to the focused level waits until the rows stand.
    auto change = std::move(fLevelsDlg->LevelChangeProc);
    fLevelsDlg->LoadLevels(levels, file, current, false);
    // Put back right after loading: the branch that sets the callback runs only when the dialog is
    // built, so a callback lost here would be missing in later calls too.
    fLevelsDlg->LevelChangeProc = std::move(change);
    fLevelsDlg->Translate();
    W.DoLog(QStringLiteral("Levels window: %1, %2 levels")
                .arg(file->Description())
                .arg(fLevelsDlg->LevelTree->topLevelItemCount()),
            3);
    fLevelsDlg->show();
    // For a window that is already open show() changes nothing; raise() brings it in front of the
    // others.
    fLevelsDlg->raise();
    // Where its buttons stand, for the debug log once it is laid out.
    QTimer::singleShot(200, fLevelsDlg, [this] {
        // The dialog is the timer's context object, so this call is dropped if the dialog is
        // destroyed within the 200 ms.
        QStringList at;
        for (QPushButton *b : {fLevelsDlg->AddBtn, fLevelsDlg->DelBtn, fLevelsDlg->OkBtn}) {
            const QPoint p = b->mapToGlobal(b->rect().center());
            at << QStringLiteral("%1 %2,%3").arg(b->objectName()).arg(p.x()).arg(p.y());
        }
        W.DoLog(QStringLiteral("Levels window buttons: ") + at.join(u' '), 0);
    });
}

} // namespace bvx
