// The phrase views in the centre of the main window and the editor frames
// docked beside them.
#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "mainwindow/frame/main_window.h"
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
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/files/password_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/frame/theme_watch.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/data_utils.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/launcher.h"
#include "popupmenu/find_box.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include "phrasedata/nodes.h"
#include <QApplication>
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
        if (fHookThreadId)
            PostHookThreadMessage(fHookThreadId, WM_HOOKPAUSE, Pause ? 1 : 0, 0);
    };
    fProgramState->Log = [this](const QString &Text) { DoLog(Text, 0); };
    fProgramState->SetWindowEnabled = [this](bool Enabled) { fPhraseViews->setEnabled(Enabled); };
    fProgramState->ShowNotice = [this](const QString &Text) {
        Tray().ShowNotification(Text, QString(), 2000, QString());
    };
    fPhraseViews->EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
    fSounds = std::make_unique<TEventSounds>();
    // The desktop's colour scheme; without a portal the trees keep the light look.
    fThemeWatch = std::make_unique<TThemeWatch>(QDBusConnection::sessionBus());
    fThemeWatch->OnChanged = [this](bool AppsLight, bool SystemLight) { DoThemeChanged(AppsLight, SystemLight); };
    fThemeWatch->Start();
    CreateFindBox();
    CreateTreeMenus();
    CreateWindowActions();
    CreateActionCatalogue();
    CreateNewItemActions();
    CreateTemplatesMenu();
    CreateItemMoves();
    CreateRefreshActions();
    FileCommands().CreateBackupActions();
    FileCommands().CreateFileActions();
    Dialogs().CreateFindReplace();
    // Edits are stored when a field is left and after a pause in typing.
    InstallEditStore(this);
    // The editor's jumps to a referred phrase and its tag commands.
    TPhraseFrame *frame = fEditorFrames->PhraseFrame();
    // The editor's view mode decides the font-size actions and the ribbon groups.
    frame->UpdatePhrasePopup = [this](int Mode, TCustomQozData *Node) { UpdatePhrasePopup(Mode, Node); };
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
                InsertDroppedFile(file);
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
    frame->ShowPhrasePreview = [this](TCustomQozData *Data) { DoShowPhrasePreview(Data); };
    // The gender-neutral wording offered while typing, taken with the execute key.
    frame->DoSalutaSense = [this] { return fSettings.Bool(QStringLiteral("General"), QStringLiteral("SalutaSense")); };
    frame->ExecKey = [this] { return fSettings.Int(QStringLiteral("General"), QStringLiteral("ExecKey")); };
    // The editor's AI presets go to the text engine the settings choose.
    frame->TextEngine = [] { return GetTextEngine(AITextSettings().DefAITextEngine); };
    // Generating is offered once a text engine is registered; one that is
    // not set up yet asks for its settings first.
    frame->AIEngineAvailable = [] {
        return GetTextEngine(AITextSettings().DefAITextEngine) != nullptr;
    };
    frame->OpenAISettings = frame->OpenAIPresets = [this] { OpenSettings(0, 16); };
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

namespace
{

// The phrases "Open in tab" acts on: the selected rows of the active tree
// (else its current row), a link row standing for its target.
QList<TCustomQozData *> TabPhrases(TPhraseViews &Views)
{
    QList<TCustomQozData *> rows = Views.SelectedItems(Views.ActiveTree());
    if (rows.isEmpty() && Views.GetCurrentData())
        rows << Views.GetCurrentData();
    QList<TCustomQozData *> phrases;
    for (TCustomQozData *row : rows) {
        TCustomQozData *shown = row && row->IsLink() ? row->LinkData() : row;
        if (shown && shown->DataType() == dtPhrase && !phrases.contains(shown))
            phrases << shown;
    }
    return phrases;
}

// Opens each phrase in a tab of the editor; while another frame is shown the
// first phrase is shown first.
void OpenPhrasesInTabs(TPhraseViews &Views, TPhraseFrame &Frame,
                       const QList<TCustomQozData *> &Phrases)
{
    if (Phrases.isEmpty())
        return;
    if (Frame.isHidden() || !Frame.curData)
        Views.SelectDataNode(Phrases.first(), true, true, false);
    if (Frame.isHidden())
        return;
    for (TCustomQozData *p : Phrases)
        Frame.AddTabData(p, false, true);
    Frame.DoPhraseTabsChange(true);
}

// The mouse on a tree's rows beyond what the view does itself: Alt with a
// left click, and a left double click (on a row or on empty space).
class TTreeMouseFilter : public QObject
{
public:
    explicit TTreeMouseFilter(QTreeView *Tree)
        : QObject(Tree), fTree(Tree), fViewport(Tree->viewport())
    {
        fViewport->installEventFilter(this);
    }
    std::function<void(const QModelIndex &)> AltClick;
    // After the release that ends a double click (invalid: on empty space).
    std::function<void(const QModelIndex &)> DoubleClick;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override
    {
        // Only the mouse: other events also come while the tree is destroyed.
        const QEvent::Type type = E->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
             type != QEvent::MouseButtonDblClick) ||
            Watched != fViewport || fForwarding)
            return false;
        auto *m = static_cast<QMouseEvent *>(E);
        if (type == QEvent::MouseButtonPress) {
            fDoublePending = false;
            return false;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        const QModelIndex at = fTree->indexAt(m->position().toPoint());
        const Qt::KeyboardModifiers mods =
            m->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        if (type == QEvent::MouseButtonDblClick) {
            // Handled once the release after it has done what the view does
            // (it selects the row pressed again); a release that never comes
            // is not waited for long.
            fDoublePending = DoubleClick && mods == Qt::NoModifier;
            fDoubleAt = at;
            fDoubleOnRow = at.isValid();
            if (fDoublePending)
                QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] {
                    if (fDoublePending)
                        RunDoubleClick();
                });
            return false;
        }
        if (fDoublePending) {
            fForwarding = true;
            QCoreApplication::sendEvent(Watched, E);
            fForwarding = false;
            RunDoubleClick();
            return true;
        }
        if (AltClick && mods == Qt::AltModifier && at.isValid())
            AltClick(at);
        return false;
    }

