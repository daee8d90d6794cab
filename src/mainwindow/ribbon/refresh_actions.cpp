// "Refresh" and "Refresh All": phrase files read again from their storage.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/frame/named_commands.h"

#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QGuiApplication>

namespace bvx
{

namespace
{

// The hourglass while a file reloads, taken back also when the reload fails.
struct TWaitCursor {
    // Qt keeps override cursors on a stack, so each one set here needs exactly one restore; the
    // destructor pairs them on every way out of the block.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

void TTreeCommands::CreateRefreshActions()
{
    // Binds a handler and a key to a named command. An empty translation or the bare number, such
    // as "T2933" for 2933, counts as missing and gives the English fallback.
    const auto on = [this](const char *Name, int TextId, const char *Fallback, QKeySequence Key,
                           auto Handler) {
        const QString t = AppLanguage().TranslateStr(TextId);
        ConnectNamedCommand(W, Name,
                            t.isEmpty() || t == QStringLiteral("T%1").arg(TextId)
                                ? QString::fromLatin1(Fallback)
                                : t,
                            Handler, Key);
    };
    on("RefreshAct", 2933, "Refresh", QKeySequence(Qt::Key_F5), [this] { RefreshActExecute(); });
    on("RefreshAllAct", 2840, "Refresh All", QKeySequence(Qt::SHIFT | Qt::Key_F5),
       [this] { RefreshAllActExecute(); });
}

bool TTreeCommands::RefreshActExecute()
{
    // The editor's text goes into the item first, so that Modified() below already counts what was
    // typed last.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!item)
        return false;
    // A data-fed folder, or an item of one, reads its source again.
    if (TCustomQozFolder *dyn = item->DataType() == dtDynamicFolder ? item->AsFolder() : item->IsInDynFolder())
        return RefreshDynamicFolder(dyn);
    // An item without a parent file gives null here as well and ends the command.
    auto *file = dynamic_cast<TQozFile *>(item->ParentFile());
    if (!file)
        return false;
    // A local file's edits are lost by reading it again; a database holds
    // them already.
    if (file->Modified() && file->QozFileType() != ftSQL && ShowOptionalMsgDlg(30) == mrNo)
        return false;
    W.DoLog(QStringLiteral("Refresh: ") + file->Description(), 3);
    W.StatusBar().StartWaitProgress(AppLanguage().TranslateStr(2949), false, 0);
    bool done = false;
    {
        // The inner block takes the hourglass away before the status bar's progress is stopped.
        TWaitCursor wait;
        done = file->Refresh(true);
    }
    W.StatusBar().StopWaitProgress();
    return done;
}

bool TTreeCommands::RefreshDynamicFolder(TCustomQozData *Folder)
{
    // Any folder that is not a dynamic one, null included, is turned down before anything is saved
    // or shown.
    auto *dyn = dynamic_cast<TQozDynamicFolder *>(Folder);
    if (!dyn)
        return false;
    // RefreshActExecute has saved already; this call serves callers that come here directly.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    W.DoLog(QStringLiteral("Refresh source: ") + dyn->Description(), 3);
    W.StatusBar().StartWaitProgress(AppLanguage().TranslateStr(2949), false, 0);
    int result = dfNothing;
    {
        TWaitCursor wait;
        result = dyn->Refresh(false, true, false, nullptr);
    }
    W.StatusBar().StopWaitProgress();
    W.DoLog(QStringLiteral("Refresh source done: %1, %2 phrases").arg(dyn->Description()).arg(dyn->Count()), 3);
    // The tree models are flushed before the editor is loaded again, as reading the source may
    // have changed the folder's items.
    if (W.PhraseViews()) {
        W.PhraseViews()->DirModel().Flush();
        W.PhraseViews()->ListModel().Flush();
    }
    // The editor is reloaded only when the folder itself has the focus.
    if (W.FrameHost() && W.PhraseViews() && W.PhraseViews()->GetCurrentData() == dyn)
        W.FrameHost()->LoadFrame(dyn, TPhraseViews::ttListTree);
    // Both failures are logged and shown, with the folder's own error text if it has one. The
    // result is true for dfLoaded alone, so dfNothing returns false without a message.
    if (result == dfNoSource || result == dfReadFailed) {
        W.DoLog(QStringLiteral("Refresh source failed: ") + dyn->LastLoadError(), 1);
        W.ShowErrorMessage(dyn->LastLoadError().isEmpty() ? TranslateStrOr(5852, "The source could not be read.")
                                                   : dyn->LastLoadError());
    }
    return result == dfLoaded;
}

void TTreeCommands::RefreshAllActExecute()
{
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    if (!W.PhraseFiles())
        return;
    W.DoLog(QStringLiteral("Refresh all"), 3);
    W.StatusBar().StartWaitProgress(QString(), false, 0);
    {
        TWaitCursor wait;
        TMainFile &main = W.PhraseFiles()->MainFile();
        // The files are collected before the first reload, so the walk along NextData does not run
        // while Refresh changes the data. Only direct children of the main file are taken.
        QList<TQozFile *> files;
        for (TCustomQozData *d = main.FirstChild(); d; d = d->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(d))
                files << f;
        for (TQozFile *f : files)
            f->Refresh(true);
    }
    W.StatusBar().StopWaitProgress();
}

} // namespace bvx
