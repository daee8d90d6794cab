// Small commands on the selected items and the special files: folders
// switched active, a special file's feature switched, the last output run
// again, and the clipboard history emptied or opened for editing.
#include "mainwindow/frame/main_window.h"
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

void TqozMWnd4::CreateItemCommandActions()
{
    QAction *active = NamedAction(QStringLiteral("ActiveAct"));
    connect(active, &QAction::triggered, this, [this] { ActiveActExecute(); });
    // Which menu entry the keys reached (the debug log of the display runs).
    connect(active, &QAction::hovered, this, [this] { DoLog(QStringLiteral("Menu entry: ActiveAct"), 3); });
    connect(NamedAction(QStringLiteral("Active1")), &QAction::triggered, this, [this] { Active1Click(); });
    QAction *repeat = NamedAction(QStringLiteral("RepeatLastOutputAct"));
    if (repeat->text().isEmpty())
        repeat->setText(TranslateStrOr(4425, "Repeat last output"));
    connect(repeat, &QAction::triggered, this, [this] { RepeatLastOutputActExecute(); });
    QAction *clear = NamedAction(QStringLiteral("ClearClbItem"));
    if (clear->text().isEmpty())
        clear->setText(TranslateStrOr(428, "Clear clipboard cache"));
    connect(clear, &QAction::triggered, this, [this] { ClearClbItemClick(); });
    QAction *config = NamedAction(QStringLiteral("ClbCacheConfigItem"));
    if (config->text().isEmpty())
        config->setText(TranslateStrOr(2099, "Configure Clipboard Cache"));
    connect(config, &QAction::triggered, this, [this] { ClbCacheConfigItemClick(); });
    NamedAction(QStringLiteral("AppRestrictionsAct"))->setText(tr("Enabled application restrictions"));
    NamedAction(QStringLiteral("AppNoneAct"))->setText(tr("Disable application restrictions"));
    connect(NamedAction(QStringLiteral("AppToggleAct")), &QAction::triggered, this, [this] { AppToggleActExecute(); });
    connect(NamedAction(QStringLiteral("AppRestrictionsAct")), &QAction::triggered, this,
            [this] { AppRestrictionsActExecute(); });
    connect(NamedAction(QStringLiteral("AppNoneAct")), &QAction::triggered, this, [this] { AppNoneActExecute(); });
    // The tray menu's entry for the pop-up's context phrase in the program in front.
    connect(NamedAction(QStringLiteral("PhraseInAppMenu")), &QAction::triggered, this,
            [this](bool Checked) { PhraseInAppMenuClick(!Checked); });
    // The trees' menu reaches the restrictions of the clicked item.
    if (fTreeMenus) {
        QMenu *apps = fTreeMenus->TreePopup()->addMenu(TranslateStrOr(3120, "Application restrictions"));
        apps->setObjectName(QStringLiteral("AppRestrictionsMenu"));
        for (const char *name : {"AppToggleAct", "AppNoneAct"})
            apps->addAction(NamedAction(QLatin1String(name)));
    }
    // "Full macros": macros in the editor as their plain code.
    QAction *full = NamedAction(QStringLiteral("FullMacrosAct"));
    full->setCheckable(true);
    RichMacroSettings().OldPlainView = fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("ShowFullMacros"));
    full->setChecked(RichMacroSettings().OldPlainView);
    connect(full, &QAction::triggered, this, [this] { FullMacrosActExecute(); });
}

void TqozMWnd4::ActiveActExecute()
{
    if (!fPhraseViews)
        return;
    TPhraseViews::TTree tree = fPhraseViews->ActiveTree();
    TFrameHost *host = FrameHost();
    for (TCustomQozData *d : fPhraseViews->SelectedItems(tree)) {
        // Folders only: phrases of a mixed selection stay as they are.
        if (!d || d->IsLink() || !d->IsFolder() || d->DataType() == dtMainFile)
            continue;
        TCustomQozFolder *folder = d->AsFolder();
        if (!folder || !folder->CheckCanChange(true, false))
            continue;
        const bool shown = d == fPhraseViews->LastSelected;
        if (shown && host)
            host->SaveCurrentData(false, false);
        folder->CheckSQLLoaded(true);
        folder->SetActive(!folder->Active());
        folder->SaveAllSQL(false);
        DoLog(QStringLiteral("Folder %1: %2")
                  .arg(folder->Active() ? QStringLiteral("active") : QStringLiteral("inactive"),
                       folder->NonEmptyDescription()),
              0);
        if (shown && host)
            host->LoadFrame(folder, TPhraseViews::ttDirTree);
    }
    ActionStates().UpdateMenuStatesFocused();
    // The status line tells whether the focused folder is switched off.
    StatusBar().UpdateStatusBar();
}