private:
    void RunDoubleClick()
    {
        fDoublePending = false;
        if (!fDoubleOnRow || fDoubleAt.isValid())
            DoubleClick(fDoubleAt);
    }
    QTreeView *fTree;
    QObject *fViewport;
    bool fForwarding = false, fDoublePending = false, fDoubleOnRow = false;
    QPersistentModelIndex fDoubleAt;
};

} // namespace

void TqozMWnd4::CreateTreeMenus()
{
    fMenuAccess = std::make_unique<TPhraseViewsMenuAccess>(*fPhraseViews);
    fMenuAccess->OnSaveSettings = [this] { SaveSettings(); };
    fMenuAccess->OnListSubfolders = [this](bool On) {
        fSettings.SetValue(QStringLiteral("UI"), QStringLiteral("ListSubfolders"), On);
        UpdateTreeViewMode();
    };
    fTreeMenus = std::make_unique<TTreeMenus>(*fMenuAccess, this);
    TTreeMenus &m = *fTreeMenus;
    m.Log = [this](const QString &Text) { DoLog(Text, 0); };
    m.AskYesNo = [this](const QString &, const QString &Text) { return Confirm(Text); };
    m.AskOkCancel = [this](const QString &Caption, const QString &Text) {
        return ShowMessageBox(this, Text, Caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
    m.RefreshAll = [this] { RefreshAllActExecute(); };
    m.StatisticsOn = [this] { return Tray().DoStatistics(); };
    m.UpdateAllUsersCounts = [this] {
        TCustomQozData *listed = fPhraseViews ? fPhraseViews->ListModel().Folder() : nullptr;
        if (TCustomQozFolder *folder = listed && listed->IsFolder() ? listed->AsFolder() : nullptr)
            folder->UpdateTotalStats(true);
    };
    m.CopyTriggersToItems = [this](int Column) {
        // The registry holds the triggers; the items carry the copies the
        // cells show.
        TEventMonitor &monitor = EventMonitor();
        const auto copy = [this](TTriggerEvent *T) {
            if (T && T->Data && (T->AType == etAutotext || T->AType == etHotkey))
                fExpansion->OnEventChanged(T);
        };
        if (Column == 2)
            monitor.EnumHotkeyTriggers(copy);
        else
            monitor.EnumAutotextTriggers(copy);
    };
    m.AddMergedPhrase = [this](TCustomQozData *Parent, TCustomQozData *After, const QString &Text) {
        AddMergedPhrase(Parent, After, Text);
    };
    m.AskDelimiter = [this](QString &Delimiter) {
        bool ok = false;
        Delimiter = QInputDialog::getText(this, AppLanguage().TranslateStr(2448),
                                          AppLanguage().TranslateStr(2449), QLineEdit::Normal,
                                          QString(), &ok);
        return ok;
    };
    m.Inform = [this](const QString &, const QString &Text, bool Error) {
        DoLog(Text, Error ? 1 : 0);
        if (Error)
            ShowErrorMessage(Text);
        else
            ShowInfoMessage(Text);
    };
    m.OpenTarget = [](const QString &Target) { return desktop::OpenWithDesktop(Target).Started(); };
    m.ShowFolder = [](const QString &Path, bool Select) { return desktop::ShowInFileManager(Path, Select); };
    m.AskPassword = [this](const QString &Prompt, const QString &FileDesc, QString &Password) {
        bool ok = false;
        Password = QInputDialog::getText(this, FileDesc, Prompt, QLineEdit::Password, QString(), &ok);
        return ok;
    };
    m.EditPassword = [this](TPasswordEdit &Edit) {
        TPassEditDlg dlg(this);
        dlg.Load(Edit);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        dlg.Store(Edit);
        return true;
    };
    m.FindAutotext = [this](const QString &AText) {
        return fPhraseFiles ? fPhraseFiles->NodesWithAutotext(AText) : QList<TCustomQozData *>{};
    };
    m.FindDataByPath = [this](const QString &Path) -> TCustomQozData * {
        TMainFile *main = fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr;
        return main ? main->FindDataByPath(Path, false) : nullptr;
    };
    // The trees' shortcuts work while a tree has the focus.
    for (QWidget *tree : {static_cast<QWidget *>(fPhraseViews->DirTree()),
                          static_cast<QWidget *>(fPhraseViews->PhrasesTree())})
        tree->addAction(m.SelectAllNodesAct());
    connect(fPhraseViews, &TPhraseViews::TreeMenuRequested, this,
            [this](TPhraseViews::TTree, const QPoint &Global) { fTreeMenus->PopupTreeMenu(Global); });
    connect(fPhraseViews, &TPhraseViews::HeaderMenuRequested, this,
            [this](const QPoint &Global) {
                QHeaderView *h = fPhraseViews->PhrasesTree()->header();
                fTreeMenus->PopupColumnMenu(Global, h->logicalIndexAt(h->mapFromGlobal(Global)));
            });
    // The menu of the clicked row; its entries are the window's actions, in
    // the states of that row.
    // "Open in tab": shown for a phrase or several, not for the one shown
    // alone while the editor has tabs.
    QAction *inTab = NamedAction(QStringLiteral("OpenInTabAct"));
    inTab->setText(TranslateStrOr(3711, "Open in tab"));
    connect(inTab, &QAction::triggered, this, [this] {
        const QList<TCustomQozData *> phrases = TabPhrases(*fPhraseViews);
        QStringList names;
        for (TCustomQozData *p : phrases)
            names << p->NonEmptyDescription();
        DoLog(QStringLiteral("Open in tab: ") + names.join(QStringLiteral(", ")), 3);
        OpenPhrasesInTabs(*fPhraseViews, *fEditorFrames->PhraseFrame(), phrases);
    });
    m.BeforePopup = [this, inTab] {
        UpdateMenuStatesFocused();
        TPhraseViews &v = *fPhraseViews;
        TPhraseFrame &frame = *fEditorFrames->PhraseFrame();
        TCustomQozData *cur = v.GetCurrentData();
        const QList<TCustomQozData *> rows = v.SelectedItems(v.ActiveTree());
        const QList<TCustomQozData *> phrases = TabPhrases(v);
        const bool one = rows.size() <= 1;
        bool shown = cur && !phrases.isEmpty() &&
                     (cur->DataType() == dtPhrase || cur->IsLink() || phrases.size() > 1);
        if (cur && one && cur == v.LastSelected && frame.TabsCount() > 0)
            shown = false;
        inTab->setVisible(shown);
        inTab->setText(one && !phrases.isEmpty() && frame.TabExists(phrases.first())
                           ? TranslateStrOr(3715, "Show its tab")
                           : TranslateStrOr(3711, "Open in tab"));
    };
    auto *dirMouse = new TTreeMouseFilter(fPhraseViews->DirTree());
    auto *listMouse = new TTreeMouseFilter(fPhraseViews->PhrasesTree());
    for (TTreeMouseFilter *filter : {dirMouse, listMouse})
        filter->AltClick = [this, tree = static_cast<QTreeView *>(filter->parent())](
                               const QModelIndex &At) {
            TPhraseFrame &frame = *fEditorFrames->PhraseFrame();
            if (frame.isHidden())
                return;
            TCustomQozData *row = tree == fPhraseViews->DirTree()
                                      ? fPhraseViews->DirModel().ShownAt(At)
                                      : fPhraseViews->ListModel().ShownAt(At);
            if (row && row->DataType() == dtPhrase) {
                DoLog(QStringLiteral("Open in tab: ") + row->NonEmptyDescription(), 3);
                frame.AddTabData(row, false, true);
                frame.DoPhraseTabsChange(true);
            }
        };
    // Double clicks: on the phrase list's empty space a new phrase; on one of
    // its rows while subfolders are listed, that listing ends; on a link in
    // the folder tree, its item.
    listMouse->DoubleClick = [this](const QModelIndex &At) {
        TFolderContentsModel &list = fPhraseViews->ListModel();
        if (!At.isValid()) {
            QAction *add = NamedAction(QStringLiteral("NewPhraseAct"));
            if (add->isEnabled())
                add->trigger();
            return;
        }
        TCustomQozData *shown = list.ShownAt(At);
        if (!list.IsUp(At) && shown && !shown->IsFolder() && fPhraseViews->ListSubfolders())
            fTreeMenus->ListSubfoldersToggleActExecute();
    };
    dirMouse->DoubleClick = [this](const QModelIndex &At) {
        TCustomQozData *row =
            At.isValid() ? fPhraseViews->GetCurrentData(TPhraseViews::ttDirTree) : nullptr;
        if (row && row->IsLink())
            JumpToLinkItemActExecute();
    };
    m.AttachActions([this](const QString &Name) { return NamedAction(Name); });
    AttachAccessTest(m.TreePopup());
    connect(NamedAction(QStringLiteral("RenameAct")), &QAction::triggered, this, &TqozMWnd4::RenameActExecute);
    connect(NamedAction(QStringLiteral("JumpToLinkItemAct")), &QAction::triggered, this,
            &TqozMWnd4::JumpToLinkItemActExecute);
    connect(NamedAction(QStringLiteral("ClearItem")), &QAction::triggered, this, &TqozMWnd4::ClearItemClick);
    // The clicked row counts while the menu's command runs, then the focused one again.
    for (int kind = tpkTree; kind <= tpkSpecial; ++kind)
        connect(m.PopupOfKind(TTreePopupKind(kind)), &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (fPhraseViews)
                    fPhraseViews->ContextFocus = nullptr;
            });
        });
}

