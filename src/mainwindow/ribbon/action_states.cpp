// The window's actions follow the focused item: the catalogue of actions
// and the ribbon over them, the facts gathered from the item, its file and
// the view, the states applied to the actions, the clipboard actions, the
// trash captions of the phrase list and the ribbon groups.
#include "integrations/office_convert.h"
#include "learning/mail_stores.h"
#include "editors/phrase_frame.h"
#include "foundation/clipboard.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/permission_texts.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/popups/popup_list_watch.h"
#include "mainwindow/ribbon/action_state_rules.h"
#include "mainwindow/ribbon/permission_texts.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "popupmenu/main_popups.h"
#include "ui/language.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace bvx
{

namespace
{

// Actions that show a check mark.
constexpr const char *kCheckable[] = {
    "ActiveAct", "ShowInPopupAct", "TemplateFolderAct", "FloatDataAct", "AccessItem", "PrivateToggleAct",
    "AppToggleAct", "OfflineAct", "OfflineRibbonAct", "ClearItem", "OneTreeAct", "TwoTreesAct",
    "ListSubfoldersToggleAct", "ShowComsAct", "FullMacrosAct", "WrapAct", "GutterAct", "SynAct", "RulersAct",
    "CharsAct", "SyntaxAct", "SortPosItem", "SortDescItem", "SortDescLengthItem", "SortTextItem",
    "SortTextLengthItem", "SortCreatedItem", "SortModItem", "SortLastUsedItem", "SortUsedCountItem", "SortAscItem",
    "SortDescendingItem", "Active1"};

// Yields the language text for Tag, or Old when the tag is 0 or less or the language has no text
// for it. Callers pass the current or built-in caption as Old, so a missing translation leaves
// that caption standing.
QString CaptionOf(int Tag, const QString &Old)
{
    const QString t = Tag > 0 ? AppLanguage().TranslateStr(Tag) : QString();
    return t.isEmpty() ? Old : t;
}

// The phrase editor is the frame shown, with a phrase in it.
bool PhraseFrameShown(const TEditorFrames *Frames, const QWidget *Window)
{
    // isVisibleTo asks whether the frame would show if Window itself were shown, so the answer
    // does not depend on the window being on screen. No frames, no phrase loaded or another data
    // type gives false.
    const TPhraseFrame *frame = Frames ? Frames->PhraseFrame() : nullptr;
    return frame && frame->curData && frame->curData->DataType() == dtPhrase && frame->isVisibleTo(Window);
}

TCustomQozFile *FileOf(TCustomQozData *I)
{
    if (!I)
        return nullptr;
    if (I->IsFileNode() && I->DataType() != dtMainFile)
        return static_cast<TCustomQozFile *>(I);
    return I->ParentFile();
}

// Folder is written in every case, null for no item or a non-folder, so a caller may ignore the
// result and test the pointer.
bool FolderOf(TCustomQozData *D, TCustomQozFolder *&Folder)
{
    Folder = D && D->IsFolder() ? D->AsFolder() : nullptr;
    return Folder != nullptr;
}

// The file facts of F seen from I.
void GatherFileFacts(TActionFacts &A, TCustomQozData *I, TCustomQozFile *F, TMainFile *Main)
{
    const bool iIsMain = I->DataType() == dtMainFile;
    const bool iIsFile = I == F;
    // Null when there is no file or when it is of another file class; the facts taken through qf
    // below then fall back to fixed values.
    auto *qf = dynamic_cast<TQozFile *>(F);
    A.HasF = F != nullptr;
    if (iIsMain) {
        A.CanAddFiles = Main && Main->GetConfigAllowed(false) && (A.CanChange || true);
        A.CanDelete = false;
    } else if (!F) {
        A.CanAddFiles = false;
        // With no file to ask, deleting follows the item's own right to be moved.
        A.CanDelete = A.CanMove;
    } else {
        const bool fileSpecial = F->DataType() == dtExtendedFile;
        // The read-only test without the busy part: a file that is merely busy still counts as
        // deletable here, whereas ReadOnly below includes the busy test.
        const bool deletable = !F->GetReadOnly(false);
        if (iIsFile) {
            A.CanAddFiles = deletable && !fileSpecial;
            // The last phrase file cannot be deleted: a count of 2 allows it, a count of 1 does
            // not.
            A.CanDelete = deletable && Main && Main->FilesCount() > 1;
        } else {
            A.CanAddFiles = deletable && !fileSpecial;
            // Only the trash folder itself is excluded. An item lying in the trash has Trash false
            // and InTrash true, so it can still be deleted for good.
            A.CanDelete = deletable && !A.Trash;
            if (auto *folder = I->IsFolder() ? I->AsFolder() : nullptr; folder && folder->IsPrivateFolder())
                A.CanDelete = A.CanDelete && !F->PrivateFoldersActive() && A.RootUser;
        }
    }
    // Without a file both read-only facts are set and writing counts as allowed; the remaining
    // file facts keep the defaults of TActionFacts.
    if (!F) {
        A.ReadOnly = true;
        A.ReadOnlyNoBusy = true;
        A.CanWrite = true;
        return;
    }
    A.FMain = false;
    A.FSpecial = F->DataType() == dtExtendedFile;
    A.FFromCache = F->LoadedFromCache();
    A.LocalOrSQLite = F->FileType() == 0 || F->IsSQLite();
    A.ReadOnly = F->GetReadOnly(true);
    A.ReadOnlyNoBusy = F->GetReadOnly(false);
    A.PassOn = qf && qf->PassEnabled();
    A.CanConfig = qf && (iIsFile ? qf->CanConfigLocal() : qf->CanConfigLocal());
    // The file node needs only the file's write right. An item below it must also lie outside the
    // trash and not be the trash folder. A file that is no TQozFile counts as writable.
    A.CanWrite = (qf ? qf->CanWrite() : true) && (iIsFile || (!I->IsInTrash() && !A.Trash));
    A.FCanChangeIgnoring = F->CheckCanChange(true, true);
    A.FNetwork = F->FileType() == 1;
    A.FSQLDatabase = F->FileType() == 4;
    A.FSQLite = F->IsSQLite();
    A.FIsSQL = F->IsSQL();
    A.FSQLiteDriver = F->DBDriverType() == 2;
    A.FHasSyncPath = F->HasSyncFolder();
    A.FBlockReason = qf ? qf->BlockReason() : 0;
    // "Restore Backup" needs a backup to restore.
    if (qf) {
        const QString backups = qf->GetBackupPath();
        // The empty path is tested first because QDir takes an empty path as the current
        // directory, where unrelated .bak files could be found. Hidden backups count as well.
        A.FBackupHasFiles = !backups.isEmpty() &&
                            !QDir(backups)
                                 .entryList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden)
                                 .isEmpty();
    }
}

// Runs a call at the first showing of a widget.
class TFirstShow : public QObject
{
public:
    // The widget becomes the parent and so deletes this object, which is why the creator can drop
    // the pointer. The call is therefore also lost if the widget goes before it was ever shown.
    TFirstShow(QWidget *W, std::function<void()> Call) : QObject(W), fCall(std::move(Call))
    {
        W->installEventFilter(this);
    }
    bool eventFilter(QObject *O, QEvent *E) override
    {
        // The filter is removed and fCall emptied before the call runs, so a call that shows the
        // widget again cannot start itself a second time.
        if (E->type() == QEvent::Show && fCall) {
            O->removeEventFilter(this);
            std::exchange(fCall, {})();
        }
        // False passes the event on; the widget still handles its own showing.
        return false;
    }

private:
    std::function<void()> fCall;
};

} // namespace

