// Checks of the main window that guard commands (disk space for backups,
// the size of a phrase file, whether a file may be opened, another
// keyboard tool) and the counts of the selection.
#include "mainwindow/ribbon/small_commands.h"

#include "dialogs/small_dialogs.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_list_frame.h"
#include "expansion/trigger_registry_sink.h"
#include "foundation/system_drives.h"
#include "foundation/system_files.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_scanning.h"
#include "foundation/text_shortening.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/items/paste_target_copy.h"

#include "mainwindow/items/folder_defaults.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/desktop/launcher.h"
#include "platform/x11/window_info.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QScreen>
#include <QStorageInfo>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace bvx
{

TSelectionCounts CountSelection(const QList<TCustomQozData *> &Selected, int SelectionCount,
                                bool LastSelectedChangeable)
{
    TSelectionCounts c;
    c.Multi = SelectionCount > 1;
    if (!LastSelectedChangeable)
        return c;
    for (TCustomQozData *d : Selected) {
        if (!d)
            continue;
        if (d->DataType() == dtPhrase)
            ++c.Phrases;
        ++c.Total;
        if (d->IsFolder() && d->AsFolder()->FirstChild()) {
            c.Total += d->AsFolder()->TotalCount();
            if (!c.FolderHasSubfolders) {
                c.FolderHasItems = true;
                c.FolderHasSubfolders = d->AsFolder()->HasSubFolders();
            }
        }
    }
    return c;
}

namespace
{

QString Text(int Id, const char *Fallback)
{
    const QString t = AppLanguage().TranslateStr(Id);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

// The local database phrase files (their own files on this computer).
QList<TQozFile *> LocalDatabaseFiles(TMainFile &Main)
{
    QList<TQozFile *> out;
    for (TCustomQozData *d = Main.FirstChild(); d; d = d->NextData())
        if (auto *f = dynamic_cast<TQozFile *>(d); f && f->DataType() == dtFile && f->IsSQLite())
            out << f;
    return out;
}

// The database file of a phrase file ("kind|path" for databases).
QString DatabasePath(const TQozFile *F)
{
    const QString s = F->GetCurrentFile(false);
    return s.section(u'|', -1);
}

QString FilePath(const TQozFile *F)
{
    return F->IsSQLite() ? DatabasePath(F) : F->GetCurrentFile(false);
}

} // namespace

void TqozMWnd4::UpdateSelectionCounts(int Tree)
{
    if (!fPhraseViews)
        return;
    const auto tree = TPhraseViews::TTree(std::clamp(Tree, 0, 2));
    const QList<TCustomQozData *> selected =
        tree == TPhraseViews::ttListTree ? QList<TCustomQozData *>() : fPhraseViews->SelectedItems(tree);
    auto *last = dynamic_cast<TQozData *>(fPhraseViews->LastSelected);
    fSelection = CountSelection(selected, int(selected.size()), last && last->CheckCanChange(false, false));
    MultidlgShown = false;
    if (fEditorFrames)
        fEditorFrames->UpdateTriggersEdit(selected.size() > 1);
}

bool TqozMWnd4::GetCurrentPasteTargetChanged() const
{
    // The phrase frame is the one frame with an output target here.
    TPhraseFrame *frame = fEditorFrames ? fEditorFrames->PhraseFrame() : nullptr;
    return frame && frame->isVisible() && frame->curData && frame->PasteTargetChanged();
}

namespace
{

// The changed output target of the shown item while an input changes the
// folder tree's selection (Source null: none).
struct TPendingPasteTarget {
    const TqozMWnd4 *Wnd = nullptr;
    const TCustomQozData *Source = nullptr;
    int Target = 0;
    QString Params;
};

TPendingPasteTarget &PendingPasteTarget()
{
    static TPendingPasteTarget pending;
    return pending;
}

// Takes the target before the tree handles a click or key: the tree moves
// the shown item on before it reports the rows that left its selection.
class TPasteTargetInput : public QObject
{
public:
    explicit TPasteTargetInput(TqozMWnd4 &Wnd) : QObject(&Wnd), fWnd(Wnd) {}

    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() != QEvent::MouseButtonPress && E->type() != QEvent::KeyPress)
            return false;
        TPendingPasteTarget &p = PendingPasteTarget();
        p = {};
        TCustomQozData *shown = fWnd.PhraseViews()->LastSelected;
        if (!dynamic_cast<TQozData *>(shown) || !fWnd.GetCurrentPasteTargetChanged())
            return false;
        TPasteTargetFrame *edit = fWnd.EditorFrames()->PhraseFrame()->TargetEdit;
        if (!edit)
            return false;
        p = {&fWnd, shown, edit->ExecTarget(), edit->ExecTargetParams()};
        // Only this input's changes of the selection take it.
        QTimer::singleShot(0, this, [] { PendingPasteTarget() = {}; });
        return false;
    }

private:
    TqozMWnd4 &fWnd;
};

} // namespace