void TqozMWnd4::Active1Click()
{
    if (!fPhraseViews || !fPhraseFiles)
        return;
    TCustomQozData *item = fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree);
    auto *x = dynamic_cast<TExtendedFile *>(item);
    if (!x)
        return;
    TMainFile &main = fPhraseFiles->MainFile();
    const int kind = x->ExType();
    // Switching a feature off removes its file, and with it the focused node:
    // the frame lets go of it first.
    if (fPhraseViews->LastSelected == x || (fPhraseViews->LastSelected && fPhraseViews->LastSelected->ParentFile() == x)) {
        if (FrameHost())
            FrameHost()->ClearFrameData();
        fPhraseViews->LastSelected = nullptr;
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
    DoLog(QStringLiteral("Special file %1 switched").arg(kind), 0);
    ActionStates().UpdateMenuStatesFocused();
}

void TqozMWnd4::RepeatLastOutputActExecute()
{
    auto *phrase = dynamic_cast<TQozData *>(fLastExecuted);
    if (!phrase || !fExpansion)
        return;
    DoLog(QStringLiteral("Repeat last output: ") + phrase->NonEmptyDescription(), 0);
    RunPhraseAgain(phrase);
}

void TqozMWnd4::RunPhraseAgain(TQozData *Phrase)
{
    // A phrase put into the trash since it ran is out of use.
    if (!Phrase)
        return;
    if (Phrase->IsInTrash()) {
        DoLog(QStringLiteral("Not run again, in the trash: ") + Phrase->NonEmptyDescription(), 0);
        return;
    }
    TTypedRoad &road = fExpansion->Road();
    road.HotkeyPopup = true;
    if (!Phrase->IsFolder()) {
        Phrase->fLastExecAutotext.clear();
        Phrase->fLastExecPostfix.clear();
        Phrase->fLastExecPrefix.clear();
        Phrase->fLastExecPos = -1;
    }
    if (road.WndBeforePopup)
        fExpansion->OutWindows->ForceForeground(TWnd(road.WndBeforePopup));
    fExpansion->PostExecPhrase(Phrase, 0);
}

void TqozMWnd4::FullMacrosActExecute()
{
    TFrameHost *host = FrameHost();
    TCustomQozData *shown = fPhraseViews ? fPhraseViews->LastSelected : nullptr;
    if (host && shown)
        host->SaveCurrentData(false, false);
    const bool plain = !RichMacroSettings().OldPlainView;
    RichMacroSettings().OldPlainView = plain;
    fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("ShowFullMacros"), plain);
    NamedAction(QStringLiteral("FullMacrosAct"))->setChecked(plain);
    // The shown item again, in the other view.
    if (host && shown)
        host->LoadFrame(shown, int(fPhraseViews->ActiveTree()));
    DoLog(QStringLiteral("Full macros %1").arg(plain ? QStringLiteral("on") : QStringLiteral("off")), 0);
}

void TqozMWnd4::ClearClbItemClick()
{
    ClosePopups();
    FlushClipboardCache();
}

void TqozMWnd4::ClbCacheConfigItemClick()
{
    ClosePopups();
    if (!fPhraseFiles || !fPhraseFiles->MainFile().ClipboardCacheActive())
        return;
    TExtendedFile *cache = fPhraseFiles->MainFile().ClipboardCache();
    fEditPhrasesItem = cache;
    ShowProgramWindow();
    // After the start file a first showing focuses.
    QTimer::singleShot(0, this, [this, cache] {
        if (fPhraseViews && fPhraseFiles && fPhraseFiles->MainFile().ClipboardCache() == cache)
            fPhraseViews->SelectDataNode(cache, true, true, true);
    });
}

} // namespace bvx