TWindowActionStates::TWindowActionStates(TqozMWnd4 &Window) : W(Window) {}

TWindowActionStates::~TWindowActionStates() = default;

// Runs once, in a fixed order: the actions get tags and captions, the ribbon is built over those
// same named actions, and the connections follow because they need its tabs and groups. Later
// refreshes only change the shared QAction objects, and the buttons follow them. The phrase views
// have to exist by now, since their signal is connected here; the tree menus and editor frames may
// be missing.
void TWindowActionStates::CreateActionCatalogue()
{
    for (const TActionEntry &e : ActionCatalogue()) {
        // The catalogue's own caption is the fallback for a tag the language does not translate.
        // The tag stays on the action, where a refresh may replace it.
        QAction *a = W.NamedAction(QLatin1String(e.Name));
        SetObjectTag(a, e.Tag);
        a->setText(CaptionOf(e.Tag, QString::fromUtf8(e.Caption)));
    }
    for (const char *n : kCheckable)
        W.NamedAction(QLatin1String(n))->setCheckable(true);
    // The ribbon's colour gallery: the tree menu's palette, whose entries
    // colour the selected items.
    // "Color" is the same palette.
    if (W.fTreeMenus && W.fTreeMenus->ColorMenu())
        for (const char *name : {"ColorSelectItem", "ColorAct"}) {
            QAction *gallery = W.NamedAction(QLatin1String(name));
            // setMenu does not take ownership, so both actions can share the one palette, which
            // stays with the tree menus.
            gallery->setMenu(W.fTreeMenus->ColorMenu());
            // A plain trigger of an action with a menu does not open that menu by itself, so it is
            // popped up at the mouse pointer.
            connect(gallery, &QAction::triggered, this, [gallery] {
                if (QMenu *m = gallery->menu())
                    m->popup(QCursor::pos());
            });
        }
    // The ribbon fetches its actions by name through this callback, so a button and any menu entry
    // using the same name are one QAction with one state.
    W.fRibbon = new TRibbon([this](const QString &Name) { return W.NamedAction(Name); }, &W);
    // The ribbon takes the place of the menu bar, and the main window owns it from here on.
    W.setMenuWidget(W.Ribbon());
    HideEmptyRibbonGroups(*W.Ribbon());
    if (TRibbonGroup *macros = W.Ribbon()->Group(QStringLiteral("MacrosBar")); macros && W.EditorFrames())
        W.EditorFrames()->InstallRibbonMacros(macros->Bar());
    new TFirstShow(W.Ribbon(), [this] {
        // The show event arrives before the layout has settled; the zero timer lets pending events
        // run first, so the logged heights are the final ones. With this as context, the call is
        // dropped if the object is gone.
        QTimer::singleShot(0, this, [this] {
            // The last figure: where the trees' rows start, under the ribbon and the captions.
            const int trees = W.PhraseViews() ? W.PhraseViews()->DirTree()->mapTo(&W, QPoint(0, 0)).y() : W.Ribbon()->height();
            W.DoLog(QStringLiteral("Ribbon shown: %1 tabs, tab bar %2 px, %3 px high, %4 px to the trees")
                      .arg(W.Ribbon()->count())
                      .arg(W.Ribbon()->tabBar()->height())
                      .arg(W.Ribbon()->height())
                      .arg(trees),
                  0);
        });
    });
    // Where a tab's buttons are, once laid out (the debug log of the display
    // runs); again after the tab's row of groups scrolled.
    const auto logButtons = [this](int Index) {
        // Deferred for the same reason as the first-show log: positions are only right after the
        // layout ran. By then another tab may be current, whose buttons would be mixed up with
        // this index, hence the check.
        QTimer::singleShot(0, this, [this, Index] {
            if (W.Ribbon()->currentIndex() != Index)
                return;
            QStringList where;
            for (QToolButton *b : W.Ribbon()->widget(Index)->findChildren<QToolButton *>()) {
                if (!b->isVisible())
                    continue;
                // Buttons without a default action, such as those that only open a menu, are
                // logged under their own object name.
                const QString name = b->defaultAction() ? b->defaultAction()->objectName() : b->objectName();
                // Centres are given in window coordinates, so they can be compared across groups
                // and do not depend on where the window stands on the screen.
                const QPoint c = b->mapTo(&W, b->rect().center());
                where << QStringLiteral("%1 %2,%3").arg(name).arg(c.x()).arg(c.y());
            }
            // A group folded into its drop-down: which of its commands that
            // button's menu holds.
            for (TRibbonGroup *g : W.Ribbon()->widget(Index)->findChildren<TRibbonGroup *>()) {
                // From level 2 on the group is folded. Below that its buttons are visible
                // themselves and were listed by the loop above.
                if (!g->isVisible() || g->Level() < 2)
                    continue;
                for (const QAction *a : g->DropEntries())
                    if (const QString name = DropEntryName(a); !name.isEmpty())
                        where
                            << QStringLiteral("%1 in %2").arg(name, g->DropButton()->objectName());
            }
            W.DoLog(QStringLiteral("Ribbon buttons: ") + where.join(QStringLiteral("; ")), 3);
        });
    };
    connect(W.Ribbon(), &TRibbon::GroupsFitted, this, [logButtons](int Index) { logButtons(Index); });
    // Where the entries of a group's drop-down, and of its "More" button's
    // menu, are once the menu shows: the centre of each and its size.
    const auto logMenu = [this](QMenu *Menu, const QString &Name) {
        // aboutToShow comes before the menu has its place and size, so measuring waits for the
        // event loop; a menu closed again in the meantime is skipped.
        connect(Menu, &QMenu::aboutToShow, this, [this, Menu, Name] {
            QTimer::singleShot(0, this, [this, Menu, Name] {
                if (!Menu->isVisible())
                    return;
                QStringList where;
                for (QAction *a : Menu->actions()) {
                    const QString name = DropEntryName(a);
                    if (name.isEmpty() || !a->isVisible())
                        continue;
                    const QRect r = Menu->actionGeometry(a);
                    // A menu is a window of its own, so its entries are mapped to the screen first
                    // and from there into the main window.
                    const QPoint c = W.mapFromGlobal(Menu->mapToGlobal(r.center()));
                    where << QStringLiteral("%1 %2,%3 %4x%5")
                                 .arg(name)
                                 .arg(c.x())
                                 .arg(c.y())
                                 .arg(r.width())
                                 .arg(r.height());
                }
                W.DoLog(QStringLiteral("Ribbon menu %1: %2").arg(Name, where.join(QStringLiteral("; "))), 3);
            });
        });
    };
    // Connected once for the groups present now; the menus must already exist on their buttons at
    // this point. The second button is found by name: a group MacrosBar has MacrosBarMore.
    for (TRibbonGroup *g : W.Ribbon()->findChildren<TRibbonGroup *>()) {
        logMenu(g->DropButton()->menu(), g->DropButton()->objectName());
        const QString more = g->objectName() + QStringLiteral("More");
        for (QToolButton *b : g->findChildren<QToolButton *>(more))
            if (b->menu())
                logMenu(b->menu(), more);
    }
    connect(W.Ribbon(), &QTabWidget::currentChanged, this, [this, logButtons](int Index) {
        // The tab widget reports -1 when no tab is left, and widget(-1) would be null.
        if (Index < 0)
            return;
        W.DoLog(QStringLiteral("Ribbon tab: ") + W.Ribbon()->widget(Index)->objectName(), 0);
        logButtons(Index);
    });
    for (int i = 0; i < W.Ribbon()->count(); ++i)
        if (auto *scroll = qobject_cast<QScrollArea *>(W.Ribbon()->widget(i))) {
            // Scrolling sends many value changes, and each one restarts this timer, so the log
            // comes once the row has rested for 100 ms. Changes at 0, 40 and 80 ms give a single
            // log at about 180 ms. The scroll area owns the timer.
            auto *settle = new QTimer(scroll);
            settle->setSingleShot(true);
            settle->setInterval(100);
            connect(settle, &QTimer::timeout, this, [this, logButtons, i] { logButtons(i); });
            // The overload without a parameter is picked on purpose: start(int) would take the
            // scroll position as the new interval.
            connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, settle,
                    qOverload<>(&QTimer::start));
        }
    connect(W.PhraseViews(), &TPhraseViews::CurrentItemChanged, this, [this] { UpdateMenuStatesFocused(); });
    // Moving the focus between the trees can change which item the actions apply to without any
    // current item changing, so it needs a refresh of its own. Focus going to an editor or leaving
    // the program (Now is null) leaves the states as they are.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) {
        if (Now && W.PhraseViews() &&
            (Now == W.PhraseViews()->DirTree() || Now == W.PhraseViews()->PhrasesTree() ||
             (W.MainPopups() && Now == W.MainPopups()->ListTree)))
            UpdateMenuStatesFocused();
    });
    W.TreeCommands().InstallSplitterLimits();
    W.TreeCommands().CreateViewCommands();
    W.Detail().CreateModeCommands();
    // The window hears of the menu loops of its menus while it is active.
    new TPopupListWatch(
        [this]() -> intptr_t { return QApplication::activeWindow() == &W ? W.Handle() : 0; }, &W);
    // Fires for copies made in other programs too, so paste follows the clipboard without a change
    // of the focused item.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateClipboardActions(); });
}

