// The phrase views in the centre of the main window and the editor frames
// docked beside them.
#include "mainwindow/items/learning_wiring.h"
#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "ai/ai_macros.h"
#include "dialogs/data_select.h"
#include "editors/item_dialogs.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "keyhook/qozkey.h"
#include "macros/macro_state.h"
#include "mainwindow/detail/edit_store.h"
#include "editors/extended_frame.h"
#include "editors/dyn_folder_frame.h"
#include "editors/folder_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/files/password_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/launcher.h"
#include "popupmenu/find_box.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include "phrasedata/nodes.h"
#include <QApplication>
#include <QPointer>
#include <QCoreApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

namespace bvx
{

void TqozMWnd4::CreatePhraseViews()
{
    fPhraseViews = new TPhraseViews(this);
    setCentralWidget(fPhraseViews);
    auto frames = std::make_unique<TEditorFrames>(fPhraseViews, [this](const QString &A) { DoLog(A, 0); });
    fEditorFrames = frames.get();
    fOwnFrameHost = std::move(frames);
    fEditorFrames->ShareFormatActions([this](const QString &Name) { return NamedAction(Name); });
    SetFrameHost(nullptr);
    // A phrase whose macros run keeps its item shown.
    fPhraseViews->MacroBusy = [] { return GetMacroDataContext(false) != nullptr; };
    fProgramState = std::make_unique<TProgramState>();
    fProgramState->PauseHook = [this](bool Pause) {
        if (Hooks().HookThreadId())
            PostHookThreadMessage(Hooks().HookThreadId(), WM_HOOKPAUSE, Pause ? 1 : 0, 0);
    };
    fProgramState->Log = [this](const QString &Text) { DoLog(Text, 0); };
    fProgramState->SetWindowEnabled = [this](bool Enabled) { fPhraseViews->setEnabled(Enabled); };
    fProgramState->ShowNotice = [this](const QString &Text) {
        Tray().ShowNotification(Text, QString(), 2000, QString());
    };
    fPhraseViews->EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
    fSounds = std::make_unique<TEventSounds>();
    // The desktop's colour scheme; without a portal the trees keep the light look.
    Looks().StartThemeWatch();
    TreeCommands().CreateFindBox();
    TreeCommands().CreateTreeMenus();
    CreateWindowActions();
    ActionStates().CreateActionCatalogue();
    NewItems().CreateNewItemActions();
    NewItems().CreateTemplatesMenu();
    CreateItemMoves();
    TreeCommands().CreateRefreshActions();
    FileCommands().CreateBackupActions();
    FileCommands().CreateFileActions();
    WireDocumentTools();
    Learning().InstallCommands();
    Dialogs().CreateFindReplace();
    // Edits are stored when a field is left and after a pause in typing.
    InstallEditStore(this);
    // The trash panel's buttons run the window's trash commands; the
    // special files' options are program settings, stored at each change.
    fEditorFrames->FolderFrame()->RestoreAllAction = [this] { return NamedAction(QStringLiteral("RestoreAllFromTrashAct")); };
    fEditorFrames->FolderFrame()->EmptyAction = [this] { return NamedAction(QStringLiteral("EmptyTrashAct")); };
    // The data-fed folder's refresh button is the window's refresh of it.
    fEditorFrames->DynFolderFrame()->OnRefresh = [this](TCustomQozData *Folder) {
        TreeCommands().RefreshDynamicFolder(Folder);
    };
    // A data-fed folder that came from outside (a web, network or shared
    // database file, an import) runs its source once the user agreed to
    // that source; the answer is kept per folder and settings.
    DynamicSourceConsent() = [self = QPointer<TqozMWnd4>(this)](TCustomQozFolder *Folder, const QString &Hash) {
        // A window that is gone asks nobody: the folder keeps its phrases.
        if (!self)
            return false;
        const QString key = Folder->GetUUID() + u'_' + Hash;
        if (self->Settings().DynamicSourceConsents.contains(key))
            return true;
        const QString question =
            TranslateStrOr(5853, "The folder \"%s\" reads its phrases from a source that came with the file. Read it now?")
                .replace(QStringLiteral("%s"), Folder->Description());
        if (!self->Confirm(question))
            return false;
        self->Settings().DynamicSourceConsents << key;
        self->SaveSettings();
        return true;
    };
    fEditorFrames->ExtendedFrame()->ReadOption = [this](const QString &Section, const QString &Name) {
        return Settings().Value(Section, Name);
    };
    fEditorFrames->ExtendedFrame()->WriteOption = [this](const QString &Section, const QString &Name,
                                                         const QVariant &Value) {
        if (Settings().Value(Section, Name) == Value)
            return;
        Settings().SetValue(Section, Name, Value);
        SaveSettings();
        DoLog(QStringLiteral("Option %1/%2 set to %3").arg(Section, Name, Value.toString()), 0);
        DoLog(fEditorFrames->PanelState(), 0);
    };
    // The editor's jumps to a referred phrase and its tag commands.
    TPhraseFrame *frame = fEditorFrames->PhraseFrame();
    // The editor's view mode decides the font-size actions and the ribbon groups.
    frame->UpdatePhrasePopup = [this](int Mode, TCustomQozData *Node) { TreeCommands().UpdatePhrasePopup(Mode, Node); };
    frame->SelectItemByPath = [this](const QString &Path) { fTreeMenus->SelectItemByPath(Path); };
    frame->SelectItemByAutotext = [this](const QString &Text) { fTreeMenus->SelectItemByAutotext(Text); };
    frame->SearchForTag = [this](const QString &Tag) { fMainPopups->SearchForTag(Tag); };
    frame->AllTags = [this](const QStringList &Own) {
        return fPhraseFiles ? fPhraseFiles->MainFile().GetTagListFiltered(Own) : QStringList();
    };
    frame->RenameTagEverywhere = [this](const QString &Old, const QString &New) {
        if (fPhraseFiles)
            fPhraseFiles->MainFile().RenameTag(Old, New);
    };
    // A phrase or folder dragged from the trees onto the editor.
    frame->TreeDropNode = [this](const QMimeData *Data) -> TCustomQozData * {
        TCustomQozData *item = ItemMoves() ? ItemMoves()->DraggedItem(Data) : nullptr;
        return item && (item->IsFolder() || item->DataType() == dtPhrase) ? item : nullptr;
    };
    // Files dropped on the editor go into its phrase one after the other;
    // one answer about oversized pictures serves the whole drop.
    frame->OnFilesDropped = [this, frame](const QStringList &Files, TCustomQozData *Item) {
        if (frame->curData != Item)
            return;
        frame->PictureSizeAnswer = 0;
        for (const QString &file : Files)
            if (!file.isEmpty() && frame->curData == Item)
                NewItems().InsertDroppedFile(file);
        frame->PictureSizeAnswer = 0;
    };
    // The data model's lookups of items by unique path and by autotext.
    DataPathHook() = [this](const QString &Path, bool ActiveOnly) -> TCustomQozData * {
        return fPhraseFiles ? fPhraseFiles->MainFile().FindDataByPath(Path, ActiveOnly) : nullptr;
    };
    DataAutotextHook() = [this](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (fPhraseFiles)
            for (TCustomQozData *d : fPhraseFiles->NodesWithAutotext(Text))
                List.push_back(d);
    };
    // The AI macros' dialogs open only after their service was found ready,
    // or the user chose to go on without it.
    frame->AIEngineReady = [](int Row) { return AIMacroEngineReady(Row); };
    frame->ConfirmWarning = [this](const QString &Caption, const QString &Question) {
        return ConfirmWarning(Caption, Question);
    };
    frame->OpenSettings = [this](int BubbleHelp, int SwitchToTab) {
        OpenSettings(BubbleHelp, SwitchToTab);
    };
    frame->ShowPhrasePreview = [this](TCustomQozData *Data) { PopupCommands().DoShowPhrasePreview(Data); };
    // The gender-neutral wording offered while typing, taken with the execute key.
    frame->DoSalutaSense = [this] { return fSettings.Bool(QStringLiteral("General"), QStringLiteral("SalutaSense")); };
    frame->ExecKey = [this] { return fSettings.Int(QStringLiteral("General"), QStringLiteral("ExecKey")); };
    // The editor's AI presets go to the text engine the settings choose.
    frame->TextEngine = [] { return GetTextEngine(AITextSettings().DefAITextEngine); };
    frame->OpenAISettings = [this] { OpenSettings(-1, 16); };
    // "Manage presets..." of the generation dialog leads to the preset list.
    frame->OpenAIPresets = [this] { OpenSettings(-1, 15); };
    frame->TargetEdit->MailMode = [this] { return fSettings.Int(QStringLiteral("Expert"), QStringLiteral("MailMode")); };
    // Attachment phrases are chosen in the item picker.
    AttachmentPhraseChooser() = [this](QWidget *Parent) {
        QList<TCustomQozData *> chosen;
        if (!fPhraseFiles)
            return chosen;
        TDataSelectDlg dlg(Parent);
        dlg.SetRootData(&fPhraseFiles->MainFile(), nullptr, atEmbeddedFiles, true, false, true, true);
        if (RunModal(dlg) != QDialog::Accepted)
            return chosen;
        for (int i = 0; i < dlg.SelectedCount(); ++i)
            if (TCustomQozData *d = dlg.SelectedDataAtIndex(i); d && d->DataType() == dtPhrase)
                chosen << d;
        return chosen;
    };
}

void TqozMWnd4::EnableProgram(bool Enable, bool ShowNotice, const QString &NoticeText)
{
    const bool was = TempDisabledNow();
    fProgramState->EnableProgram(Enable, ShowNotice, NoticeText);
    if (was != TempDisabledNow()) {
        Tray().UpdateTrayIconEvents(!TempDisabledNow());
        Tray().UpdateTrayIcon();
    }
}

void TqozMWnd4::PlayEventSound(int Index)
{
    const QString general = QStringLiteral("General");
    if (!fSettings.Bool(general, QStringLiteral("DoSound%1").arg(Index)))
        return;
    fSounds->Play(fSettings.Str(general, QStringLiteral("SoundFile%1").arg(Index)));
}

void TqozMWnd4::SetFrameHost(TFrameHost *Host)
{
    fFrameHost = Host ? Host : fOwnFrameHost.get();
    fPhraseViews->SetFrameHost(fFrameHost);
}

TFrameHost *TqozMWnd4::FrameHost() const
{
    return fFrameHost;
}

} // namespace bvx