void InstallPasteTargetCopy(TqozMWnd4 &Wnd)
{
    TPhraseViews *views = Wnd.PhraseViews();
    auto *input = new TPasteTargetInput(Wnd);
    views->DirTree()->installEventFilter(input);
    views->DirTree()->viewport()->installEventFilter(input);
    // Rows that go with their items are left alone.
    auto removing = std::make_shared<bool>(false);
    QAbstractItemModel *model = &views->DirModel();
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, input,
                     [removing] { *removing = true; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, input,
                     [removing] { *removing = false; });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, input,
                     [removing] { *removing = true; });
    QObject::connect(model, &QAbstractItemModel::modelReset, input,
                     [removing] { *removing = false; });
    QObject::connect(
        views->DirTree()->selectionModel(), &QItemSelectionModel::selectionChanged, input,
        [&Wnd, views, removing](const QItemSelection &, const QItemSelection &Deselected) {
            if (*removing)
                return;
            for (const QModelIndex &i : Deselected.indexes())
                if (i.column() == 0)
                    Wnd.ProcSetPasteTargetSelected(views->DirModel().RowItemAt(i));
        });
}

void TqozMWnd4::ProcSetPasteTargetSelected(TCustomQozData *Node)
{
    const TPendingPasteTarget &p = PendingPasteTarget();
    if (p.Wnd != this || !p.Source)
        return;
    auto *item = dynamic_cast<TQozData *>(Node);
    if (!item || item == p.Source || !item->CheckCanChange(false, false))
        return;
    // The target before its parameters: the parameters belong to it.
    item->SetExecPasteTarget(p.Target);
    item->SetExecPasteParams(p.Params);
    item->SaveMainSQL();
    DoLog(QStringLiteral("Output target copied to ") + item->NonEmptyDescription(), 3);
}

void TqozMWnd4::QueueSelectionCounts(int Tree)
{
    const bool queued = fQueuedCountsTree >= 0;
    fQueuedCountsTree = Tree;
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        const int tree = fQueuedCountsTree;
        fQueuedCountsTree = -1;
        if (tree >= 0)
            UpdateSelectionCounts(tree);
    });
}

void TFileCommands::CheckBackupDiskSpace()
{
    if (!W.PhraseFiles())
        return;
    const QList<TQozFile *> files = LocalDatabaseFiles(W.PhraseFiles()->MainFile());
    if (files.isEmpty())
        return;
    const QString backup =
        W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"));
    if (backup.isEmpty() || !BackupFolderChecked(GetPathDriveKind(backup)))
        return;
    const QStorageInfo disk(backup);
    if (!disk.isValid())
        return;
    const std::int64_t freeMiB = GetDriveFreeMB(disk.rootPath());
    std::int64_t totalMiB = 0;
    for (TQozFile *f : files)
        totalMiB += QFileInfo(DatabasePath(f)).size() / (1024 * 1024);
    if (BackupSpaceLow(freeMiB, totalMiB)) {
        W.DoLog(QStringLiteral("Backup folder short of space: %1 MiB free").arg(freeMiB), 3);
        W.StatusBar().SetStatusBarHintMode(8);
    }
}

