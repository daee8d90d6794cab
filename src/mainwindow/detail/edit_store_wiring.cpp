// The main window's edit store: the editor's fields and what storing means
// for the program (the item's triggers into the registry, the phrase into
// its file, changed archives written).
#include "mainwindow/detail/edit_store.h"

#include "editors/file_frame.h"
#include "editors/folder_frame.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "editors/var_sep_frames.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QTimer>

namespace bvx
{

namespace
{

// The archives the edit changed are written; databases store each row as it
// is saved. False when one could not be written.
bool WriteChangedArchives(TMainFile &Main)
{
    bool ok = true;
    for (TCustomQozFile *f : Main.Files())
        if (auto *q = dynamic_cast<TQozFile *>(f); q && q->QozFileType() != ftSQL && q->Modified())
            ok = q->SaveFile() && ok;
    return ok;
}

} // namespace

TEditStore *InstallEditStore(TqozMWnd4 *W)
{
    TEditorFrames *frames = W->EditorFrames();
    if (!frames)
        return nullptr;
    TPhraseFrame *editor = frames->PhraseFrame();
    // The target row is docked below the trigger list, out of the editor's
    // own frame: its choice is the editor's field too. The panels of files,
    // folders, variables and separators take typed text as the editor does
    // (a counter's value, a description).
    auto *store = new TEditStore(
        W,
        QList<QWidget *>{editor, frames->TriggersFrame(), editor->TargetEdit, frames->VarFrame(),
                         frames->FileFrame(), frames->FolderFrame(), frames->SepFrame()},
        [W, frames, editor]() -> QString {
            TFrameHost *host = W->FrameHost();
            TPhraseFilesWiring *files = W->PhraseFiles();
            if (W->Closing() || !host || !files || files->MainFile().IsLoading())
                return {};
            TCustomQozData *item = editor->curData ? editor->curData : frames->TriggersData();
            if (!item)
                return {};
            // A version of the history shown in the editor is not the phrase's text.
            if (auto *p = dynamic_cast<TQozPhrase *>(editor->curData); p && p->HistoryLoaded())
                return {};
            // A new phrase's text keeps following its description until edited.
            const bool wasNew = editor->WasNew();
            host->SaveCurrentData(false, false);
            if (editor->curData == item)
                editor->SetWasNew(wasNew);
            const bool written = WriteChangedArchives(files->MainFile());
            const QString what = item->NonEmptyDescription();
            W->DoLog(written ? QStringLiteral("Edit stored: ") + what
                             : QStringLiteral("Edit stored, file not written: ") + what,
                     written ? 0 : 8);
            return what;
        });
    // The window's end stops it (StopEditStore): nothing is stored into
    // files that are being closed, nor through a window being taken down.
    store->setObjectName(QStringLiteral("EditStore"));
    return store;
}

void StopEditStore(TqozMWnd4 *W)
{
    if (auto *store = static_cast<TEditStore *>(
            W->findChild<QObject *>(QStringLiteral("EditStore"), Qt::FindDirectChildrenOnly)))
        store->Stop();
}

} // namespace bvx
