// Small commands on the selected items and the special files: folders
// switched active, a special file's feature switched, the last output run
// again, and the clipboard history emptied or opened for editing.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_status_bar.h"

#include "expansion/output_ports.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/tree_menus.h"
#include "macroforms/richtext/macro_items.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

TItemCommands::TItemCommands(TqozMWnd4 &Window) : W(Window)
{
}

TItemCommands::~TItemCommands() = default;

void TItemCommands::CreateItemCommandActions()
{
    InstallAppListsDialog();
    QAction *active = W.NamedAction(QStringLiteral("ActiveAct"));
    connect(active, &QAction::triggered, this, [this] { ActiveActExecute(); });
    // Which menu entry the keys reached (the debug log of the display runs).
    connect(active, &QAction::hovered, this, [this] { W.DoLog(QStringLiteral("Menu entry: ActiveAct"), 3); });
    connect(W.NamedAction(QStringLiteral("Active1")), &QAction::triggered, this, [this] { Active1Click(); });
    QAction *repeat = W.NamedAction(QStringLiteral("RepeatLastOutputAct"));
    if (repeat->text().isEmpty())
        repeat->setText(TranslateStrOr(4425, "Repeat last output"));
    connect(repeat, &QAction::triggered, this, [this] { RepeatLastOutputActExecute(); });
    QAction *clear = W.NamedAction(QStringLiteral("ClearClbItem"));
    if (clear->text().isEmpty())
        clear->setText(TranslateStrOr(428, "Clear clipboard cache"));
    connect(clear, &QAction::triggered, this, [this] { ClearClbItemClick(); });
    QAction *config = W.NamedAction(QStringLiteral("ClbCacheConfigItem"));
    if (config->text().isEmpty())
        config->setText(TranslateStrOr(2099, "Configure Clipboard Cache"));
    connect(config, &QAction::triggered, this, [this] { ClbCacheConfigItemClick(); });
    W.NamedAction(QStringLiteral("AppRestrictionsAct"))->setText(TqozMWnd4::tr("Enabled application restrictions"));
    W.NamedAction(QStringLiteral("AppNoneAct"))->setText(TqozMWnd4::tr("Disable application restrictions"));
    connect(W.NamedAction(QStringLiteral("AppToggleAct")), &QAction::triggered, this,
            [this] { AppToggleActExecute(); });
    connect(W.NamedAction(QStringLiteral("AppRestrictionsAct")), &QAction::triggered, this,
            [this] { AppRestrictionsActExecute(); });
    connect(W.NamedAction(QStringLiteral("AppNoneAct")), &QAction::triggered, this, [this] { AppNoneActExecute(); });
    // The tray menu's entry for the pop-up's context phrase in the program in front.
    connect(W.NamedAction(QStringLiteral("PhraseInAppMenu")), &QAction::triggered, this,
            [this](bool Checked) { PhraseInAppMenuClick(!Checked); });
    // The trees' menu reaches the restrictions of the clicked item.
    if (W.TreeMenus()) {
        QMenu *apps = W.TreeMenus()->TreePopup()->addMenu(TranslateStrOr(3120, "Application restrictions"));
        apps->setObjectName(QStringLiteral("AppRestrictionsMenu"));
        for (const char *name : {"AppToggleAct", "AppNoneAct"})
            apps->addAction(W.NamedAction(QLatin1String(name)));
    }
    // "Full macros": macros in the editor as their plain code.
    QAction *full = W.NamedAction(QStringLiteral("FullMacrosAct"));
    full->setCheckable(true);
    RichMacroSettings().OldPlainView = W.Settings().Bool(QStringLiteral("Edit"), QStringLiteral("ShowFullMacros"));
    full->setChecked(RichMacroSettings().OldPlainView);
    connect(full, &QAction::triggered, this, [this] { FullMacrosActExecute(); });
}

void TItemCommands::ActiveActExecute()
{
    if (!W.PhraseViews())
        return;
    TPhraseViews::TTree tree = W.PhraseViews()->ActiveTree();
    TFrameHost *host = W.FrameHost();
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(tree)) {
        // Folders only: phrases of a mixed selection stay as they are.
        if (!d || d->IsLink() || !d->IsFolder() || d->DataType() == dtMainFile)
            continue;
        TCustomQozFolder *folder = d->AsFolder();
        if (!folder || !folder->CheckCanChange(true, false))
            continue;
        const bool shown = d == W.PhraseViews()->LastSelected;
        if (shown && host)
            host->SaveCurrentData(false, false);
        folder->CheckSQLLoaded(true);
        folder->SetActive(!folder->Active());
        folder->SaveAllSQL(false);
        W.DoLog(QStringLiteral("Folder %1: %2")
                  .arg(folder->Active() ? QStringLiteral("active") : QStringLiteral("inactive"),
                       folder->NonEmptyDescription()),
              0);
        if (shown && host)
            host->LoadFrame(folder, TPhraseViews::ttDirTree);
    }
    W.ActionStates().UpdateMenuStatesFocused();
    // The status line tells whether the focused folder is switched off.
    W.StatusBar().UpdateStatusBar();
}