// isVisible needs the parents to be shown as well, so while the window is hidden this is false
// even if the list is switched on.
bool TWindowActionStates::ListViewMode() const
{
    return W.MainPopups() && W.MainPopups()->ListTree && W.MainPopups()->ListTree->isVisible();
}

void TWindowActionStates::UpdateMenuStatesFocused()
{
    if (!W.PhraseViews())
        return;
    // Yields 0 for the folder tree, 1 for the phrase list and 2 for the flat list. The flat list
    // wins whenever it is visible and has its own model, so its node is fetched separately below.
    const int tree = ListViewMode() ? 2 : int(W.PhraseViews()->ActiveTree());
    // The search list's own current entry while it shows.
    TCustomQozData *node = nullptr;
    if (tree == 2)
        node = W.MainPopups()->ListModel->Item(W.MainPopups()->ListTree->currentIndex().row());
    else
        node = W.PhraseViews()->GetCurrentData(tree);
    UpdateMenuStates(tree, node);
}

// One refresh: gather the facts, let ComputeActionStates turn them into states, apply these, then
// update what depends on the result. Node may be null, which leaves the item and file facts at
// their defaults. The order matters at the end, as the hint, the log and the ribbon groups read
// the actions just set.
void TWindowActionStates::UpdateMenuStates(int Tree, TCustomQozData *Node)
{
    if (W.Closing() || !W.AppLoaded() || !W.PhraseViews())
        return;
    // Null while there is no phrase-file manager. Configuration then counts as allowed and both
    // file counts are 0.
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    const QString ui = QStringLiteral("UI");
    TActionFacts A;
    A.Tree = Tree;
    A.TwoTrees = W.PhraseViews()->PhrasesTree()->isVisibleTo(W.PhraseViews());
    A.ListView = Tree == 2;
    A.CurSortMode = W.PhraseViews()->Sort.CurSortMode;
    A.NoSettings = W.doNoSettings();
    A.ListSubfolders = W.PhraseViews()->ListSubfolders();
    // Tree is clamped to 0 or 1 for the cast, so the flat list's 2 looks at the selection of the
    // phrase list.
    A.MultiSelection = W.PhraseViews()->SelectedItems(TPhraseViews::TTree(qBound(0, Tree, 1))).size() > 1;
    A.HiddenSwitch = W.CommandLine().doHidden;
    A.doHidden = W.CommandLine().doHidden;
    A.doPrint = W.CommandLine().fdoPrint;
    // The exchange exports are offered with their command-line switch.
    A.doCSV = W.CommandLine().doCSV;
    A.LoadAllSQLData = W.Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("LoadAllSQLData"));
    A.BackupCountSQL = W.Settings().Int(QStringLiteral("Phrase File"), QStringLiteral("BackupCountSQL"));
    A.HasManager = main != nullptr;
    A.AllFilesReadOnly = main && main->AllFilesReadOnly();
    A.ConfigAllowed = !main || main->GetConfigAllowed(false);
    A.FilesCount = main ? main->FilesCount() : 0;
    A.SyncFilesCount = main ? main->SyncFilesCount() : 0;
    A.WordExists = OfficeProgramFound();
    A.ExcelExists = IsExcelInstalled();
    A.OutlookExists = MailStoresAvailable();
    Q_UNUSED(ui);

    TCustomQozData *N = Node, *I = Node;
    if (I && I->IsLink() && Tree == 2)
        if (TCustomQozData *target = I->LinkData())
            N = target;
    A.HasNode = Node != nullptr;
    A.HasRecord = Node != nullptr;
    A.HasI = I != nullptr;
    A.HasN = N != nullptr;
    A.ParentRow = false;
    // Being the parent of the listed folder is not enough to be the parent row, so the current
    // index must also be the list's up row. The last test rules out a folder that reports itself
    // as its parent.
    if (Tree == 1 && Node && W.PhraseViews()->ListModel().Folder() &&
        Node == W.PhraseViews()->ListModel().Folder()->ParentData() && Node != W.PhraseViews()->ListModel().Folder())
        A.ParentRow = W.PhraseViews()->PhrasesTree()->currentIndex() == W.PhraseViews()->ListModel().UpIndex();
    if (I) {
        TCustomQozFolder *iFolder = nullptr, *nFolder = nullptr;
        FolderOf(I, iFolder);
        FolderOf(N, nFolder);
        TCustomQozFile *F = FileOf(I);
        auto *x = dynamic_cast<TExtendedFile *>(I);
        if (!x)
            x = dynamic_cast<TExtendedFile *>(I->ParentFile());
        A.Special = x != nullptr;
        if (x) {
            A.SpecialKind = x->ExType();
            A.SpecialIsI = I == x;
            A.NIsSpecial = N == x;
            A.SpecialReadOnly = x->GetReadOnly(false);
            A.SpecialSQLite = x->IsSQLite();
            A.SpecialClearOnExit = x->ClearOnExit();
            A.SpecialToolbar = x->ToolbarVisible();
            A.SpecialPassOn = x->PassEnabled();
            A.SpecialCanDelete = !x->GetReadOnly(false);
            A.SpecialCanMove = x->CheckCanMove();
            A.SpecialHasPrev = x->PrevData() != nullptr;
            A.SpecialHasNext = x->NextData() != nullptr;
        }
        A.IFile = I->IsFileNode();
        A.IMainFile = I->DataType() == dtMainFile;
        A.IFolder = iFolder != nullptr;
        A.ILink = I->IsLink();
        A.IPhraseOrFolderKind = I->DataType() == dtPhrase || I->DataType() == dtFolder;
        A.IRemoved = I->DataRemoved();
        A.Trash = iFolder && I->IsTrashFolder();
        A.InTrash = I->IsInTrash();
        // Items in the trash, and the trash folder itself, never count as imported, whatever their
        // origin.
        A.Imported = !A.Trash && !A.InTrash && I->IsTextExpander();
        A.MobileI = I->IsMobile();
        A.MobileN = A.MobileI && N && N->IsMobile();
        // A folder is asked for its own template flag, any other item for that of the folder
        // holding it; Dynamic below works alike. An item without a parent gives false.
        A.Template = iFolder ? I->IsTemplate() : I->ParentData() && I->ParentData()->IsTemplate();
        A.Dynamic = iFolder ? I->DataType() == dtDynamicFolder
                            : I->ParentData() && I->ParentData()->DataType() == dtDynamicFolder;
        A.Separator = !iFolder && I->DataType() == dtSeparator;
        // False while the file is loading, being cleared or saving. This turns off CanChange and
        // CanCreate for that time, so nothing is edited or added while the contents are in motion.
        // The cast is needed because only a TQozFile knows about saving.
        const bool fileIdle = !F || (!F->LoadingFromFile() && !F->IsFileClearing() &&
                                     !(dynamic_cast<TQozFile *>(F) && static_cast<TQozFile *>(F)->IsSaving()));
        // Asked of N, so for a link in the flat list the target's rights decide; CanChangeI keeps
        // the right of the link itself and ignores whether the file is idle.
        A.CanChange = N && N->CheckCanChange(false, false) && fileIdle;
        A.CanChangeI = I->CheckCanChange(false, false);
        // A new item inside a folder needs one that is neither removed nor dynamic. Beside any
        // other item, its own SQL create right is asked as well.
        A.CanCreate = iFolder ? I->CheckCanChange(false, true) && !I->DataRemoved() && fileIdle && !A.Dynamic
                              : I->CheckCanChange(false, true) && I->CheckCanCreateSQL() && fileIdle;
        A.CanMove = I->CheckCanMove();
        A.CanCopy = I->CheckCanCopy();
        A.CanSort = I->CheckCanSort();
        A.CanExport = I->CheckCanExport();
        A.CanChangeLinkI = I->CheckCanChangeLink();
        A.OtherFolders = main && main->FindAnyFolderCount(I, 2, true, true);
        A.HasPrev = I->PrevData() && !dynamic_cast<TExtendedFile *>(I->PrevData());
        // The trash folder does not count as a neighbour: for the last ordinary folder before it,
        // NextData is the trash and HasNext is false.
        A.HasNext = I->NextData() && !(F && I->NextData() == F->GetTrashFolder());
        A.IFolderTagNegative = true;
        A.IFileReadOnly = A.IFile && !A.IMainFile && F && F->GetReadOnly(true);
        if (N) {
            A.NFolder = nFolder != nullptr;
            A.NFile = N->IsFileNode();
            A.NMainFile = N->DataType() == dtMainFile;
            // Taken from N and not from F, since the target of a link may lie in another file than
            // the link.
            auto *nFile = dynamic_cast<TQozFile *>(N->ParentFile());
            A.NFileSpecial = nFile && nFile->DataType() == dtExtendedFile;
            A.NFileBlocked = nFile && nFile->BlockReason() != 0;
            if (auto *qf = dynamic_cast<TQozFile *>(N))
                A.NHasFile = qf->HasFile();
            A.NCanRead = N->CheckCanRead();
            A.NIsData = N->AsData() != nullptr;
            if (TQozData *d = N->AsData())
                A.NAppsEnabled = d->AppsEnabled();
            A.NPhrase = N->DataType() == dtPhrase;
            if (A.NPhrase)
                A.NViewModeBelow2 = static_cast<TQozPhrase *>(N)->StoredViewMode() < 2;
            A.NInOpenSQL = N->IsSQL();
            // A local database keeps versions only once the item was changed.
            if (!nFolder && N->IsSQLite())
                if (TQozData *d = N->AsData())
                    A.NHasHistory = d->HasHistory();
            if (nFolder) {
                A.NChildCount = nFolder->Count();
                // Stops at the first readable child. Five children of which none may be read give
                // NChildCount 5 and NChildrenReadable false.
                for (TCustomQozData *c = nFolder->FirstChild(); c && !A.NChildrenReadable; c = c->NextData())
                    A.NChildrenReadable = c->CheckCanRead();
                A.NActive = nFolder->Active();
                A.NShowInPopup = nFolder->ShowInPopup();
                A.NCanTogglePopup = nFolder->CanTogglePopup();
                A.NCanExport = nFolder->CanExport();
                A.NToolbarVisible = nFolder->ToolbarVisible();
                A.NPermissions = nFolder->Permissions() && !nFolder->Permissions()->Empty();
                A.NInPrivateFolder = nFolder->InPrivateFolder();
                A.NSortField = nFolder->SortField();
                A.NSortMode = nFolder->SortMode();
                A.NSortDescending = nFolder->SortDir();
            } else if (N->ParentData()) {
                A.NParentToolbarVisible = N->ParentData()->ToolbarVisible();
            }
        }
        // Stands after the item facts because it builds on some of them.
        GatherFileFacts(A, I, F, main);
        // A sync result of another file does not count, so the last notified file has to be F
        // itself.
        A.FSyncResultOwn = F && W.CloudSync().SyncState() != 0 && W.CloudSync().LastNotifiedFile() == F;
    }
    const TActionStates states = ComputeActionStates(A);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        QAction *a = W.NamedAction(it.key());
        const TActionState &s = it.value();
        // An unset part is not touched, so the action keeps what an earlier refresh gave it; the
        // same goes for actions missing from the table.
        if (s.Enabled)
            a->setEnabled(*s.Enabled);
        if (s.Visible)
            a->setVisible(*s.Visible);
        if (s.Checked) {
            // setChecked has no effect on an action that is not checkable, so this must come
            // first. It raises toggled but not triggered, so handlers of triggered are not run by
            // a refresh.
            a->setCheckable(true);
            a->setChecked(*s.Checked);
        }
        // Tag 0 passes this test but has no language text: the action gets tag 0 and keeps its
        // caption. Only -1 leaves the tag alone.
        if (s.Tag >= 0) {
            SetObjectTag(a, s.Tag);
            a->setText(CaptionOf(s.Tag, a->text()));
        }
        if (s.Image >= 0)
            a->setProperty("imageIndex", s.Image);
    }
    // A blocked database offers its copy, a copy on show offers the refresh.
    if (const int notice = ActionNoticeMode(A, W.StatusBar().StatusBarHintMode()); notice >= 0)
        W.StatusBar().SetStatusBarHintMode(notice);
    // The private action's hint names who may change the folder.
    QAction *priv = W.NamedAction(QStringLiteral("PrivateToggleAct"));
    TCustomQozFolder *nFolder = N && N->IsFolder() ? N->AsFolder() : nullptr;
    // Reads the check mark, so it must follow the loop that sets it. In the other case the hint
    // goes back to the plain caption, which removes the summary of a folder focused before.
    if (priv->isChecked() && nFolder && main)
        priv->setToolTip(priv->text() + QStringLiteral("\n\n") +
                         WritePermissionSummary(nFolder->Permissions(), main->GetUserName(), main->GetUserName(),
                                                [](int Id) { return AppLanguage().TranslateStr(Id); }, QString()));
    else
        priv->setToolTip(priv->text());
    // Indexed by TActionRoute, so the texts must keep the order of its values: arReadOnlyFile is 3
    // and gives "read-only file". A new route needs an entry here.
    static const char *const kRoutes[] = {"none", "special", "tree", "read-only file", "list"};
    QAction *newPhrase = W.NamedAction(QStringLiteral("NewPhraseAct"));
    QStringList path;
    // Climbs from the item to just below the main file and puts each name in front, so a phrase C
    // in folder B of file A reads A/B/C. Without an item the path is empty.
    for (TCustomQozData *n = I; n && n->DataType() != dtMainFile; n = n->ParentData())
        path.prepend(n->NonEmptyDescription());
    // The last figure is the tag of the delete action, which tells its caption, not whether it is
    // enabled.
    W.DoLog(QStringLiteral("Menu states: %1 %2; new phrase %3, delete %4")
              .arg(QLatin1String(kRoutes[ActionRoute(A)]), path.join(u'/'),
                   newPhrase->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"))
              .arg(ObjectTag(W.NamedAction(QStringLiteral("DelAct")))),
          0);
    const TActionRoute route = ActionRoute(A);
    // With nothing focused, clipboard actions and column captions stay as they were. The list
    // route skips the clipboard actions because that method looks at the current item of the
    // phrase views, not at Node.
    if (route != arNone) {
        if (route != arList)
            UpdateClipboardActions();
        UpdateTrashColumns();
    }
    // "From template" shows where a template can make a phrase.
    W.NewItems().UpdateTemplatesMenu();
    // With the phrase editor shown its view mode decides the content group.
    UpdateRibbonBars(PhraseFrameShown(W.EditorFrames(), &W) ? W.EditorFrames()->PhraseFrame()->ViewMode() : 255);
}