bool TqozMWnd4::EditRowName(TCustomQozData *Item, int Tree)
{
    if (!Item || !fPhraseViews || (Tree != TPhraseViews::ttDirTree && Tree != TPhraseViews::ttPhrasesTree))
        return false;
    TPhraseTreeView *view = Tree == TPhraseViews::ttDirTree ? fPhraseViews->DirTree() : fPhraseViews->PhrasesTree();
    const QModelIndex index = Tree == TPhraseViews::ttDirTree ? fPhraseViews->DirModel().IndexOfNode(Item)
                                                              : fPhraseViews->ListModel().IndexOfNode(Item);
    if (!index.isValid())
        return false;
    view->setFocus();
    view->scrollTo(index);
    // The row alone selected, whatever keys are still down: the view's own
    // setCurrentIndex reads the held modifiers, and the Ctrl of Ctrl+N would
    // toggle the new row out of the selection, leaving Delete nothing to act on.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->edit(index);
    return true;
}

void TqozMWnd4::RenameActExecute()
{
    if (!fPhraseViews)
        return;
    TCustomQozData *item = fPhraseViews->GetCurrentData();
    if (!item || !item->CheckCanChangeLink())
        return;
    EditRowName(item, int(fPhraseViews->ActiveTree()));
}

void TqozMWnd4::JumpToLinkItemActExecute()
{
    TCustomQozData *link = fPhraseViews ? fPhraseViews->GetCurrentData() : nullptr;
    TCustomQozData *target = link && link->IsLink() ? link->LinkData() : nullptr;
    if (!target)
        return;
    if (fPhraseViews->SelectDataNode(target, true, true, false) >= 0)
        DoLog(QStringLiteral("Jumped to the linked item: ") + target->GetDataPath(QStringLiteral("/"), false), 0);
}