void TItemCommands::Active1Click()
{
    if (!W.PhraseViews() || !W.PhraseFiles())
        return;
    TCustomQozData *item = W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree);
    auto *x = dynamic_cast<TExtendedFile *>(item);
    if (!x)
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    const int kind = x->ExType();
    // Switching a feature off removes its file, and with it the focused node:
    // the frame lets go of it first.
    TCustomQozData *shown = W.PhraseViews()->LastSelected;
    if (shown == x || (shown && shown->ParentFile() == x)) {
        if (W.FrameHost())
            W.FrameHost()->ClearFrameData();
        W.PhraseViews()->LastSelected = nullptr;
    }
    switch (kind) {
    case 0:
        main.SetClipboardCacheActive(!main.ClipboardCacheActive());
        break;
    case 1:
        main.SetLastItemsActive(!main.LastItemsActive());
        break;
    case 2:
        main.SetLastSentenceActive(!main.LastSentenceActive());
        break;
    default:
        return;
    }
    W.DoLog(QStringLiteral("Special file %1 switched").arg(kind), 0);
    W.ActionStates().UpdateMenuStatesFocused();
}

void TItemCommands::RepeatLastOutputActExecute()
{
    auto *phrase = dynamic_cast<TQozData *>(W.NewItems().LastExecuted());
    if (!phrase)
        return;
    W.DoLog(QStringLiteral("Repeat last output: ") + phrase->NonEmptyDescription(), 0);
    RunPhraseAgain(phrase);
}

void TItemCommands::RunPhraseAgain(TQozData *Phrase)
{
    // A phrase put into the trash since it ran is out of use.
    if (!Phrase)
        return;
    if (Phrase->IsInTrash()) {
        W.DoLog(QStringLiteral("Not run again, in the trash: ") + Phrase->NonEmptyDescription(), 0);
        return;
    }
    TTypedRoad &road = W.Expansion().Road();
    road.HotkeyPopup = true;
    if (!Phrase->IsFolder()) {
        Phrase->fLastExecAutotext.clear();
        Phrase->fLastExecPostfix.clear();
        Phrase->fLastExecPrefix.clear();
        Phrase->fLastExecPos = -1;
    }
    if (road.WndBeforePopup)
        W.Expansion().OutWindows->ForceForeground(TWnd(road.WndBeforePopup));
    W.Expansion().PostExecPhrase(Phrase, 0);
}

void TItemCommands::FullMacrosActExecute()
{
    TFrameHost *host = W.FrameHost();
    TCustomQozData *shown = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    if (host && shown)
        host->SaveCurrentData(false, false);
    const bool plain = !RichMacroSettings().OldPlainView;
    RichMacroSettings().OldPlainView = plain;
    W.Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("ShowFullMacros"), plain);
    W.NamedAction(QStringLiteral("FullMacrosAct"))->setChecked(plain);
    // The shown item again, in the other view.
    if (host && shown)
        host->LoadFrame(shown, int(W.PhraseViews()->ActiveTree()));
    W.DoLog(QStringLiteral("Full macros %1").arg(plain ? QStringLiteral("on") : QStringLiteral("off")), 0);
}

void TItemCommands::ClearClbItemClick()
{
    W.ClosePopups();
    W.NewItems().FlushClipboardCache();
}

void TItemCommands::ClbCacheConfigItemClick()
{
    W.ClosePopups();
    if (!W.PhraseFiles() || !W.PhraseFiles()->MainFile().ClipboardCacheActive())
        return;
    TExtendedFile *cache = W.PhraseFiles()->MainFile().ClipboardCache();
    W.NewItems().SetEditPhrasesItem(cache);
    W.ShowProgramWindow();
    // After the start file a first showing focuses.
    QTimer::singleShot(0, this, [this, cache] {
        if (W.PhraseViews() && W.PhraseFiles() && W.PhraseFiles()->MainFile().ClipboardCache() == cache)
            W.PhraseViews()->SelectDataNode(cache, true, true, true);
    });
}

} // namespace bvx