void TWindowActionStates::UpdateClipboardActions()
{
    if (!W.PhraseViews())
        return;
    // May be null, in which case nodes is false and pasting is off.
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    const bool nodes =
        mime && (mime->hasFormat(QLatin1String(kClipboardXmlFormat)) || mime->hasUrls());
    // A clipboard that took other data ends a pending cut.
    if (!nodes && W.ItemMoves() && W.ItemMoves()->IsCutting)
        W.ItemMoves()->ClearCutList();
    TCustomQozData *I = W.PhraseViews()->GetCurrentData();
    const bool trash = I && I->DataType() == dtFolder && I->IsTrashFolder();
    const bool inTrash = I && I->IsInTrash();
    const bool change = I && I->CheckCanChange(false, false);
    // Cutting needs the right to change, copying only the right to read, and neither works on a
    // file node. Pasting into a file node is possible. In the trash all three are off.
    W.NamedAction(QStringLiteral("CutNodeAct"))->setEnabled(I && !I->IsFileNode() && change && !trash && !inTrash);
    W.NamedAction(QStringLiteral("CopyNodeAct"))
        ->setEnabled(I && I->CheckCanRead() && !I->IsFileNode() && !trash && !inTrash);
    W.NamedAction(QStringLiteral("PasteNodeAct"))->setEnabled(I && change && nodes && !trash && !inTrash);
    const QWidget *focus = QApplication::focusWidget();
    // The focus must be in this window, so a text field of a separate dialog does not count.
    // inherits compares class names and so covers derived editors too; the HTML view is asked
    // separately.
    const bool editing = focus && focus->window() == &W && W.EditorFrames() &&
                         (focus->inherits("QTextEdit") || focus->inherits("QPlainTextEdit") ||
                          W.EditorFrames()->HTMLViewFocused());
    // Must follow the three node actions, whose fresh state is read here. With the focus in an
    // editor and a trashed phrase selected, CutNodeAct is off but EditCut stays on for the text.
    for (const auto &[edit, node] : {std::pair{"EditCut", "CutNodeAct"}, {"EditCopy", "CopyNodeAct"},
                                     {"EditPaste", "PasteNodeAct"}})
        W.NamedAction(QLatin1String(edit))
            ->setEnabled(editing || W.NamedAction(QLatin1String(node))->isEnabled());
    W.NamedAction(QStringLiteral("EditPaste2"))->setEnabled(editing && mime && (mime->hasText() || mime->hasHtml()));
}

