#include "mainwindow/items/item_switches.h"

#include "editors/phrase_frame.h"
#include "macros/macro_menu.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"

#include <QAction>

namespace bvx
{

namespace
{

void ShowInPopupActExecute(TqozMWnd4 &W)
{
    TPhraseViews *views = W.PhraseViews();
    if (!views)
        return;
    const TPhraseViews::TTree tree = views->ActiveTree();
    TFrameHost *host = W.FrameHost();
    // One switch for the whole selection: the focused folder's state turned.
    TCustomQozData *current = views->GetCurrentData(tree);
    TCustomQozFolder *focused = current && current->IsFolder() ? current->AsFolder() : nullptr;
    if (!focused)
        return;
    const bool show = !focused->ShowInPopup();
    for (TCustomQozData *d : views->SelectedItems(tree)) {
        if (!d || d->IsLink() || !d->IsFolder() || d->DataType() == dtMainFile)
            continue;
        TCustomQozFolder *folder = d->AsFolder();
        if (!folder || !folder->CanTogglePopup() || !folder->CheckCanChange(true, false))
            continue;
        const bool shown = d == views->LastSelected;
        if (shown && host)
            host->SaveCurrentData(false, false);
        folder->CheckSQLLoaded(true);
        folder->SetShowInPopup(show);
        folder->SaveAllSQL(false);
        W.DoLog(QStringLiteral("Folder %1 pop-up menus: %2")
                    .arg(show ? QStringLiteral("shown in") : QStringLiteral("left out of"),
                         folder->NonEmptyDescription()),
                0);
        if (shown && host)
            host->LoadFrame(folder, int(tree));
    }
    W.ActionStates().UpdateMenuStatesFocused();
}

void FloatDataActExecute(TqozMWnd4 &W)
{
    TPhraseViews *views = W.PhraseViews();
    TCustomQozData *item = views ? views->GetCurrentData(views->ActiveTree()) : nullptr;
    // A phrase stands for its folder.
    TCustomQozData *folder = item && !item->IsFolder() ? item->ParentData() : item;
    TCustomQozFolder *f = folder ? folder->AsFolder() : nullptr;
    if (!f || folder->DataType() == dtMainFile)
        return;
    if (f->ToolbarVisible()) {
        W.DoLog(QStringLiteral("Floating toolbar closed: ") + f->NonEmptyDescription(), 0);
        f->CloseToolbar();
    } else {
        W.DoLog(QStringLiteral("Floating toolbar shown: ") + f->NonEmptyDescription(), 0);
        W.PopupCommands().ShowFolderToolbarAtFreePlace(f);
    }
    W.ActionStates().UpdateMenuStatesFocused();
}

void NewMacroActExecute(TqozMWnd4 &W)
{
    TPhraseViews *views = W.PhraseViews();
    const TCustomQozData *before = views ? views->LastSelected : nullptr;
    W.NewItems().NewPhraseActExecute();
    TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
    // Only a phrase made now gets the macro choice.
    if (!views || views->LastSelected == before || !frame || frame->curData != views->LastSelected)
        return;
    W.DoLog(QStringLiteral("New macro: ") + views->LastSelected->NonEmptyDescription(), 0);
    frame->DoInsertMacro(kCustomMacroEntry, -1);
}

} // namespace

void InstallItemSwitchCommands(TqozMWnd4 &Window)
{
    TqozMWnd4 *w = &Window;
    QObject::connect(Window.NamedAction(QStringLiteral("ShowInPopupAct")), &QAction::triggered, w,
                     [w] { ShowInPopupActExecute(*w); });
    QObject::connect(Window.NamedAction(QStringLiteral("FloatDataAct")), &QAction::triggered, w,
                     [w] { FloatDataActExecute(*w); });
    QObject::connect(Window.NamedAction(QStringLiteral("NewMacroAct")), &QAction::triggered, w,
                     [w] { NewMacroActExecute(*w); });
}

} // namespace bvx