void TqozMWnd4::ClearItemClick(bool Checked)
{
    TCustomQozData *item = fPhraseViews ? fPhraseViews->GetCurrentData() : nullptr;
    auto *x = dynamic_cast<TExtendedFile *>(item);
    if (!x && item)
        x = dynamic_cast<TExtendedFile *>(item->ParentFile());
    if (!x)
        return;
    x->SetClearOnExit(Checked);
    DoLog(QStringLiteral("Clear on exit %1: %2")
              .arg(Checked ? QStringLiteral("on") : QStringLiteral("off"), x->NonEmptyDescription()),
          0);
}

void TqozMWnd4::DoThemeChanged(bool AppsLight, bool SystemLight)
{
    DoLog(QStringLiteral("Theme changed: applications %1, system %2")
              .arg(AppsLight ? QStringLiteral("light") : QStringLiteral("dark"),
                   SystemLight ? QStringLiteral("light") : QStringLiteral("dark")),
          0);
    (void)SystemLight;
    // The stored look follows the desktop unless the user fixed it; a change
    // of the value applies the look (ApplySettingChange).
    const QString dialogs = QStringLiteral("Dialogs");
    if (!fSettings.Bool(dialogs, QStringLiteral("AutoThemeChange")))
        return;
    if (fSettings.Bool(dialogs, QStringLiteral("AppsLight")) != AppsLight)
        fSettings.SetValue(dialogs, QStringLiteral("AppsLight"), AppsLight);
    if (this->AppsLight != AppsLight)
        ApplySkin();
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