void TWindowActionStates::UpdateTrashColumns()
{
    // isHidden is true only for a list switched off explicitly, so the captions are also set while
    // the window has not been shown yet.
    if (!W.PhraseViews() || W.PhraseViews()->PhrasesTree()->isHidden())
        return;
    // The folder tree's item decides, not the focused one, because the captions belong to the list
    // of that folder's contents.
    TCustomQozData *folder = W.PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree);
    if (!folder)
        return;
    const bool trash = (folder->DataType() == dtFolder && folder->IsTrashFolder()) || folder->IsInTrash();
    const TTrashColumnTags tags = TrashColumnTags(trash);
    TFolderContentsModel &m = W.PhraseViews()->ListModel();
    // Inside the trash an English caption stands in for a missing translation. Outside, the
    // fallback is empty, so a trash caption is never carried over.
    m.SetColumnCaption(4, CaptionOf(tags.Column4, trash ? QStringLiteral("Date deleted") : QString()));
    m.SetColumnCaption(7, CaptionOf(tags.Column7, trash ? QStringLiteral("Deleted by") : QString()));
}

// Mode is the phrase editor's view mode, of which 0 and 1 show the content group; the 255 passed
// without an editor matches neither. The sync group reads whether StopSyncCloudAct is visible, so
// action states have to be applied before this runs.
void TWindowActionStates::UpdateRibbonBars(int Mode)
{
    if (!W.Ribbon() || !W.PhraseViews())
        return;
    TCustomQozData *I = W.PhraseViews()->GetCurrentData();
    const bool trash = I && ((I->DataType() == dtFolder && I->IsTrashFolder()) || I->IsInTrash());
    const QStringList main = {QStringLiteral("InsertRecordBar"), QStringLiteral("EditRecordsBar"),
                              QStringLiteral("ClbRecordsBar"), QStringLiteral("ImportExportBar")};
    W.Ribbon()->ShowGroup(QStringLiteral("TrashBar"), trash);
    // The trash has its own group in place of the record, SQL and sync groups, so the rules for
    // ordinary items below are skipped.
    if (trash) {
        for (const QString &g : main)
            W.Ribbon()->ShowGroup(g, false);
        W.Ribbon()->ShowGroup(QStringLiteral("SQLLangBar"), false);
        W.Ribbon()->ShowGroup(QStringLiteral("SyncBar"), false);
        HideEmptyRibbonGroups(*W.Ribbon());
        return;
    }
    for (const QString &g : main)
        W.Ribbon()->ShowGroup(g, true);
    W.Ribbon()->ShowGroup(QStringLiteral("ViewContentBar"),
                       I && PhraseFrameShown(W.EditorFrames(), &W) && (Mode == 0 || Mode == 1));
    // Null for no item, and possibly for one without a parent file; the SQL and sync groups test
    // it before use.
    TCustomQozFile *file = I ? I->ParentFile() : nullptr;
    W.Ribbon()->ShowGroup(QStringLiteral("SQLLangBar"),
                       I && I->IsSQL() && file && !file->LoadedFromCache() && file->DataType() != dtExtendedFile);
    // The sync group belongs to a file that syncs through a shared folder.
    if (I)
        W.Ribbon()->ShowGroup(QStringLiteral("SyncBar"), I->IsSQLite() && file && file->HasSyncFolder() &&
                                                          W.NamedAction(QStringLiteral("StopSyncCloudAct"))->isVisible());
    // Comes last, because ShowGroup may have switched on a group whose actions are all hidden at
    // the moment.
    HideEmptyRibbonGroups(*W.Ribbon());
}

} // namespace bvx