void TFileCommands::DoBackupFreeSpace()
{
    if (!W.PhraseFiles())
        return;
    // The folder that holds the backup folders; the configured root while
    // no backup was written yet.
    QString folder;
    if (TQozFile *file = W.PhraseFiles()->MainFile().MainPhraseFile())
        folder = QFileInfo(file->GetBackupPath()).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = W.Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("BackupPath"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    W.DoLog(QStringLiteral("Showing the backup folder: ") + folder, 3);
    if (W.OpenUrl)
        W.OpenUrl(folder);
    else
        desktop::OpenWithDesktop(folder);
}

void TFileCommands::CheckFileSizeWarning(TCustomQozFile *File)
{
    auto *f = dynamic_cast<TQozFile *>(File);
    if (!f || File->DataType() == dtExtendedFile || !FileSizeWarned(f->LastFileSize()))
        return;
    const QString path = ShortenText(FilePath(f), 60, 8, 6, u"/\\");
    W.DoLog(QStringLiteral("Phrase file larger than 200 MiB: ") + FilePath(f), 3);
    ShowMessageBox(&W, FillText(Text(3569, "The phrase file %s is larger than 200 MB."), {path}),
                   Text(823, "Warning"), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

bool TFileCommands::CheckFileCanOpen(const QString &Path, int Kind, bool AskCreate)
{
    // A portable program keeps its local files on its own drive.
    if (Kind == 0 && W.Paths().DoPortable && !IsOnExeDrive(Path)) {
        ShowMessageBox(&W,
                       Text(928, "In portable mode phrase files must be on the program's drive."),
                       Text(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (W.PhraseFiles())
        if (TCustomQozFile *open = FindFileByLocation(W.PhraseFiles()->MainFile(), Path, Kind)) {
            W.DoLog(QStringLiteral("Phrase file already open: ") + Path, 3);
            ShowMessageBox(&W, Text(993, "This phrase file is already open."), Text(825, "Error"),
                           MB_OK | MB_ICONWARNING);
            W.ShowDataHint(open, Text(2592, "The file is already open here."));
            return false;
        }
    if (Kind == 0 && AskCreate && !QFileInfo::exists(Path)) {
        const QString q = FillText(Text(2862, "The file %s does not exist. Create it?"), {QFileInfo(Path).fileName()});
        return ShowMessageBox(&W, q, Text(840, "Confirm"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

bool TFileCommands::CheckConflictingTools()
{
    // A window of the other keyboard tool.
    if (x11::DisplayAvailable())
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowClass(w) == QLatin1String("AutoHotkey"))
                return true;
    // Else the target program, when it comes from that tool's maker.
    const QString maker =
        W.Settings().Str(QStringLiteral("Expert"), QStringLiteral("ConflictingToolMaker"));
    if (maker.isEmpty() || W.TargetAppExe().isEmpty())
        return false;
    const TWindowHandle w = FindWindowByExe(W.TargetAppExe());
    if (!w)
        return false;
    const QString exe = GetWindowExeName(w);
    return !exe.isEmpty() && PosTextNoEsc(maker, GetFileCopyright(exe)) > 0;
}

} // namespace bvx

namespace bvx
{

void TqozMWnd4::ApplyWordWrap(bool On)
{
    doWrap = On;
    NamedAction(QStringLiteral("WrapAct"))->setChecked(On);
    if (fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoWrap")) != On)
        fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("DoWrap"), On);
    // The editor wraps at its width while on; off, its horizontal bar shows.
    TPhraseFrame *frame = fEditorFrames ? fEditorFrames->PhraseFrame() : nullptr;
    if (!frame || !frame->RichMemo)
        return;
    frame->RichMemo->setLineWrapMode(On ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    frame->RichMemo->setHorizontalScrollBarPolicy(On ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TqozMWnd4::WrapActExecute()
{
    ApplyWordWrap(!doWrap);
    DoLog(doWrap ? QStringLiteral("Word wrap on") : QStringLiteral("Word wrap off"), 0);
}

bool TqozMWnd4::AddAutoCorrectPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder)
{
    // "*" values and names with "|" are not corrections of a word.
    if (!Folder || Value == QLatin1String("*") || Name.contains(u'|'))
        return fImportGoOn;
    // Owned by the user who imports it.
    const QString owner = fPhraseFiles ? fPhraseFiles->MainFile().GetUserName() : QString();
    auto *phrase = dynamic_cast<TQozPhrase *>(Folder->InsertNew(Folder->LastChild(), dtPhrase, Value, owner, false));
    if (!phrase)
        return fImportGoOn;
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->AddAutotextTrigger(Name, 0);
    phrase->SaveAllSQL(true);
    return fImportGoOn;
}

bool TqozMWnd4::AddAutoTextPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder)
{
    if (!Folder)
        return fImportGoOn;
    auto *phrase = dynamic_cast<TQozPhrase *>(Folder->InsertNew(Folder->LastChild(), dtPhrase, Name, QString(), false));
    if (!phrase)
        return fImportGoOn;
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    return fImportGoOn;
}

bool TqozMWnd4::AskDisableAutoCorrect()
{
    if (ShowMessageBox(this, Text(871, "Switch off the word processor's own AutoCorrect?"), Text(840, "Confirm"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    fSettings.SetValue(QStringLiteral("Hidden"), QStringLiteral("MSAutoCorrectDisabled"), true);
    return true;
}

} // namespace bvx

namespace bvx
{

void TqozMWnd4::ApplyShowChars(bool On)
{
    doShowChars = On;
    NamedAction(QStringLiteral("CharsAct"))->setChecked(On);
    if (fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars")) != On)
        fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars"), On);
    TPhraseFrame *frame = fEditorFrames ? fEditorFrames->PhraseFrame() : nullptr;
    if (!frame || !frame->RichMemo)
        return;
    QTextDocument *doc = frame->RichMemo->document();
    QTextOption o = doc->defaultTextOption();
    const auto marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    o.setFlags(On ? o.flags() | marks : o.flags() & ~marks);
    doc->setDefaultTextOption(o);
}

void TqozMWnd4::CharsActExecute()
{
    ApplyShowChars(!doShowChars);
    DoLog(doShowChars ? QStringLiteral("Special characters shown") : QStringLiteral("Special characters hidden"), 0);
}

void TqozMWnd4::SetHintActExecute()
{
    EditDataHint(fPhraseViews ? fPhraseViews->GetCurrentData() : nullptr);
}

void TqozMWnd4::EditDataHint(TCustomQozData *Data)
{
    auto *item = dynamic_cast<TQozData *>(Data);
    if (!item)
        return;
    std::unique_ptr<TInputForm> form = WindowFactory().Create<TInputForm>();
    if (!form)
        return;
    form->SetIsMacroWindow(false);
    form->setWindowTitle(Text(4287, "Hint"));
    form->SetMode(false);
    form->OnTopCheck->hide();
    form->SavePosCheck->hide();
    form->InputMemo->setPlainText(item->Hint());
    if (QScreen *screen = form->screen())
        form->move(screen->availableGeometry().center() - QPoint(form->width() / 2, form->height() / 2));
    if (RunModal(*form) != mrOk)
        return;
    item->SetHint(form->InputMemo->toPlainText());
    item->SaveAllSQL(false);
    DoLog(QStringLiteral("Hint set: ") + item->Description(), 0);
}

} // namespace bvx

namespace bvx
{

void TqozMWnd4::SetAutotextDefs(TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *Event)
{
    Q_UNUSED(Event);
    // Several items selected: the options go to all of them. The tree is the
    // one the row's item is selected in (the active tree first): the row's
    // own focus changes may have put the focus into the other tree.
    if (fPhraseViews && ATrigger) {
        auto *item = static_cast<TCustomQozData *>(ATrigger->Data);
        const TPhraseViews::TTree active = fPhraseViews->ActiveTree();
        for (TPhraseViews::TTree tree :
             {active, TPhraseViews::ttPhrasesTree, TPhraseViews::ttDirTree}) {
            const QList<TCustomQozData *> selected = fPhraseViews->SelectedItems(tree);
            if (!selected.contains(item))
                continue;
            if (selected.size() > 1) {
                DoAutotextSettingsSelected(int(tree), ATrigger);
                return;
            }
            break;
        }
    }
    if (SetFolderAutotextDefaults(EventMonitor(), Sender, ATrigger, this))
        if (TCustomQozFolder *f = FolderForAutotextDefaults(ATrigger))
            DoLog(QStringLiteral("Folder defaults set: ") + f->NonEmptyDescription(), 0);
}

} // namespace bvx
